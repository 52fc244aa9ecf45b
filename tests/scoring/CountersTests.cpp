// The score and the move counter: bounds, and which writes are announced to the engine and the HUD.
#include "HubJournal.h"

#include "scoring/MovesCount.h"
#include "scoring/ScoreSystem.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::MovesCount;
using Common::ScoreSystem;

// Drives the score and the move counter through a real hub and compares the journal of what its
// receivers heard with the expected lines. Tests declare a JournalHub and pass its hub's address
// to the counter, so the hub is built first and destroyed last. The score table plays a lambda on
// a new ScoreSystem, then checks both the stored value and the HUD's lines. One test leaves the
// hub out and sets the shared Communicator instance instead, which has to be cleared again before
// the local hub goes away.
TEST(ScoreSystemTest, ScoreReachesTheEngineFirstThenTheHud)
{
    JournalHub wired;
    ScoreSystem score(&wired.hub);
    score.Reset();
    score.AddScore(120);
    EXPECT_EQ(wired.journal, (Journal{"engine.HandleChangeScores(0)", "hud.HandleScoreValueChanged(0)",
                                      "engine.HandleChangeScores(120)", "hud.HandleScoreValueChanged(120)"}));
}

// One row of the table. `play` receives a ScoreSystem that nobody has reset yet, so the lambdas
// call Reset() themselves, and its 0 opens their lists of announcements.
struct ScoreCase
{
    const char* name;
    std::function<void(ScoreSystem&)> play;
    int expectedScore;
    std::vector<int> expectedAnnouncements; // as the HUD hears them
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ScoreCase; otherwise a failure prints the struct's raw bytes.
void PrintTo(const ScoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScoreWrites : public ::testing::TestWithParam<ScoreCase>
{
};

TEST_P(ScoreWrites, KeepsTheBoundAndAnnouncesVisibleChanges)
{
    const ScoreCase& c = GetParam();
    JournalHub wired;
    ScoreSystem score(&wired.hub);
    c.play(score);

    EXPECT_EQ(score.Score(), c.expectedScore);
    std::vector<std::string> expected;
    // Rebuilds the journal's text from the numbers: {0, 3, 0} becomes three HUD lines. Engine
    // lines are filtered out below, so these cases say nothing about the engine.
    for (int value : c.expectedAnnouncements)
        expected.push_back("hud.HandleScoreValueChanged(" + std::to_string(value) + ")");
    EXPECT_EQ(wired.Lines("hud."), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreWrites,
    ::testing::Values(ScoreCase{"FirstResetAnnouncesZero", [](ScoreSystem& s) { s.Reset(); }, 0, {0}},
                      ScoreCase{"SecondResetAtZeroStillAnnounces",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    // Reset() announces even when the score is already 0, unlike
                                    // SetScore(), which keeps quiet about an equal value.
                                    s.Reset();
                                },
                                0,
                                {0, 0}},
                      ScoreCase{"PenaltyBeyondTheScoreStopsAtZero",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    s.AddScore(3);
                                    // 3 - 5 would be -2; the score stops at 0, and since 3 became
                                    // 0 the HUD hears it.
                                    s.Penalty(5);
                                },
                                0,
                                {0, 3, 0}},
                      ScoreCase{"StockUndoAtTheStartStaysAtZeroSilently",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    // 0 - 100 is held at 0, which equals the stored score, so
                                    // there is no second line.
                                    s.Penalty(100);
                                },
                                0,
                                {0}},
                      ScoreCase{"NegativeWriteBecomesZero",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    s.AddScore(10);
                                    s.SetScore(-50);
                                },
                                0,
                                {0, 10, 0}},
                      ScoreCase{"UnchangedWritesAreSilent",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    s.AddScore(130);
                                    s.SetScore(130);
                                    s.AddScore(0);
                                },
                                130,
                                {0, 130}},
                      ScoreCase{"RestoreResetsThenWritesTheSavedScore",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    s.AddScore(40);
                                    s.Reset();
                                    // The HUD hears the 0 between the old 40 and the restored 250,
                                    // because Reset() announces by itself.
                                    s.SetScore(250);
                                },
                                250,
                                {0, 40, 0, 250}},
                      ScoreCase{"UndoOfARunCompletingMove",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    s.AddScore(10 + 130);
                                    s.Penalty(5);
                                    s.Penalty(10);
                                    // 140 - 5 = 135, then 125, then 125 - 130 = -5, which is held
                                    // at 0.
                                    s.Penalty(130);
                                },
                                0,
                                {0, 140, 135, 125, 0}},
                      ScoreCase{"HugeBonusSaturatesInsteadOfWrapping",
                                [](ScoreSystem& s) {
                                    s.Reset();
                                    s.SetScore(INT_MAX - 5);
                                    // INT_MAX - 5 + 10000 does not fit an int, so the sum has to
                                    // be bounded without overflowing on the way.
                                    s.AddScore(10000);
                                },
                                INT_MAX,
                                {0, INT_MAX - 5, INT_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScoreSystemTest, ReceiversReadTheAnnouncedScore)
{
    JournalHub wired;
    ScoreSystem score(&wired.hub);
    score.Reset();
    int seen = -1;
    // Reads the score back instead of using the argument: 60 proves that the new value is stored
    // before receivers are called.
    wired.engine.onChangeScores = [&](int) { seen = score.Score(); };
    score.AddScore(60);
    EXPECT_EQ(seen, 60);
}

TEST(ScoreSystemTest, WithoutAGivenHubUsesTheAppHubOrNone)
{
    ScoreSystem score;
    Common::Communicator::SetInstance(nullptr);
    score.Reset(); // before start-up: stored, announced to nobody
    EXPECT_EQ(score.Score(), 0);

    JournalHub wired;
    Common::Communicator::SetInstance(&wired.hub);
    // `score` was made before this hub was set, yet the hub hears the 10: the shared instance is
    // looked up at the write, not in the constructor.
    score.AddScore(10);
    // The shared pointer outlives this test while `wired` does not, so it is cleared here.
    Common::Communicator::SetInstance(nullptr);
    EXPECT_EQ(wired.Lines("hud."), (std::vector<std::string>{"hud.HandleScoreValueChanged(10)"}));
}

TEST(MovesCountTest, AnnouncesOnlyChangesToTheHud)
{
    JournalHub wired;
    MovesCount moves(&wired.hub);
    EXPECT_EQ(moves.Moves(), -1); // made, not yet reset
    moves.Reset();                // -1 -> 0: heard
    moves.Reset();                // 0 -> 0: silent
    moves.SetMoves(moves.Moves() + 1);
    moves.SetMoves(moves.Moves() + 1);
    // Two increments already brought the count to 2, so this write is silent.
    moves.SetMoves(2);
    moves.Reset();
    EXPECT_EQ(moves.Moves(), 0);
    // The engine is not a receiver of the move count.
    EXPECT_EQ(wired.journal, (Journal{"hud.HandleMovesCountChanged(0)", "hud.HandleMovesCountChanged(1)",
                                      "hud.HandleMovesCountChanged(2)", "hud.HandleMovesCountChanged(0)"}));
}

} // namespace
} // namespace Tindra::Testing
