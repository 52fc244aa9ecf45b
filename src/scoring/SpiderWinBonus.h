#pragma once
// The points a Spider win adds to the score: a move part, falling linearly from 10000 at 51 moves or fewer
// to 0 at the suit mode's move cap (150, 300 or 500), plus a time part of 1,000,000 divided by the elapsed
// whole seconds (0 for a game under one second). The win routine stops the timer first, then adds
// this with one AddScore.
#include "common/model/CardEnums.h"

#include <cstdint>

namespace Tindra::Spider {

int32_t MoveCapForSuitMode(Common::SuitCountMode suitCountMode);
int32_t WinMoveBonus(Common::SuitCountMode suitCountMode, int32_t moves);
int32_t WinTimeBonus(float elapsedSeconds);
// WinMoveBonus + WinTimeBonus.
int32_t WinBonus(Common::SuitCountMode suitCountMode, int32_t moves, float elapsedSeconds);

} // namespace Tindra::Spider
