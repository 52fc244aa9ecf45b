// The localisation table: one JSON object per language, loaded on first use and kept for the run.
// Main thread only, like the windows that ask for texts.
#include "host/Localization.h"

#include "host/Log.h"
#include "host/ReadFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#ifndef SPIDER_ASSETS_DIR
// Must be a string literal: the default folder is formed by joining it to "/i18n" at compile time.
// The fallback is a relative path and so depends on the working directory.
#define SPIDER_ASSETS_DIR "assets"
#endif

namespace Tindra::Host {

namespace fs = std::filesystem;

namespace {

constexpr const char* English = "en";

using Table = std::map<std::string, std::string, std::less<>>;

struct LocalizationState
{
    std::string folder = SPIDER_ASSETS_DIR "/i18n";
    std::string language = English;
    std::map<std::string, std::optional<Table>> tables; // nullopt: tried, and there is no usable table
    std::set<std::string, std::less<>> reportedMissing; // terms logged once as having no text at all
    std::map<int, std::function<void()>> listeners;
    int nextListenerId = 1;
};

// Allocated once and never freed, so code running while the process exits can still use it.
LocalizationState& State()
{
    static LocalizationState* state = new LocalizationState;
    return *state;
}

// Language codes name files, so they stay plain: "en", "de", "pt-BR", "zh_Hant".
bool IsLanguageCode(std::string_view code)
{
    // Neither a dot nor a slash passes, so LoadTable's folder / (code + ".json") names a file
    // directly in the folder. Callers check a code from outside here before it reaches TableFor.
    if (code.empty() || code.size() > 16)
        return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Gives nullopt when the file cannot be read or does not hold a JSON object. An empty object is a
// usable table: SetLanguage accepts it and its terms fall back to English.
std::optional<Table> LoadTable(const std::string& folder, const std::string& language)
{
    const fs::path path = fs::path(folder) / (language + ".json");
    const auto text = ReadWholeFile(path);
    if (!text)
        return std::nullopt;
    // With exceptions off, malformed text comes back as a discarded value, which the next check
    // turns into a logged error.
    const auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error("Localisation table " + path.string() + " is not a JSON object of texts; it is not used.");
        return std::nullopt;
    }
    Table table;
    int skipped = 0;
    for (const auto& [term, value] : parsed.items()) {
        if (value.is_string())
            table.emplace(term, value.get<std::string>());
        else
            ++skipped;
    }
    if (skipped > 0)
        Log::Warning("Localisation table " + path.string() + ": " + std::to_string(skipped) +
                     " terms have no text (not a string) and fall back to English.");
    return table;
}

// Loads a language on its first request and keeps the outcome, a failure included, so a missing
// file is not tried again on every lookup. The pointer stays good while other languages are added,
// since map entries do not move, but SetFolder ends it.
const Table* TableFor(const std::string& language)
{
    auto& state = State();
    auto it = state.tables.find(language);
    if (it == state.tables.end())
        it = state.tables.emplace(language, LoadTable(state.folder, language)).first;
    return it->second ? &*it->second : nullptr;
}

const std::string* Find(const std::string& language, const std::string& term)
{
    const Table* table = TableFor(language);
    if (table == nullptr)
        return nullptr;
    const auto it = table->find(term);
    return it == table->end() ? nullptr : &it->second;
}

// The ids are gathered before the first call, so a listener added during the round waits for the
// next language change.
void NotifyLanguageChanged()
{
    auto& listeners = State().listeners;
    std::vector<int> ids;
    for (const auto& [id, listener] : listeners)
        ids.push_back(id);
    // A listener may add or remove listeners (a window closing itself): each runs from its own copy, and
    // one removed during this round is not called.
    for (const int id : ids) {
        const auto it = listeners.find(id);
        if (it == listeners.end())
            continue;
        const auto listener = it->second;
        listener();
    }
}

// Replaces "{<name>}" placeholders; `lookup` answers the text of a name or nothing, which leaves the
// placeholder as it is. Each placeholder is replaced once: a replacement text is never scanned again.
template <typename Lookup> std::string ReplacePlaceholders(const std::string& pattern, Lookup&& lookup)
{
    std::string result;
    result.reserve(pattern.size());
    size_t at = 0;
    while (at < pattern.size()) {
        const size_t open = pattern.find('{', at);
        if (open == std::string::npos)
            break;
        const size_t close = pattern.find('}', open + 1);
        if (close == std::string::npos)
            break;
        const std::string_view name(pattern.data() + open + 1, close - open - 1);
        // An inner '{' starts the next candidate, so "{{0}" keeps its first brace and replaces "{0}".
        if (name.find('{') != std::string_view::npos) {
            const size_t next = pattern.find('{', open + 1);
            result.append(pattern, at, next - at);
            at = next;
            continue;
        }
        // For "A {0} B" the first pass has open 2 and close 4: it appends "A ", then the text for
        // "0", and goes on at 5.
        result.append(pattern, at, open - at);
        if (const std::string* text = lookup(name))
            result += *text;
        else
            result.append(pattern, open, close - open + 1);
        at = close + 1;
    }
    // Copies what is left: the text after the last placeholder, or everything from the current
    // position when a '{' has no closing '}'.
    result.append(pattern, at, std::string::npos);
    return result;
}

} // namespace

bool Localization::SetLanguage(const std::string& language)
{
    auto& state = State();
    // The code is checked before TableFor builds a path from it, and the table is loaded before
    // the language changes, so a refusal leaves the state as it was. This also runs for the
    // current language, which is refused if a new folder has no table for it.
    if (!IsLanguageCode(language) || TableFor(language) == nullptr) {
        Log::Warning("No localisation table for language \"" + language + "\" in " + state.folder + "; keeping \"" +
                     state.language + "\".");
        return false;
    }
    if (language == state.language)
        return true;
    // Set before the listeners run, so that a Get inside one already answers in the new language.
    state.language = language;
    NotifyLanguageChanged();
    return true;
}

const std::string& Localization::Language()
{
    return State().language;
}

std::string Localization::Get(const std::string& term)
{
    auto& state = State();
    // A term whose text is an empty string counts as found and does not fall back.
    if (const std::string* text = Find(state.language, term))
        return *text;
    if (const std::string* text = Find(English, term))
        return *text;
    if (state.reportedMissing.insert(term).second)
        Log::Warning("Localisation term \"" + term + "\" has no English text; the term itself is shown.");
    return term;
}

std::string Localization::Format(const std::string& pattern, const std::vector<std::string>& args)
{
    return ReplacePlaceholders(pattern, [&](std::string_view name) -> const std::string* {
        // At most nine digits keep the value within 999999999, which fits an unsigned long, so
        // stoul cannot throw. Leading zeros are accepted: "{01}" is argument 1.
        if (name.empty() || name.size() > 9 ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return nullptr;
        const size_t index = std::stoul(std::string(name));
        return index < args.size() ? &args[index] : nullptr;
    });
}

std::string Localization::FormatNamed(const std::string& pattern, const std::map<std::string, std::string>& values)
{
    return ReplacePlaceholders(pattern, [&](std::string_view name) -> const std::string* {
        const auto it = values.find(std::string(name));
        return it == values.end() ? nullptr : &it->second;
    });
}

bool Localization::HasTerm(const std::string& term, const std::string& language)
{
    // Asking about a language loads and caches its table, but does not make it the current one.
    return IsLanguageCode(language) && Find(language, term) != nullptr;
}

std::vector<std::string> Localization::Languages()
{
    return LanguagesIn(State().folder);
}

// Goes by file name only and does not open the tables, so SetLanguage can still refuse a language
// listed here. A folder that cannot be opened gives an empty list.
std::vector<std::string> Localization::LanguagesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> languages;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".json" && IsLanguageCode(path.stem().string()) && it->is_regular_file(ec))
            languages.push_back(path.stem().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(languages.begin(), languages.end());
    return languages;
}

int Localization::AddLanguageChangedListener(std::function<void()> listener)
{
    auto& state = State();
    // Ids are not reused, so removing one a second time cannot hit a later listener.
    const int id = state.nextListenerId++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void Localization::RemoveLanguageChangedListener(int id)
{
    State().listeners.erase(id);
}

// Keeps the current language and calls no listener. The next Get reads from the new folder, and
// terms without a text are logged afresh.
void Localization::SetFolder(const std::string& i18nFolder)
{
    auto& state = State();
    state.folder = i18nFolder;
    state.tables.clear();
    state.reportedMissing.clear();
}

const std::string& Localization::Folder()
{
    return State().folder;
}

} // namespace Tindra::Host
