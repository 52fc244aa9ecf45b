/*
 * Checks how a number of seconds becomes clock text: minutes and seconds, with hours in front from
 * 3600 on, and 00:00 for values that cannot be shown.
 */
#include "common/StringExtension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Tindra::Extensions::StringExtension;

TEST(GetFormattedTime, FormatsMinutesHoursAndOutOfRangeValues)
{
    struct Case
    {
        double seconds;
        const char* expected;
    };
    // Fractions are cut after the rounding to milliseconds, so 400.7 counts as 6 * 60 + 40. For
    // 90061 the day of 86400 goes first, and the remaining 3661 reads 01:01:01.
    const Case cases[] = {
        {0.0, "00:00"},
        {0.0009, "00:00"}, // below the threshold
        {-12.0, "00:00"},
        {0.5, "00:00"},
        {1.0, "00:01"},
        {59.4, "00:59"},
        {59.9996, "01:00"}, // rounded to the millisecond before splitting
        {59.9994, "00:59"},
        {61.0, "01:01"},
        {400.7, "06:40"},
        {3599.0, "59:59"},
        {3600.0, "01:00:00"},
        {3661.0, "01:01:01"},
        {86399.0, "23:59:59"},
        {86400.0, "00:00"}, // whole days are dropped
        {90061.0, "01:01:01"},
        {1e9, "01:46:40"},  // 11574 days and 6400 s: still formatted
        {1e9 + 1, "00:00"}, // above the threshold
        {std::numeric_limits<double>::infinity(), "00:00"},
        {std::nan(""), "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringExtension::GetFormattedTime(c.seconds), c.expected) << c.seconds;
}

TEST(GetFormattedTime, AcceptsTheTimersFloat)
{
    // A float holds 125.25 exactly, so widening it to double adds no error: 2 * 60 + 5, fraction
    // cut.
    const float elapsed = 125.25f;
    EXPECT_EQ(StringExtension::GetFormattedTime(elapsed), "02:05");
}
