#pragma once
// The null backend: a fixed 1/60 s step, a scripted pointer in world units, sounds recorded, nothing drawn.
#include "host/FrameLoop.h"
#include "host/Math.h"

namespace Tindra::Host {

class HeadlessBackend : public IBackend
{
public:
    static constexpr float FrameSeconds = 1.f / 60.f;

    void CollectInput() override; // applies the pointer events queued since the last frame
    void Render() override {}
    bool QuitRequested() const override { return false; }

    // Queue a pointer event for the next frame (world units; converted through the main camera).
    void Press(Vec2 world);
    void Move(Vec2 world);
    void Release(Vec2 world);

    // Frame steppers for tests and the CLI.
    static void StepFrames(int frames);
    static void StepSeconds(float gameSeconds); // whole frames covering the game time at the current scale
};

} // namespace Tindra::Host
