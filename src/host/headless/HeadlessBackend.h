#pragma once
// The null backend: a fixed 1/60 s step, a scripted pointer in world units, sounds recorded, nothing drawn.
#include "host/FrameLoop.h"
#include "host/Math.h"

#include "host/Input.h"

#include <deque>
#include <string>

namespace Tindra::Host {

class HeadlessBackend : public IBackend
{
public:
    static constexpr float FrameSeconds = 1.f / 60.f;

    void CollectInput() override; // applies the next queued pointer event: one event per frame
    void Render() override {}
    bool QuitRequested() const override { return false; }

    // Queue a pointer event (world units; converted through the main camera when it is applied). Events
    // land in order, each in a frame of its own: a press, then the moves, then the release.
    void Press(Vec2 world);
    void Move(Vec2 world);
    void Release(Vec2 world);
    // The same in screen pixels (origin bottom-left): how the UI is tapped, whatever the camera shows.
    void PressScreen(Vec2 pixels);
    void MoveScreen(Vec2 pixels);
    void ReleaseScreen(Vec2 pixels);
    // The back key (Escape, Android back) in a frame of its own.
    void PressBack();
    // Typed text and an editing key, each in a frame of its own, as the window backend hands them on.
    void TypeText(std::string utf8);
    void PressEditKey(EditKey key);

    // Frame steppers for tests and the CLI.
    static void StepFrames(int frames);
    static void StepSeconds(float gameSeconds); // whole frames covering the game time at the current scale

    int PendingEvents() const { return static_cast<int>(_pending.size()); }

private:
    enum class PointerKind
    {
        Press,
        Move,
        Release,
        Back,
        Text,
        Edit
    };
    struct PointerEvent
    {
        PointerKind kind;
        Vec2 world;
        bool screen = false; // world holds screen pixels
        std::string text = {};
        EditKey key = EditKey::Enter;
    };
    std::deque<PointerEvent> _pending;
};

} // namespace Tindra::Host
