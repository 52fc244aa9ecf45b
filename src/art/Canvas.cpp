/*
 * Composites one premultiplied canvas over another and turns the finished float picture into
 * bytes. Both steps rely on the stored colour being multiplied by alpha already: Draw blends
 * without multiplying by the source alpha again, and ToRgba8 divides alpha out at the very end,
 * because its bytes are straight.
 */
#include "art/Canvas.h"

namespace Tindra::Art {

void Canvas::Draw(const Canvas& src, int dx, int dy, bool rotate180, float opacity)
{
    for (int sy = 0; sy < src._height; ++sy) {
        const int y = dy + sy;
        if (y < 0 || y >= _height)
            continue;
        for (int sx = 0; sx < src._width; ++sx) {
            const int x = dx + sx;
            if (x < 0 || x >= _width)
                continue;
            // The half turn changes just the source lookup, so the destination rectangle and its
            // clipping stay as they are; in a source 10 wide, sx 0 reads column 9.
            const int rx = rotate180 ? src._width - 1 - sx : sx;
            const int ry = rotate180 ? src._height - 1 - sy : sy;
            const float* s = src.At(rx, ry);
            const float a = s[3] * opacity;
            if (a <= 0.f)
                continue;
            float* p = At(x, y);
            const float k = 1.f - a;
            p[0] = s[0] * opacity + p[0] * k;
            p[1] = s[1] * opacity + p[1] * k;
            p[2] = s[2] * opacity + p[2] * k;
            p[3] = a + p[3] * k;
        }
    }
}

namespace {

// lround for 0..255: a call into the maths library per channel was most of the cost of turning a
// table-wide picture into bytes.
uint8_t Byte(float unit)
{
    return uint8_t(unit * 255.f + 0.5f);
}

} // namespace

std::vector<uint8_t> Canvas::ToRgba8() const
{
    std::vector<uint8_t> out(size_t(_width) * size_t(_height) * 4);
    const size_t n = size_t(_width) * size_t(_height);
    for (size_t i = 0; i < n; ++i) {
        const float* p = &_pixels[i * 4];
        const float a = Clamp01(p[3]);
        uint8_t* o = &out[i * 4];
        // Alpha is divided out below, so an empty pixel has to leave here or it would divide by
        // zero.
        if (a <= 0.f) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            o[c] = Byte(Clamp01(p[c] / a));
        o[3] = Byte(a);
    }
    return out;
}

} // namespace Tindra::Art
