// Fuzz target for the settings: the input becomes the default save file, and every setting is read by its
// key as the driver's get does. Whatever the bytes, each must answer JSON text, and each must take back the
// value it answered (a list never stored answers null), so the game never reads a setting it would refuse
// to write. The one exception is a stored deal order that is no deal: it reads as stored, and the table
// passes over it when it deals. Any disagreement traps, so the fuzzer reports it like a crash.
#include "common/SpiderConstants.h"
#include "common/model/CardIndex.h"
#include "host/SaveFile.h"
#include "settings/SettingsByKey.h"
#include "settings/SpiderGameSettings.h"
#include "support/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using namespace Tindra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::string> keys = Common::SettingsByKey::Keys();
    Fuzz::ClearDataFolder();
    Fuzz::PutFile(Host::SaveFiles::DefaultFileName, std::string(reinterpret_cast<const char*>(data), size));
    // The values taken back go out in one write, not one per setting.
    Host::SaveFile::Batch batch(Host::SaveFiles::Default());
    for (const std::string& key : keys) {
        const std::optional<std::string> value = Common::SettingsByKey::Get(key);
        Fuzz::Check(value.has_value());
        const nlohmann::json parsed = nlohmann::json::parse(*value, nullptr, false);
        Fuzz::Check(!parsed.is_discarded());
        if (parsed.is_null() || Common::SettingsByKey::Set(key, *value).empty())
            continue;
        const auto order = Spider::SpiderGameSettings::PreviousCardsOrder();
        Fuzz::Check(key == Spider::SpiderConstants::Settings::PreviousCardsOrder && order &&
                    !Common::IsValidDealOrder(*order));
    }
    return 0;
}
