#pragma once
// Presses, drags, releases and wheel scrolls on the UI, with pointer capture: the element a press lands
// on keeps the pointer until the release, wherever the finger goes, unless a drag past the threshold
// hands it to the scroll view around it. Separate from the table's touch path, which asks IsOverUI and
// ignores a press the UI took. Runs once per frame (phase 3), on the layout of the previous frame, which
// is the one on screen. Main thread only.
#include "ui/Widget.h"

namespace Tindra::UI {

class UIEventSystem
{
  public:
    // UI units a press must travel before a scroll view takes it over from a button.
    static constexpr float DragThreshold = 24.f;
    static constexpr float WheelLineUnits = 120.f;

    // `pointer` in canvas units; one call per frame with the pointer's edges of that frame.
    void Update(Widget& root, bool down, bool held, bool up, Vec2 pointer, Vec2 wheelLines, float deltaSeconds);
    // Scroll physics of every scroll view under root: inertia and the spring back from beyond an end.
    static void UpdateScrolls(Widget& root, float deltaSeconds);

    Widget* Captured() const { return _captured; }
    // The element that takes a press landing on `target`: itself or its nearest ancestor with a button,
    // toggle, scroll view or tap handler; null when none does.
    static Widget* HandlerOf(Widget* target);
    // Forget the capture (the captured window closed, the tree was rebuilt).
    void Cancel();

  private:
    static Widget* ScrollAround(Widget* from);
    void Release(Widget& root, Vec2 pointer);

    Widget* _captured = nullptr;
    Widget* _hovered = nullptr;
    Vec2 _pressPoint{};
};

// The offset a drag past an end shows: it grows ever more slowly, never past the viewport's size.
float RubberDelta(float overStretching, float viewSize);

} // namespace Tindra::UI
