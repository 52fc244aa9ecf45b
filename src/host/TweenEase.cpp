// The named eases: fraction of the way at fraction t of the time.
#include "host/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tindra::Host {

namespace {

// Flash: n = round(flashes) half-flashes of equal length, alternately rising 0 → 1 and falling 1 → 0, so an
// odd count ends on the target and an even count back at the start. The period (0..1) shrinks the swings
// toward the final value as time goes on: 0 keeps every swing full, 1 fades them out completely by the end.
float Flash(float t, float flashes, float period)
{
    const int n = std::max(1, int(std::lround(flashes)));
    const float s = t * float(n);
    const int half = std::min(int(s), n - 1);
    const float f = s - float(half);
    const float wave = half % 2 == 0 ? f : 1.f - f;
    const float final = n % 2 == 1 ? 1.f : 0.f;
    const float decay = std::clamp(period, 0.f, 1.f);
    return final + (wave - final) * (1.f - decay * t);
}

} // namespace

float Evaluate(Ease ease, float t, float overshootOrAmplitude, float period)
{
    if (!(t > 0.f))
        t = 0.f; // NaN too
    if (t > 1.f)
        t = 1.f;
    if (ease == Ease::Flash)
        return Flash(t, overshootOrAmplitude, period);
    if (t == 0.f || t == 1.f)
        return t; // exact ends for every other ease
    const float u = 1.f - t;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.f - u * u;
    case Ease::InOutQuad:
        return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
    case Ease::OutSine:
        return std::sin(t * std::numbers::pi_v<float> * 0.5f);
    case Ease::OutCubic:
        return 1.f - u * u * u;
    case Ease::OutQuart:
        return 1.f - u * u * u * u;
    case Ease::Flash:
        break;
    }
    return t;
}

} // namespace Tindra::Host
