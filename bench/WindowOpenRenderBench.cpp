// Every registered window opened over the dealt table at 1080x1920 and drawn by SDL's software renderer
// into an offscreen surface (support/OffscreenTable.h), as the window build draws a frame. Per window:
//   <Name>_first_ms       the frame on which the open was asked for (the first frame of its tween)
//   <Name>_slide_p50_ms   the median frame of the slide in and out
//   <Name>_slide_max_ms   the longest frame of the slide, the one that could stall
//   <Name>_pictures_painted, <Name>_lines_rasterised   per open and close, the first one included
// HudWindow stands for the table with the HUD alone. The second benchmark runs the HUD for whole seconds
// while its time counter ticks and counts the text lines the renderer rasterised per counter change.
// Built with the SDL backend only.
#ifdef SPIDER_BENCH_SDL
#include "support/OffscreenTable.h"
#include "ui/UIWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tindra;

namespace {

constexpr int Width = 1080, Height = 1920;
using Bench::OffscreenTable;
using Bench::Percentile;

const std::vector<std::string> Options = {"--seed", "5", "--set", "FirstLoad=false"};

struct Figures
{
    std::vector<double> first, slide;
    uint64_t pictures = 0, lines = 0; // painted and rasterised from the open to the end of the close
};

// At most this many frames each way: a tween that never ends still ends the iteration.
constexpr int MaxSlideFrames = 120;

void BM_OpenEveryWindow(benchmark::State& state)
{
    OffscreenTable table(Width, Height, Options);
    if (!table.Ready()) {
        state.SkipWithError("no software renderer, or the game scene did not start");
        return;
    }
    std::vector<std::string> names;
    for (const UI::UIWindow* w : table.Windows().Windows())
        names.push_back(w->Name());
    std::map<std::string, Figures> figures;
    std::vector<std::string> refused;
    for (auto _ : state) {
        for (const std::string& name : names) {
            Figures& f = figures[name];
            if (name == "HudWindow") {
                // The HUD is the table's own window: its figures are those of the table at rest.
                for (int i = 0; i < 24; ++i)
                    (i == 0 ? f.first : f.slide).push_back(table.Step());
                continue;
            }
            const std::string open = R"({"cmd":"ui","open":")" + name + "\"}";
            const uint64_t picturesBefore = table.Renderer().PicturesPainted();
            const uint64_t linesBefore = table.Renderer().TextLinesRasterised();
            const auto start = std::chrono::steady_clock::now();
            const std::string answer = table.Session().Handle(open);
            if (answer.find("\"ok\":true") == std::string::npos) {
                if (std::find(refused.begin(), refused.end(), name) == refused.end())
                    refused.push_back(name);
                continue;
            }
            f.first.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() +
                              table.Step());
            const UI::UIWindow* window = table.Windows().FindWindow(name);
            for (int i = 0; i < MaxSlideFrames && window && window->IsOpening(); ++i)
                f.slide.push_back(table.Step());
            f.slide.push_back(table.Step(R"({"cmd":"ui","back":true})"));
            for (int i = 0; i < MaxSlideFrames && window && (window->IsClosing() || window->IsOpened()); ++i)
                f.slide.push_back(table.Step());
            f.pictures += table.Renderer().PicturesPainted() - picturesBefore;
            f.lines += table.Renderer().TextLinesRasterised() - linesBefore;
            // The backdrop's fade and whatever the close started end before the next window opens.
            table.Session().Handle(R"({"cmd":"settle"})");
            table.Step();
        }
    }
    for (const auto& [name, f] : figures) {
        if (f.first.empty())
            continue;
        double sum = 0;
        for (double s : f.first)
            sum += s;
        state.counters[name + "_first_ms"] = 1000.0 * sum / double(f.first.size());
        state.counters[name + "_slide_p50_ms"] = 1000.0 * Percentile(f.slide, 0.5);
        state.counters[name + "_slide_max_ms"] = 1000.0 * Percentile(f.slide, 1.0);
        // Per open and close: after the first one these should be none (everything is cached).
        state.counters[name + "_pictures_painted"] = double(f.pictures) / double(state.iterations());
        state.counters[name + "_lines_rasterised"] = double(f.lines) / double(state.iterations());
    }
    std::string label = std::to_string(names.size()) + " windows";
    if (!refused.empty()) {
        label += "; would not open here:";
        for (const std::string& n : refused)
            label += " " + n;
    }
    state.SetLabel(label);
}

BENCHMARK(BM_OpenEveryWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HudTimeTicking(benchmark::State& state)
{
    OffscreenTable table(Width, Height, Options);
    if (!table.Ready()) {
        state.SkipWithError("no software renderer, or the game scene did not start");
        return;
    }
    // The game's clock runs from the first move: make one, then let the time counter tick once a second.
    table.Session().Handle(R"({"cmd":"hub","op":"Hint"})");
    table.Session().Handle(R"({"cmd":"settle"})");
    for (int i = 0; i < 60; ++i)
        table.Step();
    uint64_t seconds = 0, lines = 0, pictures = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        const uint64_t linesBefore = table.Renderer().TextLinesRasterised();
        const uint64_t picturesBefore = table.Renderer().PicturesPainted();
        for (int i = 0; i < 60; ++i)
            frames.push_back(table.Step());
        lines += table.Renderer().TextLinesRasterised() - linesBefore;
        pictures += table.Renderer().PicturesPainted() - picturesBefore;
        ++seconds;
    }
    state.counters["text_lines_rasterised_per_second"] = double(lines) / double(std::max<uint64_t>(1, seconds));
    state.counters["pictures_painted_per_second"] = double(pictures) / double(std::max<uint64_t>(1, seconds));
    state.counters["frame_p50_ms"] = 1000.0 * Percentile(frames, 0.5);
    state.counters["frame_max_ms"] = 1000.0 * Percentile(frames, 1.0);
}

BENCHMARK(BM_HudTimeTicking)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
#endif
