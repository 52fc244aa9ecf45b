// Frames while a face-up card is held and swung over the dealt table, drawn by SDL's software renderer
// into an offscreen surface at 1080x1920 and 2048x1536, the way scripts/measure-window swings it in the
// window: per frame the pointer moves, the game steps one frame and the renderer draws and flushes (the
// window's present is not part of it). Counters over every held frame of every iteration:
//   frame_p50_ms, frame_p99_ms, frame_max_ms   the frame times
//   copied_p50_pixels                          pixels of the cached picture copied to the screen per frame
//   drawn_p50_ops                              operations drawn over the copy per frame
// Every picture is painted before the timed drags (one swing first), so the figures are the frames' own.
// Built with the SDL backend only.
#ifdef SPIDER_BENCH_SDL
#include "app/startup/CliSession.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "art/ArtStyle.h"
#include "art/CardArt.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "host/Camera.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/SaveFile.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlFonts.h"
#include "host/sdl/SdlTextMetrics.h"
#include "spider/SpiderCardEngine.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Tindra;

namespace {

constexpr const char* Frame = R"({"cmd":"advance","seconds":0.0166667})";

class DragTable
{
  public:
    DragTable(int width, int height)
    {
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetSync(false);
        // A window's surface under X11 is 32-bit XRGB: the blitters are chosen by the format.
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (!_renderer)
            return;
        _fonts = std::make_unique<Host::Sdl::FontCache>();
        _art = std::make_unique<Art::CardArt>(Art::ArtSet::Load(Art::ArtSet::DefaultPath()), *_fonts);
        _scene = std::make_unique<Host::Sdl::SceneRenderer>(_renderer, *_art, *_fonts);
        _metrics = std::make_unique<Host::Sdl::SdlTextMetrics>(*_fonts);
        Host::TextMetrics::Install(_metrics.get());
        _scene->SetPaintBudgetSeconds(1e9);
        _window.pointsWidth = _window.pixelsWidth = width;
        _window.pointsHeight = _window.pixelsHeight = height;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height);
        auto parse = Spider::ParseCliOptions({"--seed", "7", "--screen", screen, "--set", "FirstLoad=false", "--set",
                                              "AutoHintOn=false"});
        _session = std::make_unique<Spider::CliSession>(std::move(parse.options));
        if (!_session->Start().empty()) {
            _session.reset();
            return;
        }
        _session->Handle(R"({"cmd":"hub","op":"Play","args":["Random"]})");
        _session->Handle(R"({"cmd":"settle"})");
        for (int i = 0; i < 3; ++i)
            Step({});
    }
    ~DragTable()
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
    bool Ready() const { return _session != nullptr; }
    const Host::Sdl::SceneRenderer& Renderer() const { return *_scene; }

    // The top card of the first column, where the pointer takes it (world units).
    Host::Vec2 FirstTopCard() const
    {
        const auto& columns = _session->App().Game()->Engine().TableauCells();
        const Common::Card* top = columns.empty() ? nullptr : columns[0]->TopCard();
        const Host::Vec3 at = top ? top->GetNode().Position() : Host::Vec3{};
        return {at.x, at.y};
    }

    // One frame: the pointer command (if any), the game's frame, the drawing. Seconds.
    double Step(const std::string& pointer)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!pointer.empty())
            _session->Handle(pointer);
        _session->Handle(Frame);
        _scene->Draw(_window);
        SDL_RenderFlush(_renderer);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void Settle()
    {
        _session->Handle(R"({"cmd":"settle"})");
        Step({});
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

std::string PointerAt(const char* kind, Host::Vec2 at)
{
    char text[128];
    std::snprintf(text, sizeof text, R"({"cmd":"%s","x":%.4f,"y":%.4f})", kind, double(at.x), double(at.y));
    return text;
}

struct Swing
{
    std::vector<double> seconds, copied, drawn;
};

// The card taken, swung over a third of the table each way for 100 frames, brought back and let go.
void SwingOnce(DragTable& table, Swing* figures)
{
    const Host::Vec2 start = table.FirstTopCard();
    const Host::Camera& camera = Host::Camera::Main();
    const float viewW = camera.ViewWidth(), viewH = camera.ViewHeight();
    auto record = [&](double seconds) {
        if (!figures)
            return;
        figures->seconds.push_back(seconds);
        figures->copied.push_back(double(table.Renderer().LastFrame().pixelsCopied));
        figures->drawn.push_back(double(table.Renderer().LastFrame().drawnDirect));
    };
    record(table.Step(PointerAt("press", start)));
    for (int t = 0; t < 100; ++t) {
        const float k = float(t);
        const Host::Vec2 at{start.x + 0.3f * viewW * (1 - std::cos(k / 10)), start.y - 0.3f * viewH * (1 - std::cos(k / 14))};
        record(table.Step(PointerAt("move", at)));
    }
    record(table.Step(PointerAt("move", start)));
    table.Step(PointerAt("release", start));
    table.Settle();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_DragFrames(benchmark::State& state)
{
    DragTable table(int(state.range(0)), int(state.range(1)));
    if (!table.Ready()) {
        state.SkipWithError("no software renderer, or the game scene did not start");
        return;
    }
    SwingOnce(table, nullptr); // paints the lifted card's pictures
    Swing figures;
    for (auto _ : state)
        SwingOnce(table, &figures);
    state.counters["frame_p50_ms"] = 1000.0 * Percentile(figures.seconds, 0.5);
    state.counters["frame_p99_ms"] = 1000.0 * Percentile(figures.seconds, 0.99);
    state.counters["frame_max_ms"] = 1000.0 * Percentile(figures.seconds, 1.0);
    state.counters["copied_p50_pixels"] = Percentile(figures.copied, 0.5);
    state.counters["drawn_p50_ops"] = Percentile(figures.drawn, 0.5);
}

BENCHMARK(BM_DragFrames)->Args({1080, 1920})->Args({2048, 1536})->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
#endif
