#include "scoring/SpiderWinBonus.h"

#include "common/SpiderConstants.h"
#include "scoring/ScoreRanges.h"

#include <cmath>

namespace Tindra::Spider {

using Common::Range;
using Common::ScoreRanges;
using Common::SuitCountMode;
using Solitaire = SpiderConstants::Solitaire;

int32_t MoveCapForSuitMode(SuitCountMode suitCountMode)
{
    switch (suitCountMode) {
    case SuitCountMode::OneSuit:
        return Solitaire::MaxMovesOneSuit;
    case SuitCountMode::TwoSuit:
        return Solitaire::MaxMovesTwoSuits;
    case SuitCountMode::FourSuit:
        break;
    }
    // A mode outside the enumeration is played as four suits elsewhere too.
    return Solitaire::MaxMovesFourSuits;
}

int32_t WinMoveBonus(SuitCountMode suitCountMode, int32_t moves)
{
    const ScoreRanges ranges(Range(Solitaire::MinMoves, MoveCapForSuitMode(suitCountMode)),
                             Range(Solitaire::MaxMovesBonus, Solitaire::MinMovesBonus));
    return ranges.CalculateRelation(moves);
}

int32_t WinTimeBonus(float elapsedSeconds)
{
    // Whole seconds by truncation; anything below one second (or not a number) earns nothing, and a time
    // beyond the 32-bit range earns nothing either rather than overflowing the conversion.
    const double seconds = std::trunc(double(elapsedSeconds));
    if (!(seconds >= 1) || seconds > double(Solitaire::TimeBonus))
        return 0;
    return Solitaire::TimeBonus / static_cast<int32_t>(seconds);
}

int32_t WinBonus(SuitCountMode suitCountMode, int32_t moves, float elapsedSeconds)
{
    return WinMoveBonus(suitCountMode, moves) + WinTimeBonus(elapsedSeconds);
}

} // namespace Tindra::Spider
