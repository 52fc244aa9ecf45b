// The routine scheduler.
//
// Every started routine owns one slot of a pool (slot + generation, so handles stay weak). Child routines
// awaited with co_await share their root's slot: the scheduler only ever resumes the innermost waiting
// frame (the "leaf"), and destroying the root frame destroys the children it is awaiting, because each
// child's Routine object is a temporary inside its parent's frame.
//
// Frames are destroyed only while suspended. A routine stopped while it runs (by itself, by something it
// calls, or because its owner went away under it) is marked and dropped when it next suspends; it is
// never resumed again.
#include "host/Routine.h"

#include "host/Clock.h"
#include "host/Log.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tindra::Host {

namespace {

enum class WaitKind : uint8_t
{
    None,
    GameSeconds,
    RealSeconds,
    NextFrame,
    EndOfFrame,
    Predicate,
    Routine
};

// Accumulated frame times are sums of float steps; without a little slack a 0.5 s wait at 1/60 s frames
// could end one frame late because 30 steps add up to 0.49999997.
constexpr double TimeSlackSeconds = 1e-6;

} // namespace

struct RoutineState
{
    Routine::Handle root;
    std::coroutine_handle<> leaf; // the frame to resume: the root or its innermost awaited child
    RoutineOwner* owner = nullptr;
    uint32_t ownerIndex = 0; // position in the owner's slot list, for constant-time removal
    uint32_t slot = 0;
    uint32_t generation = 1;
    bool live = false;
    bool running = false;  // its code is on the call stack right now
    bool stopped = false;  // must not resume; dropped when it is next suspended
    bool finished = false; // the root returned
    WaitKind wait = WaitKind::None;
    bool resumeWhen = false; // WaitWhile resumes on false, WaitUntil on true
    long long sinceFrame = 0;
    double until = 0;
    const std::function<bool()>* predicate = nullptr; // lives in the awaiter, inside the suspended frame
    RoutineHandle awaited;
};

namespace {

struct Entry
{
    uint32_t slot, generation;
};

struct Registry
{
    std::vector<std::unique_ptr<RoutineState>> states; // unique_ptr: promises keep RoutineState* across growth
    std::vector<uint32_t> freeSlots;
    std::vector<Entry> frameWaiters, endWaiters, scratch;
    std::unordered_map<const RoutineOwner*, std::vector<uint32_t>> owned;
    RoutineState* current = nullptr; // the routine whose code is running
    int live = 0;
};

// Never destroyed: owners that outlive main (scene singletons) still unregister safely at exit.
Registry& Reg()
{
    static Registry* registry = new Registry;
    return *registry;
}

RoutineState* Lookup(uint32_t slot, uint32_t generation)
{
    auto& r = Reg();
    if (slot >= r.states.size())
        return nullptr;
    RoutineState* s = r.states[slot].get();
    return s->live && s->generation == generation ? s : nullptr;
}

RoutineState& Acquire(RoutineOwner* owner, Routine::Handle root)
{
    auto& r = Reg();
    uint32_t slot;
    if (!r.freeSlots.empty()) {
        slot = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(r.states.size());
        r.states.push_back(std::make_unique<RoutineState>());
        r.states.back()->slot = slot;
    }
    RoutineState& s = *r.states[slot];
    s.root = root;
    s.leaf = root;
    s.owner = owner;
    s.live = true;
    s.running = s.stopped = s.finished = false;
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    root.promise().state = &s;
    auto& slots = r.owned[owner];
    s.ownerIndex = static_cast<uint32_t>(slots.size());
    slots.push_back(slot);
    ++r.live;
    return s;
}

void ForgetOwner(RoutineState& s)
{
    if (!s.owner)
        return;
    auto& owned = Reg().owned;
    auto it = owned.find(s.owner);
    if (it != owned.end()) {
        auto& slots = it->second;
        assert(s.ownerIndex < slots.size() && slots[s.ownerIndex] == s.slot);
        const uint32_t moved = slots.back();
        slots[s.ownerIndex] = moved;
        Reg().states[moved]->ownerIndex = s.ownerIndex;
        slots.pop_back();
        if (slots.empty())
            owned.erase(it);
    }
    s.owner = nullptr;
}

// Frees the slot first and destroys the frame last: the frame's destructors may start or stop routines.
void Release(RoutineState& s)
{
    auto& r = Reg();
    Routine::Handle root = s.root;
    s.root = {};
    s.leaf = {};
    s.live = false;
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    s.awaited = {};
    ForgetOwner(s);
    if (++s.generation == 0)
        s.generation = 1;
    r.freeSlots.push_back(s.slot);
    --r.live;
    if (root)
        root.destroy();
}

void StopState(RoutineState& s)
{
    if (!s.live || s.stopped)
        return;
    s.stopped = true;
    if (!s.running)
        Release(s);
}

void Resume(RoutineState& s, std::coroutine_handle<> frame)
{
    auto& r = Reg();
    s.leaf = {};
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    RoutineState* previous = r.current;
    r.current = &s;
    s.running = true;
    frame.resume(); // never throws: the promise turns exceptions into a stop
    s.running = false;
    r.current = previous;
    if (s.stopped || s.finished)
        Release(s);
}

// The routine that is about to suspend, or null when it was stopped (it then stays suspended until
// whoever resumed it drops it).
RoutineState* Suspending(std::coroutine_handle<> h)
{
    RoutineState* s = Reg().current;
    assert(s && "co_await a routine wait only inside a Routine started with StartRoutine");
    if (!s || s->stopped)
        return nullptr;
    s->leaf = h;
    s->sinceFrame = Time::FrameCount();
    return s;
}

void Wait(RoutineState& s, WaitKind kind, std::vector<Entry>& list)
{
    s.wait = kind;
    list.push_back({s.slot, s.generation});
}

std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

bool IsReady(RoutineState& s)
{
    // A wait that began in this frame (a routine started by a component, or one that just resumed)
    // always lasts until a later frame.
    if (Time::FrameCount() <= s.sinceFrame)
        return false;
    switch (s.wait) {
    case WaitKind::GameSeconds:
        return Time::TimeSinceStart() + TimeSlackSeconds >= s.until;
    case WaitKind::RealSeconds:
        return Time::UnscaledTimeSinceStart() + TimeSlackSeconds >= s.until;
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Routine:
        return !s.awaited.IsRunning();
    case WaitKind::Predicate:
        try {
            return (*s.predicate)() == s.resumeWhen;
        } catch (...) {
            Log::Error("Routine stopped: its wait predicate threw: " + CurrentExceptionText());
            StopState(s);
            return false;
        }
    case WaitKind::None:
    case WaitKind::EndOfFrame:
        break;
    }
    return false;
}

void ResumeList(std::vector<Entry>& list, bool endOfFrame)
{
    auto& r = Reg();
    // Waits registered while the list is being worked through go into the fresh list: they are for a
    // later frame (or a later end of frame).
    std::vector<Entry> pending;
    pending.swap(r.scratch);
    pending.swap(list);
    for (size_t i = 0; i < pending.size(); ++i) {
        const Entry e = pending[i];
        RoutineState* s = Lookup(e.slot, e.generation);
        if (!s || s->stopped || s->wait == WaitKind::None)
            continue;
        if (!endOfFrame && !IsReady(*s)) {
            if (s->live && !s->stopped)
                list.push_back(e);
            continue;
        }
        Resume(*s, s->leaf);
    }
    pending.clear();
    if (r.scratch.capacity() < pending.capacity())
        r.scratch.swap(pending); // keep the bigger buffer
}

} // namespace

// ---- Routine -------------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (_handle)
            _handle.destroy();
        _handle = other._handle;
        other._handle = {};
    }
    return *this;
}

Routine::~Routine()
{
    if (_handle)
        _handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> awaiting)
{
    RoutineState* s = Suspending(awaiting);
    if (!s)
        return std::noop_coroutine();
    _handle.promise().state = s;
    _handle.promise().continuation = awaiting;
    return _handle;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept
{
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.state && p.state->stopped)
            return std::noop_coroutine();
        return p.continuation;
    }
    if (p.state)
        p.state->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception()
{
    Log::Error("Routine stopped by an unhandled exception: " + CurrentExceptionText());
    if (state)
        state->stopped = true;
}

// ---- RoutineHandle -------------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const
{
    const RoutineState* s = Lookup(_slot, _generation);
    return s && !s->stopped;
}

void RoutineHandle::Stop()
{
    if (RoutineState* s = Lookup(_slot, _generation))
        StopState(*s);
}

void RoutineHandle::await_suspend(std::coroutine_handle<> awaiting)
{
    if (RoutineState* s = Suspending(awaiting)) {
        s->awaited = *this;
        Wait(*s, WaitKind::Routine, Reg().frameWaiters);
    }
}

// ---- RoutineOwner --------------------------------------------------------------------------------------

RoutineOwner::~RoutineOwner()
{
    StopAllRoutines();
    // What is left was running when its owner went away; it no longer has one.
    auto& owned = Reg().owned;
    auto it = owned.find(this);
    if (it == owned.end())
        return;
    for (uint32_t slot : it->second)
        Reg().states[slot]->owner = nullptr;
    owned.erase(it);
}

RoutineHandle RoutineOwner::StartRoutine(Routine routine)
{
    Routine::Handle root = routine.Release();
    if (!root)
        return {};
    RoutineState& s = Acquire(this, root);
    RoutineHandle handle(s.slot, s.generation);
    Resume(s, root);
    return handle;
}

void RoutineOwner::StopRoutine(RoutineHandle& handle)
{
    handle.Stop();
    handle = {};
}

void RoutineOwner::StopAllRoutines()
{
    auto& r = Reg();
    auto it = r.owned.find(this);
    if (it == r.owned.end())
        return;
    std::vector<uint32_t> slots = it->second; // Release edits the owner's list
    for (uint32_t slot : slots) {
        RoutineState& s = *r.states[slot];
        if (s.live && s.owner == this)
            StopState(s);
    }
}

int RoutineOwner::RunningRoutineCount() const
{
    auto& r = Reg();
    auto it = r.owned.find(this);
    if (it == r.owned.end())
        return 0;
    int count = 0;
    for (uint32_t slot : it->second)
        count += r.states[slot]->stopped ? 0 : 1;
    return count;
}

// ---- Awaitables ----------------------------------------------------------------------------------------

void WaitSeconds::await_suspend(std::coroutine_handle<> h)
{
    if (RoutineState* s = Suspending(h)) {
        s->until = Time::TimeSinceStart() + std::max(0.f, seconds);
        Wait(*s, WaitKind::GameSeconds, Reg().frameWaiters);
    }
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<> h)
{
    if (RoutineState* s = Suspending(h)) {
        s->until = Time::UnscaledTimeSinceStart() + std::max(0.f, seconds);
        Wait(*s, WaitKind::RealSeconds, Reg().frameWaiters);
    }
}

void NextFrame::await_suspend(std::coroutine_handle<> h)
{
    if (RoutineState* s = Suspending(h))
        Wait(*s, WaitKind::NextFrame, Reg().frameWaiters);
}

void EndOfFrame::await_suspend(std::coroutine_handle<> h)
{
    if (RoutineState* s = Suspending(h))
        Wait(*s, WaitKind::EndOfFrame, Reg().endWaiters);
}

void WaitWhile::await_suspend(std::coroutine_handle<> h)
{
    if (RoutineState* s = Suspending(h)) {
        s->predicate = &predicate;
        s->resumeWhen = false;
        Wait(*s, WaitKind::Predicate, Reg().frameWaiters);
    }
}

void WaitUntil::await_suspend(std::coroutine_handle<> h)
{
    if (RoutineState* s = Suspending(h)) {
        s->predicate = &predicate;
        s->resumeWhen = true;
        Wait(*s, WaitKind::Predicate, Reg().frameWaiters);
    }
}

// ---- RoutineScheduler ----------------------------------------------------------------------------------

void RoutineScheduler::ResumeFrame()
{
    ResumeList(Reg().frameWaiters, false);
}

void RoutineScheduler::ResumeEndOfFrame()
{
    ResumeList(Reg().endWaiters, true);
}

int RoutineScheduler::RunningCount()
{
    return Reg().live;
}

std::optional<double> RoutineScheduler::NextWakeUnscaledTime()
{
    auto& r = Reg();
    const double now = Time::UnscaledTimeSinceStart();
    if (!r.endWaiters.empty()) {
        for (const Entry& e : r.endWaiters)
            if (Lookup(e.slot, e.generation))
                return now;
    }
    std::optional<double> best;
    for (const Entry& e : r.frameWaiters) {
        const RoutineState* s = Lookup(e.slot, e.generation);
        if (!s || s->stopped)
            continue;
        double at;
        switch (s->wait) {
        case WaitKind::RealSeconds:
            at = s->until;
            break;
        case WaitKind::GameSeconds:
            if (Time::TimeScale() <= 0)
                continue; // game time stands still: only input can change that
            at = now + std::max(0.0, s->until - Time::TimeSinceStart()) / Time::TimeScale();
            break;
        default:
            return now;
        }
        if (!best || at < *best)
            best = at;
    }
    return best;
}

void RoutineScheduler::StopAll()
{
    auto& r = Reg();
    // Destroying one frame may start another routine (a destructor that starts one): sweep until quiet.
    for (int pass = 0; pass < 8 && r.live > 0; ++pass) {
        for (size_t i = 0; i < r.states.size(); ++i)
            StopState(*r.states[i]);
        bool onlyRunning = true;
        for (const auto& s : r.states)
            if (s->live && !s->running)
                onlyRunning = false;
        if (onlyRunning)
            break;
    }
}

} // namespace Tindra::Host
