#pragma once
// What a finger (or a test, or the headless driver) can reach: the visible controls of an open window with
// their rectangles in screen pixels, and for a control named "Window/Path/In/Its/Layout" the point where a
// tap or a drag would start, or why it cannot (hidden, outside its scroll view, covered, not
// interactable). It asks the same hit test the pointer meets, on the layout of the last frame.
#include "host/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace Tindra::UI {

class UIManagerNew;
class UIWindow;
class Widget;

struct UIControlInfo
{
    std::string path; // "AlertWindow/Panel/Buttons/Ok"
    const char* kind = "panel";
    std::optional<std::string> text; // its own text, or its first shown label's
    std::optional<bool> on;          // toggles
    bool interactable = false;       // a press on it reaches a handler that takes it
    Host::Rect rect;                 // screen pixels from the top-left corner, y down
};

struct UIReach
{
    Widget* control = nullptr;
    Host::Vec2 pixels{}; // where to press: screen pixels, origin bottom-left (the input's space)
    std::string error;   // empty when reachable
};

class UIProbe
{
  public:
    // Every shown image, label, button, toggle and scroll view of the window's current tree, in tree order.
    static std::vector<UIControlInfo> Controls(const UIManagerNew& manager, const UIWindow& window);
    // Tap: the press must reach the control's own handler. Drag: it may start on anything inside the
    // control or on what lies right under it.
    enum class Gesture
    {
        Tap,
        Drag
    };
    static UIReach Reach(const UIManagerNew& manager, const std::string& path, Gesture gesture);
};

} // namespace Tindra::UI
