#pragma once
// Routines: C++20 coroutines that resume after a wait, driven by the frame loop.
//
//   Routine DealRoutine() { co_await WaitSeconds(0.45f); ... co_await OtherRoutine(); }
//   _dealRoutine = StartRoutine(DealRoutine());       // inside a RoutineOwner
//
// Starting a routine runs it synchronously up to its first wait. Awaiting a Routine object runs it as a
// child of the current one (stopping the parent stops the child). Every started routine belongs to an
// owner; destroying the owner stops its routines, so a coroutine frame never outlives what it captured.
// A stopped routine never resumes. Main thread only.
//
// Timing: a wait that begins in frame N ends at the earliest in the routine phase of frame N+1 (so
// WaitSeconds(0) lasts one frame); EndOfFrame ends in phase 7 of the frame it was awaited in, unless it
// was awaited in phase 7. A routine stopped while its own code runs (it stops itself, its owner's
// routines, or destroys its owner) runs on to its next co_await and is dropped there: after destroying
// its owner it must not touch the owner again.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <optional>

namespace Tindra::Host {

class RoutineOwner;
struct RoutineState; // scheduler bookkeeping, defined in Routine.cpp

// The coroutine return type. Move-only; owns the frame until it is started or awaited.
class Routine
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() { Handle h = _handle; _handle = {}; return h; }
    bool Valid() const { return static_cast<bool>(_handle); }

    // co_await on a Routine runs it as a child of the awaiting routine. Control passes to the child by
    // symmetric transfer, so a child that ends without waiting hands straight back to its parent.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting);
    void await_resume() const noexcept {}

    struct promise_type
    {
        RoutineState* state = nullptr;              // set when started or awaited
        std::coroutine_handle<> continuation = {};  // the parent, when run as a child
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

private:
    Handle _handle;
};

// Weak, generation-checked reference to a started routine; safe to use after the routine ended.
class RoutineHandle
{
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // Stops the routine (and its children); a no-op when it already ended.
    void Stop();

    // co_await handle waits until that routine has ended (or been stopped); polled in the routine phase.
    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume() const noexcept {}

    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _generation; }
    RoutineHandle(uint32_t slot, uint32_t generation) : _slot(slot), _generation(generation) {}

private:
    uint32_t _slot = 0, _generation = 0; // generation 0 is never issued
};

// Base for anything that starts routines. Destroying it stops all of them.
class RoutineOwner
{
public:
    RoutineOwner() = default;
    RoutineOwner(const RoutineOwner&) = delete;
    RoutineOwner& operator=(const RoutineOwner&) = delete;
    virtual ~RoutineOwner();

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle); // stops it and clears the handle
    void StopAllRoutines();
    int RunningRoutineCount() const;
};

// Awaitables. Game-time waits follow the time scale; real-time waits do not.
struct WaitSeconds
{
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
struct WaitRealSeconds
{
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
// Resumes in the routine phase of the next frame.
struct NextFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
// Resumes at the end of the current frame (after tweens and rendering).
struct EndOfFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
// Polls once per frame in the routine phase; resumes on the first frame the predicate is false.
// Checked once immediately: a false predicate does not wait at all.
struct WaitWhile
{
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
struct WaitUntil
{
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Driven by the frame loop.
class RoutineScheduler
{
public:
    static void ResumeFrame();      // frame phase 4: timed waits that are over, next-frame waits, predicates
    static void ResumeEndOfFrame(); // frame phase 7
    static int RunningCount();
    // Earliest moment (Time::UnscaledTimeSinceStart scale) at which a waiting routine may resume;
    // nullopt when nothing waits on time. A routine waiting on a frame or a predicate counts as "now".
    static std::optional<double> NextWakeUnscaledTime();
    static void StopAll(); // every routine of every owner (app teardown)
};

} // namespace Tindra::Host
