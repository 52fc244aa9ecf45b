/*
 * Runs each piece of work on a thread of its own and keeps the thread objects in one mutex-guarded
 * list until JoinAll() collects them.
 */
#include "platform/WorkerTasks.h"

#include "host/Log.h"

#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tindra::Common {

namespace {

struct Threads
{
    std::mutex mutex;
    std::vector<std::thread> running;
};

// Never destroyed: a thread that is still running at process exit must not meet a destroyed list.
Threads& State()
{
    static Threads* threads = new Threads;
    return *threads;
}

} // namespace

void WorkerTasks::Run(std::function<void()> work)
{
    if (!work)
        return;
    std::thread thread([work = std::move(work)] {
        // An exception that left the thread function would terminate the whole process.
        try {
            work();
        } catch (const std::exception& e) {
            Host::Log::Error(std::string("a worker task failed: ") + e.what());
        } catch (...) {
            Host::Log::Error("a worker task failed");
        }
    });
    Threads& state = State();
    std::lock_guard lock(state.mutex);
    state.running.push_back(std::move(thread));
}

void WorkerTasks::JoinAll()
{
    Threads& state = State();
    std::vector<std::thread> joining;
    {
        std::lock_guard lock(state.mutex);
        // The list is emptied under the lock but joined outside it, so a task that calls Run()
        // meanwhile does not deadlock; its new thread waits for the next JoinAll().
        joining.swap(state.running);
    }
    for (std::thread& thread : joining)
        if (thread.joinable())
            thread.join();
}

int WorkerTasks::Pending()
{
    Threads& state = State();
    std::lock_guard lock(state.mutex);
    return int(state.running.size());
}

} // namespace Tindra::Common
