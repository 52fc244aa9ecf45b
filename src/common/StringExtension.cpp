/*
 * Formats a duration for display by rounding it once to milliseconds and splitting the whole
 * seconds by integer division.
 */
#include "common/StringExtension.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Tindra::Extensions {

std::string StringExtension::GetFormattedTime(double seconds)
{
    if (!(seconds >= 0.001 && seconds <= 1e9)) // also rejects NaN
        return "00:00";
    // Rounding before the split lets 59.9996 carry over to "01:00".
    const int64_t totalMilliseconds = std::llround(seconds * 1000.0);
    const int64_t totalSeconds = totalMilliseconds / 1000;
    // Exactly 86400 seconds wraps to hour 0 and so prints "00:00".
    const int hours = int(totalSeconds / 3600 % 24);
    const int minutes = int(totalSeconds / 60 % 60);
    const int secs = int(totalSeconds % 60);
    char text[16];
    if (hours == 0)
        std::snprintf(text, sizeof text, "%02d:%02d", minutes, secs);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, secs);
    return text;
}

} // namespace Tindra::Extensions
