#include "input/PhysicalDragThreshold.h"

#include "host/Screen.h"

namespace Tindra::UI {

int PhysicalDragThreshold::ThresholdPixels(float dragThresholdCM, float dpi)
{
    const double pixels = double(dragThresholdCM) * double(dpi) / double(InchToCm);
    // A screen reporting no dpi (or a nonsense one) keeps a threshold of 0 rather than a negative one.
    if (!(pixels > 0))
        return 0;
    return pixels > 1e6 ? 1000000 : int(pixels);
}

void PhysicalDragThreshold::Start() const
{
    if (_eventSystem)
        _eventSystem(ThresholdPixels(_dragThresholdCM, Host::Screen::Dpi()));
}

} // namespace Tindra::UI
