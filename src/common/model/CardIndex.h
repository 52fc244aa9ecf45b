#pragma once
// The card index: one integer per suit and rank (suit × 13 + rank, 0..51), the unit of deal orders, daily
// deal hands and saved games. A deal order is a list of card indexes whose positions are the card ids.
#include "common/model/CardEnums.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tindra::Common {

inline constexpr int32_t TotalRanksCount = EnumCount<CardRank>();            // 13
inline constexpr int32_t TotalSuitsCount = EnumCount<CardSuit>();            // 4
inline constexpr int32_t CardIndexCount = TotalRanksCount * TotalSuitsCount; // 52: one pack
inline constexpr int32_t SpiderCardsCount = 2 * CardIndexCount;              // 104: two packs

constexpr int32_t CardIndex(CardSuit suit, CardRank rank)
{
    return int32_t(suit) * TotalRanksCount + int32_t(rank);
}

constexpr bool IsValidCardIndex(int32_t index)
{
    return index >= 0 && index < CardIndexCount;
}

// Decoding expects a valid index (IsValidCardIndex); anything else is the caller's bug.
constexpr CardSuit SuitOfIndex(int32_t index)
{
    return CardSuit(index / TotalRanksCount);
}

constexpr CardRank RankOfIndex(int32_t index)
{
    return CardRank(index % TotalRanksCount);
}

// The Spider rules never compare colours; piles use them for queries.
constexpr CardColor ColorOfSuit(CardSuit suit)
{
    return (suit == CardSuit::Clubs || suit == CardSuit::Spades) ? CardColor::Black : CardColor::Red;
}

// Maps an entry of a deal order to the card it becomes in a suit-count mode: two suits fold Diamonds into
// Hearts and Clubs into Spades, one suit makes every card a Spade. A valid order (each index twice) then
// always yields eight complete one-suit runs. A mode outside the enumeration leaves the index unchanged,
// as four suits do, so a corrupt stored mode still deals a playable game.
constexpr int32_t ChangeIndexWithSuitCount(SuitCountMode mode, int32_t index)
{
    const int32_t rank = index % TotalRanksCount;
    switch (mode) {
    case SuitCountMode::OneSuit:
        return rank + int32_t(CardSuit::Spades) * TotalRanksCount;
    case SuitCountMode::TwoSuit: {
        int32_t group = index / TotalRanksCount;
        if (group == int32_t(CardSuit::Diamonds))
            group = int32_t(CardSuit::Hearts);
        else if (group == int32_t(CardSuit::Clubs))
            group = int32_t(CardSuit::Spades);
        return rank + group * TotalRanksCount;
    }
    case SuitCountMode::FourSuit:
        break;
    }
    return index;
}

// The suit-count mode of a stored plain integer (1, 2 or 4), or none for anything else.
constexpr std::optional<SuitCountMode> SuitCountModeFromInt(int32_t value)
{
    const auto mode = SuitCountMode(value);
    return IsDefined(mode) ? std::optional<SuitCountMode>(mode) : std::nullopt;
}

// True when `order` is a Spider deal order: 104 entries holding each card index exactly twice. Orders read
// from files go through this before any card is made from them.
inline bool IsValidDealOrder(const std::vector<int32_t>& order)
{
    if (order.size() != std::size_t(SpiderCardsCount))
        return false;
    std::array<int, CardIndexCount> seen{};
    for (int32_t index : order) {
        if (!IsValidCardIndex(index) || ++seen[std::size_t(index)] > 2)
            return false;
    }
    return true;
}

} // namespace Tindra::Common
