/*
 * Converts calendar days to and from their text key and to a decimal number. Writing does not
 * check the date, while reading is strict and answers none for a malformed key or an impossible
 * day.
 */
#include "common/model/DailyDeal.h"

#include <charconv>
#include <cstddef>
#include <cstdio>

namespace Tindra::Klondike {

std::string ConvertDateToString(CalendarDate date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d_%02u_%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

std::optional<CalendarDate> ParseDateKey(std::string_view key)
{
    // year "_" month "_" day, each part plain digits; month and day take two digits.
    const std::size_t first = key.find('_');
    // Exactly two underscores are required; a missing first one carries npos through to the test
    // below.
    const std::size_t second = first == std::string_view::npos ? first : key.find('_', first + 1);
    if (second == std::string_view::npos || key.find('_', second + 1) != std::string_view::npos)
        return std::nullopt;
    auto number = [](std::string_view part, int& out) {
        // The length cap keeps the value well inside an int.
        if (part.empty() || part.size() > 6)
            return false;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // from_chars stops quietly at the first character that is not a digit, so the end must be
        // compared to refuse "1x".
        return ec == std::errc() && end == part.data() + part.size();
    };
    int year = 0, month = 0, day = 0;
    const std::string_view monthText = key.substr(first + 1, second - first - 1);
    const std::string_view dayText = key.substr(second + 1);
    // from_chars accepts a minus sign, hence the separate test for the year. A month of "-1"
    // parses, but fails the calendar check below.
    if (monthText.size() != 2 || dayText.size() != 2 || key[0] == '-' || !number(key.substr(0, first), year) ||
        !number(monthText, month) || !number(dayText, day))
        return std::nullopt;
    const CalendarDate date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
    // Refuses days the month lacks, such as 2023_02_29.
    if (!date.ok())
        return std::nullopt;
    return date;
}

int32_t ConvertDateTimeToNumber(CalendarDate date)
{
    return int32_t(date.year()) * 10000 + int32_t(unsigned(date.month())) * 100 + int32_t(unsigned(date.day()));
}

int32_t ConvertDateTimeToNumber(const DailyDeal& dailyDeal)
{
    // A default-made deal gives 0, as its parts are all zero.
    return dailyDeal.Year() * 10000 + dailyDeal.Month() * 100 + dailyDeal.Day();
}

std::string ConvertDateTimeToString(CalendarDate date)
{
    return std::to_string(ConvertDateTimeToNumber(date));
}

} // namespace Tindra::Klondike
