// The culture's date patterns, filled for a day and a time of day, and the conventions each language gives.
#include "common/Culture.h"
#include "host/Localization.h"

#include <gtest/gtest.h>

namespace Tindra::Common {
namespace {

using namespace std::chrono;

TEST(CultureTest, PatternsFillEveryToken)
{
    struct Case
    {
        const char* pattern;
        int hour, minute, second;
        const char* expected;
    };
    // A doubled letter pads with a zero and a single one does not, and a single t keeps just the A
    // of AM. In the 12-hour form hour 0 reads 12 and hour 13 reads 1. Quoted text is copied
    // without its quotes, and an unclosed quote runs to the end, so the last d stays a letter.
    const Case cases[] = {
        {"M/d/yyyy h:mm:ss tt", 0, 0, 0, "3/5/2024 12:00:00 AM"},
        {"M/d/yyyy h:mm:ss tt", 13, 7, 9, "3/5/2024 1:07:09 PM"},
        {"dd.MM.yyyy HH:mm:ss", 0, 0, 0, "05.03.2024 00:00:00"},
        {"yy-M-d H t", 9, 0, 0, "24-3-5 9 A"},
        {"'day' d 'of' M", 0, 0, 0, "day 5 of 3"},
        {"'unclosed d", 0, 0, 0, "unclosed d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Culture::Format(c.pattern, year(2024) / March / day(5), c.hour, c.minute, c.second), c.expected)
            << c.pattern;
}

// The language is set through a static call and outlives the test, so English is put back last.
TEST(CultureTest, EachLanguageBringsItsConventions)
{
    ASSERT_TRUE(Host::Localization::SetLanguage("de"));
    EXPECT_EQ(Culture::FirstDayOfWeek(), 1);
    EXPECT_EQ(Culture::MonthDayPattern(), "d. MMMM");
    EXPECT_EQ(Culture::GeneralDateTime(year(2024) / November / day(7)), "07.11.2024 00:00:00");
    ASSERT_TRUE(Host::Localization::SetLanguage("en"));
    EXPECT_EQ(Culture::FirstDayOfWeek(), 0);
    EXPECT_EQ(Culture::GeneralDateTime(year(2024) / November / day(7)), "11/7/2024 12:00:00 AM");
}

} // namespace
} // namespace Tindra::Common
