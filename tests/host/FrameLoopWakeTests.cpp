// The window loop sleeps until FrameLoop::NextWakeUnscaledTime. A wake-up asked for by a per-frame
// component must hold for exactly the frame that asked (a component that stops asking must not keep
// waking the loop), combine with the routines' wake-ups, and follow the time scale; work posted from
// another thread must be able to wake a sleeping loop.
#include "HostFixture.h"

#include "host/Clock.h"
#include "host/Dispatcher.h"
#include "host/Routine.h"

#include <atomic>
#include <thread>

namespace Tindra::Host::Testing {
namespace {

class FrameLoopWake : public HostTest
{
};

TEST_F(FrameLoopWake, ARequestHoldsUntilTheNextFrameUnlessAskedAgain)
{
    bool asking = true;
    LambdaComponent deadline([&asking] {
        if (asking)
            FrameLoop::RequestWakeAt(Time::UnscaledTimeSinceStart() + 2.0);
    });
    Frames(3);
    auto wake = FrameLoop::NextWakeUnscaledTime();
    ASSERT_TRUE(wake);
    EXPECT_NEAR(*wake - Time::UnscaledTimeSinceStart(), 2.0, 1e-9);
    EXPECT_FALSE(FrameLoop::IsBusy());

    asking = false;
    Frames(1);
    EXPECT_FALSE(FrameLoop::NextWakeUnscaledTime()) << "a deadline nobody asks for any more must not wake the loop";
}

TEST_F(FrameLoopWake, TheEarliestOfRequestsAndRoutinesWins)
{
    struct Owner : RoutineOwner
    {
    } owner;
    owner.StartRoutine([]() -> Routine { co_await WaitRealSeconds(3.f); }());
    double request = 5.0;
    LambdaComponent deadlines([&request] {
        const double now = Time::UnscaledTimeSinceStart();
        FrameLoop::RequestWakeAt(now + request);
        FrameLoop::RequestWakeAt(now + request + 1.0); // a later one from another component changes nothing
    });
    Frames(1);
    const double frameTime = Time::UnscaledTimeSinceStart();
    EXPECT_NEAR(*FrameLoop::NextWakeUnscaledTime() - frameTime, 3.0 - 1.0 / 60, 1e-4) << "the routine is sooner";

    request = 0.5;
    Frames(1);
    EXPECT_NEAR(*FrameLoop::NextWakeUnscaledTime() - Time::UnscaledTimeSinceStart(), 0.5, 1e-9);

    request = -1.0; // already due: the loop must run a frame now, not sleep until a past moment
    Frames(1);
    EXPECT_DOUBLE_EQ(*FrameLoop::NextWakeUnscaledTime(), Time::UnscaledTimeSinceStart());
    EXPECT_TRUE(FrameLoop::IsBusy());
}

TEST_F(FrameLoopWake, AGameTimeRequestFollowsTheTimeScale)
{
    struct Case
    {
        float timeScale;
        std::optional<double> realSeconds; // until the wake-up; none: game time stands still
    };
    for (const Case& c : {Case{1.f, 1.5}, Case{2.f, 0.75}, Case{0.5f, 3.0}, Case{0.f, std::nullopt}}) {
        Fresh();
        Time::SetTimeScale(c.timeScale);
        LambdaComponent deadline([] { FrameLoop::RequestWakeAtGameTime(Time::TimeSinceStart() + 1.5); });
        Frames(2);
        const auto wake = FrameLoop::NextWakeUnscaledTime();
        ASSERT_EQ(wake.has_value(), c.realSeconds.has_value()) << "time scale " << c.timeScale;
        if (wake) {
            EXPECT_NEAR(*wake - Time::UnscaledTimeSinceStart(), *c.realSeconds, 1e-6) << "time scale " << c.timeScale;
        }
    }
}

std::atomic<int> postsHeard{0};

TEST_F(FrameLoopWake, WorkPostedFromAnotherThreadIsAnnounced)
{
    postsHeard = 0;
    MainThreadDispatcher::SetPostListener([] { ++postsHeard; });
    int ran = 0;
    std::thread worker([&ran] { MainThreadDispatcher::Post([&ran] { ++ran; }); });
    worker.join();
    MainThreadDispatcher::SetPostListener(nullptr);
    EXPECT_EQ(postsHeard.load(), 1) << "the sleeping loop must hear of the post";
    EXPECT_TRUE(FrameLoop::IsBusy()) << "queued work is due now";
    Frames(1);
    EXPECT_EQ(ran, 1);
    MainThreadDispatcher::Post([] {});
    EXPECT_EQ(postsHeard.load(), 1) << "no listener, nothing announced";
    MainThreadDispatcher::Clear();
}

} // namespace
} // namespace Tindra::Host::Testing
