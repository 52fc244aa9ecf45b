#pragma once
// The daily maps as JSON, for the deals file, the results key and the older facility's results file.
//   deals:          {"2024_03_05": {"SuitCountMode": 2, "Hand": [36, 50, ...]}, ...}
//   results:        {"2024_03_05": {"Time": 300, "Score": 5000, "Moves": 150}, ...}
//   legacy results: {"2024_03_05": [300, 5000, 150], ...}   (time, score, moves)
// Readers keep every entry that is usable and count the others, so one damaged day costs that day only.
#include "common/model/DailyDeal.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Tindra::Klondike {

using DailyDealMap = std::map<std::string, SpiderDailyData>;
using WinLevelResultsMap = std::map<std::string, WinLevelResults>;

// Written with the members in the order shown above (readers accept any order).
nlohmann::ordered_json DealsToJson(const DailyDealMap& deals);
// A deal is usable with a suit count of 1, 2 or 4 and a hand of 104 codes, each 0..51 twice.
DailyDealMap DealsFromJson(const nlohmann::json& value, int& droppedEntries);

nlohmann::ordered_json ResultsToJson(const WinLevelResultsMap& results);
WinLevelResultsMap ResultsFromJson(const nlohmann::json& value, int& droppedEntries);
WinLevelResultsMap LegacyResultsFromJson(const nlohmann::json& value, int& droppedEntries);

} // namespace Tindra::Klondike
