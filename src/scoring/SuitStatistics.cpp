/*
 * Keeps one suit mode's record of games and converts it to display texts and to and from JSON.
 * AddWin() and AddLoss() change the counters, bests and streak, while the averages and the win
 * rate are computed from the sums at each read. Reset(), ToRecord() and the two readers walk the
 * fields through VisitFields(), so names, order and empty values are stated once. On an unusable
 * value FromRecord() keeps the field's empty value, but FromOlderRecord() rejects the whole
 * record.
 */
#include "scoring/SuitStatistics.h"

#include "common/StringExtension.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace Tindra::Spider {

namespace {

using Json = nlohmann::json;

// Counters stop at the 32-bit limits instead of wrapping: a damaged file may hold values near them,
// and a wrapped count would turn a record of wins into a negative one.
int32_t SaturatingAdd(int32_t a, int32_t b)
{
    // Two 32-bit values cannot overflow a 64-bit sum, so the clamp sees the true total: 2147483647
    // + 1 is 2147483648 here and comes back as 2147483647.
    const int64_t sum = int64_t(a) + int64_t(b);
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

std::optional<int32_t> ReadInt(const Json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    // Parsed non-negative integers are held as unsigned, and one beyond the signed 64-bit range
    // would turn negative through get<int64_t>(): 18446744073709551615 would become -1 and pass
    // the range check below.
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        if (n > uint64_t(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        return int32_t(n);
    }
    const auto n = value.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(n);
}

// Floats are written as the exact double of the float, so every float we wrote reads back bit for bit.
std::optional<float> ReadFloat(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const double wide = value.get<double>();
    // FLT_MAX itself must pass, because it is the stored form of an empty best time. Larger values
    // are refused before the cast, since converting a double outside float's range is undefined.
    if (!std::isfinite(wide) || std::fabs(wide) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(wide);
}

template <class T> std::optional<T> ReadValue(const Json& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
    else if constexpr (std::is_same_v<T, float>)
        return ReadFloat(value);
    else
        return ReadInt(value);
}

} // namespace

// The names are the keys of the current format and the sequence gives the array positions of the
// older one, so renaming or reordering an entry makes existing files lose or mix up values. Each
// empty value has its field's own type; Self is const when ToRecord() calls this.
template <class Self, class Visitor> void SuitStatistics::VisitFields(Self& self, Visitor&& visit)
{
    visit("_totalWins", self._totalWins, int32_t(0));
    visit("_totalWinsWithoutIndo", self._totalWinsWithoutIndo, int32_t(0));
    visit("_totalLosses", self._totalLosses, int32_t(0));
    visit("_highScore", self._highScore, EmptyHighScore);
    visit("_totalScore", self._totalScore, int32_t(0));
    visit("_bestTime", self._bestTime, EmptyBestTime);
    visit("_totalTimePlayed", self._totalTimePlayed, 0.0f);
    visit("_worstTime", self._worstTime, EmptyWorstTime);
    visit("_leastMoves", self._leastMoves, EmptyLeastMoves);
    visit("_totalMoves", self._totalMoves, int32_t(0));
    visit("_mostMoves", self._mostMoves, EmptyMostMoves);
    visit("_streakCurrent", self._streakCurrent, int32_t(0));
    visit("_streakBest", self._streakBest, int32_t(0));
    visit("_wonLastGame", self._wonLastGame, false);
}

void SuitStatistics::Reset()
{
    VisitFields(*this, [](const char*, auto& field, auto empty) { field = empty; });
}

int32_t SuitStatistics::HighScore() const
{
    return _highScore == EmptyHighScore ? 0 : _highScore;
}
int32_t SuitStatistics::LeastMoves() const
{
    return _leastMoves == EmptyLeastMoves ? 0 : _leastMoves;
}
int32_t SuitStatistics::MostMoves() const
{
    return _mostMoves == EmptyMostMoves ? 0 : _mostMoves;
}
float SuitStatistics::WorstTime() const
{
    return _worstTime == EmptyWorstTime ? 0.0f : _worstTime;
}

float SuitStatistics::Rate() const
{
    // The 64-bit sum keeps two counters near the 32-bit limit from overflowing. 3 wins and 1 loss
    // make 4 games and a rate of 75; a zero or negative total returns before the division.
    const int64_t games = int64_t(_totalWins) + int64_t(_totalLosses);
    if (games <= 0)
        return 0.0f;
    return float(double(_totalWins) * 100.0 / double(games));
}

std::string SuitStatistics::FormattedRate() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", double(Rate()));
    return text;
}

int32_t SuitStatistics::AverageScore() const
{
    return _totalWins > 0 ? _totalScore / _totalWins : 0;
}

float SuitStatistics::AverageTime() const
{
    return _totalWins > 0 ? _totalTimePlayed / float(_totalWins) : 0.0f;
}

int32_t SuitStatistics::AverageMoves() const
{
    return _totalMoves > 0 && _totalWins > 0 ? _totalMoves / _totalWins : 0;
}

std::string SuitStatistics::FormattedBestTime() const
{
    // The stored field is passed on as it is, so FLT_MAX reaches the formatter before the first
    // win, whereas an empty worst time is turned into 0 first.
    return Extensions::StringExtension::GetFormattedTime(_bestTime);
}

std::string SuitStatistics::FormattedAverageTime() const
{
    return Extensions::StringExtension::GetFormattedTime(AverageTime());
}

std::string SuitStatistics::FormattedWorstTime() const
{
    return Extensions::StringExtension::GetFormattedTime(WorstTime());
}

std::string SuitStatistics::ValueText(GameStatisticsType row) const
{
    using T = GameStatisticsType;
    switch (row) {
    case T::TotalWins:
        return std::to_string(TotalWins());
    case T::TotalWinsWithoutUndo:
        return std::to_string(TotalWinsWithoutUndo());
    case T::TotalLosses:
        return std::to_string(TotalLosses());
    case T::FormattedRate:
        return FormattedRate();
    case T::HighScore:
        return std::to_string(HighScore());
    case T::AverageScore:
        return std::to_string(AverageScore());
    case T::FormattedBestTime:
        return FormattedBestTime();
    case T::FormattedAverageTime:
        return FormattedAverageTime();
    case T::FormattedWorstTime:
        return FormattedWorstTime();
    case T::LeastMoves:
        return std::to_string(LeastMoves());
    case T::AverageMoves:
        return std::to_string(AverageMoves());
    case T::MostMoves:
        return std::to_string(MostMoves());
    case T::StreakCurrent:
        return std::to_string(StreakCurrent());
    case T::StreakBest:
        return std::to_string(StreakBest());
    }
    return {};
}

SuitStatistics::WinOutcome SuitStatistics::AddWin(int32_t score, float elapsedSeconds, int32_t moves,
                                                  int32_t undosCount)
{
    WinOutcome outcome;
    _totalWins = SaturatingAdd(_totalWins, 1);
    if (undosCount == 0)
        _totalWinsWithoutIndo = SaturatingAdd(_totalWinsWithoutIndo, 1);

    // The flag tells a continued streak from a new one: after three wins, a loss and a win the
    // current streak is 1 while the best stays 3. The best is compared after this update, so the
    // present win counts towards it.
    if (_wonLastGame) {
        _streakCurrent = SaturatingAdd(_streakCurrent, 1);
    } else {
        _wonLastGame = true;
        _streakCurrent = 1;
    }
    if (_streakBest < _streakCurrent) {
        _streakBest = _streakCurrent;
        outcome.streakBestRaised = true;
    }

    if (elapsedSeconds < _bestTime)
        _bestTime = elapsedSeconds;
    // Seen through the property, a new record's 0 and a reset record's EmptyWorstTime both read as
    // 0, and either is replaced by this win's time.
    if (elapsedSeconds > WorstTime() || WorstTime() == 0.0f)
        _worstTime = elapsedSeconds;
    _totalTimePlayed += elapsedSeconds;

    if (HighScore() < score) {
        _highScore = score;
        outcome.highScoreRaised = true;
    }
    _totalScore = SaturatingAdd(_totalScore, score);

    // The zero test lets the first win in: 120 moves are not below 0, yet 120 is stored. A later
    // win in 110 moves passes the first test.
    if (moves < LeastMoves() || LeastMoves() == 0)
        _leastMoves = moves;
    if (MostMoves() < moves || MostMoves() == 0)
        _mostMoves = moves;
    _totalMoves = SaturatingAdd(_totalMoves, moves);
    return outcome;
}

void SuitStatistics::AddLoss()
{
    _totalLosses = SaturatingAdd(_totalLosses, 1);
    if (_wonLastGame) {
        _wonLastGame = false;
        _streakCurrent = 0;
    }
}

nlohmann::ordered_json SuitStatistics::ToRecord() const
{
    // The file holds the fields in the record's own order, as the older facility's files do; readers
    // accept any order.
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    VisitFields(*this, [&](const char* name, const auto& field, auto) { record[name] = field; });
    return record;
}

SuitStatistics SuitStatistics::FromRecord(const Json& record, int& unreadableFields, int& missingFields)
{
    SuitStatistics statistics;
    // A default record holds 0 in fields such as _leastMoves, so Reset() is needed to give absent
    // or unusable fields their empty values.
    statistics.Reset();
    if (!record.is_object()) {
        // A record that is no object counts as one unreadable field and adds nothing to
        // missingFields. Both counters are raised, not cleared, so the caller sets their starting
        // values.
        ++unreadableFields;
        return statistics;
    }
    VisitFields(statistics, [&](const char* name, auto& field, auto) {
        using T = std::remove_reference_t<decltype(field)>;
        const auto it = record.find(name);
        if (it == record.end()) {
            ++missingFields;
            return;
        }
        if (const auto value = ReadValue<T>(*it))
            field = *value;
        else
            ++unreadableFields;
    });
    return statistics;
}

std::optional<SuitStatistics> SuitStatistics::FromOlderRecord(const Json& values)
{
    constexpr size_t FieldCount = 14;
    // The exact size keeps values[index++] inside the array, so FieldCount has to match the number
    // of entries in VisitFields().
    if (!values.is_array() || values.size() != FieldCount)
        return std::nullopt;
    SuitStatistics statistics;
    size_t index = 0;
    bool readable = true;
    VisitFields(statistics, [&](const char*, auto& field, auto) {
        using T = std::remove_reference_t<decltype(field)>;
        // The index moves on even past an unusable value, which keeps the later values matched to
        // their fields.
        if (const auto value = ReadValue<T>(values[index++]))
            field = *value;
        else
            readable = false;
    });
    if (!readable)
        return std::nullopt;
    return statistics;
}

} // namespace Tindra::Spider
