#pragma once
// TouchInput: turns the host's pointer state into the three calls table objects understand (ITouchInput:
// down, drag, up), announces every press on the event hub (TouchDown), recognises a tap on the free table
// near its edge (BackgroundClicked), and runs the idle timer behind automatic hints (TouchTimePassed).
//
// One pointer at a time: the first touch where the device has a touch screen, else the primary mouse
// button. A press over a window reaches no table object. Runs once per frame in the component phase; it
// registers itself with the frame loop and as the hub's touch receiver for its whole life, so the
// composition creates it first among the per-frame components. Main thread only.
#include "events/ITouchInputHandledEvents.h"
#include "core/ITouchInput.h"
#include "host/FrameLoop.h"
#include "host/Math.h"

#include <functional>

namespace Tindra::Common {

class Communicator;

// Scene values of the touch input.
struct TouchInputDesign
{
    // Height of the band along the bottom edge, as a fraction of the screen height, where a press on the
    // free table counts as a background tap.
    float clickToBackSize = 0.25f;
    // In landscape, a press on the free table right of this fraction of the screen width counts as a
    // background tap; below 0 the portrait band applies in landscape too.
    float clickToBackSizeLandscape = -1.f;
    // Deliver the release only over the object that took the press. Must stay off for the table: a dragged
    // card's touch area is disabled, so the drop would never reach it.
    bool chechTouchUpAtTheSameObject = false;
};

class TouchInput final : public Host::IFrameComponent, public ITouchInputHandledEvents
{
  public:
    // hub: where events go; null means the app's hub (Communicator::Instance) at each event.
    explicit TouchInput(const TouchInputDesign& design = {}, Communicator* hub = nullptr);
    ~TouchInput() override;
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    void Update() override;

    // Hub receiver.
    void HandlePause(bool isPause) override;
    void HandleStartCheckTouchTime(float waitTimeSeconds) override;
    void HandleStopCheckTouchTime() override;

    // The host's notice that the app goes to the background (true) or returns (false): a finger press in
    // progress ends as a release where the finger is.
    void OnApplicationPause(bool goesToBackground);

    const TouchInputDesign& Design() const { return _design; }
    void SetDesign(const TouchInputDesign& design) { _design = design; }

    // State, for the driver and tests.
    bool IsTouchStarted() const { return _touchStarted; }
    ITouchInput* Holder() const { return _touchInputObj; }
    bool IsPause() const { return _isPause; }
    bool IsCheckTouchTime() const { return _isCheckTouchTime; }
    float WaitTime() const { return _waitTime; }

  private:
    void UpdateMouse();
    void UpdateTouch();
    void UpdateIdleTimer();
    void Press(Host::Vec3 position);
    void Release(Host::Vec3 position);
    void ReleaseFingerPress();
    ITouchInput* FindTouchInput(Host::Vec3 position) const;
    bool HolderIsAlive() const;
    Communicator* Hub() const;

    TouchInputDesign _design;
    Communicator* _hub = nullptr;
    std::function<void()> _onDragOverBoard;

    Host::Vec3 _startTouchPos{};
    Host::Vec3 _currTouchPos{};
    bool _touchStarted = false;
    ITouchInput* _touchInputObj = nullptr;
    bool _isCheckTouchTime = false;
    bool _isTouchTimePassed = false;
    // Seconds of game time since the loop started, in the host clock's own type.
    double _lastTouchTime = 0;
    float _waitTime = 0;
    bool _isPause = false;
    bool _dragOverBoard = false;
};

} // namespace Tindra::Common
