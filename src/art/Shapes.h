#pragma once
// Signed distance functions for the procedural art (negative inside). Unless a name says otherwise the
// unit is whatever the point is in; shapes in "unit box" coordinates fill [-0.5, 0.5]² with y down.
#include "host/Math.h"

#include <cmath>
#include <vector>

namespace Tindra::Art::Shapes {

using Host::Vec2;

inline float Length(Vec2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
inline float Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}

inline float Circle(Vec2 p, Vec2 centre, float radius)
{
    return Length(p - centre) - radius;
}

// Approximate, but exact on the axes: plenty for one-pixel anti-aliasing.
inline float Ellipse(Vec2 p, Vec2 centre, Vec2 radii)
{
    const Vec2 q{(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y};
    return (Length(q) - 1.f) * std::fmin(radii.x, radii.y);
}

inline float RoundRect(Vec2 p, Vec2 centre, Vec2 halfSize, float radius)
{
    const float qx = std::fabs(p.x - centre.x) - halfSize.x + radius;
    const float qy = std::fabs(p.y - centre.y) - halfSize.y + radius;
    const float ox = std::fmax(qx, 0.f), oy = std::fmax(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(qx, qy), 0.f) - radius;
}

// A capsule: the segment a–b thickened by radius.
inline float Segment(Vec2 p, Vec2 a, Vec2 b, float radius)
{
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::fmin(std::fmax(Dot(pa, ba) / Dot(ba, ba), 0.f), 1.f);
    return Length(pa - ba * h) - radius;
}

inline float Rhombus(Vec2 p, Vec2 centre, Vec2 halfSize)
{
    p = {std::fabs(p.x - centre.x), std::fabs(p.y - centre.y)};
    const Vec2 b = halfSize;
    const float h = std::fmin(std::fmax(((b.x - 2 * p.x) * b.x - (b.y - 2 * p.y) * b.y) / Dot(b, b), -1.f), 1.f);
    const float d = Length(p - Vec2{0.5f * b.x * (1 - h), 0.5f * b.y * (1 + h)});
    const float s = p.x * b.y + p.y * b.x - b.x * b.y;
    return s > 0 ? d : -d;
}

float Polygon(Vec2 p, const std::vector<Vec2>& vertices);

inline float Union(float a, float b)
{
    return std::fmin(a, b);
}
inline float Subtract(float a, float b)
{
    return std::fmax(a, -b);
}
inline float Intersect(float a, float b)
{
    return std::fmax(a, b);
}
// Union with a fillet of size k (same units as the distances).
inline float SmoothUnion(float a, float b, float k)
{
    const float h = std::fmax(k - std::fabs(a - b), 0.f) / k;
    return std::fmin(a, b) - h * h * k * 0.25f;
}
// A ring of the given width centred on the shape's edge.
inline float Outline(float d, float width)
{
    return std::fabs(d) - width * 0.5f;
}

// The four suits in the unit box (0 Hearts, 1 Diamonds, 2 Clubs, 3 Spades), upright.
float Suit(int suit, Vec2 unitPoint);

// A stylised spider (body, head, eight legs) in the unit box.
float Spider(Vec2 unitPoint);

// A suit shape drawn into a pixel box of size (w, h) centred at c: distance in pixels. The shape keeps
// its own aspect and fits the box; `upsideDown` turns it by half a turn (the lower pips of a face).
float SuitInBox(int suit, Vec2 pixel, Vec2 centre, float boxHeight, bool upsideDown = false);

} // namespace Tindra::Art::Shapes
