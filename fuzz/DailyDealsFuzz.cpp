// Fuzz target for the daily deal store's files: the input becomes the deals file, the default save file
// that holds the results, or the older facility's results file. Whatever the bytes, the store
// must start, offer today's deal as a playable one, take a win and a refresh, and read back after a
// relaunch exactly what it last wrote. Any disagreement traps, so the fuzzer reports it like a crash.
#include "common/model/CardIndex.h"
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Tindra;

namespace {

using Fuzz::Check;

void RunWithFile(const std::string& fileName, const std::string& bytes)
{
    Fuzz::ClearDataFolder();
    Fuzz::PutFile(fileName, bytes);
    const Klondike::CalendarDate today{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5)};
    Klondike::DailyClock::SetToday(today);
    // A calendar that starts this month keeps every run to a handful of deals.
    const Klondike::DailyDealDesign design{2024, 3};

    Klondike::SpiderDailyData refreshed;
    Klondike::WinLevelResults merged;
    {
        Klondike::DailyDealManager store(design);
        Check(store.IsContainDailyDealPuzzle(today));
        const Klondike::SpiderDailyData deal = store.GetDailyDealPuzzle(today);
        Check(Common::IsValidDealOrder(deal.Hand));
        Check(Common::SuitCountModeFromInt(deal.SuitCountMode).has_value());
        const std::optional<Klondike::WinLevelResults> before = store.GetWinLevelResults(today);
        store.SetDailyDealPuzzlePassed(today, {100, 200, 300});
        Check(store.IsDailyDealPuzzlePassed(today));
        if (!before)
            Check(store.GetWinLevelResults(today) == Klondike::WinLevelResults{100, 200, 300});
        merged = *store.GetWinLevelResults(today);
        // Merged with 100 s / 200 / 300 moves, each figure is at least as good, and a stored figure of 0
        // or less never survives.
        Check(merged.Time > 0 && merged.Time <= 100);
        Check(merged.Score >= 200);
        Check(merged.Moves > 0 && merged.Moves <= 300);
        store.RefreshDailyDeal(today, deal);
        refreshed = store.GetDailyDealPuzzle(today);
        Check(Common::IsValidDealOrder(refreshed.Hand));
    }
    Host::SaveFiles::DropAll();
    Klondike::DailyDealManager reread(design);
    Check(reread.GetDailyDealPuzzle(today) == refreshed);
    Check(reread.GetWinLevelResults(today) == merged);
}

} // namespace

// One file per input, chosen by its length so that the bytes stay a real file: each input costs a third
// as much, and a mutation that adds or drops a byte moves it to another file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* const files[] = {Klondike::DailyDealManager::DealsFileName, Host::SaveFiles::DefaultFileName,
                                 Klondike::DailyDealManager::LegacyResultsFileName};
    RunWithFile(files[size % 3], bytes);
    return 0;
}
