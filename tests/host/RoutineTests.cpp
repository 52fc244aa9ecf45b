/*
 * Drives coroutine routines through a frame loop that the tests step by hand, and checks in which
 * frame, and in which phase of it, a routine resumes, ends or is freed. A typical coroutine takes
 * references to locals of its test; an Owner starts it and runs it up to its first wait, and
 * Frames(n) then lets n frames pass. What happened comes back through those references: log
 * entries stamped with the frame number, a frame number stored on resume, or a flag set when the
 * coroutine frame is destroyed. Scheduler, clock and log are reached through static calls, so
 * error counts are compared with a count taken beforehand.
 */
#include "HostFixture.h"

#include "host/Clock.h"
#include "host/Log.h"
#include "host/Routine.h"

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tindra::Host;
using Tindra::Host::Testing::HostTest;
using Tindra::Host::Testing::LambdaComponent;

namespace {

// Adds nothing of its own: starting, stopping and counting routines all come from RoutineOwner,
// and so does whatever its destruction does to them.
struct Owner : RoutineOwner
{
};

// Raises a flag when the coroutine frame that holds it is destroyed.
struct FrameGuard
{
    // Refers to a flag in the test body, so the outcome can still be read once the coroutine frame
    // is gone.
    bool& destroyed;
    // Clearing the flag here means that true afterwards can only come from the destructor, not
    // from the value the flag had before.
    explicit FrameGuard(bool& d) : destroyed(d) { destroyed = false; }
    ~FrameGuard() { destroyed = true; }
};

using Log_ = std::vector<std::string>;

// Stamps an entry with the current frame, as in "b@1". The count is 0 until the first frame has
// run, so what a routine does inside StartRoutine is stamped @0.
std::string At(const std::string& what)
{
    return what + "@" + std::to_string(Time::FrameCount());
}

// Logs every frame it is resumed, for ever.
Routine Ticker(Log_& log, std::string name, bool& destroyed)
{
    // A local of the coroutine lives in its frame. The loop below never ends, so the flag can only
    // turn true when somebody destroys the suspended frame.
    FrameGuard guard(destroyed);
    for (;;) {
        // The wait comes before the entry, so starting a Ticker logs nothing. Started before the
        // loop and run for two frames, it logs @1 and @2.
        co_await NextFrame();
        log.push_back(At(name));
    }
}

class RoutineTest : public HostTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last below, so the echo switch is
        // flipped only while it is in place.
        HostTest::SetUp();
        Log::SetEchoToStderr(false); // the exception cases log on purpose
    }
    void TearDown() override
    {
        // The switch is static and would otherwise stay off for tests outside this fixture.
        Log::SetEchoToStderr(true);
        HostTest::TearDown();
    }
};

// ---- Starting and finishing ------------------------------------------------------------------------------

Routine ThreeSteps(Log_& log, bool& destroyed)
{
    // Declared before the first entry, so the guard covers the whole body and goes when the last
    // step returns.
    FrameGuard guard(destroyed);
    log.push_back(At("a"));
    co_await NextFrame();
    log.push_back(At("b"));
    co_await NextFrame();
    log.push_back(At("c"));
}

// Three steps need two waits, so the routine is over in frame 2. The first entry is there before
// any frame has run, which shows that StartRoutine itself runs the body up to its first wait. The
// owner's count and the scheduler's count must both drop back to 0, as the end of a routine has to
// be noted in both places.
TEST_F(RoutineTest, StartRunsToTheFirstWaitAndAFinishedRoutineReleasesItsFrame)
{
    Owner owner;
    Log_ log;
    bool destroyed = false;
    RoutineHandle h = owner.StartRoutine(ThreeSteps(log, destroyed));
    EXPECT_EQ(log, (Log_{"a@0"}));
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(owner.RunningRoutineCount(), 1);

    Frames(1);
    EXPECT_EQ(log, (Log_{"a@0", "b@1"}));
    // After frame 1 the routine is suspended at its second wait, so its frame has to be alive
    // still.
    EXPECT_FALSE(destroyed);

    Frames(1);
    EXPECT_EQ(log, (Log_{"a@0", "b@1", "c@2"}));
    EXPECT_TRUE(destroyed) << "the frame of a finished routine must be freed when it returns";
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(owner.RunningRoutineCount(), 0);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

Routine NoWait(int& runs)
{
    ++runs;
    co_return;
}

// A body that never suspends is finished before StartRoutine returns, so the returned handle is
// already over and nothing is left with the scheduler to resume.
TEST_F(RoutineTest, RoutineWithoutWaitEndsInsideStart)
{
    Owner owner;
    int runs = 0;
    RoutineHandle h = owner.StartRoutine(NoWait(runs));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
    EXPECT_FALSE(owner.StartRoutine(Routine{}).IsRunning()) << "an empty Routine starts nothing";
}

TEST_F(RoutineTest, UnstartedRoutineObjectFreesItsFrameWithoutRunning)
{
    int runs = 0;
    {
        // Calling the coroutine only creates its frame; the body stays suspended at its very
        // beginning until StartRoutine gets it. Leaving the block therefore destroys a frame whose
        // ++runs was never reached.
        Routine r = NoWait(runs);
        EXPECT_TRUE(r.Valid());
    }
    EXPECT_EQ(runs, 0);
}

// ---- Game time and real time ------------------------------------------------------------------------------

enum class Clock
{
    // Selects the awaitable in Timed: a Game wait runs on scaled time and stands still at scale 0,
    // a Real wait ignores the scale.
    Game,
    Real
};

// Writes resumedAt only after the wait, so a caller that sets it to -1 beforehand can tell "still
// waiting" from any real frame number.
Routine Timed(Clock clock, float seconds, long long& resumedAt)
{
    if (clock == Clock::Game)
        co_await WaitSeconds(seconds);
    else
        co_await WaitRealSeconds(seconds);
    resumedAt = Time::FrameCount();
}

// One wait and the frame in which it must end. The cases rest on a step of 1/60 second per frame,
// which follows from 0.5 s at scale 1 taking 30 frames.
struct TimedCase
{
    const char* name;
    Clock clock;
    float timeScale;
    float seconds;
    long long frames; // frame at which the wait ends; -1: still waiting after 600 frames
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name of the case in
// its messages instead of the bytes of the struct.
void PrintTo(const TimedCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface is mixed in, rather than TestWithParam used, because RoutineTest already
// brings the GoogleTest base class with it.
class RoutineTimedTest : public RoutineTest, public ::testing::WithParamInterface<TimedCase>
{
};

TEST_P(RoutineTimedTest, WaitEndsOnTheExpectedFrame)
{
    const TimedCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    Owner owner;
    long long resumedAt = -1;
    RoutineHandle h = owner.StartRoutine(Timed(c.clock, c.seconds, resumedAt));
    // Stops at the first resume. The bound is needed for the case at scale 0, which would
    // otherwise loop for ever; at 60 frames a second it is ten seconds, well past the longest wait
    // that ends, 60 frames.
    for (int i = 0; i < 600 && resumedAt < 0; ++i)
        Frames(1);
    EXPECT_EQ(resumedAt, c.frames);
    // Timed has nothing to do after its wait but store the frame, so it is over in that same frame
    // and runs on only where no end is expected.
    EXPECT_EQ(h.IsRunning(), c.frames < 0);
}

// Game waits take seconds / scale * 60 frames: 0.45 / 1 * 60 = 27, 0.5 / 0.5 * 60 = 60, 1 / 2 * 60
// = 30. Zero seconds still gives the frame away and resumes in frame 1, not inside StartRoutine.
// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RoutineTimedTest,
                         ::testing::Values(TimedCase{"GameHalfSecond", Clock::Game, 1, 0.5f, 30},
                                           TimedCase{"GameDealPause", Clock::Game, 1, 0.45f, 27},
                                           TimedCase{"GameAtHalfScaleTakesTwice", Clock::Game, 0.5f, 0.5f, 60},
                                           TimedCase{"GameAtDoubleScaleTakesHalf", Clock::Game, 2, 1, 30},
                                           TimedCase{"GameAtScaleZeroNeverEnds", Clock::Game, 0, 0.5f, -1},
                                           TimedCase{"GameZeroSecondsIsOneFrame", Clock::Game, 1, 0, 1},
                                           TimedCase{"RealIgnoresHalfScale", Clock::Real, 0.5f, 0.5f, 30},
                                           TimedCase{"RealRunsAtScaleZero", Clock::Real, 0, 0.5f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, GameWaitFollowsTimeScaleChangesWhileWaiting)
{
    Owner owner;
    long long resumedAt = -1;
    // One second of game time is 60 frames at scale 1; the pause below falls exactly in the
    // middle.
    owner.StartRoutine(Timed(Clock::Game, 1.f, resumedAt));
    Frames(30); // half of it
    Time::SetTimeScale(0);
    Frames(100); // paused: no game time passes
    EXPECT_EQ(resumedAt, -1);
    Time::SetTimeScale(1);
    // One frame short of the second half, so a wait that counted even a single paused frame would
    // be caught here.
    Frames(29);
    EXPECT_EQ(resumedAt, -1);
    Frames(1);
    // 30 frames before the pause, 100 in it and 30 after it make 160. An end fixed at the start
    // from the scale of that moment would have come in frame 60.
    EXPECT_EQ(resumedAt, 160);
}

// ---- Next frame and end of frame --------------------------------------------------------------------------

enum class Stage
{
    None,
    Components, // phase 3 ran: a routine seeing this resumed in phase 4
    Layout      // phase 6 ran: a routine seeing this resumed in phase 7
};

// Written by the marker component and the layout hook, read by OneWait as it resumes. It keeps its
// value between frames, so it says Layout from the hook of one frame until the components of the
// next have run.
Stage g_stage = Stage::None;

// Copies g_stage right after resuming, because later phases go on changing it; the copy tells
// which phase the resume fell in.
Routine OneWait(bool endOfFrame, long long& frame, Stage& stage)
{
    if (endOfFrame)
        co_await EndOfFrame();
    else
        co_await NextFrame();
    frame = Time::FrameCount();
    stage = g_stage;
}

struct PhaseCase
{
    const char* name;
    bool startInComponent; // started in phase 3 of frame 1; otherwise before the first frame
    bool endOfFrame;
    long long frame;
    Stage stage;
};

void PrintTo(const PhaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoutinePhaseTest : public RoutineTest, public ::testing::WithParamInterface<PhaseCase>
{
};

TEST_P(RoutinePhaseTest, ResumesInTheExpectedFrameAndPhase)
{
    const PhaseCase& c = GetParam();
    Owner owner;
    long long frame = -1;
    Stage stage = Stage::None;
    // Runs in phase 3 of each frame and marks it. In frame 1 it may also start the routine, which
    // is then started in the middle of a frame, with phases 4 and 7 of that frame still to come.
    LambdaComponent marker([&] {
        g_stage = Stage::Components;
        if (c.startInComponent && Time::FrameCount() == 1)
            owner.StartRoutine(OneWait(c.endOfFrame, frame, stage));
    });
    // The id is kept because the hook sits in the static FrameLoop and has to be taken off by hand
    // after the frames have run.
    const int hook = FrameLoop::AddLayoutHook([] { g_stage = Stage::Layout; });
    if (!c.startInComponent)
        owner.StartRoutine(OneWait(c.endOfFrame, frame, stage));
    Frames(3);
    FrameLoop::RemoveLayoutHook(hook);
    EXPECT_EQ(frame, c.frame);
    EXPECT_EQ(stage, c.stage);
}

// Started before the loop, both waits end in frame 1. Started from a component in frame 1 they
// differ: NextFrame must skip the routine phase still ahead in that frame and resume in frame 2,
// while EndOfFrame is in time for the end of frame 1.
INSTANTIATE_TEST_SUITE_P(Cases, RoutinePhaseTest,
                         ::testing::Values(PhaseCase{"NextFrameBeforeLoop", false, false, 1, Stage::Components},
                                           PhaseCase{"EndOfFrameBeforeLoop", false, true, 1, Stage::Layout},
                                           PhaseCase{"NextFrameFromComponentWaitsAFrame", true, false, 2,
                                                     Stage::Components},
                                           PhaseCase{"EndOfFrameFromComponentSameFrame", true, true, 1, Stage::Layout}),
                         [](const auto& info) { return std::string(info.param.name); });

Routine EndOfFrames(int count, std::vector<long long>& frames)
{
    for (int i = 0; i < count; ++i) {
        co_await EndOfFrame();
        frames.push_back(Time::FrameCount());
    }
}

// The second and third wait begin while the end-of-frame routines are being resumed. If that same
// pass picked them up again, the result would be 1, 1, 1 instead of 1, 2, 3.
TEST_F(RoutineTest, EndOfFrameAwaitedAtEndOfFrameWaitsForTheNextOne)
{
    Owner owner;
    std::vector<long long> frames;
    owner.StartRoutine(EndOfFrames(3, frames));
    Frames(5);
    EXPECT_EQ(frames, (std::vector<long long>{1, 2, 3}));
}

// ---- Predicates ------------------------------------------------------------------------------------------

Routine Predicated(bool until, std::function<bool()> predicate, long long& resumedAt)
{
    // The predicate is taken by value, so the coroutine frame keeps it until it is moved into the
    // wait. What a lambda captured by reference still belongs to the test and has to outlive the
    // wait.
    if (until)
        co_await WaitUntil(std::move(predicate));
    else
        co_await WaitWhile(std::move(predicate));
    resumedAt = Time::FrameCount();
}

class RoutinePredicateTest : public RoutineTest, public ::testing::WithParamInterface<bool>
{
};

// Counts the polls exactly: one inside StartRoutine, then one per frame. After three frames that
// is 4; the polls of frames 4 and 5 make 6, and the sixth sees the change and ends the wait.
TEST_P(RoutinePredicateTest, PolledOncePerFrameInTheRoutinePhase)
{
    const bool until = GetParam();
    Owner owner;
    int polls = 0;
    bool busy = true;
    long long resumedAt = -1;
    // WaitWhile(busy) and WaitUntil(!busy) are the same wait.
    owner.StartRoutine(Predicated(
        until,
        [&] {
            ++polls;
            // Inverted for WaitUntil, so that busy == true keeps the routine waiting in both
            // variants and one set of expectations serves them both.
            return until ? !busy : busy;
        },
        resumedAt));
    EXPECT_EQ(polls, 1) << "checked once when awaited";
    Frames(3);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(resumedAt, -1);

    // Flipped by a component in phase 3 of frame 5: the phase-4 poll of that same frame sees it.
    LambdaComponent flip([&] {
        if (Time::FrameCount() == 5)
            busy = false;
    });
    // Frame 4 still polls busy as true; in frame 5 the component clears it before the poll.
    Frames(2);
    EXPECT_EQ(resumedAt, 5);
    EXPECT_EQ(polls, 6);
    Frames(3);
    EXPECT_EQ(polls, 6) << "no polling after the wait ended";
}

// The predicate returns the parameter itself: true for WaitUntil, false for WaitWhile. Either way
// the condition holds at the first check, so the routine goes on inside StartRoutine, in frame 0.
TEST_P(RoutinePredicateTest, SatisfiedPredicateDoesNotWait)
{
    const bool until = GetParam();
    Owner owner;
    long long resumedAt = -1;
    owner.StartRoutine(Predicated(
        until, [until] { return until; }, resumedAt));
    EXPECT_EQ(resumedAt, 0);
}

INSTANTIATE_TEST_SUITE_P(WhileAndUntil, RoutinePredicateTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WaitUntil" : "WaitWhile"; });

// ---- Child routines ----------------------------------------------------------------------------------------

Routine Child(Log_& log, int frames, bool& destroyed)
{
    // Lives in the child's own frame, so its flag tells when the child is freed, apart from the
    // parent.
    FrameGuard guard(destroyed);
    log.push_back(At("child start"));
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    log.push_back(At("child end"));
}

Routine Parent(Log_& log, int childFrames, bool& childDestroyed)
{
    log.push_back(At("parent start"));
    // The child's Routine is a temporary inside the parent's frame until this statement ends. So
    // the parent has the child freed before its next step, and destroying a waiting parent takes
    // the child with it.
    co_await Child(log, childFrames, childDestroyed);
    log.push_back(At("parent after child"));
    co_await NextFrame();
    log.push_back(At("parent end"));
}

struct ChildCase
{
    const char* name;
    int childFrames;
    Log_ expected;
};

void PrintTo(const ChildCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoutineChildTest : public RoutineTest, public ::testing::WithParamInterface<ChildCase>
{
};

// A child costs its parent only the frames it waits itself: going into it and coming back out add
// none.
TEST_P(RoutineChildTest, ParentContinuesInTheFrameItsChildEnds)
{
    const ChildCase& c = GetParam();
    Owner owner;
    Log_ log;
    bool childDestroyed = false;
    RoutineHandle h = owner.StartRoutine(Parent(log, c.childFrames, childDestroyed));
    // The child ends in frame childFrames and the parent one frame later; the extra frame would
    // show a routine that failed to end.
    Frames(c.childFrames + 2);
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(childDestroyed);
    EXPECT_FALSE(h.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineChildTest,
                         ::testing::Values(ChildCase{"ChildWithoutWait",
                                                     0,
                                                     {"parent start@0", "child start@0", "child end@0",
                                                      "parent after child@0", "parent end@1"}},
                                           ChildCase{"ChildWaitsTwoFrames",
                                                     2,
                                                     {"parent start@0", "child start@0", "child end@2",
                                                      "parent after child@2", "parent end@3"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each level above 0 waits one frame before it goes down, and logs only once the level below is
// over. From depth 3 the bottom is reached in frame 3, and all four levels then log in that frame,
// innermost first.
Routine Nested(int depth, std::vector<std::string>& log)
{
    if (depth > 0) {
        co_await NextFrame();
        co_await Nested(depth - 1, log);
    }
    log.push_back(At(std::to_string(depth)));
}

TEST_F(RoutineTest, GrandchildrenUnwindInOrder)
{
    Owner owner;
    Log_ log;
    owner.StartRoutine(Nested(3, log));
    Frames(5);
    EXPECT_EQ(log, (Log_{"0@3", "1@3", "2@3", "3@3"}));
}

TEST_F(RoutineTest, StoppingTheParentDestroysTheWaitingChild)
{
    Owner owner;
    Log_ log;
    bool childDestroyed = false;
    RoutineHandle h = owner.StartRoutine(Parent(log, 5, childDestroyed));
    Frames(2);
    // Only the parent is stopped by name. Its child is suspended with three of its five waits to
    // go, and must be freed by this call, not in a later frame.
    h.Stop();
    EXPECT_TRUE(childDestroyed);
    Frames(10);
    EXPECT_EQ(log, (Log_{"parent start@0", "child start@0"}));
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

// ---- Awaiting a handle -------------------------------------------------------------------------------------

Routine Worker(int frames)
{
    // With 0 frames the loop is skipped and the worker is over inside StartRoutine.
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
}

// Takes its own copy of the handle, so the wait does not depend on the variable the test goes on
// to use for Stop.
Routine AwaitHandle(RoutineHandle target, long long& resumedAt)
{
    co_await target;
    resumedAt = Time::FrameCount();
}

struct HandleCase
{
    const char* name;
    int workerFrames;
    int stopAfterFrames; // -1: the worker ends by itself
    long long resumedAt;
};

void PrintTo(const HandleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoutineHandleWaitTest : public RoutineTest, public ::testing::WithParamInterface<HandleCase>
{
};

// Being stopped counts as being over, just like a normal end: in both cases whoever awaits the
// handle goes on.
TEST_P(RoutineHandleWaitTest, ResumesWhenTheAwaitedRoutineIsOver)
{
    const HandleCase& c = GetParam();
    Owner owner;
    long long resumedAt = -1;
    RoutineHandle worker = owner.StartRoutine(Worker(c.workerFrames));
    owner.StartRoutine(AwaitHandle(worker, resumedAt));
    for (int frame = 1; frame <= 12; ++frame) {
        // Stops the worker between two frames: with 1 it happens before frame 2, which is where
        // the waiter resumes. -1 never matches, as frame - 1 starts at 0.
        if (frame - 1 == c.stopAfterFrames)
            worker.Stop();
        Frames(1);
    }
    EXPECT_EQ(resumedAt, c.resumedAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineHandleWaitTest,
                         ::testing::Values(HandleCase{"WorkerEndsAtFrame3", 3, -1, 3},
                                           HandleCase{"WorkerStoppedAfterFrame1", 10, 1, 2},
                                           HandleCase{"WorkerAlreadyOver", 0, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handle that never named a routine counts as one that is over, so the waiter does not hang on
// it.
TEST_F(RoutineTest, AwaitingAnEmptyHandleDoesNotWait)
{
    Owner owner;
    long long resumedAt = -1;
    owner.StartRoutine(AwaitHandle(RoutineHandle{}, resumedAt));
    EXPECT_EQ(resumedAt, 0);
}

// ---- Stopping ----------------------------------------------------------------------------------------------

TEST_F(RoutineTest, StoppedRoutineIsFreedAtOnceAndNeverResumes)
{
    Owner owner;
    Log_ log;
    bool destroyed = false;
    RoutineHandle h = owner.StartRoutine(Ticker(log, "t", destroyed));
    Frames(2);
    // Called between frames, while the routine is suspended, so its frame can be freed at once;
    // the checks that follow run before any further frame.
    owner.StopRoutine(h);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(h.IsRunning()) << "StopRoutine clears the handle";
    Frames(5);
    EXPECT_EQ(log, (Log_{"t@1", "t@2"}));
    h.Stop(); // a no-op on a routine that is gone
    EXPECT_EQ(owner.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, StaleHandleDoesNotReachTheRoutineThatReusedItsSlot)
{
    Owner owner;
    Log_ log;
    bool firstDestroyed = false, secondDestroyed = false;
    RoutineHandle first = owner.StartRoutine(Ticker(log, "first", firstDestroyed));
    // A copy taken before the stop, so the test keeps a handle to the first routine whatever Stop
    // does to the variable it is called on.
    RoutineHandle stale = first;
    first.Stop();
    RoutineHandle second = owner.StartRoutine(Ticker(log, "second", secondDestroyed));
    // Without the reuse the checks below would pass and prove nothing. With it, two handles share
    // a slot number and yet only one may count as running, so the slot alone cannot identify a
    // routine.
    ASSERT_EQ(second.Slot(), stale.Slot()) << "the case needs the slot to be reused";
    EXPECT_FALSE(stale.IsRunning());
    stale.Stop();
    EXPECT_TRUE(second.IsRunning());
    Frames(1);
    EXPECT_EQ(log, (Log_{"second@1"}));
}

Routine StopOther(const RoutineHandle& victim, Log_& log)
{
    co_await NextFrame();
    // The handle is read only after the wait. When the victim is started second, the reference
    // still names an empty handle at the start and is filled in before frame 1.
    RoutineHandle copy = victim;
    copy.Stop();
    log.push_back(At("stopper"));
}

struct SameFrameCase
{
    const char* name;
    bool victimFirst; // started (and so resumed) before the stopper
    Log_ expected;
};

void PrintTo(const SameFrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoutineSameFrameStopTest : public RoutineTest, public ::testing::WithParamInterface<SameFrameCase>
{
};

// Routines resume in the order they were started. A victim started first has had its turn in frame
// 1 and logs once; one started second is already due in that frame when the stopper reaches it,
// and must log nothing at all.
TEST_P(RoutineSameFrameStopTest, RoutineStoppedByAnotherInTheSameFrameNeverResumesAgain)
{
    const SameFrameCase& c = GetParam();
    Owner owner;
    Log_ log;
    bool victimDestroyed = false;
    RoutineHandle victim;
    if (c.victimFirst)
        victim = owner.StartRoutine(Ticker(log, "victim", victimDestroyed));
    owner.StartRoutine(StopOther(victim, log));
    if (!c.victimFirst)
        victim = owner.StartRoutine(Ticker(log, "victim", victimDestroyed));
    Frames(4);
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(victimDestroyed);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineSameFrameStopTest,
                         ::testing::Values(SameFrameCase{"VictimAlreadyRanThisFrame", true, {"victim@1", "stopper@1"}},
                                           SameFrameCase{"VictimDueLaterThisFrame", false, {"stopper@1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The handle comes by reference because it exists only when StartRoutine has returned. The first
// wait is what makes it usable: by frame 1 the test has assigned it.
Routine StopsItself(RoutineHandle& self, Log_& log, bool& destroyed)
{
    FrameGuard guard(destroyed);
    co_await NextFrame();
    // The routine is executing at this point, so its frame cannot go yet: the guard and the log
    // reference are still in use. The step runs on to the next wait, and only there is the frame
    // freed.
    self.Stop();
    log.push_back(At("rest of the step"));
    co_await NextFrame();
    log.push_back(At("never"));
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait)
{
    Owner owner;
    Log_ log;
    bool destroyed = false;
    RoutineHandle self;
    self = owner.StartRoutine(StopsItself(self, log, destroyed));
    Frames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(self.IsRunning());
    Frames(3);
    EXPECT_EQ(log, (Log_{"rest of the step@1"}));
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

// ---- Owners -----------------------------------------------------------------------------------------------

TEST_F(RoutineTest, DestroyingTheOwnerFreesItsWaitingRoutines)
{
    auto owner = std::make_unique<Owner>();
    Owner other;
    Log_ log;
    bool aDestroyed = false, bDestroyed = false, otherDestroyed = false;
    owner->StartRoutine(Ticker(log, "a", aDestroyed));
    owner->StartRoutine(Ticker(log, "b", bDestroyed));
    other.StartRoutine(Ticker(log, "other", otherDestroyed));
    Frames(1);
    // Both waiting routines of this owner are freed within the call, before another frame runs.
    // The third belongs to another owner and goes on, which is why the scheduler still counts one.
    owner.reset();
    EXPECT_TRUE(aDestroyed);
    EXPECT_TRUE(bDestroyed);
    EXPECT_FALSE(otherDestroyed);
    EXPECT_EQ(RoutineScheduler::RunningCount(), 1);
    Frames(1);
    EXPECT_EQ(log, (Log_{"a@1", "b@1", "other@1", "other@2"}));
}

Routine Restarts(Owner& owner, Log_& log, bool& destroyed, bool& replacementDestroyed)
{
    FrameGuard guard(destroyed);
    co_await NextFrame();
    co_await NextFrame();
    owner.StopAllRoutines(); // this routine included
    // Started after the stop, by a routine that is itself marked to end. The replacement must
    // neither be caught by that stop nor go when this frame is freed at the wait below.
    owner.StartRoutine(Ticker(log, "replacement", replacementDestroyed));
    log.push_back(At("restarted"));
    co_await NextFrame();
    log.push_back(At("never"));
}

TEST_F(RoutineTest, RoutineThatStopsItsOwnersRoutinesKeepsWhatItStartsAfterwards)
{
    Owner owner;
    Log_ log;
    bool restarterDestroyed = false, siblingDestroyed = false, replacementDestroyed = false;
    owner.StartRoutine(Restarts(owner, log, restarterDestroyed, replacementDestroyed));
    // Started second, so it is due after the restarter in frame 2: it must not run then.
    owner.StartRoutine(Ticker(log, "sibling", siblingDestroyed));
    Frames(2);
    EXPECT_TRUE(siblingDestroyed);
    EXPECT_TRUE(restarterDestroyed);
    EXPECT_FALSE(replacementDestroyed);
    // The one left is the replacement. It was started in frame 2 and waits first, so its entries
    // begin in frame 3.
    EXPECT_EQ(owner.RunningRoutineCount(), 1);
    Frames(2);
    EXPECT_EQ(log, (Log_{"sibling@1", "restarted@2", "replacement@3", "replacement@4"}));
}

Routine DestroysOwner(std::unique_ptr<Owner>& owner, Log_& log)
{
    co_await NextFrame();
    // Destroys the owner while one of its routines is executing. The rest of the step may still
    // use owner and log, since both refer to locals of the test and not to anything inside the
    // destroyed Owner.
    owner.reset();
    log.push_back(At("owner gone"));
    co_await NextFrame();
    log.push_back(At("never"));
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnerIsDroppedWithItsSiblings)
{
    auto owner = std::make_unique<Owner>();
    Log_ log;
    bool siblingDestroyed = false;
    owner->StartRoutine(DestroysOwner(owner, log));
    // Due after the destroying routine in frame 1, so it must be dropped before its first entry.
    owner->StartRoutine(Ticker(log, "sibling", siblingDestroyed));
    Frames(3);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(siblingDestroyed);
    EXPECT_EQ(log, (Log_{"owner gone@1"}));
    EXPECT_EQ(RoutineScheduler::RunningCount(), 0);
}

// ---- Faults ------------------------------------------------------------------------------------------------

enum class Throw
{
    AtStart,
    AfterWait,
    InChild
};

Routine Thrower(bool& destroyed)
{
    FrameGuard guard(destroyed);
    co_await NextFrame();
    throw std::runtime_error("child boom");
}

Routine Faulty(Throw where, Log_& log, bool& destroyed)
{
    FrameGuard guard(destroyed);
    // Thrown before the first wait, so the exception arises inside StartRoutine; it has to be
    // logged there and must not reach the caller.
    if (where == Throw::AtStart)
        throw std::runtime_error("boom at start");
    co_await NextFrame();
    if (where == Throw::AfterWait)
        throw std::runtime_error("boom after wait");
    bool childDestroyed = false;
    // The child throws a frame later, while this routine waits for it. That ends this routine too:
    // the next line is not reached, and parent and child together count as one logged error.
    co_await Thrower(childDestroyed);
    log.push_back(At("after child"));
}

class RoutineFaultTest : public RoutineTest, public ::testing::WithParamInterface<Throw>
{
};

TEST_P(RoutineFaultTest, ExceptionIsLoggedAndStopsOnlyThatRoutine)
{
    Owner owner;
    Log_ log;
    bool destroyed = false, bystanderDestroyed = false;
    owner.StartRoutine(Ticker(log, "bystander", bystanderDestroyed));
    // Taken after the bystander has started and compared as a difference, because the log's count
    // does not begin at 0 for each test.
    const int errors = Log::Count(LogLevel::Error);
    RoutineHandle h = owner.StartRoutine(Faulty(GetParam(), log, destroyed));
    // Long enough for the slowest case: in InChild the child starts in frame 1 and throws in frame
    // 2, which leaves frame 3 to show that the bystander still runs.
    Frames(3);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_NE(Log::LastMessage().find("boom"), std::string::npos) << Log::LastMessage();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(bystanderDestroyed);
    EXPECT_EQ(log, (Log_{"bystander@1", "bystander@2", "bystander@3"})) << "nothing after the throw runs";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineFaultTest, ::testing::Values(Throw::AtStart, Throw::AfterWait, Throw::InChild),
                         [](const auto& info) {
                             switch (info.param) {
                             case Throw::AtStart:
                                 return "AtStart";
                             case Throw::AfterWait:
                                 return "AfterWait";
                             case Throw::InChild:
                                 return "InChild";
                             }
                             // Not reached for the three values above, but without it the lambda
                             // would have a path that returns nothing.
                             return "";
                         });

// The first argument false selects WaitWhile, so the true of the first poll, inside StartRoutine,
// keeps the routine waiting. The second poll, in frame 1, throws; frames 2 and 3 must not poll
// again, so the count stays at 2.
TEST_F(RoutineTest, ThrowingPredicateIsLoggedAndStopsTheRoutine)
{
    Owner owner;
    long long resumedAt = -1;
    int polls = 0;
    const int errors = Log::Count(LogLevel::Error);
    RoutineHandle h = owner.StartRoutine(Predicated(
        false,
        [&polls] {
            if (++polls > 1)
                throw std::runtime_error("predicate boom");
            return true;
        },
        resumedAt));
    Frames(3);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(resumedAt, -1);
    EXPECT_EQ(polls, 2);
}

// ---- Wake-up times for the idle loop ----------------------------------------------------------------------

enum class WaitKind
{
    None,
    Real2s,
    Game1s,
    NextFrame,
    Predicate
};

// Awaits the chosen kind once. None falls through to the end without suspending, so the routine is
// over inside StartRoutine and leaves nothing to wake for.
Routine WaitOf(WaitKind kind)
{
    switch (kind) {
    case WaitKind::Real2s:
        co_await WaitRealSeconds(2);
        break;
    case WaitKind::Game1s:
        co_await WaitSeconds(1);
        break;
    case WaitKind::NextFrame:
        co_await NextFrame();
        break;
    case WaitKind::Predicate:
        co_await WaitWhile([] { return true; });
        break;
    case WaitKind::None:
        break;
    }
}

struct WakeCase
{
    const char* name;
    WaitKind kind;
    float timeScale;
    std::optional<double> wakeAfterSeconds; // from now; nullopt: nothing wakes without input
    bool busy;
};

void PrintTo(const WakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoutineWakeTest : public RoutineTest, public ::testing::WithParamInterface<WakeCase>
{
};

TEST_P(RoutineWakeTest, NextWakeTellsTheIdleLoopHowLongItMaySleep)
{
    const WakeCase& c = GetParam();
    // Moves the clock away from 0, so that a wake time given as a duration could not pass for the
    // point in time expected here.
    Frames(6);
    Time::SetTimeScale(c.timeScale);
    Owner owner;
    owner.StartRoutine(WaitOf(c.kind));
    const double now = Time::UnscaledTimeSinceStart();
    const auto wake = FrameLoop::NextWakeUnscaledTime();
    // Must stop the test on a mismatch: both optionals are dereferenced below once wake is known
    // to hold a value.
    ASSERT_EQ(wake.has_value(), c.wakeAfterSeconds.has_value());
    if (wake) {
        EXPECT_NEAR(*wake - now, *c.wakeAfterSeconds, 1e-6);
    }
    EXPECT_EQ(FrameLoop::IsBusy(), c.busy);
}

// The wake time is in real seconds: one game second at scale 0.5 is 1 / 0.5 = 2, and at scale 0 it
// never comes, so there is none. A predicate can change at any moment and has to be polled in the
// next frame, so it keeps the loop busy just as NextFrame does.
INSTANTIATE_TEST_SUITE_P(Cases, RoutineWakeTest,
                         ::testing::Values(WakeCase{"NothingWaits", WaitKind::None, 1, std::nullopt, false},
                                           WakeCase{"RealTwoSeconds", WaitKind::Real2s, 0.5f, 2.0, false},
                                           WakeCase{"GameSecondAtHalfScale", WaitKind::Game1s, 0.5f, 2.0, false},
                                           WakeCase{"GameSecondPaused", WaitKind::Game1s, 0, std::nullopt, false},
                                           WakeCase{"NextFrame", WaitKind::NextFrame, 1, 0.0, true},
                                           WakeCase{"Predicate", WaitKind::Predicate, 1, 0.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
