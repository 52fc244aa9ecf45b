// The pause, rules and statistics windows on the real game scene, driven through the driver's window
// commands: what each button does to the game, the daily deal's fresh-deal button per orientation, the
// rules' one-shot close callback, and the statistics' suit switch and reset.
#include "cli/CliFixture.h"

#include "app/startup/GameScene.h"
#include "app/startup/ServiceManager.h"
#include "app/startup/SpiderApp.h"
#include "common/model/DailyDeal.h"
#include "events/Communicator.h"
#include "host/Camera.h"
#include "host/Clock.h"
#include "host/FrameLoop.h"
#include "host/Routine.h"
#include "host/Screen.h"
#include "platform/OstrelAnalytics.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/ui/RulesWindow.h"
#include "ui/UIManagerNew.h"

#include <fstream>

namespace Tindra::Spider::Testing {
namespace {

// Runs its tests on a live game: a tap on a named button goes in as a driver command, and the
// outcome is read back in several ways. The driver's JSON gives the window stack, the controls and
// the table, Ops gives the calls that reached the hub, and Windows and Statistics reach the game's
// own objects in this process. Reading the hub's events uses them up, so tests call Ops and drop
// the result just before a step they want to judge alone. Clicks and openings settle before they
// return, so the checks after them see windows at rest.
class CliMenuTest : public CliTest
{
  protected:
    // The path begins with the window's name and leaves out the orientation tree, so one path
    // serves both the upright and the turned screen. The settle has to come after the tap, or a
    // window on its way out could still be read as open.
    void Click(const std::string& path) const
    {
        Ok({{"cmd", "ui"}, {"click", path}});
        Ok({{"cmd", "settle"}});
    }
    void OpenAndSettle(const std::string& window) const
    {
        Ok({{"cmd", "ui"}, {"open", window}});
        Ok({{"cmd", "settle"}});
    }
    // The hub operations since the last call, as "Op(arg, ...)", leaving out the HUD's own chatter.
    std::vector<std::string> Ops() const
    {
        std::vector<std::string> ops;
        const Json events = Ok({{"cmd", "events"}});
        for (const Json& event : events["events"]) {
            const std::string op = event["op"];
            // Just these three operations are kept. A test that wants to see another one must add
            // its name here, since an unlisted operation is dropped without a word.
            if (op != "Pause" && op != "Play" && op != "RefreshDailyDeal")
                continue;
            std::string text = op + "(";
            // Strings go in bare and other values as JSON, so the boolean true gives "Pause(true)"
            // and the string Random gives "Play(Random)" without quotes. The comma is put before
            // the second and later arguments, and an operation without arguments ends up as
            // "RefreshDailyDeal()".
            for (size_t i = 0; i < event["args"].size(); ++i)
                text += (i ? ", " : "") +
                        (event["args"][i].is_string() ? event["args"][i].get<std::string>() : event["args"][i].dump());
            ops.push_back(text + ")");
        }
        return ops;
    }
    // Turns the headless screen and runs a frame, so the window manager sees the new shape.
    void Turn(int width, int height) const
    {
        Host::Screen::SetSize(width, height);
        Ok({{"cmd", "advance"}, {"seconds", 0.05}});
    }
    // Rank and suit of every tableau card, bottom first: a deal's faces, whatever the cards' ids.
    static std::vector<std::string> Faces(const Json& state)
    {
        // The ten columns are joined into one list with no mark between them. That suits comparing
        // two whole deals; it does not tell where one column ends and the next begins.
        std::vector<std::string> faces;
        for (int column = 0; column < 10; ++column) {
            const Json pile = Pile(state, "Tableau", column);
            for (const Json& card : pile["cards"])
                faces.push_back(card["rank"].get<std::string>() + card["suit"].get<std::string>());
        }
        return faces;
    }
    // Goes through the running session, so call it after Start; the reference belongs to that
    // session's game.
    Tindra::UI::UIManagerNew& Windows() const { return session->App().Game()->Windows(); }
    // The manager is dereferenced without a check, so the tests ask for it after Start has run.
    static SpiderStatisticsManager& Statistics() { return *Common::ServiceManager::StatisticsManager(); }
    static std::vector<std::string> AnalyticsNames()
    {
        // The log is read from its beginning at each call, so counts taken from the result are
        // totals, unlike Ops, which gives what is new.
        std::ifstream in(Host::SaveFiles::DataFolder() / Common::OstrelAnalytics::LogFileName);
        std::vector<std::string> names;
        // The log holds one JSON value per line. An entry without an "event" field becomes an
        // empty name, which matches no event a test counts.
        for (std::string line; std::getline(in, line);)
            names.push_back(Json::parse(line, nullptr, false).value("event", ""));
        return names;
    }
};

TEST_F(CliMenuTest, NewGameFromThePauseMenuClosesItUnpausesAndDeals)
{
    Start();
    DealAndSettle();
    // Kept to show later that the table was dealt anew and not merely uncovered.
    const Json before = State();
    Ops();
    OpenAndSettle("PauseWindow");
    EXPECT_EQ(Ops(), std::vector<std::string>{"Pause(true)"});
    const Json ui = Ui();
    EXPECT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "PauseWindow"}));
    EXPECT_TRUE(Control(ui, "PauseWindow/Panel/Buttons/RefreshDailyDeal").is_null())
        << "no fresh daily deal outside a daily game";
    EXPECT_EQ(Control(ui, "PauseWindow/Panel/Buttons/NewGame")["text"], "New Game");

    Ok({{"cmd", "move"}, {"x", 0}, {"y", 0}}); // nothing of the table moves under the menu
    Click("PauseWindow/Panel/Buttons/NewGame");
    // The order is part of the check: the new deal is asked for while the game is still paused,
    // and the pause is lifted after it.
    EXPECT_EQ(Ops(), (std::vector<std::string>{"Play(Random)", "Pause(false)"}));
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"});
    const Json after = State();
    EXPECT_EQ(after["state"], "Playing");
    EXPECT_NE(Pile(after, "Tableau", 0)["cards"], Pile(before, "Tableau", 0)["cards"]) << "a new deal is on the table";
    // Unpaused: the stock takes a tap and the game clock runs.
    Ok({{"cmd", "tap"}, {"pile", PileRef("ExtraDeal", 0)}});
    Ok({{"cmd", "settle"}});
    // Three seconds are played but just over one is asked for below, so the check shows that the
    // clock runs without depending on the exact moment it started.
    Ok({{"cmd", "advance"}, {"seconds", 3}});
    const Json played = State();
    EXPECT_GT(played["moves"].get<int>(), 0);
    EXPECT_GT(played["time"].get<double>(), 1.0);
}

// The menu follows the deal code while it is open, by looking twice a second; closed, it must not look at
// all, or an idle table wakes for a menu nobody sees (every window is laid out once at start while active,
// and again at each turn of the screen).
TEST_F(CliMenuTest, OnlyAnOpenPauseMenuWakesAnIdleTable)
{
    // Automatic hints are switched off so that the idle checks below are about the menu and not
    // about a hint waiting for its turn.
    Start({"--set", "AutoHintOn=false"});
    DealAndSettle();
    Ok({{"cmd", "advance"}, {"seconds", 1}});
    // Gives the seconds until the frame loop next has to wake, or -1 when no wake-up is planned,
    // which is why the checks read a negative result as an idle table. Both times are on the
    // unscaled clock, so they can be subtracted.
    const auto secondsToWake = [] {
        const auto wake = Host::FrameLoop::NextWakeUnscaledTime();
        return wake ? *wake - Host::Time::UnscaledTimeSinceStart() : -1.0;
    };
    EXPECT_LT(secondsToWake(), 0) << "a dealt table at rest, with the menu closed, has nothing to wake for";
    Turn(1920, 1080);
    Ok({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_LT(secondsToWake(), 0) << "a turn lays out the closed menu again: that must not start its watch";

    // The baseline is taken with the menu closed and after the turn, so whatever runs without the
    // menu is already counted in it.
    const int routinesBefore = Host::RoutineScheduler::RunningCount();
    OpenAndSettle("PauseWindow");
    const double open = secondsToWake();
    EXPECT_GE(open, 0) << "the open menu follows the deal code";
    // Looking twice a second means that the next look is at most 0.5 seconds away; the tiny extra
    // allows for rounding in the subtraction.
    EXPECT_LE(open, 0.5 + 1e-6);
    // Resuming starts the game clock, which has its own wake-ups: what must be gone is the menu's watch.
    Click("PauseWindow/Panel/Buttons/Resume");
    // One second is two periods of the watch, time enough for it to end. The number of routines is
    // compared here because the wake-up time would now also show the running game clock.
    Ok({{"cmd", "advance"}, {"seconds", 1}});
    EXPECT_EQ(Host::RoutineScheduler::RunningCount(), routinesBefore) << "a closed menu keeps no watch running";
}

TEST_F(CliMenuTest, RestartResumeAndDailyDealsFromThePauseMenu)
{
    Start();
    DealAndSettle();
    const Json dealt = State();
    OpenAndSettle("PauseWindow");
    // Drops the Pause(true) that opening the menu caused, so the list below holds what Resume did
    // and nothing else.
    Ops();
    Click("PauseWindow/Panel/Buttons/Resume");
    EXPECT_EQ(Ops(), std::vector<std::string>{"Pause(false)"});
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"});

    OpenAndSettle("PauseWindow");
    Ops();
    Click("PauseWindow/Panel/Buttons/Restart");
    EXPECT_EQ(Ops(), (std::vector<std::string>{"Play(Restart)", "Pause(false)"}));
    // Faces are compared rather than the piles' JSON, because a restart has to bring back the same
    // ranks and suits but need not keep the cards' ids.
    EXPECT_EQ(Faces(State()), Faces(dealt)) << "the same deal again";

    // The daily deals belong to the calendar's window: by name when it is there, harmless when it is not.
    OpenAndSettle("PauseWindow");
    Click("PauseWindow/Panel/Buttons/DailyDeals");
    const std::vector<std::string> stack = Stack(Ui());
    if (Windows().FindWindow("DailyDealWindow"))
        EXPECT_EQ(stack.back(), "DailyDealWindow");
    else
        EXPECT_EQ(stack, (std::vector<std::string>{"HudWindow", "PauseWindow"}));
}

TEST_F(CliMenuTest, TheFreshDailyDealButtonFollowsTheOrientationDuringADailyGame)
{
    // The date is fixed to the day of the deal below, so the result does not depend on when the
    // test runs. A screen of 450x800 starts the game upright.
    Start({"--today", "2024-03-07", "--screen", "450x800"});
    const Klondike::CalendarDate day{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(7)};
    // The daily game is started straight through the hub, without opening the calendar. Its card
    // order comes from the fixture's WinningDeal.
    Common::Communicator::Instance()->PlayDailyDeal(
        Klondike::DailyDeal(day, 0, 31, Klondike::SpiderDailyData{2, WinningDeal().Order()}));
    Ok({{"cmd", "settle"}});
    OpenAndSettle("PauseWindow");
    auto& pause = *Windows().FindWindow("PauseWindow");
    // The window holds one tree per orientation, with this button in both. The helper reads the
    // button's own flag in the named tree, and a button that is not found counts as not shown.
    auto shown = [&](const char* tree) {
        const Tindra::UI::Widget* button = pause.Root().Find(std::string(tree) + "/Panel/Buttons/RefreshDailyDeal");
        return button && button->active;
    };
    EXPECT_TRUE(shown("Portrait"));
    EXPECT_FALSE(shown("Landscape"));
    // This path names no tree, so the driver has to find the button in the tree that is showing.
    // The same path is asked for again after the turn.
    const Json portrait = Control(Ui(), "PauseWindow/Panel/Buttons/RefreshDailyDeal");
    EXPECT_EQ(portrait["text"], "New Daily Deal");
    EXPECT_EQ(portrait["interactable"], true);

    Turn(800, 450);
    EXPECT_FALSE(shown("Portrait"));
    EXPECT_TRUE(shown("Landscape"));
    const Json landscape = Control(Ui(), "PauseWindow/Panel/Buttons/RefreshDailyDeal");
    // Stops the test when the button is missing, since the next check indexes into its rectangle.
    ASSERT_TRUE(landscape.is_object());
    // The rectangle is x, y, width, height, so y plus height is the button's lower edge. It must
    // lie above 450, the height of the turned screen: a button at 380 that is 50 high ends at 430
    // and passes.
    EXPECT_LT(landscape["rect"][1].get<double>() + landscape["rect"][3].get<double>(), 450);

    Ops();
    Click("PauseWindow/Panel/Buttons/RefreshDailyDeal");
    // Three calls in this order: the calendar's deal is refreshed, the daily game is dealt, and
    // then the pause is lifted.
    EXPECT_EQ(Ops(), (std::vector<std::string>{"RefreshDailyDeal()", "Play(DailyDeal)", "Pause(false)"}));
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"});
    EXPECT_EQ(State()["state"], "Playing");
}

TEST_F(CliMenuTest, RulesTabsScrollAndTheOneShotCloseCallback)
{
    Start({"--screen", "450x800"});
    OpenAndSettle("RulesWindow");
    Json ui = Ui();
    EXPECT_EQ(Control(ui, "RulesWindow/Panel/Tabs/HowToPlay")["on"], true);
    EXPECT_EQ(Control(ui, "RulesWindow/Panel/Tabs/Scoring")["on"], false);
    EXPECT_TRUE(Control(ui, "RulesWindow/Panel/Scoring").is_null());
    // The text's resting height, used twice: the drag has to move the text away from it, and a
    // later opening has to bring it back.
    const double top = Control(ui, "RulesWindow/Panel/HowToPlay/Content/Text")["rect"][1];

    // Screen y grows downwards, so a dy of -300 is a finger moving up. The check asks for 100 of
    // those 300, which leaves room for a scroll that stops early.
    Ok({{"cmd", "ui"}, {"drag", {{"path", "RulesWindow/Panel/HowToPlay"}, {"dx", 0}, {"dy", -300}}}});
    Ok({{"cmd", "settle"}});
    EXPECT_LT(Control(Ui(), "RulesWindow/Panel/HowToPlay/Content/Text")["rect"][1].get<double>(), top - 100)
        << "the text scrolled up under the finger";

    Click("RulesWindow/Panel/Tabs/Scoring");
    ui = Ui();
    EXPECT_EQ(Control(ui, "RulesWindow/Panel/Tabs/HowToPlay")["on"], false);
    EXPECT_TRUE(Control(ui, "RulesWindow/Panel/HowToPlay").is_null());
    // The first 15 characters are exactly "During the game", so the rest of the text can change
    // without touching this test.
    EXPECT_EQ(Control(ui, "RulesWindow/Panel/Scoring/Content/Text")["text"].get<std::string>().substr(0, 15),
              "During the game");

    auto* rules = Windows().GetWindow<UI::RulesWindow>();
    ASSERT_NE(rules, nullptr);
    int closes = 0;
    // The counter is captured by reference, so the callback must not run after this test's locals
    // are gone. It is set on the window object itself, which is kept between openings.
    rules->OnCloseWindow = [&] { ++closes; };
    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(closes, 0) << "the back key closes without the callback";
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"});

    OpenAndSettle("RulesWindow");
    EXPECT_EQ(Control(Ui(), "RulesWindow/Panel/Tabs/HowToPlay")["on"], true) << "every opening starts at how to play";
    EXPECT_NEAR(Control(Ui(), "RulesWindow/Panel/HowToPlay/Content/Text")["rect"][1].get<double>(), top, 0.5)
        << "and at the top of the text";
    // The callback set before the back key was pressed is still in place here, two openings on,
    // and Done is what runs it.
    Click("RulesWindow/Panel/Done");
    EXPECT_EQ(closes, 1);
    OpenAndSettle("RulesWindow");
    Click("RulesWindow/Panel/Done");
    EXPECT_EQ(closes, 1) << "the callback ran once and was cleared";
}

TEST_F(CliMenuTest, StatisticsShowTheChosenModeWithoutChangingTheGamesSetting)
{
    Start();
    // The suit mode chosen here decides which statistics the next line's win is entered in.
    Statistics().SetSuitMode(Common::SuitCountMode::TwoSuit);
    // A score of 5000, 312 seconds and 180 moves. As 312 is 5 * 60 + 12, the time rows below read
    // "05:12".
    Statistics().UpdateWin(5000, 312, 180, 0);
    // The game's setting is made to differ from the mode that holds the win, so the window must
    // open on the empty four-suit statistics.
    Ok({{"cmd", "set"}, {"key", "SuitsCountsMode"}, {"value", 4}});
    DealAndSettle();
    Ops();
    OpenAndSettle("StatisticsWindow");
    EXPECT_EQ(Ops(), std::vector<std::string>{"Pause(true)"});
    Json ui = Ui();
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/Header/Tabs/Four")["on"], true);
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/Mode")["text"], "Four Suits");
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/List/Rows/TotalWins/Four")["text"], "0");
    // With no games played the rate is shown as zero percent and the best time as zero, not as a
    // blank or an error.
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/List/Rows/FormattedRate/Four")["text"], "0.00%");
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/List/Rows/FormattedBestTime/Four")["text"], "00:00");
    EXPECT_TRUE(Control(ui, "StatisticsWindow/Panel/List/Rows/TotalWins/Two").is_null());

    Click("StatisticsWindow/Panel/Header/Tabs/Two");
    ui = Ui();
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/Header/Tabs/Two")["on"], true);
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/Header/Tabs/Four")["on"], false);
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/Mode")["text"], "Two Suits");
    // With a single win the best, average and worst values are the same number, and one win out of
    // one game gives a rate of 100.00%.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"TotalWins", "1"},         {"TotalWinsWithoutUndo", "1"}, {"TotalLosses", "0"},  {"FormattedRate", "100.00%"},
        {"HighScore", "5000"},      {"AverageScore", "5000"},      {"FormattedBestTime", "05:12"},
        {"FormattedAverageTime", "05:12"}, {"FormattedWorstTime", "05:12"}, {"LeastMoves", "180"},
        {"AverageMoves", "180"},    {"MostMoves", "180"},          {"StreakCurrent", "1"}, {"StreakBest", "1"}};
    for (const auto& [row, value] : rows) {
        const Json cell = Control(ui, "StatisticsWindow/Panel/List/Rows/" + row + "/Two");
        EXPECT_EQ(cell["text"], value) << row;
        // A row has a cell for each mode under its own name, and the cell of the mode not chosen
        // must be hidden, or two values would show in one row.
        EXPECT_TRUE(Control(ui, "StatisticsWindow/Panel/List/Rows/" + row + "/Four").is_null()) << row;
        EXPECT_TRUE(Control(ui, "StatisticsWindow/Panel/List/Rows/" + row + "/Title")["text"].is_string()) << row;
    }
    // The setting was stored as the number 4 and is read back by name.
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "SuitsCountsMode"}})["value"], "FourSuit") << "the game's setting is untouched";

    Click("StatisticsWindow/Panel/Buttons/Done");
    // Nothing but the closing shows up, so changing the tab did not touch the pause.
    EXPECT_EQ(Ops(), std::vector<std::string>{"Pause(false)"});
    OpenAndSettle("StatisticsWindow");
    EXPECT_EQ(Control(Ui(), "StatisticsWindow/Panel/Header/Tabs/Four")["on"], true)
        << "every opening starts from the game's setting";
}

TEST_F(CliMenuTest, StatisticsResetOnlyOnYesAndReportsIt)
{
    Start();
    Statistics().SetSuitMode(Common::SuitCountMode::OneSuit);
    Statistics().UpdateWin(4000, 200, 150, 1);
    // The game's setting must match the mode that holds the win, because the window opens on it
    // and the One cells are hidden otherwise.
    Ok({{"cmd", "set"}, {"key", "SuitsCountsMode"}, {"value", 1}});
    OpenAndSettle("StatisticsWindow");
    const std::string wins = "StatisticsWindow/Panel/List/Rows/TotalWins/One";
    ASSERT_EQ(Control(Ui(), wins)["text"], "1");

    // Declined twice: by the backdrop and by "No".
    Click("StatisticsWindow/Panel/Buttons/Reset");
    Json ui = Ui();
    EXPECT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "StatisticsWindow", "AlertWindow"}));
    EXPECT_EQ(Control(ui, "AlertWindow/Panel/Title")["text"], "Are You Sure?");
    EXPECT_EQ(Control(ui, "AlertWindow/Panel/Buttons/Ok")["text"], "Yes");
    EXPECT_EQ(Control(ui, "AlertWindow/Panel/Buttons/Cancel")["text"], "No");
    // A tap near the screen's corner, beside the alert's panel, lands on its backdrop.
    const Host::Vec3 corner = Host::Camera::Main().ScreenToWorldPoint({20.f, 20.f});
    // Press and release take world coordinates, hence the conversion from the screen point; both
    // at the same place make a tap.
    Ok({{"cmd", "press"}, {"x", corner.x}, {"y", corner.y}});
    Ok({{"cmd", "release"}, {"x", corner.x}, {"y", corner.y}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Stack(Ui()), (std::vector<std::string>{"HudWindow", "StatisticsWindow"}));
    Click("StatisticsWindow/Panel/Buttons/Reset");
    Click("AlertWindow/Panel/Buttons/Cancel");
    EXPECT_EQ(Control(Ui(), wins)["text"], "1");
    // The stored statistics are checked as well as the row, since the text alone could be out of
    // date.
    EXPECT_EQ(Statistics().OneSuit().TotalWins(), 1);
    const auto logged = AnalyticsNames();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Reset"), 0);

    Ops();
    Click("StatisticsWindow/Panel/Buttons/Reset");
    Click("AlertWindow/Panel/Buttons/Ok");
    // The last entry matters most: closing the alert lifts the pause, and without another
    // Pause(true) the game would run on behind the open statistics.
    EXPECT_EQ(Ops(), (std::vector<std::string>{"Pause(true)", "Pause(false)", "Pause(true)"}))
        << "the game stays paused under the statistics once the alert is gone";
    EXPECT_EQ(Stack(Ui()), (std::vector<std::string>{"HudWindow", "StatisticsWindow"}));
    ui = Ui();
    EXPECT_EQ(Control(ui, wins)["text"], "0") << "the rows show the emptied statistics at once";
    EXPECT_EQ(Control(ui, "StatisticsWindow/Panel/List/Rows/FormattedBestTime/One")["text"], "00:00");
    EXPECT_EQ(Statistics().OneSuit().TotalWins(), 0);
    const auto after = AnalyticsNames();
    // The whole log is counted, so exactly one also confirms that the two refusals left no entry.
    EXPECT_EQ(std::count(after.begin(), after.end(), "Reset"), 1);
}

} // namespace
} // namespace Tindra::Spider::Testing
