/*
 * Fits a mask's alpha into a box on the target: each target pixel is mapped back into mask
 * coordinates, the alpha under it is averaged, and the colour is blended in with that coverage.
 */
#include "art/Glyphs.h"

namespace Tindra::Art {

void DrawMask(Canvas& target, const Canvas& mask, float x, float y, float w, float h, Rgba colour)
{
    if (mask.Empty() || w <= 0 || h <= 0)
        return;
    // Mask pixels per target pixel: a mask 100 wide in a box 25 wide gives sx = 4.
    const float sx = float(mask.Width()) / w, sy = float(mask.Height()) / h;
    const int tx0 = std::max(0, int(std::floor(x))), ty0 = std::max(0, int(std::floor(y)));
    const int tx1 = std::min(target.Width(), int(std::ceil(x + w))),
              ty1 = std::min(target.Height(), int(std::ceil(y + h)));
    for (int ty = ty0; ty < ty1; ++ty) {
        const float my0 = std::max(0.f, (float(ty) - y) * sy),
                    my1 = std::min(float(mask.Height()), (float(ty) + 1 - y) * sy);
        if (my1 <= my0)
            continue;
        for (int tx = tx0; tx < tx1; ++tx) {
            const float mx0 = std::max(0.f, (float(tx) - x) * sx),
                        mx1 = std::min(float(mask.Width()), (float(tx) + 1 - x) * sx);
            if (mx1 <= mx0)
                continue;
            // Area average over the mask pixels this target pixel covers, with fractional edges.
            float sum = 0;
            for (int my = int(my0); my < int(std::ceil(my1)); ++my) {
                const float wy = std::min(my1, float(my + 1)) - std::max(my0, float(my));
                for (int mx = int(mx0); mx < int(std::ceil(mx1)); ++mx) {
                    const float wx = std::min(mx1, float(mx + 1)) - std::max(mx0, float(mx));
                    sum += mask.At(mx, my)[3] * wx * wy;
                }
            }
            // Divides by the pixel's full footprint, not just the part inside the mask, so a pixel
            // half outside the box gets at most half coverage and fractional positions keep soft
            // edges.
            const float coverage = sum / (sx * sy);
            target.Blend(tx, ty, colour, Clamp01(coverage));
        }
    }
}

} // namespace Tindra::Art
