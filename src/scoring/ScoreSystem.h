#pragma once
// The score of the game in progress. Stores the value, keeps it at or above 0, and announces every visible
// change on the event hub (ChangeScores) synchronously inside the write. When points are won or lost is
// the rules engine's business. Main thread only.
#include "core/TableServices.h"

#include <cstdint>

namespace Tindra::Common {

class Communicator;

class ScoreSystem final : public IScoreSystem
{
  public:
    // hub: where announcements go; null means the app's hub (Communicator::Instance) at each write.
    explicit ScoreSystem(Communicator* hub = nullptr) : _hub(hub) {}

    int Score() const override { return _score; }
    void SetScore(int score) override;
    void AddScore(int addScore) override;
    void Penalty(int penalty) override;
    // Announces ChangeScores(0) even when the score already is 0.
    void Reset() override;

  private:
    Communicator* _hub = nullptr;
    // -1 until the first reset, so that the first reset is announced whatever it writes.
    int32_t _score = -1;
    bool _canBeLessZero = false; // nothing in Spider sets it; kept so a variant may allow negative scores
    bool _needReset = false;
};

} // namespace Tindra::Common
