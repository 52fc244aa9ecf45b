/*
 * Stores the new count before announcing it, so a receiver that reads Moves() sees it.
 */
#include "scoring/MovesCount.h"

#include "scoring/HubLink.h"

namespace Tindra::Common {

void MovesCount::SetMoves(int moves)
{
    const bool changed = moves != _moves;
    _moves = moves;
    if (changed) {
        if (Communicator* hub = ResolveHub(_hub))
            hub->MovesCountChanged(moves);
    }
}

} // namespace Tindra::Common
