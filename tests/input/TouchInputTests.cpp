// The touch input: which object gets down, drag and up, what the hub hears, the background band and the
// idle timer, over the mouse path and the touch-screen path.
#include "InputFixture.h"

#include "input/TouchInput.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Tindra::Testing {
namespace {

using Common::TouchInput;
using Common::TouchInputDesign;
using Host::TouchPhase;
using Host::Vec2;

// Drives the touch input with scripted presses, moves and lifts, and checks the result in one
// shared journal. Each frame applies one pointer step; the input then finds the object under the
// press, makes it the holder and sends it down, drag and up, while the hub's announcements land in
// the same journal, so the order between the two can be compared. Tests queue their steps first
// and see effects only after frames have run. Later groups cover pause, the background band and
// the idle timer.
class TouchInputTest : public InputFixture
{
  protected:
    // Joins the two both ways: the input announces presses to the hub, and the hub passes pause
    // and timer calls to the input. The hub gets a plain pointer; the fixture keeps ownership.
    void MakeInput(const TouchInputDesign& design = {})
    {
        input = std::make_unique<TouchInput>(design, &wired.hub);
        wired.hub.SetTouchInput(input.get());
    }
    void UseTouchScreen() { Host::Input::SetTouchSupported(true); }

    // Destroyed before the base fixture's hub, which it points to.
    std::unique_ptr<TouchInput> input;
};

// --- holders ---------------------------------------------------------------------------------------------

TEST_F(TouchInputTest, MousePressOverACardGivesItTheWholeTouch)
{
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, 0});
    ProbeTarget other(wired.journal, "other", {2, 0});
    pointer.Press({0.1f, 0});
    pointer.Move({0.6f, 0});
    pointer.Idle();             // a still mouse passes nothing on
    // The offset is measured from the press point, not from the last frame: 2.1 - 0.1 = 2.0, where
    // the step since the last move would be 1.5.
    pointer.Move({2.1f, 0.5f}); // over another object: the holder keeps the touch
    pointer.Release({2.1f, 0.5f});
    RunScript(1);

    EXPECT_EQ(wired.journal, (Journal{"engine.HandleTouchDown", "card.down", "card.drag(0.500,0.000)",
                                      "card.drag(2.000,0.500)", "card.up"}));
    EXPECT_FALSE(input->IsTouchStarted());
}

// Stationary adds no line, while Moved at the same point journals a zero offset: the touch path
// goes by the phase, the mouse path by a change of position.
TEST_F(TouchInputTest, FingerMovedIsPassedOnEvenWithoutMovement)
{
    UseTouchScreen();
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, 0});
    pointer.Finger(TouchPhase::Began, {0, 0});
    pointer.Finger(TouchPhase::Stationary, {0, 0});
    pointer.Finger(TouchPhase::Moved, {0, 0});
    pointer.Finger(TouchPhase::Moved, {0, -0.3f});
    pointer.Finger(TouchPhase::Ended, {0, -0.3f});
    RunScript(1);

    EXPECT_EQ(wired.journal, (Journal{"engine.HandleTouchDown", "card.down", "card.drag(0.000,0.000)",
                                      "card.drag(0.000,-0.300)", "card.up"}));
    EXPECT_NEAR(card.lastPosition.y, -0.3f, 1e-4f);
}

TEST_F(TouchInputTest, CancelledFingerReleasesLikeALift)
{
    UseTouchScreen();
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, 0});
    pointer.Finger(TouchPhase::Began, {0, 0});
    pointer.Finger(TouchPhase::Canceled, {0.2f, 0});
    RunScript();
    EXPECT_EQ(wired.Lines("card."), (std::vector<std::string>{"card.down", "card.up"}));
}

TEST_F(TouchInputTest, CardsAnswerBeforePilesAndBareCollidersAreSkipped)
{
    MakeInput();
    // Vertically the pile covers -0.7 to 0.7 and the card -1.0 to 0.4, so y = 0 hits both and the
    // higher priority wins, while y = 0.6 hits the pile alone.
    ProbeTarget pile(wired.journal, "pile", {0, 0}, {1.f, 1.4f}, 0);
    ProbeTarget card(wired.journal, "card", {0, -0.3f}, {1.f, 1.4f}, 1);
    // A touch area without a receiver (a decoration) lying over both must not swallow the press.
    Host::Node decoration("decoration");
    auto& bare = decoration.AddCollider();
    bare.SetSize({3, 3});
    bare.SetPriority(5);

    pointer.Press({0, 0});
    pointer.Release({0, 0});
    pointer.Press({0, 0.6f}); // only the pile is under this point
    pointer.Release({0, 0.6f});
    RunScript();
    EXPECT_EQ(wired.Lines("card."), (std::vector<std::string>{"card.down", "card.up"}));
    EXPECT_EQ(wired.Lines("pile."), (std::vector<std::string>{"pile.down", "pile.up"}));
}

TEST_F(TouchInputTest, PressOverAWindowIsAnnouncedButReachesNoCard)
{
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, -4});
    // The lowest 400 pixels are a HUD button row over the card.
    Host::Input::SetOverUITest([](Vec2 pixels) { return pixels.y < 400; });
    pointer.Press({0, -4});
    pointer.Release({0, -4});
    RunScript();
    // Announced (hints cancelled, timer started), but neither a card touch nor a background tap.
    EXPECT_EQ(wired.journal, (Journal{"engine.HandleTouchDown"}));
}

TEST_F(TouchInputTest, DragOverTheBoardEndsTheTouchInTheSameFrame)
{
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, 0});
    card.endTouchOnDrag = true;
    pointer.Press({0, 0});
    pointer.Move({0, 3});
    pointer.Move({0, 4});
    pointer.Release({0, 4});
    // Two frames run the press and the first move and leave two steps queued, so the up checked
    // below comes from the drag's own frame and not from the release.
    Host::HeadlessBackend::StepFrames(2);
    EXPECT_EQ(wired.Lines("card."), (std::vector<std::string>{"card.down", "card.drag(0.000,3.000)", "card.up"}));
    EXPECT_FALSE(input->IsTouchStarted());
    RunScript();
    // Later movement and the lift belong to no one.
    EXPECT_EQ(wired.Lines("card.").size(), 3u);
}

// The new press is announced first, then the old holder gets its up, then the new one its down, so
// two objects never hold the touch together.
TEST_F(TouchInputTest, APressWithoutAReleaseEndsTheEarlierTouch)
{
    MakeInput();
    ProbeTarget a(wired.journal, "a", {-1.5f, 0});
    ProbeTarget b(wired.journal, "b", {1.5f, 0});
    pointer.Press({-1.5f, 0});
    pointer.Press({1.5f, 0}); // the release of the first press was lost
    pointer.Release({1.5f, 0});
    RunScript();
    EXPECT_EQ(wired.journal,
              (Journal{"engine.HandleTouchDown", "a.down", "engine.HandleTouchDown", "a.up", "b.down", "b.up"}));
}

// With the check on, a lift away from the holder sends no up: (2, 2) is outside the 1 by 1.4 card,
// (0.2, 0.2) is inside. The next press starts afresh, with no late up before its down.
TEST_F(TouchInputTest, SameObjectCheckDropsAReleaseElsewhere)
{
    TouchInputDesign design;
    design.chechTouchUpAtTheSameObject = true;
    MakeInput(design);
    ProbeTarget card(wired.journal, "card", {0, 0});
    pointer.Press({0, 0});
    pointer.Release({2, 2}); // lifted away from the card
    pointer.Press({0, 0});
    pointer.Release({0.2f, 0.2f});
    RunScript();
    EXPECT_EQ(wired.Lines("card."), (std::vector<std::string>{"card.down", "card.down", "card.up"}));
}

TEST_F(TouchInputTest, AHolderDestroyedMidTouchIsNeverCalledAgain)
{
    MakeInput();
    auto card = std::make_unique<ProbeTarget>(wired.journal, "card", Vec2{0, 0});
    pointer.Press({0, 0});
    RunScript();
    // Frees the node, its collider and the receiver together while the touch is still open. The
    // script has to run before this, since a queued press does nothing until its frame.
    card.reset(); // a new deal destroyed the cards under the finger
    pointer.Move({1, 1});
    pointer.Release({1, 1});
    RunScript(); // the sanitizer build fails here if the stale holder is called
    EXPECT_EQ(wired.Lines("card."), (std::vector<std::string>{"card.down"}));
    EXPECT_FALSE(input->IsTouchStarted());
}

// --- pause and background ----------------------------------------------------------------------------------

TEST_F(TouchInputTest, PauseEndsAFingerPressAtTheFinger)
{
    UseTouchScreen();
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, 0});
    pointer.Finger(TouchPhase::Began, {0, 0});
    pointer.Finger(TouchPhase::Moved, {0.5f, -0.5f});
    RunScript();

    wired.hub.Pause(true); // the pause window opens mid-drag
    EXPECT_EQ(wired.Lines("card.").back(), "card.up");
    // The up carries the finger's latest place, (0.5, -0.5), not the press point.
    EXPECT_NEAR(card.lastPosition.x, 0.5f, 1e-4f);
    EXPECT_NEAR(card.lastPosition.y, -0.5f, 1e-4f);
    EXPECT_TRUE(input->IsPause());

    pointer.Finger(TouchPhase::Moved, {1, -1});
    pointer.Finger(TouchPhase::Ended, {1, -1});
    RunScript();
    EXPECT_EQ(wired.Lines("card.").size(), 3u); // down, drag, up: nothing after the pause
    EXPECT_EQ(wired.Lines("engine.HandlePause"), (std::vector<std::string>{"engine.HandlePause(true)"}));
}

TEST_F(TouchInputTest, GoingToTheBackgroundEndsAFingerPress)
{
    UseTouchScreen();
    MakeInput();
    ProbeTarget card(wired.journal, "card", {0, 0});
    pointer.Finger(TouchPhase::Began, {0, 0});
    RunScript();
    input->OnApplicationPause(true);
    EXPECT_EQ(wired.Lines("card."), (std::vector<std::string>{"card.down", "card.up"}));
    EXPECT_FALSE(input->IsTouchStarted());
}

struct BandCase
{
    const char* name;
    int width, height;
    // Share of the width where the right-hand tap strip starts in landscape: at 0.8 a press at x =
    // 0.9 counts and one at 0.5 does not. -1 turns the strip off.
    float landscapeFraction;
    // In viewport units, 0 to 1 from the lower left corner.
    Vec2 viewport; // where the free table is pressed
    bool expectClick;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the one from InputFixture.
class BackgroundBand : public TouchInputTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(BackgroundBand, FreeTablePressNearTheEdgeIsABackgroundTap)
{
    const BandCase& c = GetParam();
    // Must come before the viewport conversion below, which depends on the screen's shape, and
    // before the script's frames, which turn the world point back into pixels.
    SetScreen(c.width, c.height, 440);
    TouchInputDesign design;
    design.clickToBackSizeLandscape = c.landscapeFraction;
    MakeInput(design);
    const Host::Vec3 world = Host::Camera::Main().ViewportToWorldPoint(c.viewport);
    pointer.Press(world.XY());
    pointer.Release(world.XY());
    RunScript();
    EXPECT_EQ(wired.Count("hud.HandleBackgroundClicked"), c.expectClick ? 1 : 0);
    EXPECT_EQ(wired.Count("engine.HandleTouchDown"), 1);
}

// In landscape an active fraction replaces the low band: at 0.8, (0.5, 0.05) is no tap, though
// with the fraction off even the higher (0.5, 0.1) is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundBand,
    ::testing::Values(BandCase{"PortraitLowestQuarter", 1080, 1920, -1, {0.5f, 0.2f}, true},
                      BandCase{"PortraitHigherUp", 1080, 1920, -1, {0.5f, 0.3f}, false},
                      BandCase{"PortraitIgnoresTheLandscapeFraction", 1080, 1920, 0.8f, {0.95f, 0.5f}, false},
                      BandCase{"LandscapeRightFifth", 1920, 1080, 0.8f, {0.9f, 0.9f}, true},
                      BandCase{"LandscapeElsewhereEvenLow", 1920, 1080, 0.8f, {0.5f, 0.05f}, false},
                      BandCase{"LandscapeWithTheFractionOffUsesTheBand", 1920, 1080, -1, {0.5f, 0.1f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchInputTest, PressOnATableObjectIsNeverABackgroundTap)
{
    MakeInput();
    // At height 0.1 a free table would count as a tap, since the portrait band accepts even 0.2,
    // so it is the pile that makes the difference.
    ProbeTarget pile(wired.journal, "pile", Host::Camera::Main().ViewportToWorldPoint({0.5f, 0.1f}).XY());
    pointer.Press(Host::Camera::Main().ViewportToWorldPoint({0.5f, 0.1f}).XY());
    RunScript();
    EXPECT_EQ(wired.Count("hud.HandleBackgroundClicked"), 0);
    EXPECT_EQ(wired.Count("pile.down"), 1);
}

// --- idle timer --------------------------------------------------------------------------------------------

class IdleTimer : public TouchInputTest
{
  protected:
    void Seconds(float s) { Host::HeadlessBackend::StepSeconds(s); }
    int Fired() const { return wired.Count("engine.HandleTouchTimePassed"); }
};

TEST_F(IdleTimer, FiresOnceAfterTheArmedWait)
{
    MakeInput();
    wired.hub.StartCheckTouchTime(15);
    Seconds(14.9f);
    EXPECT_EQ(Fired(), 0);
    Seconds(0.2f);
    EXPECT_EQ(Fired(), 1);
    Seconds(60);
    EXPECT_EQ(Fired(), 1); // once per idle period
}

TEST_F(IdleTimer, APressStartsANewPeriodAtItsLift)
{
    UseTouchScreen();
    MakeInput();
    wired.hub.StartCheckTouchTime(15);
    Seconds(16);
    ASSERT_EQ(Fired(), 1);

    pointer.Finger(TouchPhase::Began, {0, 0});
    RunScript();
    // Longer than the 15-second wait, yet nothing fires: the wait does not run while a finger is
    // down.
    Seconds(20); // the finger stays down
    EXPECT_EQ(Fired(), 1);
    pointer.Finger(TouchPhase::Ended, {0, 0});
    RunScript();
    Seconds(14.9f);
    EXPECT_EQ(Fired(), 1);
    Seconds(0.2f);
    EXPECT_EQ(Fired(), 2);
}

TEST_F(IdleTimer, HeldAtZeroWhilePaused)
{
    MakeInput();
    wired.hub.StartCheckTouchTime(15);
    Seconds(10);
    wired.hub.Pause(true);
    Seconds(40);
    EXPECT_EQ(Fired(), 0);
    // The 10 seconds before the pause are dropped too: if they were kept, 10 + 14.9 = 24.9 would
    // already have fired at the next check.
    wired.hub.Pause(false); // the idle time counts from here
    Seconds(14.9f);
    EXPECT_EQ(Fired(), 0);
    Seconds(0.2f);
    EXPECT_EQ(Fired(), 1);
}

TEST_F(IdleTimer, OffUntilArmedAndAfterStop)
{
    MakeInput();
    // If this time counted, the timer would be due as soon as it was armed.
    Seconds(30);
    EXPECT_EQ(Fired(), 0);
    wired.hub.StartCheckTouchTime(15); // the period began at the last frame it was off
    Seconds(15.1f);
    EXPECT_EQ(Fired(), 1);
    // The timer has already fired for this period, so a press and lift open a new one; without
    // them the quiet 60 seconds would prove nothing about the stop.
    pointer.Press({0, 0});
    pointer.Release({0, 0});
    RunScript();
    wired.hub.StopCheckTouchTime();
    Seconds(60);
    EXPECT_EQ(Fired(), 1);
}

} // namespace
} // namespace Tindra::Testing
