// The statistics file: write-through, what a relaunch reads back, the move from the older file, and
// damaged files, which cost their own records and nothing else.
#include "support/TempDataFolder.h"

#include "host/Log.h"
#include "scoring/SpiderStatisticsManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::SuitCountMode;
using Json = nlohmann::json;
using Spider::SpiderStatisticsManager;
using Spider::SuitStatistics;

// Runs the statistics manager against real files in a temporary folder. A test prepares files or
// plays games, calls Launch() for a new manager that starts from what is on disk, and then checks
// the manager's records, the stored JSON or both. Managers from earlier launches stay alive, so a
// test can compare two of them. The current file takes precedence: the older one is read just when
// the current one does not exist, and a damaged current file does not bring it back.
constexpr const char* CurrentFile = "ksfSpiderStatistics";
constexpr const char* OlderFile = "SpiderStatistics";

// Serves two purposes: it is the member order expected in a stored record, and it gives the
// meaning of the older file's arrays, where value i belongs to name i. The spellings are the
// stored keys, so they must match the file letter for letter.
const std::vector<std::string> FieldOrder = {
    "_totalWins", "_totalWinsWithoutIndo", "_totalLosses", "_highScore",  "_totalScore",
    "_bestTime",  "_totalTimePlayed",      "_worstTime",   "_leastMoves", "_totalMoves",
    "_mostMoves", "_streakCurrent",        "_streakBest",  "_wonLastGame"};

// The yardstick for "nothing recorded". Its bests hold extreme values, not zeros, so a record is
// compared with this one and not with a zeroed struct.
SuitStatistics EmptyRecord()
{
    SuitStatistics record;
    record.Reset();
    return record;
}

class StatisticsFileTest : public TempDataFolderTest
{
  protected:
    // A manager as the next launch makes it.
    SpiderStatisticsManager& Launch()
    {
        // Comes before the new manager is made, so that Start() meets the folder as a fresh launch
        // would.
        Relaunch();
        // Held by pointer so that references returned by earlier calls stay valid when the vector
        // grows.
        _managers.emplace_back(std::make_unique<SpiderStatisticsManager>());
        _managers.back()->Start();
        return *_managers.back();
    }

    // A file of the older facility: each record the 14 values in field order.
    void WriteOlderFile(const Json& records) { WriteRaw(OlderFile, records.dump()); }

    // Keeps the managers of earlier launches alive until the fixture ends; tests go on reading
    // `first` after `second` was launched.
    std::vector<std::unique_ptr<SpiderStatisticsManager>> _managers;
};

TEST_F(StatisticsFileTest, FirstStartCreatesTheFileWithThreeEmptyRecordsInFieldOrder)
{
    Launch();
    const Json file = ReadJsonFile(CurrentFile);
    ASSERT_TRUE(file.is_object());
    for (const char* key : {"OneSuit", "TwoSuit", "FourSuit"}) {
        const Json record = StoredJson(CurrentFile, key);
        ASSERT_TRUE(record.is_object()) << key;
        EXPECT_EQ(StoredMemberOrder(CurrentFile, key), FieldOrder) << key;
        // The file keeps the raw empty value, while HighScore() shows it as 0.
        EXPECT_EQ(record["_highScore"], INT_MIN);
        EXPECT_EQ(record["_leastMoves"], INT_MAX);
        // JSON numbers are held as doubles; converting to float first makes the comparison exact.
        EXPECT_EQ(record["_bestTime"].get<float>(), FLT_MAX);
        EXPECT_EQ(record["_worstTime"].get<float>(), -FLT_MAX);
    }
}

TEST_F(StatisticsFileTest, EveryFieldSurvivesARelaunchExactly)
{
    SpiderStatisticsManager& first = Launch();
    first.SetSuitMode(SuitCountMode::OneSuit);
    first.UpdateWin(5123, 312.37f, 181, 0);
    // 0.1f + 0.2f has no short decimal form, so a writer that rounded to a few digits would fail
    // the comparison below.
    first.UpdateWin(4999, 0.1f + 0.2f, 199, 2);
    first.SetSuitMode(SuitCountMode::TwoSuit);
    first.UpdateLose();
    first.UpdateWin(777, 1e-3f, 55, 1);
    first.SetSuitMode(SuitCountMode::FourSuit);
    first.UpdateWin(-15, 5000.125f, 400, 0);
    first.UpdateLose();

    const SpiderStatisticsManager& second = Launch();
    // Compares whole records, so a field that is lost or rounded on the way shows up without being
    // named here.
    EXPECT_EQ(second.OneSuit(), first.OneSuit());
    EXPECT_EQ(second.TwoSuits(), first.TwoSuits());
    EXPECT_EQ(second.FourSuits(), first.FourSuits());
    EXPECT_EQ(second.FourSuits().HighScore(), 0); // still empty after -15, and still empty after reading
}

TEST_F(StatisticsFileTest, AWinIsInTheFileBeforeTheCallReturns)
{
    SpiderStatisticsManager& running = Launch();
    running.UpdateWin(5000, 300, 200, 0);
    // A crash right here: nothing else runs, the next launch reads the disk.
    SpiderStatisticsManager& next = Launch();
    EXPECT_EQ(next.OneSuit().TotalWins(), 1);
    next.UpdateWin(5100, 290, 190, 0);
    // One win read from the disk plus the one just recorded gives 2.
    EXPECT_EQ(Launch().OneSuit().TotalWins(), 2);
    EXPECT_EQ(StoredJson(CurrentFile, "OneSuit")["_totalWins"], 2);
    for (const char* key : {"OneSuit", "TwoSuit", "FourSuit"})
        EXPECT_EQ(StoredMemberOrder(CurrentFile, key), FieldOrder) << key << " after launches and rewrites";
}

// A win noted while its animation plays is counted exactly once, wherever the app stops.
TEST_F(StatisticsFileTest, ANotedWinIsCountedOnceWhereverTheAppStops)
{
    {
        // Stopped during the animation: the next launch records the latest note, in the note's mode.
        SpiderStatisticsManager& running = Launch();
        running.SetSuitMode(SuitCountMode::TwoSuit);
        running.NotePendingWin(4000, 200.0f, 120, 0);
        running.NotePendingWin(4650, 200.5f, 120, 0); // the bonus added
        running.SetSuitMode(SuitCountMode::OneSuit);  // the engine moved on; the note keeps its mode
        // A note is not a win yet: the totals stay as they were until UpdateWin() or the next
        // launch.
        EXPECT_EQ(running.TwoSuits().TotalWins(), 0);
    }
    {
        SpiderStatisticsManager& next = Launch();
        EXPECT_EQ(next.TwoSuits().TotalWins(), 1);
        // The second note replaced the first; adding both up would give two wins, and keeping the
        // first would give 4000.
        EXPECT_EQ(next.TwoSuits().HighScore(), 4650);
        EXPECT_EQ(next.TwoSuits().BestTime(), 200.5f);
        EXPECT_EQ(next.OneSuit().TotalWins(), 0);
        // The noted win went to the two-suit record without leaving the new manager in that mode.
        EXPECT_EQ(next.SuitMode(), SuitCountMode::OneSuit);
        EXPECT_FALSE(next.HasPendingWin());
        // The note has to leave the file once it is counted, or the following launch would count
        // it again.
        EXPECT_TRUE(StoredJson(CurrentFile, "PendingWin").is_null());
    }
    EXPECT_EQ(Launch().TwoSuits().TotalWins(), 1) << "recorded once, not again at the launch after";

    {
        // Stopped after the animation's end recorded it: the note went in the same write.
        SpiderStatisticsManager& running = Launch();
        running.SetSuitMode(SuitCountMode::FourSuit);
        running.NotePendingWin(900, 800.0f, 300, 2);
        // Records the win and removes the note together. If the note survived in the file, the
        // launch below would find 2 four-suit wins.
        running.UpdateWin(900, 800.0f, 300, 2);
    }
    const SpiderStatisticsManager& last = Launch();
    EXPECT_EQ(last.FourSuits().TotalWins(), 1);
    // The win was played with 2 undos, so it does not enter this count.
    EXPECT_EQ(last.FourSuits().TotalWinsWithoutUndo(), 0);
    EXPECT_EQ(last.TwoSuits().TotalWins(), 1);
}

TEST_F(StatisticsFileTest, AnUnreadableNoteIsDroppedAndCountsNothing)
{
    const Json missingMoves{{"mode", 2}, {"score", 100}, {"elapsedTime", 10.0}, {"undosCount", 0}};
    // In order: a string, an array, a missing field, a mode that names no record, a score beyond
    // int (1e12 against about 2.1e9), a time beyond float (1e300 against about 3.4e38), and a
    // fractional move count.
    const std::vector<Json> notes = {
        "not a note",
        Json::array({2, 100, 10.0, 5, 0}),
        missingMoves,
        Json{{"mode", 3}, {"score", 100}, {"elapsedTime", 10.0}, {"moves", 5}, {"undosCount", 0}},
        Json{{"mode", 2}, {"score", 1e12}, {"elapsedTime", 10.0}, {"moves", 5}, {"undosCount", 0}},
        Json{{"mode", 2}, {"score", 100}, {"elapsedTime", 1e300}, {"moves", 5}, {"undosCount", 0}},
        Json{{"mode", 2}, {"score", 100}, {"elapsedTime", 10.0}, {"moves", 5.5}, {"undosCount", 0}}};
    for (const Json& note : notes) {
        SCOPED_TRACE(note.dump());
        // The 3 stored wins sit beside the bad note to show that dropping it leaves the records
        // alone.
        WriteSaveFile(CurrentFile,
                      {{"OneSuit", Json::object()}, {"TwoSuit", {{"_totalWins", 3}}}, {"PendingWin", note}});
        // The log's count runs on from one note to the next, so the test compares it with the
        // value taken just before the launch.
        const int warnings = Host::Log::Count(Host::LogLevel::Warning);
        const SpiderStatisticsManager& stats = Launch();
        EXPECT_EQ(stats.TwoSuits().TotalWins(), 3);
        EXPECT_EQ(stats.OneSuit().TotalWins(), 0);
        EXPECT_FALSE(stats.HasPendingWin());
        EXPECT_GT(Host::Log::Count(Host::LogLevel::Warning), warnings);
        // A second launch still reads 3, so the dropped note did not come back or turn into a win
        // later.
        EXPECT_EQ(Launch().TwoSuits().TotalWins(), 3);
    }
}

TEST_F(StatisticsFileTest, ReadingAcceptsAnyOrderSkipsUnknownNamesAndFillsMissingOnes)
{
    WriteSaveFile(
        CurrentFile,
        {{"OneSuit", {{"_wonLastGame", true}, {"_streakCurrent", 4}, {"_futureField", "x"}, {"_totalWins", 9}}},
         {"TwoSuit", {{"_highScore", 1200}, {"_bestTime", 77.5}}}});
    const SpiderStatisticsManager& stats = Launch();
    EXPECT_EQ(stats.OneSuit().TotalWins(), 9);
    EXPECT_EQ(stats.OneSuit().StreakCurrent(), 4);
    EXPECT_TRUE(stats.OneSuit().WonLastGame());
    EXPECT_EQ(stats.OneSuit().BestTime(), FLT_MAX); // missing: the empty value
    EXPECT_EQ(stats.TwoSuits().HighScore(), 1200);
    EXPECT_EQ(stats.TwoSuits().BestTime(), 77.5f);
    EXPECT_EQ(stats.FourSuits(), EmptyRecord()); // the whole record missing
    // The file now holds every field, so it says exactly what the window shows.
    EXPECT_EQ(StoredJson(CurrentFile, "OneSuit").size(), FieldOrder.size());
    // The launch rewrites the file from the fields it knows, so an unknown name does not survive
    // it.
    EXPECT_FALSE(StoredJson(CurrentFile, "OneSuit").contains("_futureField"));
    EXPECT_EQ(StoredJson(CurrentFile, "FourSuit")["_highScore"], INT_MIN);
}

TEST_F(StatisticsFileTest, AnUnusableValueCostsThatFieldOnly)
{
    // Text for an int, 5e12 beyond int, 1e300 beyond float, and a 1 where a bool belongs. The good
    // values between them must still be read, and so must the records around them.
    WriteSaveFile(CurrentFile, {{"OneSuit",
                                 {{"_totalWins", "lots"},
                                  {"_totalLosses", 3},
                                  {"_highScore", 5e12},
                                  {"_bestTime", 1e300},
                                  {"_wonLastGame", 1},
                                  {"_streakBest", 2}}},
                                {"TwoSuit", {{"_totalWins", 5}}},
                                {"FourSuit", "not a record"}});
    const int warnings = Host::Log::Count(Host::LogLevel::Warning);
    const SpiderStatisticsManager& stats = Launch();
    EXPECT_EQ(stats.OneSuit().TotalWins(), 0);
    EXPECT_EQ(stats.OneSuit().TotalLosses(), 3);
    // The refused score leaves the empty value, which HighScore() shows as 0.
    EXPECT_EQ(stats.OneSuit().HighScore(), 0);
    EXPECT_EQ(stats.OneSuit().BestTime(), FLT_MAX);
    // The number 1 is not taken for true; the field stays at its empty value.
    EXPECT_FALSE(stats.OneSuit().WonLastGame());
    EXPECT_EQ(stats.OneSuit().StreakBest(), 2);
    EXPECT_EQ(stats.TwoSuits().TotalWins(), 5);
    EXPECT_EQ(stats.FourSuits(), EmptyRecord());
    EXPECT_GT(Host::Log::Count(Host::LogLevel::Warning), warnings);
}

TEST_F(StatisticsFileTest, OlderFileIsMovedOverOnceAndLeftInPlace)
{
    // Ten ints and three floats in their places, then the bool; empty bests were written as 0.
    WriteOlderFile({{"OneSuit", {12, 10, 4, 0, 30000, 250.5, 4000.0, 0.0, 0, 2400, 0, 3, 5, true}},
                    {"TwoSuit", {1, 1, 0, 2500, 2500, 400.0, 400.0, 400.0, 210, 210, 210, 1, 1, true}},
                    {"FourSuit", {0, 0, 2, 0, 0, 0.0, 0.0, 0.0, 0, 0, 0, 0, 0, false}}});
    // Taken before the launch, so that the comparison further down catches a rewrite of the older
    // file.
    const std::string olderBytes = ReadRaw(OlderFile);

    SpiderStatisticsManager& stats = Launch();
    const SuitStatistics& one = stats.OneSuit();
    EXPECT_EQ(one.TotalWins(), 12);
    EXPECT_EQ(one.TotalWinsWithoutUndo(), 10);
    EXPECT_EQ(one.TotalLosses(), 4);
    EXPECT_EQ(one.TotalScore(), 30000);
    EXPECT_EQ(one.BestTime(), 250.5f);
    EXPECT_EQ(one.TotalTimePlayed(), 4000.0f);
    EXPECT_EQ(one.TotalMoves(), 2400);
    EXPECT_EQ(one.StreakCurrent(), 3);
    EXPECT_EQ(one.StreakBest(), 5);
    EXPECT_TRUE(one.WonLastGame());
    // The older file's 0 sits in the fourth place, where FieldOrder has "_highScore".
    EXPECT_EQ(one.HighScore(), 0);
    EXPECT_EQ(stats.TwoSuits().LeastMoves(), 210);
    EXPECT_EQ(stats.TwoSuits().HighScore(), 2500);
    EXPECT_EQ(stats.FourSuits().TotalLosses(), 2);
    EXPECT_TRUE(Exists(CurrentFile));
    EXPECT_EQ(ReadRaw(OlderFile), olderBytes);

    // The older file's 0 high score, worst time and least moves are replaced by the first win.
    stats.UpdateWin(5000, 300, 190, 0);
    EXPECT_EQ(stats.OneSuit().HighScore(), 5000);
    EXPECT_EQ(stats.OneSuit().WorstTime(), 300.0f);
    // 190 is not less than 0, so a plain minimum would keep the 0 forever; a moved 0 has to count
    // as "no best yet".
    EXPECT_EQ(stats.OneSuit().LeastMoves(), 190);
    // The moved streak of 3 goes on to 4 instead of starting again at 1.
    EXPECT_EQ(stats.OneSuit().StreakCurrent(), 4);

    // Once the current file exists, the older one is never read again.
    WriteOlderFile({{"OneSuit", {99, 99, 99, 0, 0, 1.0, 1.0, 1.0, 0, 0, 0, 0, 0, false}}});
    // 12 moved wins plus the one recorded above; 99 would mean that the older file had been read
    // again.
    EXPECT_EQ(Launch().OneSuit().TotalWins(), 13);
}

TEST_F(StatisticsFileTest, AnUnreadableOlderRecordStartsEmptyAndTheOthersMoveOver)
{
    // The first record lacks its final bool, the second has text in that place. Values here are
    // known by position alone, so one bad value costs the whole record, whereas in the current
    // file it costs a single field.
    WriteOlderFile({{"OneSuit", {1, 1, 0, 10, 10, 5.0, 5.0, 5.0, 60, 60, 60, 1, 1}}, // 13 values
                    {"TwoSuit", {2, 2, 0, 10, 20, 5.0, 10.0, 5.0, 60, 120, 60, 2, 2, "yes"}},
                    {"FourSuit", {3, 3, 0, 10, 30, 5.0, 15.0, 5.0, 60, 180, 60, 3, 3, true}}});
    const SpiderStatisticsManager& stats = Launch();
    EXPECT_EQ(stats.OneSuit(), EmptyRecord());
    EXPECT_EQ(stats.TwoSuits(), EmptyRecord());
    EXPECT_EQ(stats.FourSuits().TotalWins(), 3);
}

// One way for the current file to be damaged, and whether a moved-aside copy is expected after the
// launch.
struct DamagedFile
{
    const char* name;
    // A C string ends at its first zero byte, so a row cannot contain one; the garbage test at the
    // end passes an explicit length for that.
    const char* bytes;
    bool movedAside; // unparsable files are moved aside by the save-file facility
};

void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class DamagedStatisticsFileTest : public StatisticsFileTest, public ::testing::WithParamInterface<DamagedFile>
{
};

TEST_P(DamagedStatisticsFileTest, StartsEmptyAndKeepsEveryOtherFile)
{
    WriteRaw("save.json", R"({"SoundOn":{"type":"bool","value":false}})");
    WriteRaw("SpiderDailyDeals.json", R"({"DailyDealsDatas":{"type":"json","value":{}}})");
    // A readable older file with 7 wins: if the damaged file made the manager fall back to it, the
    // one-suit record would not be empty.
    WriteOlderFile({{"OneSuit", {7, 7, 0, 0, 0, 1.0, 1.0, 1.0, 0, 0, 0, 0, 0, false}}});
    const std::string settings = ReadRaw("save.json"), deals = ReadRaw("SpiderDailyDeals.json");
    const std::string older = ReadRaw(OlderFile);
    WriteRaw(CurrentFile, GetParam().bytes);

    SpiderStatisticsManager& stats = Launch();
    EXPECT_EQ(stats.OneSuit(), EmptyRecord()); // neither the damaged file nor the older one
    EXPECT_EQ(stats.TwoSuits(), EmptyRecord());
    // Tells a file that is unusable as a whole, which gets one moved-aside copy, from a valid
    // object with wrong records, which gets none.
    EXPECT_EQ(MovedAside(CurrentFile).size(), GetParam().movedAside ? 1u : 0u);
    EXPECT_EQ(ReadRaw("save.json"), settings);
    EXPECT_EQ(ReadRaw("SpiderDailyDeals.json"), deals);
    EXPECT_EQ(ReadRaw(OlderFile), older);

    stats.UpdateWin(100, 60, 100, 0);
    // Recording works again after the damage: the win is written to a readable file, and the next
    // launch finds it.
    EXPECT_EQ(Launch().OneSuit().TotalWins(), 1);
}

// "NotAnObject" is valid JSON, yet it is moved aside like the unparsable ones because its top
// level is an array. The last row is a proper object whose entries are not records, so the file
// stays and the records start empty.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStatisticsFileTest,
    ::testing::Values(DamagedFile{"Truncated", R"({"OneSuit":{"type":"json","value":{"_totalWins":3)", true},
                      DamagedFile{"Garbage", "\x01\xff\xfe garbage", true}, DamagedFile{"Empty", "", true},
                      DamagedFile{"NotAnObject", "[1,2,3]", true},
                      DamagedFile{"RecordsOfTheWrongType",
                                  R"({"OneSuit":{"type":"int","value":3},"TwoSuit":{"type":"json","value":[1]}})",
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatisticsFileTest, AGarbageOlderFileStartsEmptyAndStaysInPlace)
{
    // An array and not a pointer, so that sizeof gives the byte count; the 1 taken off below is
    // the literal's terminator. The explicit length keeps the bytes after the leading zero.
    constexpr char garbage[] = "\x00\x01\x02 not the older format";
    WriteRaw(OlderFile, std::string(garbage, sizeof garbage - 1));
    const std::string older = ReadRaw(OlderFile);
    SpiderStatisticsManager& stats = Launch();
    EXPECT_EQ(stats.OneSuit(), EmptyRecord());
    // The current file is written all the same, so later launches no longer turn to the older one.
    EXPECT_TRUE(Exists(CurrentFile));
    EXPECT_EQ(ReadRaw(OlderFile), older);
}

} // namespace
} // namespace Tindra::Testing
