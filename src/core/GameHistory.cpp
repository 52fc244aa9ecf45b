/*
 * Moves pass between an undo stack and a redo stack as shared pointers. After moves A and B, Undo
 * returns B and leaves A on top; Redo then returns that same B. Recording a new move or restoring
 * a history empties the redo side, because its moves followed from another position.
 */
#include "core/GameHistory.h"

#include "core/Move.h"
#include "core/MoveComparer.h"

namespace Tindra::Common {

void GameHistory::Move(std::shared_ptr<Common::Move> move)
{
    _undoHistory = _undoHistory.Pushed(std::move(move));
    _redoHistory.clear();
}

std::shared_ptr<Common::Move> GameHistory::Undo()
{
    if (_undoHistory.empty())
        return nullptr;
    std::shared_ptr<Common::Move> move = _undoHistory.Top();
    _undoHistory = _undoHistory.Popped();
    _redoHistory.push_back(move);
    return move;
}

std::shared_ptr<Common::Move> GameHistory::Redo()
{
    if (_redoHistory.empty())
        return nullptr;
    std::shared_ptr<Common::Move> move = _redoHistory.back();
    _redoHistory.pop_back();
    _undoHistory = _undoHistory.Pushed(move);
    return move;
}

void GameHistory::Clear()
{
    _undoHistory = {};
    _redoHistory.clear();
}

std::vector<std::shared_ptr<Common::Move>> GameHistory::UndoHistory() const
{
    return _undoHistory.ToVector();
}

void GameHistory::RestoreHistory(const std::vector<std::shared_ptr<Common::Move>>& moves)
{
    RestoreHistory(MoveStack(moves));
}

void GameHistory::RestoreHistory(MoveStack moves)
{
    // The parameter is a copy of its own, so clearing first does no harm even when the caller
    // passes this history's UndoStack().
    Clear();
    _undoHistory = std::move(moves);
}

bool GameHistory::IsHistoryContains(const Common::Move& move) const
{
    // Compares by content through MoveComparer, not by pointer, and skips null entries; undone
    // moves are not searched.
    for (const std::shared_ptr<Common::Move>& entry : _undoHistory)
        if (entry && MoveComparer::Equals(*entry, move))
            return true;
    return false;
}

} // namespace Tindra::Common
