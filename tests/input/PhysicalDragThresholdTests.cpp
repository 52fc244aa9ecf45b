// The user interface's drag threshold follows the screen density.
#include "InputFixture.h"

#include "input/PhysicalDragThreshold.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tindra::Testing {
namespace {

using UI::PhysicalDragThreshold;

// Checks that a drag threshold in centimetres becomes whole pixels at a given dpi, first through
// the static calculation and then through Start, which takes the dpi of the fixture's screen and
// hands the result to a callback.
struct ThresholdCase
{
    float cm, dpi;
    int pixels;
};

class DragThreshold : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P(DragThreshold, IsThePhysicalLengthInWholePixels)
{
    const auto& c = GetParam();
    EXPECT_EQ(PhysicalDragThreshold::ThresholdPixels(c.cm, c.dpi), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragThreshold,
                         ::testing::Values(ThresholdCase{0.5f, 400, 78}, ThresholdCase{0.5f, 160, 31},
                                           ThresholdCase{1.f, 254, 100}, ThresholdCase{0.5f, 0, 0},
                                           ThresholdCase{0.5f, -100, 0}, ThresholdCase{0.5f, std::nanf(""), 0}));

using PhysicalDragThresholdTest = InputFixture;

TEST_F(PhysicalDragThresholdTest, StartHandsTheScreensThresholdToTheDispatcher)
{
    SetScreen(1080, 1920, 400);
    int set = -1;
    PhysicalDragThreshold threshold([&](int pixels) { set = pixels; });
    threshold.Start();
    EXPECT_EQ(set, 78);

    PhysicalDragThreshold withoutDispatcher({});
    withoutDispatcher.Start(); // nothing to set, nothing fails
}

} // namespace
} // namespace Tindra::Testing
