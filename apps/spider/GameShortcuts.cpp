/*
 * Ties key chords to actions on the running game. Two small adapters wrap plain functions into
 * handlers: one passes them the event hub, the other the table's solver, and both drop the key
 * while the game is not ready. The wrapped actions are then bound, some to two chords. Full screen
 * bypasses both adapters, so it works without a table.
 */
#include "GameShortcuts.h"

#include "events/Communicator.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "spider/SolverAssistant.h"
#include "spider/SpiderTable.h"
#include "common/model/CardEnums.h"

namespace Tindra::Spider {

void BindGameShortcuts(Host::Sdl::KeyBindings& bindings, const SpiderApp& app, std::function<void()> toggleFullScreen)
{
    using Common::Communicator;
    // Before the table exists the hub has no engine to hand a key to.
    const auto onHub = [&app](void (*raise)(Communicator&)) {
        // The hub is looked up at each key press, not when binding, so keys may be bound before it
        // exists. The handler keeps a reference to app, which must outlive the bindings.
        return [&app, raise] {
            if (Communicator* hub = Communicator::Instance(); hub && app.IsGameReady())
                raise(*hub);
        };
    };
    const auto newGame = onHub([](Communicator& hub) { hub.Play(Common::DealType::Random); });
    const auto restart = onHub([](Communicator& hub) { hub.Play(Common::DealType::Restart); });
    const auto undo = onHub([](Communicator& hub) { hub.Undo(); });
    const auto redo = onHub([](Communicator& hub) { hub.Redo(); });
    const auto hint = onHub([](Communicator& hub) { hub.Hint(); });
    // The solver's features answer on a later frame; a key pressed while the table moves does nothing.
    const auto onSolver = [&app](void (*ask)(SolverAssistant&)) {
        // Readiness is tested first because app.Game() is dereferenced straight after it.
        return [&app, ask] {
            if (app.IsGameReady())
                ask(app.Game()->Table().Solver());
        };
    };
    const auto stillWinnable = onSolver([](SolverAssistant& solver) { solver.AskAndShow(); });
    const auto smartHint = onSolver([](SolverAssistant& solver) { solver.ShowSmartHint(); });
    const auto rewind = onSolver([](SolverAssistant& solver) { solver.Rewind(); });

    bindings.Bind("N", newGame);
    bindings.Bind("R", restart);
    bindings.Bind("Ctrl+Z", undo);
    bindings.Bind("U", undo);
    bindings.Bind("Ctrl+Y", redo);
    bindings.Bind("Shift+U", redo);
    bindings.Bind("H", hint);
    bindings.Bind("Shift+H", smartHint);
    bindings.Bind("W", stillWinnable);
    bindings.Bind("B", rewind);
    bindings.Bind("F11", std::move(toggleFullScreen));
}

} // namespace Tindra::Spider
