#include "host/FrameLoop.h"

#include "host/Camera.h"
#include "host/Clock.h"
#include "host/Dispatcher.h"
#include "host/Input.h"
#include "host/UiLayer.h"
#include "host/Log.h"
#include "host/Routine.h"
#include "host/Tween.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace Tindra::Host {

namespace {

struct LayoutHook
{
    int id;
    std::function<void()> hook;
    bool removed = false;
};

struct LoopState
{
    // A component removed while phase 3 runs leaves a null behind, compacted after the pass, so the
    // indexes of the pass stay valid.
    std::vector<IFrameComponent*> components;
    bool inComponents = false;
    std::vector<LayoutHook> hooks;
    bool inHooks = false;
    int nextHookId = 1;
    IBackend* backend = nullptr;
    bool quit = false;
    std::string quitReason;
    std::optional<double> requestedWake; // the earliest RequestWakeAt of the current frame
};

LoopState& L()
{
    static LoopState* state = new LoopState;
    return *state;
}

// Nothing throws across the frame loop: a failing step is logged and the frame goes on.
template <typename F> void Guarded(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " threw and was skipped: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " threw and was skipped");
    }
}

void RunComponents()
{
    auto& l = L();
    l.inComponents = true;
    // Components registered during the pass first run next frame.
    const size_t count = l.components.size();
    for (size_t i = 0; i < count; ++i) {
        IFrameComponent* c = l.components[i];
        if (c)
            Guarded("A frame component", [c] { c->Update(); });
    }
    l.inComponents = false;
    std::erase(l.components, nullptr);
}

void RunLayoutHooks()
{
    auto& l = L();
    l.inHooks = true;
    const size_t count = l.hooks.size();
    for (size_t i = 0; i < count; ++i) {
        // By index and re-read each time: a hook may add hooks (the vector may grow).
        if (l.hooks[i].removed || !l.hooks[i].hook)
            continue;
        Guarded("A layout hook", [i, &l] { l.hooks[i].hook(); });
    }
    l.inHooks = false;
    std::erase_if(l.hooks, [](const LayoutHook& h) { return h.removed; });
}

} // namespace

void FrameLoop::Register(IFrameComponent* component)
{
    auto& c = L().components;
    if (!component || std::find(c.begin(), c.end(), component) != c.end())
        return;
    c.push_back(component);
}

void FrameLoop::Unregister(IFrameComponent* component)
{
    auto& l = L();
    auto it = std::find(l.components.begin(), l.components.end(), component);
    if (it == l.components.end() || !component)
        return;
    if (l.inComponents)
        *it = nullptr;
    else
        l.components.erase(it);
}

int FrameLoop::AddLayoutHook(std::function<void()> hook)
{
    auto& l = L();
    const int id = l.nextHookId++;
    l.hooks.push_back({id, std::move(hook)});
    return id;
}

void FrameLoop::RemoveLayoutHook(int id)
{
    auto& l = L();
    auto it = std::find_if(l.hooks.begin(), l.hooks.end(), [id](const LayoutHook& h) { return h.id == id; });
    if (it == l.hooks.end())
        return;
    // A hook may remove itself while it runs: keep its function alive until the pass is over.
    if (l.inHooks)
        it->removed = true;
    else
        l.hooks.erase(it);
}

void FrameLoop::SetBackend(IBackend* backend)
{
    L().backend = backend;
}

IBackend* FrameLoop::Backend()
{
    return L().backend;
}

void FrameLoop::Step(float unscaledDeltaSeconds)
{
    auto& l = L();
    l.requestedWake.reset();
    // 1
    Time::Advance(unscaledDeltaSeconds);
    // 2
    Input::BeginFrame();
    if (l.backend)
        Guarded("Collecting input", [&l] { l.backend->CollectInput(); });
    // 3
    MainThreadDispatcher::Drain();
    RunComponents();
    // 4
    RoutineScheduler::ResumeFrame();
    // 5
    Guarded("Updating tweens", [] { Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
    // 6
    RunLayoutHooks();
    if (l.backend)
        Guarded("Rendering", [&l] { l.backend->Render(); });
    // 7
    RoutineScheduler::ResumeEndOfFrame();
}

bool FrameLoop::IsBusy()
{
    const auto wake = NextWakeUnscaledTime();
    return wake && *wake <= Time::UnscaledTimeSinceStart();
}

std::optional<double> FrameLoop::NextWakeUnscaledTime()
{
    const double now = Time::UnscaledTimeSinceStart();
    if (Tweens::PlayingCount() > 0)
        return now; // paused tweens change nothing
    if (MainThreadDispatcher::Pending() > 0)
        return now;
    std::optional<double> wake = RoutineScheduler::NextWakeUnscaledTime();
    if (const auto& requested = L().requestedWake; requested && (!wake || *requested < *wake))
        wake = std::max(*requested, now);
    return wake;
}

void FrameLoop::RequestWakeAt(double unscaledTime)
{
    auto& requested = L().requestedWake;
    if (!requested || unscaledTime < *requested)
        requested = unscaledTime;
}

void FrameLoop::RequestWakeAtGameTime(double gameTime)
{
    if (Time::TimeScale() <= 0)
        return; // only input can make game time move again
    const double ahead = std::max(0.0, gameTime - Time::TimeSinceStart()) / Time::TimeScale();
    RequestWakeAt(Time::UnscaledTimeSinceStart() + ahead);
}

void FrameLoop::RequestQuit(std::string reason)
{
    auto& l = L();
    if (l.quit)
        return; // the first reason is the one worth reporting
    l.quit = true;
    l.quitReason = std::move(reason);
    Log::Info("Quit requested: " + l.quitReason);
}

bool FrameLoop::QuitRequestedByGame()
{
    return L().quit;
}

const std::string& FrameLoop::QuitReason()
{
    return L().quitReason;
}

void FrameLoop::ResetAll()
{
    auto& l = L();
    // Also safe from inside a frame (a component that relaunches the app): the passes skip what is gone.
    if (l.inComponents)
        std::fill(l.components.begin(), l.components.end(), nullptr);
    else
        l.components.clear();
    if (l.inHooks)
        for (auto& h : l.hooks)
            h.removed = true;
    else
        l.hooks.clear();
    // Routines first: their frames may own nodes whose tweens are killed as they go.
    RoutineScheduler::StopAll();
    Tweens::Clear(); // silently: the callbacks of the old app's tweens point into the old app
    MainThreadDispatcher::Clear();
    Time::Reset();
    Input::Reset();
    UiLayer::Reset();
    Camera::Main() = Camera{};
    l.quit = false;
    l.quitReason.clear();
    l.requestedWake.reset();
}

} // namespace Tindra::Host
