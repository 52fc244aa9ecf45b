// The launch flags both programs share, and the designer's project profile.
#include "app/startup/AppOptions.h"
#include "app/startup/ProjectProfile.h"
#include "host/Log.h"

#include <gtest/gtest.h>

namespace Tindra::Spider {
namespace {

TEST(AppOptions, ReadsTheAppFlagsAndLeavesTheRestInOrder)
{
    // The arguments mix "--flag value" with "--flag=value". In "--set=SuitsCountsMode=2" the first
    // equals sign ends the flag and the second parts the key from its value.
    const AppOptionsParse parse =
        ParseAppOptions({"--screen", "450x800", "--data-dir", "/tmp/d", "--seed=42", "--today", "2024-03-05", "--set",
                         "FirstLoad=false", "--set=SuitsCountsMode=2", "--hidden"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.dataFolder, "/tmp/d");
    EXPECT_EQ(parse.options.seed, 42u);
    EXPECT_EQ(parse.options.today, std::chrono::year_month_day(std::chrono::year(2024) / 3 / 5));
    using Setting = std::pair<std::string, std::string>;
    // Values stay as the text that was given: "false" and "2" are still strings here.
    EXPECT_EQ(parse.options.settings, (std::vector<Setting>{{"FirstLoad", "false"}, {"SuitsCountsMode", "2"}}));
    // A flag the parser does not know is no error; it is handed on together with its value, as
    // 450x800 is after --screen.
    EXPECT_EQ(parse.rest, (std::vector<std::string>{"--screen", "450x800", "--hidden"}));
}

TEST(AppOptions, NamesTheFlagItCannotUse)
{
    // The first date has the right form but names a day that 2023 lacks; the second is a real day
    // in the wrong form. A --set argument needs both a key before the equals sign and the sign
    // itself.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "x1"}, "--seed needs a whole number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--today", "2023-02-29"}, "--today needs a date"},
        {{"--today", "5.3.2024"}, "--today needs a date"},
        {{"--set", "=1"}, "--set needs KEY=JSON"},
        {{"--set", "FirstLoad"}, "--set needs KEY=JSON"},
        {{"--data-dir="}, "--data-dir needs a folder"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args.front());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the message may go on after the expected text.
        EXPECT_EQ(ParseAppOptions(args).error.rfind(error, 0), 0u) << ParseAppOptions(args).error;
    }
}

TEST(ProjectProfile, TheShippedProfileNamesTheSdkResources)
{
    Host::Log::SetEchoToStderr(false);
    const auto profile =
        Common::LoadProjectProfile(std::filesystem::path(SPIDER_ASSETS_DIR) / "designer" / "profile.json");
    // Stops here when loading failed, because the checks below dereference the profile.
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->_ostrelConfigFileGooglePlay, "ostrel_config.json");
    EXPECT_EQ(profile->_targetFPS, 30);
    EXPECT_FALSE(profile->_bundleId.empty());
    EXPECT_FALSE(profile->_achievements.empty());
}

TEST(ProjectProfile, RefusesMembersOfTheWrongKindNamingThem)
{
    // The second text is a part the error must contain, not the whole message. The leaderboards
    // row has the right outer kind, an array, but a wrong element. The targetFPS rows are JSON
    // numbers and are still refused, one for being zero and one for its fraction.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "not a JSON object"},
        {"{\"bundleId\": 5}", "\"bundleId\""},
        {"{\"achievements\": \"First Win\"}", "\"achievements\""},
        {"{\"leaderboards\": [1]}", "\"leaderboards\""},
        {"{\"targetFPS\": 0}", "\"targetFPS\""},
        {"{\"targetFPS\": 29.5}", "\"targetFPS\""},
    };
    for (const auto& [text, part] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(Common::ParseProjectProfile(text, &error));
        EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    const auto sparse = Common::ParseProjectProfile("{\"version\": \"2.1\"}");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->_version, "2.1");
    EXPECT_EQ(sparse->_targetFPS, 30) << "a member left out keeps its default";
}

} // namespace
} // namespace Tindra::Spider
