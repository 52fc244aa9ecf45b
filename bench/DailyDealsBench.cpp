// The first launch of the daily deals: 1,001 deals shuffled and made, then the whole deal map written to
// "SpiderDailyDeals.json" (about 300 KB) with an atomic replace. Also the later launch that reads that
// file and adds one day, and the refresh of one day, which rewrites the whole map.
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Tindra;
namespace fs = std::filesystem;

namespace {

// A fixed date keeps the dates to be dealt the same from run to run, whatever the real clock says.
const Klondike::CalendarDate Today{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5)};

// Empties the folder but keeps it, then drops the save files held in memory; otherwise the next
// launch could start from data whose file is already gone.
void ClearFolder(const fs::path& folder)
{
    // With an error code a folder that cannot be opened is walked as an empty one, and a failed
    // removal does not throw.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        fs::remove_all(entry.path(), ignored);
    Host::SaveFiles::DropAll();
}

void FirstLaunchFill(benchmark::State& state)
{
    const bool sync = state.range(0) != 0;
    const fs::path folder = Bench::MakeFolder("daily");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Host::Log::SetEchoToStderr(false);
    Host::SaveFiles::SetDataFolder(folder);
    Host::SaveFiles::SetSync(sync);
    Klondike::DailyClock::SetToday(Today);

    for (auto _ : state) {
        // Clearing is not timed. The store is made and destroyed within the timed part, so its
        // destructor counts too.
        state.PauseTiming();
        ClearFolder(folder);
        state.ResumeTiming();
        Klondike::DailyDealManager store({2019, 1});
        // A launch that found old deals or stopped early would give a meaningless time. The break
        // is needed because SkipWithError does not leave the loop.
        if (store.DealsCount() != 1001u) {
            state.SkipWithError("the fill did not make 1001 deals");
            break;
        }
        benchmark::DoNotOptimize(store.DealsCount());
    }
    state.SetItemsProcessed(state.iterations() * 1001);
    // The folder is cleared at the start of an iteration, so the last one's file is still here to
    // be measured.
    state.counters["fileBytes"] = double(fs::file_size(folder / Klondike::DailyDealManager::DealsFileName));
    // The sync setting outlives this run, and the benchmarks below do not set it themselves.
    Host::SaveFiles::SetSync(true);
    fs::remove_all(folder);
}
BENCHMARK(FirstLaunchFill)->Arg(1)->Arg(0)->ArgName("sync")->Unit(benchmark::kMillisecond);

void NextDayLaunch(benchmark::State& state)
{
    const fs::path folder = Bench::MakeFolder("daily");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Host::Log::SetEchoToStderr(false);
    Host::SaveFiles::SetDataFolder(folder);
    Klondike::DailyClock::SetToday(Today);
    const fs::path deals = folder / Klondike::DailyDealManager::DealsFileName;
    const fs::path seeded = folder / "seeded.json";
    {
        // The store lives only in this block: it fills the file for 5 March and is gone before the
        // file is copied.
        Klondike::DailyDealManager first({2019, 1});
    }
    fs::copy_file(deals, seeded);
    // Going through sys_days makes the step a true calendar day, here 6 March, and would also
    // carry over a month's end.
    Klondike::DailyClock::SetToday(Klondike::CalendarDate{std::chrono::sys_days{Today} + std::chrono::days{1}});

    for (auto _ : state) {
        state.PauseTiming();
        Host::SaveFiles::DropAll();
        // The previous iteration left a file that already holds the new day. Putting the seeded
        // copy back over it gives each launch one day to add; without overwrite_existing the copy
        // would throw.
        fs::copy_file(seeded, deals, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        Klondike::DailyDealManager store({2019, 1});
        benchmark::DoNotOptimize(store.DealsCount());
    }
    fs::remove_all(folder);
}
BENCHMARK(NextDayLaunch)->Unit(benchmark::kMillisecond);

void RefreshOneDay(benchmark::State& state)
{
    const fs::path folder = Bench::MakeFolder("daily");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Host::Log::SetEchoToStderr(false);
    Host::SaveFiles::SetDataFolder(folder);
    Klondike::DailyClock::SetToday(Today);
    Klondike::DailyDealManager store({2019, 1});
    // The deal is fetched once, before timing, and the same one is handed back in each iteration,
    // so the input never varies.
    const Klondike::SpiderDailyData deal = store.GetDailyDealPuzzle(Today);
    for (auto _ : state)
        store.RefreshDailyDeal(Today, deal);
    fs::remove_all(folder);
}
BENCHMARK(RefreshOneDay)->Unit(benchmark::kMillisecond);

} // namespace
