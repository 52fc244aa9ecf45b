#include "solver/SolverWorker.h"

#include <atomic>

namespace Tindra::Solver {

// What one search shares between the owner's thread and the worker: the cancel flag, and whether the
// owner still wants the answer when it arrives.
struct SolverWorker::Run
{
    std::atomic<bool> cancel{false};
    std::atomic<bool> wanted{true};
};

SolverWorker::SolverWorker(Poster post) : _post(std::move(post)) {}

SolverWorker::~SolverWorker()
{
    Cancel();
}

void SolverWorker::JoinThread()
{
    if (_thread.joinable())
        _thread.join();
}

void SolverWorker::Cancel()
{
    if (_run) {
        _run->wanted = false;
        _run->cancel = true;
    }
    // The search checks the flag every few hundred positions, so this wait is short.
    JoinThread();
    _run.reset();
    _busy = false;
}

void SolverWorker::Start(const Position& position, const SolveBudget& budget, Done done)
{
    Cancel();
    auto run = std::make_shared<Run>();
    _run = run;
    _busy = true;
    _thread = std::thread([this, run, position, budget, done = std::move(done), post = _post]() mutable {
        SolveResult result = SpiderSolver().Solve(position, budget, &run->cancel);
        post([this, run, done = std::move(done), result = std::move(result)] {
            // Runs on the owner's thread: the worker is alive exactly while the run is still wanted.
            if (!run->wanted)
                return;
            run->wanted = false;
            _busy = false;
            done(result);
        });
    });
}

} // namespace Tindra::Solver
