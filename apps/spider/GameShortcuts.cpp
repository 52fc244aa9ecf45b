#include "GameShortcuts.h"

#include "events/Communicator.h"
#include "app/startup/SpiderApp.h"
#include "common/model/CardEnums.h"

namespace Tindra::Spider {

void BindGameShortcuts(Host::Sdl::KeyBindings& bindings, const SpiderApp& app, std::function<void()> toggleFullScreen)
{
    using Common::Communicator;
    // Before the table exists the hub has no engine to hand a key to.
    const auto onHub = [&app](void (*raise)(Communicator&)) {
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

    bindings.Bind("N", newGame);
    bindings.Bind("R", restart);
    bindings.Bind("Ctrl+Z", undo);
    bindings.Bind("U", undo);
    bindings.Bind("Ctrl+Y", redo);
    bindings.Bind("Shift+U", redo);
    bindings.Bind("H", hint);
    bindings.Bind("F11", std::move(toggleFullScreen));
}

} // namespace Tindra::Spider
