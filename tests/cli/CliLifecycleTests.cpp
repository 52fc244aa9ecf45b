// Relaunching through the exit path (restart) and without it (kill), on the same data folder.
#include "CliFixture.h"

#include "app/startup/GameScene.h"
#include "app/startup/ServiceManager.h"
#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "host/Node.h"
#include "input/CardCreator.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SpiderCardEngine.h"

#include <algorithm>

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

TEST_P(CliRelaunchTest, AWinStillAnimatingIsRecordedOnlyByTheExitPath)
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
    EXPECT_EQ(statistics->FourSuits().TotalWins(), GetParam().exitPathRuns ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, CliRelaunchTest, ::testing::Values(Relaunch{"restart", true}, Relaunch{"kill", false}),
                         [](const auto& info) { return std::string(info.param.cmd); });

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

} // namespace
} // namespace Tindra::Spider::Testing
