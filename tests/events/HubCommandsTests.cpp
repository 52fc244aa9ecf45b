#include "support/RecordingReceivers.h"

#include "events/HubCommands.h"

#include <gtest/gtest.h>

using namespace Tindra::Common;
using Tindra::Testing::Journal;
using Tindra::Testing::WiredHub;

namespace {

using Traced = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::string AsArray(const std::vector<std::string>& args)
{
    std::string text = "[";
    for (size_t k = 0; k < args.size(); ++k)
        text += (k ? "," : "") + args[k];
    return text + "]";
}

} // namespace

// What the trace writes can be raised again by name and reaches the receivers with the same values, so a
// recorded session replays.
TEST(HubCommands, TracedOperationsReplayToTheSameDeliveries)
{
    WiredHub recorded;
    Traced traced;
    recorded.hub.SetTraceObserver(
        [&](const std::string& op, const std::vector<std::string>& args) { traced.emplace_back(op, args); });
    recorded.hub.ChangeScores(130);
    recorded.hub.Play(DealType::Restart);
    recorded.hub.Pause(true);
    recorded.hub.TimerUpdated(12.5f);
    recorded.hub.ChangeGameState(GameState::Win);
    recorded.hub.StartCheckTouchTime(15.0f);
    recorded.hub.ShowHintText({std::string("HINT_MOVE_TEXT"), 2, 0.5f, true});
    recorded.hub.ShowWinWindow({900, 61.25f, 80, SuitCountMode::FourSuit, DealType::Random, std::any(), std::any()});
    recorded.hub.ChangeOrientation(false);
    recorded.hub.GetDealType();

    WiredHub replayed;
    for (const auto& [op, args] : traced) {
        const HubCallResult result = HubCommands::Raise(replayed.hub, op, AsArray(args));
        EXPECT_TRUE(result.Ok) << op << ": " << result.Error;
    }
    EXPECT_EQ(replayed.log, recorded.log);
    const auto& p = replayed.hud.lastParameters;
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(std::any_cast<SuitCountMode>(p[3]), SuitCountMode::FourSuit); // typed as the HUD reads it
    EXPECT_EQ(std::any_cast<float>(p[1]), 61.25f);
}

TEST(HubCommands, AnswersTheDealTypeAndTakesEnumsByNumberToo)
{
    WiredHub wired;
    wired.engine.dealType = DealType::DailyDeal;
    const HubCallResult answer = HubCommands::Raise(wired.hub, "GetDealType", "");
    EXPECT_TRUE(answer.Ok);
    EXPECT_EQ(answer.AnswerJson, "\"DailyDeal\"");
    EXPECT_TRUE(HubCommands::Raise(wired.hub, "Play", "[2]").Ok);
    EXPECT_EQ(wired.log.back(), "engine.HandlePlay(Restart)");
}

TEST(HubCommands, BadInputRaisesNothing)
{
    struct Case
    {
        const char* op;
        const char* args;
    };
    const Case cases[] = {
        {"NoSuchOperation", "[]"},
        {"Play", "[\"Shuffle\"]"},            // not a deal type
        {"Play", "[7]"},                      // no deal type 7
        {"Play", "[]"},                       // missing argument
        {"Undo", "[1]"},                      // extra argument
        {"ChangeScores", "[1.5]"},            // not an integer
        {"ChangeScores", "[4294967296]"},     // beyond 32 bits
        {"Pause", "[1]"},                     // not a bool
        {"ChangeGameState", "[\"playing\"]"}, // names are case-sensitive
        {"TimerUpdated", "[\"12\"]"},
        {"ShowHintText", "[{\"a\":1}]"}, // an object is no hint argument
        {"ShowWinWindow", "[[1,2,3]]"},
        {"ShowWinWindow", "[[1,2.0,3,\"OneSuit\",\"Random\",{\"day\":1},null]]"},
        {"ChangeScores", "[1"},            // malformed JSON
        {"ChangeScores", "{\"score\":1}"}, // not an array
        {"PlayDailyDeal", "[]"},           // needs a real daily deal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.args);
        WiredHub wired;
        const HubCallResult result = HubCommands::Raise(wired.hub, c.op, c.args);
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Error.empty());
        EXPECT_TRUE(wired.log.empty());
    }
}
