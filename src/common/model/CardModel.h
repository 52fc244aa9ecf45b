#pragma once
// CardModel: the plain record by which moves and the saved game name a card (by its id, with its face).
// It holds no reference to the live card.
#include "common/model/CardEnums.h"

#include <concepts>
#include <cstdint>

namespace Tindra::Common {

// What CardModel(card) reads from a card object. A template, so that the model does not depend on the
// table core that defines the card.
template <class CardT>
concept CardLike = requires(const CardT& c)
{
    {
        c.Suit()
        } -> std::convertible_to<CardSuit>;
    {
        c.Rank()
        } -> std::convertible_to<CardRank>;
    {
        c.IsFaceDown()
        } -> std::convertible_to<bool>;
    {
        c.CardId()
        } -> std::convertible_to<int32_t>;
};

class CardModel
{
  public:
    // The empty record, filled in by the saved-game reader.
    CardModel() = default;
    CardModel(CardSuit suit, CardRank rank, bool isFaceDown, int32_t id)
        : _suit(suit), _rank(rank), _isFaceDown(isFaceDown), _id(id)
    {
    }
    template <CardLike CardT>
    explicit CardModel(const CardT& card)
        : _suit(card.Suit()), _rank(card.Rank()), _isFaceDown(card.IsFaceDown()), _id(card.CardId())
    {
    }

    CardSuit Suit() const { return _suit; }
    CardRank Rank() const { return _rank; }
    int32_t Id() const { return _id; }
    bool IsFaceDown() const { return _isFaceDown; }
    void SetIsFaceDown(bool isFaceDown) { _isFaceDown = isFaceDown; }

    bool operator==(const CardModel&) const = default;

  private:
    CardSuit _suit = CardSuit::Hearts;
    CardRank _rank = CardRank::Ace;
    bool _isFaceDown = false;
    int32_t _id = 0;
};

} // namespace Tindra::Common
