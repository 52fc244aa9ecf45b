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

Json Control(const Json& answer, const std::string& path)
{
    for (const Json& window : answer["windows"])
        for (const Json& control : window["controls"])
            if (control["path"] == path)
                return control;
    return Json();
}

std::vector<std::string> Stack(const Json& answer)
{
    std::vector<std::string> names;
    for (const Json& window : answer["windows"])
        names.push_back(window["name"]);
    return names;
}

TEST_F(CliTest, UiListsTheStackAndTheBackKeyOpensTheQuitPrompt)
{
    Start();
    Ok({{"cmd", "settle"}});
    Json ui = Ok({{"cmd", "ui"}});
    EXPECT_EQ(Stack(ui), std::vector<std::string>{"HudWindow"});
    EXPECT_TRUE(ui["windows"][0]["opened"].get<bool>());

    ui = Ok({{"cmd", "ui"}, {"back", true}});
    EXPECT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    Ok({{"cmd", "settle"}});
    ui = Ok({{"cmd", "ui"}});
    EXPECT_TRUE(ui["windows"][1]["opened"].get<bool>());
    const Json yes = Control(ui, "AlertWindow/Panel/Buttons/Ok");
    ASSERT_TRUE(yes.is_object()) << ui.dump();
    EXPECT_EQ(yes["kind"], "button");
    EXPECT_EQ(yes["text"], "Yes");
    EXPECT_EQ(yes["interactable"], true);
    ASSERT_EQ(yes["rect"].size(), 4u);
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
    Json answer = Send({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Buttons/Ok"}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], "AlertWindow/Panel/Buttons/Ok is hidden: the window AlertWindow is not open");

    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    answer = Send({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Icon"}});
    EXPECT_EQ(answer["error"], "AlertWindow/Panel/Icon is hidden");
    answer = Send({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Body"}});
    EXPECT_EQ(answer["error"], "AlertWindow/Panel/Body takes no taps (it is a label)");
    answer = Send({{"cmd", "ui"}, {"click", "Nope/Ok"}});
    EXPECT_EQ(answer["error"], "there is no window \"Nope\" (windows: HudWindow, AlertWindow, WinWindow, DailyDealWindow)");

    const Json closed = Ok({{"cmd", "ui"}, {"click", "AlertWindow/Panel/Buttons/Cancel"}});
    EXPECT_EQ(Stack(closed), std::vector<std::string>{"HudWindow"});
    Ok({{"cmd", "settle"}});
    // Closed by "No": the game goes on and the quit prompt can be asked again.
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}, {"back", true}})), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    Ok({{"cmd", "ui"}, {"back", true}});
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"}) << "the back key closes the alert";
}

TEST_F(CliTest, UiOpenReachesAWindowByNameAndAnUnknownNameListsTheWindows)
{
    Start();
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}, {"open", "AlertWindow"}})), (std::vector<std::string>{"HudWindow", "AlertWindow"}));
    const Json answer = Send({{"cmd", "ui"}, {"open", "Nope"}});
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], "\"open\" names a window: HudWindow, AlertWindow, WinWindow, DailyDealWindow");
    EXPECT_EQ(Send({{"cmd", "ui"}, {"open", "AlertWindow"}, {"back", true}})["ok"], false);
}

TEST_F(CliTest, UiDragAndMalformedUiCommands)
{
    Start();
    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "ui"}, {"drag", {{"path", "AlertWindow/Panel/Body"}, {"dx", 0}, {"dy", 200}}}});
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), (std::vector<std::string>{"HudWindow", "AlertWindow"}))
        << "a drag on the panel is no tap on the backdrop";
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
    Ok({{"cmd", "events"}});
    const Host::Vec3 at = Host::Camera::Main().ScreenToWorldPoint({540.f, 40.f});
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
        EXPECT_EQ(command["shape"]["cmd"], command["cmd"]) << command.dump();
        EXPECT_FALSE(command["does"].get<std::string>().empty());
    }
    for (const char* name : {"state", "set", "get", "hub", "tap", "drag", "press", "move", "release", "advance",
                             "settle", "events", "restart", "kill", "ui", "help"})
        EXPECT_TRUE(names.count(name)) << name;

    EXPECT_EQ(Send({{"cmd", "hub"}, {"op", "Play"}, {"args", {"Randm"}}})["error"],
              "Play: argument 0 is not a value of its enumeration (valid: Random, Winning, Restart, DailyDeal)");
    EXPECT_EQ(Send({{"cmd", "tap"}, {"pile", {{"type", "Column"}}}})["error"],
              "\"Column\" is not a pile \"type\" (valid: Dealer, Foundation, Tableau, ExtraDeal)");
    const std::string setError = Send({{"cmd", "set"}, {"key", "OrientationType"}, {"value", "Sideways"}})["error"];
    EXPECT_NE(setError.find("(valid: "), std::string::npos) << setError;
    EXPECT_NE(Send({{"cmd", "bogus"}})["error"].get<std::string>().find("ui, help"), std::string::npos);
}

} // namespace
} // namespace Tindra::Spider::Testing

namespace Tindra::Spider::Testing {
namespace {

// The table keeps clear of a notch: the HUD hands the top border's share of the screen to the engine
// before the piles are first placed, and the piles sit lower by it.
TEST_F(CliTest, SafeAreaTopBorderMovesTheTableDown)
{
    auto foundationTop = [this](const std::vector<std::string>& args, std::vector<Json>* banner) {
        Start(args);
        const Json events = Ok({{"cmd", "events"}});
        for (const Json& event : events["events"])
            if (event["op"] == "ChangeBannerSize" && banner)
                banner->push_back(event["args"][0]);
        const float y = session->App().Game()->Engine().FoundationCells().front()->Position().y;
        session.reset();
        return y;
    };
    std::vector<Json> banner;
    const float plain = foundationTop({}, nullptr);
    const float notched = foundationTop({"--safe-area", "0,192,0,0"}, &banner);
    ASSERT_FALSE(banner.empty());
    EXPECT_NEAR(banner.front().get<double>(), 0.1, 1e-6) << "192 of 1920 pixels";
    EXPECT_LT(notched, plain - 0.1f) << "the top row moved down";
}

} // namespace
} // namespace Tindra::Spider::Testing
