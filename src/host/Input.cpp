/*
 * Holds one frame's input in static members: BeginFrame drops the last frame's edges, the backend
 * then reports new events through the setters, and readers ask afterwards. Held state and
 * positions carry over between frames.
 */
#include "host/Input.h"

#include <algorithm>

namespace Tindra::Host {

void Input::BeginFrame()
{
    _mouseDown = _mouseUp = _backKey = false;
    _scroll = {};
    _typed.clear();
    _editKeys = 0;
    std::erase_if(_touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // A touch that is not reported again this frame has not moved.
    for (Touch& t : _touches)
        t.phase = TouchPhase::Stationary;
}

// The over-UI test goes too, so IsPointerOverUI answers false until one is installed again.
void Input::Reset()
{
    _touches.clear();
    _touchSupported = false;
    _mouseDown = _mouseHeld = _mouseUp = _backKey = false;
    _mousePosition = {};
    _scroll = {};
    _overUI = nullptr;
    _typed.clear();
    _editKeys = 0;
    _textInputWanted = false;
}

Input::Pointer Input::PrimaryPointer()
{
    Pointer p;
    if (_touchSupported && !_touches.empty()) {
        const Touch& t = _touches.front();
        p.position = t.position;
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // An ended touch stays listed until BeginFrame, so its release is seen.
        p.held = !p.up;
        return p;
    }
    p.position = _mousePosition;
    p.down = _mouseDown;
    p.held = _mouseHeld;
    p.up = _mouseUp;
    return p;
}

} // namespace Tindra::Host
