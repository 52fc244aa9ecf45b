/*
 * Decides which calendar day counts as today, trying a day fixed in the process first, then the
 * environment variable, then the system clock. The choice is made anew on each call, so a change
 * to the fixed day takes effect at once.
 */
#include "daily/store/DailyClock.h"

#include "host/Log.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace Tindra::Klondike {

namespace {

std::optional<CalendarDate>& Fixed()
{
    static std::optional<CalendarDate> day;
    return day;
}

} // namespace

CalendarDate DailyClock::Today()
{
    if (Fixed())
        return *Fixed();
    if (const char* text = std::getenv("SPIDER_TODAY"); text && *text) {
        if (const auto day = ParseIsoDate(text))
            return *day;
        // Remembers the last bad text, so repeated calls with the same value warn once.
        static std::string reported;
        if (reported != text) {
            reported = text;
            Host::Log::Warning("SPIDER_TODAY=\"" + reported + "\" is not a date (YYYY-MM-DD); the local date is used.");
        }
    }
    return LocalDate();
}

void DailyClock::SetToday(std::optional<CalendarDate> day)
{
    Fixed() = day;
}

std::optional<CalendarDate> DailyClock::FixedToday()
{
    return Fixed();
}

std::optional<CalendarDate> DailyClock::ParseIsoDate(std::string_view text)
{
    // Checking the length first keeps the fixed positions read below inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Accepts digits only, so signs and spaces fail; "2024" builds up as 2, 20, 202, 2024.
    auto number = [&](size_t from, size_t count, int& out) {
        out = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day))
        return std::nullopt;
    const CalendarDate date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
    // Well-formed digits can still name no real day: 2023-02-29 is refused here.
    if (!date.ok())
        return std::nullopt;
    return date;
}

CalendarDate DailyClock::LocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
    return CalendarDate{std::chrono::year(local.tm_year + 1900), std::chrono::month(unsigned(local.tm_mon + 1)),
                        std::chrono::day(unsigned(local.tm_mday))};
}

} // namespace Tindra::Klondike
