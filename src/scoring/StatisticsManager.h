#pragma once
// The base of every card game's statistics: the save file's name and a load that runs once, when the
// component starts. The game's own manager holds the records and decides their format.
#include <cstdint>
#include <string>

namespace Tindra::Common {

class StatisticsManager
{
  public:
    // fileName: the save file's base name (a scene value); the file is the save-file prefix followed by it.
    explicit StatisticsManager(std::string fileName, std::string projectName = {});
    virtual ~StatisticsManager() = default;
    StatisticsManager(const StatisticsManager&) = delete;
    StatisticsManager& operator=(const StatisticsManager&) = delete;

    // Loads once; later calls do nothing.
    void Start();
    bool IsLoaded() const { return _loaded; }

    const std::string& FileName() const { return _fileName; }
    // Where the records live now: the prefix of the current save facility followed by the base name.
    std::string SaveFileName() const;

    virtual int32_t HighScore() const = 0;
    virtual float BestTime() const = 0;
    virtual int32_t LeastMoves() const = 0;
    virtual void Save() = 0;
    virtual void Load() = 0;
    virtual void UpdateWin(int score, float elapsedTime, int moves, int undosCount) = 0;
    virtual void UpdateLose() = 0;
    virtual void Reset() = 0;

  protected:
    std::string _fileName;
    std::string _projectName; // kept for the other card games; the Spider statistics do not use it
    bool _loaded = false;
};

} // namespace Tindra::Common
