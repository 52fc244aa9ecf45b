#pragma once
// The move counter of the game in progress. Announces MovesCountChanged on the event hub whenever a write
// changes the value. The engine counts a move by writing Moves() + 1. Main thread only.
#include "core/TableServices.h"

#include <cstdint>

namespace Tindra::Common {

class Communicator;

class MovesCount final : public IMovesCount
{
  public:
    // hub: where announcements go; null means the app's hub (Communicator::Instance) at each write.
    explicit MovesCount(Communicator* hub = nullptr) : _hub(hub) {}

    int Moves() const override { return _moves; }
    void SetMoves(int moves) override;
    void Reset() override { SetMoves(0); }

  private:
    Communicator* _hub = nullptr;
    int32_t _moves = -1; // -1 until the first reset, so that the first reset is announced
};

} // namespace Tindra::Common
