#pragma once
// Move equality by identity: the very same source and target model objects and Cards list, and equal
// CardIndex, Type and OldIndex. Only moves built from live piles (whose models are cached) compare equal;
// moves read back from a saved game never equal a live one.
#include <memory>
#include <vector>

namespace Tindra::Common {

class Move;

class MoveComparer
{
  public:
    static bool Equals(const Move& x, const Move& y);
    static bool Contains(const std::vector<std::shared_ptr<Move>>& moves, const Move& move);
};

} // namespace Tindra::Common
