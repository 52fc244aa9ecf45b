#include "scoring/ScoreSystem.h"

#include "scoring/HubLink.h"

#include <limits>

namespace Tindra::Common {

namespace {

// Sums in 64 bits and saturates: a bonus added to a huge score must not wrap into a negative one.
int32_t SaturatingAdd(int32_t a, int64_t b)
{
    const int64_t sum = int64_t(a) + b;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

} // namespace

void ScoreSystem::SetScore(int score)
{
    if (!_canBeLessZero && score < 0)
        score = 0;
    if (score != _score || _needReset) {
        _needReset = false;
        // Stored before the announcement so that a receiver reading Score() sees the new value.
        _score = score;
        if (Communicator* hub = ResolveHub(_hub))
            hub->ChangeScores(score);
        return;
    }
    _score = score;
}

void ScoreSystem::AddScore(int addScore)
{
    SetScore(SaturatingAdd(_score, addScore));
}

void ScoreSystem::Penalty(int penalty)
{
    SetScore(SaturatingAdd(_score, -int64_t(penalty)));
}

void ScoreSystem::Reset()
{
    _canBeLessZero = false;
    _needReset = true;
    SetScore(0);
}

} // namespace Tindra::Common
