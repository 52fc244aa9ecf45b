#pragma once
// The daily deals: one deal per calendar day, made on the device the first time the day is needed and
// kept from then on, and the player's best results on each day won.
//
//   deals    "SpiderDailyDeals.json" in the data folder, key "DailyDealsDatas": the whole deal map,
//            rewritten at start, on a refresh (a deal made by IsContainDailyDealPuzzle waits for those);
//   results  the default save file, key "DailyDealsPassedLevels" + "ksf": rewritten on every daily win;
//   legacy   the older facility's "DailyDealsPassedLevels" in the data folder: read, never written, while
//            the results key does not exist yet.
// A deals file that cannot be parsed is moved aside by the save-file facility and the deals are made
// again; damaged entries are dropped one by one. Days are keyed "2024_03_05" (ConvertDateToString).
//
// One instance per run, reached through Instance(); it loads and fills in the missing days when it is
// made. Main thread only.
#include "common/model/DailyDeal.h"
#include "daily/store/DailyDealRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Klondike {

// The designer's first month of the calendar; the calendar cannot go back before it.
struct DailyDealDesign
{
    int32_t StartYear = 2019;
    int32_t StartMonth = 1;
};

class DailyDealManager
{
  public:
    static constexpr int32_t RetentionDays = 1000;
    static constexpr const char* DealsFileName = "SpiderDailyDeals.json";
    static constexpr const char* DealsKey = "DailyDealsDatas";
    static constexpr const char* LegacyResultsFileName = "DailyDealsPassedLevels";
    // "DailyDealsPassedLevels" followed by the name of the current save facility.
    static std::string ResultsKey();

    // The run's store, made (loaded and filled) on first use with the design last given to SetDesign.
    static DailyDealManager& Instance();
    static bool Instantiated();
    static void SetDesign(const DailyDealDesign& design);
    // Drops the instance without writing (everything is already written); the next Instance() reads the
    // files again, as a relaunch does.
    static void DestroyInstance();

    // Loads the deals and results and fills in the missing days up to DailyClock::Today().
    explicit DailyDealManager(DailyDealDesign design = {});
    DailyDealManager(const DailyDealManager&) = delete;
    DailyDealManager& operator=(const DailyDealManager&) = delete;

    static std::string ConvertDateToString(CalendarDate date) { return Klondike::ConvertDateToString(date); }
    static std::string ConvertDateTimeToString(CalendarDate date) { return Klondike::ConvertDateTimeToString(date); }
    // The localisation key of a month's name ("DAILY_DEALS_MAR" / "DAILY_DEALS_MARCH"); "" outside 1..12.
    static std::string GetLocalizeMonth(int32_t month, bool isShort);

    // Whether the day can be played: within the last 1000 days (or later). A day in the window without a
    // deal gets one here, kept in memory until the next save of the deals.
    bool IsContainDailyDealPuzzle(CalendarDate date);
    // The stored deal; the empty deal for a day without one (ask IsContainDailyDealPuzzle first).
    SpiderDailyData GetDailyDealPuzzle(CalendarDate date) const;
    // Whether a deal is stored for the day, without making one.
    bool HasDailyDealPuzzle(CalendarDate date) const;
    // Replaces a stored day's deal by a reshuffle of dailyData's hand with a fresh suit count; saves the
    // deals either way. Results are kept.
    void RefreshDailyDeal(CalendarDate date, const SpiderDailyData& dailyData);

    bool IsDailyDealPuzzlePassed(CalendarDate date) const;
    // Merges a win into the day's results, each figure keeping its best, and saves the results.
    void SetDailyDealPuzzlePassed(CalendarDate date, const WinLevelResults& winLevelResults);
    std::optional<WinLevelResults> GetWinLevelResults(CalendarDate date) const;

    int32_t StartYear() const { return _startYear; }
    int32_t StartMonth() const { return _startMonth; }
    // The codes new deals are shuffled from; reshuffled in place by every new deal.
    const std::vector<int32_t>& DefaultDeck() const { return _defaultDeck; }
    size_t DealsCount() const { return _dailyDealLevels.size(); }

    struct FillReport
    {
        int32_t DaysExamined = 0;
        int32_t DealsMade = 0;
    };
    // What the start did: the days looked at and the deals made for those missing.
    const FillReport& StartFill() const { return _startFill; }

  private:
    void LoadDeals();
    void LoadResults();
    void FillMissingDays();
    void SaveDeals();
    void SaveResults();
    SpiderDailyData MakeDailyData(std::vector<int32_t>& codes, bool randomSuitCount);

    int32_t _startYear;
    int32_t _startMonth;
    DailyDealMap _dailyDealLevels;
    WinLevelResultsMap _dailyDealPassedlevels;
    std::vector<int32_t> _defaultDeck;
    FillReport _startFill;
};

} // namespace Tindra::Klondike
