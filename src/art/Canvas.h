#pragma once
// A small software canvas for the procedural art: premultiplied float RGBA, shapes given as signed
// distance fields in pixels (negative inside), which gives exact one-pixel anti-aliasing at any size.
// Pictures are painted once per id and pixel size and then live as textures, so clarity beats speed here.
#include "host/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Tindra::Art {

using Host::Vec2;

// A straight (not premultiplied) colour, 0..1 per channel.
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
};

inline Rgba Lerp(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba WithAlpha(Rgba c, float a)
{
    return {c.r, c.g, c.b, c.a * a};
}
// Towards white for t > 0, towards black for t < 0; alpha kept.
inline Rgba Shade(Rgba c, float t)
{
    const Rgba target = t >= 0 ? Rgba{1, 1, 1, c.a} : Rgba{0, 0, 0, c.a};
    return Lerp(c, target, std::fabs(t));
}

inline float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Smoothstep(float e0, float e1, float x)
{
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Pixel coverage of a shape edge at signed distance d (pixels).
inline float Coverage(float d)
{
    return Clamp01(0.5f - d);
}

class Canvas
{
  public:
    Canvas() = default;
    Canvas(int width, int height) : _width(std::max(width, 0)), _height(std::max(height, 0))
    {
        _pixels.assign(size_t(_width) * size_t(_height) * 4, 0.f);
    }

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }

    // Source-over blend of a straight colour at the given coverage.
    void Blend(int x, int y, Rgba c, float coverage)
    {
        const float a = c.a * coverage;
        if (a <= 0.f || x < 0 || y < 0 || x >= _width || y >= _height)
            return;
        float* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4];
        const float k = 1.f - a;
        p[0] = c.r * a + p[0] * k;
        p[1] = c.g * a + p[1] * k;
        p[2] = c.b * a + p[2] * k;
        p[3] = a + p[3] * k;
    }

    // For every pixel centre in the box, field(x, y) returns the straight colour to blend, coverage
    // already folded into its alpha. The box is clipped to the canvas.
    template <class Field> void FillField(float x0, float y0, float x1, float y1, Field&& field)
    {
        const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        const int ix1 = std::min(_width, int(std::ceil(x1))), iy1 = std::min(_height, int(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                const Rgba c = field(float(x) + 0.5f, float(y) + 0.5f);
                if (c.a > 0.f)
                    Blend(x, y, c, 1.f);
            }
    }

    // A shape: dist(x, y) is the signed distance in pixels; paint(x, y, d) its straight colour there.
    template <class Dist, class Paint>
    void FillShape(float x0, float y0, float x1, float y1, Dist&& dist, Paint&& paint)
    {
        FillField(x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](float x, float y) {
            const float d = dist(x, y);
            const float cov = Coverage(d);
            if (cov <= 0.f)
                return Rgba{};
            const Rgba c = paint(x, y, d);
            return WithAlpha(c, cov);
        });
    }
    template <class Dist> void FillShape(float x0, float y0, float x1, float y1, Dist&& dist, Rgba colour)
    {
        FillShape(x0, y0, x1, y1, dist, [colour](float, float, float) { return colour; });
    }

    // Composites another canvas at an offset, optionally turned by half a turn about its own centre
    // (court figures and the lower pips are drawn once and turned).
    void Draw(const Canvas& src, int dx, int dy, bool rotate180 = false, float opacity = 1.f);

    // Multiplies every pixel's alpha by mask(x, y) in 0..1 (clipping a pattern to a rounded panel).
    template <class Mask> void MultiplyAlpha(Mask&& mask)
    {
        for (int y = 0; y < _height; ++y)
            for (int x = 0; x < _width; ++x) {
                const float m = mask(float(x) + 0.5f, float(y) + 0.5f);
                float* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4];
                p[0] *= m, p[1] *= m, p[2] *= m, p[3] *= m;
            }
    }

    // Straight-alpha premultiplied sample at a pixel (for tests and resampling).
    const float* At(int x, int y) const { return &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4]; }
    float* At(int x, int y) { return &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4]; }

    // RGBA bytes in memory order R, G, B, A with straight alpha (SDL_PIXELFORMAT_RGBA32).
    std::vector<uint8_t> ToRgba8() const;

  private:
    int _width = 0, _height = 0;
    std::vector<float> _pixels; // premultiplied RGBA
};

} // namespace Tindra::Art
