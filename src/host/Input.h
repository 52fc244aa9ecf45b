#pragma once
// The input of the current frame, filled by the backend in frame phase 2 and read by the touch input.
// Positions are screen pixels, origin bottom-left.
#include "host/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace Tindra::Host {

// The editing keys a focused text field takes beside the typed text.
enum class EditKey
{
    Backspace,
    Enter,
    Paste // Ctrl+V / Cmd+V
};

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Canceled
};

struct Touch
{
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

class Input
{
public:
    // Touch screen path: the touches of this frame (empty on a desktop without touch).
    static const std::vector<Touch>& Touches() { return _touches; }
    static int TouchCount() { return static_cast<int>(_touches.size()); }
    static bool TouchSupported() { return _touchSupported; }

    // Pointer (mouse) path.
    static bool MouseButtonDown() { return _mouseDown; } // went down this frame
    static bool MouseButton() { return _mouseHeld; }     // is down
    static bool MouseButtonUp() { return _mouseUp; }     // went up this frame
    static Vec2 MousePosition() { return _mousePosition; }

    static bool BackKeyDown() { return _backKey; } // Escape / Android back, this frame

    // Text entry: what was typed this frame (UTF-8, as the system's input method composed it) and the
    // editing keys that went down. The UI asks for text entry while a text field has the focus; the
    // backend then starts the system's text input (a phone shows its keyboard) and hands keys to the
    // field instead of the game's shortcuts.
    static const std::string& TypedText() { return _typed; }
    static bool EditKeyDown(EditKey key) { return (_editKeys & (1u << unsigned(key))) != 0; }
    static bool TextInputWanted() { return _textInputWanted; }
    static void SetTextInputWanted(bool wanted) { _textInputWanted = wanted; }

    // The one pointer the UI follows: the first touch on a touch screen, else the mouse with its primary
    // button. The UI's press, drag and release (with capture) and the table's touch path both read it.
    struct Pointer
    {
        bool down = false, held = false, up = false; // went down this frame, is down, went up this frame
        Vec2 position;                               // screen pixels, origin bottom-left
    };
    static Pointer PrimaryPointer();
    // Wheel or two-finger scroll of this frame, in lines, as SDL reports it (y positive: away from the user,
    // which brings back what lies above in a list).
    static Vec2 ScrollDelta() { return _scroll; }

    // Whether a screen point lies over a UI element (a window); the window manager installs the test.
    static bool IsPointerOverUI(Vec2 pixels) { return _overUI ? _overUI(pixels) : false; }
    static void SetOverUITest(std::function<bool(Vec2)> test) { _overUI = std::move(test); }

    // Backend side: called once per frame before the components run.
    static void BeginFrame(); // clears the per-frame edges (down/up/back) and ended touches
    static void SetTouchSupported(bool v) { _touchSupported = v; }
    static void SetTouches(std::vector<Touch> touches) { _touches = std::move(touches); }
    static void MouseMove(Vec2 pixels) { _mousePosition = pixels; }
    static void MousePress(Vec2 pixels) { _mousePosition = pixels; _mouseDown = true; _mouseHeld = true; }
    static void MouseRelease(Vec2 pixels) { _mousePosition = pixels; _mouseUp = true; _mouseHeld = false; }
    static void PressBack() { _backKey = true; }
    static void TypeText(const std::string& utf8) { _typed += utf8; }
    static void PressEditKey(EditKey key) { _editKeys |= 1u << unsigned(key); }
    static void AddScroll(Vec2 lines) { _scroll = _scroll + lines; }
    static void Reset();

private:
    static inline std::vector<Touch> _touches;
    static inline bool _touchSupported = false;
    static inline bool _mouseDown = false, _mouseHeld = false, _mouseUp = false, _backKey = false;
    static inline Vec2 _mousePosition{};
    static inline Vec2 _scroll{};
    static inline std::function<bool(Vec2)> _overUI;
    static inline std::string _typed;
    static inline unsigned _editKeys = 0;
    static inline bool _textInputWanted = false;
};

} // namespace Tindra::Host
