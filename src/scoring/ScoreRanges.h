#pragma once
// Range and ScoreRanges: a linear map from one integer interval onto another, used for the win bonus.
// Nothing requires Min < Max: the win bonus maps its move range onto a falling output (10000 down to 0).
#include <cstdint>
#include <string>

namespace Tindra::Common {

class Range
{
  public:
    Range() = default;
    Range(int32_t min, int32_t max) : _min(min), _max(max) {}

    int32_t Min() const { return _min; }
    void SetMin(int32_t min) { _min = min; }
    int32_t Max() const { return _max; }
    void SetMax(int32_t max) { _max = max; }

    std::string ToString() const; // "[Range: Min=1, Max=2]"
    bool operator==(const Range&) const = default;

  private:
    int32_t _min = 0;
    int32_t _max = 0;
};

class ScoreRanges
{
  public:
    ScoreRanges() = default;
    ScoreRanges(Range input, Range output) : _input(input), _output(output) {}

    const Range& Input() const { return _input; }
    void SetInput(Range input) { _input = input; }
    const Range& Output() const { return _output; }
    void SetOutput(Range output) { _output = output; }

    // `value` clamped into Input and mapped linearly onto Output, truncated toward zero: at or below
    // Input.Min gives Output.Min, at or above Input.Max gives Output.Max.
    int32_t CalculateRelation(int32_t value) const;

    std::string ToString() const; // "[ScoreRanges: Input=[Range: ...], Output=[Range: ...]]"

  private:
    Range _input;
    Range _output;
};

} // namespace Tindra::Common
