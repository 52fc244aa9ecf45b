#pragma once
// PhysicalDragThreshold: sets the user interface's drag threshold (how far a finger moves before a list or
// slider starts scrolling) from a physical length, so that it feels the same on every screen density.
#include <functional>

namespace Tindra::UI {

class PhysicalDragThreshold
{
  public:
    static constexpr float InchToCm = 2.54f;

    // The dispatcher's setter of its drag threshold in pixels; empty = no dispatcher (Start does nothing).
    using DragThresholdSetter = std::function<void(int pixels)>;

    explicit PhysicalDragThreshold(DragThresholdSetter eventSystem, float dragThresholdCM = 0.5f)
        : _eventSystem(std::move(eventSystem)), _dragThresholdCM(dragThresholdCM)
    {
    }

    // Once, when the user interface starts: hands the dispatcher ThresholdPixels at the screen's dpi.
    void Start() const;

    // The integer part of cm × dpi ÷ 2.54: 0.5 cm at 400 dpi is 78 pixels.
    static int ThresholdPixels(float dragThresholdCM, float dpi);

  private:
    DragThresholdSetter _eventSystem;
    float _dragThresholdCM = 0.5f;
};

} // namespace Tindra::UI
