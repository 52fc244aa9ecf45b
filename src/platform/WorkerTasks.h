#pragma once
// Worker threads for the platform stand-ins whose real counterparts answer from a thread of their own (the
// consent answer, the asset check). The work must not touch game objects: it hands its result to the main
// thread through Host::MainThreadDispatcher. Threads are tracked so that the app joins them before it tears
// down, and so that a headless driver can join them before a frame and get the same frames on every run.
#include <functional>

namespace Tindra::Common {

class WorkerTasks
{
  public:
    // Starts `work` on a new thread. Thread-safe.
    static void Run(std::function<void()> work);
    // Waits for every thread started so far. Main thread; never from inside a task.
    static void JoinAll();
    // Tasks started and not yet joined.
    static int Pending();
};

} // namespace Tindra::Common
