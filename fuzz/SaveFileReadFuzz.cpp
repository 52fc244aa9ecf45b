// Fuzz target for reading the save files: the input becomes a save file (with a previous copy beside it)
// and the legacy preferences file, and every key is read with every getter, without a write. The answers
// must agree with one another, the legacy store must see the same types, and a file that holds no JSON
// object must read as its previous copy. Any disagreement traps, so the fuzzer reports it like a crash.
// SaveFileFuzz adds the write and the relaunch.
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"
#include "support/SaveFileReading.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using namespace Tindra::Host;
using namespace Tindra::Fuzz;

namespace {

// A copy the game's last replace kept, with a key no input is likely to hold.
constexpr const char* PreviousCopy = "{\n\"fuzz#previous\": {\"type\":\"int\",\"value\":7}\n}\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ClearDataFolder();
    PutFile(SaveFiles::DefaultFileName, text);
    PutFile(std::string(SaveFiles::DefaultFileName) + ".previous", PreviousCopy);
    PutFile(LegacyPrefs::FileName, text);

    const SaveFile& file = SaveFiles::Default();
    const auto keys = CandidateKeys(text, file);
    const auto readings = ReadAll(file, keys);
    if (!nlohmann::json::parse(text, nullptr, false).is_object())
        Check(file.GetInt("fuzz#previous", 0) == 7 && file.Keys().size() == 1);

    // The legacy store reads the same text through the same format: the same keys hold the same types
    // (it has no previous copy, so only where the file reads).
    if (file.GetInt("fuzz#previous", 0) == 7)
        return 0;
    for (const auto& key : keys) {
        const bool has = LegacyPrefs::HasKey(key);
        Check(LegacyPrefs::RawValue(key).has_value() == has);
        Check(LegacyPrefs::TypeOf(key) == readings.at(key).type);
    }
    return 0;
}
