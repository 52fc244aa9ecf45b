#include "core/GameHistory.h"

#include "core/Move.h"
#include "core/MoveComparer.h"

namespace Tindra::Common {

void GameHistory::Move(std::shared_ptr<Common::Move> move)
{
    _undoHistory.push_back(std::move(move));
    _redoHistory.clear();
}

std::shared_ptr<Common::Move> GameHistory::Undo()
{
    if (_undoHistory.empty())
        return nullptr;
    std::shared_ptr<Common::Move> move = _undoHistory.back();
    _undoHistory.pop_back();
    _redoHistory.push_back(move);
    return move;
}

std::shared_ptr<Common::Move> GameHistory::Redo()
{
    if (_redoHistory.empty())
        return nullptr;
    std::shared_ptr<Common::Move> move = _redoHistory.back();
    _redoHistory.pop_back();
    _undoHistory.push_back(move);
    return move;
}

void GameHistory::Clear()
{
    _undoHistory.clear();
    _redoHistory.clear();
}

std::vector<std::shared_ptr<Common::Move>> GameHistory::UndoHistory() const
{
    return {_undoHistory.rbegin(), _undoHistory.rend()};
}

void GameHistory::RestoreHistory(const std::vector<std::shared_ptr<Common::Move>>& moves)
{
    Clear();
    _undoHistory.assign(moves.rbegin(), moves.rend());
}

bool GameHistory::IsHistoryContains(const Common::Move& move) const
{
    return MoveComparer::Contains(_undoHistory, move);
}

} // namespace Tindra::Common
