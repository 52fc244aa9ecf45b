// Routine scheduler costs. The figure that matters: one frame resuming 1,000 waiting routines has to
// stay far below a frame budget (target: well under 50 µs), since deals and flights start one routine
// per card.
#include "host/Clock.h"
#include "host/FrameLoop.h"
#include "host/Routine.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Tindra::Host;

struct Owner : RoutineOwner
{
};

Routine EveryFrame(long long& resumes)
{
    for (;;) {
        co_await NextFrame();
        ++resumes;
    }
}

Routine EveryGameTick(long long& resumes)
{
    for (;;) {
        co_await WaitSeconds(0);
        ++resumes;
    }
}

Routine Sleeper()
{
    co_await WaitSeconds(1e9f);
}

Routine Short()
{
    co_await NextFrame();
}

template <typename Make> void ResumeAll(benchmark::State& state, Make make)
{
    FrameLoop::ResetAll();
    const int count = static_cast<int>(state.range(0));
    long long resumes = 0;
    {
        Owner owner;
        for (int i = 0; i < count; ++i)
            owner.StartRoutine(make(resumes));
        for (auto _ : state) {
            Time::Advance(1.f / 60.f);
            RoutineScheduler::ResumeFrame();
        }
    }
    if (resumes != static_cast<long long>(state.iterations()) * count)
        state.SkipWithError("not every routine resumed");
    state.SetItemsProcessed(resumes);
    FrameLoop::ResetAll();
}

// Frame phase 4 alone, every routine due.
void BM_ResumeNextFrame(benchmark::State& state)
{
    ResumeAll(state, [](long long& r) { return EveryFrame(r); });
}
BENCHMARK(BM_ResumeNextFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ResumeTimedWait(benchmark::State& state)
{
    ResumeAll(state, [](long long& r) { return EveryGameTick(r); });
}
BENCHMARK(BM_ResumeTimedWait)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole frame (all seven phases, no backend) with the routines due.
void BM_WholeFrameWithRoutines(benchmark::State& state)
{
    FrameLoop::ResetAll();
    long long resumes = 0;
    {
        Owner owner;
        for (int i = 0; i < state.range(0); ++i)
            owner.StartRoutine(EveryFrame(resumes));
        for (auto _ : state)
            FrameLoop::Step(1.f / 60.f);
    }
    state.SetItemsProcessed(resumes);
    FrameLoop::ResetAll();
}
BENCHMARK(BM_WholeFrameWithRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The idle table: routines parked on long waits, checked every frame and not resumed.
void BM_FrameWithSleepingRoutines(benchmark::State& state)
{
    FrameLoop::ResetAll();
    {
        Owner owner;
        for (int i = 0; i < state.range(0); ++i)
            owner.StartRoutine(Sleeper());
        for (auto _ : state) {
            Time::Advance(1.f / 60.f);
            RoutineScheduler::ResumeFrame();
        }
    }
    FrameLoop::ResetAll();
}
BENCHMARK(BM_FrameWithSleepingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Starting and stopping: one deal starts a routine per card and the owner stops them all.
void BM_StartAndStop(benchmark::State& state)
{
    FrameLoop::ResetAll();
    Owner owner;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            owner.StartRoutine(Short());
        owner.StopAllRoutines();
    }
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * state.range(0));
    FrameLoop::ResetAll();
}
BENCHMARK(BM_StartAndStop)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
