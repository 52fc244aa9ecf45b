/*
 * Compares moves by the addresses of their shared models and Cards list plus three plain fields,
 * so two stock deals from one pile can match, both having a null Cards list.
 */
#include "core/MoveComparer.h"

#include "core/Move.h"

#include <algorithm>

namespace Tindra::Common {

bool MoveComparer::Equals(const Move& x, const Move& y)
{
    return x.SourceDeck.get() == y.SourceDeck.get() && x.TargetDeck.get() == y.TargetDeck.get() &&
           x.Cards.get() == y.Cards.get() && x.CardIndex == y.CardIndex && x.Type == y.Type && x.OldIndex == y.OldIndex;
}

bool MoveComparer::Contains(const std::vector<std::shared_ptr<Move>>& moves, const Move& move)
{
    // A null element counts as no match and is not dereferenced.
    return std::any_of(moves.begin(), moves.end(),
                       [&](const std::shared_ptr<Move>& element) { return element && Equals(*element, move); });
}

} // namespace Tindra::Common
