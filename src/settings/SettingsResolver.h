#pragma once
// Typed settings by key over the default save file, with a one-time move of each key out of the legacy
// store (the older storage's records in the preferences file) on its first read. No cache: every read
// and write goes to the store at once. Main thread only.
//
// A value is read with the type it was written with. A stored value that cannot be used for the type
// asked for (another type, a malformed entry, an enum value outside its enumeration) reads as the
// caller's default and is logged once per key; nothing crashes on a hand-edited or corrupt file.
// Int and enum entries are read interchangeably, since both hold a 32-bit integer.
//
// Supported types: bool, int32_t, float, Host::DateTime, std::string, std::vector<std::string>,
// std::vector<int32_t> and enumerations (stored as their integer value).
#include "common/model/EnumNames.h"
#include "host/SaveFile.h"
#include "host/StackedText.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Tindra::Common {

class SettingsResolver
{
  public:
    // True when either store holds the key (even with a value no read can use).
    static bool IsExist(const std::string& name);

    // The stored value (moved from the legacy store on the way); `defaultValue` when neither store has a
    // usable one. A read never writes a default.
    template <class T> static T GetSetting(const std::string& name, const T& defaultValue)
    {
        return TryGetSetting<T>(name).value_or(defaultValue);
    }

    // As GetSetting, with "absent or unusable" answered as none (for settings whose default is no value).
    template <class T> static std::optional<T> TryGetSetting(const std::string& name);

    // Writes into the save store only, replacing any value; a copy left in the legacy store is never read
    // again because the save store is consulted first.
    template <class T> static void SetSetting(const std::string& name, const T& value);

    // Removes the key from the legacy store, then from the save store.
    static void DeleteSetting(const std::string& name);

  private:
    static Host::SaveFile& Store();
    static void MigrateFromLegacy(const std::string& name);
    // The save store's type of the key after moving it out of the legacy store if it is only there; none
    // when neither store has a usable entry.
    static std::optional<Host::SaveValueType> StoredType(const std::string& name);
    // False, with a log line once per key, when the stored type is not one of `accepted`.
    static bool HasType(const std::string& name, Host::SaveValueType stored,
                        std::initializer_list<Host::SaveValueType> accepted);
    static void ReportUnusable(const std::string& name, const char* what);
    static std::optional<int32_t> ReadInteger(const std::string& name, Host::SaveValueType stored);
};

// Enumerations with a name table: a value outside it is unusable. Others: any integer is taken.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    EnumNames<E>::Table;
};

template <class T> std::optional<T> SettingsResolver::TryGetSetting(const std::string& name)
{
    using Host::SaveValueType;
    // Game rules read some settings on every move: the stored type is looked up once and answers both
    // "is it there" and "can it be used".
    const std::optional<SaveValueType> type = StoredType(name);
    if (!type)
        return std::nullopt;
    Host::SaveFile& store = Store();
    const auto hasType = [&](std::initializer_list<SaveValueType> accepted) {
        return HasType(name, *type, accepted);
    };

    if constexpr (std::is_same_v<T, bool>) {
        if (hasType({SaveValueType::Bool}))
            return store.GetBool(name, false);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return ReadInteger(name, *type);
    } else if constexpr (std::is_enum_v<T>) {
        const auto raw = ReadInteger(name, *type);
        if (!raw)
            return std::nullopt;
        const T value = T(*raw);
        if constexpr (NamedEnum<T>) {
            if (!IsDefined(value)) {
                ReportUnusable(name, "an integer outside its enumeration");
                return std::nullopt;
            }
        }
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        if (hasType({SaveValueType::Float}))
            return store.GetFloat(name, 0.0f);
    } else if constexpr (std::is_same_v<T, Host::DateTime>) {
        if (hasType({SaveValueType::DateTime}))
            return store.GetDateTime(name, Host::DateTime{});
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (hasType({SaveValueType::String}))
            return store.GetString(name, std::string());
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (hasType({SaveValueType::StringList}))
            return store.GetStringList(name);
    } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
        if (hasType({SaveValueType::IntList}))
            return store.GetIntList(name);
    } else {
        static_assert(sizeof(T) == 0, "SettingsResolver: unsupported setting type");
    }
    return std::nullopt;
}

template <class T> void SettingsResolver::SetSetting(const std::string& name, const T& value)
{
    Host::SaveFile& store = Store();
    if constexpr (std::is_same_v<T, bool>)
        store.SetBool(name, value);
    else if constexpr (std::is_same_v<T, int32_t>)
        store.SetInt(name, value);
    else if constexpr (std::is_enum_v<T>)
        store.SetEnum(name, int32_t(value));
    else if constexpr (std::is_same_v<T, float>)
        store.SetFloat(name, value);
    else if constexpr (std::is_same_v<T, Host::DateTime>)
        store.SetDateTime(name, value);
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Host::StackedText>)
        store.SetString(name, value);
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
        store.SetStringList(name, value);
    else if constexpr (std::is_same_v<T, std::vector<int32_t>>)
        store.SetIntList(name, value);
    else
        static_assert(sizeof(T) == 0, "SettingsResolver: unsupported setting type");
}

} // namespace Tindra::Common
