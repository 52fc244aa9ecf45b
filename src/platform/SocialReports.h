#pragma once
// What the game reports to the platform's achievements and leaderboards (the statistics after every win,
// the win window's share step). Implemented by the social front.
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
