// The UI's icons and the calendar's cups. Each icon is a signed distance in "icon units": the square
// fitted to the picture's shorter side spans [-0.5, 0.5] (y down) and the glyph keeps within the middle
// 76 % of it. Strokes are 8 % of the square, never thinner than two pixels, with round ends, so an icon
// reads the same from 20 px up.
//
//   Helpers ......... arcs, arrow heads, stars, the cup
//   Icons ........... one function per name, in the order of UiIconNames
//   Painters ........ UiIcon (white), UiCup (metal colours)
#include "art/ArtPainters.h"
#include "art/Shapes.h"

#include <array>

namespace Tindra::Art::Painters {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Stroke = 0.08f;

using Shapes::Circle;
using Shapes::Length;
using Shapes::Outline;
using Shapes::RoundRect;
using Shapes::Segment;
using Shapes::Subtract;
using Shapes::Union;

Vec2 Dir(float angle)
{
    return {std::cos(angle), std::sin(angle)};
}

Vec2 MirrorX(Vec2 q)
{
    return {-q.x, q.y};
}

// A round-ended stroke along the circle of radius r from angle a0 clockwise (y down) to a1.
float Arc(Vec2 q, Vec2 c, float r, float a0, float a1, float halfWidth)
{
    const Vec2 d = q - c;
    float t = std::atan2(d.y, d.x) - a0;
    t = std::fmod(std::fmod(t, 2 * Pi) + 2 * Pi, 2 * Pi);
    if (t <= a1 - a0)
        return std::fabs(Length(d) - r) - halfWidth;
    const float e0 = Length(q - (c + Dir(a0) * r)), e1 = Length(q - (c + Dir(a1) * r));
    return std::fmin(e0, e1) - halfWidth;
}

// A filled arrow head whose base centre sits at `at`, pointing along the unit vector `dir`.
float Head(Vec2 q, Vec2 at, Vec2 dir, float size)
{
    const Vec2 n{-dir.y, dir.x};
    const float round = size * 0.12f;
    const float k = 1.f - 0.12f; // the rounding adds back what the inset takes
    return Shapes::Polygon(q, {at + dir * (size * 0.95f * k), at + n * (size * 0.8f * k) - dir * (size * 0.1f),
                               at - n * (size * 0.8f * k) - dir * (size * 0.1f)}) -
           round;
}

// A stroke along an arc with an arrow head at its clockwise end.
float ArcArrow(Vec2 q, Vec2 c, float r, float a0, float a1, float halfWidth, float head)
{
    const Vec2 end = c + Dir(a1) * r;
    const Vec2 tangent{-std::sin(a1), std::cos(a1)};
    return Union(Arc(q, c, r, a0, a1 - head * 0.35f / r, halfWidth),
                 Head(q, end - tangent * (head * 0.35f), tangent, head));
}

float Star(Vec2 q, Vec2 c, float outer, float inner)
{
    std::vector<Vec2> v;
    for (int i = 0; i < 10; ++i) {
        const float a = -Pi / 2 + float(i) * Pi / 5;
        v.push_back(c + Dir(a) * (i % 2 == 0 ? outer : inner));
    }
    return Shapes::Polygon(q, v);
}

// A round-bottomed bowl on a stem and a foot; with handles, the daily cups and the trophy.
float Cup(Vec2 q, bool handles, float t)
{
    const float rim = -0.3f;
    float bowl = Shapes::Ellipse(q, {0, rim}, {0.22f, 0.3f});
    bowl = Shapes::Intersect(bowl, rim - q.y);
    float d = Shapes::SmoothUnion(bowl, RoundRect(q, {0, 0.08f}, {0.045f, 0.1f}, 0.01f), 0.04f);
    d = Shapes::SmoothUnion(d, RoundRect(q, {0, 0.25f}, {0.18f, 0.06f}, 0.03f), 0.03f);
    if (handles) {
        for (float side : {-1.f, 1.f}) {
            const Vec2 h{q.x * side, q.y};
            d = Union(d, Arc(h, {0.2f, -0.19f}, 0.1f, -Pi / 2, Pi / 2, t * 0.45f));
        }
    }
    return d;
}

// ---- Icons ----------------------------------------------------------------------------------------

float Play(Vec2 q, float)
{
    return Shapes::Polygon(q, {{-0.18f, -0.27f}, {0.28f, 0.f}, {-0.18f, 0.27f}}) - 0.04f;
}

float Pause(Vec2 q, float)
{
    return Union(RoundRect(q, {-0.12f, 0}, {0.07f, 0.3f}, 0.04f), RoundRect(q, {0.12f, 0}, {0.07f, 0.3f}, 0.04f));
}

float Hint(Vec2 q, float t)
{
    // A light bulb: the glass with a gleam, the neck, two bands of the screw base.
    float d = Shapes::SmoothUnion(
        Circle(q, {0, -0.1f}, 0.22f),
        Shapes::Polygon(q, {{-0.12f, 0.02f}, {0.12f, 0.02f}, {0.09f, 0.14f}, {-0.09f, 0.14f}}), 0.06f);
    d = Subtract(d, Arc(q, {0, -0.1f}, 0.135f, Pi * 1.08f, Pi * 1.42f, t * 0.3f));
    d = Union(d, Segment(q, {-0.09f, 0.205f}, {0.09f, 0.205f}, 0.037f));
    return Union(d, Segment(q, {-0.05f, 0.29f}, {0.05f, 0.29f}, 0.035f));
}

float Undo(Vec2 q, float t)
{
    // An arrow back to the left that comes round from the right: straight on top, a half circle, a
    // short tail underneath.
    q = q - Vec2{0.02f, -0.01f};
    const float hw = t * 0.6f;
    const Vec2 c{0.06f, 0.06f};
    const float r = 0.19f;
    float d = Arc(q, c, r, -Pi / 2, Pi / 2, hw);
    d = Union(d, Segment(q, {-0.16f, c.y - r}, {c.x, c.y - r}, hw));
    d = Union(d, Segment(q, {-0.12f, c.y + r}, {c.x, c.y + r}, hw));
    return Union(d, Head(q, {-0.15f, c.y - r}, {-1, 0}, 0.18f));
}

float Redo(Vec2 q, float t)
{
    return Undo(MirrorX(q), t);
}

float Settings(Vec2 q, float)
{
    // A gear: eight teeth on a wheel round a hole.
    const float a = std::atan2(q.y, q.x);
    const float sector = std::round(a / (Pi / 4)) * (Pi / 4);
    const Vec2 r{q.x * std::cos(sector) + q.y * std::sin(sector), -q.x * std::sin(sector) + q.y * std::cos(sector)};
    float d = Shapes::SmoothUnion(Circle(q, {0, 0}, 0.26f), RoundRect(r, {0.31f, 0}, {0.07f, 0.06f}, 0.025f), 0.04f);
    return Subtract(d, Circle(q, {0, 0}, 0.1f));
}

float Statistics(Vec2 q, float)
{
    float d = RoundRect(q, {-0.2f, 0.17f}, {0.07f, 0.13f}, 0.03f);
    d = Union(d, RoundRect(q, {0.f, 0.05f}, {0.07f, 0.25f}, 0.03f));
    return Union(d, RoundRect(q, {0.2f, -0.04f}, {0.07f, 0.34f}, 0.03f));
}

float MoreGames(Vec2 q, float)
{
    const Vec2 cell{std::fabs(q.x), std::fabs(q.y)};
    return RoundRect(cell, {0.15f, 0.15f}, {0.115f, 0.115f}, 0.04f);
}

float Close(Vec2 q, float t)
{
    const float hw = t * 0.65f;
    return Union(Segment(q, {-0.23f, -0.23f}, {0.23f, 0.23f}, hw), Segment(q, {-0.23f, 0.23f}, {0.23f, -0.23f}, hw));
}

float Back(Vec2 q, float t)
{
    const float hw = t * 0.6f;
    float d = Segment(q, {-0.25f, 0}, {0.28f, 0}, hw);
    d = Union(d, Segment(q, {-0.26f, 0}, {-0.04f, -0.22f}, hw));
    return Union(d, Segment(q, {-0.26f, 0}, {-0.04f, 0.22f}, hw));
}

float Prev(Vec2 q, float t)
{
    const float hw = t * 0.7f;
    return Union(Segment(q, {0.09f, -0.26f}, {-0.13f, 0}, hw), Segment(q, {-0.13f, 0}, {0.09f, 0.26f}, hw));
}

float Next(Vec2 q, float t)
{
    return Prev(MirrorX(q), t);
}

float CupIcon(Vec2 q, float t)
{
    return Cup(q - Vec2{0, 0.02f}, true, t);
}

float Check(Vec2 q, float t)
{
    const float hw = t * 0.7f;
    return Union(Segment(q, {-0.26f, 0.02f}, {-0.08f, 0.2f}, hw), Segment(q, {-0.08f, 0.2f}, {0.27f, -0.17f}, hw));
}

float Share(Vec2 q, float t)
{
    const Vec2 a{0.17f, -0.21f}, b{-0.19f, 0}, c{0.17f, 0.21f};
    float d = Union(Circle(q, a, 0.09f), Union(Circle(q, b, 0.09f), Circle(q, c, 0.09f)));
    return Union(d, Union(Segment(q, b, a, t * 0.45f), Segment(q, b, c, t * 0.45f)));
}

float Calendar(Vec2 q, float t)
{
    const Vec2 centre{0, 0.04f}, half{0.31f, 0.28f};
    const float body = RoundRect(q, centre, half, 0.06f);
    float d = Outline(body + t / 2, t);
    d = Union(d, Shapes::Intersect(body, q.y - (-0.1f)));
    for (float x : {-0.15f, 0.15f})
        d = Subtract(d, Segment(q, {x, -0.34f}, {x, -0.2f}, t * 1.1f));
    for (float x : {-0.15f, 0.15f})
        d = Union(d, Segment(q, {x, -0.335f}, {x, -0.19f}, t * 0.5f));
    for (float y : {0.03f, 0.17f})
        for (float x : {-0.15f, 0.f, 0.15f})
            d = Union(d, RoundRect(q, {x, y}, {0.045f, 0.04f}, 0.01f));
    return d;
}

float Refresh(Vec2 q, float t)
{
    // Two arrows chasing each other round a circle.
    const float hw = t * 0.55f, r = 0.25f, head = 0.17f;
    return Union(ArcArrow(q, {0, 0}, r, Pi * 0.95f, Pi * 1.85f, hw, head),
                 ArcArrow(q, {0, 0}, r, -Pi * 0.05f, Pi * 0.85f, hw, head));
}

float Info(Vec2 q, float t)
{
    float d = Outline(Circle(q, {0, 0}, 0.335f), t);
    d = Union(d, Circle(q, {0, -0.15f}, 0.05f));
    return Union(d, RoundRect(q, {0, 0.07f}, {0.042f, 0.13f}, 0.035f));
}

float NewGame(Vec2 q, float t)
{
    // A fresh card with a plus, in front of a solid card peeking out behind it.
    const Vec2 half{0.18f, 0.25f};
    const Vec2 front{0.07f, 0.07f}, behind{-0.09f, -0.09f};
    const float frontBox = RoundRect(q, front, half, 0.05f);
    float d = Subtract(RoundRect(q, behind, half, 0.05f), frontBox - t * 0.9f);
    d = Union(d, Outline(frontBox + t / 2, t));
    d = Union(d, Segment(q, front - Vec2{0.085f, 0}, front + Vec2{0.085f, 0}, t * 0.55f));
    return Union(d, Segment(q, front - Vec2{0, 0.085f}, front + Vec2{0, 0.085f}, t * 0.55f));
}

float Restart(Vec2 q, float t)
{
    // Once round again: an arrow nearly all the way round a play triangle.
    const float hw = t * 0.55f;
    float d = ArcArrow(q, {0, 0}, 0.27f, -Pi * 0.3f, Pi * 1.25f, hw, 0.18f);
    return Union(d, Shapes::Polygon(q, {{-0.06f, -0.1f}, {0.12f, 0.f}, {-0.06f, 0.1f}}) - 0.02f);
}

float Rules(Vec2 q, float)
{
    // An open book: two pages rising from the spine.
    const Vec2 p{std::fabs(q.x), q.y};
    return Shapes::Polygon(p, {{0.035f, -0.2f}, {0.3f, -0.27f}, {0.3f, 0.2f}, {0.035f, 0.27f}}) - 0.025f;
}

float StarIcon(Vec2 q, float)
{
    return Star(q, {0, 0.025f}, 0.35f, 0.15f) - 0.02f;
}

float Rate(Vec2 q, float t)
{
    // A speech bubble holding a star.
    const float bubble = RoundRect(q, {0, -0.05f}, {0.33f, 0.24f}, 0.08f);
    const float tail = Shapes::Polygon(q, {{-0.17f, 0.12f}, {-0.02f, 0.12f}, {-0.2f, 0.33f}});
    float d = Outline(Union(bubble, tail) + t / 2, t);
    d = Subtract(d, Shapes::Intersect(tail + t * 0.5f, -(q.y - 0.12f - t * 0.5f)));
    return Union(d, Star(q, {0, -0.04f}, 0.15f, 0.065f) - 0.01f);
}

float Trophy(Vec2 q, float t)
{
    // The cup on a plinth, a star on its bowl.
    const Vec2 p = q - Vec2{0, -0.03f};
    float d = Cup(Vec2{p.x, p.y * 1.12f}, true, t);
    d = Subtract(d, Star(p, {0, -0.16f}, 0.1f, 0.045f));
    return Union(d, RoundRect(q, {0, 0.33f}, {0.24f, 0.04f}, 0.02f));
}

float Bell(Vec2 q, float)
{
    float d = Shapes::SmoothUnion(
        Circle(q, {0, -0.06f}, 0.19f),
        Shapes::Polygon(q, {{-0.19f, -0.06f}, {0.19f, -0.06f}, {0.26f, 0.17f}, {-0.26f, 0.17f}}), 0.05f);
    d = Union(d, Segment(q, {-0.29f, 0.18f}, {0.29f, 0.18f}, 0.04f));
    d = Union(d, Circle(q, {0, 0.28f}, 0.065f));
    return Union(d, Circle(q, {0, -0.28f}, 0.05f));
}

float Lock(Vec2 q, float t)
{
    const float hw = t * 0.7f;
    float d = RoundRect(q, {0, 0.12f}, {0.25f, 0.2f}, 0.05f);
    d = Union(d, Arc(q, {0, -0.1f}, 0.15f, Pi, 2 * Pi, hw));
    d = Union(d, Segment(q, {-0.15f, -0.1f}, {-0.15f, -0.02f}, hw));
    d = Union(d, Segment(q, {0.15f, -0.1f}, {0.15f, -0.02f}, hw));
    const float keyhole = Union(Circle(q, {0, 0.08f}, 0.05f), Segment(q, {0, 0.08f}, {0, 0.19f}, 0.022f));
    return Subtract(d, keyhole);
}

float Sound(Vec2 q, float t)
{
    q = q + Vec2{0.05f, 0};
    const float hw = t * 0.5f;
    float d =
        Shapes::Polygon(
            q, {{-0.3f, -0.09f}, {-0.17f, -0.09f}, {0.f, -0.26f}, {0.f, 0.26f}, {-0.17f, 0.09f}, {-0.3f, 0.09f}}) -
        0.02f;
    d = Union(d, Arc(q, {0.f, 0}, 0.14f, -Pi * 0.27f, Pi * 0.27f, hw));
    return Union(d, Arc(q, {0.f, 0}, 0.28f, -Pi * 0.3f, Pi * 0.3f, hw));
}

float Vibrate(Vec2 q, float t)
{
    float d = Outline(RoundRect(q, {0, 0}, {0.14f, 0.27f}, 0.05f) + t / 2, t);
    d = Union(d, Segment(q, {-0.05f, 0.19f}, {0.05f, 0.19f}, t * 0.4f));
    // Buzz lines either side.
    const Vec2 p{std::fabs(q.x), q.y};
    const float hw = t * 0.4f;
    const Vec2 zig[] = {{0.25f, -0.17f}, {0.32f, -0.085f}, {0.25f, 0.f}, {0.32f, 0.085f}, {0.25f, 0.17f}};
    for (int i = 0; i + 1 < 5; ++i)
        d = Union(d, Segment(p, zig[i], zig[i + 1], hw));
    return d;
}

float Globe(Vec2 q, float t)
{
    const float R = 0.33f, hw = t * 0.4f;
    const float disc = Circle(q, {0, 0}, R);
    float d = Outline(disc + t / 2, t);
    float lines = Outline(Shapes::Ellipse(q, {0, 0}, {0.13f, R}), hw * 2);
    lines = Union(lines, std::fabs(q.y) - hw);
    lines = Union(lines, std::fabs(std::fabs(q.y) - 0.16f) - hw);
    return Union(d, Shapes::Intersect(lines, disc + t / 2));
}

float Plus(Vec2 q, float t)
{
    const float hw = t * 0.65f;
    return Union(Segment(q, {-0.27f, 0}, {0.27f, 0}, hw), Segment(q, {0, -0.27f}, {0, 0.27f}, hw));
}

float Minus(Vec2 q, float t)
{
    return Segment(q, {-0.27f, 0}, {0.27f, 0}, t * 0.65f);
}

using IconFn = float (*)(Vec2, float);

struct Icon
{
    const char* name;
    IconFn shape;
};

constexpr std::array<Icon, 31> Icons = {{
    {"play", Play},
    {"pause", Pause},
    {"hint", Hint},
    {"undo", Undo},
    {"redo", Redo},
    {"settings", Settings},
    {"statistics", Statistics},
    {"moregames", MoreGames},
    {"close", Close},
    {"back", Back},
    {"prev", Prev},
    {"next", Next},
    {"cup", CupIcon},
    {"check", Check},
    {"share", Share},
    {"calendar", Calendar},
    {"refresh", Refresh},
    {"info", Info},
    {"newgame", NewGame},
    {"restart", Restart},
    {"rules", Rules},
    {"star", StarIcon},
    {"rate", Rate},
    {"trophy", Trophy},
    {"bell", Bell},
    {"lock", Lock},
    {"sound", Sound},
    {"vibrate", Vibrate},
    {"globe", Globe},
    {"plus", Plus},
    {"minus", Minus},
}};

struct Metal
{
    const char* name;
    Rgba light, dark;
};

const std::array<Metal, 4> Metals = {{
    {"gold", {1.f, 0.88f, 0.42f, 1}, {0.78f, 0.52f, 0.05f, 1}},
    {"silver", {0.95f, 0.96f, 0.98f, 1}, {0.6f, 0.63f, 0.68f, 1}},
    {"bronze", {0.93f, 0.66f, 0.42f, 1}, {0.6f, 0.33f, 0.14f, 1}},
    {"empty", {0.75f, 0.75f, 0.78f, 0.42f}, {0.55f, 0.55f, 0.6f, 0.42f}},
}};

// The icon square: side, centre and the stroke in icon units.
struct Square
{
    float side;
    Vec2 centre;
    float stroke;
};

Square SquareOf(int w, int h)
{
    const float side = float(std::min(w, h));
    return {side, {float(w) / 2, float(h) / 2}, std::max(Stroke, 2.f / std::max(side, 1.f))};
}

} // namespace

const std::vector<std::string>& UiIconNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Icon& i : Icons)
            n.push_back(i.name);
        return n;
    }();
    return names;
}

const std::vector<std::string>& UiCupNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Metal& m : Metals)
            n.push_back(m.name);
        return n;
    }();
    return names;
}

Canvas UiIcon(int icon, int w, int h)
{
    Canvas c(w, h);
    if (icon < 0 || icon >= int(Icons.size()))
        return c;
    const Square s = SquareOf(w, h);
    const IconFn shape = Icons[size_t(icon)].shape;
    const float half = s.side / 2;
    c.FillShape(
        s.centre.x - half, s.centre.y - half, s.centre.x + half, s.centre.y + half,
        [&](float x, float y) {
            const Vec2 q{(x - s.centre.x) / s.side, (y - s.centre.y) / s.side};
            return shape(q, s.stroke) * s.side;
        },
        Rgba{1, 1, 1, 1});
    return c;
}

Canvas UiCup(int cup, int w, int h)
{
    Canvas c(w, h);
    if (cup < 0 || cup >= int(Metals.size()))
        return c;
    const Square s = SquareOf(w, h);
    const Metal& m = Metals[size_t(cup)];
    const float half = s.side / 2;
    const float rim = std::max(1.f, s.side * 0.025f);
    auto q = [&](float x, float y) { return Vec2{(x - s.centre.x) / s.side, (y - s.centre.y) / s.side}; };
    // The metal lit from the upper left, a darker rim, and a gleam down the bowl.
    c.FillShape(
        s.centre.x - half, s.centre.y - half, s.centre.x + half, s.centre.y + half,
        [&](float x, float y) {
            return Cup(q(x, y) - Vec2{0, 0.02f}, true, s.stroke) * s.side;
        },
        [&](float x, float y, float d) {
            const Vec2 p = q(x, y);
            const float light = Clamp01(0.5f - p.x * 1.3f - p.y * 0.4f);
            Rgba col = Lerp(m.dark, m.light, light);
            col = Lerp(col, m.dark, Smoothstep(-rim * 1.5f, 0.f, d) * 0.7f);
            const float gleam = Shapes::Segment(p, {-0.1f, -0.25f}, {-0.08f, -0.1f}, 0.025f) * s.side;
            return Lerp(col, Rgba{1, 1, 1, col.a}, Coverage(gleam) * 0.6f);
        });
    return c;
}

} // namespace Tindra::Art::Painters
