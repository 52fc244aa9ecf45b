#pragma once
// A fresh data folder and a fixed "today" per test, and launches of the daily deal store on them.
#include "support/TempDataFolder.h"

#include "common/model/CardIndex.h"
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"

#include <chrono>
#include <memory>
#include <vector>

namespace Tindra::Testing {

using Klondike::CalendarDate;
using Klondike::DailyClock;
using Klondike::DailyDealManager;
using Klondike::SpiderDailyData;
using Klondike::WinLevelResults;

inline CalendarDate Day(int year, unsigned month, unsigned day)
{
    return CalendarDate{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

inline CalendarDate AddDays(CalendarDate date, int days)
{
    return CalendarDate{std::chrono::sys_days{date} + std::chrono::days{days}};
}

// A calendar that starts in February 2024: a first launch on 2024-03-05 makes 34 deals, not 1001, for
// tests about something other than the fill.
inline constexpr Klondike::DailyDealDesign ShortCalendar{2024, 2};

class DailyTest : public TempDataFolderTest
{
  protected:
    void SetUp() override
    {
        TempDataFolderTest::SetUp();
        DailyClock::SetToday(Day(2024, 3, 5));
    }

    void TearDown() override
    {
        DailyDealManager::DestroyInstance();
        DailyClock::SetToday(std::nullopt);
        TempDataFolderTest::TearDown();
    }

    // The store as the app makes it at a launch on `today` (the earlier store is gone, the disk stays).
    DailyDealManager& LaunchOn(CalendarDate today, Klondike::DailyDealDesign design = {2019, 1})
    {
        Relaunch();
        DailyClock::SetToday(today);
        _stores.push_back(std::make_unique<DailyDealManager>(design));
        return *_stores.back();
    }

    // The deal map as the deals file holds it on disk.
    nlohmann::json DealsOnDisk() const
    {
        return StoredJson(DailyDealManager::DealsFileName, DailyDealManager::DealsKey);
    }
    nlohmann::json ResultsOnDisk() const { return StoredJson("save.json", DailyDealManager::ResultsKey()); }

    static nlohmann::json DealJson(const SpiderDailyData& deal)
    {
        return {{"SuitCountMode", deal.SuitCountMode}, {"Hand", deal.Hand}};
    }

    // A playable deal that differs from the store's own shuffles.
    static SpiderDailyData SortedDeal(int suitCount)
    {
        SpiderDailyData deal{suitCount, {}};
        for (int i = 0; i < Common::SpiderCardsCount; ++i)
            deal.Hand.push_back(i % Common::CardIndexCount);
        return deal;
    }

  private:
    std::vector<std::unique_ptr<DailyDealManager>> _stores;
};

} // namespace Tindra::Testing
