// Card fronts: the basis, the centre pictures (pips, aces, court figures) and the corner glyphs.
//
//   Shared helpers ....... CardCornerRadius, DrawSuit, DrawSpider
//   Basis ................ the front body
//   Pips and aces ........ the classic pip layout, the ace's big suit and ornament
//   Court figures ........ a double-ended stylised figure per rank, or a large letter
//   Corner glyphs ........ rank (TrueType, fitted) and suit
#include "art/ArtPainters.h"
#include "art/Glyphs.h"
#include "art/Shapes.h"

#include <array>

namespace Tindra::Art::Painters {

using Shapes::Circle;
using Shapes::Ellipse;
using Shapes::Polygon;
using Shapes::RoundRect;
using Shapes::Segment;

// ---- Shared helpers -------------------------------------------------------------------------------

float CardCornerRadius(const ArtSet& set, int w, int h)
{
    // cornerRadius is a fraction of the card's width, with the card taken as 1 to 1.4. A flatter
    // picture goes by its height instead: 200 x 280 uses 200, while 200 x 210 uses 150.
    return set.cornerRadius * std::min(float(w), float(h) / 1.4f);
}

// Paints one suit sign in the finish the style names; an unknown finish gets the plain gradient of
// the last branch. The mask on the next line wraps the colour index into 0..3.
void DrawSuit(Canvas& c, const FaceStyle& s, int suit, Vec2 centre, float height, bool upsideDown)
{
    const Rgba colour = s.suitColors[suit & 3];
    // The painted box is 1.12 times the sign's height on both axes, and FillShape adds a pixel on
    // each side for the soft edge. Any part of a sign reaching beyond that would be cut off.
    const float half = height * 0.56f;
    const float x0 = centre.x - half, y0 = centre.y - half, x1 = centre.x + half, y1 = centre.y + half;
    auto dist = [&](float x, float y) { return Shapes::SuitInBox(suit, {x, y}, centre, height, upsideDown); };
    auto gradient = [&](float, float y, float) {
        // t runs from 0 at the sign's upper end to 1 at its lower end. For a turned sign it is
        // reversed, so the light end stays with the sign's own top, as it would if the card itself
        // were turned.
        float t = (y - (centre.y - height * 0.5f)) / height;
        if (upsideDown)
            t = 1 - t;
        return Lerp(Shade(colour, 0.16f), Shade(colour, -0.14f), Clamp01(t));
    };
    if (s.pipFinish == "flat") {
        c.FillShape(x0, y0, x1, y1, dist, colour);
    } else if (s.pipFinish == "outline") {
        // Subtracting ow from the distance moves the edge outwards by ow pixels, so the box has to
        // grow by as much. The grown sign goes down first and the normal one covers its middle,
        // which leaves the rim.
        const float ow = std::max(1.f, s.pipOutlineWidth * height);
        c.FillShape(
            x0 - ow, y0 - ow, x1 + ow, y1 + ow, [&](float x, float y) { return dist(x, y) - ow; }, s.pipOutline);
        c.FillShape(x0, y0, x1, y1, dist, colour);
    } else if (s.pipFinish == "emboss") {
        // The darkening starts rim pixels inside the edge and reaches 80 % of the dark shade at
        // the edge itself. A sign 50 high has a rim of 3 pixels.
        const float rim = std::max(1.2f, height * 0.06f);
        c.FillShape(x0, y0, x1, y1, dist, [&](float x, float y, float d) {
            const Rgba g = gradient(x, y, d);
            return Lerp(g, Shade(colour, -0.4f), Smoothstep(-rim, 0.f, d) * 0.8f);
        });
    } else {
        c.FillShape(x0, y0, x1, y1, dist, gradient);
    }
}

void DrawSpider(Canvas& c, Vec2 centre, float height, Rgba colour)
{
    const float half = height * 0.55f;
    c.FillShape(
        centre.x - half, centre.y - half, centre.x + half, centre.y + half,
        [&](float x, float y) {
            // The spider is evaluated in units of its height, so the distance must be multiplied
            // back into pixels. Without that, Coverage would take fractions of the height for
            // pixels and smear the edge over the whole figure.
            return Shapes::Spider((Vec2{x, y} - centre) * (1.f / height)) * height;
        },
        colour);
}

// ---- Basis ----------------------------------------------------------------------------------------

Canvas Basis(const ArtSet& set, const FaceStyle& s, int w, int h)
{
    // Built from the bottom up: the full card in the border colour, a smaller gradient body that
    // leaves a ring bw wide, then the optional frame line.
    Canvas c(w, h);
    const float W = float(w), H = float(h);
    const Vec2 centre{W / 2, H / 2}, half{W / 2, H / 2};
    const float r = CardCornerRadius(set, w, h);
    const float bw = std::max(1.f, s.basisBorderWidth * W);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return RoundRect({x, y}, centre, half, r);
        },
        s.basisBorder);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            // The radius shrinks by bw along with the half size, which keeps both corners on one
            // centre and the border equally wide around them. The floor at 0 covers a border wider
            // than the corner radius.
            return RoundRect({x, y}, centre, half - Vec2{bw, bw}, std::max(0.f, r - bw));
        },
        [&](float, float y, float) { return Lerp(s.basisTop, s.basisBottom, Clamp01(y / H)); });
    if (s.basisFrame.a > 0) {
        const float inset = s.basisFrameInset * W;
        const float lw = std::max(1.f, W * 0.008f);
        c.FillShape(
            0, 0, W, H,
            [&](float x, float y) {
                // The frame's radius drops by half the inset but not below half the card's radius,
                // so a deep frame still has round corners: r 12 with inset 10 gives 7, with inset
                // 20 gives 6.
                return Shapes::Outline(
                    RoundRect({x, y}, centre, half - Vec2{inset, inset}, std::max(r * 0.5f, r - inset * 0.5f)), lw);
            },
            s.basisFrame);
    }
    return c;
}

// ---- Pips and aces --------------------------------------------------------------------------------

namespace {

// Positions relative to the layout, not the picture: column is used as an index into three x
// values and must be exactly 0, 1 or 2, and row is a share of the way from the top pip's centre to
// the bottom one's.
struct Pip
{
    float column; // 0 left, 1 centre, 2 right
    float row;    // 0 top .. 1 bottom
};

// The traditional layouts for 2..10 (rank index 1..9).
const std::vector<Pip>& PipLayout(int rank)
{
    // Indexed by rank, which must be 0..12; the ace and the courts have empty entries and so draw
    // no pips. In the 10 the side columns use thirds, and the centre pips at 1/6 and 5/6 fall
    // midway between two rows.
    static const std::array<std::vector<Pip>, 13> layouts = {{
        {},
        {{1, 0}, {1, 1}},
        {{1, 0}, {1, 0.5f}, {1, 1}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.5f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.25f}, {0, 0.5f}, {2, 0.5f}, {1, 0.75f}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {0, 1 / 3.f}, {2, 1 / 3.f}, {1, 0.5f}, {0, 2 / 3.f}, {2, 2 / 3.f}, {0, 1}, {2, 1}},
        {{0, 0},
         {2, 0},
         {1, 1 / 6.f},
         {0, 1 / 3.f},
         {2, 1 / 3.f},
         {0, 2 / 3.f},
         {2, 2 / 3.f},
         {1, 5 / 6.f},
         {0, 1},
         {2, 1}},
        {},
        {},
        {},
    }};
    return layouts[size_t(rank)];
}

void DrawPips(Canvas& c, const FaceStyle& s, int suit, int rank)
{
    const float W = float(c.Width()), H = float(c.Height());
    // One pip size for every rank, small enough that the four rows of the 9 and 10 keep a clear gap
    // (a quarter of a pip) even with the styles that enlarge their pips.
    constexpr float Rows = 4, Gap = 1.25f;
    // The outer centres lie 0.56 pip from the edges, which takes 1.12 pips, and three steps of
    // 1.25 pips lie between them. H 487 allows a pip of 487 / 4.87 = 100, with rows (487 - 112) /
    // 3 = 125 apart.
    const float rowLimit = H / (1.12f + (Rows - 1) * Gap);
    // The row limit is applied after pipScale; the other way round, a large scale could push the
    // rows into each other.
    const float pip = std::min(std::min(H * 0.215f, W * 0.34f) * s.pipScale, rowLimit);
    // The side columns stand at 20 % and 80 % of the width and move inwards when a pip would cross
    // the edge: W 100 with a pip of 40 gives 22 and 78.
    const float xs[3] = {std::max(pip * 0.55f, W * 0.2f), W * 0.5f, std::min(W - pip * 0.55f, W * 0.8f)};
    const float top = pip * 0.56f, bottom = H - pip * 0.56f;
    for (const Pip& p : PipLayout(rank)) {
        const Vec2 at{xs[int(p.column)], top + (bottom - top) * p.row};
        // Pips below the middle are turned; one exactly on the centre line, as in the 3 or the 5,
        // stays upright.
        DrawSuit(c, s, suit, at, pip, p.row > 0.5f);
    }
}

void DrawAce(Canvas& c, const FaceStyle& s, int suit)
{
    const float W = float(c.Width()), H = float(c.Height());
    const Vec2 centre{W / 2, H / 2};
    const float size = std::min(H * 0.44f, W * 0.62f) * s.aceScale;
    // Spades (3) carries the ornament whenever the style has one, the other suits just when the
    // style extends it to them.
    const bool ornament = s.aceOrnament != "none" && (suit == 3 || s.aceOrnamentAllSuits);
    if (ornament) {
        const Rgba ink = s.suitColors[suit];
        // The cap of 48 % of the shorter side keeps the ring's radius inside the picture however
        // much aceScale enlarges the sign.
        const float R = std::min(size * 0.8f, std::min(W, H) * 0.48f);
        const float lw = std::max(1.f, size * 0.028f);
        auto ring = [&](float radius, float width, Rgba colour) {
            c.FillShape(
                centre.x - radius - width, centre.y - radius - width, centre.x + radius + width,
                centre.y + radius + width,
                [&](float x, float y) {
                    return Shapes::Outline(Circle({x, y}, centre, radius), width);
                },
                colour);
        };
        ring(R, lw, ink);
        ring(R * 0.92f, std::max(1.f, lw * 0.4f), s.trim);
        if (s.aceOrnament == "filigree") {
            for (int i = 0; i < 16; ++i) {
                // Sixteen marks, 22.5 degrees apart, just outside the ring. The even ones are full
                // size in the suit's ink, the odd ones 0.6 of that in the trim colour.
                const float a = float(i) * 3.14159265f / 8.f;
                const float big = i % 2 == 0 ? 1.f : 0.6f;
                const Vec2 at = centre + Vec2{std::cos(a), std::sin(a)} * (R + lw * 3.2f);
                const Vec2 halfSize{size * 0.035f * big, size * 0.06f * big};
                c.FillShape(
                    at.x - size * 0.1f, at.y - size * 0.1f, at.x + size * 0.1f, at.y + size * 0.1f,
                    [&](float x, float y) {
                        // Each dot points at the centre: turn the point into the dot's own frame.
                        const Vec2 d = Vec2{x, y} - at;
                        // q.y measures along the ring's radius and q.x across it. For the mark at
                        // angle 0, a point 5 pixels further right becomes (0, 5), so the longer
                        // half size, 0.06, points outwards.
                        const Vec2 q{d.x * std::sin(a) - d.y * std::cos(a), d.x * std::cos(a) + d.y * std::sin(a)};
                        return Shapes::Rhombus(q, {0, 0}, halfSize);
                    },
                    i % 2 == 0 ? ink : s.trim);
            }
        }
    }
    // Drawn last, over the ornament, and slightly smaller when there is one, to leave air between
    // the sign and the ring.
    DrawSuit(c, s, suit, centre, ornament ? size * 0.92f : size, false);
}

// ---- Court figures --------------------------------------------------------------------------------

// One half of a double-ended court card, drawn in "figure units": x from about -0.65 to 0.65 around the
// centre, y from 0 (top) to 1 (the centre line of the card), the unit being the half's height.
class FigurePainter
{
  public:
    // The canvas and the style are held by reference, so both must outlive the painter.
    FigurePainter(Canvas& half, const FaceStyle& s, int suit, int rank) : _c(half), _s(s), _suit(suit), _rank(rank)
    {
        const float W = float(half.Width()), H = float(half.Height());
        // One figure unit is the height of the half, or less when the half is too narrow for 1.12
        // units across. A half of 112 x 150 gives a unit of 100, a middle at x 56 and a top at y
        // 50, so the spare height is left above the head.
        _f = std::min(H, W / 1.12f);
        _cx = W / 2;
        _y0 = H - _f; // the figure stands on the centre line
        _lw = std::max(1.f, _f * 0.014f);
        // Hearts and Diamonds are suits 0 and 1. The robe colour of the opposite suits becomes the
        // accent, which sets it off against the figure's own robe.
        const bool red = suit < 2;
        _robe = red ? s.robeRed : s.robeBlack;
        _other = red ? s.robeBlack : s.robeRed;
    }

    void Paint()
    {
        // The order of these calls is the depth of the picture, since later parts cover earlier
        // ones: hair behind the head, the neck tucked under robe and head, headwear over the hair,
        // and the held object over the robe.
        HairBack();
        Part([](Vec2 q) { return RoundRect(q, {0, 0.6f}, {0.065f, 0.08f}, 0.02f); }, _s.skin);
        Robe();
        Head();
        Headwear();
        Held();
        const float badge = 0.2f * _f;
        // The badge takes the side the held object leaves free: the King's sceptre stands at x
        // -0.4, the flower and the halberd at about 0.4.
        const Vec2 at = ToPixels(_rank == 12 ? Vec2{0.45f, 0.15f} : Vec2{-0.45f, 0.15f});
        DrawSuit(_c, _s, _suit, at, badge);
    }

  private:
    Vec2 ToPixels(Vec2 q) const { return {_cx + q.x * _f, _y0 + q.y * _f}; }

    // A filled part with a dark outline, the cartoon look that stays legible when the card is small.
    template <class Sdf> void Part(Sdf sdf, Rgba fill, bool outline = true)
    {
        // The point is converted to figure units and the result multiplied back to pixels, so a
        // part can be described in units while its edge stays one pixel soft. With _f 100, a
        // distance of 0.01 is one pixel.
        auto d = [&](float x, float y) { return sdf(Vec2{(x - _cx) / _f, (y - _y0) / _f}) * _f; };
        const float W = float(_c.Width()), H = float(_c.Height());
        // The outline is the part grown by _lw, laid down first so that the fill leaves its rim
        // showing. Tiny details pass false, as the line would swamp them: with _f 100 it is 1.4
        // pixels wide, and a button's radius is 1.8. Both passes cover the whole canvas, because
        // sdf tells nothing of its bounds.
        if (outline)
            _c.FillShape(
                0, 0, W, H, [&](float x, float y) { return d(x, y) - _lw; }, _s.line);
        _c.FillShape(0, 0, W, H, d, fill);
    }

    void HairBack()
    {
        // The Queen's hair reaches down to 0.45 + 0.3 = 0.75, onto the shoulders; for the others
        // it ends at 0.53, above the chin at 0.575.
        if (_rank == 11) {
            Part([](Vec2 q) { return Ellipse(q, {0, 0.45f}, {0.24f, 0.3f}); }, _s.hair);
        } else {
            Part([](Vec2 q) { return Ellipse(q, {0, 0.36f}, {0.2f, 0.17f}); }, _s.hair);
        }
    }

    void Robe()
    {
        // The ellipse is centred at 1.12, beyond the half's lower edge at 1, so what shows is the
        // shoulders, rising to 0.6, with the sides running off at the card's centre line.
        auto robe = [](Vec2 q) { return Ellipse(q, {0, 1.12f}, {0.56f, 0.52f}); };
        Part(robe, _robe);
        // The trim that follows the shoulders; the King's is ermine (white with black tails).
        const bool ermine = _rank == 12;
        Part(
            [&](Vec2 q) {
                // The maximum keeps the points whose robe distance lies between -0.065 and 0, a
                // band just inside the edge: -0.03 stays negative and is filled, while -0.1
                // becomes +0.035 and falls outside.
                const float d = robe(q);
                return std::fmax(d, -(d + 0.065f));
            },
            ermine ? Rgba{0.98f, 0.97f, 0.94f, 1} : _s.trim);
        if (ermine) {
            for (int i = -4; i <= 4; ++i) {
                const float x = float(i) * 0.11f;
                // The robe's upper edge at this x, moved down by 0.032, about half the band's
                // width, so the tails run along the middle of the ermine; at x 0 that is 0.632.
                // The constants repeat the robe ellipse and must change with it.
                const float y = 1.12f - 0.52f * std::sqrt(std::fmax(0.f, 1.f - (x / 0.56f) * (x / 0.56f))) + 0.032f;
                Part([=](Vec2 q) { return Ellipse(q, {x, y}, {0.012f, 0.02f}); }, _s.line, false);
            }
        }
        // The shirt's V and the placket.
        Part([](Vec2 q) { return Polygon(q, {{-0.2f, 0.64f}, {0.2f, 0.64f}, {0.f, 0.96f}}); }, Shade(_s.panel, 0.4f));
        Part([](Vec2 q) { return Polygon(q, {{-0.08f, 0.64f}, {0.08f, 0.64f}, {0.f, 0.78f}}); }, _other);
        for (int i = 0; i < 3; ++i) {
            const float y = 0.83f + float(i) * 0.06f;
            Part([=](Vec2 q) { return Circle(q, {0.f, y}, 0.018f); }, _s.trim, false);
        }
        // Sleeve ornaments.
        for (float side : {-1.f, 1.f}) {
            Part([=](Vec2 q) { return Circle(q, {side * 0.33f, 0.86f}, 0.035f); }, _s.trim);
            Part([=](Vec2 q) { return Circle(q, {side * 0.45f, 0.95f}, 0.028f); }, _other);
        }
    }

    void Head()
    {
        Part([](Vec2 q) { return Ellipse(q, {0, 0.4f}, {0.145f, 0.175f}); }, _s.skin);
        // Taking the maximum with 0.445 - q.y cuts off the ellipse above y 0.445, so the beard
        // starts below the eyes, which sit at 0.392.
        if (_rank == 12) {
            // Beard and moustache.
            Part([](Vec2 q) { return std::fmax(Ellipse(q, {0, 0.49f}, {0.15f, 0.15f}), 0.445f - q.y); }, _s.hair);
        }
        const Rgba blush{0.95f, 0.45f, 0.45f, 0.35f};
        for (float side : {-1.f, 1.f}) {
            Part([=](Vec2 q) { return Circle(q, {side * 0.055f, 0.392f}, 0.017f); }, _s.line, false);
            Part(
                [=](Vec2 q) {
                    return Segment(q, {side * 0.03f, 0.352f}, {side * 0.085f, 0.346f}, 0.007f);
                },
                _s.line, false);
            // The King goes without blush, since his beard already covers the face at this height.
            if (_rank != 12)
                Part([=](Vec2 q) { return Circle(q, {side * 0.088f, 0.45f}, 0.03f); }, blush, false);
        }
        Part(
            [](Vec2 q) {
                return Segment(q, {0.f, 0.405f}, {0.012f, 0.445f}, 0.006f);
            },
            WithAlpha(_s.line, 0.55f), false);
        // The King's moustache takes the place of the mouth the other two get.
        if (_rank == 12) {
            for (float side : {-1.f, 1.f})
                Part(
                    [=](Vec2 q) {
                        return Ellipse(q, {side * 0.045f, 0.468f}, {0.05f, 0.018f});
                    },
                    Shade(_s.hair, -0.2f), false);
        } else {
            Part([](Vec2 q) { return Ellipse(q, {0, 0.487f}, {0.034f, 0.013f}); }, Shade(_s.robeRed, -0.1f), false);
        }
        // The locks come after the face so that they overlap its sides; drawn in HairBack they
        // would disappear behind it.
        if (_rank == 11) {
            // Locks falling past the cheeks.
            for (float side : {-1.f, 1.f})
                Part([=](Vec2 q) { return Ellipse(q, {side * 0.15f, 0.47f}, {0.05f, 0.14f}); }, _s.hair);
        }
    }

    void Headwear()
    {
        const Rgba gold = _s.trim;
        if (_rank == 12) {
            Part(
                [](Vec2 q) {
                    return Polygon(q, {{-0.165f, 0.25f},
                                       {-0.175f, 0.085f},
                                       {-0.085f, 0.17f},
                                       {0.f, 0.055f},
                                       {0.085f, 0.17f},
                                       {0.175f, 0.085f},
                                       {0.165f, 0.25f}});
                },
                gold);
            // The balls sit 0.01 above the crown's three points and repeat their x positions, so
            // moving a point means moving its ball.
            for (Vec2 tip : {Vec2{-0.175f, 0.075f}, Vec2{0.f, 0.045f}, Vec2{0.175f, 0.075f}})
                Part([=](Vec2 q) { return Circle(q, tip, 0.024f); }, gold);
            // The band covers the crown's lower edge at 0.25, and the stones follow it because
            // they lie on top.
            Part([](Vec2 q) { return RoundRect(q, {0, 0.245f}, {0.17f, 0.035f}, 0.012f); }, Shade(gold, -0.1f));
            Part([](Vec2 q) { return Shapes::Rhombus(q, {0, 0.245f}, {0.024f, 0.03f}); }, _other, false);
            for (float side : {-1.f, 1.f})
                Part([=](Vec2 q) { return Circle(q, {side * 0.09f, 0.245f}, 0.017f); }, _robe, false);
        } else if (_rank == 11) {
            Part(
                [](Vec2 q) {
                    // The circles and the band are melted into one distance before painting. As
                    // separate parts, each would get its own dark outline and the tiara would fall
                    // into pieces.
                    float d = Circle(q, {0.f, 0.165f}, 0.05f);
                    d = Shapes::SmoothUnion(d, Circle(q, {-0.09f, 0.2f}, 0.04f), 0.03f);
                    d = Shapes::SmoothUnion(d, Circle(q, {0.09f, 0.2f}, 0.04f), 0.03f);
                    return Shapes::SmoothUnion(d, RoundRect(q, {0, 0.245f}, {0.15f, 0.026f}, 0.02f), 0.03f);
                },
                gold);
            Part([](Vec2 q) { return Circle(q, {0.f, 0.168f}, 0.022f); }, _robe, false);
            for (float side : {-1.f, 1.f})
                Part([=](Vec2 q) { return Circle(q, {side * 0.09f, 0.205f}, 0.014f); }, Rgba{1, 1, 1, 0.95f}, false);
        } else {
            // A beret with a feather.
            Part(
                [](Vec2 q) {
                    return Polygon(q, {{0.1f, 0.24f}, {0.34f, 0.02f}, {0.39f, 0.035f}, {0.15f, 0.25f}});
                },
                gold);
            // The cap comes after the feather and hides its lower end, so the feather seems tucked
            // in; the gold band then closes the cap's lower edge.
            Part([](Vec2 q) { return Ellipse(q, {0.03f, 0.225f}, {0.215f, 0.08f}); }, _other);
            Part([](Vec2 q) { return RoundRect(q, {0, 0.278f}, {0.155f, 0.022f}, 0.012f); }, gold);
        }
    }

    void Held()
    {
        const Rgba gold = _s.trim;
        if (_rank == 12) { // a sceptre
            // The staff starts at 1.02, past the half's lower edge, so its rounded end stays out
            // of sight. The flower's stem and the halberd's shaft do the same.
            Part([](Vec2 q) { return Segment(q, {-0.4f, 1.02f}, {-0.4f, 0.36f}, 0.022f); }, gold);
            Part([](Vec2 q) { return Circle(q, {-0.4f, 0.31f}, 0.055f); }, gold);
            Part([](Vec2 q) { return Circle(q, {-0.4f, 0.31f}, 0.022f); }, _other, false);
        } else if (_rank == 11) { // a flower
            Part([](Vec2 q) { return Segment(q, {0.4f, 1.02f}, {0.4f, 0.55f}, 0.013f); }, Shade(_s.robeBlack, -0.2f));
            for (int i = 0; i < 5; ++i) {
                // Five petals 72 degrees apart. With y pointing down, the quarter turn subtracted
                // here puts the first one straight up.
                const float a = float(i) * 6.2831853f / 5.f - 1.5708f;
                const Vec2 at{0.4f + std::cos(a) * 0.048f, 0.5f + std::sin(a) * 0.048f};
                Part([=](Vec2 q) { return Circle(q, at, 0.034f); }, _s.robeRed);
            }
            Part([](Vec2 q) { return Circle(q, {0.4f, 0.5f}, 0.026f); }, gold);
        } else { // a halberd
            Part([](Vec2 q) { return Segment(q, {0.42f, 1.02f}, {0.42f, 0.2f}, 0.016f); }, Shade(_s.hair, 0.1f));
            Part(
                [](Vec2 q) {
                    return Polygon(q, {{0.42f, 0.17f}, {0.52f, 0.24f}, {0.5f, 0.31f}, {0.42f, 0.3f}});
                },
                Rgba{0.82f, 0.84f, 0.88f, 1});
            Part(
                [](Vec2 q) {
                    return Polygon(q, {{0.405f, 0.21f}, {0.42f, 0.08f}, {0.435f, 0.21f}});
                },
                Rgba{0.82f, 0.84f, 0.88f, 1});
        }
    }

    Canvas& _c;
    const FaceStyle& _s;
    int _suit, _rank;
    // _f is the number of pixels in one figure unit, _cx and _y0 are the pixel position of the
    // figure's origin, and _lw is the outline width in pixels.
    float _f = 1, _cx = 0, _y0 = 0, _lw = 1;
    Rgba _robe, _other;
};

// inset and radius are results: the caller passes them on to DrawCourtFrame so that the border
// follows this panel's edge. Panel and frame are separate steps because the figure is painted
// between them.
void DrawCourtPanel(Canvas& c, const FaceStyle& s, float& inset, float& radius)
{
    const float W = float(c.Width()), H = float(c.Height());
    inset = std::max(1.f, std::min(W, H) * 0.02f);
    radius = std::min(W, H) * 0.05f;
    const Vec2 centre{W / 2, H / 2}, half{W / 2 - inset, H / 2 - inset};
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return RoundRect({x, y}, centre, half, radius);
        },
        s.panel);
}

void DrawCourtFrame(Canvas& c, const FaceStyle& s, float inset, float radius, bool divider)
{
    const float W = float(c.Width()), H = float(c.Height());
    const Vec2 centre{W / 2, H / 2}, half{W / 2 - inset, H / 2 - inset};
    const float lw = std::max(1.f, std::min(W, H) * 0.014f);
    c.FillShape(
        0, 0, W, H,
        [&](float x, float y) {
            return Shapes::Outline(RoundRect({x, y}, centre, half, radius), lw);
        },
        s.panelBorder);
    if (divider) {
        const float dw = std::max(1.f, H * 0.006f);
        c.FillShape(
            0, H / 2 - dw * 2, W, H / 2 + dw * 2,
            [&](float x, float y) {
                // The larger of the two distances describes a bar dw high around the centre line,
                // whose ends stop lw short of the panel's edge and so meet the frame without
                // crossing it.
                return std::fmax(std::fabs(y - H / 2) - dw * 0.5f, std::fabs(x - W / 2) - (half.x - lw));
            },
            s.panelBorder);
    }
}

void DrawCourtFigure(Canvas& c, const FaceStyle& s, int suit, int rank)
{
    float inset = 0, radius = 0;
    DrawCourtPanel(c, s, inset, radius);
    const int W = c.Width(), H = c.Height();
    // The inset is rounded up because Draw places canvases at whole pixels. The floors of 1 and 2
    // leave the half at least one pixel each way even in a tiny picture.
    const int iw = std::max(1, W - 2 * int(std::ceil(inset))), ih = std::max(2, H - 2 * int(std::ceil(inset)));
    Canvas half(iw, ih / 2);
    FigurePainter(half, s, suit, rank).Paint();
    Canvas inner(iw, ih);
    inner.Draw(half, 0, 0);
    // The turned half is aligned to the bottom edge. An odd height leaves one row to neither half:
    // with ih 101 they fill rows 0..49 and 51..100, and row 50 lies under the divider drawn at the
    // end.
    inner.Draw(half, 0, ih - half.Height(), true);
    const Vec2 centre{float(iw) / 2, float(ih) / 2}, halfSize{float(iw) / 2, float(ih) / 2};
    // Rounds the corners of the rectangular figure canvas. This has to happen before it is laid on
    // the panel, as the same mask on c would fade the panel as well.
    inner.MultiplyAlpha([&](float x, float y) {
        return Coverage(RoundRect({x, y}, centre, halfSize, std::max(0.f, radius - inset)));
    });
    const int ox = int(std::ceil(inset)), oy = int(std::ceil(inset));
    c.Draw(inner, ox, oy);
    DrawCourtFrame(c, s, inset, radius, true);
}

void DrawCourtLetter(Canvas& c, const FaceStyle& s, IGlyphs& glyphs, int suit, int rank)
{
    float inset = 0, radius = 0;
    DrawCourtPanel(c, s, inset, radius);
    DrawCourtFrame(c, s, inset, radius, false);
    const float W = float(c.Width()), H = float(c.Height());
    static const char* letters[] = {"J", "Q", "K"};
    // The letter is requested at 1.2 times the picture's height, within 16..600, and then fitted
    // to its box. rank must be 10..12 here. If the glyphs return an empty canvas, the card keeps
    // its panel, frame and suit.
    const Canvas ink = glyphs.RenderInk(s.courtFont, letters[rank - 10], std::clamp(int(H * 1.2f), 16, 600));
    if (!ink.Empty()) {
        const float boxH = H * 0.46f, boxW = W * 0.7f;
        // One factor for both axes preserves the letter's proportions. On a picture of 100 x 200
        // the box is 70 x 92, so ink of 80 x 100 is scaled by 0.875 to 70 x 87.5.
        const float k = std::min(boxH / float(ink.Height()), boxW / float(ink.Width()));
        const float w = float(ink.Width()) * k, h = float(ink.Height()) * k;
        DrawMask(c, ink, (W - w) / 2, H * 0.42f - h / 2, w, h, s.suitColors[suit]);
    }
    DrawSuit(c, s, suit, {W / 2, H * 0.79f}, std::min(H * 0.22f, W * 0.4f));
}

} // namespace

Canvas Face(const FaceStyle& s, IGlyphs& glyphs, int suit, int rank, int w, int h)
{
    Canvas c(w, h);
    // Rank 0 is the ace, 1..9 are the cards 2 to 10, and the rest are courts. The glyphs are
    // touched in the letter branch alone, which CardArt::NeedsGlyphs counts on.
    if (rank == 0)
        DrawAce(c, s, suit);
    else if (rank <= 9)
        DrawPips(c, s, suit, rank);
    else if (s.courtKind == "letter")
        DrawCourtLetter(c, s, glyphs, suit, rank);
    else
        DrawCourtFigure(c, s, suit, rank);
    return c;
}

// ---- Corner glyphs --------------------------------------------------------------------------------

Canvas Rank(const FaceStyle& s, IGlyphs& glyphs, bool red, int rank, int w, int h)
{
    static const char* names[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    Canvas c(w, h);
    // The ink is requested at 2.2 times the target height, within 24..600, and fitted below. Empty
    // ink leaves the picture fully transparent.
    const Canvas ink = glyphs.RenderInk(s.rankFont, names[rank], std::clamp(int(float(h) * 2.2f), 24, 600));
    if (ink.Empty())
        return c;
    const float boxW = float(w) * 0.96f, boxH = float(h) * 0.96f;
    const float iw = float(ink.Width()), ih = float(ink.Height());
    // Height first; a wide rank may be narrowed a little before it has to shrink.
    const float ky = std::min(boxH / ih, boxW / (iw * std::max(0.3f, s.rankSquash)));
    // rankSquash is the narrowest the glyph may get relative to its height, and is itself held to
    // at least 0.3. In a box of 96 x 96, ink of 200 x 100 with a squash of 0.8 gets ky 0.6 and kx
    // 0.48: 96 wide and 60 high.
    const float kx = std::min(ky, boxW / iw);
    const float dw = iw * kx, dh = ih * ky;
    DrawMask(c, ink, (float(w) - dw) / 2, (float(h) - dh) / 2, dw, dh, red ? s.rankRed : s.rankBlack);
    return c;
}

Canvas SuitGlyph(const FaceStyle& s, int suit, int w, int h)
{
    Canvas c(w, h);
    // The sign is taken to be 0.97 times as wide as it is high, so a narrow picture limits the
    // height: 97 x 200 allows 100, and the 4 % margin brings it to 96.
    const float height = std::min(float(h), float(w) / 0.97f) * 0.96f;
    DrawSuit(c, s, suit, {float(w) / 2, float(h) / 2}, height);
    return c;
}

} // namespace Tindra::Art::Painters
