/*
 * Builds suit and spider silhouettes as distance fields by combining simple shapes in unit-box
 * coordinates. SuitInBox maps a pixel into that box, asks Suit for the distance and scales it back
 * to pixels. Suit reuses the heart for spades and gives spades and clubs the same kind of stem.
 */
#include "art/Shapes.h"

#include <algorithm>

namespace Tindra::Art::Shapes {

namespace {

// Heart with its tip at the origin and its lobes up (y up), about 1.2 wide and 1.1 tall.
float HeartBase(Vec2 p)
{
    p.x = std::fabs(p.x);
    // Above this diagonal the nearest edge is the lobe's arc; below it, the nearer of the top
    // notch at (0, 1) and the straight flank x = y.
    if (p.y + p.x > 1.f)
        return Length(p - Vec2{0.25f, 0.75f}) - std::sqrt(2.f) / 4.f;
    const float m = 0.5f * std::fmax(p.x + p.y, 0.f);
    const float a = Dot(p - Vec2{0.f, 1.f}, p - Vec2{0.f, 1.f});
    const float b = Dot(p - Vec2{m, m}, p - Vec2{m, m});
    const float d = std::sqrt(std::fmin(a, b));
    return p.x - p.y > 0 ? d : -d;
}

// The flared foot of spades and clubs: a wedge whose flanks are carved hollow.
float Stem(Vec2 p, float apexY)
{
    const float wedge = Polygon(p, {{0.f, apexY}, {0.2f, 0.5f}, {-0.2f, 0.5f}});
    const float carve = std::fmin(Circle(p, {0.245f, 0.27f}, 0.17f), Circle(p, {-0.245f, 0.27f}, 0.17f));
    return Subtract(wedge, carve);
}

} // namespace

float Polygon(Vec2 p, const std::vector<Vec2>& v)
{
    const size_t n = v.size();
    if (n < 3)
        return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const float h = std::clamp(Dot(w, e) / Dot(e, e), 0.f, 1.f);
        const Vec2 b = w - e * h;
        d = std::fmin(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each edge that crosses the point's height on one side of it flips the sign, so an odd
        // number of crossings leaves s at -1, inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

float Suit(int suit, Vec2 p)
{
    switch (suit) {
    case 0: { // Hearts: tip down
        const float kx = 1.257f, ky = 1.104f;
        // Puts the tip at y = 0.5 and the lobe tops at about y = -0.5. x and y scale differently,
        // so dividing by ky gives only an approximate distance.
        return HeartBase({p.x * kx, (0.5f - p.y) * ky}) / ky;
    }
    case 1: // Diamonds
        return Rhombus(p, {0, 0}, {0.38f, 0.5f});
    case 2: { // Clubs
        float d = Circle(p, {0.f, -0.265f}, 0.225f);
        d = SmoothUnion(d, Circle(p, {-0.255f, 0.07f}, 0.225f), 0.04f);
        d = SmoothUnion(d, Circle(p, {0.255f, 0.07f}, 0.225f), 0.04f);
        d = SmoothUnion(d, Circle(p, {0.f, 0.f}, 0.12f), 0.05f);
        return SmoothUnion(d, Stem(p, -0.05f), 0.03f);
    }
    default: { // Spades: an upturned heart on a stem
        const float kx = 1.257f, ky = 1.415f;
        // The larger ky shortens the body: it runs from the tip at y = -0.5 to about 0.28, leaving
        // the rest of the box to the stem.
        const float body = HeartBase({p.x * kx, (p.y + 0.5f) * ky}) / ky;
        return SmoothUnion(body, Stem(p, 0.f), 0.03f);
    }
    }
}

float Spider(Vec2 p)
{
    float d = Ellipse(p, {0.f, 0.14f}, {0.15f, 0.2f});
    d = SmoothUnion(d, Ellipse(p, {0.f, -0.1f}, {0.1f, 0.09f}), 0.03f);
    d = SmoothUnion(d, Circle(p, {0.f, -0.21f}, 0.055f), 0.02f);
    // Mirroring x lets four listed legs draw eight.
    const Vec2 q{std::fabs(p.x), p.y};
    struct Leg
    {
        Vec2 base, knee, foot;
    };
    static const Leg legs[] = {
        {{0.06f, -0.14f}, {0.2f, -0.3f}, {0.27f, -0.46f}},
        {{0.07f, -0.11f}, {0.26f, -0.17f}, {0.44f, -0.27f}},
        {{0.07f, -0.08f}, {0.26f, -0.02f}, {0.44f, 0.11f}},
        {{0.06f, -0.05f}, {0.2f, 0.1f}, {0.3f, 0.4f}},
    };
    for (const Leg& leg : legs) {
        d = Union(d, Segment(q, leg.base, leg.knee, 0.022f));
        d = Union(d, Segment(q, leg.knee, leg.foot, 0.015f));
    }
    return d;
}

float SuitInBox(int suit, Vec2 pixel, Vec2 centre, float boxHeight, bool upsideDown)
{
    if (boxHeight <= 0.f)
        return 1e9f;
    // Only the height sets the scale: in a box 40 high, a pixel 10 below the centre lands at y =
    // 0.25, and a unit distance of 0.1 returns as 4 pixels.
    Vec2 u = (pixel - centre) * (1.f / boxHeight);
    if (upsideDown)
        u = u * -1.f;
    return Suit(suit, u) * boxHeight;
}

} // namespace Tindra::Art::Shapes
