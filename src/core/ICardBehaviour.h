#pragma once
// What a card asks of the engine: where a dragged run goes, whether a drop is a legal move, and what a tap
// does. The card itself never judges a move. The card engine implements it.
#include "host/Math.h"

namespace Tindra::Host {
class Node;
}

namespace Tindra::Common {

class Card;
class Deck;

class ICardBehaviour
{
  public:
    virtual ~ICardBehaviour() = default;

    // The node that carries a dragged run.
    virtual Host::Node& DragContainer() = 0;
    virtual void UpdateDragContainerPosition(Card& card, Host::Vec3 position, bool checkHighlight) = 0;
    // At a drop: the pile the run is dropped on, or null (the run slides back).
    virtual Deck* FindClosestDeck(Card& card, Deck* deck, int indexInDeck) = 0;
    // At a drop: performs the move when legal; true when the card was moved.
    virtual bool CardDrag(Card& card, Deck* targetDeck) = 0;
    // At a tap, before OnClick. The result is not used by the card.
    virtual Deck* OnDragEnd(Card& card) = 0;
    virtual void OnClick(Card& card) = 0;
    // After OnClick, when the touch began on a card that could not be picked up.
    virtual void OnClickAtNotDragable(Card& card) = 0;
    // World height of the top edge of the playing area (below the banner).
    virtual float YStartPoint() const = 0;
};

} // namespace Tindra::Common
