#pragma once
// Connects the statistics' achievement and leaderboard reports to the local social front. It lives in the
// start-up, the lowest layer that sees both, so that the statistics do not depend on the platform.
#include "platform/SocialManager.h"
#include "scoring/ISocialReports.h"

namespace Tindra::Common {

class SocialReportsLink final : public ISocialReports
{
  public:
    explicit SocialReportsLink(SocialManager& social) : _social(social) {}

    void IncrementAchievement(const std::string& id, int32_t steps) override { _social.IncrementAchievement(id, steps); }
    void SetAchievementSteps(const std::string& id, int32_t steps) override { _social.SetAchievementSteps(id, steps); }
    void ReportLeaderboardScore(const std::string& id, int32_t value) override
    {
        _social.ReportLeaderboardScore(id, value);
    }

  private:
    SocialManager& _social;
};

} // namespace Tindra::Common
