#include "host/Input.h"

#include <algorithm>

namespace Tindra::Host {

void Input::BeginFrame()
{
    _mouseDown = _mouseUp = _backKey = false;
    std::erase_if(_touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // A touch that is not reported again this frame has not moved.
    for (Touch& t : _touches)
        t.phase = TouchPhase::Stationary;
}

void Input::Reset()
{
    _touches.clear();
    _touchSupported = false;
    _mouseDown = _mouseHeld = _mouseUp = _backKey = false;
    _mousePosition = {};
    _overUI = nullptr;
}

} // namespace Tindra::Host
