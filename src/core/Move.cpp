/*
 * Carries a recorded move out on the live piles and takes it back. Execute and Undo branch on the
 * move type: column moves go through ExecuteStack and UndoStack, while a stock deal is handed to
 * the stock pile and continues in DealOneFinished once the row has landed. Executing writes down
 * what undo needs, namely the old index, the completed runs and whether each uncovered a face-down
 * card. Undo reverses the steps in the opposite order, so a completed run comes back before the
 * cards that completed it leave.
 */
#include "core/Move.h"

#include "common/Constants.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "core/IExtraDealer.h"
#include "core/IMoveContext.h"
#include "host/Log.h"

#include <string>

namespace Tindra::Common {

using Solitaire = Constants::Solitaire;

namespace {

constexpr int WinStackLength = 13; // King to Ace

// Turns the card back over when a move that uncovered it is taken back.
void TurnFaceDownAgain(Card* card)
{
    // Callers pass TopCard(), which is null for an empty pile.
    if (!card)
        return;
    card->Rotate(true);
    card->SetIsDragable(false);
}

// Puts a completed run back from its foundation cell onto the column, King first, so the run stands as
// it did before it left.
void ReturnWinStack(Deck& foundation, Deck& column)
{
    // Ends because each pass takes the top card off the foundation. Nothing is laid out here, so
    // the caller must update the column afterwards.
    while (Card* card = foundation.TopCard())
        card->SetDeckWithoutUpdate(&column);
}

std::string DescribeDeck(const std::shared_ptr<DeckModel>& model)
{
    if (!model)
        return "no pile";
    return std::string(NameOf(model->Type())) + " " + std::to_string(model->Index());
}

} // namespace

// Walks down from the top card, whose rank value must be 0, to the thirteenth, whose value must be
// 12, all undimmed and of one suit. With 15 cards it checks positions 14 down to 2. Only the top
// card may be face down.
bool Move::CheckHaveWinStack(const Deck& deck)
{
    const int count = deck.CardsCount();
    if (count < WinStackLength)
        return false;
    const CardSuit suit = deck.TopCard()->Suit();
    for (int passed = 0; passed < WinStackLength; ++passed) {
        const int position = count - 1 - passed;
        const Card& card = *deck.GetCardAtIndex(position);
        const bool hiddenBelowTop = card.IsFaceDown() && position != count - 1;
        if (card.IsDimmed() || int(card.Rank()) != passed || card.Suit() != suit || hiddenBelowTop)
            return false;
    }
    return true;
}

// Needed at each execution because redo runs the same object again; entries left from the first
// time would shift the indexes that undo reads.
void Move::ResetWinStackRecord()
{
    IsWasWinStack = false;
    WinStackDecks.clear();
    IsWinStackOnFaceDownCardList.clear();
}

void Move::SendWinStack(Deck& column, Deck& foundation)
{
    // Looked up before the flight changes the column. With 16 cards the index is 16 - 13 - 1 = 2,
    // the card right under the run; with exactly 13 it is -1, meaning nothing lies below, and 0 is
    // recorded.
    const int below = column.CardsCount() - WinStackLength - 1;
    const bool belowIsFaceDown = below >= 0 && column.GetCardAtIndex(below)->IsFaceDown();
    column.DrawSpiderWinStackAnimate(foundation);
    IsWasWinStack = true;
    IsWinStackOnFaceDownCardList.push_back(belowIsFaceDown ? 1 : 0);
}

void Move::Execute(IMoveContext& cardEngine)
{
    switch (Type) {
    case MoveType::DrawSpiderWinStack:
        ExecuteStack(cardEngine, true);
        return;
    case MoveType::Stack:
        ExecuteStack(cardEngine, false);
        return;
    case MoveType::DrawSpiderDealOne: {
        ResetWinStackRecord();
        // The cast of a null pointer gives null, so a missing pile and a pile of another kind both
        // end in the check below.
        auto* stock = dynamic_cast<IExtraDealer*>(SourceDeck ? cardEngine.GetDeck(*SourceDeck) : nullptr);
        if (!stock) {
            Host::Log::Error("Stock deal from " + DescribeDeck(SourceDeck) + ", which is no stock pile; skipped");
            return;
        }
        // The row lands over several frames; the completion check then writes into this very record, so
        // it is kept alive by the deal even when the history lets go of it meanwhile.
        std::shared_ptr<Move> keepAlive = weak_from_this().lock();
        stock->ExtraDealerDeal([this, keepAlive](IMoveContext& engine) { DealOneFinished(engine); }, cardEngine);
        return;
    }
    default:
        Host::Log::Warning("Move kind " + std::to_string(int(Type)) + " belongs to another table layout; skipped");
        return;
    }
}

void Move::ExecuteStack(IMoveContext& cardEngine, bool checkWinStack)
{
    ResetWinStackRecord();
    Deck* source = SourceDeck ? cardEngine.GetDeck(*SourceDeck) : nullptr;
    Deck* target = TargetDeck ? cardEngine.GetDeck(*TargetDeck) : nullptr;
    if (!source || !target || !Cards) {
        Host::Log::Error("Move from " + DescribeDeck(SourceDeck) + " to " + DescribeDeck(TargetDeck) +
                         " names a pile the table does not have; skipped");
        return;
    }
    // Raised only after the checks, since the early return above would leave it set and input
    // blocked.
    CardEngineFlags::IsCardAnimated = true;

    // Lifts the moving cards above the target's present top card, each one a step higher than the
    // card before it, so they are drawn over the column while they travel.
    const int baseOrder = target->HasCards() ? target->TopCard()->SortingOrder() + Solitaire::MaxSortingOrder
                                             : Solitaire::MaxSortingOrder;
    for (size_t k = 0; k < Cards->size(); ++k) {
        Card* card = cardEngine.GetCard((*Cards)[k]);
        if (!card) {
            Host::Log::Error("Move names card " + std::to_string((*Cards)[k].Id()) + ", which does not exist");
            continue;
        }
        card->SetSortingOrder(baseOrder + Solitaire::SortingDistance * int(k));
        // Must be read before the card leaves the source. Only the first index is kept, as the
        // others follow it: a run from positions 5, 6 and 7 stores 5.
        if (k == 0)
            OldIndex = source->GetCardIndex(*card);
        card->SetDeckWithoutUpdate(target);
    }
    // The cards changed piles without layout, so each pile is laid out once here, after the whole
    // run has moved.
    source->UpdateCards(false);
    target->UpdateCards(false);
    target->CardsMoveToDeck(CardSuit::Spades);

    if (checkWinStack && CheckHaveWinStack(*target)) {
        if (Deck* foundation = cardEngine.GetEmptyFoundationDeck(0)) {
            // The flight clears the animation flag when the King lands.
            SendWinStack(*target, *foundation);
            return;
        }
        Host::Log::Error("A run was completed but no foundation cell is empty; it stays on the column");
    }
    CardEngineFlags::IsCardAnimated = false;
}

void Move::DealOneFinished(IMoveContext& cardEngine)
{
    // Counts the runs sent off by this row. If cells 2 and 3 are the first empty ones, the first
    // run asks with 0 and gets cell 2, the second asks with 1 and gets cell 3.
    int skip = 0;
    for (Deck* column : cardEngine.TableauCells()) {
        if (!column || !CheckHaveWinStack(*column))
            continue;
        // Runs completed by one row go to successive empty cells, although none has landed yet.
        Deck* foundation = cardEngine.GetEmptyFoundationDeck(skip);
        if (!foundation) {
            Host::Log::Error("A dealt row completed a run but no foundation cell is empty; it stays");
            return;
        }
        CardEngineFlags::IsCardAnimated = true;
        SendWinStack(*column, *foundation);
        // Pushed together with the face-down entry from SendWinStack, so index j means the same
        // run in both lists.
        WinStackDecks.push_back(column->DeckModel());
        ++skip;
    }
}

void Move::Undo(IMoveContext& cardEngine)
{
    switch (Type) {
    case MoveType::DrawSpiderWinStack:
    case MoveType::Stack:
        UndoStack(cardEngine);
        return;
    case MoveType::DrawSpiderDealOne: {
        if (IsWasWinStack) {
            // Goes backwards because the lookup returns the highest filled cell, which holds the
            // run sent last. Going forwards would give columns each other's runs.
            for (size_t j = WinStackDecks.size(); j-- > 0;) {
                Deck* foundation = cardEngine.GetLastFullFoundationDeck();
                Deck* column = WinStackDecks[j] ? cardEngine.GetDeck(*WinStackDecks[j]) : nullptr;
                if (!foundation || !column) {
                    Host::Log::Error("Undo of a stock deal cannot find the run it completed; skipped");
                    continue;
                }
                // Has to precede the return of the run: only while the run is away is the
                // uncovered card on top; afterwards the top is the Ace.
                if (j < IsWinStackOnFaceDownCardList.size() && IsWinStackOnFaceDownCardList[j] == 1)
                    TurnFaceDownAgain(column->TopCard());
                ReturnWinStack(*foundation, *column);
                column->UpdateCards(false);
            }
        }
        auto* stock = dynamic_cast<IExtraDealer*>(SourceDeck ? cardEngine.GetDeck(*SourceDeck) : nullptr);
        if (!stock) {
            Host::Log::Error("Undo of a stock deal from " + DescribeDeck(SourceDeck) + ", which is no stock pile");
            return;
        }
        // The row is taken back last, because in a column that completed a run the dealt card is
        // part of that run and had to return from the foundation first.
        stock->ExtraDealerUndo();
        return;
    }
    default:
        Host::Log::Warning("Move kind " + std::to_string(int(Type)) + " belongs to another table layout; skipped");
        return;
    }
}

void Move::UndoStack(IMoveContext& cardEngine)
{
    Deck* source = SourceDeck ? cardEngine.GetDeck(*SourceDeck) : nullptr;
    Deck* target = TargetDeck ? cardEngine.GetDeck(*TargetDeck) : nullptr;
    if (!source || !target || !Cards) {
        Host::Log::Error("Undo of a move from " + DescribeDeck(SourceDeck) + " to " + DescribeDeck(TargetDeck) +
                         " names a pile the table does not have; skipped");
        return;
    }
    // The moved cards belong to the completed run, so the whole run first goes back to the target.
    // Otherwise the loop below would pull only the moved cards out of the foundation and strand
    // the rest there.
    if (IsWasWinStack) {
        // Entry 0 is enough, since a move onto one column completes at most one run.
        if (!IsWinStackOnFaceDownCardList.empty() && IsWinStackOnFaceDownCardList[0] == 1)
            TurnFaceDownAgain(target->TopCard());
        if (Deck* foundation = cardEngine.GetLastFullFoundationDeck())
            ReturnWinStack(*foundation, *target);
    }
    // Done before the cards return, while the source's top is still the card that the move
    // uncovered.
    if (source->HasCards() && IsOnFaceDownCard)
        TurnFaceDownAgain(source->TopCard());
    for (size_t k = 0; k < Cards->size(); ++k) {
        Card* card = cardEngine.GetCard((*Cards)[k]);
        if (!card) {
            Host::Log::Error("Undo names card " + std::to_string((*Cards)[k].Id()) + ", which does not exist");
            continue;
        }
        card->SetSortingOrder(Solitaire::MaxSortingOrder + Solitaire::SortingDistance * int(k));
        // Inserts at the old position and upwards: with OldIndex 5, three cards go to 5, 6 and 7
        // and keep their order.
        card->SetDeckWithoutUpdate(source, OldIndex + int(k));
    }
    source->UpdateCards(false);
    target->UpdateCards(false);
}

} // namespace Tindra::Common
