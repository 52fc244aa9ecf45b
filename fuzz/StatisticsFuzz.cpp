// Fuzz target for the statistics files: the input becomes the current statistics file or the older
// facility's file. Whatever the bytes, the statistics must load, the file must then say exactly what the
// records in memory say (a relaunch reads the same records), and a win and a loss in a suit mode must be
// recorded and read back. Any disagreement traps, so the fuzzer reports it like a crash.
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"
#include "scoring/SpiderStatisticsManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Tindra;

namespace {

using Fuzz::Check;

bool SameRecords(const Spider::SpiderStatisticsManager& a, const Spider::SpiderStatisticsManager& b)
{
    return a.OneSuit() == b.OneSuit() && a.TwoSuits() == b.TwoSuits() && a.FourSuits() == b.FourSuits();
}

void RunWithFile(const std::string& fileName, const std::string& bytes, Common::SuitCountMode mode)
{
    Fuzz::ClearDataFolder();
    Fuzz::PutFile(fileName, bytes);

    Spider::SpiderStatisticsManager loaded;
    loaded.Start();
    for (auto mode : {Common::SuitCountMode::OneSuit, Common::SuitCountMode::TwoSuit, Common::SuitCountMode::FourSuit})
        for (auto row = 0; row <= int(Spider::GameStatisticsType::StreakBest); ++row)
            Check(!loaded.GetSuitStatistics(mode).ValueText(Spider::GameStatisticsType(row)).empty());

    Host::SaveFiles::DropAll();
    Spider::SpiderStatisticsManager reread;
    reread.Start();
    Check(SameRecords(loaded, reread));

    reread.SetSuitMode(mode);
    const int32_t wins = reread.GetSuitStatistics(mode).TotalWins();
    reread.UpdateWin(1000, 120.5f, 150, 0);
    Check(wins == INT32_MAX || reread.GetSuitStatistics(mode).TotalWins() == wins + 1);
    reread.UpdateLose();
    Host::SaveFiles::DropAll();
    Spider::SpiderStatisticsManager after;
    after.Start();
    Check(SameRecords(reread, after));
}

} // namespace

// One file and one suit mode per input, chosen by its length so that the bytes stay a real file: each
// input costs a third as much, and a mutation that adds or drops a byte moves it to another case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    constexpr Common::SuitCountMode Modes[] = {Common::SuitCountMode::OneSuit, Common::SuitCountMode::TwoSuit,
                                               Common::SuitCountMode::FourSuit};
    const std::string current = "ksf" + std::string(Spider::SpiderStatisticsManager::DefaultFileName);
    RunWithFile(size % 2 == 0 ? current : std::string(Spider::SpiderStatisticsManager::DefaultFileName), bytes,
                Modes[(size / 2) % 3]);
    return 0;
}
