// Fuzz target for the save files: the input becomes a save file and the legacy preferences file; every
// key is read with every getter, and the answers must agree with one another and survive a write and a
// relaunch unchanged. Any disagreement traps, so the fuzzer reports it like a crash.
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace Tindra::Host;
using Json = nlohmann::json;

namespace {

using Tindra::Fuzz::Check;

uint32_t Bits(float value)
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
    std::optional<Json> json;

    bool operator==(const Reading&) const = default;
};

// Reads one key with every getter and checks that a getter answers its fallback exactly when the key
// does not hold its type.
Reading Read(const SaveFile& file, const std::string& key)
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
        r.json = Json::parse(r.json->dump(), nullptr, false);
    return r;
}

std::set<std::string> CandidateKeys(const std::string& text, const SaveFile& file)
{
    std::set<std::string> keys = {"", "FirstLoad", "GameCardsState"};
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_object())
        for (const auto& [key, entry] : parsed.items())
            keys.insert(key);
    for (const auto& key : file.Keys())
        keys.insert(key);
    return keys;
}

std::map<std::string, Reading> ReadAll(const SaveFile& file, const std::set<std::string>& keys)
{
    std::map<std::string, Reading> readings;
    for (const auto& key : keys)
        readings.emplace(key, Read(file, key));
    const auto listed = file.Keys();
    for (const auto& key : keys)
        Check((std::find(listed.begin(), listed.end(), key) != listed.end()) == readings[key].type.has_value());
    return readings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Tindra::Fuzz::ClearDataFolder();
    Tindra::Fuzz::PutFile(SaveFiles::DefaultFileName, text);
    Tindra::Fuzz::PutFile(LegacyPrefs::FileName, text);

    SaveFile& file = SaveFiles::Default();
    const auto keys = CandidateKeys(text, file);
    const auto before = ReadAll(file, keys);

    // Values written by the game, with keys and contents taken from the input.
    const std::string probeKey = keys.size() > 3 ? *std::next(keys.begin(), 3) : "probe";
    float probeFloat = 0.f;
    std::memcpy(&probeFloat, data, std::min(size, sizeof probeFloat));
    Check(file.SetFloat(probeKey + "#float", probeFloat));
    Check(file.SetString(probeKey + "#string", text));
    Check(file.SetStringList(probeKey + "#list", {text, probeKey}));
    Check(file.SetDateTime(probeKey + "#date",
                           DateTime{} + std::chrono::milliseconds{static_cast<int64_t>(size) * 7919}));
    std::set<std::string> probeKeys;
    for (const char* suffix : {"#float", "#string", "#list", "#date"})
        probeKeys.insert(probeKey + suffix);
    const auto probesWritten = ReadAll(file, probeKeys);
    Check(Bits(file.GetFloat(probeKey + "#float", 0.f)) == Bits(probeFloat));

    // A relaunch reads the file just written: nothing readable may change, unreadable entries stay so.
    SaveFiles::DropAll();
    for (const auto& [key, reading] : ReadAll(file, keys))
        if (probeKeys.count(key) == 0)
            Check(reading == before.at(key));
    Check(ReadAll(file, probeKeys) == probesWritten);

    // The legacy store reads the same text; emptying a key removes exactly that key. Every other input
    // (by length, so the bytes stay a real file) checks it, which keeps the target fast.
    if (size % 2 == 0)
        return 0;
    for (const auto& key : keys) {
        const bool has = LegacyPrefs::HasKey(key);
        Check(LegacyPrefs::RawValue(key).has_value() == has);
        Check(LegacyPrefs::TypeOf(key) == before.at(key).type);
    }
    for (const auto& key : keys) {
        if (!LegacyPrefs::HasKey(key))
            continue;
        LegacyPrefs::DeleteKey(key);
        LegacyPrefs::Reload();
        Check(!LegacyPrefs::HasKey(key));
        for (const auto& other : keys)
            if (other != key)
                Check(LegacyPrefs::TypeOf(other) == before.at(other).type);
        break;
    }
    return 0;
}
