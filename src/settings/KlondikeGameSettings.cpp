/*
 * Reads and writes two Klondike settings straight through SettingsResolver, both false until
 * something is stored. Changing the handedness also notifies the event hub; the push subscription
 * is only stored.
 */
#include "settings/KlondikeGameSettings.h"

#include "events/Communicator.h"
#include "settings/SettingsResolver.h"
#include "common/Constants.h"

namespace Tindra::Klondike {

using Common::Communicator;
using Common::SettingsResolver;
using Keys = Common::Constants::Settings;

bool KlondikeGameSettings::IsLeftHanded()
{
    return SettingsResolver::GetSetting(Keys::LeftHanded, false);
}

void KlondikeGameSettings::SetIsLeftHanded(bool value)
{
    SettingsResolver::SetSetting(Keys::LeftHanded, value);
    // The write comes first, so a listener that reads the setting back gets the new value.
    if (Communicator* hub = Communicator::Instance())
        hub->LeftHanded();
}

bool KlondikeGameSettings::SubscribeToDailyPushNotification()
{
    return SettingsResolver::GetSetting(Keys::SubscribeToDailyPushNotification, false);
}

void KlondikeGameSettings::SetSubscribeToDailyPushNotification(bool value)
{
    SettingsResolver::SetSetting(Keys::SubscribeToDailyPushNotification, value);
}

} // namespace Tindra::Klondike
