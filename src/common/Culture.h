#pragma once
// The device culture's calendar conventions, taken from the current language's table so that they follow a
// change of language: the first day of the week, the month-day pattern and the general date-and-time
// pattern. A table without these terms gets the English (United States) conventions.
//   "CULTURE_FIRST_DAY_OF_WEEK"  "0" (Sunday) to "6" (Saturday)
//   "CULTURE_MONTH_DAY_PATTERN"  e.g. "MMMM d" or "d. MMMM"
//   "CULTURE_DATE_TIME_PATTERN"  e.g. "M/d/yyyy h:mm:ss tt" or "dd.MM.yyyy HH:mm:ss"
#include "common/model/DailyDeal.h"

#include <string>
#include <string_view>

namespace Tindra::Common {

class Culture
{
  public:
    static int FirstDayOfWeek(); // 0 = Sunday
    static std::string MonthDayPattern();
    static std::string DateTimePattern();

    // A pattern filled for a day at a time of day. Tokens: yyyy, MM, M, dd, d, HH, H, hh, h, mm, ss, tt
    // (AM/PM); text in single quotes and every other character is copied.
    static std::string Format(std::string_view pattern, Klondike::CalendarDate date, int hour = 0, int minute = 0,
                              int second = 0);
    // The day at midnight in the general date-and-time pattern.
    static std::string GeneralDateTime(Klondike::CalendarDate date) { return Format(DateTimePattern(), date); }
};

} // namespace Tindra::Common
