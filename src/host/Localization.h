#pragma once
// The localisation table: assets/i18n/<lang>.json ({"HINT_MOVE_TEXT": "..."}). A term missing in the
// current language falls back to English, then to the term itself. Formats use {0}, {1}, ...
#include <functional>
#include <string>
#include <vector>

namespace Tindra::Host {

class Localization
{
public:
    static bool SetLanguage(const std::string& language); // false (and English kept) when no table
    static const std::string& Language();
    static std::string Get(const std::string& term);
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);
    static std::string GetFormatted(const std::string& term, const std::vector<std::string>& args)
    {
        return Format(Get(term), args);
    }
    static bool HasTerm(const std::string& term, const std::string& language = "en");
    static std::vector<std::string> Languages(); // found in the folder

    // Called after every language change.
    static int AddLanguageChangedListener(std::function<void()> listener);
    static void RemoveLanguageChangedListener(int id);

    static void SetFolder(const std::string& i18nFolder); // default: SPIDER_ASSETS_DIR/i18n
};

} // namespace Tindra::Host
