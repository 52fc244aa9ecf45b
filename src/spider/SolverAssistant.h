#pragma once
// What the player gets from the solver during a game: "still winnable?" on request, a quiet check after
// each move (a setting) that says once when the game has become lost, the smart hint (the next move of a
// winning line) and the rewind (undo back to the last position proved winnable). The searches run on a
// worker thread and answer through the main-thread dispatcher, so no frame waits for them; a newer
// question cancels an older one.
//
// "Winnable" means with full knowledge of the face-down cards and the stock. What reaches the player is a
// verdict and a move of a card already face up; a face-down card is never shown or named.
// Main thread only.
#include "host/Routine.h"
#include "solver/SolverWorker.h"
#include "spider/SolverBridge.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Tindra::Common {
class Communicator;
}

namespace Tindra::Spider {

class SpiderCardEngine;

class SolverAssistant final : public Host::RoutineOwner
{
  public:
    // Real seconds a search may take: on request, and for the quiet check after a move.
    static constexpr double AskSeconds = 5.0;
    static constexpr double QuietCheckSeconds = 3.0;

    struct Answer
    {
        Solver::Verdict verdict = Solver::Verdict::Unknown;
        std::vector<TableAction> line; // for a winnable position: the moves from it to the win
        uint64_t nodes = 0;
        double seconds = 0;
        uint64_t positionHash = 0; // the position the answer is about
        size_t undoDepth = 0;      // the undo history's size at that position
    };
    using Done = std::function<void(const Answer&)>;

    // Both must outlive the assistant.
    SolverAssistant(SpiderCardEngine& engine, Common::Communicator& hub);
    ~SolverAssistant() override;

    // Starts a search of the table as it is now; `done` runs on the main thread with the answer. False
    // (with why) when the table is no game in play at rest.
    bool Ask(double seconds, Done done, std::string* error = nullptr);
    void Cancel() { _worker.Cancel(); }
    bool IsBusy() const { return _worker.IsBusy(); }

    // The last answer, whichever position it is about; and whether that is the table now.
    const std::optional<Answer>& LastAnswer() const { return _last; }
    bool IsAboutNow(const Answer& answer) const;

    // "Still winnable?" from a key or button: asks and shows the verdict in the HUD's hint line.
    void AskAndShow();
    // The next move of a winning line from here, when one is known for this very position.
    std::optional<TableAction> SmartHintNow() const;
    // Shows the smart hint (asking first when no line is known for the table now): the card slides toward
    // its target and the hint line says so.
    void ShowSmartHint();
    // Undos that lead back to the last position proved winnable in this game; none when none is known or
    // the history no longer reaches it (0 when the table is that position).
    std::optional<int> UndosToLastWinnable() const;
    // Undoes those moves, one after the other once the table is at rest; false when there is nothing to
    // rewind to.
    bool Rewind();
    bool IsRewinding() const { return _rewinding; }

    // Called after every save of the game (every deal, move and undo): starts the quiet check when it is
    // on, and forgets the last game's positions when a new one begins.
    void OnGameSaved();

  private:
    std::optional<SolverTable> TableNow(std::string* error) const;
    void Remember(const Answer& answer);
    void ShowVerdict(Solver::Verdict verdict);
    void ShowMove(const TableAction& action);
    Host::Routine RewindRoutine(size_t depth);
    Host::Routine QuietCheckRoutine();

    SpiderCardEngine& _engine;
    Common::Communicator& _hub;
    Solver::SolverWorker _worker;
    std::optional<Answer> _last;
    std::optional<Answer> _lastWinnable; // in this game
    bool _toldLost = false;              // the quiet check has said so in this game
    bool _rewinding = false;
};

} // namespace Tindra::Spider
