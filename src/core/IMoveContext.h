#pragma once
// What a move record needs of the table to carry itself out and back: piles and cards by their models,
// and the foundation cells. The card engine implements it; move tests use a small table of their own.
#include <vector>

namespace Tindra::Common {

class Card;
class CardModel;
class Deck;
class DeckModel;

class IMoveContext
{
  public:
    virtual ~IMoveContext() = default;
    virtual Deck* GetDeck(const DeckModel& deckModel) = 0;
    virtual Card* GetCard(const CardModel& cardModel) = 0;
    // The first empty foundation cell after skipping `skipCount` empty ones; null when there are too few.
    virtual Deck* GetEmptyFoundationDeck(int skipCount) = 0;
    // The foundation cell with the highest index that has cards; null when all are empty.
    virtual Deck* GetLastFullFoundationDeck() = 0;
    // The tableau columns by index.
    virtual const std::vector<Deck*>& TableauCells() const = 0;
};

} // namespace Tindra::Common
