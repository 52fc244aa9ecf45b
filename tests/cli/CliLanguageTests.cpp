// The launch flag that picks the language of the texts: the windows show the German table's texts under
// the same control paths, and a language without a table stops the launch with the ones there are.
#include "cli/CliFixture.h"
#include "host/Localization.h"

#include <gtest/gtest.h>

namespace Tindra::Spider::Testing {
namespace {

class CliLanguageTest : public CliTest
{
  protected:
    // The language is the process's: put English back for the tests that follow.
    void TearDown() override
    {
        CliTest::TearDown();
        Host::Localization::SetLanguage("en");
    }
    Json ControlText(const std::string& path) const
    {
        const Json ui = Ok({{"cmd", "ui"}});
        for (const Json& window : ui["windows"])
            for (const Json& control : window["controls"])
                if (control["path"] == path)
                    return control["text"];
        ADD_FAILURE() << "no control " << path << " in " << ui.dump();
        return Json();
    }
};

TEST_F(CliLanguageTest, GermanShowsTheGermanTextsUnderTheSamePaths)
{
    Start({"--language", "de"});
    DealAndSettle();
    Ok({{"cmd", "ui"}, {"open", "PauseWindow"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(ControlText("PauseWindow/Panel/Title"), "Menü");
    EXPECT_EQ(ControlText("PauseWindow/Panel/Buttons/NewGame"), "Neues Spiel");
    EXPECT_EQ(ControlText("PauseWindow/Panel/Buttons/Resume"), "Weiterspielen");
    // The culture follows the language: the German week starts on Monday.
    EXPECT_EQ(Host::Localization::Get("CULTURE_FIRST_DAY_OF_WEEK"), "1");
}

TEST_F(CliLanguageTest, EnglishByDefaultAndExplicitly)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--language=en"}}) {
        Start(args);
        DealAndSettle();
        Ok({{"cmd", "ui"}, {"open", "PauseWindow"}});
        Ok({{"cmd", "settle"}});
        EXPECT_EQ(ControlText("PauseWindow/Panel/Buttons/NewGame"), "New Game");
        session.reset();
    }
}

TEST(CliLanguageFlag, ALanguageWithoutATableIsRefusedNamingTheOnesThereAre)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--language", "fr"}, "--language needs one of de, en, not \"fr\""},
        {{"--language", "../de"}, "--language needs one of de, en, not \"../de\""},
        {{"--language", ""}, "--language needs one of de, en, not \"\""},
        {{"--language"}, "--language needs a value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCliOptions(c.args).error, c.error) << c.args.back();
}

} // namespace
} // namespace Tindra::Spider::Testing
