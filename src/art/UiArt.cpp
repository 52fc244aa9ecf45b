// Table furniture: the card shadow and dimming overlay, the glowing highlight and hint frames (their glow
// width is in world units, so they look the same whatever they are stretched over), and the slots.
#include "art/ArtPainters.h"
#include "art/Shapes.h"

namespace Tindra::Art::Painters {

namespace {

constexpr float Pi = 3.14159265f;

// A frame whose stroke sits `inset` pixels inside the picture, with a glow falling off both ways.
Canvas GlowFrame(const ArtSet& set, int w, int h, float inset, float strokeWidth, float glowWidth, float glowStrength,
                 Rgba colour)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    const Vec2 centre{W / 2, H / 2}, half{W / 2 - inset, H / 2 - inset};
    const float r = CardCornerRadius(set, w, h) + inset * 0.3f;
    const Rgba core = Shade(colour, 0.45f);
    c.FillField(0, 0, W, H, [&](float x, float y) {
        const float d = std::fabs(Shapes::RoundRect({x, y}, centre, half, r));
        const float line = Coverage(d - strokeWidth * 0.5f);
        const float glow = std::exp(-d / std::max(0.5f, glowWidth)) * glowStrength;
        const float a = std::fmax(line, glow);
        if (a <= 0.002f)
            return Rgba{};
        Rgba col = Lerp(colour, core, line);
        col.a = colour.a * a;
        return col;
    });
    return c;
}

void Slot(Canvas& c, const ArtSet& set, Rgba fill, Rgba line)
{
    const float W = float(c.Width()), H = float(c.Height());
    const float cardW = std::min(W, H / 1.4f);
    const float lw = std::max(1.f, set.ui.slotLineFraction * cardW);
    const Vec2 centre{W / 2, H / 2}, half{W / 2 - lw * 0.5f, H / 2 - lw * 0.5f};
    const float r = CardCornerRadius(set, c.Width(), c.Height());
    // A slot can be as wide as the table (the foundations' row): the line is only looked for near the
    // edges. Within this cross every pixel lies at least lw / 2 + 2 inside the rounded rectangle, so
    // the fill covers it whole and the line not at all.
    const float inset = lw + 2, corner = r + lw + 2;
    auto deepInside = [&](float x, float y) {
        return (x >= inset && x <= W - inset && y >= corner && y <= H - corner) ||
               (x >= corner && x <= W - corner && y >= inset && y <= H - inset);
    };
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return deepInside(x, y) ? -inset : Shapes::RoundRect({x, y}, centre, half, r);
        },
        [&](float, float y, float) { return Lerp(fill, WithAlpha(fill, 0.5f), Clamp01(y / H)); });
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return deepInside(x, y) ? inset : Shapes::Outline(Shapes::RoundRect({x, y}, centre, half, r), lw);
        },
        line);
}

} // namespace

Canvas Shadow(const ArtSet& set, int w, int h)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    const float blur = std::max(1.5f, std::min(W, H) * 0.06f);
    const Vec2 centre{W / 2, H / 2}, half{W / 2 - blur, H / 2 - blur};
    const float r = CardCornerRadius(set, w, h);
    const Rgba colour = set.ui.shadow;
    c.FillField(0, 0, W, H, [&](float x, float y) {
        const float d = Shapes::RoundRect({x, y}, centre, half, r);
        return WithAlpha(colour, 1.f - Smoothstep(-blur, blur, d));
    });
    return c;
}

Canvas Overlay(const ArtSet& set, int w, int h)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    const Vec2 centre{W / 2, H / 2}, half{W / 2, H / 2};
    const float r = CardCornerRadius(set, w, h);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return Shapes::RoundRect({x, y}, centre, half, r);
        },
        set.ui.overlay);
    return c;
}

Canvas Highlight(const ArtSet& set, int w, int h, float pixelsPerUnit)
{
    const float limit = std::max(1.f, std::min(float(w), float(h)) * 0.3f);
    const float glow = std::clamp(set.ui.highlightWorldUnits * pixelsPerUnit, 1.f, limit);
    return GlowFrame(set, w, h, glow, std::max(2.f, glow * 0.3f), glow * 0.38f, 0.8f, set.ui.highlight);
}

Canvas HintFrame(const ArtSet& set, int w, int h, float pixelsPerUnit)
{
    const float limit = std::max(1.f, std::min(float(w), float(h)) * 0.3f);
    const float width = std::clamp(set.ui.hintWorldUnits * pixelsPerUnit, 1.f, limit);
    return GlowFrame(set, w, h, width, std::max(2.f, width * 0.45f), width * 0.35f, 0.5f, set.ui.hint);
}

Canvas SpiderEmblem(const ArtSet& set, int w, int h)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    DrawSpider(c, {W / 2, H / 2}, std::min(H, W) * 0.95f, set.ui.emblem);
    return c;
}

// The emblem is a sprite of its own over the row (scaled per orientation), so the backdrop stays plain.
Canvas Foundation(const ArtSet& set, int w, int h)
{
    Canvas c(w, h);
    Slot(c, set, set.ui.foundationFill, set.ui.foundationLine);
    return c;
}

Canvas EmptyPile(const ArtSet& set, int w, int h)
{
    Canvas c(w, h);
    Slot(c, set, set.ui.slotFill, set.ui.slotLine);
    return c;
}

Canvas StockPile(const ArtSet& set, int w, int h)
{
    Canvas c(w, h);
    Slot(c, set, set.ui.slotFill, set.ui.slotLine);
    // A circular arrow: the stock is dealt from here.
    const float W = float(w), H = float(h);
    const Vec2 centre{W / 2, H / 2};
    const float R = std::min(W, H) * 0.22f, lw = std::max(1.5f, std::min(W, H) * 0.055f);
    const float gapStart = -Pi * 0.5f, gapEnd = -Pi * 0.5f + 0.9f; // angles in y-down screen space
    const Vec2 tail = centre + Vec2{std::cos(gapEnd), std::sin(gapEnd)} * R;
    const Vec2 head = centre + Vec2{std::cos(gapStart), std::sin(gapStart)} * R;
    const Vec2 tangent{-std::sin(gapStart), std::cos(gapStart)}; // the arc runs clockwise into the head
    const Vec2 normal{std::cos(gapStart), std::sin(gapStart)};
    const float ah = lw * 1.9f;
    const std::vector<Vec2> arrow = {head + tangent * (ah * 0.9f), head + normal * ah, head - normal * ah};
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            const Vec2 p{x, y};
            const Vec2 q = p - centre;
            float a = std::atan2(q.y, q.x);
            float ring;
            if (a > gapStart && a < gapEnd)
                ring = std::fmin(Shapes::Length(p - tail), Shapes::Length(p - head)) - lw * 0.5f;
            else
                ring = std::fabs(Shapes::Length(q) - R) - lw * 0.5f;
            return std::fmin(ring, Shapes::Polygon(p, arrow));
        },
        set.ui.slotLine);
    return c;
}

} // namespace Tindra::Art::Painters
