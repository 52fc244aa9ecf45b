// The pause, rules and statistics windows on their shipped layouts, laid out on the headless text metrics
// at the screens the game must read well on (phone portrait and landscape, two tablets) in English and
// German: every control reachable by a finger, every text readable and whole, nothing off the screen; and
// the layout rules of each window (rules scroll and clip, statistics rows by orientation, equal labels).
#include "support/UiFixture.h"

#include "events/Communicator.h"
#include "host/Localization.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SpiderServices.h"
#include "spider/ui/PauseWindow.h"
#include "spider/ui/RulesWindow.h"
#include "spider/ui/StatisticsWindow.h"
#include "ui/windows/AlertWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>

namespace Tindra::Spider::UI {
namespace {

using Tindra::UI::Orientation;
using Tindra::UI::Rect;
using Tindra::UI::Widget;

// One run of the screen test: the window to open, the screen in pixels and the language of its
// texts.
struct Screen
{
    const char* window;
    int width, height;
    const char* language;
};

// Gives names such as PauseWindow_450x800_en, using only the letters, digits and underscores that
// the test framework accepts.
std::string ScreenName(const ::testing::TestParamInfo<Screen>& info)
{
    return std::string(info.param.window) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height) + "_" + info.param.language;
}

// Holds the steps the tests below share: choose the language, Build, open a window and settle,
// then measure its widgets. Build must come before Window or OpenAndSettle, since it creates the
// windows they look up.
class MenuWindowLayoutTest : public Tindra::UI::Testing::UiTest
{
  protected:
    void TearDown() override
    {
        // The language outlives the test, so a German run must not leak into the next one.
        Host::Localization::SetLanguage("en");
        UiTest::TearDown();
    }

    // The HUD stand-in, the three windows and the alert on their shipped layouts, on a screen of this size.
    // fresh: start from a clean host (false keeps what the test set up, such as a safe area).
    void Build(int width, int height, bool withSettings = false, bool fresh = true)
    {
        // A fresh host would drop a safe area set earlier, so a test that needs one calls Fresh
        // itself, sets the area and passes false here.
        if (fresh)
            Fresh(width, height);
        // Read once, here: a test that wants German sets the field before calling Build.
        Host::Localization::SetLanguage(language);
        AddSimpleWindow("HudWindow", "Overlay", false);
        // A full-screen window standing in for the settings, which open the rules over themselves.
        if (withSettings)
            AddSimpleWindow("SettingsWindow", "Fullscreen");
        const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
        std::string error;
        const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(designer), &error);
        ASSERT_TRUE(theme) << error;
        // Each window starts on this one-node placeholder and gets its shipped layout in the loop
        // below, before the manager starts.
        const std::string empty = R"({"window":"W","portrait":{"name":"C"}})";
        std::vector<Tindra::UI::UIWindow*> windows = {
            &AddWindow<Tindra::UI::AlertWindow>(empty), &AddWindow<RulesWindow>(empty),
            &AddWindow<PauseWindow>(empty, _hub),
            &AddWindow<StatisticsWindow>(empty, [this] { return &_statistics; }, _analytics)};
        for (Tindra::UI::UIWindow* window : windows)
            ASSERT_TRUE(window->LoadLayout(designer, *theme, &error)) << error;
        Start();
        Settle();
    }
    // The result is dereferenced unchecked, so the name must belong to a window that Build added;
    // SettingsWindow exists only when withSettings was given.
    Tindra::UI::UIWindow& Window(const std::string& name) { return *Manager().FindWindow(name); }
    void OpenAndSettle(const std::string& name)
    {
        Manager().OpenWindow(Window(name));
        Settle();
    }
    // A rectangle in screen pixels (y up) from canvas units.
    Rect Pixels(const Rect& r) { return {r.x * Manager().CanvasScale(), r.y * Manager().CanvasScale(),
                                         r.width * Manager().CanvasScale(), r.height * Manager().CanvasScale()}; }

    std::string language = "en";
    Common::Communicator _hub;
    SpiderStatisticsManager _statistics{"MenuLayoutStatistics"};
    NullGameAnalytics _analytics;
};

// Adds the parameter to the shared fixture by a second base, so the plain tests can go on using
// MenuWindowLayoutTest without one.
class EveryScreen : public MenuWindowLayoutTest, public ::testing::WithParamInterface<Screen>
{
};

TEST_P(EveryScreen, ControlsAreFingerSizedTextsReadableAndWholeAndAllOnScreen)
{
    const Screen s = GetParam();
    language = s.language;
    Build(s.width, s.height);
    OpenAndSettle(s.window);
    Frames(3); // the windows' fitting routines run at the end of the frames after opening
    Tindra::UI::UIWindow& window = Window(s.window);
    // Pixels for one canvas unit. Sizes are judged in pixels, because that is what a finger or an
    // eye meets on the screen.
    const float ppu = Manager().CanvasScale();
    const Rect screen{0, 0, float(s.width), float(s.height)};
    // Half a pixel of slack on each side absorbs rounding in the layout and in the scaling.
    auto inside = [](const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.x + inner.width <= outer.x + outer.width + 0.5f &&
               inner.y + inner.height <= outer.y + outer.height + 0.5f;
    };
    // Counted so that the test cannot pass on an empty window, where none of the checks inside the
    // walk would run.
    int texts = 0, controls = 0;
    window.Content()->ForEach([&](Widget& w) {
        // A widget under a hidden parent is skipped too, such as a page that is not the open one.
        if (!w.ActiveInHierarchy())
            return;
        const Rect r = Pixels(w.worldRect);
        const std::string path = w.PathFrom(window.Content());
        // What sits in a scroll view may reach past the screen; the visible part of the view may
        // not.
        if (w.clipped) {
            const Rect clip = Pixels(w.clip);
            EXPECT_TRUE(inside(clip, screen)) << path << ": its scroll view leaves the screen";
            // Only the vertical overlap counts. With a clip from 100 to 500, a row from 520 to 560
            // is out of sight and skipped, while one from 480 to 520 is partly seen and goes
            // through the checks below.
            const bool seen = r.y < clip.y + clip.height && r.y + r.height > clip.y;
            if (!seen)
                return; // scrolled out of sight; a drag brings it back
        } else {
            EXPECT_TRUE(inside(r, screen)) << path << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
        // Both sides must reach 44 pixels, so a wide but flat button fails.
        if (w.button || w.toggle) {
            ++controls;
            EXPECT_GE(r.width, 44.f) << path;
            EXPECT_GE(r.height, 44.f) << path;
        }
        if (w.text && !w.text->text.empty()) {
            ++texts;
            // The size the fitting chose is in canvas units. At a scale of 0.5 a text would need a
            // fitted size of at least 24 to pass.
            EXPECT_GE(w.text->fittedSize * ppu, 12.f) << path << ": \"" << w.text->text << "\"";
            // A text that did not fit is recognised by the mark left in one of its laid-out lines;
            // the full text would not show it.
            for (const std::string& line : w.text->lines)
                EXPECT_EQ(line.find("\xE2\x80\xA6"), std::string::npos) << path << " is cut: \"" << line << "\"";
        }
    });
    EXPECT_GE(controls, 3) << "the window's buttons were laid out";
    EXPECT_GE(texts, 4);
}

// Three windows on four screens in two languages make 24 runs, each with its own name.
std::vector<Screen> AllScreens()
{
    std::vector<Screen> all;
    for (const char* window : {"PauseWindow", "RulesWindow", "StatisticsWindow"})
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{450, 800}, {800, 450}, {1280, 800}, {2048, 1536}})
            for (const char* language : {"en", "de"})
                all.push_back({window, w, h, language});
    return all;
}

INSTANTIATE_TEST_SUITE_P(MenuWindows, EveryScreen, ::testing::ValuesIn(AllScreens()), ScreenName);

TEST_F(MenuWindowLayoutTest, RulesTextScrollsInsideItsClipWithRoomBelowTheLastLine)
{
    Build(450, 800);
    OpenAndSettle("RulesWindow");
    auto& rules = static_cast<RulesWindow&>(Window("RulesWindow"));
    // Each section's first line is its heading, drawn bold; the paragraph under it is not.
    std::vector<Host::UiDrawCommand> drawn;
    // Bold is read from the draw commands, so the check covers what is really drawn for each line.
    Tindra::UI::UILayout::Emit(rules.Root(), Manager().CanvasScale(), 800, drawn);
    std::map<std::string, bool> bold;
    for (const Host::UiDrawCommand& c : drawn)
        if (c.kind == Host::UiDrawKind::Text)
            bold[c.text.substr(0, 11)] = c.bold;
    EXPECT_EQ(bold["Goal"], true);
    EXPECT_EQ(bold["The table"], true);
    EXPECT_EQ(bold["Build eight"], false);
    // Asked before the lookup below, because indexing a map adds a missing key with the value
    // false, and that check would then pass for a line that was never drawn.
    EXPECT_EQ(bold.count("54 cards ar"), 1u);
    EXPECT_EQ(bold["54 cards ar"], false);
    for (const char* page : {"Panel/HowToPlay", "Panel/Scoring"}) {
        SCOPED_TRACE(page);
        // The how-to-play page is the one open at first; the scoring page has to be switched to
        // and laid out before it is measured.
        if (std::string(page) == "Panel/Scoring") {
            rules.OnScoringButtonClicked();
            Frames(2);
        }
        Widget* view = rules.Find(page);
        Widget* text = rules.Find(std::string(page) + "/Content/Text");
        Widget* content = rules.Find(std::string(page) + "/Content");
        ASSERT_TRUE(view && text && content && view->scroll);
        EXPECT_TRUE(text->clipped);
        EXPECT_FLOAT_EQ(text->clip.y, view->worldRect.y) << "clipped to the scroll view";
        EXPECT_FLOAT_EQ(text->clip.height, view->worldRect.height);
        // With y pointing up, the top edge is y plus height. Content and view share it while
        // nothing has been scrolled.
        EXPECT_NEAR(content->worldRect.y + content->worldRect.height, view->worldRect.y + view->worldRect.height, 0.5f)
            << "the text starts at the top";
        // Measured between the bottom edges of the text and its content, so it is the room left
        // when the page is scrolled to its end.
        EXPECT_NEAR(text->worldRect.y - content->worldRect.y, rules.DownOffset(), 0.5f)
            << "the empty stretch under the last line";
        // Only this page is required to be longer than the phone's view; the scoring page may fit.
        if (std::string(page) == "Panel/HowToPlay") {
            EXPECT_GT(content->worldRect.height, view->worldRect.height) << "the phone needs to scroll this text";
            EXPECT_GT(view->scroll->maxOffset.y, view->scroll->minOffset.y);
        }
    }
}

TEST_F(MenuWindowLayoutTest, RulesStackOverAFullScreenWindowAndCloseBackToIt)
{
    Build(450, 800, true);
    Tindra::UI::UIWindow& settings = Window("SettingsWindow");
    OpenAndSettle("SettingsWindow");
    Manager().OpenWindow(Window("RulesWindow"));
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "SettingsWindow", "RulesWindow"}));
    EXPECT_TRUE(settings.IsOpened());
    // One step back must close the rules alone and leave the settings open beneath.
    Back();
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "SettingsWindow"}));
}

TEST_F(MenuWindowLayoutTest, StatisticsRowsFitThePortraitPhoneAndSpanTheMiddleInLandscape)
{
    Build(450, 800);
    OpenAndSettle("StatisticsWindow");
    Frames(2);
    auto& statistics = static_cast<StatisticsWindow&>(Window("StatisticsWindow"));
    ASSERT_EQ(statistics.Cells().size(), 14u) << "one row per statistic";
    Widget* list = statistics.Find("Panel/List");
    ASSERT_TRUE(list && list->scroll);
    // Equal limits leave the list no distance to scroll.
    EXPECT_EQ(list->scroll->maxOffset.y, list->scroll->minOffset.y) << "portrait shows every row without scrolling";
    const Rect view = list->worldRect;
    for (const StatisticsCellView& cell : statistics.Cells()) {
        const Rect r = cell.Row().worldRect;
        EXPECT_GE(r.y, view.y - 0.5f) << cell.Row().name;
        EXPECT_LE(r.y + r.height, view.y + view.height + 0.5f) << cell.Row().name;
        // In portrait a row takes the full width of the list, unlike in landscape below.
        EXPECT_NEAR(r.width, view.width, 0.5f) << cell.Row().name;
    }
    // The first nine rows share one size, the others another.
    const auto& cells = statistics.Cells();
    for (size_t i = 1; i < cells.size(); ++i) {
        // Each row is compared with the one before it, so equality passes along a group. Index 9
        // is left out because it opens the second group: rows 0 to 8 share one size and rows 9 to
        // 13 another.
        if (i != 9) {
            EXPECT_FLOAT_EQ(cells[i].TextSize(), cells[i - 1].TextSize()) << cells[i].Row().name;
        }
    }

    // The open window is turned, not built again, so the rows must arrange themselves anew within
    // these frames.
    Host::Screen::SetSize(800, 450);
    Frames(3);
    EXPECT_EQ(statistics.CurrentOrientation(), Orientation::Landscape);
    list = statistics.Find("Panel/List");
    ASSERT_EQ(statistics.Cells().size(), 14u);
    EXPECT_TRUE(list->scroll->vertical);
    EXPECT_GT(list->scroll->maxOffset.y, list->scroll->minOffset.y) << "the rows scroll in landscape";
    const Rect wide = list->worldRect;
    const Rect row = statistics.Cells().front().Row().worldRect;
    // Rows leave 15% of the list free on each side: in a list 1000 wide they run from 150 to 850.
    EXPECT_NEAR(row.x, wide.x + 0.15f * wide.width, 0.5f);
    EXPECT_NEAR(row.x + row.width, wide.x + 0.85f * wide.width, 0.5f);
}

TEST_F(MenuWindowLayoutTest, StatisticsRowsScrollInPortraitWhenUnsafeBordersTakeTheirRoom)
{
    // The order matters: the clean host first, then the safe area, then Build told to keep both.
    Fresh(450, 800);
    Host::Screen::SetSafeArea({0, 40, 450, 800 - 40 - 60}); // bottom 40, top 60 pixels
    Build(450, 800, false, false);
    OpenAndSettle("StatisticsWindow");
    Frames(2);
    auto& statistics = static_cast<StatisticsWindow&>(Window("StatisticsWindow"));
    Widget* list = statistics.Find("Panel/List");
    ASSERT_TRUE(list && list->scroll);
    const Rect last = statistics.Cells().back().Row().worldRect;
    // The premise of the test: if the last row already fitted, the drag below would prove nothing.
    ASSERT_LT(last.y, list->worldRect.y) << "the last row lies below the list's bottom";
    // The range must cover the hidden part. If the last row ends 30 units below the list, at least
    // 29.5 units of scrolling are needed.
    EXPECT_GE(list->scroll->maxOffset.y - list->scroll->minOffset.y, list->worldRect.y - last.y - 0.5f);
    // A drag up the list brings the last row into view.
    const Host::Vec2 from = CentreOf("StatisticsWindow", "Panel/List");
    backend.PressScreen(from);
    Frames(1);
    // The finger moves up in ten steps of 15 pixels with a frame after each, so the list sees a
    // drag and not one jump.
    for (int step = 1; step <= 10; ++step) {
        backend.MoveScreen({from.x, from.y + 15.f * float(step)});
        Frames(1);
    }
    // Released where the last step ended, 10 x 15 = 150 pixels up, so letting go adds no movement
    // of its own.
    backend.ReleaseScreen({from.x, from.y + 150.f});
    Settle();
    const Rect moved = statistics.Cells().back().Row().worldRect;
    EXPECT_GE(moved.y, list->worldRect.y - 0.5f) << "the last row scrolled into the list";
}

class PauseLabels : public MenuWindowLayoutTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(PauseLabels, ShareTheSizeOfTheLongest)
{
    // Set before Build, which is where the language is applied.
    language = "de";
    {
        const auto [w, h] = GetParam();
        Build(w, h);
        OpenAndSettle("PauseWindow");
        Frames(2);
        auto& pause = static_cast<PauseWindow&>(Window("PauseWindow"));
        std::vector<float> sizes;
        pause.Find("Panel/Buttons")->ForEach([&](Widget& label) {
            // Hidden buttons are left out, as they would spoil the count of four below.
            if (label.text && label.ActiveInHierarchy())
                sizes.push_back(label.text->fittedSize);
        });
        ASSERT_EQ(sizes.size(), 4u) << "four buttons outside a daily deal";
        for (float size : sizes)
            EXPECT_FLOAT_EQ(size, sizes.front());
        // The size the window reports for this orientation must be the one its labels really use.
        EXPECT_FLOAT_EQ(pause.ButtonTextSize(pause.CurrentOrientation()), sizes.front());
        // Alone, a shorter label would be larger on the narrow tiles: the longest one set the shared size.
        float largestAlone = 0;
        pause.Find("Panel/Buttons")->ForEach([&](Widget& label) {
            if (!label.text || !label.ActiveInHierarchy())
                return;
            // A copy, so fitting it again leaves the label on the screen as it is.
            Tindra::UI::TextPart alone = *label.text;
            // Without the cap, the fitting is limited only by the label's own box and gives the
            // size that label would have by itself.
            alone.capSize = std::numeric_limits<float>::infinity();
            Tindra::UI::UILayout::FitText(alone, label.localRect.width, label.localRect.height, Manager().CanvasScale());
            largestAlone = std::max(largestAlone, alone.fittedSize);
        });
        // Only landscape must show a difference; in portrait the labels may all reach the same
        // size alone.
        if (pause.CurrentOrientation() == Orientation::Landscape) {
            EXPECT_GT(largestAlone, sizes.front());
        }
    }
}

// Runs the same check upright and turned, under the names 450x800 and 800x450.
INSTANTIATE_TEST_SUITE_P(PhoneBothWays, PauseLabels, ::testing::Values(std::pair{450, 800}, std::pair{800, 450}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" +
                                                       std::to_string(info.param.second); });

} // namespace
} // namespace Tindra::Spider::UI
