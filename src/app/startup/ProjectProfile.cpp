/*
 * Turns JSON text into a profile in one pass: a table pairs each string key with the member it
 * fills, then the two lists and the frame rate follow. The first failure stops the reading and
 * becomes the error, and a profile is handed out only when every check passed, so callers don't
 * meet a half-filled one. The file loader wraps the parser and adds the read failure and the log
 * entry.
 */
#include "app/startup/ProjectProfile.h"

#include "host/Log.h"
#include "host/ReadFile.h"

#include <nlohmann/json.hpp>

namespace Tindra::Common {

namespace {

using Json = nlohmann::json;

// Reads `key` into `out` when present; false (with the reason) when present with the wrong type.
bool ReadString(const Json& json, const char* key, std::string& out, std::string& error)
{
    const auto it = json.find(key);
    if (it == json.end())
        return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// A present array replaces the default entirely, even when it is empty. A bad item fails after
// earlier items were already stored, which doesn't show outside because the parser then returns no
// profile.
bool ReadStrings(const Json& json, const char* key, std::vector<std::string>& out, std::string& error)
{
    const auto it = json.find(key);
    if (it == json.end())
        return true;
    if (!it->is_array()) {
        error = std::string("\"") + key + "\" must be an array of strings";
        return false;
    }
    out.clear();
    for (const Json& item : *it) {
        if (!item.is_string()) {
            error = std::string("\"") + key + "\" must be an array of strings";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

} // namespace

std::optional<ProjectProfile> ParseProjectProfile(std::string_view jsonText, std::string* errorOut)
{
    std::string error;
    // The false argument turns parse exceptions off: malformed text yields a discarded value,
    // which is not an object, so syntax errors and non-object roots end in the same message.
    const Json json = Json::parse(jsonText, nullptr, false);
    ProjectProfile profile;
    if (!json.is_object()) {
        error = "the profile is not a JSON object";
    } else {
        bool ok = true;
        const std::pair<const char*, std::string*> strings[] = {
            {"bundleId", &profile._bundleId},
            {"version", &profile._version},
            {"build", &profile._build},
            {"localizedNameKey", &profile._localizedNameKey},
            {"ostrelConfigFileGooglePlay", &profile._ostrelConfigFileGooglePlay},
            {"appReviewConfig", &profile._appReviewConfig},
            {"shareLink", &profile._shareLink},
            {"shareLinkIOS", &profile._shareLinkIOS},
            {"shareLinkAndroid", &profile._shareLinkAndroid},
            {"publisherPageLinkAndroid", &profile._publisherPageLinkAndroid},
            {"publisherPageLinkIOS", &profile._publisherPageLinkIOS},
            {"privacyPolicyLink", &profile._privacyPolicyLink},
            {"termsOfServiceLink", &profile._termsOfServiceLink},
            {"twitterLink", &profile._twitterLink},
            {"fbPageLink", &profile._fbPageLink},
            {"supportEmail", &profile._supportEmail},
            {"videoTutorialLink", &profile._videoTutorialLink},
        };
        // Once ok is false the && skips the remaining reads, so the error keeps describing the
        // first problem in table order.
        for (const auto& [key, target] : strings)
            ok = ok && ReadString(json, key, *target, error);
        ok = ok && ReadStrings(json, "achievements", profile._achievements, error);
        ok = ok && ReadStrings(json, "leaderboards", profile._leaderboards, error);
        if (ok)
            if (const auto fps = json.find("targetFPS"); fps != json.end()) {
                // The range is tested on 64 bits before narrowing, since 4294967356 cut to 32 bits
                // would pass as 60. A value written as 60.0 is a float in JSON and is refused.
                if (!fps->is_number_integer() || fps->get<int64_t>() < 1 || fps->get<int64_t>() > 240) {
                    error = "\"targetFPS\" must be an integer from 1 to 240";
                    ok = false;
                } else {
                    profile._targetFPS = fps->get<int>();
                }
            }
        if (ok)
            return profile;
    }
    // On success the caller's string is left untouched, so it is meaningful only when the result
    // is empty.
    if (errorOut)
        *errorOut = error;
    return std::nullopt;
}

std::optional<ProjectProfile> LoadProjectProfile(const std::filesystem::path& file, std::string* errorOut)
{
    std::string error;
    std::optional<ProjectProfile> profile;
    if (const auto text = Host::ReadWholeFile(file))
        profile = ParseProjectProfile(*text, &error);
    else
        error = "cannot be read";
    if (!profile) {
        Host::Log::Error("project profile " + file.string() + ": " + error);
        if (errorOut)
            *errorOut = error;
    }
    return profile;
}

} // namespace Tindra::Common
