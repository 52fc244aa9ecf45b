#pragma once
// The SDL2 window backend: a resizable high-DPI window, an accelerated renderer (software when there is
// none), mouse and touch into Input, the back key, window sizes into Screen, and a loop that sleeps in
// SDL_WaitEventTimeout while nothing animates. It renders only when the scene or the window changed.
//
//   auto backend = SdlBackend::Create(options);     // null when SDL cannot open a window (logged)
//   FrameLoop::SetBackend(backend.get());
//   ... build the scene ...
//   return backend->Run();                          // until the window closes or the game quits
//
// Leaves out: a safe-area API (SDL2 has none; --safe-area simulates one) and orientation locks (a desktop
// window does not rotate; Screen::RequestOrientation is recorded and otherwise ignored).
#include "host/FrameLoop.h"
#include "host/sdl/KeyBindings.h"
#include "host/sdl/SdlCoords.h"
#include "host/sdl/SdlOptions.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace Tindra::Art {
class CardArt;
}

namespace Tindra::Host::Sdl {

using Art::CardArt;
class FontCache;
class SceneRenderer;
class SdlTextMetrics;

class SdlBackend : public IBackend
{
  public:
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options);
    ~SdlBackend() override;

    void CollectInput() override;
    void Render() override;
    bool QuitRequested() const override { return _quit; }
    void PrepaintPicture(const std::string& pictureId, float widthUnits, float heightUnits, float pixelsPerUnit,
                         bool sliced) override;

    // Steps FrameLoop with real time until the window closes or the game asks to quit; returns the exit
    // code (non-zero when a requested screenshot could not be written).
    int Run();

    // Draws the current scene and writes it as a PNG; false (and logged) on failure.
    bool SaveScreenshot(const std::string& path);

    // Called when the app goes to the background (true) or comes back (false): the place to save and
    // to end a running touch. Runs on the main thread inside CollectInput.
    void SetBackgroundHandler(std::function<void(bool entering)> handler) { _onBackground = std::move(handler); }

    // Every key press other than the back key (Escape), without auto-repeat, while no text field has the
    // focus (a focused field takes the keys through Input's text entry). Runs on the main thread inside
    // CollectInput, before the frame's components.
    void SetKeyHandler(std::function<void(const KeyChord&)> handler) { _onKey = std::move(handler); }

    // After every frame of Run: the seconds the frame took to step and draw (not the wait after it).
    // For measurements; unset costs nothing.
    void SetFrameObserver(std::function<void(double frameSeconds)> observer) { _onFrame = std::move(observer); }

    // Between a window and the whole screen (the desktop's resolution is kept).
    void ToggleFullScreen();

    // The longest the idle loop sleeps without a wake-up or an event: a safety net only, since timed
    // routines, FrameLoop::RequestWakeAt and work posted from other threads all wake it.
    void SetMaxIdleSeconds(double seconds) { _maxIdleSeconds = seconds; }

    // The system browser; false (and logged) when none opens. The composition saves before it calls this:
    // on a phone the app may never come back.
    static bool OpenUrl(const std::string& url);
    static void SetClipboardText(const std::string& text);
    static std::string ClipboardText(); // empty when the clipboard holds no text
    // The folder the system keeps for this app's data (created if needed); empty when there is none.
    static std::string PrefPath(const std::string& organisation, const std::string& app);

    const WindowMetrics& Metrics() const { return _metrics; }
    CardArt& Art() { return *_art; }
    SDL_Window* Window() const { return _window; }

  private:
    explicit SdlBackend(const SdlOptions& options);
    bool Open();
    void UpdateMetrics();
    // Applies one event; false when it has to wait for the next frame (see CollectInput).
    bool Apply(const SDL_Event& e);
    bool DrawFrame();
    // Shows the drawn frame: on the software renderer only the rectangles it changed.
    void Present();
    // Starts or stops SDL's text input as the UI asks (a text field has the focus or not).
    void SyncTextInput();

    SdlOptions _options;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<FontCache> _fonts;
    std::unique_ptr<CardArt> _art;
    std::unique_ptr<SceneRenderer> _scene;
    std::unique_ptr<SdlTextMetrics> _textMetrics;
    WindowMetrics _metrics;
    std::deque<SDL_Event> _pending;
    std::function<void(bool)> _onBackground;
    std::function<void(const KeyChord&)> _onKey;
    std::function<void(double)> _onFrame;
    bool _quit = false;
    bool _windowChanged = true;
    bool _incompleteFrame = false; // a stand-in texture was drawn: draw again soon
    bool _mouseWentDown = false;   // this frame's edges, so a press and its release land in two frames
    bool _mouseWentUp = false;
    bool _touchUsed = false;
    bool _textInput = false; // SDL's text input is on (a text field has the focus)
    bool _presented = false;
    bool _softwareWindow = false; // SDL's software renderer, drawing into the window's own surface
    uint64_t _renderedVersion = 0;
    uint64_t _settledVersion = 0; // the scene version whose frame the renderer's cache last settled on
    double _maxIdleSeconds = 5.0;
    // SPIDER_REDRAW_FPS=N: draw and present N times a second even when nothing changed, as a game that
    // redraws on a timer would (the yardstick for what the idle table saves).
    int _forcedFps = 0;
    bool _subsystemsStarted = false;
};

} // namespace Tindra::Host::Sdl
