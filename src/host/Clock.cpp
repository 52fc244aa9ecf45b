#include "host/Clock.h"

namespace Tindra::Host {

void Time::Advance(float unscaledDeltaSeconds)
{
    if (unscaledDeltaSeconds < 0)
        unscaledDeltaSeconds = 0; // a clock that steps back must not rewind waits
    _unscaledDeltaTime = unscaledDeltaSeconds;
    _deltaTime = unscaledDeltaSeconds * _timeScale;
    _unscaledTime += unscaledDeltaSeconds;
    _time += _deltaTime;
    ++_frameCount;
}

void Time::Reset()
{
    _deltaTime = _unscaledDeltaTime = 0;
    _timeScale = 1;
    _time = _unscaledTime = 0;
    _frameCount = 0;
}

} // namespace Tindra::Host
