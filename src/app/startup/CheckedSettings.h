#pragma once
// Settings written by key from outside the game: the driver's set command and the --set flag. The value
// goes through SettingsByKey, but a saved game is first read as the next launch would read it, so that a text
// the game would refuse (and move aside, losing the game in progress) is refused here and nothing is stored.
#include <string>

namespace Tindra::Spider {

// Empty on success, else why nothing was written.
std::string SetCheckedSetting(const std::string& key, const std::string& valueJson);

} // namespace Tindra::Spider
