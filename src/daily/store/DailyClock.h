#pragma once
// "Today" for the daily deals: the device's local date, unless a day is fixed (the --today flag, or the
// SPIDER_TODAY environment variable as "YYYY-MM-DD"), so tests and the calendar can be run on any day.
// Main thread only.
#include "common/model/DailyDeal.h"

#include <optional>
#include <string_view>

namespace Tindra::Klondike {

class DailyClock
{
  public:
    // The fixed day if one is set, else SPIDER_TODAY when it holds a valid date, else the local date.
    static CalendarDate Today();

    // Fixes "today" (the CLI's --today); none goes back to SPIDER_TODAY or the local date.
    static void SetToday(std::optional<CalendarDate> day);
    static std::optional<CalendarDate> FixedToday();

    // "2024-03-05" (four-digit year, two-digit month and day); none for anything else or a day that
    // does not exist.
    static std::optional<CalendarDate> ParseIsoDate(std::string_view text);

    static CalendarDate LocalDate();
};

} // namespace Tindra::Klondike
