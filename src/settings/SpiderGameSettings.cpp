/*
 * Reads and writes the Spider settings through SettingsResolver, each getter supplying the value
 * used when nothing usable is stored. The setters for handedness and animation also notify the
 * event hub after storing; the others just store. The hub may be absent, and then the write still
 * happens.
 */
#include "settings/SpiderGameSettings.h"

#include "events/Communicator.h"
#include "settings/SettingsResolver.h"
#include "common/SpiderConstants.h"
#include "common/model/CardIndex.h"

namespace Tindra::Spider {

using Common::Communicator;
using Common::SettingsResolver;
using Keys = SpiderConstants::Settings;

Common::SuitCountMode SpiderGameSettings::SuitCountMode()
{
    // Stored as the plain integer 1, 2 or 4, as daily deals and saved games store it.
    const int32_t stored = SettingsResolver::GetSetting<int32_t>(Keys::SuitCountMode, 1);
    // A stored integer that matches no mode, such as 3, falls back to OneSuit.
    return Common::SuitCountModeFromInt(stored).value_or(Common::SuitCountMode::OneSuit);
}

void SpiderGameSettings::SetSuitCountMode(Common::SuitCountMode value)
{
    // The cast makes the resolver store a plain Int entry, not an Enum one.
    SettingsResolver::SetSetting<int32_t>(Keys::SuitCountMode, int32_t(value));
}

bool SpiderGameSettings::UnrestrictedDealOn()
{
    return SettingsResolver::GetSetting(Keys::UnrestrictedDealOn, true);
}

void SpiderGameSettings::SetUnrestrictedDealOn(bool value)
{
    SettingsResolver::SetSetting(Keys::UnrestrictedDealOn, value);
}

bool SpiderGameSettings::UnrestrictedUndoOn()
{
    return SettingsResolver::GetSetting(Keys::UnrestrictedUndoOn, true);
}

void SpiderGameSettings::SetUnrestrictedUndoOn(bool value)
{
    SettingsResolver::SetSetting(Keys::UnrestrictedUndoOn, value);
}

bool SpiderGameSettings::AutoHintOn()
{
    return SettingsResolver::GetSetting(Keys::AutoHintOn, true);
}

void SpiderGameSettings::SetAutoHintOn(bool value)
{
    SettingsResolver::SetSetting(Keys::AutoHintOn, value);
}

bool SpiderGameSettings::IsLeftHanded()
{
    return SettingsResolver::GetSetting(Keys::LeftHanded, false);
}

void SpiderGameSettings::SetIsLeftHanded(bool value)
{
    SettingsResolver::SetSetting(Keys::LeftHanded, value);
    // Called after the write, so a listener that reads the setting back sees the new value.
    if (Communicator* hub = Communicator::Instance())
        hub->LeftHanded();
}

bool SpiderGameSettings::IsAnimationDisabled()
{
    return SettingsResolver::GetSetting(Keys::AnimationDisabled, false);
}

void SpiderGameSettings::SetIsAnimationDisabled(bool value)
{
    SettingsResolver::SetSetting(Keys::AnimationDisabled, value);
    if (Communicator* hub = Communicator::Instance())
        hub->SetAnimation();
}

std::optional<std::vector<int32_t>> SpiderGameSettings::PreviousCardsOrder()
{
    // Answers none when no usable order is stored, which a default of an empty list could not tell
    // apart from a stored empty one.
    return SettingsResolver::TryGetSetting<std::vector<int32_t>>(Keys::PreviousCardsOrder);
}

void SpiderGameSettings::SetPreviousCardsOrder(const std::vector<int32_t>& value)
{
    // Stores the list as given; SettingsByKey tests that it is a valid deal before calling this.
    SettingsResolver::SetSetting(Keys::PreviousCardsOrder, value);
}

} // namespace Tindra::Spider
