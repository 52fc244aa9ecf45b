/*
 * Drives the frame loop by hand and checks what a frame does, in which order, and what survives
 * into the next one. Components, routines, tweens, hooks and posted work mostly append to a local
 * trace, which is compared with the expected sequence after a number of frames. The loop, clock,
 * dispatcher, input and camera are static state shared by the tests. Later tests cover quitting, a
 * full reset, and the headless backend's queued pointer events and time stepping.
 */
#include "HostFixture.h"

#include "host/Clock.h"
#include "host/Dispatcher.h"
#include "host/Input.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Routine.h"
#include "host/Tween.h"

#include <atomic>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Tindra::Host;
using Tindra::Host::Testing::HostTest;
using Tindra::Host::Testing::LambdaComponent;

namespace {

using FrameLoopTest = HostTest;
using Trace = std::vector<std::string>;

struct Owner : RoutineOwner
{
};

// Waits before it writes, so starting it leaves no entry; the first comes when a frame resumes it.
// It never finishes by itself and holds the trace by reference, so the trace must outlive it.
Routine EveryFrame(Trace& trace)
{
    for (;;) {
        co_await NextFrame();
        trace.push_back("routine");
    }
}

Routine EveryEndOfFrame(Trace& trace)
{
    for (;;) {
        co_await EndOfFrame();
        trace.push_back("end of frame");
    }
}

class RecordingBackend : public IBackend
{
  public:
    explicit RecordingBackend(Trace& trace) : _trace(trace) {}
    void CollectInput() override { _trace.push_back("input"); }
    void Render() override { _trace.push_back("render"); }
    bool QuitRequested() const override { return false; }

  private:
    Trace& _trace;
};

TEST_F(FrameLoopTest, PhasesRunInFrameOrder)
{
    Trace trace;
    RecordingBackend backend(trace);
    FrameLoop::SetBackend(&backend);
    Owner owner;
    // Registered and started in the reverse of the frame order, so that only the loop can sort them.
    owner.StartRoutine(EveryEndOfFrame(trace));
    FrameLoop::AddLayoutHook([&trace] { trace.push_back("layout"); });
    Node node("target");
    // The length of 10 is far beyond the two short frames stepped here, so the tween is still
    // running and reports in both.
    Tweens::Value(
        0, 1, 10, [&trace](float) { trace.push_back("tween"); }, &node);
    owner.StartRoutine(EveryFrame(trace));
    LambdaComponent component([&trace] { trace.push_back("component"); });
    // Posted work is used up when it runs, which is why "dispatched" is absent from the second
    // frame's expected trace.
    MainThreadDispatcher::Post([&trace] { trace.push_back("dispatched"); });

    Frames(1);
    EXPECT_EQ(trace,
              (Trace{"input", "dispatched", "component", "routine", "tween", "layout", "render", "end of frame"}));
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace, (Trace{"input", "component", "routine", "tween", "layout", "render", "end of frame"}));
}

TEST_F(FrameLoopTest, ClockAdvancesScaledAndUnscaled)
{
    // Only the scaled clock feels this: two steps of 0.1 give 0.2 unscaled but 0.1 scaled. The
    // delta values describe the last step alone, 0.1 and 0.05.
    Time::SetTimeScale(0.5f);
    FrameLoop::Step(0.1f);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 0.2, 1e-6);
    EXPECT_NEAR(Time::TimeSinceStart(), 0.1, 1e-6);
}

// ---- Components --------------------------------------------------------------------------------------------

struct Recorder : IFrameComponent
{
    std::string name;
    Trace& trace;
    // Runs after the name is recorded, so a component that unregisters itself here still shows up
    // in the trace for that frame. May be empty.
    std::function<void()> also;
    Recorder(std::string n, Trace& t) : name(std::move(n)), trace(t) {}
    void Update() override
    {
        trace.push_back(name);
        if (also)
            also();
    }
};

TEST_F(FrameLoopTest, ComponentsRunInRegistrationOrderAndRemovalDuringAFrameIsSafe)
{
    Trace trace;
    Recorder a("a", trace), b("b", trace), c("c", trace), late("late", trace);
    FrameLoop::Register(&a);
    FrameLoop::Register(&b);
    FrameLoop::Register(&c);
    FrameLoop::Register(&a); // twice: still once per frame

    // a removes c (not yet run this frame) and itself, and registers a newcomer.
    a.also = [&] {
        // Removal takes effect at once, even for a component whose turn is still to come, while an
        // addition waits. The first frame therefore gives a, b and the second b, late.
        FrameLoop::Unregister(&c);
        FrameLoop::Unregister(&a);
        FrameLoop::Register(&late);
    };
    Frames(1);
    EXPECT_EQ(trace, (Trace{"a", "b"}));
    trace.clear();
    Frames(1);
    EXPECT_EQ(trace, (Trace{"b", "late"})) << "a newcomer first runs in the next frame, after the others";

    FrameLoop::Unregister(&b);
    FrameLoop::Unregister(&late);
    trace.clear();
    Frames(1);
    EXPECT_TRUE(trace.empty());
}

TEST_F(FrameLoopTest, ComponentDestroyedByAnEarlierOneIsNotCalled)
{
    Trace trace;
    // Must be declared before the killer, whose lambda captures it by reference, and so it is also
    // registered first.
    auto victim = std::make_unique<LambdaComponent>([&trace] { trace.push_back("victim"); });
    LambdaComponent killer([&] { victim.reset(); });
    // The killer registered second: move the victim behind it.
    FrameLoop::Unregister(victim.get());
    FrameLoop::Register(victim.get());
    // In the first frame the killer destroys the victim before its turn. In the second it resets
    // an empty pointer, which does nothing, and the loop must hold no stale entry for the victim.
    Frames(2);
    EXPECT_TRUE(trace.empty());
}

TEST_F(FrameLoopTest, FailingStepsAreLoggedAndTheFrameGoesOn)
{
    // The errors below are expected, so they are kept out of the test output. The switch is static
    // and is turned back on at the end.
    Log::SetEchoToStderr(false);
    Trace trace;
    LambdaComponent failing([] { throw std::runtime_error("component boom"); });
    LambdaComponent after([&trace] { trace.push_back("after"); });
    const int hook = FrameLoop::AddLayoutHook([] { throw std::runtime_error("hook boom"); });
    MainThreadDispatcher::Post([] { throw std::runtime_error("work boom"); });
    // Taken as a baseline, since earlier messages may already be counted. The three failures come
    // from different phases: posted work, a component and a layout hook.
    const int errors = Log::Count(LogLevel::Error);
    EXPECT_NO_THROW(Frames(1));
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 3);
    EXPECT_EQ(trace, (Trace{"after"}));
    FrameLoop::RemoveLayoutHook(hook);
    Log::SetEchoToStderr(true);
}

TEST_F(FrameLoopTest, LayoutHookMayRemoveItselfWhileRunning)
{
    int calls = 0;
    int id = 0;
    // The hook needs its own id, which exists only once this call returns. Capturing the variable
    // by reference lets the hook read the assigned value when a frame runs it; a copy would still
    // hold 0.
    id = FrameLoop::AddLayoutHook([&calls, &id] {
        ++calls;
        FrameLoop::RemoveLayoutHook(id);
    });
    Frames(3);
    EXPECT_EQ(calls, 1);
}

// ---- Dispatcher --------------------------------------------------------------------------------------------

TEST_F(FrameLoopTest, WorkPostedFromThreadsRunsOnTheMainThreadInPhaseThree)
{
    constexpr int Threads = 8, PerThread = 500;
    const auto mainThread = std::this_thread::get_id();
    // Atomic because it would be raised from a wrong thread in just the case this test is meant to
    // catch.
    std::atomic<int> offMainThread = 0;
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < PerThread; ++i)
                MainThreadDispatcher::Post([&] {
                    ++ran; // not atomic on purpose: the sanitizer build would flag two threads here
                    if (std::this_thread::get_id() != mainThread)
                        ++offMainThread;
                });
        });
    // Joining first makes the pending count exact: 8 * 500 = 4000 posts have finished, and none
    // can arrive during the frame.
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(ran, 0) << "nothing runs before the frame drains the queue";
    EXPECT_EQ(MainThreadDispatcher::Pending(), Threads * PerThread);
    // A single frame must empty the whole queue, with no limit per frame at this size.
    Frames(1);
    EXPECT_EQ(ran, Threads * PerThread);
    EXPECT_EQ(offMainThread, 0);
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0);
}

TEST_F(FrameLoopTest, WorkPostedWhileDrainingWaitsForTheNextFrame)
{
    Trace trace;
    // The frame count has already advanced when posted work runs, hence "first@1". Were the inner
    // post drained in the same pass, it would read "second@1", and work that keeps posting itself
    // would never let the frame end.
    MainThreadDispatcher::Post([&trace] {
        trace.push_back("first@" + std::to_string(Time::FrameCount()));
        MainThreadDispatcher::Post([&trace] { trace.push_back("second@" + std::to_string(Time::FrameCount())); });
    });
    Frames(2);
    EXPECT_EQ(trace, (Trace{"first@1", "second@2"}));
}

// ---- Quit and reset ----------------------------------------------------------------------------------------

TEST_F(FrameLoopTest, QuitRequestKeepsTheFirstReason)
{
    EXPECT_FALSE(FrameLoop::QuitRequestedByGame());
    FrameLoop::RequestQuit("assets missing");
    FrameLoop::RequestQuit("second");
    EXPECT_TRUE(FrameLoop::QuitRequestedByGame());
    EXPECT_EQ(FrameLoop::QuitReason(), "assets missing");
}

TEST_F(FrameLoopTest, ResetAllStartsAFreshApp)
{
    Trace trace;
    Owner owner;
    LambdaComponent component([&trace] { trace.push_back("component"); });
    FrameLoop::AddLayoutHook([&trace] { trace.push_back("layout"); });
    owner.StartRoutine(EveryFrame(trace));
    Node node;
    Tweens::LocalMove(node, {5, 0, 0}, 1);
    MainThreadDispatcher::Post([&trace] { trace.push_back("stale work"); });
    Time::SetTimeScale(0.25f);
    Input::MousePress({10, 10});
    Camera::Main().OrthographicSize = 9;
    FrameLoop::RequestQuit("bye");
    // Gives the reset something to undo: the clock has moved, the trace has entries, and the
    // one-second tween is under way but far from done.
    Frames(3);

    FrameLoop::ResetAll();
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
    // The owner outlives the reset, so its own count has to drop along with the scheduler's.
    EXPECT_EQ(owner.RunningRoutineCount(), 0);
    EXPECT_EQ(Tweens::ActiveTweenCount(), 0);
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::TimeSinceStart(), 0);
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(Input::MouseButton());
    // Compared with a default-constructed camera, so the test holds whatever the default size is.
    EXPECT_EQ(Camera::Main().OrthographicSize, Camera{}.OrthographicSize);
    EXPECT_FALSE(FrameLoop::QuitRequestedByGame());

    trace.clear();
    // Read after the reset, so the check is that the node stays where the tween left it, not that
    // it returns to its start.
    const Vec3 before = node.LocalPosition();
    Frames(2);
    EXPECT_TRUE(trace.empty()) << "components, hooks and routines of the old app are gone";
    EXPECT_EQ(node.LocalPosition(), before) << "its tweens too";
}

// ---- Headless backend --------------------------------------------------------------------------------------

TEST_F(FrameLoopTest, HeadlessPointerEventsLandOnePerFrameInScreenPixels)
{
    HeadlessBackend backend;
    FrameLoop::SetBackend(&backend);
    struct Seen
    {
        bool down, held, up;
        Vec2 pixels;
    };
    std::vector<Seen> seen;
    // Components run after the input phase, so the reader sees an event in the same frame that
    // delivers it.
    LambdaComponent reader([&seen] {
        seen.push_back(
            {Input::MouseButtonDown(), Input::MouseButton(), Input::MouseButtonUp(), Input::MousePosition()});
    });
    // Portrait 1080x1920, size 5: 192 pixels per world unit, the world origin at the centre.
    backend.Press({0, 0});
    // Points are given in world units: x = 1 lands at 540 + 192 = 732, and y = -1 at 960 - 192 =
    // 768. Three queued events take three frames, and the fourth frame shows the state with
    // nothing left to deliver.
    backend.Move({1, 0});
    backend.Release({1, -1});
    Frames(4);
    FrameLoop::SetBackend(nullptr);
    // Fatal on a mismatch, because the checks below index four entries.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up);
    EXPECT_EQ(seen[0].pixels, (Vec2{540, 960}));
    EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].up);
    EXPECT_EQ(seen[1].pixels, (Vec2{732, 960}));
    EXPECT_TRUE(!seen[2].down && !seen[2].held && seen[2].up);
    EXPECT_EQ(seen[2].pixels, (Vec2{732, 768}));
    EXPECT_TRUE(!seen[3].down && !seen[3].held && !seen[3].up) << "edges last one frame";
    EXPECT_EQ(backend.PendingEvents(), 0);
}

struct StepCase
{
    const char* name;
    float timeScale;
    float gameSeconds;
    // The exact number of frames StepSeconds is expected to run.
    long long frames;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeadlessStepTest : public HostTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(HeadlessStepTest, StepSecondsCoversTheGameTime)
{
    const StepCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    HeadlessBackend::StepSeconds(c.gameSeconds);
    EXPECT_EQ(Time::FrameCount(), c.frames);
    // At time scale 0 the game clock never moves, so these bounds apply to running time only. The
    // small allowance absorbs rounding in the summed frame times.
    if (c.timeScale > 0) { // covered, and by less than one frame too much
        EXPECT_GE(Time::TimeSinceStart() + 1e-5, c.gameSeconds);
        EXPECT_LT(Time::TimeSinceStart(), c.gameSeconds + HeadlessBackend::FrameSeconds * c.timeScale);
    }
}

// At 60 frames per second, 0.02 s is 1.2 frames and rounds up to 2. Half scale needs 120 frames
// for one game second. At scale 0 game time would never arrive, so the seconds are counted as real
// time, giving 60.
INSTANTIATE_TEST_SUITE_P(Cases, HeadlessStepTest,
                         ::testing::Values(StepCase{"OneSecond", 1, 1, 60}, StepCase{"HalfScale", 0.5f, 1, 120},
                                           StepCase{"PausedCountsRealTime", 0, 1, 60},
                                           StepCase{"PartFrameRoundsUp", 1, 0.02f, 2}, StepCase{"Nothing", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
