#include "scoring/ScoreRanges.h"

#include <cmath>

namespace Tindra::Common {

std::string Range::ToString() const
{
    return "[Range: Min=" + std::to_string(_min) + ", Max=" + std::to_string(_max) + "]";
}

int32_t ScoreRanges::CalculateRelation(int32_t value) const
{
    const double inMin = _input.Min();
    const double inMax = _input.Max();
    const double outMin = _output.Min();
    const double outMax = _output.Max();

    double v = value;
    if (v > inMax)
        v = inMax;
    double d = v - inMin;
    if (d < 0)
        d = 0;
    // An empty input range has no slope; every value then sits at its start (d is 0 there).
    const double span = inMax - inMin;
    const double x = span != 0 ? d / span * (outMax - outMin) + outMin : outMin;

    // v never exceeds inMax and d is 0 below inMin, so x lies between the two output bounds and the cast
    // to 32 bits is always defined.
    const double t = std::trunc(x);
    return static_cast<int32_t>(t);
}

std::string ScoreRanges::ToString() const
{
    return "[ScoreRanges: Input=" + _input.ToString() + ", Output=" + _output.ToString() + "]";
}

} // namespace Tindra::Common
