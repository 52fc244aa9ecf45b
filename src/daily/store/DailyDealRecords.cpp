/*
 * Converts the two daily maps to JSON and back, with a second reader for results stored as bare
 * arrays. The writers turn each map entry into one object member; the readers walk the members,
 * take every number through one range-checked integer reader, and build a fresh map from the
 * entries that pass whole. Types are tested before values are taken, so a wrong shape ends up in
 * the caller's counter instead of an exception.
 */
#include "daily/store/DailyDealRecords.h"

#include "common/model/CardIndex.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>

namespace Tindra::Klondike {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

std::optional<int32_t> ReadInt(const Json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    // The unsigned case has to come first: 18446744073709551615 read as int64_t would turn into -1
    // and pass the range test below. Integers that do not fit are refused, not clamped.
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        return n <= uint64_t(std::numeric_limits<int32_t>::max()) ? std::optional<int32_t>(int32_t(n)) : std::nullopt;
    }
    const auto n = value.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(n);
}

std::optional<int32_t> ReadMember(const Json& object, const char* name)
{
    const auto it = object.find(name);
    return it == object.end() ? std::nullopt : ReadInt(*it);
}

std::optional<SpiderDailyData> ReadDeal(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto suitCount = ReadMember(value, "SuitCountMode");
    const auto hand = value.find("Hand");
    if (!suitCount || !Common::SuitCountModeFromInt(*suitCount) || hand == value.end() || !hand->is_array() ||
        hand->size() != size_t(Common::SpiderCardsCount))
        return std::nullopt;
    SpiderDailyData deal;
    deal.SuitCountMode = *suitCount;
    deal.Hand.reserve(hand->size());
    for (const Json& code : *hand) {
        const auto index = ReadInt(code);
        if (!index)
            return std::nullopt;
        deal.Hand.push_back(*index);
    }
    // Up to here each code is only known to fit an int32_t. The hand is judged as a whole, so 104
    // copies of one code get this far and are refused.
    if (!Common::IsValidDealOrder(deal.Hand))
        return std::nullopt;
    return deal;
}

} // namespace

OrderedJson DealsToJson(const DailyDealMap& deals)
{
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, deal] : deals)
        object[key] = OrderedJson{{"SuitCountMode", deal.SuitCountMode}, {"Hand", deal.Hand}};
    return object;
}

DailyDealMap DealsFromJson(const Json& value, int& droppedEntries)
{
    DailyDealMap deals;
    if (!value.is_object()) {
        // A value that is not an object costs one count, however much it held. The counter is
        // added to and not reset here, so its start value is the caller's business.
        ++droppedEntries;
        return deals;
    }
    for (const auto& [key, entry] : value.items()) {
        if (auto deal = ReadDeal(entry))
            deals.emplace(key, std::move(*deal));
        else
            ++droppedEntries;
    }
    return deals;
}

OrderedJson ResultsToJson(const WinLevelResultsMap& results)
{
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, result] : results)
        object[key] = OrderedJson{{"Time", result.Time}, {"Score", result.Score}, {"Moves", result.Moves}};
    return object;
}

WinLevelResultsMap ResultsFromJson(const Json& value, int& droppedEntries)
{
    WinLevelResultsMap results;
    if (!value.is_object()) {
        ++droppedEntries;
        return results;
    }
    for (const auto& [key, entry] : value.items()) {
        if (entry.is_object()) {
            const auto time = ReadMember(entry, "Time");
            const auto score = ReadMember(entry, "Score");
            const auto moves = ReadMember(entry, "Moves");
            if (time && score && moves) {
                results.emplace(key, WinLevelResults{*time, *score, *moves});
                continue;
            }
        }
        ++droppedEntries;
    }
    return results;
}

WinLevelResultsMap LegacyResultsFromJson(const Json& value, int& droppedEntries)
{
    WinLevelResultsMap results;
    if (!value.is_object()) {
        ++droppedEntries;
        return results;
    }
    for (const auto& [key, entry] : value.items()) {
        // Position carries the meaning, so the length must be exactly 3: [300, 5000, 150] becomes
        // Time 300, Score 5000, Moves 150, while a fourth element gets the entry dropped.
        if (entry.is_array() && entry.size() == 3) {
            const auto time = ReadInt(entry[0]);
            const auto score = ReadInt(entry[1]);
            const auto moves = ReadInt(entry[2]);
            if (time && score && moves) {
                results.emplace(key, WinLevelResults{*time, *score, *moves});
                continue;
            }
        }
        ++droppedEntries;
    }
    return results;
}

} // namespace Tindra::Klondike
