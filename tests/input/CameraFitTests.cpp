// The camera fitter: the fit per mode and orientation, and the orientation announcement one frame after
// each re-fit.
#include "InputFixture.h"

#include "input/CameraFit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Tindra::Testing {
namespace {

using Common::CameraFit;
using Mode = CameraFit::Mode;

// Drives the camera fitter through screen sizes, fit modes and frame steps, and checks the
// camera's half height, the reported view and the orientation lines that reach the engine. The
// fitter fits once when constructed, then compares screen, design and camera size as frames are
// stepped and fits again on a difference. An announcement stays pending until the frame after its
// fit, so the tests step frames one at a time where that order matters. Screen and camera are
// global state, set through SetScreen and Camera::Main.
struct FitCase
{
    const char* name;
    Mode mode;
    int width, height;
    float expectedHalfHeight;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class Fit : public InputFixture, public ::testing::WithParamInterface<FitCase>
{
};

TEST_P(Fit, SetsTheHalfHeightAndReportsTheVisibleSize)
{
    const FitCase& c = GetParam();
    SetScreen(c.width, c.height, 440);
    // The values are the mode, the half height 5 and the half width 5.6. No frame is stepped
    // before the checks, so the constructor itself must fit.
    CameraFit fit({c.mode, 5.f, 5.6f}, &wired.hub);
    EXPECT_NEAR(Host::Camera::Main().OrthographicSize, c.expectedHalfHeight, 1e-4f);
    // Both casts matter: integer division would turn 1080 / 1920 into 0.
    const float aspect = float(c.width) / float(c.height);
    EXPECT_NEAR(fit.SizeInUnits().x, 2 * c.expectedHalfHeight * aspect, 1e-3f);
    EXPECT_NEAR(fit.SizeInUnits().y, 2 * c.expectedHalfHeight, 1e-4f);
    EXPECT_EQ(fit.IsLandscape(), c.width > c.height);
}

// A fixed width gives a half height of 5.6 * height / width. Dynamic takes the larger of that and
// 5: on 2048x1536 the width needs only 4.2, so 5 wins, while on a square screen the width needs
// 5.6 and wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fit,
    ::testing::Values(FitCase{"FixedHeightPortrait", Mode::FixedHeight, 1080, 1920, 5.f},
                      FitCase{"FixedHeightLandscape", Mode::FixedHeight, 1920, 1080, 5.f},
                      FitCase{"FixedWidthPortrait", Mode::FixedWidth, 1080, 1920, 5.6f * 1920 / 1080},
                      FitCase{"FixedWidthLandscape", Mode::FixedWidth, 1920, 1080, 5.6f * 1080 / 1920},
                      // Dynamic keeps both the width and the height of the table in view.
                      FitCase{"DynamicPortraitIsWidthBound", Mode::Dynamic, 1080, 1920, 5.6f * 1920 / 1080},
                      FitCase{"DynamicPhoneLandscapeIsHeightBound", Mode::Dynamic, 1920, 1080, 5.f},
                      FitCase{"DynamicTabletLandscapeIsHeightBound", Mode::Dynamic, 2048, 1536, 5.f},
                      FitCase{"DynamicSquarishIsWidthBound", Mode::Dynamic, 1000, 1000, 5.6f}),
    [](const auto& info) { return std::string(info.param.name); });

class CameraFitTest : public InputFixture
{
  protected:
    std::vector<std::string> Announced() const { return wired.Lines("engine.HandleChangeOrientation"); }
};

TEST_F(CameraFitTest, AnnouncesARotationOneFrameAfterTheRefit)
{
    CameraFit fit({Mode::Dynamic, 5.f, 5.6f}, &wired.hub);
    // The fit made by the constructor is announced too, at the first frame.
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_EQ(Announced(), (std::vector<std::string>{"engine.HandleChangeOrientation(false)"}));

    SetScreen(1920, 1080, 440); // the device turns
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_FLOAT_EQ(Host::Camera::Main().OrthographicSize, 5.f); // fitted this frame,
    EXPECT_EQ(Announced().size(), 1u);                           // announced at the next
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_EQ(Announced().back(), "engine.HandleChangeOrientation(true)");
    Host::HeadlessBackend::StepFrames(30);
    EXPECT_EQ(Announced().size(), 2u);
    // One fit from the constructor and one from the rotation; the 30 idle frames add none.
    EXPECT_EQ(fit.FitCount(), 2);
}

TEST_F(CameraFitTest, SeveralChangesInOneFrameAreOneAnnouncement)
{
    CameraFit fit({Mode::Dynamic, 5.f, 5.6f}, &wired.hub);
    SetScreen(1920, 1080, 440); // before the first frame: the pending announcement is replaced
    Host::HeadlessBackend::StepFrames(5);
    EXPECT_EQ(Announced(), (std::vector<std::string>{"engine.HandleChangeOrientation(true)"}));
}

TEST_F(CameraFitTest, ChangedFitValuesAndAForeignCameraSizeRefit)
{
    CameraFit fit({Mode::Dynamic, 5.f, 5.6f}, &wired.hub);
    Host::HeadlessBackend::StepFrames(2);
    // The tests below count from here, so the fit made at construction does not matter.
    const int fits = fit.FitCount();

    fit.SetDesign({Mode::FixedHeight, 6.f, 5.6f});
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_FLOAT_EQ(Host::Camera::Main().OrthographicSize, 6.f);

    // The fitter must notice a size it did not set and restore 6, which makes the second extra
    // fit.
    Host::Camera::Main().OrthographicSize = 2.f; // something else changed the camera
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_FLOAT_EQ(Host::Camera::Main().OrthographicSize, 6.f);
    EXPECT_EQ(fit.FitCount(), fits + 2);

    Host::HeadlessBackend::StepFrames(10); // nothing changes: no more fits
    EXPECT_EQ(fit.FitCount(), fits + 2);
}

TEST_F(CameraFitTest, NothingIsAnnouncedBeforeTheServicesHaveStarted)
{
    CameraFit fit({Mode::Dynamic, 5.f, 5.6f}, &wired.hub);
    bool ready = false;
    // The query captures ready by reference, so flipping the variable later changes its answer
    // without setting it again.
    fit.SetServicesReadyQuery([&] { return ready; });
    Host::HeadlessBackend::StepFrames(3);
    EXPECT_TRUE(Announced().empty());

    ready = true;
    SetScreen(1920, 1080, 440);
    Host::HeadlessBackend::StepFrames(2);
    // Only the landscape line may appear: the portrait announcement held back earlier must not be
    // delivered late.
    EXPECT_EQ(Announced(), (std::vector<std::string>{"engine.HandleChangeOrientation(true)"}));
}

TEST_F(CameraFitTest, WithoutAHubAtAllNothingIsAnnouncedAndNothingFails)
{
    // Closes both ways to a hub: the global instance is cleared before construction and none is
    // passed in. The fit itself must still follow the screen.
    Common::Communicator::SetInstance(nullptr);
    CameraFit fit({Mode::Dynamic, 5.f, 5.6f});
    SetScreen(1920, 1080, 440);
    Host::HeadlessBackend::StepFrames(3);
    EXPECT_TRUE(fit.IsLandscape());
    EXPECT_TRUE(Announced().empty());
}

} // namespace
} // namespace Tindra::Testing
