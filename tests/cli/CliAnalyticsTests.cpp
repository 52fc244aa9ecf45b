// The game's own analytics reports, raised by the real engine where they happen and written by the local
// SDK stand-in into "analytics.log": deals, abandoned games and a daily deal's win, with their parameters.
#include "CliFixture.h"

#include "events/Communicator.h"
#include "app/startup/ServiceManager.h"
#include "common/model/DailyDeal.h"
#include "daily/store/DailyDealManager.h"
#include "platform/LeaderboardsManager.h"
#include "platform/OstrelAnalytics.h"
#include "scoring/SpiderStatisticsManager.h"

#include <fstream>
#include <sstream>

namespace Tindra::Spider::Testing {
namespace {

class CliAnalyticsTest : public CliTest
{
  protected:
    // The "Game" events logged since the last call, as {"event", "parameters"} pairs.
    Json NewGameEvents()
    {
        std::ifstream in(Host::SaveFiles::DataFolder() / Common::OstrelAnalytics::LogFileName);
        std::vector<Json> lines;
        for (std::string line; std::getline(in, line);) {
            Json parsed = Json::parse(line, nullptr, false);
            EXPECT_TRUE(parsed.is_object()) << line;
            lines.push_back(std::move(parsed));
        }
        Json events = Json::array();
        for (size_t i = _seen; i < lines.size(); ++i) {
            const std::string name = lines[i].value("event", "");
            if (name == "Random_Game_Start" || name == "Game_Replay" || name == "Game_Loss" ||
                name == "Random_Game_Win" || name == "DailyDeal_Game_Win")
                events.push_back(Json::array({name, lines[i].value("parameters", "")}));
        }
        _seen = lines.size();
        return events;
    }

    // Whether any line of the log names the event.
    bool Logged(const std::string& name) const
    {
        std::ifstream in(Host::SaveFiles::DataFolder() / Common::OstrelAnalytics::LogFileName);
        for (std::string line; std::getline(in, line);)
            if (Json::parse(line, nullptr, false).value("event", "") == name)
                return true;
        return false;
    }

    size_t _seen = 0;
};

TEST_F(CliAnalyticsTest, DealsAndAbandonedGamesAreLoggedWithTheirSuitCount)
{
    Start({"--set", "SuitsCountsMode=4"});
    DealAndSettle("Random");
    EXPECT_EQ(NewGameEvents(), Json::parse(R"([["Random_Game_Start", "{\"SuitsCount\":\"FourSuit\"}"]])"));

    // A restart while the game is played: the game counts as lost, then the replay.
    DealAndSettle("Restart");
    EXPECT_EQ(NewGameEvents(), Json::parse(R"([["Game_Loss", "{\"SuitsCount\":\"FourSuit\"}"],
                                               ["Game_Replay", "{\"SuitsCount\":\"FourSuit\"}"]])"));

    // The suit count of the abandoned game, not of the next one.
    Ok({{"cmd", "set"}, {"key", "SuitsCountsMode"}, {"value", 1}});
    DealAndSettle("Random");
    EXPECT_EQ(NewGameEvents(), Json::parse(R"([["Game_Loss", "{\"SuitsCount\":\"FourSuit\"}"],
                                               ["Random_Game_Start", "{\"SuitsCount\":\"OneSuit\"}"]])"));
    EXPECT_EQ(Common::ServiceManager::StatisticsManager()->FourSuits().TotalLosses(), 2);
}

TEST_F(CliAnalyticsTest, ADailyDealWonIsLoggedWithItsDateAndStoredForItsDay)
{
    Start({"--today", "2024-03-07"});
    const Klondike::CalendarDate day{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5)};
    const Klondike::DailyDeal deal(day, 0, 31, Klondike::SpiderDailyData{2, WinningDeal().Order()});
    ASSERT_NE(Common::Communicator::Instance(), nullptr);
    Common::Communicator::Instance()->PlayDailyDeal(deal);
    ASSERT_TRUE(Ok({{"cmd", "settle"}})["settled"].get<bool>());
    ASSERT_EQ(State()["suits"], 2);
    NewGameEvents();

    PlayWinningSteps(0, WinningDeal().Steps().size());
    const Json state = State();
    ASSERT_EQ(state["state"], "Win");
    EXPECT_EQ(NewGameEvents(),
              Json::parse(R"([["DailyDeal_Game_Win", "{\"Date\":\"20240305\",\"SuitsCount\":\"TwoSuit\"}"]])"));

    const std::optional<Klondike::WinLevelResults> results =
        Klondike::DailyDealManager::Instance().GetWinLevelResults(day);
    ASSERT_TRUE(results.has_value());
    EXPECT_EQ(results->Score, state["score"].get<int>());
    EXPECT_EQ(results->Moves, state["moves"].get<int>());
    EXPECT_EQ(Common::ServiceManager::StatisticsManager()->TwoSuits().TotalWins(), 1);
    // The statistics fed the local social front, whose first unlock is an analytics event of its own.
    ASSERT_NE(Common::ServiceManager::LeaderboardsManager(), nullptr);
    EXPECT_EQ(Common::ServiceManager::LeaderboardsManager()->Best("Two Suits Wins"), 1);
    EXPECT_EQ(Common::ServiceManager::LeaderboardsManager()->Best("Two Suits Score"), state["score"].get<int>());
    EXPECT_TRUE(Logged("First Win"));

    // The results are in the settings file: a crash right now keeps them.
    Ok({{"cmd", "kill"}});
    EXPECT_TRUE(Klondike::DailyDealManager::Instance().IsDailyDealPuzzlePassed(day));
}

} // namespace
} // namespace Tindra::Spider::Testing
