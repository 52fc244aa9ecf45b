// Frames while a face-up card is held and swung over the dealt table, drawn by SDL's software renderer
// into an offscreen surface (support/OffscreenTable.h) at 1080x1920 and 2048x1536, the way
// scripts/measure-window swings it in the window: per frame the pointer moves, the game steps one frame
// and the renderer draws and flushes. Counters over every held frame of every iteration:
//   frame_p50_ms, frame_p99_ms, frame_max_ms   the frame times
//   copied_p50_pixels                          pixels of the cached picture copied to the screen per frame
//   drawn_p50_ops                              operations drawn over the copy per frame
// Every picture is painted before the timed drags (one swing first), so the figures are the frames' own.
// Built with the SDL backend only.
#ifdef SPIDER_BENCH_SDL
#include "core/Card.h"
#include "core/Deck.h"
#include "host/Camera.h"
#include "host/Node.h"
#include "spider/SpiderCardEngine.h"
#include "support/OffscreenTable.h"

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

using Bench::OffscreenTable;
using Bench::Percentile;

// The top card of the first column, where the pointer takes it (world units).
Host::Vec2 FirstTopCard(OffscreenTable& table)
{
    const auto& columns = table.Session().App().Game()->Engine().TableauCells();
    const Common::Card* top = columns.empty() ? nullptr : columns[0]->TopCard();
    const Host::Vec3 at = top ? top->GetNode().Position() : Host::Vec3{};
    return {at.x, at.y};
}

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
void SwingOnce(OffscreenTable& table, Swing* figures)
{
    const Host::Vec2 start = FirstTopCard(table);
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

void BM_DragFrames(benchmark::State& state)
{
    OffscreenTable table(int(state.range(0)), int(state.range(1)),
                         {"--seed", "7", "--set", "FirstLoad=false", "--set", "AutoHintOn=false"});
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
