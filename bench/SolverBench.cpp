// The solver on seeded random deals (the deal of each deal code seed), per suit count: the share proved
// winnable, proved not winnable and left unknown within budgets of 0.1 s, 1 s and 10 s, the median and
// 95th-percentile solve times, and positions searched per second.
//
// One solve per deal with the largest budget; a deal answered in t seconds counts as answered within every
// budget of at least t. Each search is timed on its own; SPIDER_SOLVER_THREADS runs that many at once
// (default 1, so that no search shares its core and the times are those of one core).
// SPIDER_SOLVER_DEALS sets the deals per suit count (default 50; the full run is 1000),
// SPIDER_SOLVER_FIRST_SEED the first seed (default 1, seeds follow on), and SPIDER_SOLVER_SECONDS the
// largest budget (default 10).
#include "solver/SpiderSolver.h"
#include "spider/DealCode.h"
#include "spider/SolverBridge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace Tindra;

namespace {

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::max(1, std::atoi(text)) : fallback;
}

double EnvDouble(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::max(0.01, std::atof(text)) : fallback;
}

void BM_SolveSeededDeals(benchmark::State& state)
{
    const auto mode = Common::SuitCountMode(state.range(0));
    const int deals = EnvInt("SPIDER_SOLVER_DEALS", 50);
    const double maxSeconds = EnvDouble("SPIDER_SOLVER_SECONDS", 10.0);
    const int threads = EnvInt("SPIDER_SOLVER_THREADS", 1);
    const int firstSeed = EnvInt("SPIDER_SOLVER_FIRST_SEED", 1);

    std::vector<Solver::SolveResult> results(static_cast<size_t>(deals));
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (int i = next++; i < deals; i = next++) {
                    const std::vector<int32_t> order = Spider::DealOrderFromSeed(uint32_t(firstSeed + i));
                    const Spider::SolverTable table = Spider::SolverTableOfDeal(order, mode, true);
                    Solver::SolveBudget budget;
                    budget.maxSeconds = maxSeconds;
                    budget.maxNodes = UINT64_MAX;
                    results[size_t(i)] = Solver::SpiderSolver().Solve(Solver::Position(table.snapshot), budget);
                }
            });
        for (std::thread& thread : pool)
            thread.join();
    }

    std::vector<double> seconds;
    double nodes = 0, searchSeconds = 0;
    for (const Solver::SolveResult& result : results) {
        seconds.push_back(result.seconds);
        nodes += double(result.nodes);
        searchSeconds += result.seconds;
    }
    std::sort(seconds.begin(), seconds.end());
    const auto share = [&](Solver::Verdict verdict, double within) {
        int count = 0;
        for (const Solver::SolveResult& result : results)
            count += result.verdict == verdict && result.seconds <= within;
        return double(count) / double(deals);
    };
    for (const double within : {0.1, 1.0, 10.0}) {
        if (within > maxSeconds * 1.0001)
            continue;
        const std::string suffix = within < 1 ? "_0.1s" : within < 10 ? "_1s" : "_10s";
        const double won = share(Solver::Verdict::Winnable, within);
        const double lost = share(Solver::Verdict::NotWinnable, within);
        state.counters["winnable" + suffix] = won;
        state.counters["notWinnable" + suffix] = lost;
        state.counters["unknown" + suffix] = 1.0 - won - lost;
    }
    state.counters["deals"] = deals;
    state.counters["medianSeconds"] = seconds[seconds.size() / 2];
    state.counters["p95Seconds"] = seconds[std::min(seconds.size() - 1, seconds.size() * 95 / 100)];
    state.counters["maxSeconds"] = seconds.back();
    state.counters["nodesPerSecond"] = searchSeconds > 0 ? nodes / searchSeconds : 0;
}

BENCHMARK(BM_SolveSeededDeals)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
