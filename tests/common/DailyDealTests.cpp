/*
 * Covers the keys that stand for a calendar day and the record of one daily deal. A day is written
 * with underscores, as compact digits or as a number, and the underscore form is also read back,
 * strictly.
 */
#include "common/model/DailyDeal.h"

#include <gtest/gtest.h>

using namespace Tindra::Klondike;
using namespace std::chrono_literals;

TEST(DateKey, WritesAndReadsTheDayForms)
{
    const CalendarDate date = 2024y / std::chrono::November / 7d;
    EXPECT_EQ(ConvertDateToString(date), "2024_11_07");
    // Year * 10000 + month * 100 + day, so later days give larger numbers.
    EXPECT_EQ(ConvertDateTimeToNumber(date), 20241107);
    EXPECT_EQ(ConvertDateTimeToString(2024y / std::chrono::March / 5d), "20240305");
    EXPECT_EQ(ConvertDateToString(2021y / std::chrono::June / 9d), "2021_06_09");
    EXPECT_EQ(ParseDateKey("2024_11_07"), date);
    EXPECT_EQ(ParseDateKey("2024_02_29"), 2024y / std::chrono::February / 29d); // leap day
}

// Keys that do not read as a calendar day are skipped by the store, so none may parse into a date.
TEST(DateKey, RejectsTextThatIsNotADay)
{
    // Near misses of the one accepted form: missing zero padding, days that do not exist such as
    // 29 February 2023, extra parts, and signs or blanks that a lenient number reader would let
    // through.
    for (const char* key :
         {"", "2024", "2024_03", "2024_3_05", "2024_03_5", "2024_13_01", "2023_02_29", "2024_00_10", "2024_03_05_1",
          "2024__05", "abcd_03_05", "-2024_03_05", "2024_+3_05", "2024_03_05 ", "2024-03-05"})
        EXPECT_EQ(ParseDateKey(key), std::nullopt) << '"' << key << '"';
}

TEST(DailyDealRecord, KeepsItsDayAndDeal)
{
    const DailyDeal empty;
    EXPECT_EQ(empty.Day(), 0);
    EXPECT_EQ(empty.Year(), 0);
    EXPECT_EQ(empty.CupProgress(), 0);
    EXPECT_EQ(empty.SpiderData.SuitCountMode, 1);
    EXPECT_TRUE(empty.SpiderData.Hand.empty());
    // Day 0 is no calendar day, so the date of an empty record must be checked with ok() before
    // use.
    EXPECT_FALSE(empty.Date().ok());

    const DailyDeal deal(2024y / std::chrono::March / 5d, 4, 31, {4, {1, 2, 3}});
    EXPECT_EQ(deal.Year(), 2024);
    EXPECT_EQ(deal.Month(), 3);
    EXPECT_EQ(deal.Day(), 5);
    EXPECT_EQ(deal.Date(), 2024y / std::chrono::March / 5d);
    EXPECT_EQ(deal.CupProgress(), 4);
    EXPECT_EQ(deal.MonthDaysCount(), 31);
    EXPECT_EQ(deal.SpiderData, (SpiderDailyData{4, {1, 2, 3}}));
    EXPECT_EQ(ConvertDateTimeToNumber(deal), 20240305);
}
