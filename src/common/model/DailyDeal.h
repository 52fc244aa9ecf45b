#pragma once
// The records of the daily deals: one day's deal (SpiderDailyData), the best figures on a day
// (WinLevelResults), the deal handed to the engine to play (DailyDeal), and the day's key forms: the date
// key "2024_03_05" that every daily map is keyed by, and the analytics number 20240305.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tindra::Klondike {

using CalendarDate = std::chrono::year_month_day; // a calendar day; no time of day

struct SpiderDailyData
{
    int32_t SuitCountMode = 1; // 1, 2 or 4
    std::vector<int32_t> Hand; // the deal order: 104 card indexes, each 0..51 twice
    bool operator==(const SpiderDailyData&) const = default;
};

struct WinLevelResults
{
    int32_t Time = 0;  // whole seconds; lower is better
    int32_t Score = 0; // higher is better
    int32_t Moves = 0; // lower is better
    bool operator==(const WinLevelResults&) const = default;
};

class DailyDeal
{
  public:
    DailyDeal() = default;
    DailyDeal(CalendarDate date, int32_t cupProgress, int32_t monthDaysCount, SpiderDailyData spiderData)
        : SpiderData(std::move(spiderData)), _day(int32_t(unsigned(date.day()))),
          _month(int32_t(unsigned(date.month()))), _year(int32_t(date.year())), _cupProgress(cupProgress),
          _monthDaysCount(monthDaysCount)
    {
    }

    int32_t Day() const { return _day; }
    int32_t Month() const { return _month; }
    int32_t Year() const { return _year; }
    // The day rebuilt from its parts (not ok() for a default-made deal).
    CalendarDate Date() const
    {
        return CalendarDate{std::chrono::year(_year), std::chrono::month(unsigned(_month)),
                            std::chrono::day(unsigned(_day))};
    }
    // Won days of the deal's month before this game, as the calendar counted them.
    int32_t CupProgress() const { return _cupProgress; }
    // Days of that month that count towards its cup.
    int32_t MonthDaysCount() const { return _monthDaysCount; }

    SpiderDailyData SpiderData;

    bool operator==(const DailyDeal&) const = default;

  private:
    int32_t _day = 0;
    int32_t _month = 0;
    int32_t _year = 0;
    int32_t _cupProgress = 0;
    int32_t _monthDaysCount = 0;
};

// "2024_03_05": the full year, then two-digit month and day.
std::string ConvertDateToString(CalendarDate date);
// The date key read back; none for text that is not a valid calendar day in that form.
std::optional<CalendarDate> ParseDateKey(std::string_view key);
// 20240305, the form analytics sends.
int32_t ConvertDateTimeToNumber(CalendarDate date);
int32_t ConvertDateTimeToNumber(const DailyDeal& dailyDeal);
// The same number as decimal text.
std::string ConvertDateTimeToString(CalendarDate date);

} // namespace Tindra::Klondike
