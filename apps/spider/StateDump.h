#pragma once
// --dump-state FILE: the table as spider-cli's "state" answers it, plus where it shows in the window, so
// that a script (and the window tests) can aim real clicks and read back their effect:
//   "window": {"width", "height" (points), "frame", "pointerDown",
//              "cards": [{"id", "centre": [x, y], "size": [w, h]}], "piles": [{"type", "index", "centre"}],
//              "ui": [{"path": "HudWindow/BottomPanel/Buttons/Undo", "centre": [x, y], "rect", "interactable"}]}
//   "ui": [{"name", "opened", "controls": [{"path", "text", "interactable", "centre": [x, y]}]}]  (bottom first)
// Window points have their origin at the top-left, as SDL and xdotool count them. A card's visible part
// is what its centre and size leave uncovered by the next card of its pile.
//
// Written whenever the table has come to rest after something changed on screen (the table, a window
// opened or closed, a control's text) with the pointer up, and
// once more at exit; always through a temporary file and a rename, so a reader never sees half of it.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>

namespace Tindra::Host::Sdl {
class SdlBackend;
}

namespace Tindra::Spider {

class SpiderApp;

class StateDump
{
  public:
    StateDump(std::filesystem::path file, const SpiderApp& app, const Host::Sdl::SdlBackend& backend);
    ~StateDump();
    StateDump(const StateDump&) = delete;
    StateDump& operator=(const StateDump&) = delete;

    // Writes now if the table is ready (atExit marks the last one).
    void Write(bool atExit);

  private:
    void AfterFrame();

    std::filesystem::path _file;
    const SpiderApp& _app;
    const Host::Sdl::SdlBackend& _backend;
    int _hook = 0;
    uint64_t _writtenVersion = 0;
    std::string _writtenUi;
};

} // namespace Tindra::Spider
