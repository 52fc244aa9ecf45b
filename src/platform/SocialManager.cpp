/*
 * Passes achievement steps and scores on to two managers and writes their current state to the
 * log. It holds references to both, so they must outlive it. Reports are forwarded whether or not
 * SignIn() has run.
 */
#include "platform/SocialManager.h"

#include "host/Log.h"
#include "platform/AchievementsManager.h"
#include "platform/LeaderboardsManager.h"

namespace Tindra::Common {

SocialManager::SocialManager(AchievementsManager& achievements, LeaderboardsManager& leaderboards)
    : _achievements(achievements), _leaderboards(leaderboards)
{
}

void SocialManager::SignIn()
{
    // A repeated call changes nothing and logs nothing.
    if (_signedIn)
        return;
    _signedIn = true;
    _playerName = "Local Player";
    Host::Log::Info("Signed in to the local games service as \"" + _playerName + "\".");
}

void SocialManager::ShowAchievements() const
{
    std::string text = "Achievements:";
    // An achievement without a stored step count is listed as 0 of its total.
    for (const auto& definition : _achievements.Definitions())
        text += " " + definition.Id + " " + std::to_string(_achievements.Steps(definition.Id).value_or(0)) + "/" +
                std::to_string(definition.TotalSteps) + ";";
    Host::Log::Info(text);
}

void SocialManager::ShowLeaderboards() const
{
    std::string text = "Leaderboards:";
    for (const auto& id : _leaderboards.Leaderboards()) {
        const auto best = _leaderboards.Best(id);
        // The dash keeps a leaderboard without a score apart from one whose best is 0.
        text += " " + id + " " + (best ? std::to_string(*best) : std::string("-")) + ";";
    }
    Host::Log::Info(text);
}

void SocialManager::IncrementAchievement(const std::string& id, int32_t steps)
{
    _achievements.Increment(id, steps);
}

void SocialManager::SetAchievementSteps(const std::string& id, int32_t steps)
{
    _achievements.SetStepsAtLeast(id, steps);
}

void SocialManager::ReportLeaderboardScore(const std::string& id, int32_t value)
{
    _leaderboards.ReportScore(id, value);
}

} // namespace Tindra::Common
