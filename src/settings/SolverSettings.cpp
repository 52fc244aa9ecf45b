/*
 * Stores the solver switches and the deal code through SettingsResolver, without notifying anyone
 * of a change. The three winnable-deals switches share one getter and one setter, which pick the
 * key from the suit count.
 */
#include "settings/SolverSettings.h"

#include "settings/SettingsResolver.h"

namespace Tindra::Spider {

using Common::SettingsResolver;

namespace {

const char* WinnableDealsKey(Common::SuitCountMode mode)
{
    switch (mode) {
    case Common::SuitCountMode::TwoSuit:
        return SolverSettings::Keys::WinnableDealsTwoSuitOn;
    case Common::SuitCountMode::FourSuit:
        return SolverSettings::Keys::WinnableDealsFourSuitOn;
    // Leaves the switch for the final return, so a mode outside the three named ones also gets the
    // one-suit key.
    case Common::SuitCountMode::OneSuit:
        break;
    }
    return SolverSettings::Keys::WinnableDealsOneSuitOn;
}

} // namespace

bool SolverSettings::WinnableDealsOn(Common::SuitCountMode mode)
{
    return SettingsResolver::GetSetting(WinnableDealsKey(mode), false);
}

void SolverSettings::SetWinnableDealsOn(Common::SuitCountMode mode, bool value)
{
    SettingsResolver::SetSetting(WinnableDealsKey(mode), value);
}

bool SolverSettings::StillWinnableCheckOn()
{
    // Read after every save: the key's text is made once, not on every read.
    static const std::string key = Keys::StillWinnableCheckOn;
    return SettingsResolver::GetSetting(key, false);
}

void SolverSettings::SetStillWinnableCheckOn(bool value)
{
    SettingsResolver::SetSetting(Keys::StillWinnableCheckOn, value);
}

std::string SolverSettings::DealCode()
{
    // The type is spelled out because a bare "" would make the template deduce a character array,
    // not std::string.
    return SettingsResolver::GetSetting<std::string>(Keys::DealCode, "");
}

void SolverSettings::SetDealCode(const std::string& value)
{
    SettingsResolver::SetSetting<std::string>(Keys::DealCode, value);
}

} // namespace Tindra::Spider
