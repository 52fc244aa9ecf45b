#pragma once
// The keyboard's way into the game, beside the buttons of the windows:
//   N  new random game      R  restart this deal      H  hint
//   Ctrl+Z or U  undo       Ctrl+Y or Shift+U  redo   F11  full screen
//   W  still winnable?      Shift+H  smart hint       B  rewind to the last position proved winnable
// Game keys go through the event hub exactly as the buttons do, so a key is refused wherever the button
// would be (a deal that is already running, an empty undo history). Main thread only.
#include "host/sdl/KeyBindings.h"

#include <functional>

namespace Tindra::Spider {

class SpiderApp;

// Binds the keys above. Game keys do nothing until the game scene is ready.
void BindGameShortcuts(Host::Sdl::KeyBindings& bindings, const SpiderApp& app, std::function<void()> toggleFullScreen);

} // namespace Tindra::Spider
