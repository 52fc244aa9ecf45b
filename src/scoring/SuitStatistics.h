#pragma once
// One suit mode's statistics: games won and abandoned, bests, sums for the averages, and the winning
// streak, with the texts the statistics window shows. Fields that hold a best start at an "empty" value
// (a high score of INT_MIN, a best time of FLT_MAX...) so that the first win always beats them; the
// properties turn those back into 0 for display.
//
// Save formats (one record per suit mode, the field names below in the order declared):
//   current: a JSON object {"_totalWins": 3, ..., "_bestTime": 312.0, ..., "_wonLastGame": true}; read in
//            any order, unknown names skipped, a missing or unusable field takes its empty value;
//   older:   a JSON array of the 14 values in declaration order, written with the property values (0 in
//            place of an empty high score, worst time, least and most moves).
#include "common/model/EnumNames.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace Tindra::Spider {

// The rows of the statistics window; each is named as the property it shows.
enum class GameStatisticsType : int32_t
{
    TotalWins = 0,
    TotalWinsWithoutUndo = 1,
    TotalLosses = 2,
    FormattedRate = 3,
    HighScore = 4,
    AverageScore = 5,
    FormattedBestTime = 6,
    FormattedAverageTime = 7,
    FormattedWorstTime = 8,
    LeastMoves = 9,
    AverageMoves = 10,
    MostMoves = 11,
    StreakCurrent = 12,
    StreakBest = 13
};

class SuitStatistics
{
  public:
    // A new record: every field 0 except the best time, which is empty.
    SuitStatistics() = default;

    // Every field to its empty value.
    void Reset();

    int32_t TotalWins() const { return _totalWins; }
    void SetTotalWins(int32_t value) { _totalWins = value; }
    int32_t TotalWinsWithoutUndo() const { return _totalWinsWithoutIndo; }
    void SetTotalWinsWithoutUndo(int32_t value) { _totalWinsWithoutIndo = value; }
    int32_t TotalLosses() const { return _totalLosses; }
    void SetTotalLosses(int32_t value) { _totalLosses = value; }
    int32_t TotalScore() const { return _totalScore; }
    void SetTotalScore(int32_t value) { _totalScore = value; }
    int32_t TotalMoves() const { return _totalMoves; }
    void SetTotalMoves(int32_t value) { _totalMoves = value; }
    float TotalTimePlayed() const { return _totalTimePlayed; }
    void SetTotalTimePlayed(float seconds) { _totalTimePlayed = seconds; }
    int32_t StreakCurrent() const { return _streakCurrent; }
    void SetStreakCurrent(int32_t value) { _streakCurrent = value; }
    int32_t StreakBest() const { return _streakBest; }
    void SetStreakBest(int32_t value) { _streakBest = value; }
    bool WonLastGame() const { return _wonLastGame; }
    void SetWonLastGame(bool value) { _wonLastGame = value; }

    // 0 while the field is empty.
    int32_t HighScore() const;
    int32_t LeastMoves() const;
    int32_t MostMoves() const;
    float WorstTime() const;
    // As stored: FLT_MAX while no game was won.
    float BestTime() const { return _bestTime; }

    float Rate() const;                // percent of recorded games won; 0 with none recorded
    std::string FormattedRate() const; // "75.00%"
    int32_t AverageScore() const;      // integer division; 0 without wins
    float AverageTime() const;         // seconds; 0 without wins
    int32_t AverageMoves() const;      // integer division; 0 without wins or without moves
    std::string FormattedBestTime() const;
    std::string FormattedAverageTime() const;
    std::string FormattedWorstTime() const;

    // The text the statistics window shows for a row.
    std::string ValueText(GameStatisticsType row) const;

    // Records a win or a loss; see SpiderStatisticsManager for who calls and what it reports.
    struct WinOutcome
    {
        bool streakBestRaised = false;
        bool highScoreRaised = false;
    };
    WinOutcome AddWin(int32_t score, float elapsedSeconds, int32_t moves, int32_t undosCount);
    void AddLoss();

    nlohmann::ordered_json ToRecord() const; // the fields in their order above
    // `unreadableFields` counts fields present with an unusable value; `missingFields` those absent.
    static SuitStatistics FromRecord(const nlohmann::json& record, int& unreadableFields, int& missingFields);
    static std::optional<SuitStatistics> FromOlderRecord(const nlohmann::json& values);

    bool operator==(const SuitStatistics&) const = default;

    static constexpr int32_t EmptyHighScore = std::numeric_limits<int32_t>::min();
    static constexpr float EmptyBestTime = std::numeric_limits<float>::max();
    static constexpr float EmptyWorstTime = std::numeric_limits<float>::lowest();
    static constexpr int32_t EmptyLeastMoves = std::numeric_limits<int32_t>::max();
    static constexpr int32_t EmptyMostMoves = std::numeric_limits<int32_t>::min();

  private:
    // Calls visit(name, field, emptyValue) for every field, in the order of the save formats.
    template <class Self, class Visitor> static void VisitFields(Self& self, Visitor&& visit);

    int32_t _totalWins = 0;
    int32_t _totalWinsWithoutIndo = 0;
    int32_t _totalLosses = 0;
    int32_t _highScore = 0;
    int32_t _totalScore = 0;
    float _bestTime = EmptyBestTime;
    float _totalTimePlayed = 0;
    float _worstTime = 0;
    int32_t _leastMoves = 0;
    int32_t _totalMoves = 0;
    int32_t _mostMoves = 0;
    int32_t _streakCurrent = 0;
    int32_t _streakBest = 0;
    bool _wonLastGame = false;
};

} // namespace Tindra::Spider

namespace Tindra::Common {

template <> struct EnumNames<Spider::GameStatisticsType>
{
    using T = Spider::GameStatisticsType;
    static constexpr EnumName<T> Table[] = {{T::TotalWins, "TotalWins"},
                                            {T::TotalWinsWithoutUndo, "TotalWinsWithoutUndo"},
                                            {T::TotalLosses, "TotalLosses"},
                                            {T::FormattedRate, "FormattedRate"},
                                            {T::HighScore, "HighScore"},
                                            {T::AverageScore, "AverageScore"},
                                            {T::FormattedBestTime, "FormattedBestTime"},
                                            {T::FormattedAverageTime, "FormattedAverageTime"},
                                            {T::FormattedWorstTime, "FormattedWorstTime"},
                                            {T::LeastMoves, "LeastMoves"},
                                            {T::AverageMoves, "AverageMoves"},
                                            {T::MostMoves, "MostMoves"},
                                            {T::StreakCurrent, "StreakCurrent"},
                                            {T::StreakBest, "StreakBest"}};
};

} // namespace Tindra::Common
