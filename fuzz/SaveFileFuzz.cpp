// Fuzz target for the save files, the round trip: the input becomes a save file and the legacy preferences
// file; every key is read with every getter, and the answers must agree with one another and survive a
// write and a relaunch unchanged. Any disagreement traps, so the fuzzer reports it like a crash.
// SaveFileReadFuzz reads the same files without writing, many times faster.
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"
#include "support/SaveFileReading.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

using namespace Tindra::Host;
using namespace Tindra::Fuzz;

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
