#include "host/headless/HeadlessBackend.h"

#include "host/Camera.h"
#include "host/Clock.h"
#include "host/Input.h"

namespace Tindra::Host {

void HeadlessBackend::CollectInput()
{
    // One event per frame, as a finger would: a press and its release never land in the same frame.
    if (_pending.empty())
        return;
    const PointerEvent e = _pending.front();
    _pending.pop_front();
    if (e.kind == PointerKind::Back) {
        Input::PressBack();
        return;
    }
    if (e.kind == PointerKind::Text) {
        Input::TypeText(e.text);
        return;
    }
    if (e.kind == PointerKind::Edit) {
        Input::PressEditKey(e.key);
        return;
    }
    // Converted now, not when queued: the touch input converts back with the camera of this frame.
    const Vec2 pixels = e.screen ? e.world : Camera::Main().WorldToScreenPoint(Vec3(e.world));
    switch (e.kind) {
    case PointerKind::Press:
        Input::MousePress(pixels);
        break;
    case PointerKind::Move:
        Input::MouseMove(pixels);
        break;
    case PointerKind::Release:
        Input::MouseRelease(pixels);
        break;
    case PointerKind::Back:
    case PointerKind::Text:
    case PointerKind::Edit:
        break;
    }
}

void HeadlessBackend::Press(Vec2 world)
{
    _pending.push_back({PointerKind::Press, world});
}
void HeadlessBackend::Move(Vec2 world)
{
    _pending.push_back({PointerKind::Move, world});
}
void HeadlessBackend::Release(Vec2 world)
{
    _pending.push_back({PointerKind::Release, world});
}

void HeadlessBackend::PressScreen(Vec2 pixels)
{
    _pending.push_back({PointerKind::Press, pixels, true});
}
void HeadlessBackend::MoveScreen(Vec2 pixels)
{
    _pending.push_back({PointerKind::Move, pixels, true});
}
void HeadlessBackend::ReleaseScreen(Vec2 pixels)
{
    _pending.push_back({PointerKind::Release, pixels, true});
}

void HeadlessBackend::PressBack()
{
    _pending.push_back({PointerKind::Back, {}});
}

void HeadlessBackend::TypeText(std::string utf8)
{
    PointerEvent e{PointerKind::Text, {}};
    e.text = std::move(utf8);
    _pending.push_back(std::move(e));
}

void HeadlessBackend::PressEditKey(EditKey key)
{
    PointerEvent e{PointerKind::Edit, {}};
    e.key = key;
    _pending.push_back(std::move(e));
}

void HeadlessBackend::StepFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        FrameLoop::Step(FrameSeconds);
}

void HeadlessBackend::StepSeconds(float gameSeconds)
{
    // Frame by frame, because the game may change the time scale on the way. A frame at scale 0 covers
    // its real seconds, so that a paused game still gets the frames a caller asked for.
    constexpr double Slack = 1e-5;
    double covered = 0;
    while (covered + Slack < gameSeconds) {
        FrameLoop::Step(FrameSeconds);
        covered += Time::DeltaTime() > 0 ? Time::DeltaTime() : Time::UnscaledDeltaTime();
    }
}

} // namespace Tindra::Host
