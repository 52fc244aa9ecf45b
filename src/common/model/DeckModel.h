#pragma once
// DeckModel: the plain record by which moves and the saved game name a pile (kind and index among the
// piles of its kind). The engine turns it back into a pile with GetDeck.
#include "common/model/CardEnums.h"

#include <concepts>
#include <cstdint>

namespace Tindra::Common {

// What DeckModel(deck) reads from a pile. A template, so that the model does not depend on the table
// core that defines the pile.
template <class DeckT>
concept DeckLike = requires(const DeckT& d)
{
    {
        d.Type()
        } -> std::convertible_to<DeckType>;
    {
        d.Index()
        } -> std::convertible_to<int32_t>;
};

class DeckModel
{
  public:
    DeckModel() = default;
    DeckModel(DeckType type, int32_t index) : _type(type), _index(index) {}
    template <DeckLike DeckT> explicit DeckModel(const DeckT& deck) : _type(deck.Type()), _index(deck.Index()) {}

    DeckType Type() const { return _type; }
    int32_t Index() const { return _index; }

    // Value equality (same kind and index). Identity of a live pile's cached model is a pointer
    // comparison, which the move comparer does itself.
    bool operator==(const DeckModel&) const = default;

  private:
    DeckType _type = DeckType::Dealer;
    int32_t _index = 0;
};

} // namespace Tindra::Common
