// Table backgrounds: felt, gradients, wood and quiet patterns, painted at the screen's size. Pattern
// sizes follow the shorter side so that a turn of the phone keeps the look.
#include "art/ArtPainters.h"
#include "art/Shapes.h"

#include <cstdint>

namespace Tindra::Art::Painters {

namespace {

// Maps a lattice point to a repeatable value from 0 to 1, with no stored state, so a table
// repainted at the same size gets the same grain. The unsigned arithmetic wraps by definition, so
// negative coordinates work too.
float Hash(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h ^ (h >> 16)) / 4294967295.f;
}

float ValueNoise(float x, float y)
{
    // Floor, not truncation, keeps cells even below zero: x = -0.25 gives cell -1 and fraction
    // 0.75.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    // These weights have zero slope at both ends, so neighbouring cells join without visible
    // creases.
    const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}

Rgba Scale(Rgba c, float k)
{
    return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a};
}

} // namespace

// Each pixel gets a base colour by kind, then grain and vignette, then any accent. Kinds without a
// base of their own, pattern and linen included, take the radial blend.
Canvas Table(const TableStyle& t, int w, int h)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h), M = std::min(W, H);
    const float cx = W / 2, cy = H * 0.45f;
    const float s = std::max(4.f, t.patternScale * M);
    const float plank = s * 3.f;
    c.FillField(0, 0, W, H, [&](float x, float y) {
        // The centre sits at 45 % of the height, so dividing by 55 % puts the bottom edge at ry =
        // 1 and the bottom corners at r = 1.
        const float rx = (x - cx) / (W * 0.5f), ry = (y - cy) / (H * 0.55f);
        const float r = std::sqrt(rx * rx + ry * ry) / 1.41421f;
        const float vignette = 1.f - t.vignette * Smoothstep(0.25f, 1.1f, r) * 0.55f;
        Rgba col;
        if (t.kind == "gradient") {
            col = Lerp(t.centre, t.edge, Clamp01(y / H));
        } else if (t.kind == "wood") {
            const float px = x / plank;
            const int board = int(std::floor(px));
            // Constant within a board, so its grain is continuous while neighbouring boards
            // differ.
            const float seed = Hash(board, 7) * 40.f;
            const float n = ValueNoise(x / (plank * 0.35f) + seed, y / (M * 0.25f));
            const float grain =
                0.5f + 0.5f * std::sin((px - float(board)) * 9.f + n * 5.f + y / (M * 0.9f) * 3.f + seed);
            col = Lerp(t.centre, t.edge, grain * 0.55f + Hash(board, 3) * 0.25f);
            // Pixels to the nearest board edge: with plank 60, x = 118 gives 2, just clear of the
            // seam.
            const float seam = std::fabs(px - std::round(px)) * plank;
            col = Lerp(Scale(t.edge, 0.55f), col, Smoothstep(0.4f, 1.6f, seam));
        } else {
            col = Lerp(t.centre, t.edge, Smoothstep(0.f, 1.f, r));
        }
        // Fine grain and a softer mottling keep large areas from looking flat.
        const float fine = (Hash(int(x), int(y)) - 0.5f) * 2.f * t.noise;
        const float mottle = (ValueNoise(x / 5.f, y / 5.f) - 0.5f) * t.noise * 1.4f;
        col = Scale(col, vignette * (1.f + fine + mottle));
        // Accents go on after the vignette, so they are not darkened in the corners.
        if (t.kind == "pattern") {
            const float u = (x + y) / s, v = (x - y) / s;
            // Diagonals cross at 45 degrees, hence 0.7071: with s = 40, the point (50, 0) has u =
            // 1.25 and lies 7.07 pixels from its line.
            const float du = std::fabs(u - std::round(u)) * s * 0.7071f;
            const float dv = std::fabs(v - std::round(v)) * s * 0.7071f;
            const float line = Coverage(std::fmin(du, dv) - std::max(0.6f, s * 0.02f));
            const Vec2 q{(u - std::floor(u) - 0.5f) * s, (v - std::floor(v) - 0.5f) * s};
            const float dot = Coverage(Shapes::Length(q) - s * 0.07f);
            col = Lerp(col, Rgba{t.accent.r, t.accent.g, t.accent.b, 1}, t.accent.a * std::fmax(line, dot));
        } else if (t.kind == "linen") {
            const float weave = 0.5f + 0.25f * (std::sin(x * 1.7f) + std::sin(y * 1.7f));
            col = Lerp(col, Rgba{t.accent.r, t.accent.g, t.accent.b, 1}, t.accent.a * weave);
        }
        col.a = 1;
        return col;
    });
    return c;
}

} // namespace Tindra::Art::Painters
