/*
 * Drives one label's alpha with two separate tweens: an endless pulse and a timed fade in and out.
 * Starting or stopping the pulse first restores the alpha saved before it, while a new show
 * completes the old one.
 */
#include "effects/BlinkingLabel.h"

#include "host/Node.h"

namespace Tindra::Common {

namespace {

Host::TextLabel& LabelOf(Host::Node& node)
{
    return node.GetText() ? *node.GetText() : node.AddText();
}

} // namespace

BlinkingLabel::BlinkingLabel(Host::Node& node, float blinkDurationSeconds)
    : BaseElement(node), _blinkDuration(blinkDurationSeconds), _label(LabelOf(node))
{
}

BlinkingLabel::~BlinkingLabel()
{
    // The node outlives this element, so tweens left running would go on changing its label.
    _tweener.Kill();
    _sequence.Kill();
}

void BlinkingLabel::SetIsPlaying(bool playing)
{
    StopPulse();
    if (!playing)
        return;
    _alphaBeforePulse = _label.Tint.a;
    // With a starting alpha of 0.2 and a blink duration of 0.8, it waits 0.5 seconds, rises to 1
    // in 0.8, then swings back and forth.
    _tweener = Host::Tweens::Fade(_label, 1.f, _blinkDuration)
                   .SetDelay(PulseDelaySeconds)
                   .SetEase(Host::Ease::OutQuart)
                   .SetLoops(-1, Host::LoopType::Yoyo);
}

void BlinkingLabel::StopPulse()
{
    if (!_tweener.IsActive())
        return;
    // Back to where the pulse started, not frozen halfway through a blink.
    _tweener.Kill();
    _tweener = {};
    _label.Tint.a = _alphaBeforePulse;
}

void BlinkingLabel::Show(float durationSeconds)
{
    if (_sequence.IsActive())
        _sequence.Complete();
    const float third = durationSeconds / 3.f;
    Host::Sequence sequence = Host::Tweens::NewSequence(&_node);
    sequence.Append(Host::Tweens::Fade(_label, 1.f, third))
        .AppendInterval(third)
        .Append(Host::Tweens::Fade(_label, 0.f, third));
    _sequence = sequence;
}

void BlinkingLabel::Hide()
{
    if (_sequence.IsActive())
        _sequence.Complete();
    _sequence = {};
}

} // namespace Tindra::Common
