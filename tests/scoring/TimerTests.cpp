// The game clock, driven frame by frame by the headless stepper (1/60 s per frame).
#include "HubJournal.h"

#include "host/Clock.h"
#include "host/FrameLoop.h"
#include "host/headless/HeadlessBackend.h"
#include "scoring/Timer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tindra::Testing {
namespace {

using Common::Timer;
using Host::HeadlessBackend;

// Checks when the timer announces its time and when it holds still, by stepping frames by hand and
// reading what the hub's listeners recorded. Each test builds its own timer on the fixture's hub
// and resets it; the tests that need it to advance also call Run before stepping. The frame loop
// and the time scale are shared by the whole process, so the fixture puts them back between tests.
class TimerTest : public ::testing::Test
{
  protected:
    void SetUp() override { Host::FrameLoop::ResetAll(); }
    void TearDown() override
    {
        // One test halves the time scale and leaves it so; without this, the tests after it would
        // count half the time they step.
        Host::Time::SetTimeScale(1);
        Host::FrameLoop::ResetAll();
    }

    JournalHub wired;
};

TEST_F(TimerTest, AnnouncesOncePerWholeSecondWhileRunning)
{
    Timer timer(&wired.hub);
    timer.Reset();
    timer.Run();
    HeadlessBackend::StepFrames(150); // 2.5 s

    // Reset gives the 0, and 2.5 s cross the whole seconds 1 and 2. An assertion, because the
    // lines below index into the list.
    ASSERT_EQ(wired.hud.timerValues.size(), 3u);
    EXPECT_EQ(wired.hud.timerValues[0], 0.f);
    // Each whole second is heard at the first frame that crosses it, with the unrounded time.
    const float frame = HeadlessBackend::FrameSeconds;
    for (int second = 1; second <= 2; ++second) {
        const float heard = wired.hud.timerValues[size_t(second)];
        EXPECT_GE(heard, float(second));
        // The 1% over one frame leaves room for rounding in the summed frame times.
        EXPECT_LT(heard, float(second) + frame * 1.01f);
    }
    EXPECT_NEAR(timer.ElapsedTime(), 2.5f, 1e-3f);
    // The engine hears each announcement before the HUD.
    EXPECT_EQ(wired.journal.front(), "engine.HandleTimerUpdated(0.000)");
    EXPECT_EQ(wired.journal[1], "hud.HandleTimerValueChanged(0.000)");
}

TEST_F(TimerTest, FirstResetAnnouncesZeroAndLeavesTheClockStopped)
{
    Timer timer(&wired.hub);
    // Before its first Reset the timer reads -1, which tells a clock never set from one standing
    // at 0.
    EXPECT_EQ(timer.ElapsedTime(), -1.f);
    timer.Reset();
    HeadlessBackend::StepFrames(120);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.ElapsedTime(), 0.f);
    EXPECT_EQ(wired.hud.timerValues, (std::vector<float>{0.f}));
}

TEST_F(TimerTest, StopKeepsTheTimeAndRunGoesOnFromIt)
{
    Timer timer(&wired.hub);
    timer.Reset();
    timer.Run();
    HeadlessBackend::StepFrames(90);
    timer.Stop(); // a pause window opens
    const float atPause = timer.ElapsedTime();
    HeadlessBackend::StepFrames(600);
    EXPECT_EQ(timer.ElapsedTime(), atPause);
    timer.Run(); // it closes
    HeadlessBackend::StepFrames(30);
    // 90 + 30 running frames make 2 s; the 600 stepped while stopped add nothing.
    EXPECT_NEAR(timer.ElapsedTime(), 2.f, 1e-3f);
}

TEST_F(TimerTest, ResetWhileRunningKeepsRunning)
{
    Timer timer(&wired.hub);
    timer.Reset();
    timer.Run();
    HeadlessBackend::StepFrames(200);
    timer.Reset();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(wired.hud.timerValues.back(), 0.f);
    HeadlessBackend::StepFrames(60);
    EXPECT_NEAR(timer.ElapsedTime(), 1.f, 1e-3f);
}

TEST_F(TimerTest, JumpsAreAnnouncedOnlyAcrossWholeSeconds)
{
    Timer timer(&wired.hub);
    timer.Reset();
    timer.SetElapsedTime(125.5f); // a restored game
    timer.SetElapsedTime(125.9f);
    timer.SetElapsedTime(125.2f);
    timer.SetElapsedTime(3.f);
    // 125.9 and 125.2 stay within second 125, already announced by 125.5, so they are silent even
    // going backwards. 3 is another whole second and is heard, though it is earlier.
    EXPECT_EQ(wired.hud.timerValues, (std::vector<float>{0.f, 125.5f, 3.f}));
}

TEST_F(TimerTest, PromotionOnScreenHoldsTheTime)
{
    Timer timer(&wired.hub);
    bool promoShown = true;
    // The lambda holds the flag by reference, so changing the local below is seen by the frames
    // stepped after it.
    timer.SetPromoOnScreenQuery([&] { return promoShown; });
    timer.Reset();
    timer.Run();
    HeadlessBackend::StepFrames(120);
    EXPECT_EQ(timer.ElapsedTime(), 0.f);
    promoShown = false;
    HeadlessBackend::StepFrames(60);
    EXPECT_NEAR(timer.ElapsedTime(), 1.f, 1e-3f);
}

TEST_F(TimerTest, CountsGameTimeNotRealTime)
{
    Timer timer(&wired.hub);
    timer.Reset();
    timer.Run();
    Host::Time::SetTimeScale(0.5f);
    HeadlessBackend::StepFrames(120); // 2 s of real time
    // 120 frames at 1/60 s and half speed are 1 s of game time.
    EXPECT_NEAR(timer.ElapsedTime(), 1.f, 1e-3f);
}

TEST_F(TimerTest, ADestroyedTimerLeavesTheFrameLoop)
{
    {
        Timer timer(&wired.hub);
        timer.Reset();
        timer.Run();
    }
    HeadlessBackend::StepFrames(3); // would touch the destroyed timer under the sanitizer otherwise
    EXPECT_EQ(wired.hud.timerValues.size(), 1u);
}

} // namespace
} // namespace Tindra::Testing
