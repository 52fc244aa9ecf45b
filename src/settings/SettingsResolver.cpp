#include "settings/SettingsResolver.h"

#include "common/Constants.h"
#include "host/Log.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace Tindra::Common {

namespace {

using Legacy = Constants::Settings::DefaultSettings;
using Host::SaveValueType;

// Copies one legacy entry into the save store with the type it was written with; false when the entry
// has a type this store cannot hold.
bool CopyLegacyEntry(const std::string& name, SaveValueType type, Host::SaveFile& store)
{
    const Host::SaveFile& legacy = Legacy::Store();
    switch (type) {
    case SaveValueType::Bool:
        return store.SetBool(name, legacy.GetBool(name, false));
    case SaveValueType::Int:
        return store.SetInt(name, legacy.GetInt(name, 0));
    case SaveValueType::Enum:
        return store.SetEnum(name, legacy.GetEnum(name, 0));
    case SaveValueType::Float:
        return store.SetFloat(name, legacy.GetFloat(name, 0.0f));
    case SaveValueType::DateTime:
        return store.SetDateTime(name, legacy.GetDateTime(name, Host::DateTime{}));
    case SaveValueType::String:
        return store.SetString(name, legacy.GetString(name, std::string()));
    case SaveValueType::StringList:
        return store.SetStringList(name, legacy.GetStringList(name).value_or(std::vector<std::string>{}));
    case SaveValueType::IntList:
        return store.SetIntList(name, legacy.GetIntList(name).value_or(std::vector<int32_t>{}));
    case SaveValueType::Json:
        if (auto json = legacy.GetJson(name))
            return store.SetJson(name, *json);
        return false;
    }
    return false;
}

} // namespace

Host::SaveFile& SettingsResolver::Store()
{
    return Host::SaveFiles::Default();
}

bool SettingsResolver::IsExist(const std::string& name)
{
    return Store().HasKey(name) || Legacy::HasKey(name);
}

void SettingsResolver::MigrateFromLegacy(const std::string& name)
{
    Host::SaveFile& store = Store();
    if (store.HasKey(name) || !Legacy::HasKey(name))
        return;
    const auto type = Legacy::TypeOf(name);
    if (!type)
        return;
    // The copy is written before the legacy key is removed: a crash in between leaves the key in both
    // stores, where the save store's copy wins, instead of in neither.
    // A copy that could not reach the disk is still served from memory for this run; the legacy value
    // stays so that the next launch migrates it again.
    if (!CopyLegacyEntry(name, *type, store))
        return;
    Legacy::DeleteKey(name);
}

void SettingsResolver::DeleteSetting(const std::string& name)
{
    if (Legacy::HasKey(name))
        Legacy::DeleteKey(name);
    Host::SaveFile& store = Store();
    if (store.HasKey(name))
        store.DeleteKey(name);
}

void SettingsResolver::ReportUnusable(const std::string& name, const char* what)
{
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        Host::Log::Warning("Settings: the stored \"" + name + "\" holds " + what +
                           "; it reads as its default until it is written again");
}

std::optional<SaveValueType> SettingsResolver::StoredType(const std::string& name)
{
    Host::SaveFile& store = Store();
    if (const auto type = store.TypeOf(name))
        return type;
    if (!Legacy::HasKey(name))
        return std::nullopt;
    MigrateFromLegacy(name);
    return store.TypeOf(name);
}

bool SettingsResolver::HasType(const std::string& name, SaveValueType stored,
                               std::initializer_list<SaveValueType> accepted)
{
    if (std::find(accepted.begin(), accepted.end(), stored) != accepted.end())
        return true;
    ReportUnusable(name, "a value of another type");
    return false;
}

std::optional<int32_t> SettingsResolver::ReadInteger(const std::string& name, SaveValueType stored)
{
    if (!HasType(name, stored, {SaveValueType::Int, SaveValueType::Enum}))
        return std::nullopt;
    Host::SaveFile& store = Store();
    return stored == SaveValueType::Int ? store.GetInt(name, 0) : store.GetEnum(name, 0);
}

} // namespace Tindra::Common
