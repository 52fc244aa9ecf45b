#pragma once
// Mover: executes moves and keeps them for unlimited undo and redo within a game.
#include "core/GameHistory.h"

#include <memory>
#include <vector>

namespace Tindra::Common {

class Deck;
class IMoveContext;
class Move;

class Mover
{
  public:
    explicit Mover(IMoveContext& cardEngine) : _cardEngine(cardEngine) {}

    // Move factories: a new move with an empty Cards list unless said otherwise.
    // Every Spider tableau move; the rules engine appends the card models.
    static std::shared_ptr<Move> DrawSpiderWinStack(Deck& source, Deck& target);
    // A stock deal: source and target are both the stock pile; no Cards list.
    static std::shared_ptr<Move> DrawSpiderDealOne(Deck& source);
    // A run to another pile without completion check (other table layouts).
    static std::shared_ptr<Move> Stack(Deck& source, Deck& target);

    // Records the move (emptying redo), then executes it.
    void Execute(std::shared_ptr<Move> move);
    // Takes the most recent move back and returns it; null when there is nothing to undo.
    std::shared_ptr<Move> Undo();
    // Executes the most recently undone move again and returns it; null when there is nothing to redo.
    std::shared_ptr<Move> Redo();
    void ClearHistory(); // both stacks and the undo count
    bool HasHistory() const { return _gameHistory.HasHistory(); }
    bool HasRedo() const { return _gameHistory.HasRedo(); }
    int UndoCount() const { return _undoCount; }
    void SetUndoCount(int undoCount) { _undoCount = undoCount; }
    const GameHistory& History() const { return _gameHistory; }
    // The undo stack, most recent move first.
    std::vector<std::shared_ptr<Move>> GetUndoHistory() const { return _gameHistory.UndoHistory(); }
    // Replaces the history; element 0 becomes the next move to undo. The undo count is unchanged.
    void RestoreHistory(const std::vector<std::shared_ptr<Move>>& moves) { _gameHistory.RestoreHistory(moves); }
    void RestoreHistory(MoveStack moves) { _gameHistory.RestoreHistory(std::move(moves)); }
    bool IsHistoryContains(const Move& move) const { return _gameHistory.IsHistoryContains(move); }

  private:
    GameHistory _gameHistory;
    IMoveContext& _cardEngine;
    int _undoCount = 0;
};

} // namespace Tindra::Common
