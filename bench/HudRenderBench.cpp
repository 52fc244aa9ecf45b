// The HUD on the software renderer at 1080x1920: a whole frame of the table with the HUD and an open
// window over it (the quit question), and a change of the time counter once a second, which must cost one
// new text texture (the new time) and leave every other picture and text of the UI in the renderer's
// cache. Built with the SDL backend only.
#ifdef SPIDER_BENCH_SDL
#include "app/startup/CliSession.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "art/ArtStyle.h"
#include "art/CardArt.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlFonts.h"
#include "spider/ui/HudWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Tindra;

namespace {

constexpr int Width = 1080, Height = 1920;

// A dealt table in a headless session, drawn by a software renderer into a plain surface.
struct HudScreen
{
    std::unique_ptr<Spider::CliSession> session;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Host::Sdl::FontCache> fonts;
    std::unique_ptr<Art::CardArt> art;
    std::unique_ptr<Host::Sdl::SceneRenderer> scene;
    Host::Sdl::WindowMetrics metrics{Width, Height, Width, Height};

    HudScreen()
    {
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetSync(false);
        Spider::CliOptionsParse parse =
            Spider::ParseCliOptions({"--seed", "11", "--set", "FirstLoad=false", "--set", "SuitsCountsMode=2"});
        session = std::make_unique<Spider::CliSession>(std::move(parse.options));
        if (!session->Start().empty())
            return;
        session->Handle(R"({"cmd":"hub","op":"Play","args":["Random"]})");
        session->Handle(R"({"cmd":"settle"})");
        surface = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        fonts = std::make_unique<Host::Sdl::FontCache>();
        art = std::make_unique<Art::CardArt>(Art::ArtSet::Load(Art::ArtSet::DefaultPath()), *fonts);
        if (renderer)
            scene = std::make_unique<Host::Sdl::SceneRenderer>(renderer, *art, *fonts);
    }
    ~HudScreen()
    {
        scene.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
    bool Ready() const { return scene != nullptr; }
    Spider::UI::HudWindow& Hud() const { return session->App().Game()->Hud(); }
    void Frame() const { session->Handle(R"({"cmd":"advance","seconds":0.017})"); }
    // Draws until a frame paints nothing new (the first frames paint the pictures within a time budget).
    void DrawSettled()
    {
        for (int i = 0; i < 50 && !scene->Draw(metrics); ++i) {
        }
    }
};

void BM_HudFrameWithOpenWindow(benchmark::State& state)
{
    HudScreen screen;
    if (!screen.Ready()) {
        state.SkipWithError("no software renderer or no game");
        return;
    }
    screen.Hud().HandleExitClicked(); // the quit question over the HUD
    screen.session->Handle(R"({"cmd":"advance","seconds":1})");
    screen.DrawSettled();
    const size_t cached = screen.scene->CachedTextures();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.scene->Draw(screen.metrics));
    state.counters["texturesCreatedPerFrame"] =
        benchmark::Counter(double(screen.scene->CachedTextures() - cached) / double(state.iterations()));
}
BENCHMARK(BM_HudFrameWithOpenWindow)->Unit(benchmark::kMillisecond);

// One second of the clock: the time counter shows a new text, one frame is laid out and drawn.
void BM_HudCounterChange(benchmark::State& state)
{
    HudScreen screen;
    if (!screen.Ready()) {
        state.SkipWithError("no software renderer or no game");
        return;
    }
    screen.Frame();
    screen.DrawSettled();
    const size_t cached = screen.scene->CachedTextures();
    float seconds = 0;
    for (auto _ : state) {
        seconds += 1;
        screen.Hud().HandleTimerValueChanged(seconds);
        screen.Frame();
        benchmark::DoNotOptimize(screen.scene->Draw(screen.metrics));
    }
    // Every second shows a time never shown before: exactly one new texture, the time's own line.
    state.counters["texturesCreatedPerChange"] =
        benchmark::Counter(double(screen.scene->CachedTextures() - cached) / double(state.iterations()));
}
BENCHMARK(BM_HudCounterChange)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
#endif
