#pragma once
// The kinds of move record. The numbers are stored in saved games; never renumber them.
#include <cstdint>

namespace Tindra::Common {

enum class MoveType : int32_t
{
    Single = 0,              // one card to a given position (other table layouts)
    Stack = 1,               // a run to another pile (other table layouts)
    DrawToDealer = 2,        // other table layouts
    DrawThreeFromDealer = 3, // other table layouts
    DrawSpiderWinStack = 4,  // every Spider tableau move, with detection of a completed run
    DrawSpiderDealOne = 5,   // a Spider stock deal: one card from a stock pile onto each column
    Match = 6,               // other table layouts
    DrawOne = 7,             // other table layouts
    Recycle = 8,             // other table layouts
    DealOneCard = 9,         // other table layouts
    AdjacentMatch = 10       // other table layouts
};

} // namespace Tindra::Common
