#pragma once
// Hands work from worker threads to the main thread: Post from any thread, drained once per frame (phase 3,
// before the components) on the main thread.
#include <functional>

namespace Tindra::Host {

class MainThreadDispatcher
{
public:
    static void Post(std::function<void()> work); // thread-safe
    static int Drain();                           // main thread; runs what was posted, returns how many
    static int Pending();
    static void Clear(); // drops what was posted and not yet run (a fresh app)

    // Called on the posting thread after every Post, so that a main loop asleep in its event wait wakes
    // for the work (the window backend pushes an event; that is safe from any thread). Null: none.
    static void SetPostListener(void (*listener)());
};

} // namespace Tindra::Host
