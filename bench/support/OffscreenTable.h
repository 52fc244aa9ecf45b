#pragma once
// A dealt table drawn by SDL's software renderer into an offscreen surface, as the window build draws a
// frame: no video driver, no window, the same drawing code. A frame is the game's (an advance of 1/60 s,
// layout and draw commands) plus the renderer's painting, rasterising and blending; the window's present
// is not part of it. Every picture is painted when first shown, so the figures are frames, not stand-ins.
// Built with the SDL backend only.
#include "app/startup/CliSession.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "art/ArtStyle.h"
#include "art/CardArt.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/UiLayer.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlFonts.h"
#include "host/sdl/SdlTextMetrics.h"
#include "ui/UIManagerNew.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Bench {

class OffscreenTable
{
  public:
    // `options` are the command line's after "--screen WxH" (a seed, settings).
    OffscreenTable(int width, int height, std::vector<std::string> options)
    {
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetSync(false);
        // The format of a window's surface under X11 (32-bit XRGB): the software renderer's blitters
        // are chosen by it, and a surface of another order can take a far slower generic path.
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (!_renderer)
            return;
        _fonts = std::make_unique<Host::Sdl::FontCache>();
        _art = std::make_unique<Art::CardArt>(Art::ArtSet::Load(Art::ArtSet::DefaultPath()), *_fonts);
        _scene = std::make_unique<Host::Sdl::SceneRenderer>(_renderer, *_art, *_fonts);
        // The layout fits texts with the fonts the renderer draws, as in the window build.
        _metrics = std::make_unique<Host::Sdl::SdlTextMetrics>(*_fonts);
        Host::TextMetrics::Install(_metrics.get());
        _scene->SetPaintBudgetSeconds(1e9);
        _window.pointsWidth = _window.pixelsWidth = width;
        _window.pointsHeight = _window.pixelsHeight = height;
        options.insert(options.begin(), {"--screen", std::to_string(width) + "x" + std::to_string(height)});
        auto parse = Spider::ParseCliOptions(options);
        _session = std::make_unique<Spider::CliSession>(std::move(parse.options));
        if (!_session->Start().empty()) {
            _session.reset();
            return;
        }
        _session->Handle(R"({"cmd":"hub","op":"Play","args":["Random"]})");
        _session->Handle(R"({"cmd":"settle"})");
        // The table's cards and the HUD painted once, so that what is measured next is its own.
        for (int i = 0; i < 3; ++i)
            Step();
    }
    ~OffscreenTable()
    {
        _session.reset();
        Host::TextMetrics::Install(nullptr);
        _scene.reset();
        _art.reset();
        _fonts.reset();
        if (_renderer)
            SDL_DestroyRenderer(_renderer);
        if (_surface)
            SDL_FreeSurface(_surface);
    }
    OffscreenTable(const OffscreenTable&) = delete;
    OffscreenTable& operator=(const OffscreenTable&) = delete;

    // False when there is no software renderer or the game did not start.
    bool Ready() const { return _session != nullptr; }
    Spider::CliSession& Session() { return *_session; }
    UI::UIManagerNew& Windows() { return _session->App().Game()->Windows(); }
    Host::Sdl::SceneRenderer& Renderer() { return *_scene; }

    // One frame: the command `before` (if any), the game's frame, the drawing. Seconds.
    double Step(const std::string& before = {})
    {
        const auto start = std::chrono::steady_clock::now();
        if (!before.empty())
            _session->Handle(before);
        _session->Handle(R"({"cmd":"advance","seconds":0.0166667})");
        _scene->Draw(_window);
        SDL_RenderFlush(_renderer);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Ends what is animating, then draws a frame.
    void Settle()
    {
        _session->Handle(R"({"cmd":"settle"})");
        Step();
    }

  private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<Host::Sdl::FontCache> _fonts;
    std::unique_ptr<Art::CardArt> _art;
    std::unique_ptr<Host::Sdl::SceneRenderer> _scene;
    std::unique_ptr<Host::Sdl::SdlTextMetrics> _metrics;
    Host::Sdl::WindowMetrics _window;
    std::unique_ptr<Spider::CliSession> _session;
};

// The value below which a share `p` of the values lie (nearest rank); 0 for none.
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace Tindra::Bench
