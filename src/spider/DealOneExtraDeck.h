#pragma once
// A Spider stock pile: ten face-down cards that are dealt as one row, one card onto each tableau column,
// and taken back as a row for an undo. Cards lie exactly on each other; pile k draws below pile k - 1.
#include "core/Deck.h"
#include "core/IExtraDealer.h"

#include <functional>
#include <vector>

namespace Tindra::Spider {

class DealOneExtraDeck : public Common::Deck, public Common::IExtraDealer
{
  public:
    explicit DealOneExtraDeck(const Common::DeckTemplate& deckTemplate = {}) : Deck(deckTemplate) {}

    const std::vector<Common::Deck*>& TableauCells() const { return _tableauCells; }
    void SetTableauCells(std::vector<Common::Deck*> tableauCells) { _tableauCells = std::move(tableauCells); }

    // Deals the row: card i leaves at i × 0.02 s (the top card to column 0) and is turned up 0.25 s
    // later; after the last one, "CardOpen" plays, IsCardAnimated clears and dealFinished(cardEngine) runs.
    // Needs at least as many cards as columns.
    void ExtraDealerDeal(std::function<void(Common::IMoveContext&)> dealFinished,
                         Common::IMoveContext& cardEngine) override;
    // Takes the row back, column 9 first, each card turned face down; the pile ends in its former order.
    void ExtraDealerUndo() override;

    void UpdateCards(bool instant) override;

    // Drawing order of card i: i × 20 − Index × 1000, so pile 0 draws above pile 1.
    int SortingOrderAt(int cardIndex) const;

  private:
    float _dealerDurationCoeff = 1.5f; // applies to Dealer piles only; kept for the template's value
    float _rotateSpeedCoeff = 3.f;     // flip speed when a row is taken back
    std::vector<Common::Deck*> _tableauCells;
};

} // namespace Tindra::Spider
