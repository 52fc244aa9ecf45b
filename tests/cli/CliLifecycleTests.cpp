// Relaunching through the exit path (restart) and without it (kill), on the same data folder.
#include "CliFixture.h"

#include "app/startup/GameScene.h"
#include "app/startup/ServiceManager.h"
#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "daily/store/DailyDealManager.h"
#include "host/Node.h"
#include "input/CardCreator.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SpiderCardEngine.h"

#include <algorithm>
#include <filesystem>

namespace Tindra::Spider::Testing {
namespace {

std::vector<std::string> Ops(const Json& events)
{
    std::vector<std::string> ops;
    for (const Json& event : events)
        ops.push_back(event["op"]);
    return ops;
}

bool Contains(const std::vector<std::string>& ops, const std::string& op)
{
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

// The table as a player sees it: every pile's cards, the counters and the undo history's size.
Json Table(const Json& state)
{
    return Json{{"piles", state["piles"]}, {"score", state["score"]}, {"moves", state["moves"]},
                {"undo", state["undo"]},   {"suits", state["suits"]}, {"dealType", state["dealType"]}};
}

struct Relaunch
{
    const char* cmd;
    bool exitPathRuns;
    friend void PrintTo(const Relaunch& relaunch, std::ostream* out) { *out << relaunch.cmd; }
};

class CliRelaunchTest : public CliTest, public ::testing::WithParamInterface<Relaunch>
{
};

TEST_P(CliRelaunchTest, TheGameAndTheSettingsSurviveTheRelaunch)
{
    Start();
    DealWinningDeal(2);
    PlayWinningSteps(0, 8);
    Ok({{"cmd", "set"}, {"key", "CardFaceType"}, {"value", "Face_5"}});
    const Json before = State();
    ASSERT_EQ(before["moves"], 8);
    Ok({{"cmd", "events"}});

    Ok({{"cmd", GetParam().cmd}});
    const std::vector<std::string> ops = Ops(Ok({{"cmd", "events"}})["events"]);
    EXPECT_EQ(Contains(ops, "TrySaveStatistics"), GetParam().exitPathRuns);
    EXPECT_TRUE(Contains(ops, "StartPreviousGame")) << "the saved game was restored at UI ready";

    const Json after = State();
    EXPECT_EQ(after["state"], "Playing");
    EXPECT_EQ(Table(after), Table(before));
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "CardFaceType"}})["value"], "Face_5");

    // The restored game plays on.
    PlayWinningSteps(8, 12);
    EXPECT_EQ(State()["moves"], 12);
}

TEST_P(CliRelaunchTest, AWinStillAnimatingIsRecordedOnceEitherWay)
{
    Start();
    DealWinningDeal(4);
    PlayWinningSteps(0, 2);
    SpiderCardEngine& engine = session->App().Game()->Engine();
    engine.Win();
    ASSERT_TRUE(engine.NeedSaveStats());

    Ok({{"cmd", GetParam().cmd}});
    const Spider::SpiderStatisticsManager* statistics = Common::ServiceManager::StatisticsManager();
    ASSERT_NE(statistics, nullptr);
    // The exit path records it; after a crash the note the win left is recorded by the next launch.
    EXPECT_EQ(statistics->FourSuits().TotalWins(), 1);
    Ok({{"cmd", "restart"}});
    EXPECT_EQ(Common::ServiceManager::StatisticsManager()->FourSuits().TotalWins(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CliRelaunchTest, ::testing::Values(Relaunch{"restart", true}, Relaunch{"kill", false}),
                         [](const auto& info) { return std::string(info.param.cmd); });

// The time played after the last move comes back after the exit path (and after going to the background,
// which writes the same), while the position stays that of the last save: a redo is not saved by itself.
TEST_F(CliTest, TheExitPathKeepsTheTimePlayedButNotAnUnsavedRedo)
{
    Start();
    DealWinningDeal(2);
    PlayWinningSteps(0, 2);
    Ok({{"cmd", "hub"}, {"op", "Undo"}});
    Ok({{"cmd", "settle"}});
    const Json undone = State();
    Ok({{"cmd", "hub"}, {"op", "Redo"}});
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "advance"}, {"seconds", 30.0}});
    const double played = State()["time"].get<double>();
    ASSERT_GT(played, 30.0);

    session->App().OnApplicationPause(true);
    Ok({{"cmd", "kill"}});
    EXPECT_GE(State()["time"].get<double>(), played) << "written on going to the background";
    Ok({{"cmd", "advance"}, {"seconds", 20.0}});
    const double later = State()["time"].get<double>();

    Ok({{"cmd", "restart"}});
    const Json after = State();
    EXPECT_EQ(after["state"], "Playing");
    EXPECT_GE(after["time"].get<double>(), later) << "written on the exit path";
    EXPECT_LT(after["time"].get<double>(), later + 1.0);
    EXPECT_TRUE(Table(after) == Table(undone)) << "the position before the redo";
}

TEST_F(CliTest, KillDropsWhatWasNeverWritten)
{
    Start();
    DealWinningDeal(1);
    PlayWinningSteps(0, 3);
    const Json saved = State();
    // A drag still in the air when the app dies: the move was never made, so it was never saved.
    const int top = Pile(saved, "Tableau", 1)["cards"].back()["id"];
    const Host::Vec3 at = session->App().Game()->Cards().AllCards()[size_t(top)]->GetNode().Position();
    Ok({{"cmd", "press"}, {"x", at.x}, {"y", at.y}});
    Ok({{"cmd", "move"}, {"x", at.x + 1.0}, {"y", at.y - 1.0}});
    Ok({{"cmd", "move"}, {"x", at.x + 2.0}, {"y", at.y - 2.0}});
    SpiderCardEngine& engine = session->App().Game()->Engine();
    ASSERT_EQ(session->App().Game()->Cards().AllCards()[size_t(top)]->GetNode().Parent(), &engine.DragContainer())
        << "the card is being dragged";
    Ok({{"cmd", "kill"}});
    EXPECT_EQ(Table(State()), Table(saved));
}

// The app killed at a moment of the winning move or its animation: the win is neither lost nor counted
// twice, and the table comes back as the last completed save left it.
struct KillMoment
{
    const char* name;
    float secondsAfterTheWin; // game time run after the win was recognised, before the kill
    friend void PrintTo(const KillMoment& moment, std::ostream* out) { *out << moment.name; }
};

class CliKillAtTheWinTest : public CliTest, public ::testing::WithParamInterface<KillMoment>
{
};

TEST_P(CliKillAtTheWinTest, TheWinIsCountedExactlyOnce)
{
    Start();
    DealWinningDeal(2);
    const WinningDeal deal;
    PlayWinningSteps(0, deal.Steps().size() - 1);
    const WinningStep& last = deal.Steps().back();
    ASSERT_EQ(last.kind, WinningStep::Kind::Drag);
    Ok({{"cmd", "drag"}, {"card", last.cardId}, {"to", PileRef("Tableau", last.column)}});
    // Run frames until the last run has gone home and the win is recognised.
    for (int frame = 0; frame < 600 && State()["state"] != "PlayWinAnimation"; ++frame)
        Ok({{"cmd", "advance"}, {"seconds", 1.0 / 60.0}});
    ASSERT_EQ(State()["state"], "PlayWinAnimation");
    if (GetParam().secondsAfterTheWin > 0)
        Ok({{"cmd", "advance"}, {"seconds", GetParam().secondsAfterTheWin}});
    const Json before = State();
    ASSERT_EQ(before["state"], "PlayWinAnimation") << "the kill lands while the cards still fly";

    Ok({{"cmd", "kill"}});
    const Spider::SpiderStatisticsManager* statistics = Common::ServiceManager::StatisticsManager();
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->TwoSuits().TotalWins(), 1);
    EXPECT_EQ(statistics->GetTotalWins(), 1);
    EXPECT_EQ(statistics->TwoSuits().TotalLosses(), 0);
    // The figures include the win bonus, as the animation's end would have recorded them.
    EXPECT_GE(statistics->TwoSuits().HighScore(), before["score"].get<int>());
    EXPECT_EQ(statistics->TwoSuits().LeastMoves(), before["moves"].get<int>());
    // The won game was deleted with the win: nothing to restore, the table waits for a deal.
    EXPECT_NE(State()["state"], "Playing");

    // A new game after the relaunch is no abandoned game, and later launches count nothing again.
    DealAndSettle();
    Ok({{"cmd", "kill"}});
    Ok({{"cmd", "restart"}});
    statistics = Common::ServiceManager::StatisticsManager();
    EXPECT_EQ(statistics->TwoSuits().TotalWins(), 1);
    EXPECT_EQ(statistics->TwoSuits().TotalLosses(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, CliKillAtTheWinTest,
                         ::testing::Values(KillMoment{"RightAfterTheWinningMove", 0.0f},
                                           KillMoment{"AfterTheBonusMidAnimation", 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill at any frame of an action and its animation: the relaunch shows the table either before the action
// or after it, never a mix, and the restored game plays on.
struct KillDuring
{
    const char* name;
    Json command;    // sent after steps 0-2 of the winning deal
    size_t nextStep; // the winning deal's next step once the action is done
    friend void PrintTo(const KillDuring& during, std::ostream* out) { *out << during.name; }
};

class CliKillDuringTest : public CliTest, public ::testing::WithParamInterface<KillDuring>
{
  protected:
    void PlayToTheAction()
    {
        Start();
        DealWinningDeal(1);
        PlayWinningSteps(0, 3);
    }
};

TEST_P(CliKillDuringTest, RestoresOneWholeSave)
{
    Json before, after;
    PlayToTheAction();
    before = Table(State());
    Ok(GetParam().command);
    ASSERT_TRUE(Ok({{"cmd", "settle"}})["settled"].get<bool>());
    after = Table(State());
    ASSERT_NE(after, before);

    for (const int frames : {0, 1, 2, 3, 5, 8, 13, 21}) {
        SCOPED_TRACE(std::to_string(frames) + " frames after the action");
        PlayToTheAction();
        Ok(GetParam().command);
        Ok({{"cmd", "advance"}, {"seconds", frames / 60.0}});
        Ok({{"cmd", "kill"}});
        const Json restored = Table(State());
        EXPECT_TRUE(restored == before || restored == after) << restored.dump();
        // The restored game plays on: the winning deal's next step from whichever save came back.
        const size_t next = restored == after ? GetParam().nextStep : 3;
        const int moves = State()["moves"].get<int>();
        PlayWinningSteps(next, next + 1);
        EXPECT_EQ(State()["moves"].get<int>(), moves + 1);
    }
}

// A tap sends the card flying to its place (a drag dropped on the spot would land at once).
INSTANTIATE_TEST_SUITE_P(
    Actions, CliKillDuringTest,
    ::testing::Values(KillDuring{"TapMove", Json{{"cmd", "tap"}, {"card", WinningDeal().Steps()[3].cardId}}, 4},
                      KillDuring{"Undo", Json{{"cmd", "hub"}, {"op", "Undo"}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A new deal asked for mid-game counts the game as lost at once; an app killed while the new deal is still
// being dealt must not bring that game back, or it could be lost (or won) a second time.
TEST_F(CliTest, KillDuringANewDealNeverBringsBackTheAbandonedGame)
{
    Start({"--set", "SuitsCountsMode=2"});
    DealWinningDeal(2);
    PlayWinningSteps(0, 3);
    Ok({{"cmd", "hub"}, {"op", "Play"}, {"args", {"Random"}}});
    Ok({{"cmd", "advance"}, {"seconds", 0.2}});
    ASSERT_EQ(State()["state"], "Dealing");
    ASSERT_EQ(Common::ServiceManager::StatisticsManager()->TwoSuits().TotalLosses(), 1);

    Ok({{"cmd", "kill"}});
    const Json state = State();
    EXPECT_NE(state["state"], "Playing");
    EXPECT_EQ(state["moves"], 0);
    DealAndSettle();
    Ok({{"cmd", "restart"}});
    EXPECT_EQ(Common::ServiceManager::StatisticsManager()->TwoSuits().TotalLosses(), 1);
}

// Every game the game saves comes back, also the first one on a fresh data folder, where no deal order is
// stored yet, and a bare daily deal when no day has been played (there is no day to deal, so it is a
// random game). A move after the deal makes the restored table more than the deal's starting position.
struct FirstDeal
{
    const char* dealType;
    const char* playedAs;
    friend void PrintTo(const FirstDeal& deal, std::ostream* out) { *out << deal.dealType; }
};

class CliFirstDealTest : public CliTest, public ::testing::WithParamInterface<FirstDeal>
{
};

TEST_P(CliFirstDealTest, TheFirstGameOnAFreshFolderComesBackAfterARelaunch)
{
    Start();
    DealAndSettle(GetParam().dealType);
    const Json dealt = State();
    ASSERT_EQ(dealt["dealType"], GetParam().playedAs);
    const Json column = Pile(dealt, "Tableau", 0);
    Ok({{"cmd", "tap"}, {"card", column["cards"].back()["id"]}});
    Ok({{"cmd", "settle"}});
    const Json before = State();

    Ok({{"cmd", "kill"}});
    Ok({{"cmd", "restart"}});
    const Json after = State();
    EXPECT_EQ(after["state"], "Playing");
    EXPECT_EQ(Table(after), Table(before));
    for (const auto& entry : std::filesystem::directory_iterator(session->DataFolder()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos)
            << "a saved game was refused: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Kinds, CliFirstDealTest,
                         ::testing::Values(FirstDeal{"Restart", "Random"}, FirstDeal{"DailyDeal", "Random"},
                                           FirstDeal{"Winning", "Winning"}),
                         [](const auto& info) { return std::string(info.param.dealType); });

// The daily deal store starts with the game: the fill up to the day --today fixes is on disk at once, and a
// relaunch on the same day finds every deal there and adds none.
TEST_F(CliTest, TheDailyDealsAreFilledAtLaunchUpToTheFixedDay)
{
    using namespace std::chrono;
    const Klondike::CalendarDate today = 2024y / March / 7d;
    Start({"--today", "2024-03-07"});
    ASSERT_TRUE(Klondike::DailyDealManager::Instantiated());
    const Klondike::DailyDealManager& store = Klondike::DailyDealManager::Instance();
    EXPECT_EQ(store.StartFill().DealsMade, 1001);
    EXPECT_TRUE(store.HasDailyDealPuzzle(today));
    EXPECT_FALSE(store.HasDailyDealPuzzle(Klondike::CalendarDate{sys_days{today} + days{1}}));
    const Klondike::SpiderDailyData todaysDeal = store.GetDailyDealPuzzle(today);

    Ok({{"cmd", "kill"}});
    const Klondike::DailyDealManager& next = Klondike::DailyDealManager::Instance();
    EXPECT_EQ(next.StartFill().DaysExamined, 1);
    EXPECT_EQ(next.StartFill().DealsMade, 0);
    EXPECT_EQ(next.DealsCount(), 1001u);
    EXPECT_EQ(next.GetDailyDealPuzzle(today), todaysDeal) << "the same day deals the same game";
}

} // namespace
} // namespace Tindra::Spider::Testing
