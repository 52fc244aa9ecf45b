#pragma once
// What the statistics report to the platform's achievements and leaderboards after every win. The start-up
// connects it to the social front, so that the statistics need not know the platform.
#include <cstdint>
#include <string>

namespace Tindra::Common {

class ISocialReports
{
  public:
    virtual ~ISocialReports() = default;
    // Adds steps to an incremental achievement.
    virtual void IncrementAchievement(const std::string& id, int32_t steps) = 0;
    // Raises an achievement to `steps` if it has fewer; progress never goes back.
    virtual void SetAchievementSteps(const std::string& id, int32_t steps) = 0;
    // Submits a value; a leaderboard keeps the player's best (highest) one.
    virtual void ReportLeaderboardScore(const std::string& id, int32_t value) = 0;
};

} // namespace Tindra::Common
