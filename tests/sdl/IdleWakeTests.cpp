// The window sleeps while the table is idle and wakes only for what will change on its own: the moment
// the automatic hint is due and, while the game clock runs, its next whole second. A wake-up that comes
// late shows the hint late or the clock stepping unevenly; one that comes for nothing burns the battery.
#include "support/HeadlessTable.h"

#include "host/Clock.h"
#include "host/FrameLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Tindra::Spider::Testing {
namespace {

using Host::FrameLoop;
using Host::Time;

double SecondsToWake()
{
    const auto wake = FrameLoop::NextWakeUnscaledTime();
    return wake ? *wake - Time::UnscaledTimeSinceStart() : -1.0;
}

TEST(IdleTable, SleepsUntilTheAutomaticHintIsDue)
{
    HeadlessTable table;
    table.Start();
    table.Deal(DealType::Random);
    ASSERT_TRUE(table.Settle());
    table.Step(1);
    ASSERT_FALSE(FrameLoop::IsBusy()) << "a dealt table at rest has nothing to do";
    const double sleep = SecondsToWake();
    ASSERT_GT(sleep, 1.0);
    ASSERT_LE(sleep, 15.0 + 1e-6);

    table.trace.clear();
    table.Seconds(float(sleep) - 0.1f);
    EXPECT_EQ(table.CountTrace("TouchTimePassed"), 0) << "the hint came before the moment the loop slept until";
    table.Seconds(0.2f);
    EXPECT_EQ(table.CountTrace("TouchTimePassed"), 1) << "the loop slept past the hint";
}

TEST(IdleTable, WakesForEveryWholeSecondOfARunningClock)
{
    HeadlessTable table;
    SpiderGameSettings::SetAutoHintOn(false);
    table.Start();
    table.Deal(DealType::Random);
    ASSERT_TRUE(table.Settle());
    table.Step(1);
    EXPECT_LT(SecondsToWake(), 0) << "nothing runs on its own: the loop may sleep until the next event";

    ASSERT_TRUE(table.Tap(*table.Column(0).TopCard())); // the first touch starts the clock
    ASSERT_TRUE(table.Settle());
    for (int second = 0; second < 3; ++second) {
        table.Step(1);
        ASSERT_TRUE(table.timer->IsRunning());
        const double elapsed = table.timer->ElapsedTime();
        const double sleep = SecondsToWake();
        EXPECT_NEAR(sleep, std::floor(elapsed) + 1 - elapsed, 1e-4) << "at " << elapsed << " s";
        const size_t heard = table.hud.timerValues.size();
        table.Seconds(float(sleep) + HeadlessTable::Frame);
        ASSERT_EQ(table.hud.timerValues.size(), heard + 1) << "the clock's next second is what the loop woke for";
        EXPECT_EQ(std::floor(table.hud.timerValues.back()), std::floor(elapsed) + 1);
    }
}

} // namespace
} // namespace Tindra::Spider::Testing
