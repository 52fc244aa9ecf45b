#pragma once
// The frame, in this order:
//   1 advance the clock (unscaled delta; scaled = × time scale)
//   2 collect input (the backend)
//   3 drain the main-thread dispatcher, then per-frame components in registration order
//   4 resume routines whose wait is over
//   5 advance tweens (scaled and unscaled)
//   6 UI layout, then render (the backend; SDL renders only when the scene changed)
//   7 resume end-of-frame routines
#include <functional>
#include <optional>
#include <string>

namespace Tindra::Host {

// Something that runs once per frame in phase 3 (touch input, back key, game timer, camera fit ...).
class IFrameComponent
{
public:
    virtual ~IFrameComponent() = default;
    virtual void Update() = 0;
};

// What a backend does around the game's phases.
class IBackend
{
public:
    virtual ~IBackend() = default;
    virtual void CollectInput() = 0;  // phase 2
    virtual void Render() = 0;        // phase 6, after the layout hooks
    virtual bool QuitRequested() const = 0;
    // A picture a coming scene will show, at its drawn size in world units and the pixels per unit it
    // will be seen at, drawn sliced or not: a backend that draws pictures may paint it ahead, off the
    // main thread. A guess that turns out wrong costs only the work; headless backends ignore it.
    virtual void PrepaintPicture(const std::string& pictureId, float widthUnits, float heightUnits, float pixelsPerUnit,
                                 bool sliced)
    {
        (void)pictureId, (void)widthUnits, (void)heightUnits, (void)pixelsPerUnit, (void)sliced;
    }
};

class FrameLoop
{
public:
    // Registration keeps order; a component removed during a frame is skipped from then on.
    static void Register(IFrameComponent* component);
    static void Unregister(IFrameComponent* component);
    static int AddLayoutHook(std::function<void()> hook); // phase 6, before Render
    static void RemoveLayoutHook(int id);

    static void SetBackend(IBackend* backend); // null: no input, no rendering (plain headless)
    static IBackend* Backend();

    // Runs one whole frame of `unscaledDeltaSeconds` real time.
    static void Step(float unscaledDeltaSeconds);

    // Whether anything will change without input: running tweens, queued dispatcher work, routines
    // waiting on frames or predicates, or a timed wait that is already due. The SDL loop sleeps when false,
    // until NextWakeUnscaledTime (nullopt: until the next event).
    static bool IsBusy();
    static std::optional<double> NextWakeUnscaledTime();

    // A per-frame component's next deadline (the game clock's next whole second, the idle-hint moment),
    // so that the idle loop wakes for it instead of polling. A request holds for the frame in which it is
    // made and is dropped when the next frame starts: components that still wait ask again each frame.
    static void RequestWakeAt(double unscaledTime);
    // The same for a moment of game time; nothing is requested while game time stands still.
    static void RequestWakeAtGameTime(double gameTime);

    // Requests the loop to stop at the end of the current frame (the asset check's failure path).
    static void RequestQuit(std::string reason);
    static bool QuitRequestedByGame();
    static const std::string& QuitReason();

    // The frame rate the game asks of the host (the window loop's pacing); headless stepping ignores it.
    static void SetTargetFrameRate(int framesPerSecond) { TargetFrameRateStorage() = framesPerSecond; }
    static int TargetFrameRate() { return TargetFrameRateStorage(); }

    // Drops components, hooks, routines, tweens, queued dispatcher work and the quit request; resets the
    // clock, the input and the main camera (fresh app). The backend stays installed.
    static void ResetAll();

private:
    static int& TargetFrameRateStorage()
    {
        static int framesPerSecond = 60;
        return framesPerSecond;
    }
};

} // namespace Tindra::Host
