// The driver's window commands on the real game scene: the stack and its controls, a click through the
// hit test, refusals with their reason, the back key, a drag, and the table ignoring presses the UI takes.
#include "cli/CliFixture.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "core/Deck.h"
#include "host/Camera.h"
#include "spider/SpiderCardEngine.h"

#include <set>

namespace Tindra::Spider::Testing {
namespace {

// The alert must sit after the HUD, because the stack is compared as a whole, order included, and
// the later checks read the alert as window 1.
TEST_F(CliTest, UiListsTheStackAndTheBackKeyOpensTheQuitPrompt)
{
    Start();
    Ok({{"cmd", "settle"}});
    Json ui = Ok({{"cmd", "ui"}});
    EXPECT_EQ(Stack(ui), std::vector<std::string>{"HudWindow"});
    EXPECT_TRUE(ui["windows"][0]["opened"].get<bool>());

    ui = Ok({{"cmd", "ui"}, {"back", true}});
    EXPECT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    // The alert joins the stack as soon as the back command answers, but its "opened" flag is read
    // only after this settle, when its opening has had time to finish.
    Ok({{"cmd", "settle"}});
    ui = Ok({{"cmd", "ui"}});
    EXPECT_TRUE(ui["windows"][1]["opened"].get<bool>());
    const Json yes = Control(ui, "AlertWindow/Panel/Buttons/Ok");
    // A path that is not listed comes back as null, so this stops the test with the full answer
    // printed before the fields are read.
    ASSERT_TRUE(yes.is_object()) << ui.dump();
    EXPECT_EQ(yes["kind"], "button");
    EXPECT_EQ(yes["text"], "Yes");
    EXPECT_EQ(yes["interactable"], true);
    ASSERT_EQ(yes["rect"].size(), 4u);
    // The rectangle is left, top, width and height in pixels. The bounds below are those of the
    // portrait screen, 1080 by 1920, and the whole button has to fit inside them.
    const double x = yes["rect"][0], y = yes["rect"][1], w = yes["rect"][2], h = yes["rect"][3];
    EXPECT_GT(w, 44);
    EXPECT_GT(h, 44);
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1080 && y + h <= 1920) << yes.dump();
    EXPECT_EQ(Control(ui, "AlertWindow/Panel/Title")["text"], "Leave the Game?");
    EXPECT_TRUE(Control(ui, "AlertWindow/Panel/Icon").is_null()) << "hidden controls are not listed";
}

TEST_F(CliTest, UiClickGoesThroughTheHitTestAndRefusalsNameTheReason)
{
    Start();
    Ok({{"cmd", "settle"}});
    // The path is a real one, but its window is closed, so the refusal blames the window and not
    // the control. Compare the hidden icon below, whose window is open.
    Json answer = Send({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Buttons/Ok"}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], "AlertWindow/Panel/Buttons/Ok is hidden: the window AlertWindow is not open");

    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    answer = Send({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Icon"}});
    EXPECT_EQ(answer["error"], "AlertWindow/Panel/Icon is hidden");
    answer = Send({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Body"}});
    EXPECT_EQ(answer["error"], "AlertWindow/Panel/Body takes no taps (it is a label)");
    // The message spells out every window in a fixed order. Adding, renaming or reordering windows
    // changes this text and the one in the "open" test.
    answer = Send({{"cmd", "ui"}, {"click", "Nope/Ok"}});
    EXPECT_EQ(answer["error"], "there is no window \"Nope\" (windows: HudWindow, AlertWindow, RulesWindow, PauseWindow, StatisticsWindow, SettingsWindow, PickerWindow, WinWindow, DailyDealWindow, DealCodeWindow)");

    // The answer to a click already describes the stack after it, so the alert is gone from the
    // list before anything settles.
    const Json closed = Ok({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Buttons/Cancel"}});
    EXPECT_EQ(Stack(closed), std::vector<std::string>{"HudWindow"});
    Ok({{"cmd", "settle"}});
    // Closed by "No": the game goes on and the quit prompt can be asked again.
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}, {"back", true}})), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    // No settle stands between the two back commands, so the second has to work on an alert that
    // was opened a moment ago.
    Ok({{"cmd", "ui"}, {"back", true}});
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"}) << "the back key closes the alert";
}

TEST_F(CliTest, UiOpenReachesAWindowByNameAndAnUnknownNameListsTheWindows)
{
    Start();
    Ok({{"cmd", "settle"}});
    // Opening by name puts the window on the stack above the HUD, just as the back key did.
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}, {"open", "AlertWindow"}})), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    const Json answer = Send({{"cmd", "ui"}, {"open", "Nope"}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], "\"open\" names a window: HudWindow, AlertWindow, RulesWindow, PauseWindow, StatisticsWindow, SettingsWindow, PickerWindow, WinWindow, DailyDealWindow, DealCodeWindow");
    // One ui command carries one action. Two valid ones together are refused as a whole.
    EXPECT_EQ(Send({{"cmd", "ui"}, {"open", "AlertWindow"}, {"back", true}})["ok"], false);
}

TEST_F(CliTest, UiDragAndMalformedUiCommands)
{
    Start();
    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    // The body is a label and refuses a click, yet a drag may start on it. Were the release taken
    // as a tap on the backdrop, the alert would close and the stack below would be shorter.
    Ok({{"cmd", "ui"}, {"drag", {{"path", "AlertWindow/Panel/Body"}, {"dx", 0}, {"dy", 200}}}});
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), (std::vector<std::string>{"HudWindow", "AlertWindow"}))
        << "a drag on the panel is no tap on the backdrop";
    // In order: a drag without its distances, a drag that is a bare string, a click that is a
    // number, a back that is false, and two actions at once. Each must give a text error as well
    // as a failure.
    for (const Json& bad : {Json{{"cmd", "ui"}, {"drag", {{"path", "AlertWindow/Panel/Body"}}}},
                            Json{{"cmd", "ui"}, {"drag", "AlertWindow/Panel/Body"}}, Json{{"cmd", "ui"}, {"click", 3}},
                            Json{{"cmd", "ui"}, {"back", false}},
                            Json{{"cmd", "ui"}, {"back", true}, {"click", "AlertWindow/Panel/Buttons/Ok"}}}) {
        const Json answer = Send(bad);
        EXPECT_EQ(answer["ok"], false) << bad.dump();
        EXPECT_TRUE(answer["error"].is_string()) << bad.dump();
    }
}

TEST_F(CliTest, APressOnTheUiNeverReachesTheTable)
{
    Start();
    DealAndSettle();
    Ok({{"cmd", "ui"}, {"back", true}}); // the quit prompt's backdrop covers the whole table
    Ok({{"cmd", "settle"}});
    // Reading the events also empties the log. Here that drops what the deal and the prompt left
    // behind, so the exact lists compared below hold nothing but the presses.
    Ok({{"cmd", "events"}});
    // Press and release take world coordinates, so the screen point is converted first. Its y
    // counts up from the bottom edge, unlike the rectangles of the ui answer, which count down
    // from the top. Both presses use this one point, so only the backdrop makes the difference
    // between them.
    const Host::Vec3 at = Host::Camera::Main().ScreenToWorldPoint({540.f, 40.f});
    // Taps the point once and returns, in the order they were raised, just the two kinds of event
    // that tell a press from a tap on the free table.
    auto pressFreeTable = [&] {
        Ok({{"cmd", "press"}, {"x", at.x}, {"y", at.y}});
        Ok({{"cmd", "release"}, {"x", at.x}, {"y", at.y}});
        std::vector<std::string> ops;
        const Json events = Ok({{"cmd", "events"}});
        for (const Json& event : events["events"])
            if (event["op"] == "TouchDown" || event["op"] == "BackgroundClicked")
                ops.push_back(event["op"]);
        return ops;
    };
    EXPECT_EQ(pressFreeTable(), std::vector<std::string>{"TouchDown"}) << "announced, but no background tap";
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"}) << "the backdrop took the tap";
    // The first tap closed the prompt. Settling lets it finish leaving, and the read after it
    // empties the log again before the same tap is repeated on the uncovered table.
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "events"}});
    EXPECT_EQ(pressFreeTable(), (std::vector<std::string>{"TouchDown", "BackgroundClicked"}));
}

TEST_F(CliTest, HelpListsEveryCommandWithItsShapeAndEnumErrorsListTheNames)
{
    Start();
    const Json help = Ok({{"cmd", "help"}});
    std::set<std::string> names;
    for (const Json& command : help["commands"]) {
        names.insert(command["cmd"].get<std::string>());
        // The example shape must name the command it belongs to, which catches an entry copied
        // from another one and left half edited.
        EXPECT_EQ(command["shape"]["cmd"], command["cmd"]) << command.dump();
        EXPECT_FALSE(command["does"].get<std::string>().empty());
    }
    // These names have to be present, and further commands do not fail the test. A new command
    // needs its name added here to be covered.
    for (const char* name : {"state", "set", "get", "hub", "tap", "drag", "press", "move", "release", "advance",
                             "settle", "events", "restart", "kill", "ui", "help"})
        EXPECT_TRUE(names.count(name)) << name;

    // The misspelled value is deliberate: the error must give the argument's position, counted
    // from 0, and the names that would have worked.
    EXPECT_EQ(Send({{"cmd", "hub"}, {"op", "Play"}, {"args", {"Randm"}}})["error"],
              "Play: argument 0 is not a value of its enumeration (valid: Random, Winning, Restart, DailyDeal)");
    EXPECT_EQ(Send({{"cmd", "tap"}, {"pile", {{"type", "Column"}}}})["error"],
              "\"Column\" is not a pile \"type\" (valid: Dealer, Foundation, Tableau, ExtraDeal)");
    // Just the presence of a list is checked, so new orientation names do not break this line.
    const std::string setError = Send({{"cmd", "set"}, {"key", "OrientationType"}, {"value", "Sideways"}})["error"];
    EXPECT_NE(setError.find("(valid: "), std::string::npos) << setError;
    // The answer to an unknown command lists the known ones, and "ui" must come directly before
    // "help" in it.
    EXPECT_NE(Send({{"cmd", "bogus"}})["error"].get<std::string>().find("ui, help"), std::string::npos);
}

} // namespace
} // namespace Tindra::Spider::Testing

namespace Tindra::Spider::Testing {
namespace {

// The table keeps clear of a notch: the HUD hands the top border's share of the screen (with the counters
// row under it) to the engine before the piles are first placed, and the piles and the counters sit lower
// by the notch.
TEST_F(CliTest, SafeAreaTopBorderMovesTheTableAndTheHudDown)
{
    // The two -1 values mean "not found". Real values are 0 or more, so the ASSERT_GE checks below
    // can tell a missing event or label from a measured one.
    struct Seen
    {
        float foundationY = 0;
        double share = -1;
        double countersTop = -1;
    };
    // Launches the game with the given arguments, measures it and closes it again, so that the two
    // runs share no session.
    auto look = [this](const std::vector<std::string>& args) {
        Start(args);
        Seen seen;
        const Json events = Ok({{"cmd", "events"}});
        // The first such event alone counts, since the share has to be known before the piles are
        // first placed. Once it is stored, "share" is no longer negative and later events are
        // passed over.
        for (const Json& event : events["events"])
            if (event["op"] == "ChangeBannerSize" && seen.share < 0)
                seen.share = event["args"][0].get<double>();
        // This is read straight from the engine, in world units where y grows upward, so a lower
        // table has a smaller value.
        seen.foundationY = session->App().Game()->Engine().FoundationCells().front()->Position().y;
        const Json score = Control(Ok({{"cmd", "ui"}}), "HudWindow/Top/PortraitLabels/Score/Value");
        if (score.is_object())
            seen.countersTop = score["rect"][1].get<double>();
        session.reset();
        return seen;
    };
    const Seen plain = look({});
    // The second number is the top border in pixels. On the screen of 1920 it takes 192 / 1920 =
    // 0.1, which is the difference expected between the two shares.
    const Seen notched = look({"--safe-area", "0,192,0,0"});
    ASSERT_GE(plain.share, 0);
    EXPECT_GT(plain.share, 0) << "the counters row is kept clear even without a notch";
    EXPECT_NEAR(notched.share - plain.share, 0.1, 1e-6) << "192 of 1920 pixels";
    EXPECT_LT(notched.foundationY, plain.foundationY - 0.1f) << "the top row moved down";
    ASSERT_GE(plain.countersTop, 0);
    // Rectangles count down from the top, so moving down makes this value larger, while the same
    // move makes the foundation's y smaller.
    EXPECT_NEAR(notched.countersTop - plain.countersTop, 192, 1) << "the counters moved below the notch";
}

// The HUD through the driver: its buttons reach the game, the state answer reads its labels, and the
// first-launch question leads to the first deal.
TEST_F(CliTest, HudButtonsDriveTheGameAndTheStateReadsTheLabels)
{
    Start();
    DealAndSettle();
    Json state = State();
    // The labels are text and the state's own figures are numbers, hence the conversion.
    EXPECT_EQ(state["hud"]["score"], std::to_string(state["score"].get<int>()));
    EXPECT_EQ(state["hud"]["moves"], "0");
    EXPECT_EQ(state["hud"]["panel"], "bottom");
    EXPECT_EQ(state["hud"]["panelShown"], true);

    Ok({{"cmd", "ui"}, {"click", "HudWindow/BottomPanel/Buttons/Hint"}});
    state = State();
    // Finding the text at position 0 means "starts with". The total after it depends on the random
    // deal and is left open.
    EXPECT_EQ(state["hint"].get<std::string>().rfind("HINT 1 OF ", 0), 0u) << state["hint"];
    EXPECT_EQ(state["hud"]["hint"], state["hint"]);

    // A move, then the undo button takes it back.
    Ok({{"cmd", "settle"}});
    const int before = State()["undo"];
    bool anyMove = false;
    // The deal is random, so no move is known beforehand. The last card of each column is tapped
    // in turn until one answers that it moved, and an answer without that field counts as no move.
    for (int column = 0; column < 10 && !anyMove; ++column) {
        const Json pile = Pile(State(), "Tableau", column);
        const Json top = pile["cards"].back();
        anyMove = Ok({{"cmd", "tap"}, {"card", top["id"]}}).value("moved", false);
    }
    ASSERT_TRUE(anyMove);
    Ok({{"cmd", "settle"}});
    ASSERT_EQ(State()["undo"], before + 1);
    EXPECT_EQ(State()["hud"]["moves"], "1");
    Ok({{"cmd", "ui"}, {"click", "HudWindow/BottomPanel/Buttons/Undo"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(State()["undo"], before);
    EXPECT_EQ(State()["redo"], 1);
    Ok({{"cmd", "ui"}, {"click", "HudWindow/BottomPanel/Buttons/Redo"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(State()["redo"], 0);
}

TEST_F(CliTest, FirstLaunchAsksOnceAndEitherAnswerDealsARandomGame)
{
    // Each answer gets its own launch with the flag set again, because answering clears it.
    for (const char* answer : {"Ok", "Cancel"}) {
        SCOPED_TRACE(answer);
        Start({"--set", "FirstLoad=true"});
        Ok({{"cmd", "settle"}});
        EXPECT_EQ(State()["state"], "Default") << "no game before the answer";
        // The question may come some time after the launch, so the clock is moved on before the
        // stack is read.
        Ok({{"cmd", "advance"}, {"seconds", 2}});
        const Json ui = Ok({{"cmd", "ui"}});
        ASSERT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
        EXPECT_EQ(Control(ui, "AlertWindow/Panel/Title")["text"], "Welcome to Spider!");
        Ok({{"cmd", "ui"}, {"click", std::string("AlertWindow/Panel/Buttons/") + answer}});
        Ok({{"cmd", "settle"}});
        // Wrapped in a string because comparing two char pointers would compare addresses, not
        // text.
        if (std::string(answer) == "Ok") {
            // "Yes" shows the rules first; the game is dealt once they are closed.
            EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), (std::vector<std::string>{"HudWindow", "RulesWindow"}));
            EXPECT_EQ(State()["state"], "Default");
            Ok({{"cmd", "ui"}, {"back", true}});
            Ok({{"cmd", "settle"}});
        }
        const Json state = State();
        EXPECT_EQ(state["state"], "Playing");
        EXPECT_EQ(state["dealType"], "Random");
        // The cleared flag is what keeps the question from being asked at the next launch.
        EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "FirstLoad"}})["value"], false);
        EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"});
        session.reset();
    }
}

TEST_F(CliTest, APhoneInLandscapeCarriesTheButtonsDownTheSide)
{
    Start({"--screen", "1920x1080"});
    DealAndSettle();
    const Json ui = Ok({{"cmd", "ui"}});
    EXPECT_TRUE(Control(ui, "HudWindow/BottomPanel/Buttons/Undo").is_null());
    // The same buttons exist under two panels, and the screen's shape decides which is listed. The
    // tests and scripts that click them need the path of the panel in use.
    const Json undo = Control(ui, "HudWindow/SidePanel/Buttons/Undo");
    ASSERT_TRUE(undo.is_object()) << ui.dump();
    // The button's left edge must lie past 1720 of the 1920 pixels.
    EXPECT_GT(undo["rect"][0].get<double>(), 1920 - 200) << "along the right edge";
    EXPECT_EQ(State()["hud"]["panel"], "side");
    // A tap on the free table slides it away, and a second one brings it back.
    Ok({{"cmd", "hub"}, {"op", "BackgroundClicked"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(State()["hud"]["panelShown"], false);
}

} // namespace
} // namespace Tindra::Spider::Testing
