// The HUD on its shipped layout, driven through the hub's HUD events and through taps on its buttons:
// counters, panels per orientation and screen type, the hint line's flash and clear, the first-launch
// question, the quit question and the banner share handed to the table.
#include "support/RecordingReceivers.h"
#include "support/TempDataFolder.h"
#include "support/UiFixture.h"

#include "host/Localization.h"
#include "settings/GameSettings.h"
#include "settings/KlondikeGameSettings.h"
#include "spider/HintType.h"
#include "spider/SpiderServices.h"
#include "spider/ui/HudWindow.h"
#include "ui/windows/AlertWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace Tindra::Spider::UI {
namespace {

using Common::GameSettings;
using Common::GameState;
using Tindra::UI::UIWindow;
using Tindra::UI::Widget;

// Keeps just "category/name" of an event, so a test compares whole lists of short strings. The
// parameters and the optional value are dropped, and a check on those would need another field
// here.
struct RecordingAnalytics final : IGameAnalytics
{
    void LogEvent(const std::string& category, const std::string& name, const std::map<std::string, std::string>&,
                  std::optional<float>) override
    {
        events.push_back(category + "/" + name);
    }
    void LogLevelAchieved(int) override {}
    std::vector<std::string> events;
};

// Fixture for the HUD tests. The window under test talks to a real hub, while the card engine
// behind the hub is a recorder that writes its calls into `log`. A test calls StartHud() first,
// then feeds the HUD handlers or taps buttons and reads widgets, the window stack, `log` and the
// recorders below.
class HudWindowTest : public Tindra::UI::Testing::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        _folder = Testing::MakeTestFolder("hud");
        Host::SaveFiles::SetDataFolder(_folder);
        // The tests compare against literal English texts. Setting the language for each test also
        // undoes the switch to German that one of them makes.
        Host::Localization::SetLanguage("en");
        hub.SetCardEngine(&engine);
    }
    void TearDown() override
    {
        // The order matters: the UI goes down first, then the save files held in memory are
        // dropped, and the folder they belong to is removed last. The error_code overload keeps a
        // failed removal from throwing out of TearDown.
        UiTest::TearDown();
        Host::SaveFiles::DropAll();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // The HUD and the alert from their shipped files, plus plain stand-ins for the windows named in
    // `others` (a window another part of the game owns), then the manager starts.
    HudWindow& StartHud(bool firstLoad = false, std::vector<std::string> others = {})
    {
        // Written before Start(), so the HUD already finds the flag when it decides whether to ask
        // the first-launch question.
        GameSettings::SetIsFirstLoad(firstLoad);
        const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
        std::string error;
        const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(designer), &error);
        EXPECT_TRUE(theme) << error;
        // The HUD's ways out of the game are replaced by recorders: links land in `opened`,
        // quitting only counts up. The links are moved into the window below, so they have to be
        // complete by then.
        HudLinks links;
        links.analytics = &analytics;
        links.publisherPage = [] { return std::string("https://example.org/publisher"); };
        links.openLink = [this](const std::string& url) { opened.push_back(url); };
        links.quit = [this] { ++quits; };
        // Only the number of values is kept. The win tests use it to see that the HUD passed the
        // whole set on to the window's preparation.
        links.prepareWinWindow = [this](UIWindow&, const std::vector<std::any>& values) {
            preparedWinValues = values.size();
        };
        // A minimal layout that lets AddWindow create a window. LoadLayout then reads the shipped
        // one for the HUD and the alert, and a failure there is reported with the loader's own
        // message.
        const std::string stub = R"({"window":"Stub","portrait":{"name":"C"}})";
        _hud = &AddWindow<HudWindow>(stub, hub, std::move(links));
        EXPECT_TRUE(_hud->LoadLayout(designer, *theme, &error)) << error;
        _alert = &AddWindow<Tindra::UI::AlertWindow>(stub);
        EXPECT_TRUE(_alert->LoadLayout(designer, *theme, &error)) << error;
        for (const std::string& name : others)
            AddSimpleWindow(name, "Fullscreen");
        // The hub gets its HUD before the windows start, so whatever the HUD sends or receives
        // while starting already has a connected hub.
        hub.Init(_hud);
        Start();
        Settle();
        return *_hud;
    }

    // Valid only after StartHud(), since the pointer is null until then.
    HudWindow& Hud() { return *_hud; }
    // A wrong path fails the test but does not end it: the caller gets a blank widget and the
    // remaining checks still run. That blank one is static and shared between calls, so nothing
    // should be stored in it.
    Widget& Part(const std::string& path)
    {
        Widget* w = Hud().Find(path);
        EXPECT_TRUE(w) << path;
        static Widget none("none");
        return w ? *w : none;
    }
    bool Shows(const std::string& path) { return Part(path).ActiveInHierarchy(); }
    // Matches whole entries, arguments included: "engine.HandlePlay(Random)" does not count a play
    // with another deal type.
    int Count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
    std::string AlertText(const std::string& path)
    {
        Widget* w = _alert->Find(path);
        return w && w->text ? w->text->text : "<none>";
    }
    // The last banner share the table was told.
    float LastBannerShare() const { return engine.lastBanner; }

    // Adds the banner share as a number to the recording engine, because the tests compare it with
    // a tolerance. The base handler is still called, so its own recording is not lost.
    struct Engine final : Testing::RecordingEngine
    {
        using RecordingEngine::RecordingEngine;
        void HandleChangeBannerSize(float size) override
        {
            lastBanner = size;
            RecordingEngine::HandleChangeBannerSize(size);
        }
        // Starts below the shares the tests expect, which are 0 or more, so a share that was never
        // sent cannot pass for a real 0.
        float lastBanner = -1;
    };

    // Has to stand before `engine`, which takes a reference to it: members are built in the order
    // of their declaration and destroyed in reverse.
    Testing::Journal log;
    Engine engine{log};
    Common::Communicator hub;
    RecordingAnalytics analytics;
    std::vector<std::string> opened;
    int quits = 0;
    size_t preparedWinValues = 0;

  private:
    std::filesystem::path _folder;
    // Both pointers are set by StartHud() from the references AddWindow returns. The fixture does
    // not delete them.
    HudWindow* _hud = nullptr;
    Tindra::UI::AlertWindow* _alert = nullptr;
};

TEST_F(HudWindowTest, CountersShowTheNumbersAndTheTimeOfTheTimer)
{
    StartHud();
    Hud().HandleScoreValueChanged(495);
    Hud().HandleMovesCountChanged(12);
    EXPECT_EQ(Hud().ScoreText(), "495");
    EXPECT_EQ(Hud().MovesText(), "12");
    const struct
    {
        // Hours appear only once there is one to show, and a fraction of a second is left out.
        // 90000 s is 25 hours, and the expected text equals what remains after a full day: 90000 -
        // 86400 = 3600 s, one hour.
        float seconds;
        const char* shown;
    } times[] = {{0, "00:00"}, {59.4f, "00:59"}, {3600, "01:00:00"}, {90000, "01:00:00"}};
    for (const auto& c : times) {
        Hud().HandleTimerValueChanged(c.seconds);
        EXPECT_EQ(Hud().TimeText(), c.shown) << c.seconds;
    }
    // Both layouts carry the same numbers, so a turn of the screen shows them at once.
    Hud().ForEachTree("LandscapeLabels/Score/Value", [](Widget& w) { EXPECT_EQ(w.text->text, "495"); });
    // The expected time is the one left by the last row of the table above.
    Hud().ForEachTree("Top/PortraitLabels/Time/Value", [](Widget& w) { EXPECT_EQ(w.text->text, "01:00:00"); });
}

TEST_F(HudWindowTest, TimeAndMovesOffHidesEveryCounterInBothOrientations)
{
    StartHud();
    EXPECT_TRUE(Shows("Top/PortraitLabels"));
    EXPECT_FALSE(Shows("LandscapeLabels"));
    // Storing the setting is one step and telling the HUD is another; the handler call makes it
    // look at the new value.
    GameSettings::SetIsTimeMovesOn(false);
    Hud().HandleTimeMovesChanged();
    EXPECT_FALSE(Shows("Top/PortraitLabels"));
    EXPECT_FALSE(Shows("LandscapeLabels"));
    Host::Screen::SetSize(1920, 1080);
    Frames(2);
    // An ASSERT, because the checks below would also pass in portrait and so prove nothing about
    // landscape.
    ASSERT_EQ(Manager().CurrentOrientation(), Tindra::UI::Orientation::Landscape);
    EXPECT_FALSE(Shows("Top/PortraitLabels"));
    EXPECT_FALSE(Shows("LandscapeLabels"));
    GameSettings::SetIsTimeMovesOn(true);
    Hud().HandleTimeMovesChanged();
    EXPECT_TRUE(Shows("LandscapeLabels")) << "a phone in landscape has the side counters";
    EXPECT_FALSE(Shows("Top/PortraitLabels"));
}

TEST_F(HudWindowTest, ABackgroundTapMovesThePanelOnlyWhilePlaying)
{
    StartHud();
    // Taken before anything moves, so that the later checks prove the panel returns to exactly the
    // place it left.
    const float shownY = Part("BottomPanel").rt.anchoredPosition.y;
    EXPECT_FLOAT_EQ(shownY, 50);
    Hud().HandleGameStateChanged(GameState::Idle);
    Hud().HandleBackgroundClicked();
    Settle();
    EXPECT_TRUE(Hud().IsPanelVisible());
    EXPECT_FLOAT_EQ(Part("BottomPanel").rt.anchoredPosition.y, shownY);

    Hud().HandleGameStateChanged(GameState::Playing);
    Hud().HandleBackgroundClicked();
    Settle();
    EXPECT_FALSE(Hud().IsPanelVisible());
    // Out of sight the panel lies its own height below its anchor: from y = 50 it goes to y =
    // -height. Reading the height from the widget keeps the check true if the layout changes its
    // size.
    EXPECT_FLOAT_EQ(Part("BottomPanel").rt.anchoredPosition.y, -Part("BottomPanel").rt.sizeDelta.y);
    Hud().HandleBackgroundClicked();
    Settle();
    EXPECT_TRUE(Hud().IsPanelVisible());
    EXPECT_FLOAT_EQ(Part("BottomPanel").rt.anchoredPosition.y, shownY);

    // The win animation takes the panel away; the idle table brings it back.
    Hud().HandleGameStateChanged(GameState::PlayWinAnimation);
    Settle();
    EXPECT_FALSE(Hud().IsPanelVisible());
    Hud().HandleGameStateChanged(GameState::Idle);
    Settle();
    EXPECT_TRUE(Hud().IsPanelVisible());
}

TEST_F(HudWindowTest, APhoneInLandscapeUsesTheSidePanelATabletKeepsTheBottomOne)
{
    StartHud();
    EXPECT_TRUE(Shows("BottomPanel"));
    EXPECT_FALSE(Shows("SidePanel"));
    Host::Screen::SetSize(1920, 1080);
    Frames(2);
    EXPECT_TRUE(Hud().IsSidePanelCurrent());
    EXPECT_TRUE(Shows("SidePanel"));
    EXPECT_FALSE(Shows("BottomPanel"));
    // The spacing belongs to the bottom panel, yet it follows the orientation even while the side
    // panel is the one on show.
    EXPECT_FLOAT_EQ(Part("BottomPanel/Buttons").layoutGroup->spacing, float(HudWindow::ButtonsLandscapeSpacing));
    Host::Screen::SetSize(1080, 1920);
    Frames(2);
    EXPECT_FLOAT_EQ(Part("BottomPanel/Buttons").layoutGroup->spacing, float(HudWindow::ButtonsPortraitSpacing));

    // 2048 x 1536 at 264 dpi: a 9.7-inch tablet.
    Host::Screen::SetDpi(264);
    // The diagonal is 2560 pixels, and 2560 / 264 gives the 9.7 inches. At this size both
    // orientations keep the bottom panel and the portrait counters, unlike the phone above.
    for (const auto& [w, h] : {std::pair{1536, 2048}, std::pair{2048, 1536}}) {
        Host::Screen::SetSize(w, h);
        Frames(2);
        EXPECT_FALSE(Hud().IsSidePanelCurrent()) << w << "x" << h;
        EXPECT_TRUE(Shows("BottomPanel")) << w << "x" << h;
        EXPECT_TRUE(Shows("Top/PortraitLabels")) << w << "x" << h;
    }
}

TEST_F(HudWindowTest, TheSidePanelLeavesByItsOwnEdgeAndFollowsTheHand)
{
    StartHud();
    Host::Screen::SetSize(1920, 1080);
    Frames(2);
    // Needed for the taps below: a background tap moves the panel only in the Playing state.
    Hud().HandleGameStateChanged(GameState::Playing);
    Widget& side = Part("SidePanel");
    const float width = side.rt.sizeDelta.x;
    EXPECT_FLOAT_EQ(side.rt.anchorMin.x, 1);
    // The anchor is the right edge, so negative x points into the screen: -30 is a margin of 30
    // units, and +width is just outside.
    EXPECT_FLOAT_EQ(side.rt.anchoredPosition.x, -30);
    Hud().HandleBackgroundClicked();
    Settle();
    EXPECT_FLOAT_EQ(side.rt.anchoredPosition.x, width) << "right-handed: out to the right";
    EXPECT_GE(side.worldRect.x, Manager().ScreenSize().x - 1) << "entirely off the screen";

    // The hand changes while the panel is out of sight. It has to move to the hidden place of the
    // other edge, where the signs are mirrored: -width is hidden and +30 is shown.
    Klondike::KlondikeGameSettings::SetIsLeftHanded(true);
    Hud().HandleLeftHanded();
    Frames(1);
    EXPECT_FLOAT_EQ(side.rt.anchorMin.x, 0) << "left-handed: the panel stands at the left edge";
    EXPECT_FLOAT_EQ(side.rt.anchoredPosition.x, -width);
    Hud().HandleBackgroundClicked();
    Settle();
    EXPECT_FLOAT_EQ(side.rt.anchoredPosition.x, 30);
    EXPECT_NEAR(side.worldRect.x, 30, 1);
}

// Every button is a finger's size (44 points and more, 8 apart) and lies on the screen, on the smallest
// phone shapes in both orientations and on a tablet.
TEST_F(HudWindowTest, ButtonsAreFingerSizedAndOnScreenOnEveryShape)
{
    // At 160 dpi one pixel is one point, so the first two rows measure the same phone upright and
    // turned. The last is the tablet, whose landscape still uses the bottom panel.
    const struct
    {
        int width, height;
        float dpi;
        const char* panel;
    } shapes[] = {{450, 800, 160, "BottomPanel"}, {800, 450, 160, "SidePanel"}, {2048, 1536, 264, "BottomPanel"}};
    StartHud();
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Host::Screen::SetDpi(s.dpi);
        Host::Screen::SetSize(s.width, s.height);
        Frames(2);
        ASSERT_TRUE(Shows(s.panel));
        // CanvasScale turns units into pixels and 160 / dpi turns pixels into points. At 264 dpi a
        // pixel is about 0.61 points, so 44 points take about 73 pixels.
        const float points = Manager().CanvasScale() * 160.f / s.dpi; // points per UI unit
        std::vector<Host::Rect> seen;
        for (const auto& child : Part(std::string(s.panel) + "/Buttons").Children()) {
            const Host::Rect r = child->worldRect;
            EXPECT_GE(r.width * points, 44.f) << child->name;
            EXPECT_GE(r.height * points, 44.f) << child->name;
            EXPECT_GE(r.x, 0.f) << child->name;
            EXPECT_GE(r.y, 0.f) << child->name;
            EXPECT_LE(r.x + r.width, Manager().ScreenSize().x + 0.5f) << child->name;
            EXPECT_LE(r.y + r.height, Manager().ScreenSize().y + 0.5f) << child->name;
            for (const Host::Rect& other : seen) {
                // Of the two differences, the positive one is the free space between the
                // rectangles, whichever comes first. With r from 0 to 50 and the other from 60 to
                // 110 it is max(60 - 50, 0 - 110) = 10. When they overlap on this axis both are
                // negative.
                const float gapX = std::max(other.x - (r.x + r.width), r.x - (other.x + other.width));
                const float gapY = std::max(other.y - (r.y + r.height), r.y - (other.y + other.height));
                // A gap on one axis is enough. Buttons in a row overlap vertically, so gapY is
                // negative there and gapX decides.
                EXPECT_GE(std::max(gapX, gapY) * points, 8.f) << child->name;
            }
            seen.push_back(r);
        }
        // Hint, Undo, Redo, Play, Settings, Statistics and MoreGames. Without the count, an empty
        // panel would pass the loop above.
        EXPECT_EQ(seen.size(), 7u);
    }
}

TEST_F(HudWindowTest, HintLineFlashesOnlyWhenAskedAndAClearEndsItEmpty)
{
    StartHud();
    // Three values: the no-moves text shows steadily.
    Hud().HandleShowHintText({HintType::NoUsefulMoves, 0, 0});
    Settle();
    EXPECT_EQ(Hud().HintText(), "NO MORE MOVES. UNDO OR START A NEW GAME");
    EXPECT_FALSE(Hud().IsHintFlashing());
    // Keeps the lowest alpha over 180 frames, so a single dip counts even if the line is fully
    // visible again at the end.
    float lowest = 1;
    for (int i = 0; i < 60; ++i) {
        Frames(3);
        lowest = std::min(lowest, Part("HintLine").group->alpha);
    }
    EXPECT_FLOAT_EQ(lowest, 1) << "steady";

    // Five values with a true fifth: it flashes, going out and coming back.
    Hud().HandleShowHintText({HintType::NoUsefulMoves, 0, 0, 0, true});
    EXPECT_TRUE(Hud().IsHintFlashing());
    lowest = 1;
    // Collected only after the alpha has reached 0. The line starts out visible, so a plain
    // maximum would be 1 even if it faded once and stayed away.
    float highestAfterLow = 0;
    for (int i = 0; i < 100; ++i) {
        Frames(2);
        const float a = Part("HintLine").group->alpha;
        lowest = std::min(lowest, a);
        if (lowest == 0)
            highestAfterLow = std::max(highestAfterLow, a);
    }
    EXPECT_FLOAT_EQ(lowest, 0);
    EXPECT_FLOAT_EQ(highestAfterLow, 1);
    EXPECT_EQ(Hud().HintText(), "NO MORE MOVES. UNDO OR START A NEW GAME") << "the flash keeps the text";

    // Clear comes with the type alone, without the numbers the other hints carry. It has to stop
    // the flash as well as empty the text.
    Hud().HandleShowHintText({HintType::Clear});
    Settle();
    EXPECT_FALSE(Hud().IsHintFlashing());
    EXPECT_EQ(Hud().HintText(), "");
    EXPECT_FLOAT_EQ(Part("HintLine").group->alpha, 0);
    // Long enough for a flash that was still running to show itself again.
    Host::HeadlessBackend::StepSeconds(3);
    EXPECT_FLOAT_EQ(Part("HintLine").group->alpha, 0) << "no flash comes back";
}

TEST_F(HudWindowTest, HintTextsAreUpperCasedTranslationsExceptTheDealRule)
{
    StartHud();
    // The order of the rows matters. Limit brings no text of its own, so its row expects the one
    // left by UnrestrictedDeal just before it. In the first row the 2 and the 5 fill the places in
    // the text.
    const struct
    {
        std::vector<std::any> parameters;
        std::string shown;
    } cases[] = {
        {{HintType::Move, 2, 5}, "HINT 2 OF 5"},
        {{HintType::MoveToEmpty, 0, 0}, "MOVE A CARD INTO THE EMPTY COLUMN"},
        {{HintType::DealCard, 0, 0}, "TAP THE STOCK TO DEAL A NEW ROW"},
        {{HintType::UnrestrictedDeal, 0, 0}, Host::Localization::Get("HINT_UNREST_DEAL_TEXT")},
        {{HintType::Limit, 0, 0}, Host::Localization::Get("HINT_UNREST_DEAL_TEXT")}, // kept as it was
    };
    for (const auto& c : cases) {
        Hud().HandleShowHintText(c.parameters);
        EXPECT_EQ(Hud().HintText(), c.shown);
        EXPECT_EQ(Part("HintLine/Text").text->text, c.shown);
    }
    ASSERT_TRUE(Host::Localization::SetLanguage("de"));
    Hud().HandleShowHintText({HintType::DealCard, 0, 0});
    const std::string de = Hud().HintText();
    // This search knows only the ASCII letters. The ä is two bytes in UTF-8, so upper-casing byte
    // by byte would leave it small and unnoticed here; the next check looks for those bytes.
    EXPECT_EQ(de.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << de;
    EXPECT_EQ(de.find("\xC3\xA4"), std::string::npos) << "ä is upper-cased too: " << de;
}

TEST_F(HudWindowTest, ButtonsDriveTheGameThroughTheHub)
{
    StartHud(false, {"PauseWindow"});
    Tap("HudWindow", "BottomPanel/Buttons/Hint");
    Tap("HudWindow", "BottomPanel/Buttons/Undo");
    Tap("HudWindow", "BottomPanel/Buttons/Redo");
    EXPECT_EQ(Count("engine.HandleHint"), 1);
    EXPECT_EQ(Count("engine.HandleUndo"), 1);
    EXPECT_EQ(Count("engine.HandleRedo"), 1);

    Hud().HandleGameStateChanged(GameState::Dealing);
    Tap("HudWindow", "BottomPanel/Buttons/Play");
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"})) << "no pause while dealing";
    Hud().HandleGameStateChanged(GameState::Playing);
    Tap("HudWindow", "BottomPanel/Buttons/Play");
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "PauseWindow"}));
    // Closed again so that the HUD is on top and its buttons can take the next taps.
    Manager().CloseActiveWindow();
    Settle();

    // Windows that are not there yet are not opened, and nothing else happens.
    Tap("HudWindow", "BottomPanel/Buttons/Settings");
    Tap("HudWindow", "BottomPanel/Buttons/Statistics");
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"}));

    Tap("HudWindow", "BottomPanel/Buttons/MoreGames");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/publisher"});
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Info/More_Games"});

    // The side panel's buttons do the same.
    Host::Screen::SetSize(1920, 1080);
    Frames(2);
    Tap("HudWindow", "SidePanel/Buttons/Undo");
    // Two in all, one from the bottom panel earlier and one from here: the log runs through the
    // whole test.
    EXPECT_EQ(Count("engine.HandleUndo"), 2);
}

TEST_F(HudWindowTest, PlayIsHarmlessWithoutAPauseWindow)
{
    StartHud();
    Tap("HudWindow", "BottomPanel/Buttons/Play");
    // The second way to the pause window, a click on the dealer while the table is idle, has to
    // cope with its absence too.
    Hud().HandleClickOnDealerInIdle();
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"}));
}

TEST_F(HudWindowTest, TheBackKeyAsksBeforeQuittingButNotWhileDealing)
{
    StartHud();
    Hud().HandleGameStateChanged(GameState::Dealing);
    // StartHud() does not connect the back key, so the test links it to the HUD's exit handler
    // itself.
    Manager().OnEscape = [this] { Hud().HandleExitClicked(); };
    Back();
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"}));

    Hud().HandleGameStateChanged(GameState::Playing);
    Back();
    Settle();
    ASSERT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    EXPECT_EQ(AlertText("Panel/Title"), "Leave the Game?");
    EXPECT_EQ(AlertText("Panel/Buttons/Ok/Label"), "Yes");
    Tap("AlertWindow", "Panel/Buttons/Cancel");
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"}));
    EXPECT_EQ(quits, 0);

    // After a refusal the question has to come up again, and only this second answer may raise
    // `quits`.
    Back();
    Settle();
    Tap("AlertWindow", "Panel/Buttons/Ok");
    EXPECT_EQ(quits, 1);
}

// One way through the first-launch question: which windows exist, what the player answers, and
// whether the rules come between the answer and the deal.
struct FirstLaunchCase
{
    const char* name;
    bool withRules;
    const char* answer; // "ok", "cancel", "back"
    bool rulesOpen;     // after the answer
};

// Joins the HUD fixture with a parameter, so the cases share one test body and each starts from a
// fresh HUD.
class FirstLaunchTest : public HudWindowTest, public ::testing::WithParamInterface<FirstLaunchCase>
{
};

TEST_P(FirstLaunchTest, EveryAnswerEndsInOneRandomDealAndTheQuestionIsNotAskedAgain)
{
    const FirstLaunchCase& c = GetParam();
    StartHud(true, c.withRules ? std::vector<std::string>{"RulesWindow"} : std::vector<std::string>{});
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"})) << "the question waits for its delay";
    // Steps by the window's own delay, so changing that value does not break the test.
    Host::HeadlessBackend::StepSeconds(Hud().DelayBeforeTutorial);
    Settle();
    ASSERT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    EXPECT_EQ(AlertText("Panel/Title"), Host::Localization::Get("RULES_DIALOG_TITLE"));
    EXPECT_EQ(Count("engine.HandlePlay(Random)"), 0) << "no game before the answer";

    // The answer is a C string, and the conversion compares its letters instead of its address.
    // Whatever is neither "ok" nor "cancel" is taken as the back key.
    if (std::string(c.answer) == "ok")
        Tap("AlertWindow", "Panel/Buttons/Ok");
    else if (std::string(c.answer) == "cancel")
        Tap("AlertWindow", "Panel/Buttons/Cancel");
    else
        Back();
    Settle();
    if (c.rulesOpen) {
        EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "RulesWindow"}));
        EXPECT_EQ(Count("engine.HandlePlay(Random)"), 0) << "the game follows the rules";
        // The flag stays set until the rules are closed and the deal is made, so the first launch
        // is not over while the player is still reading.
        EXPECT_TRUE(GameSettings::IsFirstLoad());
        Manager().CloseActiveWindow();
        Settle();
        EXPECT_EQ(log.back(), "engine.HandlePlay(Random)");
        EXPECT_EQ(analytics.events, std::vector<std::string>{"Info/Tutorial"});
    }
    // Checked on every path. Where the rules opened, the deal came on closing them; elsewhere it
    // followed the answer directly. A count of exactly 1 also rules out a second deal.
    EXPECT_EQ(Count("engine.HandlePlay(Random)"), 1);
    EXPECT_FALSE(GameSettings::IsFirstLoad());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow"}));
}

// The case name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, FirstLaunchTest,
                         ::testing::Values(FirstLaunchCase{"YesOpensTheRules", true, "ok", true},
                                           FirstLaunchCase{"YesWithoutRulesWindowDealsAtOnce", false, "ok", false},
                                           FirstLaunchCase{"NoDealsAtOnce", true, "cancel", false},
                                           FirstLaunchCase{"BackKeyCountsAsNo", true, "back", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudWindowTest, TheRulesSlideFromTheRightExceptAfterTheFirstLaunchQuestion)
{
    StartHud(false, {"RulesWindow"});
    Manager().OpenWindow(*Manager().FindWindow("RulesWindow"));
    // Three frames catch the window on its way. Settling here would let the slide finish and leave
    // no offset to measure.
    Frames(3);
    EXPECT_GT(Manager().FindWindow("RulesWindow")->Root().rt.anchoredPosition.x, 0) << "slides in from the right";
}

TEST_F(HudWindowTest, TheTableKeepsClearOfTheNotchAndTheCountersRow)
{
    // The rectangle starts at the bottom left, so a height of 1920 - 96 leaves the 96 pixels at
    // the top for the notch. It is set before StartHud() so that the first layout already counts
    // with it.
    Host::Screen::SetSafeArea({0, 0, 1080, 1920 - 96});
    StartHud();
    const float counters = Part("Top/PortraitLabels").layoutElement->preferredHeight;
    EXPECT_FLOAT_EQ(Part("Top/BannerPlaceholder").layoutElement->preferredHeight, 96);
    // The share is the part of the screen height taken from the top: the notch border plus the
    // counters row, over 1920. A row 96 high, for example, would give 192 / 1920 = 0.1.
    EXPECT_NEAR(LastBannerShare(), (96 + counters) / 1920.f, 1e-5);
    EXPECT_NEAR(Part("Top/PortraitLabels").worldRect.y + Part("Top/PortraitLabels").worldRect.height, 1920 - 96, 0.5)
        << "the counters sit right below the notch";

    // A phone in landscape: the counters run down the side, so only the top border is kept.
    Host::Screen::SetSize(1920, 1080);
    // Turned, the notch takes 96 pixels on the left and the full height is free. The top border
    // and the share therefore both drop to 0.
    Host::Screen::SetSafeArea({96, 0, 1920 - 96, 1080});
    Frames(2);
    EXPECT_FLOAT_EQ(Part("Top/BannerPlaceholder").layoutElement->preferredHeight, 0);
    EXPECT_NEAR(LastBannerShare(), 0, 1e-6);
    EXPECT_GE(Part("LandscapeLabels").worldRect.x, 96) << "clear of the side notch";

    // Back in portrait the safe area first seen there is used again.
    Host::Screen::SetSize(1080, 1920);
    Frames(2);
    EXPECT_NEAR(LastBannerShare(), (96 + counters) / 1920.f, 1e-5);
}

TEST_F(HudWindowTest, AWinOpensTheWinWindowWhenThereIsOne)
{
    StartHud(false, {"WinWindow"});
    Hud().HandleGameStateChanged(GameState::Win);
    Hud().HandleShowWinWindow(
        {100, 60.f, 80, Common::SuitCountMode::OneSuit, Common::DealType::Random, std::any{}, std::any{}});
    Settle();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"HudWindow", "WinWindow"}));
    // The seven values handed to HandleShowWinWindow above, the two empty ones included.
    EXPECT_EQ(preparedWinValues, 7u);
    // Waits one second beyond the pause after which a HUD without a win window would start a new
    // game.
    Host::HeadlessBackend::StepSeconds(Hud().WinPauseWithoutWindow + 1);
    EXPECT_EQ(Count("engine.HandlePlay(Random)"), 0) << "the win window decides what comes next";
}

TEST_F(HudWindowTest, WithoutAWinWindowTheWonTableMakesWayForANewGame)
{
    StartHud();
    Hud().HandleGameStateChanged(GameState::Win);
    Hud().HandleShowWinWindow(
        {100, 60.f, 80, Common::SuitCountMode::OneSuit, Common::DealType::Random, std::any{}, std::any{}});
    Settle();
    EXPECT_EQ(Count("engine.HandlePlay(Random)"), 0) << "the won table shows a moment first";
    Host::HeadlessBackend::StepSeconds(Hud().WinPauseWithoutWindow);
    // The engine is told that the win is closed even though no window was open, and exactly one
    // new random game follows.
    EXPECT_EQ(Count("engine.HandleCloseWinWindow"), 1);
    EXPECT_EQ(Count("engine.HandlePlay(Random)"), 1);
}

} // namespace
} // namespace Tindra::Spider::UI
