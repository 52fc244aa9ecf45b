#pragma once
// The two stacks of moves behind undo and redo, both without a size limit (the saved game stores the
// whole undo stack, so nothing may be dropped). The same move object travels between the stacks.
// The undo stack is an immutable MoveStack, so that a snapshot of it costs nothing.
#include "core/MoveStack.h"

#include <memory>
#include <vector>

namespace Tindra::Common {

class Move;

class GameHistory
{
  public:
    // Pushes on the undo stack and empties the redo stack.
    void Move(std::shared_ptr<Common::Move> move);
    // Moves the most recent move to the redo stack and returns it; null when empty.
    std::shared_ptr<Common::Move> Undo();
    // Moves the most recent undone move back to the undo stack and returns it; null when empty.
    std::shared_ptr<Common::Move> Redo();
    void Clear();
    bool HasHistory() const { return !_undoHistory.empty(); }
    bool HasRedo() const { return !_redoHistory.empty(); }
    int UndoSize() const { return int(_undoHistory.size()); }
    // The undo stack as it is now; later pushes and pops leave the snapshot as it was.
    const MoveStack& UndoStack() const { return _undoHistory; }
    int RedoSize() const { return int(_redoHistory.size()); }
    // The undo stack, most recent move first.
    std::vector<std::shared_ptr<Common::Move>> UndoHistory() const;
    // Empties both stacks, then pushes from the last element to the first: element 0 is undone next.
    void RestoreHistory(const std::vector<std::shared_ptr<Common::Move>>& moves);
    void RestoreHistory(MoveStack moves); // the same, from a snapshot
    bool IsHistoryContains(const Common::Move& move) const;

  private:
    MoveStack _undoHistory;
    std::vector<std::shared_ptr<Common::Move>> _redoHistory;
};

} // namespace Tindra::Common
