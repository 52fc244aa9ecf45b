/*
 * Keeps a step count per achievement in a save file and reports the moment one reaches its total.
 * Both ways of adding progress look the id up among the definitions, work out a capped target and
 * hand it to Store, the one place that writes progress and calls the unlock listener. Progress is
 * read back from the save file on each query, so this class holds no copy of it.
 */
#include "platform/AchievementsManager.h"

#include "common/SpiderConstants.h"
#include "host/Log.h"
#include "host/SaveFile.h"

#include <algorithm>

namespace Tindra::Common {

namespace {

// The prefix keeps these keys apart from the leaderboards' keys, which by default go into a file
// of the same name.
std::string KeyOf(const std::string& id)
{
    return "Achievement." + id;
}

} // namespace

std::vector<AchievementDefinition> AchievementsManager::DefaultAchievements()
{
    using A = Spider::SpiderConstants::Achievements;
    // Win counts for the first five, the best streak for Champion, the best score for the last three.
    return {{A::FirstWin, 1},  {A::Beginner, 10}, {A::Amateur, 50},      {A::Professional, 100}, {A::Expert, 250},
            {A::Champion, 10}, {A::Novice, 5000}, {A::Competent, 10000}, {A::Veteran, 15000},    {"Share the Fun", 1}};
}

AchievementsManager::AchievementsManager(std::vector<AchievementDefinition> definitions, std::string fileName)
    : _definitions(std::move(definitions)), _fileName(std::move(fileName))
{
}

const AchievementDefinition* AchievementsManager::Find(const std::string& id) const
{
    for (const auto& definition : _definitions)
        if (definition.Id == id)
            return &definition;
    if (std::find(_unknownLogged.begin(), _unknownLogged.end(), id) == _unknownLogged.end()) {
        _unknownLogged.push_back(id);
        Host::Log::Warning("Achievement \"" + id + "\" is not in the project profile; its progress is ignored.");
    }
    return nullptr;
}

std::optional<int32_t> AchievementsManager::Steps(const std::string& id) const
{
    const AchievementDefinition* definition = Find(id);
    if (!definition)
        return std::nullopt;
    const int32_t stored = Host::SaveFiles::Named(_fileName).GetInt(KeyOf(id), 0);
    // With a total of 50, a stored 70 reads as 50 and a stored -3 as 0. The inner max keeps the
    // upper bound from dropping below 0, which std::clamp does not allow.
    return std::clamp(stored, 0, std::max(definition->TotalSteps, 0));
}

bool AchievementsManager::IsUnlocked(const std::string& id) const
{
    const AchievementDefinition* definition = Find(id);
    // Steps has a value whenever Find succeeds, and && stops before the dereference for an unknown
    // id.
    return definition && *Steps(id) >= definition->TotalSteps;
}

void AchievementsManager::Increment(const std::string& id, int32_t steps)
{
    const AchievementDefinition* definition = Find(id);
    if (!definition || steps <= 0)
        return;
    // Summed in 64 bits: a large step count must cap at the total, not wrap.
    Store(*definition, int32_t(std::min<int64_t>(int64_t(*Steps(id)) + steps, definition->TotalSteps)));
}

void AchievementsManager::SetStepsAtLeast(const std::string& id, int32_t steps)
{
    const AchievementDefinition* definition = Find(id);
    if (!definition || steps <= 0)
        return;
    // With 30 of 50 stored, 20 leaves 30 and 80 gives 50.
    Store(*definition, std::max(*Steps(id), std::min(steps, definition->TotalSteps)));
}

void AchievementsManager::Store(const AchievementDefinition& definition, int32_t steps)
{
    const int32_t before = *Steps(definition.Id);
    // Progress never goes down here. A finished achievement already reads as its total, so it
    // stops at this check and is not reported again.
    if (steps <= before)
        return;
    Host::SaveFiles::Named(_fileName).SetInt(KeyOf(definition.Id), steps);
    if (before < definition.TotalSteps && steps >= definition.TotalSteps) {
        Host::Log::Info("Achievement unlocked: " + definition.Id);
        if (_onUnlock)
            _onUnlock(definition.Id);
    }
}

} // namespace Tindra::Common
