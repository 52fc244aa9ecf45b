/*
 * Compares a parsed saved game with the table it is to be put on and returns the first mismatch as
 * a phrase for the log. The checks run in a fixed order, because later ones lean on earlier ones:
 * the deal order and the suit mode must hold before a card can be compared, and the piles are
 * checked before the undo history. Cards in piles and cards in moves go through the same
 * CheckCard. An empty string means no fault at every level, so each caller passes on the first
 * text that is not empty.
 */
#include "spider/SavedGameValidation.h"

#include "common/model/CardIndex.h"

#include <cmath>

namespace Tindra::Spider {

using Common::CardModel;
using Common::DeckModel;
using Common::DeckType;
using Common::Move;
using Common::MoveType;

namespace {

// Holds references to the state and the table, so both must outlive it; FindSavedGameFault makes
// one for a single call and drops it.
class Checker
{
public:
    Checker(const GameCardsState& state, const SavedGameTable& table) : _state(state), _table(table) {}

    std::string Run()
    {
        // Comes first because CheckCard indexes this order by card id and the size of the order
        // decides how many cards must be found.
        if (!Common::IsValidDealOrder(_table.dealOrder))
            return "there is no deal order of 104 cards to match it with";
        if (!Common::IsDefined(_state.SuitCountMode()) || !Common::IsDefined(_state.DealType()))
            return "its suit mode or deal kind is no value of its kind";
        if (auto fault = CheckPiles(); !fault.empty())
            return fault;
        // Counts from 0, so a fault in the first entry of the history is reported as move 0.
        size_t i = 0;
        for (const std::shared_ptr<Common::Move>& move : _state.UndoHistory())
        {
            if (auto fault = CheckMove(move.get()); !fault.empty())
                return "move " + std::to_string(i) + " of the undo history " + fault;
            ++i;
        }
        // NaN compares false with everything, so the test for a negative time would let it through
        // without isfinite.
        if (!std::isfinite(_state.Time()) || _state.Time() < 0)
            return "its time is not a duration";
        if (_state.Moves() < 0)
            return "its move count is negative";
        const Klondike::DailyDeal& daily = _state.DailyDeal();
        if (_state.DealType() == Common::DealType::DailyDeal && !daily.Date().ok())
            return "it is a daily game without a valid day";
        // A later random game keeps the last daily deal played, which a restore takes back: it is a real day
        // or, when no daily deal was played, all zero.
        const bool noDailyDeal = daily.Day() == 0 && daily.Month() == 0 && daily.Year() == 0;
        // Only all three zeros count as no daily deal. Day 5 with month 0 and year 0 is not taken
        // for that and must pass as a date, which it cannot.
        if (!noDailyDeal && !daily.Date().ok())
            return "the daily deal it remembers is on no real day";
        return {};
    }

private:
    std::string CheckPiles()
    {
        if (int(_state.FoundationModels().size()) != _table.foundationCount ||
            int(_state.TableauModels().size()) != _table.tableauCount ||
            int(_state.ExtraDealerModels().size()) != _table.stockCount)
            return "its pile counts are not the table's";
        // A stock pile gives one card to every column, so it holds a full row or nothing.
        for (const CardModelsList& stock : _state.ExtraDealerModels())
        {
            // With the default table a stock pile has 10 cards or none; a pile of 7 is refused
            // even if every card in it is right.
            const size_t count = stock.CardModelList().size();
            if (count != 0 && count != size_t(_table.tableauCount))
                return "a stock pile holds a part of a row";
        }

        // One flag for each card id, shared by all the piles, so a card that lies in a column and
        // again on a foundation is caught as well as one that is twice in the same pile.
        std::vector<bool> seen(_table.dealOrder.size(), false);
        size_t total = 0;
        const auto place = [&](const CardModelsList& list) -> std::string {
            for (const CardModel& card : list.CardModelList())
            {
                // Must precede the lookup in seen: it refuses ids outside the deal order, which
                // would index past the flags.
                if (auto fault = CheckCard(card); !fault.empty())
                    return fault;
                if (seen[size_t(card.Id())])
                    return "card " + std::to_string(card.Id()) + " lies in two places";
                seen[size_t(card.Id())] = true;
                ++total;
            }
            return {};
        };
        for (const auto* lists : {&_state.FoundationModels(), &_state.TableauModels(), &_state.ExtraDealerModels()})
            for (const CardModelsList& list : *lists)
                if (auto fault = place(list); !fault.empty())
                    return fault;
        if (auto fault = place(_state.DealerModels()); !fault.empty())
            return fault;
        // Ids are in range and counted once each by now, so equal numbers mean that no card is
        // missing. With 104 ids and a total of 103, one card lies nowhere.
        if (total != seen.size())
            return "only " + std::to_string(total) + " of the " + std::to_string(seen.size()) + " cards are on it";
        return {};
    }

    // The id names a card object, and the saved suit and rank are that object's.
    std::string CheckCard(const CardModel& card) const
    {
        if (card.Id() < 0 || size_t(card.Id()) >= _table.dealOrder.size())
            return "card id " + std::to_string(card.Id()) + " names no card";
        // The stored order holds indices from before the suit mapping, so the index is mapped to
        // the saved suit mode before suit and rank are compared. In that order index 30 stands for
        // suit 2 and rank 4, as 2 × 13 + 4 = 30.
        const int32_t index =
            Common::ChangeIndexWithSuitCount(_state.SuitCountMode(), _table.dealOrder[size_t(card.Id())]);
        if (card.Suit() != Common::SuitOfIndex(index) || card.Rank() != Common::RankOfIndex(index))
            return "card " + std::to_string(card.Id()) + " is not the card of that id in the stored deal order";
        return {};
    }

    bool IsPile(const std::shared_ptr<DeckModel>& deck, DeckType type) const
    {
        if (!deck || deck->Type() != type)
            return false;
        // Types other than these two get a count of 0, which no index is below, so they are
        // refused. By default columns run from 0 to 9 and stock piles from 0 to 4.
        const int count = type == DeckType::Tableau     ? _table.tableauCount
                          : type == DeckType::ExtraDeal ? _table.stockCount
                                                        : 0;
        return deck->Index() >= 0 && deck->Index() < count;
    }

    // Spider makes two kinds of move: a run between columns, and a row dealt from a stock pile.
    std::string CheckMove(const Move* move) const
    {
        if (!move)
            return "is missing";
        const int cardCount = int(_table.dealOrder.size());
        switch (move->Type)
        {
        case MoveType::DrawSpiderWinStack:
            if (!IsPile(move->SourceDeck, DeckType::Tableau) || !IsPile(move->TargetDeck, DeckType::Tableau))
                return "names a column the table does not have";
            if (!move->Cards || move->Cards->empty())
                return "moves no card";
            for (const CardModel& card : *move->Cards)
                if (auto fault = CheckCard(card); !fault.empty())
                    return "names a card that does not fit: " + fault;
            // A wide bound, not the length of the column at that time: with 104 cards, positions 0
            // to 103 pass.
            if (move->OldIndex < 0 || move->OldIndex >= cardCount || move->CardIndex < 0 || move->CardIndex >= cardCount)
                return "names a position no column can have";
            if (!move->WinStackDecks.empty())
                return "lists columns that only a stock deal can complete";
            break;
        case MoveType::DrawSpiderDealOne:
            if (!IsPile(move->SourceDeck, DeckType::ExtraDeal) || !IsPile(move->TargetDeck, DeckType::ExtraDeal))
                return "names a stock pile the table does not have";
            // A null list and an empty one are both accepted for a stock deal, whereas a move
            // between columns needs at least one card.
            if (move->Cards && !move->Cards->empty())
                return "is a stock deal that names cards";
            for (const std::shared_ptr<DeckModel>& column : move->WinStackDecks)
                if (!IsPile(column, DeckType::Tableau))
                    return "names a completed column the table does not have";
            break;
        default:
            return "is of a kind Spider never makes";
        }
        // Each completed run is undone once: at most as many runs as foundation cells.
        if (int(move->IsWinStackOnFaceDownCardList.size()) > _table.foundationCount ||
            int(move->WinStackDecks.size()) > _table.foundationCount)
            return "completes more runs than there are foundation cells";
        return {};
    }

    const GameCardsState& _state;
    const SavedGameTable& _table;
};

} // namespace

std::string FindSavedGameFault(const GameCardsState& state, const SavedGameTable& table)
{
    return Checker(state, table).Run();
}

} // namespace Tindra::Spider
