/*
 * Stores a setting given as a key and JSON text, putting saved games through a trial reading
 * first.
 */
#include "app/startup/CheckedSettings.h"

#include "common/Constants.h"
#include "settings/SettingsByKey.h"
#include "spider/SavedGameStore.h"

#include <nlohmann/json.hpp>

namespace Tindra::Spider {

using Keys = Common::Constants::Settings;

std::string SetCheckedSetting(const std::string& key, const std::string& valueJson)
{
    // Only these two keys hold saved games; any other key goes straight to SettingsByKey.
    if (key == Keys::GameCardsState || key == Keys::TestGameCardsState) {
        // Anything but a text is the facade's to refuse, with its own message.
        const nlohmann::json value = nlohmann::json::parse(valueJson, nullptr, false);
        // Text that is not JSON parses to a discarded value, which is not a string, so it also
        // falls through to Set.
        if (value.is_string())
            if (const std::string fault = SavedGameStore().FindFault(value.get_ref<const std::string&>());
                !fault.empty())
                return key + ": the game would not restore this saved game (" + fault + ")";
    }
    return Common::SettingsByKey::Set(key, valueJson);
}

} // namespace Tindra::Spider
