// Fuzz target for loading the daily deals: the input becomes the deals file, the default save file that
// holds the results, or the older facility's results file, and the store starts as a launch starts it.
// Whatever the bytes, today's deal must be there and playable, every deal the start left in the deals file
// must read back whole from it, and today's results, if any, must read back from the text written for them.
// Any disagreement traps, so the fuzzer reports it like a crash. DailyDealsFuzz adds a win, a refresh and a relaunch.
#include "common/model/CardIndex.h"
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"
#include "daily/store/DailyDealRecords.h"
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <string>

using namespace Tindra;

namespace {

using Fuzz::Check;

void Run(const std::string& fileName, const std::string& bytes)
{
    Fuzz::ClearDataFolder();
    Fuzz::PutFile(fileName, bytes);
    const Klondike::CalendarDate today{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5)};
    Klondike::DailyClock::SetToday(today);
    // A calendar that starts this month keeps every run to a handful of deals.
    const Klondike::DailyDealDesign design{2024, 3};

    Klondike::DailyDealManager store(design);
    Check(store.StartFill().DealsMade <= store.StartFill().DaysExamined);
    Check(store.StartFill().DaysExamined <= Klondike::DailyDealManager::RetentionDays + 1);

    // The start stored the deals it holds: the file reads back to all of them, none dropped. Read where the
    // file keeps them: that a stored value is what its text reads back as after a relaunch is the save
    // file's own promise (its tests, and the relaunches of StatisticsFuzz and DailyDealsFuzz, check it),
    // and a text round trip of every deal here cost this target a third of its time.
    int dropped = 0;
    Klondike::DailyDealMap reread;
    Check(Host::SaveFiles::Named(Klondike::DailyDealManager::DealsFileName)
              .ReadJson(Klondike::DailyDealManager::DealsKey,
                        [&](const nlohmann::json& value) { reread = Klondike::DealsFromJson(value, dropped); }));
    Check(dropped == 0 && reread.size() == store.DealsCount());

    // Today can be played (a file holding a later day leaves the start nothing to fill; the deal is made
    // when it is asked for), and its deal is one.
    Check(store.IsContainDailyDealPuzzle(today));
    const Klondike::SpiderDailyData deal = store.GetDailyDealPuzzle(today);
    Check(Common::IsValidDealOrder(deal.Hand));
    Check(Common::SuitCountModeFromInt(deal.SuitCountMode).has_value());
    if (const auto stored = reread.find(Klondike::DailyDealManager::ConvertDateToString(today)); stored != reread.end())
        Check(stored->second == deal);

    // Today's results as the next win's write would hold them read back the same.
    const std::optional<Klondike::WinLevelResults> results = store.GetWinLevelResults(today);
    Check(results.has_value() == store.IsDailyDealPuzzlePassed(today));
    if (results) {
        const Klondike::WinLevelResultsMap one{{Klondike::DailyDealManager::ConvertDateToString(today), *results}};
        const Klondike::WinLevelResultsMap back =
            Klondike::ResultsFromJson(nlohmann::json::parse(Klondike::ResultsToJson(one).dump()), dropped);
        Check(dropped == 0 && back == one);
    }
}

} // namespace

// One file per input, chosen by its length so that the bytes stay a real file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* const files[] = {Klondike::DailyDealManager::DealsFileName, Host::SaveFiles::DefaultFileName,
                                 Klondike::DailyDealManager::LegacyResultsFileName};
    Run(files[size % 3], bytes);
    return 0;
}
