#include "host/sdl/SdlBackend.h"

#include "art/CardArt.h"
#include "host/Clock.h"
#include "host/Dispatcher.h"
#include "host/Input.h"
#include "host/Log.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/sdl/RendererChoice.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlFonts.h"
#include "host/sdl/SdlTextMetrics.h"

#include <SDL.h>
#if __has_include(<SDL_image.h>)
#include <SDL_image.h>
#define SPIDER_HAVE_SDL_IMAGE 1
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace Tindra::Host::Sdl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double FrameSeconds = 1.0 / 60.0;
// A long hitch while animating (a dragged window, a debugger) must not make tweens jump to their end.
constexpr float MaxBusyDeltaSeconds = 1.f / 3.f;

Touch* FindFinger(std::vector<Touch>& touches, int id)
{
    for (Touch& t : touches)
        if (t.fingerId == id)
            return &t;
    return nullptr;
}

int FingerId(SDL_FingerID id)
{
    return int(id & 0x7fffffff);
}

// An event of our own that only wakes the idle wait when another thread posts work for the main thread.
std::atomic<Uint32> wakeEventType{0};

void PushWakeEvent()
{
    SDL_Event e{};
    e.type = wakeEventType.load();
    if (e.type != 0)
        SDL_PushEvent(&e);
}

KeyChord ChordOf(const SDL_Keysym& key)
{
    const Uint16 mod = key.mod;
    return {SDL_GetKeyName(key.sym), (mod & (KMOD_CTRL | KMOD_GUI)) != 0, (mod & KMOD_SHIFT) != 0,
            (mod & KMOD_ALT) != 0};
}

// Desktop monitors report the dpi of a screen seen at arm's length; a phone's own figure is the one that
// tells a phone from a tablet.
float DpiPerPoint(SDL_Window* window)
{
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    float displayDpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayDPI(display, &displayDpi, nullptr, nullptr) != 0)
        displayDpi = 0;
    return displayDpi;
#else
    (void)window;
    return DesktopPointDpi;
#endif
}

} // namespace

namespace {

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window)
{
    // The window's own surface, not an OpenGL texture standing in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// GL_RENDERER of an OpenGL renderer's context; empty for any other renderer.
std::string GlRendererName(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

} // namespace

SdlBackend::SdlBackend(const SdlOptions& options) : _options(options) {}

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options)
{
    std::unique_ptr<SdlBackend> backend(new SdlBackend(options));
    if (!backend->Open())
        return nullptr;
    return backend;
}

bool SdlBackend::Open()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("window: SDL video did not start (") + SDL_GetError() + ")");
        return false;
    }
    _subsystemsStarted = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= _options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               _options.widthPoints, _options.heightPoints, flags);
    if (!_window) {
        Log::Error(std::string("window: cannot open a window (") + SDL_GetError() + ")");
        return false;
    }
    if (const char* forced = SDL_getenv("SPIDER_REDRAW_FPS"))
        _forcedFps = std::clamp(std::atoi(forced), 0, 240);
    const char* userDriver = SDL_getenv("SDL_RENDER_DRIVER");
    const bool userChose = userDriver && *userDriver;
    if (PickRenderer(userDriver, HasGpuRenderNode()) == RendererPick::Software) {
        if (!userChose)
            Log::Info("window: no GPU; drawing with SDL's software renderer");
        _renderer = CreateSoftwareRenderer(_window);
    } else {
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (_renderer && !userChose && IsSoftwareRasterizer(GlRendererName(_renderer))) {
            Log::Info("window: OpenGL runs on a software rasteriser (" + GlRendererName(_renderer) +
                      "); drawing with SDL's software renderer");
            SDL_DestroyRenderer(_renderer);
            _renderer = CreateSoftwareRenderer(_window);
        }
        if (!_renderer) {
            Log::Warning(std::string("window: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
            _renderer = CreateSoftwareRenderer(_window);
        }
    }
    if (!_renderer) {
        Log::Error(std::string("window: no renderer at all (") + SDL_GetError() + ")");
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) == 0) {
        Log::Info(std::string("window: renderer ") + info.name);
        _softwareWindow = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    _fonts = std::make_unique<FontCache>();
    _art = std::make_unique<CardArt>(Art::ArtSet::Load(Art::ArtSet::DefaultPath()), *_fonts);
    _scene = std::make_unique<SceneRenderer>(_renderer, *_art, *_fonts);
    _textMetrics = std::make_unique<SdlTextMetrics>(*_fonts);
    TextMetrics::Install(_textMetrics.get());
    // Touch screens report both fingers and synthetic mice; mice never make synthetic touches here.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Input::SetTouchSupported(false);
    if (wakeEventType.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != Uint32(-1))
            wakeEventType.store(type);
    }
    MainThreadDispatcher::SetPostListener(&PushWakeEvent);
    // Text input runs only while a text field has the focus: SDL starts it with the window on a desktop,
    // and on a phone it would keep the system keyboard up over the table.
    SDL_StopTextInput();
    _textInput = false;
    UpdateMetrics();
    Log::Info("window: " + std::to_string(_metrics.pixelsWidth) + "x" + std::to_string(_metrics.pixelsHeight) +
              " pixels at " + std::to_string(int(std::lround(Screen::Dpi()))) + " dpi");
    return true;
}

SdlBackend::~SdlBackend()
{
    if (_textMetrics)
        TextMetrics::Install(nullptr);
    if (FrameLoop::Backend() == this)
        FrameLoop::SetBackend(nullptr);
    MainThreadDispatcher::SetPostListener(nullptr);
    _scene.reset();
    _art.reset();
    _fonts.reset();
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    if (_subsystemsStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last one out releases what SDL keeps beyond its subsystems (its D-Bus connection, hints).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

void SdlBackend::UpdateMetrics()
{
    WindowMetrics m;
    SDL_GetWindowSize(_window, &m.pointsWidth, &m.pointsHeight);
    if (SDL_GetRendererOutputSize(_renderer, &m.pixelsWidth, &m.pixelsHeight) != 0) {
        m.pixelsWidth = m.pointsWidth;
        m.pixelsHeight = m.pointsHeight;
    }
    if (m == _metrics && !_windowChanged)
        return;
    const bool sizeChanged = m.pixelsWidth != Screen::Width() || m.pixelsHeight != Screen::Height();
    _metrics = m;
    if (sizeChanged)
        Screen::SetSize(m.pixelsWidth, m.pixelsHeight);
    if (_options.safeAreaInsets) {
        const Rect& i = *_options.safeAreaInsets; // {L, T, R, B}
        Screen::SetSafeArea(SafeAreaFromInsets(m.pixelsWidth, m.pixelsHeight, i.x, i.y, i.width, i.height));
    }
    Screen::SetDpi(_options.dpi ? *_options.dpi : OutputPixelDpi(DpiPerPoint(_window), m));
    _windowChanged = true;
    Scene::MarkDirty();
}

bool SdlBackend::Apply(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        _quit = true;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            UpdateMetrics();
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            _windowChanged = true;
            break;
        default:
            break;
        }
        return true;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        _scene->ClearCache();
        _windowChanged = true;
        return true;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
            if (!e.key.repeat)
                Input::PressBack();
            return true;
        }
        if (_textInput) {
            // A focused field takes the keys: a letter typed into it must not also run a game shortcut.
            // Backspace repeats while held, as in any text box.
            const SDL_Keycode sym = e.key.keysym.sym;
            if (sym == SDLK_BACKSPACE)
                Input::PressEditKey(EditKey::Backspace);
            else if (!e.key.repeat && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))
                Input::PressEditKey(EditKey::Enter);
            else if (!e.key.repeat && sym == SDLK_v && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0)
                Input::PressEditKey(EditKey::Paste);
            return true;
        }
        if (!e.key.repeat && _onKey)
            _onKey(ChordOf(e.key.keysym));
        return true;
    case SDL_TEXTINPUT:
        if (_textInput)
            Input::TypeText(e.text.text);
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        if (_onBackground)
            _onBackground(true);
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        if (_onBackground)
            _onBackground(false);
        return true;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
            Input::AddScroll({float(e.wheel.x), float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y)});
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return true; // the finger events carry this touch
        if (_mouseWentDown || _mouseWentUp)
            return false; // keep the edge's own position for this frame
        Input::MouseMove(WindowPointToScreenPixels(_metrics, float(e.motion.x), float(e.motion.y)));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return true;
        // One edge per frame: the game reads "went down" and "went up" per frame, so a quick click
        // that arrives in one batch is spread over two frames instead of being seen as nothing.
        if (_mouseWentDown || _mouseWentUp)
            return false;
        const Vec2 p = WindowPointToScreenPixels(_metrics, float(e.button.x), float(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            if (_touchUsed && Input::TouchCount() == 0) {
                _touchUsed = false; // a real mouse took over from the touch screen
                Input::SetTouchSupported(false);
            }
            Input::MousePress(p);
            _mouseWentDown = true;
        } else {
            Input::MouseRelease(p);
            _mouseWentUp = true;
        }
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        std::vector<Touch> touches = Input::Touches();
        const int id = FingerId(e.tfinger.fingerId);
        const Vec2 p = NormalizedTouchToScreenPixels(_metrics, e.tfinger.x, e.tfinger.y);
        Touch* t = FindFinger(touches, id);
        if (e.type == SDL_FINGERDOWN) {
            if (t)
                return false; // the same finger ended this frame: it begins again next frame
            _touchUsed = true;
            Input::SetTouchSupported(true);
            touches.push_back({id, p, TouchPhase::Began});
        } else if (!t) {
            return true; // a finger that went down before the window had it
        } else if (e.type == SDL_FINGERMOTION) {
            if (t->phase == TouchPhase::Ended)
                return false;
            t->position = p;
            if (t->phase != TouchPhase::Began)
                t->phase = TouchPhase::Moved;
        } else {
            if (t->phase == TouchPhase::Began)
                return false; // let the game see the press first
            t->position = p;
            t->phase = TouchPhase::Ended;
        }
        Input::SetTouches(std::move(touches));
        return true;
    }
    default:
        return true;
    }
}

void SdlBackend::CollectInput()
{
    _mouseWentDown = _mouseWentUp = false;
    SyncTextInput();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        _pending.push_back(e);
    while (!_pending.empty()) {
        if (!Apply(_pending.front()))
            break;
        _pending.pop_front();
    }
    UpdateMetrics();
}

bool SdlBackend::DrawFrame()
{
    const bool complete = _scene->Draw(_metrics);
    _renderedVersion = Scene::Version();
    _windowChanged = false;
    _incompleteFrame = !complete;
    return complete;
}

void SdlBackend::SyncTextInput()
{
    if (Input::TextInputWanted() == _textInput)
        return;
    _textInput = Input::TextInputWanted();
    if (_textInput)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlBackend::Render()
{
    // Right after the frame that focused a field, before the loop waits for events: SDL turns a key into
    // text only while text input is on when it reads the key, so the first key typed must find it on.
    SyncTextInput();
    if (!_windowChanged && !_incompleteFrame && Scene::Version() == _renderedVersion) {
        // At rest, nothing held and nothing about to move: the cached layers take in what the last
        // frames drew over them, now rather than in the frame that lifts the next card. Not while a card
        // is held still, nor between two steps of an animation: what was drawn over them moves on.
        if (_settledVersion != _renderedVersion && !FrameLoop::IsBusy() && !Input::MouseButton() &&
            Input::TouchCount() == 0) {
            _settledVersion = _renderedVersion;
            if (_scene->Settle(_metrics))
                Present();
        }
        return;
    }
    // A window that changed (resized, exposed, shown again) is sent on whole; its surface may be new.
    if (_windowChanged)
        _scene->ForgetScreen();
    DrawFrame();
    Present();
    _scene->StartPrepaints();
    if (!_presented) {
        _presented = true;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - _options.startedAt).count();
        Log::Info("window: first frame " + std::to_string(int(std::lround(ms))) + " ms after start");
    }
}

void SdlBackend::Present()
{
    // SDL's software renderer draws into the window's surface, and presenting sends all of it to the
    // display: a frame that changed a few rectangles (a dragged card) sends those alone.
    const std::vector<SDL_Rect>* changed = _scene->ChangedRects();
    if (!_softwareWindow || !changed) {
        SDL_RenderPresent(_renderer);
        return;
    }
    SDL_RenderFlush(_renderer);
    if (!changed->empty() && !(SDL_GetWindowFlags(_window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) &&
        SDL_UpdateWindowSurfaceRects(_window, changed->data(), int(changed->size())) != 0) {
        // The surface went away meanwhile (a resize on its way): the next frame is drawn and sent whole.
        _scene->ForgetScreen();
        _windowChanged = true;
    }
}

void SdlBackend::PrepaintPicture(const std::string& pictureId, float widthUnits, float heightUnits, float pixelsPerUnit,
                                 bool sliced)
{
    const auto [w, h] = SceneRenderer::PicturePixels(widthUnits, heightUnits, 1.f, 1.f, pixelsPerUnit);
    _scene->Prepaint(pictureId, w, h, pixelsPerUnit, sliced);
}

void SdlBackend::ToggleFullScreen()
{
    const bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning(std::string("window: cannot change full screen (") + SDL_GetError() + ")");
    _windowChanged = true;
}

bool SdlBackend::OpenUrl(const std::string& url)
{
    if (SDL_OpenURL(url.c_str()) == 0)
        return true;
    Log::Warning("browser: cannot open " + url + " (" + SDL_GetError() + ")");
    return false;
}

std::string SdlBackend::ClipboardText()
{
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

void SdlBackend::SetClipboardText(const std::string& text)
{
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warning(std::string("clipboard: cannot set the text (") + SDL_GetError() + ")");
}

std::string SdlBackend::PrefPath(const std::string& organisation, const std::string& app)
{
    char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
    if (!path) {
        Log::Warning(std::string("data folder: the system offers none (") + SDL_GetError() + ")");
        return {};
    }
    std::string folder = path;
    SDL_free(path);
    return folder;
}

bool SdlBackend::SaveScreenshot(const std::string& path)
{
    // Paint until no stand-in is left, so the picture shows every texture at its own size.
    for (int i = 0; i < 8 && !DrawFrame(); ++i) {
    }
    const int w = _metrics.pixelsWidth, h = _metrics.pixelsHeight;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = s && SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
#ifdef SPIDER_HAVE_SDL_IMAGE
    ok = ok && IMG_SavePNG(s, path.c_str()) == 0;
#else
    ok = ok && SDL_SaveBMP(s, path.c_str()) == 0; // no SDL_image: the file is a BMP despite its name
#endif
    if (!ok)
        Log::Error("screenshot: cannot write " + path + " (" + SDL_GetError() + ")");
    else
        Log::Info("screenshot: " + path);
    if (s)
        SDL_FreeSurface(s);
    SDL_RenderPresent(_renderer);
    return ok;
}

int SdlBackend::Run()
{
    const auto start = Clock::now();
    auto last = start;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const bool wantShot = !_options.screenshotPath.empty();
    bool lastWasBusy = true;
    float delta = float(FrameSeconds);
    while (!_quit && !FrameLoop::QuitRequestedByGame()) {
        const auto frameStart = Clock::now();
        if (_forcedFps > 0)
            _windowChanged = true; // drawn whether or not anything changed
        FrameLoop::Step(delta);
        if (_onFrame)
            _onFrame(seconds(Clock::now() - frameStart));
        // The picture is taken at a moment of game time, so that it shows the same stage of the table
        // however slowly the frames came; a game clock that stands still falls back to real time.
        const double shotClock = Time::TimeScale() > 0 ? Time::TimeSinceStart() : seconds(Clock::now() - start);
        if (wantShot && shotClock >= _options.screenshotAfterSeconds)
            return SaveScreenshot(_options.screenshotPath) ? 0 : 1;

        const bool busy = FrameLoop::IsBusy() || !_pending.empty() || _incompleteFrame || _windowChanged ||
                          _forcedFps > 0 ||
                          Scene::Version() != _renderedVersion;
        double timeout = 0;
        if (!busy) {
            // Idle: sleep until the next wake-up, an event, or the screenshot's time.
            timeout = _maxIdleSeconds;
            if (auto wake = FrameLoop::NextWakeUnscaledTime())
                timeout = std::min(timeout, *wake - Time::UnscaledTimeSinceStart());
            if (wantShot)
                timeout = std::min(timeout, (_options.screenshotAfterSeconds - shotClock) /
                                                double(Time::TimeScale() > 0 ? Time::TimeScale() : 1.f));
        } else {
            // Busy: keep to the frame rate the game asks for (vsync alone would run at the display's).
            const int fps = _forcedFps > 0 ? _forcedFps : FrameLoop::TargetFrameRate();
            timeout = (fps > 0 ? 1.0 / fps : FrameSeconds) - seconds(Clock::now() - frameStart);
        }
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(std::max(timeout, 0.0)));
        // An idle wait ends at the first event; a busy frame's rest is waited out, gathering the events
        // for the next frame, so that a stream of mouse motion does not drive the frame rate.
        for (double left = timeout; left > 0; left = seconds(deadline - Clock::now())) {
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, std::max(1, int(std::ceil(left * 1000.0)))))
                break;
            _pending.push_back(e);
            if (!busy)
                break;
        }
        const auto now = Clock::now();
        delta = float(seconds(now - last));
        last = now;
        if (lastWasBusy)
            delta = std::min(delta, MaxBusyDeltaSeconds);
        lastWasBusy = busy;
    }
    return 0;
}

} // namespace Tindra::Host::Sdl
