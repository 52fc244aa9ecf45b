#pragma once
// Local stand-in for the social front over Google Play Games: sign-in succeeds at once as a local
// player, the statistics' reports go to the local achievements and leaderboards, and the platform's
// achievement and leaderboard screens are only logged (there is no platform screen to open). Main thread only.
#include <cstdint>

#include <string>

namespace Tindra::Common {

class AchievementsManager;
class LeaderboardsManager;

class SocialManager final
{
  public:
    SocialManager(AchievementsManager& achievements, LeaderboardsManager& leaderboards);

    void SignIn();
    bool IsSignedIn() const { return _signedIn; }
    const std::string& PlayerName() const { return _playerName; }

    void ShowAchievements() const;
    void ShowLeaderboards() const;

    void IncrementAchievement(const std::string& id, int32_t steps);
    void SetAchievementSteps(const std::string& id, int32_t steps);
    void ReportLeaderboardScore(const std::string& id, int32_t value);

    AchievementsManager& Achievements() { return _achievements; }
    LeaderboardsManager& Leaderboards() { return _leaderboards; }

  private:
    AchievementsManager& _achievements;
    LeaderboardsManager& _leaderboards;
    bool _signedIn = false;
    std::string _playerName;
};

} // namespace Tindra::Common
