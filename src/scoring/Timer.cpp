#include "scoring/Timer.h"

#include "host/Clock.h"
#include "scoring/HubLink.h"

#include <cmath>

namespace Tindra::Common {

Timer::Timer(Communicator* hub) : _hub(hub)
{
    Host::FrameLoop::Register(this);
}

Timer::~Timer()
{
    Host::FrameLoop::Unregister(this);
}

void Timer::SetElapsedTime(float seconds)
{
    // Compared as truncated floats rather than integers: a corrupt saved time (huge or NaN) must not
    // overflow a conversion. NaN compares unequal, so it is announced like any jump.
    const bool secondChanged = std::trunc(_elapsedTime) != std::trunc(seconds);
    _elapsedTime = seconds;
    if (secondChanged) {
        if (Communicator* hub = ResolveHub(_hub))
            hub->TimerUpdated(seconds);
    }
}

void Timer::Tick(float frameSeconds)
{
    if (!_isRunning)
        return;
    if (_isPromoOnScreen && _isPromoOnScreen())
        return;
    SetElapsedTime(_elapsedTime + frameSeconds);
}

void Timer::Update()
{
    Tick(Host::Time::DeltaTime());
    // The clock on screen changes at whole seconds: an idle window sleeps until the next one.
    if (_isRunning && std::isfinite(_elapsedTime)) {
        const double elapsed = _elapsedTime;
        Host::FrameLoop::RequestWakeAtGameTime(Host::Time::TimeSinceStart() + std::floor(elapsed) + 1 - elapsed);
    }
}

} // namespace Tindra::Common
