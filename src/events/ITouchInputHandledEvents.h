#pragma once
// What the event hub delivers to the touch input.
namespace Tindra::Common {

class ITouchInputHandledEvents
{
  public:
    virtual ~ITouchInputHandledEvents() = default;

    virtual void HandlePause(bool isPause) = 0;
    // Arms the idle check: TouchTimePassed is raised after this many seconds without a touch.
    virtual void HandleStartCheckTouchTime(float waitTimeSeconds) = 0;
    virtual void HandleStopCheckTouchTime() = 0;
};

} // namespace Tindra::Common
