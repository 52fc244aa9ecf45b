/*
 * Builds move records and runs them against one table, with the history deciding which record
 * comes next. Undo and redo first take a record from the history and then run it backwards or
 * forwards. The undo count only grows with undos; a redo does not lower it.
 */
#include "core/Mover.h"

#include "core/Deck.h"
#include "core/Move.h"

namespace Tindra::Common {

namespace {

std::shared_ptr<Move> NewMove(MoveType type, Deck& source, Deck& target, bool withCards)
{
    auto move = std::make_shared<Move>();
    move->Type = type;
    move->SourceDeck = source.DeckModel();
    move->TargetDeck = target.DeckModel();
    // Without cards the list stays null rather than empty, which is how a stock deal is told apart
    // in the record.
    if (withCards)
        move->Cards = std::make_shared<CardModelList>();
    return move;
}

} // namespace

std::shared_ptr<Move> Mover::DrawSpiderWinStack(Deck& source, Deck& target)
{
    return NewMove(MoveType::DrawSpiderWinStack, source, target, true);
}

std::shared_ptr<Move> Mover::DrawSpiderDealOne(Deck& source)
{
    return NewMove(MoveType::DrawSpiderDealOne, source, source, false);
}

std::shared_ptr<Move> Mover::Stack(Deck& source, Deck& target)
{
    return NewMove(MoveType::Stack, source, target, true);
}

void Mover::Execute(std::shared_ptr<Move> move)
{
    if (!move)
        return;
    // The history already holds the move while its Execute works on the table.
    _gameHistory.Move(move);
    move->Execute(_cardEngine);
}

std::shared_ptr<Move> Mover::Undo()
{
    std::shared_ptr<Move> move = _gameHistory.Undo();
    // Returning before the increment keeps a request with nothing to undo out of the count.
    if (!move)
        return nullptr;
    ++_undoCount;
    move->Undo(_cardEngine);
    return move;
}

std::shared_ptr<Move> Mover::Redo()
{
    std::shared_ptr<Move> move = _gameHistory.Redo();
    if (!move)
        return nullptr;
    move->Execute(_cardEngine);
    return move;
}

void Mover::ClearHistory()
{
    _gameHistory.Clear();
    _undoCount = 0;
}

} // namespace Tindra::Common
