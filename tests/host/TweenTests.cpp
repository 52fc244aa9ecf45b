/*
 * Drives the tween engine in chosen time steps and checks the values written to nodes, the state
 * of the handles and the order of callbacks. Most tests build a tween or sequence, call Advance,
 * then read the result. A few run whole frames so that the time scale takes part. All tweens live
 * in one static engine shared between tests, so the fixture empties it after each. Values not read
 * back from a node are collected through callbacks that capture locals by reference, which must
 * therefore outlive the updates.
 */
#include "HostFixture.h"

#include "host/Clock.h"
#include "host/FrameLoop.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/Tween.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tindra::Host;
using Tindra::Host::Testing::HostTest;

namespace {

// Absolute tolerance for compared positions, scales, angles and alphas, large enough for float
// rounding in the parent's transform and the path lengths.
constexpr float Eps = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what = {})
{
    EXPECT_NEAR(actual.x, expected.x, Eps) << what;
    EXPECT_NEAR(actual.y, expected.y, Eps) << what;
    EXPECT_NEAR(actual.z, expected.z, Eps) << what;
}

class TweenTest : public HostTest
{
  protected:
    // Leftover tweens end silently: their callbacks captured the test's locals, which are gone by now.
    void TearDown() override
    {
        Tweens::Clear();
        HostTest::TearDown();
    }
    // Steps of exact binary fractions keep the expected values exact.
    static void Advance(float seconds) { Tweens::Update(seconds, seconds); }
};

using Trace = std::vector<std::string>;

// ---- Eases ---------------------------------------------------------------------------------------------------

struct EaseCase
{
    const char* name;
    Ease ease;
    float t;
    float expected;
    // Handed to Evaluate for every case, though only the Flash rows set it. Left at its default it
    // rounds to 2, so that Flash row peaks at t = 0.5 just as an explicit 2 does.
    float flashes = 1.70158f;
    // Zero leaves the Flash swing at full size. The two decayed rows set it to 1.
    float period = 0;
};

void PrintTo(const EaseCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.t;
}

class EaseTest : public ::testing::TestWithParam<EaseCase>
{
};

TEST_P(EaseTest, ValueAtKnownPoint)
{
    const EaseCase& c = GetParam();
    // The tolerance is tighter than Eps because this calls the ease function directly, with no
    // transform or accumulated time in between.
    EXPECT_NEAR(Evaluate(c.ease, c.t, c.flashes, c.period), c.expected, 1e-6f);
}

// OutSine at t = 0.5 is the sine of half a quarter turn, about 0.7071.
const float HalfSine = std::sin(std::numbers::pi_v<float> / 4);

// The power eases can be checked by hand: OutCubic at 0.5 is 1 - 0.5³ = 0.875, and InOutQuad at
// 0.75 is 1 - 2 × 0.25² = 0.875. With 3 flashes the ease ends on the target, so decay shrinks the
// distance from 1: the trough at t = 2/3 would be 1 below the target, a third of that remains, and
// the value is 2/3.
INSTANTIATE_TEST_SUITE_P(
    Known, EaseTest,
    ::testing::Values(
        EaseCase{"Linear", Ease::Linear, 0.25f, 0.25f}, EaseCase{"InQuad", Ease::InQuad, 0.5f, 0.25f},
        EaseCase{"OutQuad", Ease::OutQuad, 0.5f, 0.75f}, EaseCase{"InOutQuad low", Ease::InOutQuad, 0.25f, 0.125f},
        EaseCase{"InOutQuad high", Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{"OutSine", Ease::OutSine, 0.5f, HalfSine},
        EaseCase{"OutCubic", Ease::OutCubic, 0.5f, 0.875f}, EaseCase{"OutQuart", Ease::OutQuart, 0.5f, 0.9375f},
        EaseCase{"OutSine end", Ease::OutSine, 1.f, 1.f}, EaseCase{"OutQuart start", Ease::OutQuart, 0.f, 0.f},
        EaseCase{"time past the end is clamped", Ease::OutCubic, 1.5f, 1.f},
        EaseCase{"time before the start is clamped", Ease::InQuad, -0.5f, 0.f},
        // Two half-flashes: up to 1 halfway, back at the start at the end.
        EaseCase{"Flash 2 rising", Ease::Flash, 0.25f, 0.5f, 2.f},
        EaseCase{"Flash 2 peak", Ease::Flash, 0.5f, 1.f, 2.f},
        EaseCase{"Flash 2 falling", Ease::Flash, 0.75f, 0.5f, 2.f}, EaseCase{"Flash 2 end", Ease::Flash, 1.f, 0.f, 2.f},
        EaseCase{"Flash 3 ends on the target", Ease::Flash, 1.f, 1.f, 3.f},
        EaseCase{"Flash 3 first trough", Ease::Flash, 2.f / 3.f, 0.f, 3.f},
        EaseCase{"Flash default parameters round to 2", Ease::Flash, 0.5f, 1.f},
        // Period 1 shrinks the swing linearly: the peak at half time reaches only half.
        EaseCase{"Flash decayed peak", Ease::Flash, 0.5f, 0.5f, 2.f, 1.f},
        EaseCase{"Flash 3 decayed trough", Ease::Flash, 2.f / 3.f, 2.f / 3.f, 3.f, 1.f}));

// ---- What each tween writes ------------------------------------------------------------------------------

struct TargetCase
{
    const char* name;
    // Builds the tween on the prepared node. The test sets the ease and does the stepping, so a
    // row only chooses the kind, target and a duration of 1 s.
    std::function<Tween(Node&)> make;
    // Reads back what the tween writes. Single numbers go into x with y and z at zero, so one
    // comparison serves every kind.
    std::function<Vec3(Node&)> read;
    Vec3 start, half, end; // Linear ease, half of 1 s
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class TweenTargetTest : public TweenTest, public ::testing::WithParamInterface<TargetCase>
{
};

// The node sits under a parent moved by (10, 0, 0) and scaled by 2, so world and local values differ.
TEST_P(TweenTargetTest, RunsFromTheStartValueToTheTarget)
{
    const TargetCase& c = GetParam();
    Node parent("parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    Node node("node");
    // False leaves the node's local scale at 1, the start the Scale row expects. The local
    // position (1, 2, 0) set next then gives the world position (10 + 2 × 1, 2 × 2, 0) = (12, 4,
    // 0), the start of the WorldMove row.
    node.SetParent(&parent, false);
    node.SetLocalPosition({1, 2, 0});
    // The sprite and text must exist before make runs, since the fade rows dereference them. Full
    // alpha gives both fades a known start.
    node.AddSprite().SetAlpha(1);
    node.AddText().Tint.a = 1;

    Tween tween = c.make(node).SetEase(Ease::Linear);
    // Building a tween must not write anything yet: the node still shows its own value until the
    // first update.
    ExpectNear(c.read(node), c.start, "before the first update");
    Advance(0.5f);
    ExpectNear(c.read(node), c.half, "halfway");
    Advance(0.5f);
    ExpectNear(c.read(node), c.end, "at the end");
    EXPECT_FALSE(tween.IsActive());
}

// Lies outside the row because the make and read lambdas of the Value case are separate objects
// and need a common place for the number.
float valueSink = 0;

INSTANTIATE_TEST_SUITE_P(Kinds, TweenTargetTest,
                         ::testing::Values(TargetCase{"WorldMove",
                                                      [](Node& n) {
                                                          // The target is in world space: halfway between (12,
                                                          // 4) and (16, 0) is (14, 2). Treating it as local
                                                          // would end at world x = 42.
                                                          return Tweens::Move(n, {16, 0, 0}, 1);
                                                      },
                                                      [](Node& n) { return n.Position(); },
                                                      {12, 4, 0},
                                                      {14, 2, 0},
                                                      {16, 0, 0}},
                                           TargetCase{"LocalMove",
                                                      [](Node& n) {
                                                          return Tweens::LocalMove(n, {3, 4, 0}, 1);
                                                      },
                                                      [](Node& n) { return n.LocalPosition(); },
                                                      {1, 2, 0},
                                                      {2, 3, 0},
                                                      {3, 4, 0}},
                                           TargetCase{"LocalMoveXKeepsY",
                                                      [](Node& n) { return Tweens::LocalMoveX(n, 5, 1); },
                                                      [](Node& n) { return n.LocalPosition(); },
                                                      {1, 2, 0},
                                                      {3, 2, 0},
                                                      {5, 2, 0}},
                                           TargetCase{"LocalMoveYKeepsX",
                                                      [](Node& n) { return Tweens::LocalMoveY(n, -2, 1); },
                                                      [](Node& n) { return n.LocalPosition(); },
                                                      {1, 2, 0},
                                                      {1, 0, 0},
                                                      {1, -2, 0}},
                                           TargetCase{"LocalRotate",
                                                      [](Node& n) {
                                                          return Tweens::LocalRotate(n, {0, 90, 0}, 1);
                                                      },
                                                      [](Node& n) { return n.LocalEulerAngles(); },
                                                      {0, 0, 0},
                                                      {0, 45, 0},
                                                      {0, 90, 0}},
                                           TargetCase{"Scale",
                                                      [](Node& n) {
                                                          return Tweens::Scale(n, {3, 2, 1}, 1);
                                                      },
                                                      [](Node& n) { return n.LocalScale(); },
                                                      {1, 1, 1},
                                                      {2, 1.5f, 1},
                                                      {3, 2, 1}},
                                           TargetCase{"SpriteFade",
                                                      [](Node& n) { return Tweens::Fade(*n.GetSprite(), 0, 1); },
                                                      [](Node& n) {
                                                          return Vec3{n.GetSprite()->Alpha(), 0, 0};
                                                      },
                                                      {1, 0, 0},
                                                      {0.5f, 0, 0},
                                                      {0, 0, 0}},
                                           TargetCase{"TextFade",
                                                      [](Node& n) { return Tweens::Fade(*n.GetText(), 0.5f, 1); },
                                                      [](Node& n) {
                                                          return Vec3{n.GetText()->Tint.a, 0, 0};
                                                      },
                                                      {1, 0, 0},
                                                      {0.75f, 0, 0},
                                                      {0.5f, 0, 0}},
                                           TargetCase{"Value",
                                                      [](Node&) {
                                                          // A marker outside the range 2..4. Still reading -1
                                                          // before the first update shows that the setter has
                                                          // not been called early with the start value.
                                                          valueSink = -1;
                                                          return Tweens::Value(2, 4, 1, [](float v) { valueSink = v; });
                                                      },
                                                      [](Node&) {
                                                          return Vec3{valueSink, 0, 0};
                                                      },
                                                      {-1, 0, 0},
                                                      {3, 0, 0},
                                                      {4, 0, 0}}));

// The node moves to 4 after the tween was built, so half of the way to 10 is 4 + 6 / 2 = 7. A
// start captured at building time would give 5.
TEST_F(TweenTest, StartValuesAreReadAtTheFirstUpdate)
{
    Node node;
    Tweens::LocalMove(node, {10, 0, 0}, 1).SetEase(Ease::Linear);
    node.SetLocalPosition({4, 0, 0}); // after building, before the next frame
    Advance(0.5f);
    ExpectNear(node.LocalPosition(), {7, 0, 0});
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItIsOver)
{
    Node node;
    Tweens::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Advance(0.25f);
    node.SetLocalPosition({2, 0, 0}); // moved during the delay: the tween starts from here
    // This step uses up exactly the rest of the delay and leaves no time for the tween, so the
    // node stays at 2. The next half second covers half of 2..10 and reaches 6.
    Advance(0.25f);
    ExpectNear(node.LocalPosition(), {2, 0, 0});
    Advance(0.5f);
    ExpectNear(node.LocalPosition(), {6, 0, 0});
}

TEST_F(TweenTest, PathRunsAtConstantSpeedAndClosesBackToItsStart)
{
    // Start (0,0) → (2,0) → (2,1) → back: lengths 2, 1, √5.
    Node node;
    // With a duration equal to the length of the whole loop, the node travels one unit a second.
    // After 1 s it is halfway along the first side, and after 2.5 s halfway up the second, at (2,
    // 0.5). Equal time per side would put it elsewhere.
    const float total = 3.f + std::sqrt(5.f);
    Tweens::Path(node, {{2, 0, 0}, {2, 1, 0}}, total, true).SetEase(Ease::Linear);
    Advance(1.f);
    ExpectNear(node.Position(), {1, 0, 0});
    Advance(1.5f);
    ExpectNear(node.Position(), {2, 0.5f, 0});
    // The remaining time covers the rest of the second side and the closing side, which exists
    // because the last argument of Path is true.
    Advance(total - 2.5f);
    ExpectNear(node.Position(), {0, 0, 0});
}

// ---- Punch ---------------------------------------------------------------------------------------------------

struct PunchCase
{
    // Scales the swing to the far side of the start: the expected low falls from -0.82 to -0.41
    // when this is halved, and to 0 when it is zero.
    float elasticity;
    float expectedLowest; // relative to the start, in units of the punch
};

class PunchTest : public TweenTest, public ::testing::WithParamInterface<PunchCase>
{
};

// The refusal shake: 0.25 units over 0.5 s, 10 vibrations a second, at 60 frames a second.
TEST_P(PunchTest, ShakesAroundTheStartAndEndsThere)
{
    Node node;
    node.SetLocalPosition({3, 1, 0});
    Tween punch = Tweens::PunchPosition(node, {0.25f, 0, 0}, 0.5f, 10, GetParam().elasticity).SetEase(Ease::Linear);
    float highest = 0, lowest = 0;
    int rises = 0;
    float last = 0;
    for (int frame = 0; frame < 30; ++frame) {
        Advance(1.f / 60.f);
        // Turns the position into a fraction of the punch, so 1 is the full 0.25 units and 0 is
        // the start at x = 3.
        const float offset = (node.LocalPosition().x - 3.f) / 0.25f;
        EXPECT_FLOAT_EQ(node.LocalPosition().y, 1.f);
        highest = std::max(highest, offset);
        lowest = std::min(lowest, offset);
        // Counts each departure from the start in the punch direction. The test needs <= and not
        // <, because with elasticity 0 the node comes back to the start without swinging past it,
        // and the first rise begins from exactly 0.
        if (last <= 0 && offset > 0)
            ++rises;
        last = offset;
    }
    EXPECT_FALSE(punch.IsActive());
    ExpectNear(node.LocalPosition(), {3, 1, 0}, "ends where it started");
    // The bound sits below 1 because the swing dies down over time and frames at 60 a second need
    // not land on the peak.
    EXPECT_GT(highest, 0.8f);
    EXPECT_NEAR(lowest, GetParam().expectedLowest, 0.1f);
    EXPECT_EQ(rises, 5) << "10 vibrations a second over 0.5 s";
}

INSTANTIATE_TEST_SUITE_P(Elasticity, PunchTest,
                         ::testing::Values(PunchCase{1.f, -0.82f}, PunchCase{0.5f, -0.41f}, PunchCase{0.f, 0.f}));

// ---- Loops ---------------------------------------------------------------------------------------------------

struct LoopCase
{
    const char* name;
    // Number of passes, with -1 for endless.
    int loops;
    LoopType type;
    // The length of this list also decides how long the test runs: six entries mean 3 s.
    std::vector<float> expectedX; // after each 0.5 s step of a 1 s tween from 0 to 10
    bool endsActive;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(TweenLoopTest, PlaysItsPasses)
{
    const LoopCase& c = GetParam();
    Node node;
    int completed = 0;
    Tween tween =
        Tweens::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&completed] {
            ++completed;
        });
    for (size_t i = 0; i < c.expectedX.size(); ++i) {
        Advance(0.5f);
        EXPECT_NEAR(node.LocalPosition().x, c.expectedX[i], Eps) << "step " << i;
    }
    EXPECT_EQ(tween.IsActive(), c.endsActive);
    // OnComplete belongs to the end of the whole tween, not to each pass, so three passes still
    // count one completion and an endless tween counts none.
    EXPECT_EQ(completed, c.endsActive ? 0 : 1);
}

// An inner pass boundary already shows the next pass: Restart3 reads 0 after 1 s and not 10, and
// reaches 10 only at the end of its last pass. A yoyo turns at 10 without a jump, so an even
// number of passes ends at the start and an odd number at the target.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenLoopTest,
    ::testing::Values(LoopCase{"Restart3", 3, LoopType::Restart, {5, 0, 5, 0, 5, 10}, false},
                      LoopCase{"Yoyo2EndsAtTheStart", 2, LoopType::Yoyo, {5, 10, 5, 0}, false},
                      LoopCase{"Yoyo3EndsAtTheTarget", 3, LoopType::Yoyo, {5, 10, 5, 0, 5, 10}, false},
                      LoopCase{"EndlessYoyo", -1, LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 5, 0, 5}, true}));

// Three passes of 0.5 s give 1.5 s, and passing false asks for a single pass. An endless tween has
// no total, so one pass is reported, and a dead handle reports 0.
TEST_F(TweenTest, DurationCountsLoopsOnceWhenEndless)
{
    Node node;
    Tween finite = Tweens::LocalMoveX(node, 1, 0.5f).SetLoops(3);
    Tween endless = Tweens::LocalMoveY(node, 1, 0.5f).SetLoops(-1);
    EXPECT_FLOAT_EQ(finite.Duration(), 1.5f);
    EXPECT_FLOAT_EQ(finite.Duration(false), 0.5f);
    EXPECT_FLOAT_EQ(endless.Duration(), 0.5f);
    endless.Kill();
    EXPECT_FLOAT_EQ(endless.Duration(), 0.f);
}

// ---- Time ----------------------------------------------------------------------------------------------------

TEST_F(TweenTest, TimeScaleZeroStopsScaledTweensOnly)
{
    Node scaled, unscaled;
    // No ease is set on either tween because only untouched starts and finished ends are compared,
    // where the curve makes no difference.
    Tweens::LocalMoveX(scaled, 1, 0.25f);
    Tween real = Tweens::LocalMoveX(unscaled, 1, 0.25f).SetUnscaled();
    // Stops the scaled tween before it has moved at all, while the unscaled one gets its 0.25 s
    // within the 30 frames and finishes.
    Time::SetTimeScale(0);
    Frames(30); // half a second of real time through the frame loop
    EXPECT_FLOAT_EQ(scaled.LocalPosition().x, 0.f);
    EXPECT_FLOAT_EQ(unscaled.LocalPosition().x, 1.f);
    EXPECT_FALSE(real.IsActive());
    Time::SetTimeScale(2);
    Frames(8); // 8 frames × 1/60 s × 2 > 0.25 s
    EXPECT_FLOAT_EQ(scaled.LocalPosition().x, 1.f);
}

TEST_F(TweenTest, TweensMarkTheSceneDirtyOnlyWhileTheyChangeSomething)
{
    Node node;
    node.AddSprite().SetAlpha(1);
    Tween fade = Tweens::Fade(*node.GetSprite(), 0, 1);
    // Aims at the same sprite as the first fade, so once that one is killed this paused tween is
    // the only one left that could raise the version.
    Tween paused = Tweens::Fade(*node.GetSprite(), 1, 1);
    paused.Pause();
    uint64_t before = Scene::Version();
    Advance(0.5f);
    EXPECT_GT(Scene::Version(), before);
    fade.Kill();
    // Read again after the kill, so that any change made by the kill itself is not charged to the
    // following update.
    before = Scene::Version();
    Advance(0.5f);
    EXPECT_EQ(Scene::Version(), before) << "a paused tween changes nothing";
}

// ---- Ending: kill, complete, pause, rewind -----------------------------------------------------------------

struct EndCase
{
    const char* name;
    // Receives the tween 0.25 s into its 1 s run, when x is 2.5.
    std::function<void(Tween&)> end;
    float expectedX;
    int completes, kills;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class TweenEndTest : public TweenTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(TweenEndTest, EndsWithTheRightCallbacksAndValues)
{
    const EndCase& c = GetParam();
    Node node;
    int completes = 0, kills = 0;
    // Starts true so that a false value can only have come from OnComplete having run and found
    // the handle inactive.
    bool activeInsideCallback = true;
    Tween tween = Tweens::LocalMoveX(node, 10, 1).SetEase(Ease::Linear);
    // Callbacks are attached in a separate statement because the first one reads the tween
    // variable, which must already hold the handle.
    tween
        .OnComplete([&] {
            ++completes;
            activeInsideCallback = tween.IsActive();
        })
        .OnKill([&] { ++kills; });
    Advance(0.25f);
    c.end(tween);
    EXPECT_NEAR(node.LocalPosition().x, c.expectedX, Eps);
    EXPECT_EQ(completes, c.completes);
    EXPECT_EQ(kills, c.kills);
    EXPECT_FALSE(tween.IsActive());
    if (completes) {
        EXPECT_FALSE(activeInsideCallback) << "the handle is already dead inside OnComplete";
    }

    // Nothing more happens through the dead handle.
    tween.Complete();
    // On a live tween this would complete it, move x to 10 and run both callbacks again. The
    // counts below show that neither happens.
    tween.Kill(true);
    Advance(1);
    EXPECT_EQ(completes, c.completes);
    EXPECT_EQ(kills, c.kills);
    EXPECT_NEAR(node.LocalPosition().x, c.expectedX, Eps);
}

// OnKill runs once for every way of ending, including a normal finish, while OnComplete is skipped
// by a plain Kill. That plain Kill is also the one case that leaves x at 2.5 instead of moving it
// to 10.
INSTANTIATE_TEST_SUITE_P(Ways, TweenEndTest,
                         ::testing::Values(EndCase{"Kill", [](Tween& t) { t.Kill(); }, 2.5f, 0, 1},
                                           EndCase{"KillCompleting", [](Tween& t) { t.Kill(true); }, 10, 1, 1},
                                           EndCase{"Complete", [](Tween& t) { t.Complete(); }, 10, 1, 1},
                                           EndCase{"RunsOut", [](Tween&) { Tweens::Update(1, 1); }, 10, 1, 1}));

// Complete skips both the 3 s delay and the start value that has not been read yet, and writes the
// target at once.
TEST_F(TweenTest, CompleteBeforeTheFirstUpdateJumpsToTheTarget)
{
    Node node;
    node.SetLocalPosition({1, 1, 0});
    Tweens::LocalMove(node, {5, 5, 0}, 1).SetDelay(3).Complete();
    ExpectNear(node.LocalPosition(), {5, 5, 0});
}

// An endless tween has no last pass to jump to. The second yoyo pass runs from 10 back to 0, so
// completing it at 1.5 s ends at 0 and not at the target.
TEST_F(TweenTest, CompletingAnEndlessLoopEndsThePassUnderWay)
{
    Node node;
    Tween tween = Tweens::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Advance(1.5f); // halfway back in the second pass
    tween.Complete();
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 0.f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, PausePlayAndRewind)
{
    Node node;
    Tween tween = Tweens::LocalMoveX(node, 8, 1).SetEase(Ease::Linear);
    Advance(0.25f);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // The half second spent paused counts neither for the position, which stays at 2, nor for
    // Elapsed, which reads 0.5 after two played quarters.
    Advance(0.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 2.f);
    tween.Play();
    Advance(0.25f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 4.f);
    EXPECT_FLOAT_EQ(tween.Elapsed(), 0.5f);

    // Rewinding writes the start value immediately and also pauses, so a separate Play is needed
    // to run again. Half a second later x is 4, half of 0..8.
    tween.Rewind();
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 0.f);
    EXPECT_FALSE(tween.IsPlaying());
    Advance(0.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 0.f) << "rewound tweens stay paused";
    tween.Play();
    Advance(0.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 4.f) << "and replay from the same start";
}

// ---- Handles -------------------------------------------------------------------------------------------------

TEST_F(TweenTest, AHandleWhoseSlotWasReusedControlsNothing)
{
    Node a, b;
    Tween old = Tweens::LocalMoveX(a, 1, 1);
    old.Kill();
    Tween fresh = Tweens::LocalMoveX(b, 4, 1).SetEase(Ease::Linear);
    ASSERT_EQ(fresh.Slot(), old.Slot()) << "the freed slot is handed out again";
    EXPECT_NE(fresh.Generation(), old.Generation());

    EXPECT_FALSE(old.IsActive());
    old.Pause();
    // If this reached the new tween, its duration would read 5 instead of 1 further down.
    old.SetLoops(5);
    old.Complete();
    old.Kill();
    EXPECT_TRUE(fresh.IsPlaying());
    Advance(0.5f);
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 2.f);
    EXPECT_FLOAT_EQ(fresh.Duration(), 1.f);

    // The same holds between the kinds: a sequence slot is not a tween slot.
    Tween empty;
    EXPECT_FALSE(empty.IsActive());
    // A default-made handle refers to no tween, and even a completing kill on it must simply
    // return.
    empty.Kill(true);
}

TEST_F(TweenTest, ANestedTweenIsDrivenOnlyByItsSequence)
{
    Node node;
    Tween inner = Tweens::LocalMoveX(node, 4, 1).SetEase(Ease::Linear);
    Sequence seq = Tweens::NewSequence();
    // From here the sequence owns the tween's progress. The three calls that follow are ignored:
    // the tween remains active and still reaches 2 after half a second.
    seq.Append(inner);
    inner.Kill();
    inner.Pause();
    inner.Complete();
    EXPECT_TRUE(inner.IsActive());
    Advance(0.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 2.f);
    seq.Kill();
    EXPECT_FALSE(inner.IsActive()) << "it ends with its sequence";
}

TEST_F(TweenTest, PoolsGrowPastTheirCapacity)
{
    EXPECT_GE(Tweens::Capacity(false), 200);
    EXPECT_GE(Tweens::Capacity(true), 125);
    // Capacities are read before anything is created, so these counts exceed the pools and force
    // both to grow while tweens are live.
    const int tweens = Tweens::Capacity(false) + 50, sequences = Tweens::Capacity(true) + 50;
    // Sized in full beforehand, since each setter writes to its own index through a reference to
    // this vector.
    std::vector<float> values(size_t(tweens), 0.f);
    int callbacks = 0;
    for (int i = 0; i < tweens; ++i)
        Tweens::Value(0, float(i), 1, [&values, i](float v) { values[size_t(i)] = v; });
    for (int i = 0; i < sequences; ++i)
        Tweens::NewSequence().AppendInterval(1).AppendCallback([&] { ++callbacks; });
    EXPECT_EQ(Tweens::ActiveTweenCount(), tweens);
    EXPECT_EQ(Tweens::ActiveSequenceCount(), sequences);
    // One second is the full length of every tween and interval, so all of them finish in this
    // single update and both pools must report themselves empty afterwards.
    Advance(1);
    for (int i = 0; i < tweens; ++i)
        ASSERT_FLOAT_EQ(values[size_t(i)], float(i)) << "tween " << i;
    EXPECT_EQ(callbacks, sequences);
    EXPECT_EQ(Tweens::ActiveTweenCount(), 0);
    EXPECT_EQ(Tweens::ActiveSequenceCount(), 0);
}

// ---- Sequences -----------------------------------------------------------------------------------------------

TEST_F(TweenTest, SequencePlacesAppendJoinInsertAndIntervals)
{
    Node a, b, c, d;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::LocalMoveX(a, 4, 1).SetEase(Ease::Linear))  // 0 .. 1
        .Join(Tweens::LocalMoveY(b, 4, 2).SetEase(Ease::Linear))   // 0 .. 2
        .AppendInterval(0.5f)                                      // the end is now 2.5
        .Append(Tweens::LocalMoveX(c, 4, 1).SetEase(Ease::Linear)) // 2.5 .. 3.5
        .Insert(0.5f, Tweens::LocalMoveY(d, 4, 1).SetEase(Ease::Linear))
        .PrependInterval(1); // everything one second later
    EXPECT_FLOAT_EQ(seq.Duration(), 4.5f);

    struct Sample
    {
        // Time to advance before comparing, not a moment on the timeline.
        float step;
        float a, b, c, d;
    };
    // The steps add up to 1, 1.5, 2, 3.5, 4 and 4.5 s. At 1.5 s, a is half done at 2, b has had
    // 0.5 of its 2 s and is at 1, and d is just starting. At 4 s, c is halfway through 3.5..4.5
    // and reads 2.
    const Sample samples[] = {{1.0f, 0, 0, 0, 0}, {0.5f, 2, 1, 0, 0}, {0.5f, 4, 2, 0, 2},
                              {1.5f, 4, 4, 0, 4}, {0.5f, 4, 4, 2, 4}, {0.5f, 4, 4, 4, 4}};
    for (const Sample& s : samples) {
        Advance(s.step);
        EXPECT_FLOAT_EQ(a.LocalPosition().x, s.a);
        EXPECT_FLOAT_EQ(b.LocalPosition().y, s.b);
        EXPECT_FLOAT_EQ(c.LocalPosition().x, s.c);
        EXPECT_FLOAT_EQ(d.LocalPosition().y, s.d);
    }
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, ChainedTweensOfOnePropertyHandOverWhenAFrameJumpsPastTheFirst)
{
    Node node;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::LocalMoveX(node, 10, 1).SetEase(Ease::Linear))
        .Append(Tweens::LocalMoveX(node, 0, 1).SetEase(Ease::Linear));
    // The first tween must be carried to its end at 10 before the second reads its start, or the
    // second would run from 0 to 0. Half of the way from 10 back to 0 gives 5.
    Advance(1.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 5.f) << "the second started from where the first ended";
}

// Both items sit at 0.5 s, and the one added first runs first. The callback puts x at 6, the tween
// reads that as its start, and the remaining half second brings it to 6 + 4 / 2 = 8.
TEST_F(TweenTest, ACallbackBeforeATweenAtTheSameMomentRunsFirst)
{
    Node node;
    Sequence seq = Tweens::NewSequence();
    seq.AppendInterval(0.5f)
        .AppendCallback([&node] {
            node.SetLocalPosition({6, 0, 0});
        })
        .Append(Tweens::LocalMoveX(node, 10, 1).SetEase(Ease::Linear));
    Advance(1.f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 8.f);
}

TEST_F(TweenTest, SequenceCallbacksFireOncePerPassInOrderWhenOneFrameJumpsPastThemAll)
{
    Trace trace;
    Sequence seq = Tweens::NewSequence();
    seq.AppendCallback([&] { trace.push_back("start"); })
        .AppendInterval(0.5f)
        .InsertCallback(0.25f, [&] { trace.push_back("quarter"); })
        .AppendCallback([&] { trace.push_back("end"); })
        .SetLoops(3)
        .OnComplete([&] { trace.push_back("complete"); });
    // One pass lasts 0.5 s, so this step covers all three at once with time to spare. No callback
    // may be dropped or merged across passes, and the surplus must not start a fourth.
    Advance(10);
    const Trace once = {"start", "quarter", "end"};
    Trace expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("complete");
    EXPECT_EQ(trace, expected);
}

// With the time scale at 0 the sequence never gets past moment 0, so its callback has to fire on
// arrival at that moment, not on time passing it. Two further frames at the same moment must not
// fire it again.
TEST_F(TweenTest, SequenceCallbacksAtTheFirstMomentFireOnTheFirstUpdate)
{
    int fired = 0;
    Tweens::NewSequence().AppendCallback([&] { ++fired; }).AppendInterval(1);
    Time::SetTimeScale(0);
    Frames(3);
    EXPECT_EQ(fired, 1) << "even at time scale 0, and only once";
}

// The turn at 1 s sits on the callback b, which fires once as the forward pass ends and again as
// the backward pass begins. At 1.5 s the node is halfway back at 2, and a fires last, when the
// start is reached.
TEST_F(TweenTest, YoyoSequencePlaysBackwardWithItsCallbacksReversed)
{
    Node node;
    Trace trace;
    Sequence seq = Tweens::NewSequence();
    seq.AppendCallback([&] { trace.push_back("a"); })
        .Append(Tweens::LocalMoveX(node, 4, 1).SetEase(Ease::Linear))
        .AppendCallback([&] { trace.push_back("b"); })
        .SetLoops(2, LoopType::Yoyo);
    Advance(1.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 2.f);
    EXPECT_EQ(trace, (Trace{"a", "b", "b"}));
    Advance(0.5f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 0.f);
    EXPECT_EQ(trace, (Trace{"a", "b", "b", "a"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, RestartingSequenceRewindsItsChildren)
{
    Node node;
    Sequence seq = Tweens::NewSequence();
    seq.AppendInterval(1).Append(Tweens::LocalMoveX(node, 4, 1).SetEase(Ease::Linear)).SetLoops(2);
    // The child had reached 4 at the end of the first pass. Restarting must put it back to 0
    // straight away, although its turn comes only after the interval. One second later the pass is
    // at 1.5 s and the child is half done at 2.
    Advance(2.5f); // half a second into the second pass, still in its interval
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 0.f);
    Advance(1.f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 2.f);
}

// The inner sequence takes up 2 × 0.5 = 1 s of the outer one, so its loops count towards the outer
// duration. At 0.75 s it is halfway through its second pass, with one callback behind it. At 1 s
// its last callback and the outer one fall on the same moment, and the inner one goes first.
TEST_F(TweenTest, NestedSequencesPlayTheirOwnLoopsAndCallbacks)
{
    Node node;
    Trace trace;
    Sequence inner = Tweens::NewSequence();
    inner.Append(Tweens::LocalMoveX(node, 2, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { trace.push_back("inner"); })
        .SetLoops(2);
    Sequence outer = Tweens::NewSequence();
    outer.AppendCallback([&] { trace.push_back("outer start"); }).Append(inner).AppendCallback([&] {
        trace.push_back("outer end");
    });
    EXPECT_FLOAT_EQ(outer.Duration(), 1.f);
    Advance(0.75f);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 1.f) << "second pass of the inner loop, restarted";
    EXPECT_EQ(trace, (Trace{"outer start", "inner"}));
    Advance(0.25f);
    EXPECT_EQ(trace, (Trace{"outer start", "inner", "inner", "outer end"}));
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, CompletingASequenceFinishesEveryChildAndFiresPendingCallbacksInOrder)
{
    Node a, b;
    Trace trace;
    Sequence inner = Tweens::NewSequence();
    inner.AppendInterval(1).AppendCallback([&] { trace.push_back("inner"); });
    Tween first = Tweens::LocalMoveX(a, 4, 1);
    // This child's own completion callback must appear in the trace at its place in the timeline,
    // before the sequence callback that follows it.
    first.OnComplete([&] { trace.push_back("first done"); });
    Sequence seq = Tweens::NewSequence();
    seq.AppendCallback([&] { trace.push_back("start"); })
        .Append(first)
        .AppendCallback([&] { trace.push_back("middle"); })
        .Append(inner)
        .Append(Tweens::Scale(b, {3, 3, 3}, 2))
        .AppendCallback([&] { trace.push_back("end"); })
        .OnComplete([&] { trace.push_back("complete"); })
        .OnKill([&] { trace.push_back("kill"); });
    // Half a second is inside the first tween, so one callback has already fired and Complete must
    // not repeat it.
    Advance(0.5f);
    EXPECT_EQ(trace, (Trace{"start"}));
    seq.Complete();
    // The remaining items run in timeline order, including the callback inside the nested
    // sequence. The sequence's own OnComplete follows, then its OnKill.
    EXPECT_EQ(trace, (Trace{"start", "first done", "middle", "inner", "end", "complete", "kill"}));
    EXPECT_FLOAT_EQ(a.LocalPosition().x, 4.f);
    ExpectNear(b.LocalScale(), {3, 3, 3});
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::ActiveTweenCount(), 0);
    EXPECT_EQ(Tweens::ActiveSequenceCount(), 0);
}

// A plain kill stops the child halfway at 2 and leaves out the pending "end" callback. The child's
// OnKill runs before that of the sequence.
TEST_F(TweenTest, KillingASequenceLeavesItsChildrenWhereTheyAreAndEndsThem)
{
    Node node;
    Trace trace;
    Tween child = Tweens::LocalMoveX(node, 4, 1).SetEase(Ease::Linear);
    child.OnKill([&] { trace.push_back("child kill"); });
    Sequence seq = Tweens::NewSequence();
    seq.Append(child).AppendCallback([&] { trace.push_back("end"); }).OnKill([&] { trace.push_back("kill"); });
    Advance(0.5f);
    seq.Kill();
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 2.f);
    EXPECT_EQ(trace, (Trace{"child kill", "kill"}));
    EXPECT_FALSE(child.IsActive());
}

// ---- Callbacks that change the engine while it updates ------------------------------------------------------

TEST_F(TweenTest, ACallbackKillingItsOwnSequenceStopsItWithoutDisturbingOthers)
{
    Node node;
    Trace trace;
    Sequence seq = Tweens::NewSequence();
    seq.AppendCallback([&] {
           trace.push_back("first");
           // Both callbacks sit at moment 0 and would run in the same update, so the kill has to
           // be noticed between them and not merely at the next frame.
           seq.Kill();
       })
        .AppendCallback([&] { trace.push_back("second"); });
    Tween other = Tweens::LocalMoveX(node, 4, 1).SetEase(Ease::Linear); // after it in the update order
    Advance(0.5f);
    EXPECT_EQ(trace, (Trace{"first"}));
    EXPECT_FALSE(seq.IsActive());
    // Created after the sequence, this tween gets its turn later in the same update and must still
    // receive its full half second.
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 2.f);
    EXPECT_TRUE(other.IsPlaying());
}

TEST_F(TweenTest, ACallbackCompletingItsOwnSequenceRunsTheRestOnce)
{
    Node node;
    Trace trace;
    Sequence seq = Tweens::NewSequence();
    seq.AppendCallback([&] {
           trace.push_back("first");
           // Completing from within a callback leaves the interrupted update and the completion
           // both concerned with the same remaining items. Each must run once, after the callback
           // already under way.
           seq.Complete();
       })
        .InsertCallback(0, [&] { trace.push_back("same moment"); })
        .Append(Tweens::LocalMoveX(node, 4, 1))
        .AppendCallback([&] { trace.push_back("last"); });
    Advance(0.25f);
    EXPECT_EQ(trace, (Trace{"first", "same moment", "last"}));
    // Only a quarter of the tween's time has passed, so 4 shows that the completion carried it to
    // its end.
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 4.f);
    Advance(1);
    EXPECT_EQ(trace.size(), 3u);
}

TEST_F(TweenTest, CallbacksMayKillOthersAndMakeNewTweensDuringTheUpdate)
{
    Node a, b, c;
    int bKilled = 0;
    // Declared ahead of the first tween because its OnComplete refers to both handles, which get
    // their values later.
    Tween made, tb;
    Tween ta = Tweens::LocalMoveX(a, 4, 0.25f); // first in the update order
    tb = Tweens::LocalMoveX(b, 4, 1).OnKill([&] { ++bKilled; });
    ta.OnComplete([&] {
        tb.Kill();
        made = Tweens::LocalMoveX(c, 4, 1).SetEase(Ease::Linear);
    });
    // The first tween finishes after 0.25 s of this step, and its callback kills the second before
    // that one is reached. The new tween gets none of this update's time. The next half second
    // brings it to 2.
    Advance(0.5f);
    EXPECT_EQ(bKilled, 1);
    EXPECT_FLOAT_EQ(b.LocalPosition().x, 0.f) << "killed before its turn in this update, so never moved";
    EXPECT_TRUE(made.IsActive());
    EXPECT_FLOAT_EQ(c.LocalPosition().x, 0.f) << "a tween made during the update starts next frame";
    Advance(0.5f);
    EXPECT_FLOAT_EQ(c.LocalPosition().x, 2.f);
}

TEST_F(TweenTest, ASetterMayKillItsOwnTween)
{
    // A shared counter doubles as a probe for the setter's lifetime: the copy captured by the
    // setter keeps the use count above 1 until the setter is destroyed.
    auto counter = std::make_shared<int>(0);
    Tween self;
    // The handle is captured by reference because it gets its value only after Value returns.
    self = Tweens::Value(0, 1, 1, [counter, &self](float) {
        ++*counter;
        self.Kill(); // destroys nothing the setter still runs on (the sanitizer build checks)
        ++*counter;
    });
    Advance(0.5f);
    Advance(0.5f);
    // The setter ran through to its last line in the first update and was not called in the
    // second. One increment would mean it was cut short, and four that the kill had no effect.
    EXPECT_EQ(*counter, 2);
    EXPECT_EQ(counter.use_count(), 1) << "the setter was released once it returned";
}

TEST_F(TweenTest, ACallbackMayKillEveryTweenOfItsNode)
{
    Node node, other;
    Trace trace;
    // Passing the node ties the sequence to it, so KillAll finds the sequence itself and not just
    // the tweens that move the node.
    Sequence seq = Tweens::NewSequence(&node);
    seq.Append(Tweens::LocalMoveX(node, 4, 1))
        .AppendCallback([&] {
            trace.push_back("kill all");
            // Three things belong to the node, yet the count is 2, because the tween nested in the
            // sequence is not counted on its own. The standalone tween also lasts 1 s but was made
            // later, so it has not had its turn and is still alive here.
            trace.push_back(std::to_string(Tweens::KillAll(node)));
        })
        .AppendCallback([&] { trace.push_back("never"); });
    Tweens::LocalMoveY(node, 4, 1);
    Tween survivor = Tweens::LocalMoveY(other, 4, 2).SetEase(Ease::Linear);
    Advance(1);
    EXPECT_EQ(trace, (Trace{"kill all", "2"})) << "the sequence it belongs to and the standalone tween";
    EXPECT_FLOAT_EQ(other.LocalPosition().y, 2.f);
    EXPECT_TRUE(survivor.IsActive());
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheOthersStillRun)
{
    Node node;
    int after = 0;
    // Both callbacks share moment 0, so the second runs only if the exception from the first is
    // caught between them and does not end the sequence.
    Tweens::NewSequence().AppendCallback([] { throw std::runtime_error("boom"); }).AppendCallback([&] { ++after; });
    Tweens::LocalMoveX(node, 4, 0.5f);
    // Compared as a difference, so errors logged earlier do not affect the result.
    const int errors = Log::Count(LogLevel::Error);
    Advance(0.5f);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_EQ(after, 1);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 4.f);
}

// ---- Nodes going away ----------------------------------------------------------------------------------------

TEST_F(TweenTest, KillAllCanCompleteTheTweensOfANode)
{
    Node node, other;
    int completes = 0;
    Tweens::LocalMoveX(node, 4, 1).OnComplete([&] { ++completes; });
    node.AddSprite().SetAlpha(1);
    Tweens::Fade(*node.GetSprite(), 0, 1).OnComplete([&] { ++completes; });
    Tween kept = Tweens::LocalMoveX(other, 4, 1);
    // With true, each tween is completed before it goes, even though no update has run: the
    // position jumps to 4 and the alpha to 0. The fade is found through the sprite's node. Tweens
    // of the other node are left alone, and a second call finds nothing.
    EXPECT_EQ(Tweens::KillAll(node, true), 2);
    EXPECT_EQ(completes, 2);
    EXPECT_FLOAT_EQ(node.LocalPosition().x, 4.f);
    EXPECT_FLOAT_EQ(node.GetSprite()->Alpha(), 0.f);
    EXPECT_TRUE(kept.IsActive());
    EXPECT_EQ(Tweens::KillAll(node), 0);
}

TEST_F(TweenTest, DestroyingANodeEndsItsTweensSilently)
{
    auto node = std::make_unique<Node>();
    node->AddSprite();
    int callbacks = 0;
    Tween move = Tweens::LocalMoveX(*node, 4, 1).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    Tweens::Fade(*node->GetSprite(), 0, 1);
    // The setter touches no node, so the last argument is what links this tween to the node's
    // lifetime.
    Tweens::Value(
        0, 1, 1, [](float) {}, node.get());
    Sequence owned = Tweens::NewSequence(node.get());
    owned.AppendInterval(1).AppendCallback([&] { ++callbacks; });
    Advance(0.25f);
    // Destroying the node ends all four: the move, the fade, the value tween and the sequence.
    // Neither OnComplete nor OnKill runs, unlike an explicit Kill, which does call OnKill.
    node.reset();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(owned.IsActive());
    EXPECT_EQ(Tweens::ActiveTweenCount(), 0);
    EXPECT_EQ(Tweens::ActiveSequenceCount(), 0);
    // A further second would bring each of them to its end, so a count that stays at zero shows
    // that no callback was merely postponed.
    Advance(1);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(TweenTest, ASequenceKeepsItsTimingWhenANodeOfOneChildIsDestroyed)
{
    auto doomed = std::make_unique<Node>();
    Node kept;
    Trace trace;
    Tween doomedChild = Tweens::LocalMoveX(*doomed, 4, 1);
    Sequence seq = Tweens::NewSequence();
    seq.Append(doomedChild).Join(Tweens::LocalMoveY(kept, 4, 1).SetEase(Ease::Linear)).AppendCallback([&] {
        trace.push_back("end");
    });
    Advance(0.25f);
    // Removes one child from a sequence that has no node of its own. The sequence stays active and
    // only the other child is still counted.
    doomed.reset();
    EXPECT_FALSE(doomedChild.IsActive());
    EXPECT_TRUE(seq.IsActive());
    EXPECT_EQ(Tweens::ActiveTweenCount(), 1);
    Advance(0.25f);
    EXPECT_FLOAT_EQ(kept.LocalPosition().y, 2.f);
    // Brings the total to 1 s, the length fixed when the items were added. The closing callback
    // fires at that moment even though the first child has gone.
    Advance(0.5f);
    EXPECT_EQ(trace, (Trace{"end"}));
    EXPECT_FALSE(seq.IsActive());
}

} // namespace
