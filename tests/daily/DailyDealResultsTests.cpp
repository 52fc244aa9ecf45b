// The daily results: the merge of a win into a day's bests, where they are kept, the older facility's
// results file, and damaged files of every kind, which cost their own content and nothing else.
#include "DailyFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Tindra::Testing {
namespace {

// One row of the merge table. Figures are written in the order Time, Score, Moves, so {310, 4200,
// 170} is 310 of time, 4200 of score and 170 moves.
struct MergeCase
{
    const char* name;
    // Empty means the day has no earlier win, so the test then saves only once.
    std::optional<WinLevelResults> stored;
    WinLevelResults win;
    WinLevelResults expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of MergeCase. A
// failure then shows the case name rather than the raw bytes of the struct.
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyMergeTest : public DailyTest, public ::testing::WithParamInterface<MergeCase>
{
};

// The three figures are merged apart from each other: the lower time, the higher score and the
// lower move count stay, whichever game they came from. A stored figure of zero or less counts as
// not set.
TEST_P(DailyMergeTest, EachFigureKeepsItsBest)
{
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    const CalendarDate day = Day(2024, 3, 4);
    // The earlier result goes in through the same call as the win, which relies on a first win
    // being stored as it is.
    if (GetParam().stored)
        store.SetDailyDealPuzzlePassed(day, *GetParam().stored);
    store.SetDailyDealPuzzlePassed(day, GetParam().win);
    EXPECT_TRUE(store.IsDailyDealPuzzlePassed(day));
    // An optional equals a plain value only when it holds one, so an unknown day fails here too.
    EXPECT_EQ(store.GetWinLevelResults(day), GetParam().expected);
    const WinLevelResults& e = GetParam().expected;
    // The save must reach the disk with the same call, with no separate flush. A missing day reads
    // as null and fails the comparison.
    EXPECT_EQ(ResultsOnDisk()["2024_03_04"],
              (nlohmann::json{{"Time", e.Time}, {"Score", e.Score}, {"Moves", e.Moves}}));
}

// In BestsFromDifferentGames the time becomes 280 from the new win, while score 5000 and moves 150
// stay from the stored one. In the zero case 400 replaces 0 although it is the worse time. The
// names become part of the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Merges, DailyMergeTest,
    ::testing::Values(
        MergeCase{"FirstWinIsStoredAsItIs", std::nullopt, {310, 4200, 170}, {310, 4200, 170}},
        MergeCase{"BestsFromDifferentGames", WinLevelResults{300, 5000, 150}, {280, 4800, 160}, {280, 5000, 150}},
        MergeCase{"AllBetter", WinLevelResults{300, 5000, 150}, {250, 5100, 140}, {250, 5100, 140}},
        MergeCase{"AllWorse", WinLevelResults{300, 5000, 150}, {350, 4000, 190}, {300, 5000, 150}},
        MergeCase{
            "ZeroStoredFiguresAreReplacedEvenByWorse", WinLevelResults{0, 0, 0}, {400, 100, 200}, {400, 100, 200}},
        MergeCase{"NegativeStoredFiguresAreReplaced", WinLevelResults{-5, -1, -3}, {400, 100, 200}, {400, 100, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTest, ResultsLiveInTheSettingsFileAndSurviveARelaunch)
{
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    EXPECT_FALSE(store.IsDailyDealPuzzlePassed(Day(2024, 3, 3)));
    // A day never won gives no value at all, not a result of zeros.
    EXPECT_EQ(store.GetWinLevelResults(Day(2024, 3, 3)), std::nullopt);
    store.SetDailyDealPuzzlePassed(Day(2024, 3, 3), {90, 6000, 101});
    // This day lies before the calendar's first month and has no deal; its result is kept all the
    // same.
    store.SetDailyDealPuzzlePassed(Day(2023, 12, 25), {95, 5900, 111});

    // A new store object on the same data folder, so it can know the two wins only from what was
    // saved.
    DailyDealManager& next = LaunchOn(Day(2024, 3, 6), ShortCalendar);
    EXPECT_EQ(next.GetWinLevelResults(Day(2024, 3, 3)), (WinLevelResults{90, 6000, 101}));
    EXPECT_EQ(next.GetWinLevelResults(Day(2023, 12, 25)), (WinLevelResults{95, 5900, 111}));
    EXPECT_FALSE(next.IsDailyDealPuzzlePassed(Day(2024, 3, 4)));

    // Each result's figures stay in their order while the settings file is rewritten for other keys,
    // and each deal holds its suit count before its hand.
    ASSERT_TRUE(Host::SaveFiles::Default().SetString("GameCardsState", "a game in progress"));
    // Comparing parsed JSON would not notice a change of order, since its objects compare by key;
    // hence the separate look at the stored member order.
    const std::vector<std::string> figures{"Time", "Score", "Moves"};
    EXPECT_EQ(StoredMemberOrder(Host::SaveFiles::DefaultFileName, DailyDealManager::ResultsKey(), "2024_03_03"),
              figures);
    EXPECT_EQ(StoredMemberOrder(Host::SaveFiles::DefaultFileName, DailyDealManager::ResultsKey(), "2023_12_25"),
              figures);
    // The deal for 03-06 was made by the second launch, so this also covers a deal added by a
    // start.
    EXPECT_EQ(StoredMemberOrder(DailyDealManager::DealsFileName, DailyDealManager::DealsKey, "2024_03_06"),
              (std::vector<std::string>{"SuitCountMode", "Hand"}));
}

TEST_F(DailyTest, LegacyResultsAreReadUntilTheFirstSaveAndTheFileIsNeverTouched)
{
    // The older form is a bare array per day, in the order Time, Score, Moves. The third entry is
    // a string and must be dropped without costing the other two.
    WriteRaw(DailyDealManager::LegacyResultsFileName,
             R"({"2024_02_01":[300,5000,150],"2024_02_02":[200,4000,90],"2024_02_03":"damaged"})");
    const std::string legacy = ReadRaw(DailyDealManager::LegacyResultsFileName);

    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    EXPECT_EQ(store.GetWinLevelResults(Day(2024, 2, 1)), (WinLevelResults{300, 5000, 150}));
    EXPECT_EQ(store.GetWinLevelResults(Day(2024, 2, 2)), (WinLevelResults{200, 4000, 90}));
    EXPECT_FALSE(store.IsDailyDealPuzzlePassed(Day(2024, 2, 3)));
    EXPECT_TRUE(ResultsOnDisk().is_null()); // only in memory so far

    // The first save writes everything held in memory, not just this win. That gives two entries,
    // the damaged third not among them, and 02-01 is merged with its legacy figures: time 280 is
    // new, score 5000 and moves 150 are old.
    store.SetDailyDealPuzzlePassed(Day(2024, 2, 1), {280, 4800, 160});
    EXPECT_EQ(ResultsOnDisk().size(), 2u);
    EXPECT_EQ(ResultsOnDisk()["2024_02_01"], (nlohmann::json{{"Time", 280}, {"Score", 5000}, {"Moves", 150}}));
    EXPECT_EQ(ReadRaw(DailyDealManager::LegacyResultsFileName), legacy);

    // From now on the results key is the source; the legacy file is not read again.
    WriteRaw(DailyDealManager::LegacyResultsFileName, R"({"2024_01_01":[1,2,3]})");
    DailyDealManager& next = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    EXPECT_FALSE(next.IsDailyDealPuzzlePassed(Day(2024, 1, 1)));
    // The legacy file no longer names this day, so its result can only come from the results key.
    EXPECT_TRUE(next.IsDailyDealPuzzlePassed(Day(2024, 2, 2)));
}

TEST_F(DailyTest, DamagedDealEntriesAreDroppedOneByOne)
{
    const SpiderDailyData good = SortedDeal(4);
    SpiderDailyData shortHand = SortedDeal(2);
    // One card short, so the length check alone must refuse it.
    shortHand.Hand.pop_back();
    SpiderDailyData thirdCopy = SortedDeal(1);
    // The length stays right here; only counting the copies of each card finds the damage.
    thirdCopy.Hand[1] = 0; // three 0s, one 1
    // One usable deal, four damaged in different ways, and one good deal under a key that is no
    // date. Suit count 3 is refused even with a good hand, as only 1, 2 and 4 are in use.
    WriteSaveFile(DailyDealManager::DealsFileName, {{DailyDealManager::DealsKey,
                                                     {{"2024_03_01", DealJson(good)},
                                                      {"2024_03_02", DealJson(shortHand)},
                                                      {"2024_03_03", DealJson(thirdCopy)},
                                                      {"2024_03_04", {{"SuitCountMode", 3}, {"Hand", good.Hand}}},
                                                      {"2024_03_05", "not a deal"},
                                                      {"not a date", DealJson(good)}}}});

    DailyDealManager& store = LaunchOn(Day(2024, 3, 5));
    EXPECT_EQ(store.GetDailyDealPuzzle(Day(2024, 3, 1)), good);
    // The latest usable stored day is 03-01, so the start fills 03-02 to 03-05 with fresh deals.
    EXPECT_EQ(store.StartFill().DaysExamined, 5);
    // 03-01 is examined too but already has its deal, so four of the five days get a new one.
    EXPECT_EQ(store.StartFill().DealsMade, 4);
    for (unsigned day = 2; day <= 5; ++day) {
        const SpiderDailyData deal = store.GetDailyDealPuzzle(Day(2024, 3, day));
        EXPECT_TRUE(Common::IsValidDealOrder(deal.Hand)) << day;
        // Shows that the stored deal with suit count 3 was replaced, not kept.
        EXPECT_NE(deal.SuitCountMode, 3) << day;
    }
    // A key that is not a date is kept but never counts as the latest day.
    EXPECT_TRUE(DealsOnDisk().contains("not a date"));
}

enum class Damaged
{
    Deals,
    Settings,
    LegacyResults
};

// One kind of damage to one file, and whether the launch should set that file aside.
struct DamagedFileCase
{
    const char* name;
    Damaged which;
    // Written over the whole file as it stands. Being a C string, it ends at its first zero byte.
    const char* bytes;
    bool movedAside; // unparsable files of the save-file facility are moved aside
};

void PrintTo(const DamagedFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class DailyDamagedFileTest : public DailyTest, public ::testing::WithParamInterface<DamagedFileCase>
{
  protected:
    static const char* FileOf(Damaged which)
    {
        switch (which) {
        case Damaged::Deals:
            return DailyDealManager::DealsFileName;
        case Damaged::Settings:
            return "save.json";
        case Damaged::LegacyResults:
            return DailyDealManager::LegacyResultsFileName;
        }
        // Reached only by a value outside the enum. The switch has no default, so a compiler can
        // warn when a new member is not handled.
        return "";
    }
};

TEST_P(DailyDamagedFileTest, StartsThatFileEmptyAndKeepsTheRest)
{
    const DamagedFileCase& c = GetParam();
    // Every file starts sound; then the one under test is overwritten with damage.
    WriteRaw("ksfSpiderStatistics", R"({"OneSuit":{"type":"json","value":{"_totalWins":7}}})");
    // Today's deal is stored, so a launch with a sound deals file has nothing to make and the
    // count stays 1.
    WriteSaveFile(DailyDealManager::DealsFileName,
                  {{DailyDealManager::DealsKey, {{"2024_03_05", DealJson(SortedDeal(2))}}}});
    if (c.which == Damaged::LegacyResults)
        WriteRaw("save.json", R"({"SoundOn":{"type":"bool","value":false}})"); // no results key: legacy is read
    else
        WriteSaveFile("save.json",
                      {{DailyDealManager::ResultsKey(), {{"2024_03_01", {{"Time", 1}, {"Score", 2}, {"Moves", 3}}}}}});
    WriteRaw(FileOf(c.which), c.bytes);
    // The files that must come through the launch byte for byte. The deals file is not among them;
    // its content is checked through the store instead.
    std::map<std::string, std::string> kept;
    // The std::string makes this a comparison of text, not of pointers. The legacy file exists
    // only in its own cases, so a missing file is skipped.
    for (const char* name : {"ksfSpiderStatistics", "save.json", DailyDealManager::LegacyResultsFileName})
        if (name != std::string(FileOf(c.which)) && Exists(name))
            kept[name] = ReadRaw(name);
    // Read before the launch, which may move the file away.
    const std::string damagedBytes = ReadRaw(FileOf(c.which));

    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    // Damage that still parses as JSON leaves the file in place, and so does any damage to the
    // legacy file.
    EXPECT_EQ(MovedAside(FileOf(c.which)).size(), c.movedAside ? 1u : 0u);
    if (c.which == Damaged::Deals) {
        // 29 days of February and 5 of March 2024.
        EXPECT_EQ(store.DealsCount(), 34u); // made anew from the calendar's first day
        EXPECT_EQ(store.GetWinLevelResults(Day(2024, 3, 1)), (WinLevelResults{1, 2, 3}));
    } else {
        EXPECT_EQ(store.DealsCount(), 1u);
        EXPECT_EQ(store.GetDailyDealPuzzle(Day(2024, 3, 5)), SortedDeal(2));
        // In the settings cases the result for 03-01 went with the damaged file; in the legacy
        // cases there never was one.
        EXPECT_FALSE(store.IsDailyDealPuzzlePassed(Day(2024, 3, 1)));
    }
    // This must come before the win below, which writes to the settings file.
    for (const auto& [name, bytes] : kept) {
        EXPECT_EQ(ReadRaw(name), bytes) << name;
    }
    if (c.which == Damaged::LegacyResults) {
        EXPECT_EQ(ReadRaw(FileOf(c.which)), damagedBytes); // read only, never moved or rewritten
    }

    // The store works on: a win is kept across a relaunch.
    store.SetDailyDealPuzzlePassed(Day(2024, 3, 2), {10, 20, 30});
    EXPECT_EQ(LaunchOn(Day(2024, 3, 5), ShortCalendar).GetWinLevelResults(Day(2024, 3, 2)),
              (WinLevelResults{10, 20, 30}));
}

// Both outcomes are covered for deals and settings: text that does not parse, and sound JSON of
// the wrong type or shape. ResultsOfTheWrongShape puts a legacy-style array under the results key,
// where that form is not accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, DailyDamagedFileTest,
    ::testing::Values(
        DamagedFileCase{"TruncatedDeals", Damaged::Deals,
                        R"({"DailyDealsDatas":{"type":"json","value":{"2024_03_05":{"Hand":[1,2,)", true},
        DamagedFileCase{"GarbageDeals", Damaged::Deals, "\x7f\x45\x4c\x46 binary", true},
        DamagedFileCase{"EmptyDeals", Damaged::Deals, "", true},
        DamagedFileCase{"DealsKeyOfTheWrongType", Damaged::Deals,
                        R"({"DailyDealsDatas":{"type":"intlist","value":[1,2,3]}})", false},
        DamagedFileCase{"DealsMapNotAnObject", Damaged::Deals, R"({"DailyDealsDatas":{"type":"json","value":[1,2,3]}})",
                        false},
        DamagedFileCase{"TruncatedSettings", Damaged::Settings, R"({"DailyDealsPassedLevelsksf":{"type":"js)", true},
        DamagedFileCase{"ResultsOfTheWrongShape", Damaged::Settings,
                        R"({"DailyDealsPassedLevelsksf":{"type":"json","value":{"2024_03_01":[1,2,3]}}})", false},
        DamagedFileCase{"GarbageLegacyResults", Damaged::LegacyResults, "\x01\x02{{{", false},
        DamagedFileCase{"LegacyResultsNotAMap", Damaged::LegacyResults, "[[300,5000,150]]", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Tindra::Testing
