#pragma once
// The localisation table: assets/i18n/<lang>.json ({"HINT_MOVE_TEXT": "..."}). A term missing in the
// current language falls back to English, then to the term itself (logged once). Formats use {0}, {1}, ...;
// a placeholder without an argument stays as it is. Main thread only.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tindra::Host {

class Localization
{
public:
    // False (and the current language kept) when the folder has no usable table for it.
    static bool SetLanguage(const std::string& language);
    static const std::string& Language();
    static std::string Get(const std::string& term);
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);
    static std::string GetFormatted(const std::string& term, const std::vector<std::string>& args)
    {
        return Format(Get(term), args);
    }
    // Named parameters, as a label sets them ("Version {VERSION} ({BUILD})").
    static std::string FormatNamed(const std::string& pattern, const std::map<std::string, std::string>& values);
    static bool HasTerm(const std::string& term, const std::string& language = "en");
    static std::vector<std::string> Languages(); // found in the folder
    static std::vector<std::string> LanguagesIn(const std::filesystem::path& i18nFolder);

    // Called after every language change.
    static int AddLanguageChangedListener(std::function<void()> listener);
    static void RemoveLanguageChangedListener(int id);

    static void SetFolder(const std::string& i18nFolder); // default: SPIDER_ASSETS_DIR/i18n; tables load again
    static const std::string& Folder();
};

} // namespace Tindra::Host
