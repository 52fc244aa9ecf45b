// The Spider statistics as the windows read them: sequences of wins and abandoned games per suit mode,
// the texts of every row, the mode the reads follow, and what a win reports to the social front.
#include "support/TempDataFolder.h"

#include "common/SpiderConstants.h"
#include "scoring/ISocialReports.h"
#include "scoring/SpiderStatisticsManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::SuitCountMode;
using Spider::GameStatisticsType;
using Spider::SpiderStatisticsManager;
using Spider::SuitStatistics;

// Feeds short lists of wins and losses to a statistics manager and compares the texts its window
// rows would show. Games are a variant of Win and Loss that Play() passes on in order, and Rows()
// turns a record into one text per GameStatisticsType. The fixture starts the manager in a
// temporary folder, and games count for the mode set last, one suit if none was set. Further tests
// cover reads by mode, text paths, leaderboard names and the reports a win sends.
struct Win
{
    int score;
    float seconds;
    int moves;
    int undos = 0;
};
// Empty because UpdateLose() takes no figures; the type exists so that the variant can tell a loss
// from a win.
struct Loss
{
};
using Game = std::variant<Win, Loss>;

// The order of the list matters, since a loss ends the running streak. All the games go to the
// mode the manager is in when this is called.
void Play(SpiderStatisticsManager& stats, const std::vector<Game>& games)
{
    for (const Game& game : games) {
        // get_if gives null when the variant holds a Loss, so the pointer serves as the test.
        if (const Win* win = std::get_if<Win>(&game))
            stats.UpdateWin(win->score, win->seconds, win->moves, win->undos);
        else
            stats.UpdateLose();
    }
}

class StatisticsTest : public TempDataFolderTest
{
  protected:
    void SetUp() override
    {
        // The base class has to prepare the temporary folder first, because Start() reads and
        // creates the statistics file.
        TempDataFolderTest::SetUp();
        stats.Start();
    }

    SpiderStatisticsManager stats;
};

// Every row of the window, as text, in GameStatisticsType order.
std::vector<std::string> Rows(const SuitStatistics& record)
{
    std::vector<std::string> rows;
    // Casts the index to the enum, so the values must run from 0 without gaps. A new value adds a
    // text to the result, and the expected lists must then grow with it.
    for (int i = 0; i < Common::EnumCount<GameStatisticsType>(); ++i)
        rows.push_back(record.ValueText(GameStatisticsType(i)));
    return rows;
}

TEST_F(StatisticsTest, NoGamesShowsZerosEverywhere)
{
    // The empty bests are extreme numbers inside the record; the texts must turn them into "0" and
    // "00:00".
    for (SuitCountMode mode : {SuitCountMode::OneSuit, SuitCountMode::TwoSuit, SuitCountMode::FourSuit})
        EXPECT_EQ(Rows(stats.GetSuitStatistics(mode)),
                  (std::vector<std::string>{"0", "0", "0", "0.00%", "0", "0", "00:00", "00:00", "00:00", "0", "0", "0",
                                            "0", "0"}));
    EXPECT_EQ(stats.OneSuit().BestTime(), FLT_MAX); // the empty best time stays visible to the win window
}

TEST_F(StatisticsTest, FirstWinSetsEveryBest)
{
    // 312 seconds are 5 * 60 + 12, shown as "05:12". With one game, best, average and worst are
    // the same.
    stats.UpdateWin(5000, 312.0f, 180, 0);
    const SuitStatistics& r = stats.OneSuit();
    EXPECT_EQ(r.BestTime(), 312.0f);
    EXPECT_EQ(r.WorstTime(), 312.0f);
    EXPECT_EQ(r.LeastMoves(), 180);
    EXPECT_EQ(r.MostMoves(), 180);
    EXPECT_EQ(r.HighScore(), 5000);
    EXPECT_EQ(r.StreakCurrent(), 1);
    EXPECT_EQ(r.StreakBest(), 1);
    EXPECT_TRUE(r.WonLastGame());
    EXPECT_EQ(Rows(r), (std::vector<std::string>{"1", "1", "0", "100.00%", "5000", "5000", "05:12", "05:12", "05:12",
                                                 "180", "180", "180", "1", "1"}));
}

struct SequenceCase
{
    const char* name;
    std::vector<Game> games;
    // By index: 0 wins, 1 wins without undo, 2 losses, 3 rate, 4 high score, 5 average score, 6 to
    // 8 best, average and worst time, 9 to 11 least, average and most moves, 12 current streak, 13
    // best streak.
    std::vector<std::string> rows; // GameStatisticsType order
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatisticsSequenceTest : public StatisticsTest, public ::testing::WithParamInterface<SequenceCase>
{
};

TEST_P(StatisticsSequenceTest, RowsAfterTheGames)
{
    // No mode is set before this, so the games land in the one-suit record that the next line
    // reads.
    Play(stats, GetParam().games);
    EXPECT_EQ(Rows(stats.OneSuit()), GetParam().rows);
}

// In the first case the scores average 12000 / 3 = 4000, the times 962 / 3 = 320.67 s, shown as
// "05:20", and the moves 530 / 3, shown as 176. In the second, 3 wins out of 4 games give 75.00%,
// and the streak runs 1, 2, 0, 1, so the current one is 1 and the best 2. The long game's 3723 s
// are 3600 + 2 * 60 + 3, and hours appear in the text just when there are some.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StatisticsSequenceTest,
    ::testing::Values(
        // A faster win lowers the best time only; a slower one raises the worst time only.
        SequenceCase{
            "FasterThenSlower",
            {Win{5000, 312, 180}, Win{4000, 250, 200}, Win{3000, 400, 150}},
            {"3", "3", "0", "100.00%", "5000", "4000", "04:10", "05:20", "06:40", "150", "176", "200", "3", "3"}},
        SequenceCase{"AbandonBreaksTheStreak",
                     {Win{100, 60, 100}, Win{100, 60, 100}, Loss{}, Win{100, 60, 100}},
                     {"3", "3", "1", "75.00%", "100", "100", "01:00", "01:00", "01:00", "100", "100", "100", "1", "2"}},
        SequenceCase{"LossesBeforeAnyWin",
                     {Loss{}, Loss{}},
                     {"0", "0", "2", "0.00%", "0", "0", "00:00", "00:00", "00:00", "0", "0", "0", "0", "0"}},
        SequenceCase{"UndoKeepsAWinOffTheNoUndoCount",
                     {Win{900, 100, 90, 3}, Win{800, 100, 90, 0}},
                     {"2", "1", "0", "100.00%", "900", "850", "01:40", "01:40", "01:40", "90", "90", "90", "2", "2"}},
        // Integer averages drop the fraction: 9001 / 2 and 351 / 2.
        SequenceCase{
            "AveragesUseIntegerDivision",
            {Win{5000, 300, 180}, Win{4001, 200, 171}},
            {"2", "2", "0", "100.00%", "5000", "4500", "03:20", "04:10", "05:00", "171", "175", "180", "2", "2"}},
        SequenceCase{"RateRoundsToTwoDecimals",
                     {Win{10, 10, 60}, Win{10, 10, 60}, Loss{}},
                     {"2", "2", "1", "66.67%", "10", "10", "00:10", "00:10", "00:10", "60", "60", "60", "0", "2"}},
        SequenceCase{
            "LongGamesShowHours",
            {Win{10, 3723, 60}},
            {"1", "1", "0", "100.00%", "10", "10", "01:02:03", "01:02:03", "01:02:03", "60", "60", "60", "1", "1"}},
        // A high score that was never set shows 0, and a negative first score does not beat it.
        SequenceCase{"NegativeScoreIsNotAHighScore",
                     {Win{-40, 30, 60}},
                     {"1", "1", "0", "100.00%", "0", "-40", "00:30", "00:30", "00:30", "60", "60", "60", "1", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsTest, EachModeKeepsItsOwnRecord)
{
    stats.SetSuitMode(SuitCountMode::TwoSuit);
    stats.UpdateWin(5000, 312.0f, 180, 0);
    stats.SetSuitMode(SuitCountMode::FourSuit);
    stats.UpdateLose();

    SuitStatistics empty;
    // Reset() puts in the empty bests, so the comparison is with a record that has seen no game.
    empty.Reset();
    EXPECT_EQ(stats.OneSuit(), empty);
    EXPECT_EQ(stats.TwoSuits().TotalWins(), 1);
    EXPECT_EQ(stats.TwoSuits().TotalLosses(), 0);
    EXPECT_EQ(stats.FourSuits().TotalLosses(), 1);
    // The mode is four suits here, which has no win, so the 1 shows that this total covers the
    // other modes too.
    EXPECT_EQ(stats.GetTotalWins(), 1);

    // The win window's reads follow the mode the engine set last.
    stats.SetSuitMode(SuitCountMode::TwoSuit);
    EXPECT_EQ(stats.HighScore(), 5000);
    EXPECT_EQ(stats.BestTime(), 312.0f);
    EXPECT_EQ(stats.LeastMoves(), 180);
    stats.SetSuitMode(SuitCountMode::OneSuit);
    // An empty record reads as 0 for the high score but as FLT_MAX for the best time, so a caller
    // has to treat that value as "none".
    EXPECT_EQ(stats.HighScore(), 0);
    EXPECT_EQ(stats.BestTime(), FLT_MAX);
    // A value outside the three modes has no record behind it: the reads give plain zeros, the
    // best time included, where an empty record would give FLT_MAX.
    stats.SetSuitMode(SuitCountMode(3));
    EXPECT_EQ(stats.HighScore(), 0);
    EXPECT_EQ(stats.BestTime(), 0.0f);
    EXPECT_EQ(stats.LeastMoves(), 0);
}

TEST_F(StatisticsTest, ResetEmptiesAllThreeRecords)
{
    for (SuitCountMode mode : {SuitCountMode::OneSuit, SuitCountMode::TwoSuit, SuitCountMode::FourSuit}) {
        stats.SetSuitMode(mode);
        // A win and a loss fill wins, losses, bests and totals, so the reset has something to
        // clear in the three records.
        Play(stats, {Win{700, 90, 120}, Loss{}});
    }
    stats.Reset();
    SuitStatistics empty;
    empty.Reset();
    EXPECT_EQ(stats.OneSuit(), empty);
    EXPECT_EQ(stats.TwoSuits(), empty);
    EXPECT_EQ(stats.FourSuits(), empty);
    // Row 3 is the rate; with no games it must not divide by zero.
    EXPECT_EQ(Rows(stats.FourSuits())[3], "0.00%");
    EXPECT_EQ(Rows(stats.FourSuits())[8], "00:00"); // the worst time's empty value shows as 0
}

TEST_F(StatisticsTest, WindowPathsNameAManagerPropertyAndARow)
{
    stats.SetSuitMode(SuitCountMode::TwoSuit);
    Play(stats, {Win{100, 60, 100}, Win{100, 60, 100}, Loss{}, Win{100, 60, 100}});
    EXPECT_EQ(stats.GetValueText("TwoSuits.FormattedRate"), "75.00%");
    EXPECT_EQ(stats.GetValueText("TwoSuits.StreakBest"), "2");
    EXPECT_EQ(stats.GetValueText("OneSuit.TotalWins"), "0");
    EXPECT_EQ(stats.GetValueText("FourSuits.FormattedBestTime"), "00:00");
    // A path is a record's property, a dot and a row's name, spelled exactly. "TwoSuit" is the key
    // in the file, while the property is "TwoSuits"; the row is called "FormattedRate", not
    // "Rate". A bad path gives nullopt, which differs from the "0" of a valid, empty row.
    for (const char* bad : {"TwoSuit.TotalWins", "OneSuit.Rate", "OneSuit", "", "OneSuit.", ".TotalWins"})
        EXPECT_EQ(stats.GetValueText(bad), std::nullopt) << bad;
}

TEST(StatisticsLeaderboards, IdsPerMode)
{
    struct Case
    {
        SuitCountMode mode;
        const char* wins;
        const char* score;
    };
    // The last case is a mode without a record: the names fall back to one suit, whereas the
    // manager's reads give zeros for it.
    for (const Case& c : {Case{SuitCountMode::OneSuit, "One Suit Wins", "One Suit Score"},
                          Case{SuitCountMode::TwoSuit, "Two Suits Wins", "Two Suits Score"},
                          Case{SuitCountMode::FourSuit, "Four Suits Wins", "Four Suits Score"},
                          Case{SuitCountMode(3), "One Suit Wins", "One Suit Score"}}) {
        EXPECT_STREQ(SpiderStatisticsManager::GetWinsLeaderboardId(c.mode), c.wins);
        EXPECT_STREQ(SpiderStatisticsManager::GetScoreLeaderboardId(c.mode), c.score);
    }
}

// Every report in order, "inc First Win 1", "set Champion 2", "board One Suit Wins 3".
struct RecordingSocial final : Common::ISocialReports
{
    // A single list for the three kinds of report, so that a test can check their order as well as
    // their content.
    std::vector<std::string> reports;
    void IncrementAchievement(const std::string& id, int32_t steps) override
    {
        reports.push_back("inc " + id + " " + std::to_string(steps));
    }
    void SetAchievementSteps(const std::string& id, int32_t steps) override
    {
        reports.push_back("set " + id + " " + std::to_string(steps));
    }
    void ReportLeaderboardScore(const std::string& id, int32_t value) override
    {
        reports.push_back("board " + id + " " + std::to_string(value));
    }
};

TEST_F(StatisticsTest, WinsReportStepsStreaksAndBestScores)
{
    RecordingSocial social;
    stats.SetSocialReports(&social);
    stats.SetSuitMode(SuitCountMode::FourSuit);
    // These five gain one step with a win of whatever score or streak, and they come before the
    // other reports.
    const std::vector<std::string> everyWin = {"inc First Win 1", "inc Beginner 1", "inc Amateur 1",
                                               "inc Professional 1", "inc Expert 1"};
    // Compares the complete list and then clears it, so a call covers just the reports since the
    // one before, and an extra report fails the test.
    auto expect = [&](std::vector<std::string> extra) {
        std::vector<std::string> expected = everyWin;
        expected.insert(expected.end(), extra.begin(), extra.end());
        EXPECT_EQ(social.reports, expected);
        social.reports.clear();
    };

    stats.UpdateWin(5000, 300, 200, 0);
    // The first win sets both bests: a streak of 1 sends "Champion", and the high score of 5000
    // goes to the board and to three achievements.
    expect({"board Four Suits Wins 1", "set Champion 1", "board Four Suits Score 5000", "set Novice 5000",
            "set Competent 5000", "set Veteran 5000"});
    stats.UpdateWin(4000, 300, 200, 0); // a longer streak, a lower score
    // The number on the wins board is the mode's total, now 2. The streak of 2 beats the best of
    // 1, while 4000 stays below 5000 and sends nothing.
    expect({"board Four Suits Wins 2", "set Champion 2"});
    stats.UpdateLose();
    EXPECT_TRUE(social.reports.empty());
    stats.UpdateWin(4500, 300, 200, 0); // streak 1 is no new best; 4500 is no new high score
    // The loss ended the streak but left its best at 2, so just the total of 3 wins is new.
    expect({"board Four Suits Wins 3"});
}

} // namespace
} // namespace Tindra::Testing
