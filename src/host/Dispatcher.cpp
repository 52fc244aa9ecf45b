/*
 * Carries closures from posting threads to the draining thread, in posting order, through one
 * mutex-guarded queue. Draining and clearing both swap the queue into a local vector, so closures
 * run and are dropped with the lock released.
 */
#include "host/Dispatcher.h"

#include "host/Log.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tindra::Host {

namespace {

struct Queue
{
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};

// Never destroyed: a worker thread may still post while the process exits.
Queue& Q()
{
    static Queue* queue = new Queue;
    return *queue;
}

std::atomic<void (*)()> postListener{nullptr};

} // namespace

void MainThreadDispatcher::Post(std::function<void()> work)
{
    if (!work)
        return;
    auto& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.work.push_back(std::move(work));
    }
    // Called after the lock is released, so a listener may use the dispatcher itself; the single
    // load keeps the tested pointer the one called.
    if (auto listener = postListener.load())
        listener();
}

void MainThreadDispatcher::SetPostListener(void (*listener)())
{
    postListener.store(listener);
}

int MainThreadDispatcher::Drain()
{
    auto& q = Q();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.work);
    }
    // Runs outside the lock: the work may post more (that runs next frame).
    for (auto& work : batch) {
        // Caught per item, so one failure does not lose the rest; the returned count still
        // includes it.
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Dispatched work threw and was skipped: ") + e.what());
        } catch (...) {
            Log::Error("Dispatched work threw and was skipped");
        }
    }
    return static_cast<int>(batch.size());
}

int MainThreadDispatcher::Pending()
{
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return static_cast<int>(q.work.size());
}

void MainThreadDispatcher::Clear()
{
    // Declared outside the locked scope: destroying a closure's captures may post again, which
    // would deadlock under the mutex.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(Q().mutex);
        dropped.swap(Q().work);
    }
}

} // namespace Tindra::Host
