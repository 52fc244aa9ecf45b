#pragma once
// Runs one solver search at a time on a worker thread, so that a frame never waits for it. The answer is
// handed back through `post` (the host's main-thread dispatcher in the game), and only while this worker
// still wants it: a search cancelled, replaced by a newer one or outliving its worker never calls back.
// Start, Cancel and the destructor belong to the thread that owns the worker.
#include "solver/SpiderSolver.h"

#include <functional>
#include <memory>
#include <thread>

namespace Tindra::Solver {

class SolverWorker
{
  public:
    using Poster = std::function<void(std::function<void()>)>;
    using Done = std::function<void(const SolveResult&)>;

    explicit SolverWorker(Poster post);
    ~SolverWorker();
    SolverWorker(const SolverWorker&) = delete;
    SolverWorker& operator=(const SolverWorker&) = delete;

    // Cancels a search still running, then starts this one.
    void Start(const Position& position, const SolveBudget& budget, Done done);
    // The running search stops at its next check; its answer is dropped.
    void Cancel();
    // True from Start until the answer has been handed to `done` (or dropped by Cancel).
    bool IsBusy() const { return _busy; }

  private:
    struct Run;
    void JoinThread();

    Poster _post;
    std::shared_ptr<Run> _run;
    std::thread _thread;
    bool _busy = false;
};

} // namespace Tindra::Solver
