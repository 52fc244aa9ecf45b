// The win window through the driver: a won game opens it with its figures, and every way of closing it
// (done, the back key, a tap on the backdrop) ends in a new random deal.
#include "CliFixture.h"

#include "app/startup/ServiceManager.h"
#include "host/Camera.h"
#include "platform/AchievementsManager.h"
#include "platform/Browser.h"

#include <algorithm>

namespace Tindra::Spider::Testing {
namespace {

// Looks through every listed window and returns the text of the first control with this path. A
// control without a text gives an empty string, while one that is not listed gives "<not shown>",
// so the tests can tell an empty label from a hidden one.
std::string TextOf(const Json& ui, const std::string& path)
{
    for (const Json& window : ui["windows"])
        for (const Json& control : window["controls"])
            if (control["path"] == path)
                return control.value("text", "");
    return "<not shown>";
}

enum class CloseWay
{
    Done,
    BackKey,
    Backdrop
};

// Joins the driver's fixture with a parameter, so each way of closing runs as a test of its own
// with a fresh launch.
class CliWinWindowClose : public CliTest, public ::testing::WithParamInterface<CloseWay>
{
};

TEST_P(CliWinWindowClose, EveryWayOfClosingDealsANewRandomGame)
{
    Start();
    DealAndSettle();
    // The window is opened by the event alone, with made-up figures, while the game behind it is
    // still in play. That is why the state can still read "Playing" further down. The time is in
    // seconds: 95.5 is one minute and 35 seconds, shown as 01:35 with the fraction dropped.
    Ok({{"cmd", "hub"}, {"op", "ShowWinWindow"}, {"args", {{1234, 95.5, 140, "TwoSuit", "Random", nullptr, nullptr}}}});
    Ok({{"cmd", "settle"}});
    Json ui = Ok({{"cmd", "ui"}});
    ASSERT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "WinWindow"}));
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Frame/Grid/Score/Current"), "1234");
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Frame/Grid/Time/Current"), "01:35");
    // Empties the log, so the list built below holds just what the closing raised.
    Ok({{"cmd", "events"}});

    switch (GetParam()) {
    case CloseWay::Done:
        Ok({{"cmd", "ui"}, {"click", "WinWindow/Panel/Buttons/Done"}});
        break;
    case CloseWay::BackKey:
        Ok({{"cmd", "ui"}, {"back", true}});
        break;
    case CloseWay::Backdrop: {
        // Above the panel, which stands on the bottom edge in portrait.
        const Host::Vec3 at = Host::Camera::Main().ScreenToWorldPoint({540.f, 1880.f});
        // The point's y counts up from the bottom edge, so 1880 of 1920 is 40 pixels below the
        // top, clear of the panel.
        Ok({{"cmd", "press"}, {"x", at.x}, {"y", at.y}});
        Ok({{"cmd", "release"}, {"x", at.x}, {"y", at.y}});
        break;
    }
    }
    // This has to be read before the settle. Afterwards the new deal is on the table and all three
    // ways show "Playing".
    EXPECT_EQ(State()["state"], GetParam() == CloseWay::Done ? "Idle" : "Playing")
        << "done lets the table go idle at once; the deal waits for the end of the slide";
    Ok({{"cmd", "settle"}});

    std::vector<std::string> ops;
    const Json events = Ok({{"cmd", "events"}});
    // Keeps the two kinds of event that matter, in order. The deal type is written as JSON, quotes
    // included, so a random deal reads Play "Random".
    for (const Json& event : events["events"])
        if (event["op"] == "CloseWinWindow" || event["op"] == "Play")
            ops.push_back(event["op"].get<std::string>() +
                          (event["op"] == "Play" ? " " + event["args"][0].dump() : ""));
    const std::vector<std::string> once{"CloseWinWindow", "Play \"Random\""};
    const std::vector<std::string> twice{"CloseWinWindow", "CloseWinWindow", "Play \"Random\""};
    // The done button raises the close event once more than the other ways. In all three the deal
    // comes last and comes once, so a second Play here would mean that a game was dealt twice.
    EXPECT_EQ(ops, GetParam() == CloseWay::Done ? twice : once);
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"});
    const Json state = State();
    EXPECT_EQ(state["state"], "Playing");
    EXPECT_EQ(state["dealType"], "Random");
    EXPECT_EQ(state["moves"], 0);
}

// The last argument turns each value into the end of the test's name. GoogleTest wants these names
// unique and made of plain letters and digits, so a new way of closing needs its own case here.
INSTANTIATE_TEST_SUITE_P(Ways, CliWinWindowClose,
                         ::testing::Values(CloseWay::Done, CloseWay::BackKey, CloseWay::Backdrop),
                         [](const auto& info) {
                             switch (info.param) {
                             case CloseWay::Done:
                                 return std::string("Done");
                             case CloseWay::BackKey:
                                 return std::string("BackKey");
                             case CloseWay::Backdrop:
                                 return std::string("Backdrop");
                             }
                             return std::string();
                         });

// Here the game is really won, by playing the known steps of the winning deal, so the window's
// figures can be held against the state instead of against made-up ones.
TEST_F(CliTest, AWonGameShowsItsFiguresAsTheFirstBestsAndDoneLeadsToTheNextDeal)
{
    Start();
    DealWinningDeal(1);
    PlayWinningSteps(0, WinningDeal().Steps().size());
    Ok({{"cmd", "settle"}});
    // Taken while the won table still stands, because the next deal sets the moves back to 0.
    const Json won = State();
    ASSERT_EQ(won["state"], "Win");
    const Json ui = Ok({{"cmd", "ui"}});
    ASSERT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "WinWindow"}));
    const std::string score = std::to_string(won["score"].get<int>());
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Frame/Grid/Score/Current"), score);
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Frame/Grid/Moves/Current"), std::to_string(won["moves"].get<int>()));
    // The first win of the mode: no best yet, so this game's figures stand as the bests.
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Frame/Grid/Score/Best"), score);
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Frame/Grid/Moves/Best"),
              TextOf(ui, "WinWindow/Panel/Frame/Grid/Moves/Current"));
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/SuitMode"), "One Suit");
    // The date belongs to daily deals, and this one is of the "Winning" type, so the line must not
    // be listed at all.
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/DailyInfo/Date"), "<not shown>");

    Ok({{"cmd", "ui"}, {"click", "WinWindow/Panel/Buttons/Done"}});
    Ok({{"cmd", "settle"}});
    const Json next = State();
    EXPECT_EQ(next["state"], "Playing");
    EXPECT_EQ(next["dealType"], "Random");
    EXPECT_EQ(next["moves"], 0);
    EXPECT_EQ(Pile(next, "Foundation", 0)["cards"].size(), 0u) << "the won runs went back into a new deal";
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"});
}

TEST_F(CliTest, ShareCopiesTheResultAndSaysSoOnScreen)
{
    Start();
    DealAndSettle();
    Ok({{"cmd", "hub"}, {"op", "ShowWinWindow"}, {"args", {{2100, 61.0, 99, "OneSuit", "Random", nullptr, nullptr}}}});
    Ok({{"cmd", "settle"}});
    // The note has to be absent first, or finding it after the click would prove nothing.
    EXPECT_EQ(TextOf(Ok({{"cmd", "ui"}}), "WinWindow/Panel/Note"), "<not shown>");
    const Json ui = Ok({{"cmd", "ui"}, {"click", "WinWindow/Panel/Buttons/Share"}});
    EXPECT_EQ(TextOf(ui, "WinWindow/Panel/Note"), "Copied to the clipboard: paste it to share.");
    const Common::Browser* browser = Common::ServiceManager::Browser();
    ASSERT_NE(browser, nullptr);
    // One click shares one text. The 61.0 seconds passed above must appear in it as 01:01, next to
    // the 2100 points.
    ASSERT_EQ(browser->SharedTexts().size(), 1u);
    const std::string& text = browser->SharedTexts().back();
    EXPECT_NE(text.find("in 01:01 with 2100 points"), std::string::npos) << text;
    EXPECT_TRUE(Common::ServiceManager::AchievementsManager()->IsUnlocked("Share the Fun"));
    // The note goes away by itself: three seconds later it is no longer listed, though the window
    // stays.
    Ok({{"cmd", "advance"}, {"seconds", 3}});
    EXPECT_EQ(TextOf(Ok({{"cmd", "ui"}}), "WinWindow/Panel/Note"), "<not shown>");
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), (std::vector<std::string>{"HudWindow", "WinWindow"}))
        << "sharing keeps it open";
}

} // namespace
} // namespace Tindra::Spider::Testing
