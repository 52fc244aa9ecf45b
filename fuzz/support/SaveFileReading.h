#pragma once
// What the save-file targets share: every key of a save file read with every getter, the answers checked
// against one another, and kept so that two readings can be compared.
#include "host/SaveFile.h"
#include "FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tindra::Fuzz {

using Host::DateTime;
using Host::SaveFile;
using Host::SaveValueType;

inline uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Everything a key reads as, whatever its type; two snapshots are equal when every getter agrees.
struct Reading
{
    std::optional<SaveValueType> type;
    bool boolValue = false;
    int32_t intValue = 0, enumValue = 0;
    uint32_t floatBits = 0;
    DateTime dateTime{};
    std::string string;
    std::optional<std::vector<std::string>> stringList;
    std::optional<std::vector<int32_t>> intList;
    std::optional<nlohmann::json> json;

    bool operator==(const Reading&) const = default;
};

// Reads one key with every getter and checks that a getter answers its fallback exactly when the key
// does not hold its type.
inline Reading Read(const SaveFile& file, const std::string& key)
{
    Reading r;
    r.type = file.TypeOf(key);
    Check(file.HasKey(key) == r.type.has_value());
    const auto holds = [&](SaveValueType type) { return r.type == type; };

    const bool b1 = file.GetBool(key, false), b2 = file.GetBool(key, true);
    Check((b1 == b2) == holds(SaveValueType::Bool));
    r.boolValue = b1;
    const int32_t i1 = file.GetInt(key, 1), i2 = file.GetInt(key, 2);
    Check((i1 == i2) == holds(SaveValueType::Int));
    r.intValue = i1;
    const int32_t e1 = file.GetEnum(key, 1), e2 = file.GetEnum(key, 2);
    Check((e1 == e2) == holds(SaveValueType::Enum));
    r.enumValue = e1;
    const float f1 = file.GetFloat(key, 1.f), f2 = file.GetFloat(key, 2.f);
    Check((Bits(f1) == Bits(f2)) == holds(SaveValueType::Float));
    r.floatBits = Bits(f1);
    const DateTime d1 = file.GetDateTime(key, DateTime{}),
                   d2 = file.GetDateTime(key, DateTime{} + std::chrono::hours{1});
    Check((d1 == d2) == holds(SaveValueType::DateTime));
    r.dateTime = d1;
    const std::string s1 = file.GetString(key, "\x01"), s2 = file.GetString(key, "\x02");
    Check((s1 == s2) == holds(SaveValueType::String));
    r.string = s1;
    r.stringList = file.GetStringList(key);
    Check(r.stringList.has_value() == holds(SaveValueType::StringList));
    r.intList = file.GetIntList(key);
    Check(r.intList.has_value() == holds(SaveValueType::IntList));
    r.json = file.GetJson(key);
    Check(r.json.has_value() == holds(SaveValueType::Json));
    if (r.json) // the file holds JSON text: what it reads back is what that text can carry
        r.json = nlohmann::json::parse(r.json->dump(), nullptr, false);
    return r;
}

inline std::set<std::string> CandidateKeys(const std::string& text, const SaveFile& file)
{
    std::set<std::string> keys = {"", "FirstLoad", "GameCardsState"};
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_object())
        for (const auto& [key, entry] : parsed.items())
            keys.insert(key);
    for (const auto& key : file.Keys())
        keys.insert(key);
    return keys;
}

inline std::map<std::string, Reading> ReadAll(const SaveFile& file, const std::set<std::string>& keys)
{
    std::map<std::string, Reading> readings;
    for (const auto& key : keys)
        readings.emplace(key, Read(file, key));
    const auto listed = file.Keys();
    for (const auto& key : keys)
        Check((std::find(listed.begin(), listed.end(), key) != listed.end()) == readings[key].type.has_value());
    return readings;
}

} // namespace Tindra::Fuzz
