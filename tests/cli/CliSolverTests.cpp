// The solver through the headless driver: solve answers with a line of ordinary commands that wins when
// sent in order, the verdict shows in the state, and deal codes name deals across a relaunch.
#include "cli/CliFixture.h"

namespace Tindra::Spider::Testing {
namespace {

// The piles' cards, without the counters: what a code must reproduce.
Json Cards(const Json& state)
{
    Json piles = Json::array();
    for (const Json& pile : state["piles"])
        piles.push_back(pile["cards"]);
    return piles;
}

TEST_F(CliTest, SolveAnswersAWinningLineOfOrdinaryCommandsThatWinsWhenSentInOrder)
{
    Start({"--set", "SuitsCountsMode=1"});
    DealAndSettle();
    EXPECT_EQ(State()["verdict"], nullptr);

    const Json answer = Ok({{"cmd", "solve"}, {"seconds", 30}});
    ASSERT_EQ(answer["verdict"], "winnable");
    EXPECT_GT(answer["nodes"].get<int>(), 0);
    const Json verdict = State()["verdict"];
    EXPECT_EQ(verdict["verdict"], "winnable");
    EXPECT_EQ(verdict["current"], true);
    EXPECT_EQ(Ok({{"cmd", "smart-hint"}})["move"], answer["line"][0]);

    // Two moves along the line, then back to the deal: the last position proved winnable.
    Ok(answer["line"][0]);
    Ok(answer["line"][1]);
    EXPECT_EQ(State()["verdict"]["current"], false);
    EXPECT_EQ(Ok({{"cmd", "rewind"}})["undos"], 2);
    EXPECT_EQ(State()["verdict"]["current"], true) << "the rewind ends on the position the verdict is about";

    for (const Json& command : answer["line"]) {
        ASSERT_TRUE(command["cmd"] == "tap" || command["cmd"] == "drag") << command.dump();
        Ok(command);
    }
    Ok({{"cmd", "settle"}});
    const Json state = State();
    EXPECT_EQ(state["state"], "Win");
    EXPECT_EQ(state["verdict"]["current"], false) << "the verdict was about the deal, not the won table";

    EXPECT_EQ(Send(Json{{"cmd", "solve"}, {"seconds", 0}})["ok"], false);
    EXPECT_EQ(Send(Json{{"cmd", "solve"}})["ok"], false) << "a won table is no game in play";
}

TEST_F(CliTest, ADealCodeReplaysItsDealAndSurvivesARelaunch)
{
    Start({"--set", "SuitsCountsMode=2"});
    DealAndSettle();
    const std::string code = Ok({{"cmd", "deal-code"}})["code"];
    EXPECT_EQ(code.substr(0, 2), "2-");
    const Json dealt = State();
    EXPECT_EQ(dealt["dealCode"], code);

    Ok({{"cmd", "restart"}});
    EXPECT_EQ(Ok({{"cmd", "deal-code"}})["code"], code) << "the code is kept with the saved game";

    // Another deal in four suits, then the code: the same cards in the same places, in two suits again.
    Ok({{"cmd", "set"}, {"key", "SuitsCountsMode"}, {"value", 4}});
    DealAndSettle();
    ASSERT_NE(State()["dealCode"], code);
    Ok({{"cmd", "play-code"}, {"code", code}});
    Ok({{"cmd", "settle"}});
    const Json replayed = State();
    EXPECT_EQ(replayed["suits"], 2);
    EXPECT_EQ(replayed["dealCode"], code);
    EXPECT_EQ(Cards(replayed), Cards(dealt));

    for (const char* bad : {"", "2-", "3-0000ABCD", "2_0000ABCD", "2-0000ABCG", "2-0000ABCDE", "two"}) {
        const Json refused = Send(Json{{"cmd", "play-code"}, {"code", bad}});
        EXPECT_EQ(refused["ok"], false) << bad;
        EXPECT_NE(refused.value("error", "").find("not a deal code"), std::string::npos) << refused.dump();
    }
    EXPECT_EQ(State()["dealCode"], code) << "a refused code changes nothing";
}

} // namespace
} // namespace Tindra::Spider::Testing
