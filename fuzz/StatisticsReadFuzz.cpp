// Fuzz target for loading the statistics: the input becomes the current statistics file or the older
// facility's file, and the statistics load as a launch loads them. Whatever the bytes, every row must have
// a text, each record must read back unchanged from the record the file would hold for it, and a win and a
// loss must add up on it without overflow. Any disagreement traps, so the fuzzer reports it like a crash.
// StatisticsFuzz adds the relaunches and the writes of a win and a loss.
#include "scoring/SpiderStatisticsManager.h"
#include "support/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

using namespace Tindra;

namespace {

using Fuzz::Check;

// What the file would hold for the record reads back as the same record, every field usable. (A number
// JSON text cannot carry, the one place where the text would differ, makes the records differ here too.)
void CheckStorable(const Spider::SuitStatistics& record)
{
    const nlohmann::json written = record.ToRecord();
    int unreadable = 0, missing = 0;
    Check(Spider::SuitStatistics::FromRecord(written, unreadable, missing) == record);
    Check(unreadable == 0 && missing == 0);
}

void CheckRecord(const Spider::SuitStatistics& record)
{
    for (int row = 0; row <= int(Spider::GameStatisticsType::StreakBest); ++row)
        Check(!record.ValueText(Spider::GameStatisticsType(row)).empty());
    CheckStorable(record);

    // Whatever the file held, a win and a loss recorded on it add up, and the record stays storable.
    Spider::SuitStatistics played = record;
    played.AddWin(1000, 120.5f, 150, 0);
    Check(record.TotalWins() == INT32_MAX || played.TotalWins() == record.TotalWins() + 1);
    Check(played.HighScore() == std::max(record.HighScore(), 1000));
    played.AddLoss();
    Check(!played.WonLastGame() && played.StreakCurrent() == 0);
    Check(record.TotalLosses() == INT32_MAX || played.TotalLosses() == record.TotalLosses() + 1);
    CheckStorable(played);
}

} // namespace

// The file by the input's length, so that the bytes stay a real file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const std::string current = "ksf" + std::string(Spider::SpiderStatisticsManager::DefaultFileName);
    Fuzz::ClearDataFolder();
    Fuzz::PutFile(size % 2 == 0 ? current : std::string(Spider::SpiderStatisticsManager::DefaultFileName), bytes);

    Spider::SpiderStatisticsManager loaded;
    loaded.Start();
    Check(!loaded.HasPendingWin()); // a noted win is recorded by the load, or dropped when it cannot be read
    for (auto mode : {Common::SuitCountMode::OneSuit, Common::SuitCountMode::TwoSuit, Common::SuitCountMode::FourSuit})
        CheckRecord(loaded.GetSuitStatistics(mode));
    return 0;
}
