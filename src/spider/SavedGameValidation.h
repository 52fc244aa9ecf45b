#pragma once
// Whether a saved game describes a position of this table, checked in full before anything is restored: a
// record that passes can be put on the table and undone move by move without any lookup failing.
//
// The restore finds card objects by id and ignores the saved suit and rank, so the ids must be the card
// objects' ids (each of the 104 exactly once across the piles) and every saved suit and rank must be what
// the deal order the card objects were made from gives that id in the saved suit mode. A saved game from
// another deal (the app stopped after a new deal had begun) fails that test.
#include "spider/GameCardsState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tindra::Spider {

struct SavedGameTable
{
    int foundationCount = 8;
    int tableauCount = 10;
    int stockCount = 5;
    std::vector<int32_t> dealOrder; // card id -> card index (suit × 13 + rank), before the suit mapping
};

// Empty when the record fits the table; otherwise the first fault found, for the log.
std::string FindSavedGameFault(const GameCardsState& state, const SavedGameTable& table);

} // namespace Tindra::Spider
