/*
 * Keeps one statistics record per suit mode in memory and saves all three together when a win, a
 * loss or a reset changes them. Wins and losses go to the record that the current suit mode
 * selects, and a win is then reported to the achievements and leaderboards if a receiver is
 * connected. A note of a win can be left in the same file beforehand, and loading replays a note
 * it still finds there. Loading tries the current file, then an older one, and otherwise starts
 * with empty records.
 */
#include "scoring/SpiderStatisticsManager.h"

#include "common/SpiderConstants.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/SaveFileSystem.h"
#include "scoring/ISocialReports.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

namespace Tindra::Spider {

namespace {

using Json = nlohmann::json;
using Common::SuitCountMode;

// Our records nest three levels deep; anything deeper is damage, and is not built at all.
constexpr int MaxOlderFileDepth = 8;

// Read through the save files' bounded reader: an oversized file is refused from its size, unread.
std::optional<Json> ReadOlderFile(const std::string& fileName, std::string& failure)
{
    const std::optional<std::string> text = Host::SaveFiles::ReadPlainFile(fileName, failure);
    if (!text)
        return std::nullopt;
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value
    // and is reported through `failure`.
    Json parsed = Json::parse(
        *text, [](int depth, Json::parse_event_t, Json&) { return depth <= MaxOlderFileDepth; }, false);
    if (parsed.is_discarded()) {
        failure = "it is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

} // namespace

SpiderStatisticsManager::SpiderStatisticsManager(std::string fileName, Common::ISocialReports* social)
    : StatisticsManager(std::move(fileName)), _social(social)
{
}

// A mode other than FourSuit or TwoSuit lands on the one-suit record. Callers that must tell an
// undefined mode apart test IsDefined() first, as HighScore() does.
const SuitStatistics& SpiderStatisticsManager::GetSuitStatistics(SuitCountMode mode) const
{
    switch (mode) {
    case SuitCountMode::FourSuit:
        return _fourSuits;
    case SuitCountMode::TwoSuit:
        return _twoSuits;
    default:
        return _oneSuit;
    }
}

SuitStatistics& SpiderStatisticsManager::Record(SuitCountMode mode)
{
    // The cast is valid because this object is not const here, and it keeps the choice of record
    // in one place.
    return const_cast<SuitStatistics&>(std::as_const(*this).GetSuitStatistics(mode));
}

int32_t SpiderStatisticsManager::GetTotalWins() const
{
    // Adding in 64 bits keeps the sum exact before it is clamped: two records of 2000000000 wins
    // give 2147483647, not a negative total.
    const int64_t sum = int64_t(_oneSuit.TotalWins()) + _twoSuits.TotalWins() + _fourSuits.TotalWins();
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t SpiderStatisticsManager::HighScore() const
{
    // An undefined mode reads as 0 here and in the two getters below, instead of showing the
    // one-suit record.
    return Common::IsDefined(_suitMode) ? GetSuitStatistics(_suitMode).HighScore() : 0;
}

float SpiderStatisticsManager::BestTime() const
{
    return Common::IsDefined(_suitMode) ? GetSuitStatistics(_suitMode).BestTime() : 0.0f;
}

int32_t SpiderStatisticsManager::LeastMoves() const
{
    return Common::IsDefined(_suitMode) ? GetSuitStatistics(_suitMode).LeastMoves() : 0;
}

void SpiderStatisticsManager::UpdateWin(int score, float elapsedTime, int moves, int undosCount)
{
    if (!std::isfinite(elapsedTime)) {
        // A time that JSON cannot carry would make the file disagree with memory after a restart.
        Host::Log::Warning("A win was reported with an elapsed time that is not a number; it counts as 0 s.");
        elapsedTime = 0.0f;
    }
    SuitStatistics& record = Record(_suitMode);
    const SuitStatistics::WinOutcome outcome = record.AddWin(score, elapsedTime, moves, undosCount);
    // The record reaches the file before the platform hears of it: a crash in between may lose an
    // achievement step, but never the win itself. The note of the win goes in the same write.
    {
        // If the note were deleted in a later write, a stop between the two would leave a recorded
        // win with its note, and the next Load() would count that win twice.
        Host::SaveFile::Batch batch(Host::SaveFiles::Named(SaveFileName()));
        Save();
        Host::SaveFiles::Named(SaveFileName()).DeleteKey(PendingWinKey);
    }
    if (!_social)
        return;
    using A = SpiderConstants::Achievements;
    // One win adds a step to all five, whatever the suit mode.
    for (const char* id : {A::FirstWin, A::Beginner, A::Amateur, A::Professional, A::Expert})
        _social->IncrementAchievement(id, 1);
    _social->ReportLeaderboardScore(GetWinsLeaderboardId(_suitMode), record.TotalWins());
    if (outcome.streakBestRaised)
        _social->SetAchievementSteps(A::Champion, record.StreakCurrent());
    if (outcome.highScoreRaised) {
        _social->ReportLeaderboardScore(GetScoreLeaderboardId(_suitMode), score);
        // The score itself is the step count. These achievements are shared by the suit modes, and
        // since steps are only ever raised, a new high of 900 in one mode leaves the 1200 reached
        // in another untouched.
        for (const char* id : {A::Novice, A::Competent, A::Veteran})
            _social->SetAchievementSteps(id, score);
    }
}

// Stores the arguments of UpdateWin() together with the suit mode, which may be a different one
// when the note is replayed. UpdateWin() removes the note once the win is recorded.
void SpiderStatisticsManager::NotePendingWin(int score, float elapsedTime, int moves, int undosCount)
{
    // JSON has no form for such a number, so RecordPendingWin() could not read it back and would
    // drop the win. UpdateWin() substitutes the same 0.
    if (!std::isfinite(elapsedTime))
        elapsedTime = 0.0f;
    const Json note{{"mode", int32_t(_suitMode)},
                    {"score", score},
                    {"elapsedTime", elapsedTime},
                    {"moves", moves},
                    {"undosCount", undosCount}};
    Host::SaveFiles::Named(SaveFileName()).SetJson(PendingWinKey, note);
}

bool SpiderStatisticsManager::HasPendingWin() const
{
    return Host::SaveFiles::Named(SaveFileName()).HasKey(PendingWinKey);
}

void SpiderStatisticsManager::RecordPendingWin()
{
    Host::SaveFile& file = Host::SaveFiles::Named(SaveFileName());
    const std::optional<Json> note = file.GetJson(PendingWinKey);
    if (!note || !note->is_object()) {
        Host::Log::Warning("Statistics file " + SaveFileName() +
                           ": the note of an unfinished win cannot be read; it is dropped.");
        // Without this the same unreadable note would be found and reported again at the next
        // load.
        file.DeleteKey(PendingWinKey);
        return;
    }
    const auto number = [&](const char* name) -> std::optional<double> {
        const auto it = note->find(name);
        if (it == note->end() || !it->is_number())
            return std::nullopt;
        return it->get<double>();
    };
    // Accepts whole numbers within 32 bits, so 12.0 passes and 12.5 does not. The range test has
    // to come before the cast, which is undefined for a double that does not fit.
    const auto integer = [&](const char* name) -> std::optional<int> {
        const std::optional<double> value = number(name);
        if (!value || *value != std::floor(*value) || *value < std::numeric_limits<int32_t>::min() ||
            *value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int(*value);
    };
    const std::optional<int> mode = integer("mode");
    const std::optional<int> score = integer("score");
    const std::optional<double> seconds = number("elapsedTime");
    const std::optional<int> moves = integer("moves");
    const std::optional<int> undos = integer("undosCount");
    // The mode is tested for presence before it is dereferenced. The limit on the seconds keeps
    // the later cast to float defined.
    if (!mode || !Common::IsDefined(SuitCountMode(*mode)) || !score || !seconds || !std::isfinite(*seconds) ||
        std::fabs(*seconds) > double(std::numeric_limits<float>::max()) || !moves || !undos) {
        Host::Log::Warning("Statistics file " + SaveFileName() +
                           ": the note of an unfinished win cannot be read; it is dropped.");
        file.DeleteKey(PendingWinKey);
        return;
    }
    Host::Log::Info("A win the app stopped before recording is recorded now.");
    // UpdateWin() takes the mode from _suitMode, so the note's mode is put in place for that call
    // and the engine's own is restored afterwards.
    const SuitCountMode engineMode = _suitMode;
    _suitMode = SuitCountMode(*mode);
    UpdateWin(*score, float(*seconds), *moves, *undos);
    _suitMode = engineMode;
}

void SpiderStatisticsManager::UpdateLose()
{
    Record(_suitMode).AddLoss();
    Save();
}

void SpiderStatisticsManager::Reset()
{
    _oneSuit.Reset();
    _twoSuits.Reset();
    _fourSuits.Reset();
    Save();
}

void SpiderStatisticsManager::Save()
{
    Host::SaveFile& file = Host::SaveFiles::Named(SaveFileName());
    // One write for the three records, so the file never holds a mix of before and after.
    Host::SaveFile::Batch batch(file);
    file.SetJson(OneSuitKey, _oneSuit.ToRecord());
    file.SetJson(TwoSuitKey, _twoSuits.ToRecord());
    file.SetJson(FourSuitKey, _fourSuits.ToRecord());
}

void SpiderStatisticsManager::Load()
{
    _loaded = true;
    if (LoadCurrentFile()) {
        // The replay must follow the reading of the records: UpdateWin() adds to them and saves
        // all three, so running it earlier would overwrite the stored statistics.
        if (HasPendingWin())
            RecordPendingWin();
        return;
    }
    // The older file is consulted only when the current one is absent or its name is not valid.
    // Saving right after the import puts the values under the new name.
    if (LoadOlderFile()) {
        Save();
        Host::Log::Info("Statistics moved from the older file " + _fileName + " to " + SaveFileName() + ".");
        return;
    }
    Reset();
}

// Returns false only when there is no file to read. Damaged or missing records still give true, so
// that Load() does not replace the remaining ones with older values.
bool SpiderStatisticsManager::LoadCurrentFile()
{
    const std::string name = SaveFileName();
    if (!Host::SaveFiles::IsValidFileName(name) || !Host::SaveFiles::FileExists(name))
        return false;
    const Host::SaveFile& file = Host::SaveFiles::Named(name);
    // Both counts run across the three records. Missing values cause a write-back without a
    // warning, while unusable ones cause both.
    int unreadable = 0, missing = 0;
    auto read = [&](const char* key, SuitStatistics& record) {
        const std::optional<Json> stored = file.GetJson(key);
        if (!stored) {
            record.Reset();
            ++missing;
            return;
        }
        record = SuitStatistics::FromRecord(*stored, unreadable, missing);
    };
    read(OneSuitKey, _oneSuit);
    read(TwoSuitKey, _twoSuits);
    read(FourSuitKey, _fourSuits);
    if (unreadable > 0 || missing > 0) {
        if (unreadable > 0)
            Host::Log::Warning("Statistics file " + name + ": " + std::to_string(unreadable) +
                               " unusable values start empty.");
        // Writing back makes the file hold exactly what the game now shows.
        Save();
    }
    return true;
}

bool SpiderStatisticsManager::LoadOlderFile()
{
    if (!Host::SaveFiles::IsValidFileName(_fileName))
        return false;
    if (!Host::SaveFiles::FileSystem().IsRegularFile(Host::SaveFiles::DataFolder() / _fileName))
        return false;
    std::string failure;
    const std::optional<Json> older = ReadOlderFile(_fileName, failure);
    if (!older || !older->is_object()) {
        Host::Log::Warning("The older statistics file " + _fileName + " cannot be read (" +
                           (failure.empty() ? "it does not hold a JSON object" : failure) +
                           "); the statistics start empty. The file is left in place.");
        return false;
    }
    int unreadable = 0;
    auto read = [&](const char* key, SuitStatistics& record) {
        const auto it = older->find(key);
        // Stays empty both when the key is absent and when its record cannot be converted; either
        // case resets that suit's record and counts once. A file with one good record out of three
        // therefore still loads, with a count of 2.
        std::optional<SuitStatistics> values;
        if (it != older->end())
            values = SuitStatistics::FromOlderRecord(*it);
        if (values) {
            record = *values;
        } else {
            record.Reset();
            ++unreadable;
        }
    };
    read(OneSuitKey, _oneSuit);
    read(TwoSuitKey, _twoSuits);
    read(FourSuitKey, _fourSuits);
    if (unreadable > 0)
        Host::Log::Warning("The older statistics file " + _fileName + ": " + std::to_string(unreadable) +
                           " of its records could not be read and start empty.");
    return true;
}

// Falls back to the one-suit board just as GetSuitStatistics() falls back to the one-suit record,
// so the reported total belongs to the board it is sent to. A new suit mode needs a case in both
// places.
const char* SpiderStatisticsManager::GetWinsLeaderboardId(SuitCountMode mode)
{
    using L = SpiderConstants::Leaderboards;
    switch (mode) {
    case SuitCountMode::TwoSuit:
        return L::TwoSuitsWins;
    case SuitCountMode::FourSuit:
        return L::FourSuitsWins;
    default:
        return L::OneSuitWins;
    }
}

const char* SpiderStatisticsManager::GetScoreLeaderboardId(SuitCountMode mode)
{
    using L = SpiderConstants::Leaderboards;
    switch (mode) {
    case SuitCountMode::TwoSuit:
        return L::TwoSuitsScore;
    case SuitCountMode::FourSuit:
        return L::FourSuitsScore;
    default:
        return L::OneSuitScore;
    }
}

std::optional<std::string> SpiderStatisticsManager::GetValueText(std::string_view path) const
{
    // The path splits at its first dot into a record name and a row name, and an unknown name on
    // either side gives no value. A path that ends in its dot is still in range for substr() and
    // yields an empty row name.
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view owner = path.substr(0, dot);
    const SuitStatistics* record = owner == "OneSuit"     ? &_oneSuit
                                   : owner == "TwoSuits"  ? &_twoSuits
                                   : owner == "FourSuits" ? &_fourSuits
                                                          : nullptr;
    const auto row = Common::ParseEnum<GameStatisticsType>(path.substr(dot + 1));
    if (!record || !row)
        return std::nullopt;
    return record->ValueText(*row);
}

} // namespace Tindra::Spider
