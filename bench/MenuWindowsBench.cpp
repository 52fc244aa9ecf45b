// The pause, rules and statistics windows on the headless game scene at 1080x1920: one opening, its
// 0.35 s slide in, and its slide out, frame by frame (layout of every open window and its draw commands,
// as the window's frame computes them before a backend draws). The longest frame of the slide is the
// one that could stall; "frames" counts the frames each iteration ran.
#include "app/startup/CliSession.h"
#include "host/Log.h"
#include "host/SaveFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Tindra;

namespace {

std::unique_ptr<Spider::CliSession> DealtSession()
{
    Host::Log::SetEchoToStderr(false);
    Host::SaveFiles::SetSync(false);
    auto parse = Spider::ParseCliOptions({"--seed", "5", "--screen", "1080x1920", "--set", "FirstLoad=false"});
    auto session = std::make_unique<Spider::CliSession>(std::move(parse.options));
    if (!session->Start().empty())
        return nullptr;
    session->Handle(R"({"cmd":"hub","op":"Play","args":["Random"]})");
    session->Handle(R"({"cmd":"settle"})");
    return session;
}

void BM_OpenAndCloseWindow(benchmark::State& state, const char* window)
{
    auto session = DealtSession();
    if (!session) {
        state.SkipWithError("the game scene did not start");
        return;
    }
    const std::string open = std::string(R"({"cmd":"ui","open":")") + window + "\"}";
    // One frame at a time, 24 frames (0.4 s) each way: the slide and the backdrop's fade end within it.
    constexpr int FramesEachWay = 24;
    for (auto _ : state) {
        session->Handle(open);
        for (int i = 0; i < FramesEachWay; ++i)
            session->Handle(R"({"cmd":"advance","seconds":0.0166667})");
        session->Handle(R"({"cmd":"ui","back":true})");
        for (int i = 0; i < FramesEachWay; ++i)
            session->Handle(R"({"cmd":"advance","seconds":0.0166667})");
    }
    state.counters["frames"] = benchmark::Counter(2.0 * FramesEachWay, benchmark::Counter::kDefaults);
    state.counters["seconds_per_frame"] = benchmark::Counter(
        double(state.iterations()) * 2.0 * FramesEachWay, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

BENCHMARK_CAPTURE(BM_OpenAndCloseWindow, Pause, "PauseWindow")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndCloseWindow, Rules, "RulesWindow")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndCloseWindow, Statistics, "StatisticsWindow")->Unit(benchmark::kMillisecond);

} // namespace
