#pragma once
// The Spider statistics: one record per suit mode, updated by the engine after a win or an abandoned
// game and written through at once, so a recorded game is in the file before the call returns. A win
// also feeds the achievements and leaderboards of the social front.
//
// Files, in the data folder:
//   "ksf" + fileName   the current file: the keys "OneSuit", "TwoSuit", "FourSuit", each one record
//                      (SuitStatistics' current format) as a JSON entry of the keyed save-file facility;
//   fileName           the older facility's file, read once when the current file does not exist yet:
//                      a JSON object with the same three keys, each record in the older format. It is
//                      left in place; it is not read again because the current file then exists.
// A current file that cannot be parsed is moved aside by the save-file facility; the records then start
// empty. An unreadable older file also starts the records empty. Main thread only.
//
// A win is noted in the current file ("PendingWin") as soon as the engine recognises it, before the saved
// game is deleted, and the note is cleared in the same write that records the win. A crash during the
// win animation so leaves the note, and the next Load() records it: a win is counted exactly once.
#include "core/EngineHooks.h"
#include "common/model/CardEnums.h"
#include "scoring/StatisticsManager.h"
#include "scoring/SuitStatistics.h"

#include <optional>
#include <string>
#include <string_view>

namespace Tindra::Common {
class ISocialReports;
}

namespace Tindra::Spider {

class SpiderStatisticsManager final : public Common::StatisticsManager, public Common::IStatisticsRecorder
{
  public:
    static constexpr const char* DefaultFileName = "SpiderStatistics";
    static constexpr const char* OneSuitKey = "OneSuit";
    static constexpr const char* TwoSuitKey = "TwoSuit";
    static constexpr const char* FourSuitKey = "FourSuit";
    static constexpr const char* PendingWinKey = "PendingWin";

    // social: where wins are reported; null reports nothing. Nothing is read until Start() or Load().
    explicit SpiderStatisticsManager(std::string fileName = DefaultFileName, Common::ISocialReports* social = nullptr);

    void SetSocialReports(Common::ISocialReports* social) { _social = social; }

    const SuitStatistics& OneSuit() const { return _oneSuit; }
    const SuitStatistics& TwoSuits() const { return _twoSuits; }
    const SuitStatistics& FourSuits() const { return _fourSuits; }

    // The mode that the next update and the HighScore, BestTime and LeastMoves reads refer to.
    Common::SuitCountMode SuitMode() const { return _suitMode; }
    void SetSuitMode(Common::SuitCountMode mode) override { _suitMode = mode; }

    // FourSuit for 4, TwoSuit for 2, OneSuit for anything else.
    const SuitStatistics& GetSuitStatistics(Common::SuitCountMode mode) const;
    int32_t GetTotalWins() const;

    // Of the SuitMode record; 0 when SuitMode is not 1, 2 or 4.
    int32_t HighScore() const override;
    float BestTime() const override; // as stored, so FLT_MAX before the mode's first win
    int32_t LeastMoves() const override;

    // Keeps a recognised win for SuitMode in the file until UpdateWin records it; a later note replaces it.
    void NotePendingWin(int score, float elapsedTime, int moves, int undosCount) override;
    bool HasPendingWin() const;
    void UpdateWin(int score, float elapsedTime, int moves, int undosCount) override;
    void UpdateLose() override;
    void Reset() override;
    void Save() override;
    void Load() override;

    static const char* GetWinsLeaderboardId(Common::SuitCountMode mode);
    static const char* GetScoreLeaderboardId(Common::SuitCountMode mode);

    // A row's text by the statistics window's path: "OneSuit.", "TwoSuits." or "FourSuits." followed by a
    // GameStatisticsType name ("TwoSuits.FormattedRate"); none for a path that names no row.
    std::optional<std::string> GetValueText(std::string_view path) const;

  private:
    SuitStatistics& Record(Common::SuitCountMode mode);
    bool LoadCurrentFile();
    bool LoadOlderFile();
    void RecordPendingWin();

    SuitStatistics _oneSuit;
    SuitStatistics _twoSuits;
    SuitStatistics _fourSuits;
    Common::SuitCountMode _suitMode = Common::SuitCountMode::OneSuit;
    Common::ISocialReports* _social = nullptr;
};

} // namespace Tindra::Spider
