/*
 * Turns raw mouse or finger input into press, drag and release calls on one receiver at a time,
 * and reports idle time to the hub. Each frame Update takes either the touch or the mouse path;
 * both go through Press, which picks and remembers the receiver, and Release, which lets it go.
 * The remembered receiver can vanish between frames, so it is checked against the scene before it
 * is called again. Presses that hit no receiver may count as background clicks.
 */
#include "input/TouchInput.h"

#include "events/Communicator.h"
#include "host/Camera.h"
#include "host/Clock.h"
#include "host/Input.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/Screen.h"

#include <algorithm>

namespace Tindra::Common {

namespace {

using Host::Input;
using Host::TouchPhase;
using Host::Vec3;

// Below this squared distance a mouse position counts as unchanged, so a still mouse sends no drag.
constexpr float MinMouseMoveSqr = 1e-10f;

// Flattening the depth keeps drag offsets and the movement test purely in x and y.
Vec3 ScreenToWorld(Host::Vec2 pixels)
{
    Vec3 p = Host::Camera::Main().ScreenToWorldPoint(pixels);
    p.z = 0; // the table lies at depth 0
    return p;
}

// A finger that lifts is still listed with an Ended or Canceled phase, so the list being non-empty
// is not enough.
bool IsFingerDown()
{
    const auto& touches = Input::Touches();
    return std::any_of(touches.begin(), touches.end(), [](const Host::Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
}

} // namespace

// The callback captures this, so a copy of the object would raise the flag in the original. Idle
// time counts from construction.
TouchInput::TouchInput(const TouchInputDesign& design, Communicator* hub)
    : _design(design), _hub(hub), _onDragOverBoard([this] { _dragOverBoard = true; }),
      _lastTouchTime(Host::Time::TimeSinceStart())
{
    Host::FrameLoop::Register(this);
    Communicator::RegisterTouchInput(this);
}

TouchInput::~TouchInput()
{
    Communicator::UnregisterTouchInput(this);
    Host::FrameLoop::Unregister(this);
}

// Looked up on each use instead of stored, and it may be null, so callers test the result.
Communicator* TouchInput::Hub() const
{
    return _hub ? _hub : Communicator::Instance();
}

void TouchInput::Update()
{
    if (Input::TouchSupported())
        UpdateTouch();
    else
        UpdateMouse();
    UpdateIdleTimer();
}

void TouchInput::UpdateMouse()
{
    const Host::Vec2 pixels = Input::MousePosition();
    const Vec3 p = ScreenToWorld(pixels);
    if (Input::MouseButtonDown()) {
        // Cleared on each new press, since a flag left over from earlier would end the press in
        // its first frame.
        _dragOverBoard = false;
        if (Communicator* hub = Hub())
            hub->TouchDown();
        if (!Input::IsPointerOverUI(pixels))
            Press(p);
    }
    if (!_touchStarted)
        return;
    // The distance is measured from the last position sent, not from the last frame, so a slow
    // creep adds up until it passes the limit. Press stores the position, so the press frame
    // itself sends no drag.
    if (Input::MouseButton() && (p - _currTouchPos).SqrMagnitude() >= MinMouseMoveSqr && HolderIsAlive()) {
        _currTouchPos = p;
        _touchInputObj->OnTouchDrag(p, p - _startTouchPos, _onDragOverBoard);
    }
    if (_touchStarted && (Input::MouseButtonUp() || _dragOverBoard))
        Release(p);
}

void TouchInput::UpdateTouch()
{
    if (Input::TouchCount() == 0)
        return;
    // Only the first finger in the list is followed.
    const Host::Touch touch = Input::Touches().front();
    const Vec3 p = ScreenToWorld(touch.position);
    if (touch.phase == TouchPhase::Began) {
        _dragOverBoard = false;
        if (Communicator* hub = Hub())
            hub->TouchDown();
        if (!Input::IsPointerOverUI(touch.position))
            Press(p);
    }
    if (!_touchStarted)
        return;
    // A touch screen reports movement itself: a moved event goes on even when the world point is the same.
    if (touch.phase == TouchPhase::Moved && HolderIsAlive())
        _touchInputObj->OnTouchDrag(p, p - _startTouchPos, _onDragOverBoard);
    // The flag is tested again because the drag call may have led to a pause, which already
    // released the press.
    if (_touchStarted && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled || _dragOverBoard))
        Release(p);
}

void TouchInput::UpdateIdleTimer()
{
    const double now = Host::Time::TimeSinceStart();
    // While busy, paused or switched off, the start time moves along with the clock. With a wait
    // of 5 seconds and the last input at 20, the hub is told at 25, once, until input re-arms it.
    if (_isPause || !_isCheckTouchTime || Input::MouseButton() || IsFingerDown()) {
        _lastTouchTime = now;
        _isTouchTimePassed = false;
        return;
    }
    if (!_isTouchTimePassed && now >= _lastTouchTime + double(_waitTime)) {
        _lastTouchTime = now;
        _isTouchTimePassed = true;
        if (Communicator* hub = Hub())
            hub->TouchTimePassed();
    }
    // An idle window sleeps until the automatic hint is due.
    if (!_isTouchTimePassed)
        Host::FrameLoop::RequestWakeAtGameTime(_lastTouchTime + double(_waitTime));
}

ITouchInput* TouchInput::FindTouchInput(Vec3 position) const
{
    // The scene answers cards before piles, and the card drawn on top first.
    const Host::BoxCollider* collider = Host::Scene::QueryTopmostReceiver(position.XY());
    return collider ? collider->Receiver() : nullptr;
}

bool TouchInput::HolderIsAlive() const
{
    // A new deal destroys the cards; one may have been held by a finger that never lifted. Its collider
    // left the scene with it, so a holder without a collider in the scene is gone and must not be called.
    return Host::Scene::HasColliderFor(_touchInputObj);
}

void TouchInput::Press(Vec3 position)
{
    // A press still open gets its release before a new one begins.
    if (_touchStarted && HolderIsAlive())
        _touchInputObj->OnTouchUp(position);
    _touchInputObj = nullptr;
    _touchStarted = false;

    if (ITouchInput* holder = FindTouchInput(position)) {
        // The state is complete before OnTouchDown runs, so a release triggered from inside that
        // call finds the right receiver.
        _startTouchPos = _currTouchPos = position;
        _touchStarted = true;
        _touchInputObj = holder;
        holder->OnTouchDown(position);
        return;
    }

    const Host::Vec2 viewport = Host::Camera::Main().WorldToViewportPoint(position);
    const bool wide = Host::Screen::Width() > Host::Screen::Height();
    bool background;
    // A negative landscape value disables the side strip, and the bottom strip then applies to
    // wide screens too. With 0.8, a wide screen counts x = 0.9 as background.
    if (_design.clickToBackSizeLandscape >= 0 && wide)
        background = viewport.x > _design.clickToBackSizeLandscape;
    else
        background = viewport.y < _design.clickToBackSize;
    if (background) {
        if (Communicator* hub = Hub())
            hub->BackgroundClicked();
    }
}

void TouchInput::Release(Vec3 position)
{
    if (_touchInputObj && HolderIsAlive()) {
        // With the option on, OnTouchUp is sent only if the same receiver is topmost at the
        // release point; the press ends either way.
        if (!_design.chechTouchUpAtTheSameObject || FindTouchInput(position) == _touchInputObj)
            _touchInputObj->OnTouchUp(position);
    }
    _touchInputObj = nullptr;
    _touchStarted = false;
    _dragOverBoard = false;
}

// Does nothing for a mouse, whose press lasts until the button comes up.
void TouchInput::ReleaseFingerPress()
{
    if (_touchInputObj && _touchStarted && Input::TouchSupported() && Input::TouchCount() > 0)
        Release(ScreenToWorld(Input::Touches().front().position));
}

void TouchInput::HandlePause(bool isPause)
{
    if (isPause)
        ReleaseFingerPress();
    _isPause = isPause;
}

// The start time is left alone: while checking was off, UpdateIdleTimer kept it current, so the
// wait begins about now.
void TouchInput::HandleStartCheckTouchTime(float waitTimeSeconds)
{
    _isCheckTouchTime = true;
    _waitTime = waitTimeSeconds;
}

void TouchInput::HandleStopCheckTouchTime()
{
    _isCheckTouchTime = false;
}

// Leaves _isPause unchanged, as that belongs to HandlePause.
void TouchInput::OnApplicationPause(bool goesToBackground)
{
    if (goesToBackground)
        ReleaseFingerPress();
}

} // namespace Tindra::Common
