/*
 * Maps each stored key to a pair of closures, one giving the setting as JSON and one checking a
 * JSON value and writing it through a facade's setter. Get and Set look the key up in one table,
 * built on first use, and run the matching closure; Keys lists that same table in its order.
 * Failures travel as text: a setter closure answers with an empty string once it has written, and
 * otherwise with a reason that Set passes on with the key in front. Types are checked before the
 * facade is called, so a refused value changes nothing and notifies nobody.
 */
#include "settings/SettingsByKey.h"

#include "settings/GameSettings.h"
#include "settings/KlondikeGameSettings.h"
#include "settings/SolverSettings.h"
#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "common/model/CardIndex.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace Tindra::Common {

namespace {

using Json = nlohmann::json;
using Keys = Constants::Settings;
using SpiderKeys = Spider::SpiderConstants::Settings;
using Klondike::KlondikeGameSettings;
using Spider::SpiderGameSettings;

// One row of the table. The key is held as a pointer, not copied, so its text must live as long as
// the table, as a string literal does.
struct Entry
{
    const char* key;
    std::function<Json()> get;
    std::function<std::string(const Json&)> set; // empty = written
};

Entry BoolEntry(const char* key, bool (*get)(), void (*set)(bool))
{
    // Both closures capture the function pointers by value, because they run long after this call
    // has returned.
    return {key, [get] { return Json(get()); },
            [set](const Json& v) -> std::string {
                // There is no conversion from other JSON types: 1 and "true" are refused, only the
                // bare words true and false pass.
                if (!v.is_boolean())
                    return "expects true or false";
                set(v.get<bool>());
                return {};
            }};
}

Entry IntEntry(const char* key, int (*get)(), void (*set)(int))
{
    return {key, [get] { return Json(get()); },
            [set](const Json& v) -> std::string {
                // The range is checked on the 64-bit value before it is narrowed: 2147483648 is
                // refused here, where a plain cast to int would turn it into -2147483648. A number
                // written as 3.0 parses as floating point and is refused too.
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                    return "expects a 32-bit integer";
                set(int(v.get<int64_t>()));
                return {};
            }};
}

Entry StringEntry(const char* key, std::string (*get)(), void (*set)(const std::string&))
{
    return {key, [get] { return Json(get()); },
            [set](const Json& v) -> std::string {
                if (!v.is_string())
                    return "expects a text";
                set(v.get<std::string>());
                return {};
            }};
}

// The conversion for enumerations. It leans on NameOf, ParseEnum, IsDefined and EnumNameList, so E
// needs what those helpers require.
template <class E> Entry EnumEntry(const char* key, E (*get)(), void (*set)(E))
{
    return {key, [get] { return Json(std::string(NameOf(get()))); },
            [set](const Json& v) -> std::string {
                // Stays empty unless one of the two branches below accepts the value, so a
                // boolean, a null or a fraction ends in the same error as an unknown name.
                std::optional<E> value;
                // A number goes through the 32-bit range test before IsDefined sees it. Without
                // that, 4294967297 would narrow to 1 and could pass as a valid member.
                if (v.is_string())
                    value = ParseEnum<E>(v.get_ref<const std::string&>());
                else if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX &&
                         IsDefined(E(int32_t(v.get<int64_t>()))))
                    value = E(int32_t(v.get<int64_t>()));
                // The message lists the valid names, so a caller who mistyped one can correct it
                // from the reply alone.
                if (!value)
                    return "expects a name or number of its enumeration (valid: " + EnumNameList<E>() + ")";
                set(*value);
                return {};
            }};
}

// The single table behind Keys, Get and Set. A setting becomes reachable by key through a row here
// and nowhere else.
const std::vector<Entry>& Entries()
{
    // Built once, on the first call, and never changed afterwards, which keeps the pointers handed
    // out by Find valid.
    static const std::vector<Entry> entries = {
        BoolEntry(Keys::FirstLoad, &GameSettings::IsFirstLoad, &GameSettings::SetIsFirstLoad),
        BoolEntry(Keys::SoundOn, &GameSettings::IsSoundOn, &GameSettings::SetIsSoundOn),
        IntEntry(Keys::WinCount, &GameSettings::WinCount, &GameSettings::SetWinCount),
        EnumEntry(Keys::CardFaceType, &GameSettings::CardFace, &GameSettings::SetCardFace),
        EnumEntry(Keys::CardBackType, &GameSettings::CardBack, &GameSettings::SetCardBack),
        EnumEntry(Keys::BackgroundType, &GameSettings::Background, &GameSettings::SetBackground),
        BoolEntry(Keys::CardHighlightingOn, &GameSettings::IsCardHighlightingOn,
                  &GameSettings::SetIsCardHighlightingOn),
        BoolEntry(Keys::TimeMovesOn, &GameSettings::IsTimeMovesOn, &GameSettings::SetIsTimeMovesOn),
        BoolEntry(Keys::PromptedPushRegistration, &GameSettings::HasPromptedForPushRegistration,
                  &GameSettings::SetHasPromptedForPushRegistration),
        StringEntry(Keys::GameCardsState, &GameSettings::GameCardsState, &GameSettings::SetGameCardsState),
        StringEntry(Keys::TestGameCardsState, &GameSettings::TestGameCardsState, &GameSettings::SetTestGameCardsState),
        IntEntry(Keys::SessionCount, &GameSettings::SessionCount, &GameSettings::SetSessionCount),
        EnumEntry(Keys::OrientationType, &GameSettings::OrientationType, &GameSettings::SetOrientationType),
        BoolEntry(Keys::SubscribeToDailyPushNotification, &KlondikeGameSettings::SubscribeToDailyPushNotification,
                  &KlondikeGameSettings::SetSubscribeToDailyPushNotification),
        // "LeftHanded" and "AnimationDisabled" are shared keys; the Spider facade is the one its game writes.
        BoolEntry(SpiderKeys::LeftHanded, &SpiderGameSettings::IsLeftHanded, &SpiderGameSettings::SetIsLeftHanded),
        BoolEntry(SpiderKeys::AnimationDisabled, &SpiderGameSettings::IsAnimationDisabled,
                  &SpiderGameSettings::SetIsAnimationDisabled),
        EnumEntry(SpiderKeys::SuitCountMode, &SpiderGameSettings::SuitCountMode, &SpiderGameSettings::SetSuitCountMode),
        BoolEntry(SpiderKeys::UnrestrictedDealOn, &SpiderGameSettings::UnrestrictedDealOn,
                  &SpiderGameSettings::SetUnrestrictedDealOn),
        BoolEntry(SpiderKeys::UnrestrictedUndoOn, &SpiderGameSettings::UnrestrictedUndoOn,
                  &SpiderGameSettings::SetUnrestrictedUndoOn),
        BoolEntry(SpiderKeys::AutoHintOn, &SpiderGameSettings::AutoHintOn, &SpiderGameSettings::SetAutoHintOn),
        BoolEntry(Spider::SolverSettings::Keys::WinnableDealsOneSuitOn, &Spider::SolverSettings::WinnableDealsOneSuitOn,
                  &Spider::SolverSettings::SetWinnableDealsOneSuitOn),
        BoolEntry(Spider::SolverSettings::Keys::WinnableDealsTwoSuitOn, &Spider::SolverSettings::WinnableDealsTwoSuitOn,
                  &Spider::SolverSettings::SetWinnableDealsTwoSuitOn),
        BoolEntry(Spider::SolverSettings::Keys::WinnableDealsFourSuitOn,
                  &Spider::SolverSettings::WinnableDealsFourSuitOn, &Spider::SolverSettings::SetWinnableDealsFourSuitOn),
        BoolEntry(Spider::SolverSettings::Keys::StillWinnableCheckOn, &Spider::SolverSettings::StillWinnableCheckOn,
                  &Spider::SolverSettings::SetStillWinnableCheckOn),
        {SpiderKeys::PreviousCardsOrder,
         [] {
             // A list that was never stored shows as null, apart from a stored empty one, which
             // would show as []. The null cannot be written back, since the setter takes arrays
             // only.
             const auto order = SpiderGameSettings::PreviousCardsOrder();
             return order ? Json(*order) : Json(nullptr);
         },
         [](const Json& v) -> std::string {
             if (!v.is_array())
                 return "expects an array of integers";
             // The numbers are gathered in a local list and written only after all of them have
             // passed, so one bad item leaves the stored order as it was.
             std::vector<int32_t> order;
             for (const Json& item : v) {
                 if (!item.is_number_integer() || item.get<int64_t>() < INT32_MIN || item.get<int64_t>() > INT32_MAX)
                     return "expects an array of 32-bit integers";
                 order.push_back(int32_t(item.get<int64_t>()));
             }
             // The card objects are made from the stored order at every launch, and one that is no deal
             // would be passed over then, taking the saved game that was dealt from the old one with it.
             if (!IsValidDealOrder(order))
                 return "expects a deal order: 104 card indexes, each of 0 to 51 twice";
             SpiderGameSettings::SetPreviousCardsOrder(order);
             return {};
         }},
    };
    return entries;
}

// Scans the table from the top and returns the first row whose text equals the key, or null when
// there is none. If two rows had the same key, the second could never be reached.
const Entry* Find(const std::string& key)
{
    const auto& entries = Entries();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return key == e.key; });
    // Points into the static table, so the caller must not free it.
    return found == entries.end() ? nullptr : &*found;
}

} // namespace

std::vector<std::string> SettingsByKey::Keys()
{
    std::vector<std::string> keys;
    for (const Entry& entry : Entries())
        keys.emplace_back(entry.key);
    return keys;
}

std::optional<std::string> SettingsByKey::Get(const std::string& key)
{
    const Entry* entry = Find(key);
    if (entry == nullptr)
        return std::nullopt;
    // The result is JSON text, so a string or an enum name comes back with its quotes, in the form
    // Set accepts.
    return entry->get().dump();
}

// Checks in a fixed order: the key, then the syntax, then the type and range inside the row's
// closure. The first failure is the one reported.
std::string SettingsByKey::Set(const std::string& key, const std::string& valueJson)
{
    const Entry* entry = Find(key);
    if (entry == nullptr)
        return "unknown setting \"" + key + "\"";
    // The false turns parse exceptions off, so malformed text gives a discarded value to test for.
    // A name must carry its JSON quotes: "TwoSuit" parses, while the bare word TwoSuit does not.
    const Json value = Json::parse(valueJson, nullptr, false);
    if (value.is_discarded())
        return "the value of \"" + key + "\" is not JSON";
    const std::string error = entry->set(value);
    // Success passes through as the empty string, without the key in front. Writing 1 to
    // WinnableDealsOneSuitOn gives "WinnableDealsOneSuitOn: expects true or false".
    return error.empty() ? error : key + ": " + error;
}

} // namespace Tindra::Common
