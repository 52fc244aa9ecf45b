#pragma once
// A Spider foundation cell: receives one completed run of thirteen cards, King on top. Cell k draws
// above every card of the cells before it.
#include "core/Deck.h"

namespace Tindra::Spider {

class SpiderFoundationDeck : public Common::Deck
{
  public:
    explicit SpiderFoundationDeck(const Common::DeckTemplate& deckTemplate = {}) : Deck(deckTemplate) {}

    void UpdateCards(bool instant) override;

    // Drawing order of card i: Index × 1000 + i × 20 + 1000.
    int SortingOrderAt(int cardIndex) const;

  private:
    float _dealerDurationCoeff = 1.5f; // applies to Dealer piles only; kept for the template's value
};

} // namespace Tindra::Spider
