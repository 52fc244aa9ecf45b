// The daily deals: the fill at each start, the 1000-day window, making a day's deal on demand, refreshing
// a day, and the helpers the calendar uses.
#include "DailyFixture.h"

#include "common/model/CardIndex.h"
#include "daily/DailyDealResultsLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace Tindra::Testing {
namespace {

using Klondike::ConvertDateToString;

// Today and the 1000 days before it make 1001 deals, all written to disk by the start itself.
TEST_F(DailyTest, FreshInstallMakesTodayAndTheThousandDaysBefore)
{
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5));
    EXPECT_EQ(store.DealsCount(), 1001u);
    EXPECT_EQ(store.StartFill().DaysExamined, 1001);
    EXPECT_EQ(store.StartFill().DealsMade, 1001);
    // 2021-06-09 is exactly 1000 days before 2024-03-05, so it is the oldest day filled.
    EXPECT_TRUE(store.HasDailyDealPuzzle(Day(2021, 6, 9)));
    EXPECT_FALSE(store.HasDailyDealPuzzle(Day(2021, 6, 8)));
    EXPECT_TRUE(store.HasDailyDealPuzzle(Day(2024, 3, 5)));
    EXPECT_FALSE(store.HasDailyDealPuzzle(Day(2024, 3, 6)));

    const nlohmann::json onDisk = DealsOnDisk();
    // An assertion that stops the test, because the first and last entries are read next and an
    // empty map has neither.
    ASSERT_EQ(onDisk.size(), 1001u);
    // JSON object keys iterate in sorted order. With the year first and zeros in front of short
    // months and days, that is also date order, so the ends are the oldest and newest day.
    EXPECT_EQ(onDisk.begin().key(), "2021_06_09");
    EXPECT_EQ(std::prev(onDisk.end()).key(), "2024_03_05");
    std::set<int> suitCounts;
    for (const auto& [key, deal] : onDisk.items()) {
        ASSERT_TRUE(Common::IsValidDealOrder(deal["Hand"].get<std::vector<int32_t>>())) << key;
        suitCounts.insert(deal["SuitCountMode"].get<int>());
        // The deal in memory must equal the one on disk for each day, or a relaunch would change a
        // day's deal.
        EXPECT_EQ(DealJson(store.GetDailyDealPuzzle(*Klondike::ParseDateKey(key))), deal) << key;
    }
    // Over so many deals all three suit counts must turn up and no other, which catches a choice
    // stuck on one value.
    EXPECT_EQ(suitCounts, (std::set<int>{1, 2, 4}));
}

TEST_F(DailyTest, NextDayStartExaminesTwoDaysAndAddsToday)
{
    // Kept as a copy, to compare with what the second launch reads back.
    const SpiderDailyData yesterday = LaunchOn(Day(2024, 3, 5)).GetDailyDealPuzzle(Day(2024, 3, 5));
    DailyDealManager& store = LaunchOn(Day(2024, 3, 6));
    // The fill begins at the latest stored day, 03-05, and ends at today, 03-06. Only the second
    // lacks a deal.
    EXPECT_EQ(store.StartFill().DaysExamined, 2);
    EXPECT_EQ(store.StartFill().DealsMade, 1);
    EXPECT_EQ(store.GetDailyDealPuzzle(Day(2024, 3, 5)), yesterday);
    // 1001 and one more: the day that has left the window is not deleted.
    EXPECT_EQ(DealsOnDisk().size(), 1002u);
    EXPECT_TRUE(DealsOnDisk().contains("2024_03_06"));
}

TEST_F(DailyTest, AGapOfDaysIsFilledUpToToday)
{
    LaunchOn(Day(2024, 3, 5));
    DailyDealManager& store = LaunchOn(Day(2024, 3, 15));
    // 03-05 to 03-15 is 11 days counting both ends, and the first already has its deal.
    EXPECT_EQ(store.StartFill().DaysExamined, 11);
    EXPECT_EQ(store.StartFill().DealsMade, 10);
    for (unsigned day = 6; day <= 15; ++day)
        EXPECT_TRUE(store.HasDailyDealPuzzle(Day(2024, 3, day))) << day;
}

TEST_F(DailyTest, AGapLongerThanTheWindowKeepsTheOldDealsButNoLongerOffersThem)
{
    // The first start reaches back only to the calendar's first day, 2019-01-01: 366 deals.
    EXPECT_EQ(LaunchOn(Day(2020, 1, 1)).DealsCount(), 366u);
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5));
    // The latest stored day is more than 1000 days back, so the fill begins at the window's edge
    // instead. The days from 2020-01-02 to 2021-06-08 stay without a deal.
    EXPECT_EQ(store.StartFill().DaysExamined, 1001);
    EXPECT_EQ(store.StartFill().DealsMade, 1001);
    EXPECT_EQ(store.DealsCount(), 366u + 1001u);
    EXPECT_TRUE(store.HasDailyDealPuzzle(Day(2020, 1, 1)));
    // Being stored is not enough to be offered: this call also applies the window, while
    // HasDailyDealPuzzle above looks only at what is stored.
    EXPECT_FALSE(store.IsContainDailyDealPuzzle(Day(2020, 1, 1)));
    EXPECT_EQ(DealsOnDisk().size(), 366u + 1001u);
}

TEST_F(DailyTest, ClockSetBackMakesNothingAndRewritesTheSameDeals)
{
    LaunchOn(Day(2024, 3, 5));
    const nlohmann::json before = DealsOnDisk();
    DailyDealManager& store = LaunchOn(Day(2024, 2, 1));
    // The latest stored day lies after today, so there is no day to go through; the count is 0,
    // not negative.
    EXPECT_EQ(store.StartFill().DaysExamined, 0);
    EXPECT_EQ(store.StartFill().DealsMade, 0);
    EXPECT_EQ(DealsOnDisk(), before);
}

TEST_F(DailyTest, DesignersFirstMonthBoundsAFreshInstall)
{
    // Started after the calendar's first month by less than the window: the fill goes back to day 1 only.
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), {2024, 2});
    EXPECT_EQ(store.StartYear(), 2024);
    EXPECT_EQ(store.StartMonth(), 2);
    // The window alone would reach back to 2021, but the design's first month stops the fill at
    // 2024-02-01.
    EXPECT_EQ(store.DealsCount(), 29u + 5u); // February 2024 has 29 days
    EXPECT_TRUE(store.HasDailyDealPuzzle(Day(2024, 2, 1)));
    EXPECT_FALSE(store.HasDailyDealPuzzle(Day(2024, 1, 31)));
}

TEST_F(DailyTest, WindowEdgesOfStoredDays)
{
    const CalendarDate today = Day(2024, 3, 5);
    DailyDealManager& store = LaunchOn(today);
    EXPECT_TRUE(store.IsContainDailyDealPuzzle(AddDays(today, -999)));
    // The fill stores a deal for this day too, as it goes back 1000 days, yet the window offers
    // only days up to 999 back.
    EXPECT_FALSE(store.IsContainDailyDealPuzzle(AddDays(today, -1000)));
    EXPECT_TRUE(store.IsContainDailyDealPuzzle(today));
    // A day later, without a restart, the same stored day has left the window.
    DailyClock::SetToday(AddDays(today, 1));
    // The day is now 1000 days old. The window follows the clock at the time of the call, not the
    // day of the launch.
    EXPECT_FALSE(store.IsContainDailyDealPuzzle(AddDays(today, -999)));
}

// Tests of deals made when a day is asked for, which a normal start would hide by filling the
// window first.
class DailyOnDemandTest : public DailyTest
{
  protected:
    // Only a deal far in the future is stored, so the start makes nothing and every day below is unstored.
    DailyDealManager& LaunchWithFutureDealOnly()
    {
        WriteSaveFile(DailyDealManager::DealsFileName,
                      {{DailyDealManager::DealsKey, {{"2030_01_01", DealJson(SortedDeal(2))}}}});
        DailyDealManager& store = LaunchOn(today);
        // Guards the setup: were the start to make deals, the tests below would no longer meet a
        // missing day.
        EXPECT_EQ(store.DealsCount(), 1u);
        return store;
    }

    const CalendarDate today = Day(2024, 3, 5);
};

TEST_F(DailyOnDemandTest, ADayTooOldIsRefusedWithoutMakingADeal)
{
    DailyDealManager& store = LaunchWithFutureDealOnly();
    EXPECT_FALSE(store.IsContainDailyDealPuzzle(AddDays(today, -1000)));
    EXPECT_FALSE(store.IsContainDailyDealPuzzle(AddDays(today, -2000)));
    // The question can make a deal as a side effect, so the count shows that a refused day left
    // nothing behind.
    EXPECT_EQ(store.DealsCount(), 1u);
    EXPECT_TRUE(store.IsContainDailyDealPuzzle(Day(2030, 1, 1))); // a stored future day stays playable
}

TEST_F(DailyOnDemandTest, AMissingDayInTheWindowGetsItsDealOnceAndKeepsIt)
{
    DailyDealManager& store = LaunchWithFutureDealOnly();
    const CalendarDate day = AddDays(today, -10);
    // This call makes the missing deal, so it has to come before the deal is fetched.
    ASSERT_TRUE(store.IsContainDailyDealPuzzle(day));
    const SpiderDailyData made = store.GetDailyDealPuzzle(day);
    EXPECT_TRUE(Common::IsValidDealOrder(made.Hand));
    // The deck new deals come from is left in the order of the last shuffle.
    EXPECT_EQ(store.DefaultDeck(), made.Hand);
    EXPECT_TRUE(store.IsContainDailyDealPuzzle(day));
    // Asking again finds the stored deal; a second shuffle would give the player another game on
    // the same day.
    EXPECT_EQ(store.GetDailyDealPuzzle(day), made);
    // The future deal and the one just made. The next line adds a third, so the count is taken
    // before it.
    EXPECT_EQ(store.DealsCount(), 2u);
    EXPECT_TRUE(store.IsContainDailyDealPuzzle(AddDays(today, -999)));

    // Made in memory only; the next save of the deals takes it along.
    EXPECT_FALSE(DealsOnDisk().contains(ConvertDateToString(day)));
    store.RefreshDailyDeal(Day(2001, 1, 1), SpiderDailyData{}); // a day without a deal: nothing changes but the save
    // A save writes the whole deal map, so a refresh of an unrelated day is enough to store this
    // one.
    EXPECT_EQ(DealsOnDisk()[ConvertDateToString(day)], DealJson(made));
    EXPECT_FALSE(DealsOnDisk().contains("2001_01_01"));
}

TEST_F(DailyOnDemandTest, TheFirstDealShufflesTheShippedDeck)
{
    DailyDealManager& store = LaunchWithFutureDealOnly();
    // Copied before any deal is made, because making one shuffles the deck in place.
    const std::vector<int32_t> shipped = store.DefaultDeck();
    EXPECT_EQ(std::vector<int32_t>(shipped.begin(), shipped.begin() + 6),
              (std::vector<int32_t>{36, 50, 15, 26, 34, 25}));
    EXPECT_EQ(shipped.back(), 28);
    EXPECT_TRUE(Common::IsValidDealOrder(shipped));
    ASSERT_TRUE(store.IsContainDailyDealPuzzle(today));
    // A shuffle could in theory return the same order, but with this many cards the chance is
    // negligible.
    EXPECT_NE(store.GetDailyDealPuzzle(today).Hand, shipped);
}

TEST_F(DailyTest, RefreshReshufflesTheDayAndSavesButKeepsItsResults)
{
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    const CalendarDate day = Day(2024, 3, 1);
    store.SetDailyDealPuzzlePassed(day, {300, 5000, 150});
    // A copy, since the refresh below replaces the stored deal.
    const SpiderDailyData before = store.GetDailyDealPuzzle(day);
    const std::vector<int32_t> deckBefore = store.DefaultDeck();

    store.RefreshDailyDeal(day, before);
    const SpiderDailyData after = store.GetDailyDealPuzzle(day);
    EXPECT_NE(after.Hand, before.Hand);
    std::vector<int32_t> a = after.Hand, b = before.Hand;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Sorted, both hands must be equal: the refresh changes the order of the cards, never which
    // cards there are.
    EXPECT_EQ(a, b);
    // The suit count may change or stay the same in a refresh, so only its being a legal value is
    // checked.
    EXPECT_TRUE(after.SuitCountMode == 1 || after.SuitCountMode == 2 || after.SuitCountMode == 4);
    EXPECT_EQ(store.DefaultDeck(), deckBefore); // a refresh reshuffles the day's own hand
    EXPECT_EQ(DealsOnDisk()["2024_03_01"], DealJson(after));
    EXPECT_EQ(store.GetWinLevelResults(day), (WinLevelResults{300, 5000, 150}));
    // A launch reads the refreshed deal back and does not make another for a day that has one.
    EXPECT_EQ(LaunchOn(Day(2024, 3, 5), ShortCalendar).GetDailyDealPuzzle(day), after);
}

// The link finds the day by the date in the deal it is given and passes wins and refreshes on to
// the store.
TEST_F(DailyTest, EngineLinkMarksWinsAndRefreshesByTheDealItPlays)
{
    DailyDealManager& store = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    Klondike::DailyDealResultsLink link(&store);
    const Klondike::DailyDeal deal(Day(2024, 3, 2), 1, 31, store.GetDailyDealPuzzle(Day(2024, 3, 2)));
    EXPECT_EQ(link.GetWinLevelResults(deal), std::nullopt);
    link.SetDailyDealPuzzlePassed(deal, {200, 4000, 120});
    EXPECT_EQ(link.GetWinLevelResults(deal), (WinLevelResults{200, 4000, 120}));
    EXPECT_TRUE(store.IsDailyDealPuzzlePassed(Day(2024, 3, 2)));

    const std::optional<SpiderDailyData> fresh = link.RefreshDailyDeal(deal);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, store.GetDailyDealPuzzle(Day(2024, 3, 2)));
    // The deal holds its own copy of the hand, so it still shows the old order after the refresh;
    // the caller has to use the returned data.
    EXPECT_NE(fresh->Hand, deal.SpiderData.Hand);
    const Klondike::DailyDeal unknown(Day(2030, 1, 1), 0, 31, SortedDeal(1));
    // No deal is stored for this day, so there is nothing to refresh and no value comes back. A
    // default-made deal is answered the same way.
    EXPECT_EQ(link.RefreshDailyDeal(unknown), std::nullopt);
    EXPECT_EQ(link.RefreshDailyDeal(Klondike::DailyDeal{}), std::nullopt);
}

TEST_F(DailyTest, InstanceIsMadeOnceWithTheDesignAndReadsTheFilesAgainAfterARelaunch)
{
    // The design has to be set before the first Instance call, which builds the store with it.
    // From 2024-03-01 to the fixture's today, 03-05, that gives the 5 deals checked below.
    DailyDealManager::SetDesign({2024, 3});
    EXPECT_FALSE(DailyDealManager::Instantiated());
    DailyDealManager& store = DailyDealManager::Instance();
    EXPECT_TRUE(DailyDealManager::Instantiated());
    EXPECT_EQ(&DailyDealManager::Instance(), &store);
    EXPECT_EQ(store.DealsCount(), 5u);
    store.SetDailyDealPuzzlePassed(Day(2024, 3, 4), {100, 200, 300});

    // Without this, Instance would return the old object and the win would be found in memory,
    // proving nothing about the files.
    DailyDealManager::DestroyInstance();
    Relaunch();
    EXPECT_FALSE(DailyDealManager::Instantiated());
    EXPECT_EQ(DailyDealManager::Instance().GetWinLevelResults(Day(2024, 3, 4)), (WinLevelResults{100, 200, 300}));
    // The design is static and outlives the test, and the fixture resets only the instance and the
    // clock, so the default is put back here.
    DailyDealManager::SetDesign({});
}

TEST(DailyDealNames, MonthKeysAndDateForms)
{
    struct Case
    {
        int month;
        bool isShort;
        const char* key;
    };
    // May has the same key in its short and long form. A month outside 1 to 12 gives an empty key
    // rather than an error.
    for (const Case& c :
         {Case{5, false, "DAILY_DEALS_MAY"}, Case{5, true, "DAILY_DEALS_MAY"}, Case{1, true, "DAILY_DEALS_JAN"},
          Case{3, false, "DAILY_DEALS_MARCH"}, Case{9, true, "DAILY_DEALS_SEP"},
          Case{12, false, "DAILY_DEALS_DECEMBER"}, Case{13, true, ""}, Case{0, false, ""}, Case{-1, true, ""}})
        EXPECT_EQ(DailyDealManager::GetLocalizeMonth(c.month, c.isShort), c.key) << c.month << c.isShort;

    EXPECT_EQ(DailyDealManager::ConvertDateToString(Day(2024, 11, 7)), "2024_11_07");
    // The same day without separators; the results and deals files use the form with underscores.
    EXPECT_EQ(DailyDealManager::ConvertDateTimeToString(Day(2024, 11, 7)), "20241107");
    EXPECT_EQ(DailyDealManager::ResultsKey(), "DailyDealsPassedLevelsksf");
}

TEST(DailyClockTest, FixedDayThenEnvironmentThenLocalDate)
{
    struct Case
    {
        const char* text;
        std::optional<CalendarDate> day;
    };
    // The form is strict: two digits for month and day, hyphens between, nothing after. A
    // well-formed day that does not exist, such as 2023-02-29, is refused, while 2024-02-29 passes
    // because 2024 is a leap year.
    for (const Case& c :
         {Case{"2024-03-05", Day(2024, 3, 5)}, Case{"2024-02-29", Day(2024, 2, 29)}, Case{"2023-02-29", std::nullopt},
          Case{"2024-3-05", std::nullopt}, Case{"2024_03_05", std::nullopt}, Case{"abcd-ef-gh", std::nullopt},
          Case{"2024-03-05 ", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(DailyClock::ParseIsoDate(c.text), c.day) << c.text;

    // A fixed day would hide the environment variable, so it is cleared first.
    DailyClock::SetToday(std::nullopt);
    ::setenv("SPIDER_TODAY", "2022-12-31", 1);
    EXPECT_EQ(DailyClock::Today(), Day(2022, 12, 31));
    DailyClock::SetToday(Day(2024, 1, 2));
    // The variable is still set to 2022-12-31 here, so this shows that the fixed day wins over it.
    EXPECT_EQ(DailyClock::Today(), Day(2024, 1, 2));
    DailyClock::SetToday(std::nullopt);
    ::setenv("SPIDER_TODAY", "not a date", 1);
    // A value that cannot be read is passed over, with the same outcome as no variable at all.
    EXPECT_EQ(DailyClock::Today(), DailyClock::LocalDate());
    ::unsetenv("SPIDER_TODAY");
    EXPECT_EQ(DailyClock::Today(), DailyClock::LocalDate());
}

} // namespace
} // namespace Tindra::Testing
