#pragma once
// The game clock: seconds of game time played in the current game. Advances once per frame while running
// (frame phase 3) and announces TimerUpdated on the event hub whenever a write changes the whole seconds,
// so the HUD hears about it once per second, and at every reset, restore or jump. Main thread only.
//
// Registers itself with the frame loop for its whole life; the composition creates it in the order the
// frame components should run (after the touch input, which starts it at the first touch).
#include "core/TableServices.h"
#include "host/FrameLoop.h"

#include <functional>

namespace Tindra::Common {

class Communicator;

class Timer final : public ITimer, public Host::IFrameComponent
{
  public:
    // hub: where announcements go; null means the app's hub (Communicator::Instance) at each write.
    explicit Timer(Communicator* hub = nullptr);
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool IsRunning() const override { return _isRunning; }
    float ElapsedTime() const override { return _elapsedTime; }
    void SetElapsedTime(float seconds) override;
    void Run() override { _isRunning = true; }
    void Stop() override { _isRunning = false; } // the elapsed time stays
    void Reset() override { SetElapsedTime(0); } // does not start or stop the clock

    // Whether the cross-promotion view covers the game; playing time stands still while it does.
    // Unset: never covered.
    void SetPromoOnScreenQuery(std::function<bool()> isPromoOnScreen) { _isPromoOnScreen = std::move(isPromoOnScreen); }

    // One frame of `frameSeconds` game time. Update() calls it with the frame's scaled delta.
    void Tick(float frameSeconds);
    void Update() override;

  private:
    Communicator* _hub = nullptr;
    std::function<bool()> _isPromoOnScreen;
    bool _isRunning = false;
    float _elapsedTime = -1; // -1 until the first reset, so that the first reset is announced
};

} // namespace Tindra::Common
