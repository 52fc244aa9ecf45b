/*
 * Measures text with the window's fonts at a whole pixel size, and turns to the headless estimate
 * when the font cache returns no positive size.
 */
#include "host/sdl/SdlTextMetrics.h"

#include "host/sdl/SdlFonts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tindra::Host::Sdl {

namespace {

int Points(float fontPixels)
{
    // Rounds to the nearest pixel but never below 1: 15.5 gives 16, and 0.3 gives 1 instead of 0.
    return std::max(1, int(std::lround(fontPixels)));
}

} // namespace

float SdlTextMetrics::LineWidth(std::string_view utf8, float fontPixels, bool bold) const
{
    if (utf8.empty())
        return 0;
    const auto size =
        _fonts.Measure(bold ? FontCache::Bold : FontCache::Regular, std::string(utf8), Points(fontPixels));
    if (size.first <= 0) // no font: fall back to the headless estimate rather than claim it fits anywhere
        return HeadlessTextMetrics().LineWidth(utf8, fontPixels, bold);
    return float(size.first);
}

float SdlTextMetrics::LineHeight(float fontPixels, bool bold) const
{
    // The sample pairs a capital with a descender.
    const auto size = _fonts.Measure(bold ? FontCache::Bold : FontCache::Regular, "Ag", Points(fontPixels));
    if (size.second <= 0)
        return HeadlessTextMetrics().LineHeight(fontPixels, bold);
    return float(size.second);
}

} // namespace Tindra::Host::Sdl
