#pragma once
// Local stand-in for the platform's leaderboards: the player's best submitted value per leaderboard,
// kept in a save file of the data folder. Other players' entries, time spans and the platform's own
// screens are left out. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Common {

class LeaderboardsManager
{
  public:
    static constexpr const char* DefaultFileName = "PlayGamesLocal.json";

    // The game's leaderboards as the project profile lists them.
    static std::vector<std::string> DefaultLeaderboards();

    explicit LeaderboardsManager(std::vector<std::string> leaderboards = DefaultLeaderboards(),
                                 std::string fileName = DefaultFileName);

    // Keeps `value` when it beats the stored best; unknown ids are ignored (logged once per id).
    void ReportScore(const std::string& id, int32_t value);
    std::optional<int32_t> Best(const std::string& id) const;
    const std::vector<std::string>& Leaderboards() const { return _leaderboards; }

  private:
    bool IsKnown(const std::string& id) const;

    std::vector<std::string> _leaderboards;
    std::string _fileName;
    mutable std::vector<std::string> _unknownLogged;
};

} // namespace Tindra::Common
