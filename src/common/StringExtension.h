#pragma once
// Text helpers shared by the HUD, the statistics and the win window.
#include <string>

namespace Tindra::Extensions {

class StringExtension
{
  public:
    // "mm:ss" below one hour, "hh:mm:ss" from one hour on, the hours taken within the day (whole days
    // dropped); the time is rounded to the millisecond first. "00:00" below 0.001 s, above 1e9 s and for
    // a value that is not a number, so an empty best time shows as zero.
    static std::string GetFormattedTime(double seconds);
};

} // namespace Tindra::Extensions
