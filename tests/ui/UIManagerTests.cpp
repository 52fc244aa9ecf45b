// The window manager: the stack rules, the back key, the backdrop during the open tween, windows opened
// twice or closed while opening, the safe area per orientation, the banner reserve, the scaled and
// compressed windows and the phone/tablet rule.
#include "support/UiFixture.h"
#include "ui/Widgets.h"

#include <cmath>

#include <gtest/gtest.h>

namespace Tindra::UI {
namespace {

using Strings = std::vector<std::string>;

// Exercises the window manager by opening, closing and turning windows on a headless screen, then
// reading the stack, the events and the positions. Windows must be added before Start, which hands
// the manager its list, and the Hud from SetUp comes first and so is the default. The stack
// changes at once while tweens run on over later frames, so tests step a few frames to catch a
// window in motion and call Settle to see it at rest. The fitting rules for scaled and compressed
// windows and the tablet rule are also tested as plain functions, without a manager.
class UIManagerTest : public Testing::UiTest
{
  protected:
    // HUD (default, not escapable) plus the windows each test asks for.
    UIWindow& Hud() { return *_hud; }
    void SetUp() override
    {
        UiTest::SetUp();
        _hud = &AddSimpleWindow("Hud", "Overlay", false);
    }

  private:
    UIWindow* _hud = nullptr;
};

TEST_F(UIManagerTest, InitHandsEveryWindowOverOpensTheDefaultAndThenReportsReady)
{
    AddSimpleWindow("Pause", "Fullscreen");
    UIManagerNew& m = Start();
    EXPECT_EQ(hub.handedOver, (Strings{"Hud", "Pause"}));
    EXPECT_EQ(hub.uiReady, 1);
    EXPECT_EQ(StackNames(), Strings{"Hud"});
    // Handing a window over does not open it.
    EXPECT_FALSE(m.FindWindow("Pause")->IsActive());
    m.Init();
    EXPECT_EQ(hub.uiReady, 1) << "Init runs once";
}

TEST_F(UIManagerTest, FullscreenReplacesTheWindowAboveTheHudAndOverlaysStack)
{
    UIWindow& a = AddSimpleWindow("FullA", "Fullscreen");
    UIWindow& b = AddSimpleWindow("FullB", "Fullscreen");
    UIWindow& o = AddSimpleWindow("Over", "Overlay");
    UIManagerNew& m = Start();
    m.OpenWindow(a);
    EXPECT_EQ(StackNames(), (Strings{"Hud", "FullA"})) << "only the HUD below: nothing closes";
    m.OpenWindow(b);
    // FullB takes the place of FullA, while the Hud at the bottom stays.
    EXPECT_EQ(StackNames(), (Strings{"Hud", "FullB"}));
    m.OpenWindow(o);
    EXPECT_EQ(StackNames(), (Strings{"Hud", "FullB", "Over"}));
    Settle();
    // The replaced window left the stack at once but stayed active until its close tween ended,
    // hence the Settle before this check.
    EXPECT_FALSE(a.IsActive()) << "the replaced window finished closing";
    EXPECT_TRUE(b.IsOpened() && o.IsOpened());
}

TEST_F(UIManagerTest, OpeningAWindowOnTheStackChangesNothingNotEvenTheCloseCallback)
{
    UIWindow& a = AddSimpleWindow("A");
    UIManagerNew& m = Start();
    // Two counters tell which callback was kept; replacing the first on the second open would swap
    // the results.
    int first = 0, second = 0;
    m.OpenWindow(a, false, [&] { ++first; });
    m.OpenWindow(a, false, [&] { ++second; });
    EXPECT_EQ(StackNames(), (Strings{"Hud", "A"}));
    Settle();
    m.CloseActiveWindow();
    // The close callback has run by the time CloseActiveWindow returns, with no frame stepped in
    // between.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(UIManagerTest, BackKeyClosesAnEscapableTopOrRaisesTheEscapeEvent)
{
    UIWindow& a = AddSimpleWindow("A");
    UIWindow& locked = AddSimpleWindow("Locked", "Overlay", false);
    UIManagerNew& m = Start();
    int escapes = 0;
    m.OnEscape = [&] { ++escapes; };
    // With the Hud alone on the stack, the key has nothing to close and goes to OnEscape.
    Back();
    EXPECT_EQ(escapes, 1) << "the HUD is not escapable";
    EXPECT_EQ(StackNames(), Strings{"Hud"});

    m.OpenWindow(a);
    m.OpenWindow(locked);
    Settle();
    Back();
    // The locked window on top shields the escapable one below it: the key raises the event and
    // does not reach A.
    EXPECT_EQ(escapes, 2);
    EXPECT_EQ(StackNames(), (Strings{"Hud", "A", "Locked"}));
    m.CloseActiveWindow();
    EXPECT_EQ(StackNames(), (Strings{"Hud", "A", "Locked"})) << "nor does the manager close it";
}

TEST_F(UIManagerTest, BackKeyDuringTweensClosesExactlyOneWindowEachTime)
{
    UIWindow& a = AddSimpleWindow("A");
    UIWindow& b = AddSimpleWindow("B");
    UIManagerNew& m = Start();
    m.OpenWindow(a);
    m.OpenWindow(b);
    Frames(2); // both still sliding in
    Back();
    EXPECT_EQ(StackNames(), (Strings{"Hud", "A"}));
    // One frame after the first key B is still sliding out, yet this key must go to A, the new top
    // of the stack, and not to B again.
    Back();
    EXPECT_EQ(StackNames(), Strings{"Hud"});
    Back();
    EXPECT_EQ(StackNames(), Strings{"Hud"});
    Settle();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
}

TEST_F(UIManagerTest, BackdropTapDuringTheOpenTweenDoesNothingAndClosesOnceOpen)
{
    UIWindow& a = AddSimpleWindow("A", "Overlay", true, true);
    UIManagerNew& m = Start();
    m.OpenWindow(a);
    Frames(2);
    ASSERT_TRUE(a.IsOpening());
    // A corner of the screen: only the backdrop lies there. It already shields the table.
    const Host::Vec2 corner{20, 20};
    EXPECT_TRUE(Host::Input::IsPointerOverUI(corner));
    // TapAt steps three frames of its own, so the whole tap has to fit into the 0.35 s open tween.
    TapAt(corner);
    EXPECT_EQ(StackNames(), (Strings{"Hud", "A"}));
    Settle();
    TapAt(corner);
    EXPECT_EQ(StackNames(), Strings{"Hud"});
    EXPECT_FALSE(Host::Input::IsPointerOverUI(corner)) << "the closing backdrop lets taps through";
}

TEST_F(UIManagerTest, OpenedAlwaysComesBeforeCloseWhenClosedWhileOpening)
{
    UIWindow& a = AddSimpleWindow("A");
    UIManagerNew& m = Start();
    // The Hud finishes opening before the listeners are added, which keeps its events out of the
    // list.
    Settle();
    Strings events;
    m.AddOnWindowOpened([&](UIWindow& w) { events.push_back("opened " + w.Name()); });
    m.AddOnWindowClose([&](UIWindow& w) { events.push_back("closed " + w.Name()); });
    m.OpenWindow(a);
    Frames(1);
    m.CloseActiveWindow();
    // Closing early still reports the window as opened first; the close event waits until the
    // tween is done.
    EXPECT_EQ(events, Strings{"opened A"});
    Settle();
    EXPECT_EQ(events, (Strings{"opened A", "closed A"}));
    EXPECT_FALSE(a.IsOpened());
    EXPECT_FALSE(a.IsActive());
}

TEST_F(UIManagerTest, ReopeningWhileClosingWins)
{
    UIWindow& a = AddSimpleWindow("A");
    UIManagerNew& m = Start();
    m.OpenWindow(a);
    Settle();
    m.CloseActiveWindow();
    Frames(2);
    ASSERT_TRUE(a.IsClosing());
    m.OpenWindow(a);
    // Settle outlasts either tween, so a close tween left running would have hidden or moved the
    // window by now.
    Settle();
    EXPECT_EQ(StackNames(), (Strings{"Hud", "A"}));
    EXPECT_TRUE(a.IsActive());
    EXPECT_TRUE(a.IsOpened());
    EXPECT_FLOAT_EQ(a.Root().rt.anchoredPosition.y, 0) << "slid fully in";
    Tap("A", "Panel/Ok"); // and it takes taps
}

TEST_F(UIManagerTest, ClosedWindowWaitsBeyondItsEdgeAndSlidesIn)
{
    UIWindow& a = AddSimpleWindow("A");
    UIManagerNew& m = Start();
    const float h = m.ScreenSize().y;
    // At rest y is 0; a closed window waits one full screen height below, measured in canvas units
    // rather than pixels.
    EXPECT_FLOAT_EQ(a.Root().rt.anchoredPosition.y, -h);
    m.OpenWindow(a);
    Frames(6);
    const float mid = a.Root().rt.anchoredPosition.y;
    // Strictly between both ends, so the window is caught moving and has not jumped.
    EXPECT_GT(mid, -h);
    EXPECT_LT(mid, 0);
    Settle();
    EXPECT_FLOAT_EQ(a.Root().rt.anchoredPosition.y, 0);
}

// The renderer is handed a sliding window where it rests, as one run moved by whole pixels, and its
// backdrop outside that run.
TEST_F(UIManagerTest, SlidingWindowReachesTheRendererAsOneRunWhereItRestsMovedByWholePixels)
{
    UIWindow& a = AddSimpleWindow("A", "Overlay", true, true);
    UIManagerNew& m = Start();
    m.OpenWindow(a);
    Settle();
    // A copy, because the layer's list changes with the frames that follow.
    const std::vector<Host::UiDrawCommand> resting = Host::UiLayer::Commands();
    EXPECT_TRUE(Host::UiLayer::Groups().empty()) << "a window at rest is no moving run";

    m.CloseActiveWindow();
    // All twelve frames must fall inside the close tween, since each expects exactly one moving
    // run.
    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1);
        SCOPED_TRACE(frame);
        const std::vector<Host::UiGroup>& groups = Host::UiLayer::Groups();
        ASSERT_EQ(groups.size(), 1u);
        const Host::UiGroup& g = groups[0];
        const std::vector<Host::UiDrawCommand>& now = Host::UiLayer::Commands();
        ASSERT_EQ(g.first + g.count, now.size()) << "the run is the window's last commands";
        // Every command of the run is the resting one; the one before it is the backdrop, fading in place.
        ASSERT_EQ(g.first, resting.size() - g.count);
        for (size_t i = 0; i < g.count; ++i)
            EXPECT_TRUE(now[g.first + i].rect == resting[resting.size() - g.count + i].rect) << "command " << i;
        const Host::UiDrawCommand& backdrop = now[g.first - 1];
        EXPECT_EQ(backdrop.pictureId, "ui/white");
        // The position goes negative as the window sinks while the renderer's offset grows
        // downwards, hence the minus. The canvas scale turns units into pixels: y = -100.4 at
        // scale 1 gives an offset of 100.
        const float slid = -a.Root().rt.anchoredPosition.y * m.CanvasScale();
        EXPECT_EQ(g.offsetX, 0);
        EXPECT_EQ(g.offsetY, int(std::lround(slid)));
        EXPECT_GT(g.offsetY, 0) << "a bottom window leaves downwards";
    }
}

// --- screen ----------------------------------------------------------------------------------------

TEST_F(UIManagerTest, SafeAreaIsCapturedOncePerOrientationAndReused)
{
    Host::Screen::SetSafeArea({0, 60, 1080, 1920 - 60 - 120}); // bottom 60, top 120
    UIManagerNew& m = Start();
    EXPECT_EQ(m.CurrentOrientation(), Orientation::Portrait);
    // Min holds the left and bottom borders and Max the right and top ones, both as positive
    // amounts.
    EXPECT_EQ(m.DzOffsetMinScaled(), (Vec2{0, 60}));
    EXPECT_EQ(m.DzOffsetMaxScaled(), (Vec2{0, 120}));

    Host::Screen::SetSize(1920, 1080);
    // Size and safe area must both be set before the next frame, because the first capture for an
    // orientation is the one that stays.
    Host::Screen::SetSafeArea({90, 0, 1920 - 90 - 30, 1080});
    Frames(1);
    EXPECT_EQ(m.CurrentOrientation(), Orientation::Landscape);
    EXPECT_EQ(m.DzOffsetMinScaled(), (Vec2{90, 0}));
    EXPECT_EQ(m.DzOffsetMaxScaled(), (Vec2{30, 0}));

    Host::Screen::SetSize(1080, 1920); // the screen now claims no unsafe border
    Frames(1);
    EXPECT_EQ(m.DzOffsetMaxScaled(), (Vec2{0, 120})) << "the first portrait capture holds";
    Host::Screen::SetSize(1920, 1080);
    Frames(1);
    EXPECT_EQ(m.DzOffsetMinScaled(), (Vec2{90, 0}));
}

TEST_F(UIManagerTest, SquareScreenCountsAsLandscape)
{
    // Sets the screen up a second time, which has to happen before Start creates the manager.
    Fresh(1000, 1000);
    UIManagerNew& m = Start();
    EXPECT_EQ(m.CurrentOrientation(), Orientation::Landscape);
}

TEST_F(UIManagerTest, OrientationChangeReachesEveryWindowWithTheNewSize)
{
    UIWindow& a = AddSimpleWindow("A");
    UIManagerNew& m = Start();
    std::vector<Orientation> seen;
    m.AddOnOrientationChanged([&](Orientation o, Vec2) { seen.push_back(o); });
    Host::Screen::SetSize(1920, 1080);
    Frames(1);
    Host::Screen::SetSize(1900, 1080); // same orientation, other size: no event, windows still follow
    Frames(1);
    EXPECT_EQ(seen, std::vector<Orientation>{Orientation::Landscape});
    EXPECT_EQ(a.CurrentOrientation(), Orientation::Landscape);
    EXPECT_FLOAT_EQ(a.ScreenSize().x, m.ScreenSize().x);
    // The waiting place depends on the screen height, so a closed window has to be moved when the
    // size changes, or it could rest at the wrong distance.
    EXPECT_FLOAT_EQ(a.Root().rt.anchoredPosition.y, -m.ScreenSize().y) << "closed: still off-screen";
}

struct BannerCase
{
    const char* name;
    int width, height;
    // Decides between phone and tablet: 1080 by 1920 has a diagonal of about 2203 pixels, which is
    // 5 inches at 440 dpi and 11 inches at 200.
    float dpi;
    bool reservedAtTop;
};

// UiTest already derives from the test base class, so the parameter comes from the interface
// alone; TestWithParam would bring in that base a second time.
class BannerReserve : public Testing::UiTest, public ::testing::WithParamInterface<BannerCase>
{
};

// Top border 50 px, bottom 20 px, banner 100 units; the canvas scale is 1 on these screens.
TEST_P(BannerReserve, PhoneLandscapeAtTheBottomElseAtTheTop)
{
    const BannerCase& c = GetParam();
    Fresh(c.width, c.height, c.dpi);
    // The area starts at 20 and is 70 shorter than the screen, which leaves 50 at the top.
    Host::Screen::SetSafeArea({0, 20, float(c.width), float(c.height) - 70});
    hub.banner = 100;
    UIWindow& w = AddSimpleWindow("A");
    UIManagerNew& m = Start();
    // The offsets below mix pixel borders with banner units, and the sums hold only at scale 1.
    ASSERT_FLOAT_EQ(m.ScaleFactor(), 1.f);
    const Widget& content = *w.Content();
    if (c.reservedAtTop) {
        EXPECT_EQ(content.rt.OffsetMin(), (Vec2{0, 20}));
        // 50 of border plus 100 of banner, negative because the upper offset points inwards from
        // the top edge.
        EXPECT_EQ(content.rt.OffsetMax(), (Vec2{0, -150}));
    } else {
        // Here the banner joins the bottom border, 20 + 100, and the top keeps its 50 alone.
        EXPECT_EQ(content.rt.OffsetMin(), (Vec2{0, 120}));
        EXPECT_EQ(content.rt.OffsetMax(), (Vec2{0, -50}));
    }
    // The table keeps clear of the top border and the banner in every case but the phone's landscape.
    EXPECT_NEAR(m.TopBorderShare(), (50.f + 100.f) / float(c.height), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(UI, BannerReserve,
                         ::testing::Values(BannerCase{"PhonePortrait", 1080, 1920, 440, true},
                                           BannerCase{"PhoneLandscape", 1920, 1080, 440, false},
                                           BannerCase{"TabletPortrait", 1080, 1920, 200, true},
                                           BannerCase{"TabletLandscape", 1920, 1080, 200, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UIDeviceInfo, SevenInchDiagonalIsATablet)
{
    // 3 × 4 inches at 100 dpi is a 5-inch diagonal; scale the sides for 6.9 and 7.0.
    EXPECT_EQ(DeviceInfo::ScreenTypeFor(300 * 6.9f / 5, 400 * 6.9f / 5, 100), ScreenType::Phone);
    // The sides become 420 and 560 pixels, a diagonal of 700 or exactly 7 inches, so the limit
    // itself counts as a tablet.
    EXPECT_EQ(DeviceInfo::ScreenTypeFor(300 * 7.0f / 5, 400 * 7.0f / 5, 100), ScreenType::Tablet);
    EXPECT_EQ(DeviceInfo::ScreenTypeFor(1080, 1920, 0), ScreenType::Phone) << "no dpi: a phone";
}

struct ScaleCase
{
    const char* name;
    Vec2 content, panel;
    Orientation orientation;
    float expected;
};

class ScaledWindowFactor : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(ScaledWindowFactor, FitsThePanelIntoTheContent)
{
    const ScaleCase& c = GetParam();
    // The last two arguments are the amounts taken off: 0.03 when the panel has to shrink, 0.15
    // when it fits but the screen is landscape.
    EXPECT_NEAR(UIScaledWindow::FitScale(c.content, c.panel, c.orientation, 0.03f, 0.15f), c.expected, 1e-5);
}

// A panel that fits stays at 1, or 1 - 0.15 = 0.85 in landscape. Otherwise the tight side decides:
// 800 / 1000 - 0.03 = 0.77 for the low content and 600 / 800 - 0.03 = 0.72 for the narrow one.
// Unknown orientation counts like portrait.
INSTANTIATE_TEST_SUITE_P(
    UI, ScaledWindowFactor,
    ::testing::Values(ScaleCase{"LargerContentPortrait", {1080, 1920}, {800, 1000}, Orientation::Portrait, 1.f},
                      ScaleCase{"LargerContentUnknown", {1080, 1920}, {800, 1000}, Orientation::Unknown, 1.f},
                      ScaleCase{"LargerContentLandscape", {1920, 1080}, {800, 1000}, Orientation::Landscape, 0.85f},
                      ScaleCase{"LowerContent", {1920, 800}, {900, 1000}, Orientation::Landscape, 0.8f - 0.03f},
                      ScaleCase{"NarrowerContent", {600, 1920}, {800, 1000}, Orientation::Portrait, 0.75f - 0.03f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UICompressedWindow, PanelShrinksToTheContentLessTheOffset)
{
    EXPECT_EQ(UICompressedWindow::FitSize({1080, 1920}, {900, 1200}, 40), (Vec2{900, 1200}));
    // Each side is limited on its own: 1080 - 40 = 1040 cuts the height, while the width of 900 is
    // well below 1880.
    EXPECT_EQ(UICompressedWindow::FitSize({1920, 1080}, {900, 1200}, 40), (Vec2{900, 1040}));
    // The content is larger than the panel, but by less than the offset, so both sides still
    // shrink: 930 - 40 = 890 and 1230 - 40 = 1190.
    EXPECT_EQ(UICompressedWindow::FitSize({930, 1230}, {900, 1200}, 40), (Vec2{890, 1190}));
}

TEST_F(UIManagerTest, ScaledWindowScalesItsPanelOnOpenAndOnTurning)
{
    AddWindow<UIScaledWindow>(R"({"window":"Win","variant":"scaled","panel":"Panel","portrait":{"name":"Content",
        "stretch":true,"children":[{"name":"Panel","size":[800,1000],"image":{"raycast":true}}]}})",
                              "Win");
    UIManagerNew& m = Start();
    UIWindow& win = *m.FindWindow("Win");
    m.OpenWindow(win);
    // The panel of 800 by 1000 fits the portrait screen, so opening leaves it at full size.
    EXPECT_FLOAT_EQ(win.Find("Panel")->rt.scale.x, 1.f);
    // The window stays open while the screen turns, so the new factor must come from the size
    // change and not from another open.
    Host::Screen::SetSize(1920, 1080);
    Frames(1);
    // Landscape 1920 × 1080 units: lower than the 1000-tall panel? No (1080); so the landscape offset.
    EXPECT_FLOAT_EQ(win.Find("Panel")->rt.scale.x, 0.85f);
}

} // namespace
} // namespace Tindra::UI
