#pragma once
// A world-space text label that can pulse for ever (a "tap to continue" line) or show once for a while.
// The pulse and the single show are independent: either can run while the other does. Main thread only.
#include "core/BaseElement.h"
#include "host/Tween.h"

namespace Tindra::Host {
class TextLabel;
}

namespace Tindra::Common {

class BlinkingLabel final : public BaseElement
{
  public:
    static constexpr float PulseDelaySeconds = 0.5f;

    // The label is the text on `node`, added when the node has none; the node outlives the element.
    BlinkingLabel(Host::Node& node, float blinkDurationSeconds);
    ~BlinkingLabel() override;

    bool IsPlaying() const { return _tweener.IsActive(); }
    // Any running pulse stops first and the label goes back to how it looked before that pulse; true
    // starts a new pulse.
    void SetIsPlaying(bool playing);

    // Fades in over a third of the duration, holds a third, fades out over the last third; a show still
    // running is completed first.
    void Show(float durationSeconds);
    void Hide(); // completes the running show at once: the label ends transparent

    Host::TextLabel& Label() const { return _label; }

  private:
    void StopPulse();

    float _blinkDuration;
    Host::TextLabel& _label;
    Host::Tween _tweener;
    Host::Sequence _sequence;
    float _alphaBeforePulse = 0.f;
};

} // namespace Tindra::Common
