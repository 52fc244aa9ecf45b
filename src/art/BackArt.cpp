// Card backs: a white margin, a rounded panel with a radial gradient, one of eight tiling patterns sized
// from the card width (so a back looks the same at any resolution), and an optional spider medallion.
#include "art/ArtPainters.h"
#include "art/Shapes.h"

namespace Tindra::Art::Painters {

namespace {

constexpr float Pi = 3.14159265f;

// Rounding down keeps the result in 0 to 1 for negative input too: -0.25 gives 0.75. Patterns
// therefore run on unbroken across the panel centre, where the coordinates change sign.
float Fract(float v)
{
    return v - std::floor(v);
}
// Distance from v to the nearest whole number, in the same unit as v.
float ToWhole(float v)
{
    return std::fabs(v - std::round(v));
}

// A coverage of 0 leaves the panel as it is. Back multiplies the coverage by the colour's own
// alpha when it mixes the ink in.
struct Ink
{
    Rgba colour;
    float coverage = 0;
};

// The pattern's ink at a point relative to the panel centre, in pixels; s is the cell size in pixels.
Ink Pattern(const BackStyle& b, Vec2 p, float s)
{
    // The lower limit keeps lines from vanishing when the cells are only a few pixels wide.
    const float lw = std::max(0.9f, s * 0.045f);
    const std::string& k = b.pattern;
    if (k == "dots") {
        // Rows 0.866 of a cell apart, with odd rows shifted by half a cell, put the dots on a grid
        // of equilateral triangles.
        const float rowH = s * 0.866f;
        const float j = std::round(p.y / rowH);
        // The remainder is compared with 0 because it is -1, not 1, for odd rows above the centre.
        const float off = int(j) % 2 != 0 ? s * 0.5f : 0.f;
        const float i = std::round((p.x - off) / s);
        const Vec2 c{i * s + off, j * rowH};
        const bool accent = (int(i) + int(j) * 2) % 3 == 0;
        const float d = Shapes::Circle(p, c, s * (accent ? 0.16f : 0.22f));
        return {accent ? b.accent : b.line, Coverage(d)};
    }
    if (k == "chevron") {
        const float t = p.y / s + std::fabs(Fract(p.x / s) - 0.5f);
        const float f = Fract(t);
        const float edge = std::fmin(std::fmin(f, std::fabs(f - 0.5f)), 1.f - f) * s * 0.8f;
        // The first half of each cycle is the filled band, and distances are negative inside it.
        // At f = 0.25 the edge is 0.25 away and d is -0.2 cells; at f = 0.75 d is +0.2 cells.
        const float d = f < 0.5f ? -edge : edge;
        // The shift by 0.25 puts this line at f = 0.75, the middle of the gap between two bands.
        const float thin = ToWhole(t + 0.25f) * s * 0.8f - lw * 0.5f;
        Ink ink{b.line, Coverage(d) * 0.55f};
        if (Coverage(thin) > 0)
            ink = {b.accent, std::fmax(ink.coverage, Coverage(thin))};
        return ink;
    }
    if (k == "rings") {
        const float r = Shapes::Length(p) / s;
        const float d = ToWhole(r * 2.f) * s * 0.5f - lw * 0.5f;
        // Thin rings lie half a cell apart and bold ones 1.5 cells, so every third thin ring
        // coincides with a bold one, which is tested first and wins.
        const float bold = ToWhole(r / 1.5f) * s * 1.5f - lw * 1.2f;
        if (Coverage(bold) > 0)
            return {b.accent, Coverage(bold)};
        return {b.line, Coverage(d)};
    }
    if (k == "deco") {
        const float r = Shapes::Length(p);
        const float sector = (std::atan2(p.y, p.x) + Pi) * 24.f / (2 * Pi);
        const float f = Fract(sector);
        // The last factor is the arc length of one of the 24 sectors at this radius. It turns a
        // fraction of a sector into pixels, so the rays' edges stay equally sharp from centre to
        // rim.
        const float edge = std::fmin(std::fmin(f, std::fabs(f - 0.5f)), 1.f - f) * (2 * Pi * r / 24.f);
        const float ray = f < 0.5f ? -edge : edge;
        const float ring = ToWhole(r / (s * 1.2f)) * s * 1.2f - lw * 0.7f;
        if (Coverage(ring) > 0)
            return {b.accent, Coverage(ring)};
        return {b.line, Coverage(ray) * 0.5f};
    }
    if (k == "waves") {
        const float y = p.y + std::sin(p.x / s * 2 * Pi) * s * 0.16f;
        const float d = ToWhole(y / (s * 0.45f)) * s * 0.45f - lw * 0.6f;
        return {b.line, Coverage(d)};
    }
    if (k == "scales") {
        const float h = s * 0.5f, R = s * 0.5f;
        const float j = std::floor(p.y / h);
        // The row below is tried first because its rim reaches up to lw pixels into this band and
        // lies over the band's own scales.
        for (float row : {j + 1, j}) {
            const float off = int(row) % 2 != 0 ? s * 0.5f : 0.f;
            const float i = std::round((p.x - off) / s);
            const Vec2 c{i * s + off, row * h + h};
            const float dist = Shapes::Length(p - c);
            if (dist < R + lw && p.y <= c.y) {
                const float d = std::fabs(dist - R) - lw * 0.5f;
                const Rgba fill = Lerp(b.line, WithAlpha(b.line, 0.f), Clamp01(dist / R));
                Ink ink{fill, fill.a};
                if (Coverage(d) > 0)
                    ink = {b.accent, std::fmax(Coverage(d), 0.f)};
                return ink;
            }
        }
        return {};
    }
    if (k == "web") {
        const float r = Shapes::Length(p);
        const float a = std::atan2(p.y, p.x);
        const float n = 16.f, step = 2 * Pi / n;
        // The sine of the angle to the nearest spoke times r is the distance to it in pixels,
        // which keeps the spokes equally thick along their length.
        const float spoke = std::fabs(std::sin(a - std::round(a / step) * step)) * r - lw * 0.5f;
        const float local = a - (std::floor(a / step) + 0.5f) * step;
        // This value is constant along a straight line between two spokes and equals r on the
        // spokes, so the rings become 16-sided polygons.
        const float rp = r * std::cos(local) / std::cos(step * 0.5f);
        const float ring = ToWhole(rp / s) * s * 0.9f - lw * 0.5f;
        return {b.line, std::fmax(Coverage(spoke), Coverage(ring))};
    }
    // lattice: two families of doubled diagonal lines, a small diamond in every cell
    const float u = (p.x + p.y) / s, v = (p.x - p.y) / s;
    // One step in u or v is s / sqrt(2) pixels across the lines. Taking 0.1 off the distance to a
    // whole number doubles each line: around u = 1 they lie at 0.9 and 1.1.
    const float scale = s / std::sqrt(2.f);
    const float da = std::fabs(ToWhole(u) - 0.1f) * scale - lw * 0.5f;
    const float db = std::fabs(ToWhole(v) - 0.1f) * scale - lw * 0.5f;
    const float line = std::fmin(da, db);
    const Vec2 q{(Fract(u) - 0.5f) * scale, (Fract(v) - 0.5f) * scale};
    const float dot = std::fabs(q.x) + std::fabs(q.y) - s * 0.12f;
    if (Coverage(dot) > 0)
        return {b.accent, Coverage(dot)};
    return {b.line, Coverage(line)};
}

} // namespace

Canvas Back(const ArtSet& set, const BackStyle& b, int w, int h)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    const Vec2 centre{W / 2, H / 2}, half{W / 2, H / 2};
    const float r = CardCornerRadius(set, w, h);
    const Rgba edge = Shade(b.border, -0.35f);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return Shapes::RoundRect({x, y}, centre, half, r);
        },
        [&](float, float, float d) { return Lerp(b.border, edge, Smoothstep(-std::max(1.5f, W * 0.012f), 0.f, d)); });

    // The lower limits here keep margin, corner and pattern cell drawable at very small sizes.
    // With the default style a card 200 pixels wide has a margin of 11 and a cell of 24.
    const float inset = std::max(2.f, b.borderWidth * W);
    const Vec2 panelHalf = half - Vec2{inset, inset};
    const float panelR = std::max(1.f, r - inset * 0.6f);
    const float s = std::max(3.f, b.scale * W);
    // Measured from the centre to the panel's corner, so the gradient reaches base2 only there.
    const float diag = Shapes::Length(panelHalf);
    const float lw = std::max(1.f, W * 0.01f);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return Shapes::RoundRect({x, y}, centre, panelHalf, panelR);
        },
        [&](float x, float y, float d) {
            const Vec2 p = Vec2{x, y} - centre;
            Rgba col = Lerp(b.base, b.base2, Clamp01(Shapes::Length(p) / diag));
            const Ink ink = Pattern(b, p, s);
            if (ink.coverage > 0)
                col = Lerp(col, Rgba{ink.colour.r, ink.colour.g, ink.colour.b, 1}, ink.colour.a * ink.coverage);
            // A fine line just inside the panel's rim frames the pattern.
            const float rim = Coverage(std::fabs(d + lw * 2.2f) - lw * 0.5f);
            // The colour is mixed in with alpha 1, so the line does not make the panel
            // transparent. At 200 pixels wide, lw is 2 and the line is centred 4.4 pixels inside
            // the edge.
            col = Lerp(col, Rgba{b.accent.r, b.accent.g, b.accent.b, 1}, rim * 0.8f);
            return col;
        });

    if (b.emblem == "spider") {
        const float R = std::min(W, H) * 0.24f;
        // The box is 2 pixels larger on each side than the circle, which leaves room for its
        // softened edge.
        c.FillShape(
            centre.x - R - 2, centre.y - R - 2, centre.x + R + 2, centre.y + R + 2,
            [&](float x, float y) {
                return Shapes::Circle({x, y}, centre, R);
            },
            [&](float x, float y, float d) {
                const float t = Clamp01((y - (centre.y - R)) / (2 * R));
                Rgba col = Lerp(Shade(b.base, 0.08f), b.base2, t);
                col = Lerp(col, Rgba{b.accent.r, b.accent.g, b.accent.b, 1},
                           Coverage(std::fabs(d + lw * 1.5f) - lw * 0.6f));
                (void)x;
                return col;
            });
        // Drawn after the disc, which would otherwise cover it.
        DrawSpider(c, centre, R * 1.35f, b.emblemColor);
    }
    return c;
}

} // namespace Tindra::Art::Painters
