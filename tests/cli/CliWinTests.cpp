// A whole game won through the driver's commands, in each suit mode.
#include "CliFixture.h"

#include "app/startup/ServiceManager.h"
#include "common/model/CardEnums.h"
#include "scoring/SpiderStatisticsManager.h"

namespace Tindra::Spider::Testing {
namespace {

class CliWinTest : public CliTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CliWinTest, TheWinningDealIsWonAndRecorded)
{
    const int suits = GetParam();
    Start();
    DealWinningDeal(suits);
    Json state = State();
    ASSERT_EQ(state["suits"], suits);
    ASSERT_EQ(state["dealType"], "Winning");

    // Four runs leave the feeding columns; the lone Kings wait for the stock.
    PlayWinningSteps(0, 48);
    state = State();
    ASSERT_EQ(state["state"], "Playing");
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(Pile(state, "Foundation", cell)["cards"].size(), 13u) << "cell " << cell;
    EXPECT_EQ(Pile(state, "Tableau", 4)["cards"].size(), 1u);
    EXPECT_EQ(Pile(state, "Tableau", 5)["cards"].size(), 1u);
    Ok({{"cmd", "events"}});

    PlayWinningSteps(48, WinningDeal().Steps().size());
    state = State();
    EXPECT_EQ(state["state"], "Win");
    EXPECT_EQ(state["timerRunning"], false);
    EXPECT_GT(state["score"].get<int>(), 0);
    bool winWindow = false;
    const Json events = Ok({{"cmd", "events"}});
    for (const Json& event : events["events"])
        winWindow = winWindow || event["op"] == "ShowWinWindow";
    EXPECT_TRUE(winWindow);

    // Recorded: the win count, and the statistics of this suit mode only.
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "WinCount"}})["value"], 1);
    const Spider::SpiderStatisticsManager* statistics = Common::ServiceManager::StatisticsManager();
    ASSERT_NE(statistics, nullptr);
    const auto mode = Common::SuitCountMode(suits);
    EXPECT_EQ(statistics->GetSuitStatistics(mode).TotalWins(), 1);
    EXPECT_EQ(statistics->GetTotalWins(), 1);

    Ok({{"cmd", "hub"}, {"op", "CloseWinWindow"}});
    EXPECT_EQ(State()["state"], "Idle");
}

INSTANTIATE_TEST_SUITE_P(SuitModes, CliWinTest, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Suits"; });

} // namespace
} // namespace Tindra::Spider::Testing
