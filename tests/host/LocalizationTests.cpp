/*
 * Checks Localization in three groups: lookups, listeners and folder handling against small tables
 * in a temporary folder, plain placeholder substitution, and the shipped i18n tables. Localization
 * and Log are used through static calls whose state outlives a test, so the fixture remembers the
 * folder in use, points Localization at its own tables, and puts the folder and English back
 * afterwards. The shipped tables are parsed straight from disk, and there Localization only
 * supplies the list of languages to compare with English.
 */
#include "host/Localization.h"
#include "host/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using namespace Tindra::Host;
namespace fs = std::filesystem;

namespace {

class LocalizationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the unique suffix over the six X's in place, so the pattern has to be a
        // modifiable string, and it holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "i18n-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        // Read before SetFolder below replaces it, because TearDown has to restore this value.
        _previousFolder = Localization::Folder();
        Log::SetEchoToStderr(false);
        // The two tables differ on purpose: ONLY_EN is absent from German, and BROKEN exists only
        // in German and is a number, so each step of the fallback has a term that reaches it.
        WriteTable("en", R"({"PLAY": "Play", "HINT_MOVE_TEXT": "Hint {0} of {1}", "ONLY_EN": "English only"})");
        WriteTable("de", R"({"PLAY": "Spielen", "HINT_MOVE_TEXT": "Tipp {0} von {1}", "BROKEN": 42})");
        Localization::SetFolder(_folder.string());
        ASSERT_TRUE(Localization::SetLanguage("en"));
    }

    void TearDown() override
    {
        // The folder goes back before the language is set, so that English is chosen against the
        // restored tables and not against the temporary ones.
        Localization::SetFolder(_previousFolder);
        Localization::SetLanguage("en");
        Log::SetEchoToStderr(true);
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(_folder, ec);
    }

    void WriteTable(const std::string& language, const std::string& text)
    {
        // The unnamed stream is closed at the end of this statement, so the table is complete on
        // disk before the caller goes on to load it. Writing the same language again replaces the
        // earlier table.
        std::ofstream(_folder / (language + ".json"), std::ios::binary) << text;
    }

    fs::path _folder;
    std::string _previousFolder;
};

TEST_F(LocalizationTest, AMissingTermFallsBackToEnglishThenToTheTermItself)
{
    ASSERT_TRUE(Localization::SetLanguage("de"));
    EXPECT_EQ(Localization::Get("PLAY"), "Spielen");
    EXPECT_EQ(Localization::Get("ONLY_EN"), "English only");
    EXPECT_EQ(Localization::Get("BROKEN"), "BROKEN") << "a text that is not a string is no text";
    EXPECT_EQ(Localization::GetFormatted("HINT_MOVE_TEXT", {"2", "5"}), "Tipp 2 von 5");

    // The baseline is taken after the BROKEN lookup, so whatever that one logs is not counted. The
    // two lookups below may add one warning between them.
    const int warnings = Log::Count(LogLevel::Warning);
    EXPECT_EQ(Localization::Get("NOWHERE_TERM"), "NOWHERE_TERM");
    EXPECT_EQ(Localization::Get("NOWHERE_TERM"), "NOWHERE_TERM");
    EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + 1) << "a term without any text is reported once";

    EXPECT_TRUE(Localization::HasTerm("PLAY", "de"));
    // With a language given, only that table is asked; without one, the English fallback counts
    // too, so ONLY_EN is found although German is current.
    EXPECT_FALSE(Localization::HasTerm("ONLY_EN", "de"));
    EXPECT_TRUE(Localization::HasTerm("ONLY_EN"));
}

TEST_F(LocalizationTest, ALanguageWithoutAUsableTableIsRefusedAndTheCurrentOneKept)
{
    // Two ways of being unusable: the first text does not parse, the second is valid JSON whose
    // root is an array and not an object of terms.
    WriteTable("fr", "{ not json");
    WriteTable("it", R"(["an", "array"])");
    ASSERT_TRUE(Localization::SetLanguage("de"));
    int calls = 0;
    const int id = Localization::AddLanguageChangedListener([&] { ++calls; });
    // A name may fail because it has no table, because its table is unusable, or because it is no
    // plain name: "de/../en" spells a path to the English table and is still refused.
    for (const std::string language : {"xx", "fr", "it", "", "../de", "de/../en"}) {
        EXPECT_FALSE(Localization::SetLanguage(language)) << language;
        EXPECT_EQ(Localization::Language(), "de");
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Localization::Get("PLAY"), "Spielen");
    // The listener refers to a local counter, so it has to be gone before the test returns; a
    // later language change would otherwise call into a dead stack frame.
    Localization::RemoveLanguageChangedListener(id);
}

TEST_F(LocalizationTest, ListenersHearEachChangeAndMayRemoveThemselves)
{
    std::vector<std::string> heard;
    // Declared ahead of its listener because the lambda needs an id that is known only once the
    // registration returns. Capturing by reference lets it read the id when it is called.
    int second = 0;
    // Looks a term up from inside the callback, so the recorded text also shows that the new
    // language is already in effect when listeners are called.
    const int first = Localization::AddLanguageChangedListener([&] { heard.push_back(Localization::Get("PLAY")); });
    // Like a window that closes itself when the language changes.
    second = Localization::AddLanguageChangedListener([&] {
        heard.push_back("once");
        Localization::RemoveLanguageChangedListener(second);
    });

    // The first switch records "Spielen" and "once", and the second listener is gone after it. The
    // return to English then adds only "Play", and the last switch adds nothing because the first
    // listener has been removed too.
    Localization::SetLanguage("de");
    Localization::SetLanguage("de"); // no change, no call
    Localization::SetLanguage("en");
    Localization::RemoveLanguageChangedListener(first);
    Localization::SetLanguage("de");

    EXPECT_EQ(heard, (std::vector<std::string>{"Spielen", "once", "Play"}));
}

TEST_F(LocalizationTest, ChangingTheFolderLoadsItsTables)
{
    Localization::SetLanguage("de");
    WriteTable("de", R"({"PLAY": "Los"})");
    EXPECT_EQ(Localization::Get("PLAY"), "Spielen") << "a table is read once";
    // The path is the same as before, so setting a folder has to drop the loaded tables even then.
    // The current language stays German, as "Los" comes back without another SetLanguage.
    Localization::SetFolder(_folder.string());
    EXPECT_EQ(Localization::Get("PLAY"), "Los");
}

TEST_F(LocalizationTest, LanguagesAreTheTablesInTheFolder)
{
    // An empty table still counts as a language. The three entries after it do not: a wrong
    // extension, a name with a space, and a directory that merely ends in .json. The expected list
    // is in alphabetical order, since a directory yields its entries in no fixed order.
    WriteTable("pt-BR", "{}");
    std::ofstream(_folder / "notes.txt") << "x";
    std::ofstream(_folder / "bad name.json") << "{}";
    fs::create_directory(_folder / "zz.json");
    EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"de", "en", "pt-BR"}));
}

TEST(LocalizationFormat, PlaceholdersAreReplacedOnceAndUnknownOnesKept)
{
    // Eleven values make index 10 valid, so "{10}{1}" shows that both digits are read: entry 10 is
    // "k" and entry 1 is "b".
    const std::vector<std::string> eleven = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    // Replaced text is not scanned again: "{0}{1}" with "{1}" and "y" gives "{1}y". Braces around
    // spaces, signs, names or nothing stay as they are, and so does a number too large for a
    // 64-bit index. Doubled braces are no escape: in "{{0}}" the inner part is replaced and the
    // outer braces remain.
    const struct
    {
        std::string pattern;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"Hint {0} of {1}", {"3", "7"}, "Hint 3 of 7"},
        {"{1} before {0}, {0} again", {"x", "y"}, "y before x, x again"},
        {"{0} and {2}", {"x"}, "x and {2}"},
        {"no placeholders", {"x"}, "no placeholders"},
        {"{10}{1}", eleven, "kb"},
        {"{0}{1}", {"{1}", "y"}, "{1}y"},
        {"{name} { 0} {-1} {} {0 }", {"x"}, "{name} { 0} {-1} {} {0 }"},
        {"{{0}} {", {"x"}, "{x} {"},
        {"}{0}{", {"x"}, "}x{"},
        {"{99999999999999999999}", {"x"}, "{99999999999999999999}"},
        {"", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Localization::Format(c.pattern, c.args), c.expected) << c.pattern;

    // A name without a value stays in the text, as an index out of range does in Format.
    EXPECT_EQ(
        Localization::FormatNamed("Version {VERSION} (build {BUILD}) {OTHER}", {{"VERSION", "1.2"}, {"BUILD", "34"}}),
        "Version 1.2 (build 34) {OTHER}");
}

// ---------------------------------------------------------------------------------------------------------
// The shipped tables
// ---------------------------------------------------------------------------------------------------------

nlohmann::json ShippedTable(const std::string& language)
{
    std::ifstream in(fs::path(SPIDER_ASSETS_DIR) / "i18n" / (language + ".json"));
    // With exceptions turned off, a missing or malformed file gives a discarded value, which is
    // not an object, so the callers' is_object checks fail with a plain message.
    return nlohmann::json::parse(in, nullptr, false);
}

// Returns a set, so order and repetition do not count: a translation may turn "{0} of {1}" into
// "{1} of {0}" and still match.
std::set<std::string> Placeholders(const std::string& text)
{
    std::set<std::string> found;
    static const std::regex placeholder(R"(\{[0-9A-Z_]+\})");
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.insert(it->str());
    return found;
}

TEST(ShippedLocalization, EnglishHasATextForEveryTermTheGameAsksFor)
{
    // The terms the game's code names, with the arguments it formats them with.
    const std::pair<const char*, std::set<std::string>> terms[] = {
        {"HINT_MOVE_TEXT", {"{0}", "{1}"}},
        {"HINT_NO_MOVES_TEXT", {}},
        {"HINT_MOVE_TO_EMPTY_TEXT", {}},
        {"HINT_TAP_TO_CONTINUE_TEXT", {}},
        {"HINT_DEAL_TEXT", {}},
        {"HINT_UNREST_DEAL_TEXT", {}},
        {"DEAL_ONE_SUIT_LABEL", {}},
        {"DEAL_TWO_SUITS_LABEL", {}},
        {"DEAL_FOUR_SUITS_LABEL", {}},
        {"RULES_DIALOG_TITLE", {}},
        {"RULES_DIALOG_DESCRIPTION", {}},
        {"YES_BUTTON", {}},
        {"NO_BUTTON", {}},
        {"QUIT_TITLE", {}},
        {"QUIT_BODY", {}},
        {"ALERT_TITLE", {}},
        {"RESET_STATS_BODY", {}},
        {"INVITE_TEXT", {"{0}", "{1}"}},
        {"SHARE_TEXT", {"{0}", "{1}", "{2}", "{3}", "{4}"}},
        {"VERSION_LABEL", {"{VERSION}", "{BUILD}"}},
        {"WIN_CUP_PROGRESS", {"{0}", "{1}"}},
        {"APP_NAME", {}},
        {"DAILY_DEALS_JAN", {}},
        {"DAILY_DEALS_FEB", {}},
        {"DAILY_DEALS_MAR", {}},
        {"DAILY_DEALS_APR", {}},
        {"DAILY_DEALS_MAY", {}},
        {"DAILY_DEALS_JUN", {}},
        {"DAILY_DEALS_JUL", {}},
        {"DAILY_DEALS_AUG", {}},
        {"DAILY_DEALS_SEP", {}},
        {"DAILY_DEALS_OCT", {}},
        {"DAILY_DEALS_NOV", {}},
        {"DAILY_DEALS_DEC", {}},
        {"DAILY_DEALS_JANUARY", {}},
        {"DAILY_DEALS_FEBRUARY", {}},
        {"DAILY_DEALS_MARCH", {}},
        {"DAILY_DEALS_APRIL", {}},
        {"DAILY_DEALS_JUNE", {}},
        {"DAILY_DEALS_JULY", {}},
        {"DAILY_DEALS_AUGUST", {}},
        {"DAILY_DEALS_SEPTEMBER", {}},
        {"DAILY_DEALS_OCTOBER", {}},
        {"DAILY_DEALS_NOVEMBER", {}},
        {"DAILY_DEALS_DECEMBER", {}},
        {"DAILY_DEALS_SUNDAY", {}},
        {"DAILY_DEALS_MONDAY", {}},
        {"DAILY_DEALS_TUESDAY", {}},
        {"DAILY_DEALS_WEDNESDAY", {}},
        {"DAILY_DEALS_THURSDAY", {}},
        {"DAILY_DEALS_FRIDAY", {}},
        {"DAILY_DEALS_SATURDAY", {}},
    };
    const nlohmann::json english = ShippedTable("en");
    ASSERT_TRUE(english.is_object());
    for (const auto& [term, placeholders] : terms) {
        SCOPED_TRACE(term);
        // Has to come before the subscript: on a const JSON object, operator[] with an absent key
        // is undefined behaviour.
        ASSERT_TRUE(english.contains(term));
        ASSERT_TRUE(english[term].is_string());
        const std::string text = english[term].get<std::string>();
        EXPECT_FALSE(text.empty());
        // Equal sets are required, so a placeholder the code supplies no value for fails just as a
        // dropped one does.
        EXPECT_EQ(Placeholders(text), placeholders);
    }
}

TEST(ShippedLocalization, EveryLanguageTranslatesEveryEnglishTermWithTheSamePlaceholders)
{
    const nlohmann::json english = ShippedTable("en");
    ASSERT_TRUE(english.is_object());
    Localization::SetFolder(SPIDER_ASSETS_DIR "/i18n");
    const auto languages = Localization::Languages();
    // English is in the list as well, so a single entry would only compare that table with itself.
    ASSERT_GE(languages.size(), 2u);
    for (const auto& language : languages) {
        SCOPED_TRACE(language);
        const nlohmann::json table = ShippedTable(language);
        ASSERT_TRUE(table.is_object());
        // Together with the loop below, which finds every English term in this table, equal sizes
        // prove that both hold exactly the same terms.
        EXPECT_EQ(table.size(), english.size()) << "no term only this language has";
        for (const auto& [term, text] : english.items()) {
            SCOPED_TRACE(term);
            ASSERT_TRUE(table.contains(term));
            ASSERT_TRUE(table[term].is_string());
            EXPECT_FALSE(table[term].get<std::string>().empty());
            EXPECT_EQ(Placeholders(table[term].get<std::string>()), Placeholders(text.get<std::string>()));
        }
    }
}

} // namespace
