#pragma once
// Every setting of the three facades by its stored key, with JSON values: for the headless driver's
// get/set commands and its --set flag. Writes go through the facade, so a write notifies the hub exactly
// as the settings window's would. Enums read as their names and accept a name or their number.
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Common {

class SettingsByKey
{
  public:
    static std::vector<std::string> Keys();
    // The current value as JSON text (null for a list that was never stored); none for an unknown key.
    static std::optional<std::string> Get(const std::string& key);
    // Empty on success, else why nothing was written (unknown key, malformed JSON, wrong type or range).
    static std::string Set(const std::string& key, const std::string& valueJson);
};

} // namespace Tindra::Common
