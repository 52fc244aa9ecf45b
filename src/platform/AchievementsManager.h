#pragma once
// Local stand-in for the platform's achievements: incremental achievements whose progress is kept in a
// save file of the data folder, with the unlock reported to a listener (the analytics logs it). The
// platform's own pop-ups, cloud sync and hidden/revealed states are left out. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Common {

struct AchievementDefinition
{
    std::string Id;
    int32_t TotalSteps = 1; // unlocked when the progress reaches this many steps
};

class AchievementsManager
{
  public:
    static constexpr const char* DefaultFileName = "PlayGamesLocal.json";

    // The game's achievements as the project profile lists them.
    static std::vector<AchievementDefinition> DefaultAchievements();

    explicit AchievementsManager(std::vector<AchievementDefinition> definitions = DefaultAchievements(),
                                 std::string fileName = DefaultFileName);

    // Unknown ids and non-positive steps are ignored (logged once per id).
    void Increment(const std::string& id, int32_t steps);
    void SetStepsAtLeast(const std::string& id, int32_t steps);

    // Progress in steps, capped at the total; none for an unknown id.
    std::optional<int32_t> Steps(const std::string& id) const;
    bool IsUnlocked(const std::string& id) const;
    const std::vector<AchievementDefinition>& Definitions() const { return _definitions; }

    // Called once per achievement, when its progress first reaches the total.
    void SetUnlockListener(std::function<void(const std::string& id)> listener) { _onUnlock = std::move(listener); }

  private:
    const AchievementDefinition* Find(const std::string& id) const;
    void Store(const AchievementDefinition& definition, int32_t steps);

    std::vector<AchievementDefinition> _definitions;
    std::string _fileName;
    std::function<void(const std::string&)> _onUnlock;
    mutable std::vector<std::string> _unknownLogged;
};

} // namespace Tindra::Common
