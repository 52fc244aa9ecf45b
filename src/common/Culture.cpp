/*
 * Turns the current language's table into calendar settings and fills date patterns from them.
 * Each getter looks its term up on every call and falls back to a built-in default, so nothing is
 * cached here. Format reads no table itself: it walks the pattern it is given from left to right,
 * one quoted stretch or one run of equal characters at a time.
 */
#include "common/Culture.h"

#include "host/Localization.h"

namespace Tindra::Common {

namespace {

std::string TermOr(const char* term, const char* fallback)
{
    // Localization::Get answers the term itself when the table lacks it.
    std::string value = Host::Localization::Get(term);
    return value.empty() || value == term ? std::string(fallback) : value;
}

// Pads with leading zeros and never cuts: 5 at width 2 gives "05", while 2024 at width 2 would
// stay "2024".
std::string Padded(int value, size_t width)
{
    std::string text = std::to_string(value);
    while (text.size() < width)
        text.insert(text.begin(), '0');
    return text;
}

} // namespace

int Culture::FirstDayOfWeek()
{
    // Only a single digit from 0 to 6 is accepted; text such as "7" or "Mon" ends as 0, Sunday.
    const std::string value = TermOr("CULTURE_FIRST_DAY_OF_WEEK", "0");
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '6')
        return value[0] - '0';
    return 0;
}

std::string Culture::MonthDayPattern()
{
    return TermOr("CULTURE_MONTH_DAY_PATTERN", "MMMM d");
}

std::string Culture::DateTimePattern()
{
    return TermOr("CULTURE_DATE_TIME_PATTERN", "M/d/yyyy h:mm:ss tt");
}

std::string Culture::Format(std::string_view pattern, Klondike::CalendarDate date, int hour, int minute, int second)
{
    const int year = int(date.year()), month = int(unsigned(date.month())), day = int(unsigned(date.day()));
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            // An unclosed quote copies the rest of the pattern. Two quotes in a row add nothing,
            // not a literal quote.
            const size_t end = pattern.find('\'', i + 1);
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
        case 'y':
            // Three or more letters give the full year. Shorter runs keep the last two digits, so
            // 2005 is "05" for yy and "5" for y.
            out += run >= 3 ? Padded(year, 4) : Padded(year % 100, run);
            break;
        case 'M':
            out += Padded(month, std::min<size_t>(run, 2));
            break;
        case 'd':
            out += Padded(day, std::min<size_t>(run, 2));
            break;
        case 'H':
            out += Padded(hour, std::min<size_t>(run, 2));
            break;
        case 'h':
            // The 12-hour clock has no zero: hours 0 and 12 both show 12, and 13 shows 1.
            out += Padded(hour % 12 == 0 ? 12 : hour % 12, std::min<size_t>(run, 2));
            break;
        case 'm':
            out += Padded(minute, std::min<size_t>(run, 2));
            break;
        case 's':
            out += Padded(second, std::min<size_t>(run, 2));
            break;
        case 't':
            out += hour < 12 ? (run == 1 ? "A" : "AM") : (run == 1 ? "P" : "PM");
            break;
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

} // namespace Tindra::Common
