// The plain shapes of the UI: fills, panels, buttons, pills, the toggle, the scroll bar, the divider and
// the panel shadow. They are painted at the size they are drawn, so a corner keeps its radius in points
// however far the shape is stretched; the sprite's tint gives the colour.
#include "art/ArtPainters.h"
#include "art/Shapes.h"

namespace Tindra::Art::Painters {

namespace {

enum class Shape
{
    White,
    Panel,
    PanelTop,
    Button,
    Pill,
    Disc,
    Ring,
    Shadow,
    ToggleTrack,
    ToggleKnob,
    Scrollbar,
    Divider
};

// In UI points.
constexpr float PanelRadius = 16, ButtonRadius = 10, RingStroke = 2, ShadowInset = 12, DividerWidth = 1;
constexpr Rgba Ink{1, 1, 1, 1};

void RoundedBox(Canvas& c, float radius)
{
    const float W = float(c.Width()), H = float(c.Height());
    const float r = std::min(radius, std::min(W, H) / 2);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return Shapes::RoundRect({x, y}, {W / 2, H / 2}, {W / 2, H / 2}, r);
        },
        Ink);
}

} // namespace

const std::vector<std::string>& UiShapeNames()
{
    static const std::vector<std::string> names = {"white",        "panel",       "panel/top", "button",
                                                   "pill",         "circle",      "ring",      "shadow",
                                                   "toggle/track", "toggle/knob", "scrollbar", "divider"};
    return names;
}

Canvas UiShape(int shape, int w, int h, float ppp)
{
    Canvas c(w, h);
    const float W = float(w), H = float(h), M = std::min(W, H);
    const Vec2 centre{W / 2, H / 2};
    switch (Shape(shape)) {
    case Shape::White:
        c.FillField(0, 0, W, H, [](float, float) { return Ink; });
        break;
    case Shape::Panel:
        RoundedBox(c, PanelRadius * ppp);
        break;
    case Shape::Button:
        RoundedBox(c, ButtonRadius * ppp);
        break;
    case Shape::Pill:
    case Shape::ToggleTrack:
    case Shape::Scrollbar:
        RoundedBox(c, M / 2);
        break;
    case Shape::PanelTop: {
        // The box runs on below the picture by its radius, so only the top corners are round.
        const float r = std::min(PanelRadius * ppp, std::min(W / 2, H));
        c.FillShape(
            0, 0, W, H,
            [&](float x, float y) {
                return Shapes::RoundRect({x, y}, {W / 2, H / 2 + r}, {W / 2, H / 2 + r}, r);
            },
            Ink);
        break;
    }
    case Shape::Disc:
        c.FillShape(
            0, 0, W, H,
            [&](float x, float y) {
                return Shapes::Circle({x, y}, centre, M / 2);
            },
            Ink);
        break;
    case Shape::Ring: {
        const float stroke = std::clamp(RingStroke * ppp, 1.f, M / 2);
        c.FillShape(
            0, 0, W, H,
            [&](float x, float y) {
                return Shapes::Outline(Shapes::Circle({x, y}, centre, M / 2 - stroke / 2), stroke);
            },
            Ink);
        break;
    }
    case Shape::Shadow: {
        // The panel's edges lie ShadowInset inside the picture; the shade falls off over that margin,
        // from its full strength a little inside the panel's edge to nothing at the picture's edge.
        const float inset = std::min(ShadowInset * ppp, M * 0.25f);
        const Vec2 half{W / 2 - inset, H / 2 - inset};
        const float r = std::min(PanelRadius * ppp, std::min(half.x, half.y));
        const float blur = std::max(1.f, inset);
        c.FillField(0, 0, W, H, [&](float x, float y) {
            const float d = Shapes::RoundRect({x, y}, centre, half, r);
            const float t = 1.f - Smoothstep(-blur * 0.5f, blur, d);
            return Rgba{0, 0, 0, 0.55f * t * t};
        });
        break;
    }
    case Shape::ToggleKnob: {
        // A disc a little darker towards its rim and its lower side, so that it stands off the track.
        const float R = std::max(0.5f, M / 2 - 0.5f);
        const float rim = std::max(1.f, R * 0.18f);
        c.FillShape(
            0, 0, W, H,
            [&](float x, float y) {
                return Shapes::Circle({x, y}, centre, R);
            },
            [&](float, float y, float d) {
                const float lower = Clamp01((y - (centre.y - R)) / (2 * R));
                const float b = 1.f - 0.1f * Smoothstep(-rim, 0.f, d) - 0.06f * lower;
                return Rgba{b, b, b, 1};
            });
        break;
    }
    case Shape::Divider: {
        // Whole pixel rows, so that a hairline stays crisp.
        const int t = std::clamp(int(std::lround(DividerWidth * ppp)), 1, h);
        const int y0 = (h - t) / 2;
        c.FillField(0, float(y0), W, float(y0 + t), [](float, float) { return Ink; });
        break;
    }
    }
    return c;
}

UiShapeAlike UiShapeAlikeBeyond(int shape, int w, int h, float ppp)
{
    // A rounded box is alike along an axis wherever its corners do not reach: past the radius every
    // column (row) is the distance to the same straight edges. One pixel more for the edge's soft pixel.
    // Where both axes are alike the box is wholly inside: the ink, opaque.
    auto past = [](float radius) { return int(std::ceil(radius)) + 1; };
    const float W = float(w), H = float(h), M = std::min(W, H);
    switch (Shape(shape)) {
    case Shape::Panel:
        return {past(std::min(PanelRadius * ppp, M / 2)), past(std::min(PanelRadius * ppp, M / 2))};
    case Shape::Button:
        return {past(std::min(ButtonRadius * ppp, M / 2)), past(std::min(ButtonRadius * ppp, M / 2))};
    case Shape::PanelTop: {
        const int r = past(std::min(PanelRadius * ppp, std::min(W / 2, H)));
        return {r, r};
    }
    case Shape::Pill:
    case Shape::ToggleTrack:
    case Shape::Scrollbar:
        // Round ends along the longer side only; across it every line differs.
        return {W > H ? past(M / 2) : 0, H > W ? past(M / 2) : 0};
    default:
        return {};
    }
}

} // namespace Tindra::Art::Painters
