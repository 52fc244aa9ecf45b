// The local stand-ins of the platform's achievements, leaderboards and review prompt: progress that only
// goes up and survives a relaunch, unlocks reported once, bests kept, and the prompt's counts.
#include "support/TempDataFolder.h"

#include "platform/AchievementsManager.h"
#include "platform/LeaderboardsManager.h"
#include "platform/RateController.h"
#include "platform/SocialManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::AchievementsManager;
using Common::LeaderboardsManager;
using Common::RateController;
using Common::SocialManager;

class SocialStandInTest : public TempDataFolderTest
{
  protected:
    AchievementsManager achievements{{{"First Win", 1}, {"Beginner", 10}, {"Champion", 5}}};
    LeaderboardsManager leaderboards{{"One Suit Wins", "One Suit Score"}};
    // Works on the two managers above rather than on copies, which is why the tests can read
    // results from them. They must stay declared first, since members are built in that order.
    SocialManager social{achievements, leaderboards};
    std::vector<std::string> unlocked;

    void SetUp() override
    {
        TempDataFolderTest::SetUp();
        achievements.SetUnlockListener([this](const std::string& id) { unlocked.push_back(id); });
    }
};

TEST_F(SocialStandInTest, IncrementsCapAtTheTotalAndUnlockOnce)
{
    // The tenth step reaches the total and unlocks; the last two change neither the count nor the
    // list.
    for (int i = 0; i < 12; ++i)
        social.IncrementAchievement("Beginner", 1);
    social.IncrementAchievement("First Win", 1);
    social.IncrementAchievement("First Win", 1);
    EXPECT_EQ(achievements.Steps("Beginner"), 10);
    EXPECT_TRUE(achievements.IsUnlocked("Beginner"));
    EXPECT_EQ(unlocked, (std::vector<std::string>{"Beginner", "First Win"}));
}

TEST_F(SocialStandInTest, SetStepsNeverGoesBack)
{
    social.SetAchievementSteps("Champion", 3);
    // A lower count is dropped and a too high one is cut to the total: 3 stays over 2, then 50
    // becomes 5.
    social.SetAchievementSteps("Champion", 2);
    EXPECT_EQ(achievements.Steps("Champion"), 3);
    EXPECT_FALSE(achievements.IsUnlocked("Champion"));
    social.SetAchievementSteps("Champion", 50);
    EXPECT_EQ(achievements.Steps("Champion"), 5);
    EXPECT_EQ(unlocked, (std::vector<std::string>{"Champion"}));
}

TEST_F(SocialStandInTest, UnknownIdsAndNonPositiveStepsAreIgnored)
{
    social.IncrementAchievement("No Such", 1);
    social.IncrementAchievement("Beginner", 0);
    social.IncrementAchievement("Beginner", -4);
    social.ReportLeaderboardScore("No Such Board", 7);
    // nullopt means an unknown id, 0 a known achievement without progress.
    EXPECT_EQ(achievements.Steps("No Such"), std::nullopt);
    EXPECT_EQ(achievements.Steps("Beginner"), 0);
    EXPECT_EQ(leaderboards.Best("No Such Board"), std::nullopt);
    EXPECT_TRUE(unlocked.empty());
}

TEST_F(SocialStandInTest, LeaderboardsKeepTheBestAndEverythingSurvivesARelaunch)
{
    EXPECT_EQ(leaderboards.Best("One Suit Score"), std::nullopt);
    social.ReportLeaderboardScore("One Suit Score", 5000);
    social.ReportLeaderboardScore("One Suit Score", 4000);
    social.ReportLeaderboardScore("One Suit Wins", 1);
    social.ReportLeaderboardScore("One Suit Wins", 2);
    social.IncrementAchievement("Beginner", 4);
    Relaunch();
    // Built after Relaunch, so these values come from what was saved, not from the objects above.
    AchievementsManager nextAchievements{{{"Beginner", 10}}};
    LeaderboardsManager nextLeaderboards{{"One Suit Wins", "One Suit Score"}};
    EXPECT_EQ(nextLeaderboards.Best("One Suit Score"), 5000);
    EXPECT_EQ(nextLeaderboards.Best("One Suit Wins"), 2);
    EXPECT_EQ(nextAchievements.Steps("Beginner"), 4);
}

TEST_F(SocialStandInTest, SignInIsImmediateAndLocal)
{
    EXPECT_FALSE(social.IsSignedIn());
    social.SignIn();
    EXPECT_TRUE(social.IsSignedIn());
    EXPECT_FALSE(social.PlayerName().empty());
}

class RatePromptTest : public TempDataFolderTest
{
};

TEST_F(RatePromptTest, ShowsAfterTheConfiguredWinsAtMostTheConfiguredTimes)
{
    RateController rate;
    rate.Configure(R"({"events_before_prompt":2,"core_actions_before_prompt":1,"max_prompts":2})");
    // Two events meet the event count, but the prompt also waits for a core action.
    rate.ReportRatingEvent();
    rate.ReportRatingEvent();
    EXPECT_EQ(rate.PromptsShown(), 0); // no core action yet
    rate.ReportCoreAction("start_new_game");
    EXPECT_EQ(rate.PromptsShown(), 1);
    // Showing the prompt uses up the events, so the second prompt needs two more.
    EXPECT_EQ(rate.RatingEvents(), 0);
    for (int i = 0; i < 2; ++i)
        rate.ReportRatingEvent();
    rate.ReportCoreAction("restart_game");
    EXPECT_EQ(rate.PromptsShown(), 2);
    for (int i = 0; i < 5; ++i)
        rate.ReportRatingEvent();
    rate.ReportCoreAction("start_new_game");
    EXPECT_EQ(rate.PromptsShown(), 2);

    Relaunch();
    EXPECT_EQ(RateController().PromptsShown(), 2);
}

TEST_F(RatePromptTest, UnreadableConfigurationKeepsTheDefaults)
{
    RateController rate;
    rate.Configure("not json");
    // This one is valid JSON, but a negative count and a text in place of a number are both
    // refused, and the defaults stay.
    rate.Configure(R"({"events_before_prompt":-1,"max_prompts":"x"})");
    for (int i = 0; i < 2; ++i)
        rate.ReportRatingEvent();
    EXPECT_EQ(rate.PromptsShown(), 0);
    // No core action was reported, so the default does not ask for one.
    rate.ReportRatingEvent(); // the default is three wins
    EXPECT_EQ(rate.PromptsShown(), 1);
    // Six events would be enough for two more prompts at three each, so the limit is what holds
    // them back.
    for (int i = 0; i < 6; ++i)
        rate.ReportRatingEvent();
    EXPECT_EQ(rate.PromptsShown(), 1); // and one prompt
}

} // namespace
} // namespace Tindra::Testing
