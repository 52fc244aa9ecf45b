// The screen-space UI's pictures: every id the UI may name exists and paints at any size; radii and
// strokes are in points, so they follow the pixels per point; shapes and icons are white with alpha
// (the tint colours them); icons sit in the middle of their square, inside its padding, and no two look
// the same.
#include "TestGlyphs.h"
#include "art/CardArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Tindra::Art {
namespace {

// Pictures for the UI are painted by id and then measured from their pixels, mostly from alpha,
// since shape and coverage live there. The three id lists drive the tests: together they form the
// set that must be listed and paintable, and the icon list alone is used again for layout and
// likeness. Geometry is checked by sums over pixels, such as the area a corner leaves out or the
// weight of the ink, so anti-aliased edges count in proportion. A new icon name is picked up by
// these loops, but the id total in the card art tests must be raised as well.
const char* const IconNames[] = {
    "play", "pause",  "hint",  "undo",  "redo",     "settings", "statistics", "moregames", "close",   "back",  "prev",
    "next", "cup",    "check", "share", "calendar", "refresh",  "info",       "newgame",   "restart", "rules", "star",
    "rate", "trophy", "bell",  "lock",  "sound",    "vibrate",  "globe",      "plus",      "minus"};
const char* const ShapeIds[] = {"ui/white",        "ui/panel",       "ui/panel/top", "ui/button",
                                "ui/pill",         "ui/circle",      "ui/ring",      "ui/shadow",
                                "ui/toggle/track", "ui/toggle/knob", "ui/scrollbar", "ui/divider"};
const char* const CupIds[] = {"ui/cup/gold", "ui/cup/silver", "ui/cup/bronze", "ui/cup/empty"};

// Each test gets its own art, built from a default ArtSet, so nothing here depends on the designer
// file. The glyph source is declared before the art because members are initialised in that order
// and the art is constructed from it.
class UiArtTest : public ::testing::Test
{
  protected:
    Canvas Paint(const std::string& id, int w, int h, float ppp = 1.f)
    {
        // A fatal assertion needs a function returning void, so a refusal is only recorded here.
        // The clear canvas of the requested size lets the caller go on reading pixels within
        // bounds.
        auto c = art.Paint(id, w, h, ppp);
        EXPECT_TRUE(c) << id;
        return c ? *c : Canvas(w, h);
    }
    static float Alpha(const Canvas& c, int x, int y) { return c.At(x, y)[3]; }

    Testing::TestGlyphs glyphs;
    CardArt art{ArtSet{}, glyphs};
};

std::vector<std::string> ContractIds()
{
    std::vector<std::string> ids(std::begin(ShapeIds), std::end(ShapeIds));
    for (const char* name : IconNames)
        ids.push_back(std::string("ui/icon/") + name);
    ids.insert(ids.end(), std::begin(CupIds), std::end(CupIds));
    return ids;
}

TEST_F(UiArtTest, EveryUiIdIsListedAndPaintsAtSmallAndLargeSizes)
{
    const std::vector<std::string> all = CardArt::AllIds();
    for (const std::string& id : ContractIds()) {
        EXPECT_NE(std::find(all.begin(), all.end(), id), all.end()) << id << " missing from AllIds";
        // The 7x3 case is smaller than most strokes and corners, while the last two are far from
        // square.
        for (auto [w, h] :
             {std::pair{20, 20}, std::pair{24, 24}, std::pair{7, 3}, std::pair{512, 180}, std::pair{90, 400}}) {
            // Only the 512 pixel width is painted at 3 pixels per point; the 90x400 case stays at
            // 1.
            const Canvas c = Paint(id, w, h, w > 100 ? 3.f : 1.f);
            ASSERT_EQ(c.Width(), w) << id;
            ASSERT_EQ(c.Height(), h) << id;
            float peak = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    peak = std::max(peak, Alpha(c, x, y));
            EXPECT_GT(peak, 0.3f) << id << " at " << w << "x" << h << " is blank";
        }
    }
}

TEST_F(UiArtTest, UnknownUiIdsAreRefused)
{
    // Near misses of real ids: a group without a member, a trailing slash, an extra part, a wrong
    // capital or a misspelt group.
    for (const char* id :
         {"ui/", "ui/icon", "ui/icon/", "ui/icon/Play", "ui/icon/play/", "ui/icon/play/x", "ui/cup", "ui/cup/platinum",
          "ui/panel/bottom", "ui/toggle", "ui/toggle/", "ui/white/", "ui/ring2", "ui/icons/play", "UI/white"}) {
        EXPECT_FALSE(ParseArtId(id)) << id;
        EXPECT_FALSE(art.Paint(id, 24, 24, 1)) << id;
    }
}

TEST_F(UiArtTest, ShapesAndIconsAreWhiteTheShadowBlackTheCupsInTheirMetals)
{
    auto check = [&](const std::string& id, bool grey) {
        const Canvas c = Paint(id, 64, 48, 2);
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                // In premultiplied form white means that red, green and blue all equal alpha, at
                // soft edges too. A grey picture also needs equal channels, but they may lie below
                // alpha.
                const float* p = c.At(x, y); // premultiplied
                ASSERT_NEAR(p[0], p[1], 1e-5f) << id;
                ASSERT_NEAR(p[1], p[2], 1e-5f) << id;
                if (grey)
                    ASSERT_LE(p[0], p[3] + 1e-5f) << id;
                else
                    ASSERT_NEAR(p[0], p[3], 1e-5f) << id << " at " << x << "," << y;
            }
    };
    // The toggle knob is the one shape allowed to be grey. The shadow is left out because it is
    // black and is checked on its own below.
    for (const char* id : ShapeIds)
        if (std::string(id) != "ui/shadow")
            check(id, std::string(id) == "ui/toggle/knob");
    for (const char* name : IconNames)
        check(std::string("ui/icon/") + name, false);

    const Canvas shadow = Paint("ui/shadow", 200, 150, 1);
    EXPECT_EQ(shadow.At(100, 75)[0], 0.f);
    EXPECT_GT(shadow.At(100, 75)[3], 0.3f);

    // Straight colour at the middle of the bowl.
    auto metal = [&](const char* id) {
        // Dividing by alpha separates the metal's colour from its opacity, so the faint cup can be
        // judged by alpha alone.
        const Canvas c = Paint(id, 96, 96);
        const float* p = c.At(48, 30);
        return Rgba{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
    };
    const Rgba gold = metal("ui/cup/gold"), silver = metal("ui/cup/silver"), bronze = metal("ui/cup/bronze"),
               empty = metal("ui/cup/empty");
    EXPECT_GT(gold.r, gold.b + 0.3f);
    EXPECT_GT(gold.g, gold.b + 0.2f);
    EXPECT_LT(std::fabs(silver.r - silver.b), 0.1f);
    EXPECT_GT(silver.r, 0.5f);
    EXPECT_GT(bronze.r, bronze.g + 0.15f);
    EXPECT_GT(bronze.g, bronze.b);
    // The gap between red and green tells the two warm metals apart without fixing their exact
    // shades.
    EXPECT_GT(bronze.r - bronze.g, gold.r - gold.g) << "bronze is redder than gold";
    EXPECT_LT(empty.a, 0.6f) << "the empty cup is faint";
    EXPECT_GT(gold.a, 0.95f);
}

// The corner radius from the area a rounded corner leaves out: r² (1 − π/4).
float CornerRadius(const Canvas& c, int corner)
{
    // Half the shorter side keeps the other three corners out of the sum, and it is also the
    // largest radius that can be measured.
    const int box = std::min(c.Width(), c.Height()) / 2;
    float missing = 0;
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x) {
            // The low bit of the corner number picks the right side and the next one the bottom: 0
            // is top left, 1 top right, 2 bottom left and 3 bottom right.
            const int px = corner % 2 ? c.Width() - 1 - x : x, py = corner / 2 ? c.Height() - 1 - y : y;
            missing += 1.f - c.At(px, py)[3];
        }
    // A radius of 16 leaves out about 256 × 0.215 = 55 pixels of area, and the root of 55 / 0.215
    // gives 16 back.
    return std::sqrt(missing / (1.f - 3.14159265f / 4.f));
}

TEST_F(UiArtTest, RadiiAndStrokesInPointsFollowThePixelsPerPoint)
{
    struct Case
    {
        const char* id;
        float radiusPoints; // top corners; 0 = half the shorter side
        bool roundBottom;
    };
    for (const Case k : {Case{"ui/panel", 16, true}, Case{"ui/button", 10, true}, Case{"ui/panel/top", 16, false},
                         Case{"ui/pill", 0, true}}) {
        for (float ppp : {1.f, 2.f, 3.5f}) {
            const Canvas c = Paint(k.id, 400, 220, ppp);
            // A panel at 3.5 pixels per point should measure 16 × 3.5 = 56. The pill has no radius
            // of its own and takes half the height, 220 / 2 = 110.
            const float expected = k.radiusPoints > 0 ? k.radiusPoints * ppp : 110.f;
            EXPECT_NEAR(CornerRadius(c, 0), expected, 0.6f) << k.id << " at " << ppp;
            EXPECT_NEAR(CornerRadius(c, 1), expected, 0.6f) << k.id << " at " << ppp;
            // The bottom right corner is the one that tells the top-only panel from the full one:
            // it must be square there.
            EXPECT_NEAR(CornerRadius(c, 3), k.roundBottom ? expected : 0.f, 0.6f) << k.id << " at " << ppp;
            EXPECT_NEAR(Alpha(c, 200, 110), 1.f, 1e-5f) << k.id;
        }
    }
    // A radius larger than the shape makes a pill, never a broken shape.
    EXPECT_NEAR(CornerRadius(Paint("ui/panel", 40, 20, 4), 0), 10.f, 0.6f);

    for (float ppp : {1.f, 2.f, 3.f}) {
        // The ring's 2 pt stroke, across the middle row on the left.
        const Canvas ring = Paint("ui/ring", 120, 100, ppp);
        // Summing alpha along the row measures the stroke's thickness even when its edges cover
        // pixels only partly. Stopping at the middle keeps the right-hand stroke out.
        float stroke = 0;
        for (int x = 0; x < 60; ++x)
            stroke += Alpha(ring, x, 50);
        EXPECT_NEAR(stroke, 2 * ppp, 0.35f) << ppp;
        EXPECT_LT(Alpha(ring, 60, 50), 0.01f) << "a ring is hollow";

        // The divider: whole rows, one point thick, in the middle.
        const Canvas line = Paint("ui/divider", 50, 21, ppp);
        int rows = 0, first = -1;
        for (int y = 0; y < 21; ++y)
            if (Alpha(line, 25, y) > 0.f) {
                ++rows;
                // Full alpha in each painted row means the line sits on whole pixels and is not
                // smeared over two.
                EXPECT_EQ(Alpha(line, 25, y), 1.f);
                if (first < 0)
                    first = y;
            }
        EXPECT_EQ(rows, int(ppp));
        // With 21 rows the line starts at row 10 for one pixel, and at row 9 for two or three, as
        // the division rounds down.
        EXPECT_EQ(first, (21 - int(ppp)) / 2);

        // The shadow's panel edge lies 12 pt inside: the shade is half gone near there, and gone at the
        // picture's edge.
        const Canvas shadow = Paint("ui/shadow", 300, 240, ppp);
        const float peak = Alpha(shadow, 150, 120);
        // Walks in from the left edge to the first pixel with half the peak alpha; at 2 pixels per
        // point that should be near 24. The bound at the centre column ends the walk.
        int half = 0;
        while (half < 150 && Alpha(shadow, half, 120) < peak / 2)
            ++half;
        EXPECT_NEAR(float(half), 12 * ppp, 2 * ppp) << ppp;
        EXPECT_LT(Alpha(shadow, 0, 120), 0.01f);
    }
}

struct Ink
{
    float area = 0, cx = 0, cy = 0; // alpha-weighted
    // The box starts inside out so that the first inked pixel sets all four sides. The right and
    // bottom ends are exclusive.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    float full = 0; // pixels covered at least 90 %
};

Ink InkOf(const Canvas& c)
{
    Ink ink;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float a = c.At(x, y)[3];
            ink.area += a;
            // Weights use pixel centres, hence the half: an evenly filled 96 pixel row averages
            // exactly 48.
            ink.cx += a * (float(x) + 0.5f);
            ink.cy += a * (float(y) + 0.5f);
            ink.full += a >= 0.9f ? 1.f : 0.f;
            // Very faint fringe pixels still count towards area and weight, but they do not
            // stretch the box.
            if (a > 0.05f) {
                ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x + 1), ink.y1 = std::max(ink.y1, y + 1);
            }
        }
    // A blank canvas keeps its centre at 0 and avoids dividing by zero.
    if (ink.area > 0)
        ink.cx /= ink.area, ink.cy /= ink.area;
    return ink;
}

TEST_F(UiArtTest, IconsAreCentredInsideTheirPaddingAndNotEmpty)
{
    for (const char* name : IconNames) {
        const std::string id = std::string("ui/icon/") + name;
        for (auto [w, h] : {std::pair{96, 96}, std::pair{160, 100}, std::pair{60, 90}}) {
            const Canvas c = Paint(id, w, h);
            const Ink ink = InkOf(c);
            // An icon lives in the largest centred square, so a 160x100 picture uses columns 30 to
            // 130, and its ink share is taken of that square and not of the whole canvas.
            const float side = float(std::min(w, h));
            const float cx = float(w) / 2, cy = float(h) / 2;
            const float share = ink.area / (side * side);
            EXPECT_GT(share, 0.05f) << id << ": too little ink";
            EXPECT_LT(share, 0.5f) << id << ": a blob";
            // Inside the 12 % padding (a pixel of anti-aliasing allowed).
            const float pad = side * 0.12f - 1.5f;
            // For 96x96 the allowance is 96 × 0.12 − 1.5 = 10.02, so the first inked column must
            // be 11 or later.
            EXPECT_GE(float(ink.x0), cx - side / 2 + pad) << id;
            EXPECT_LE(float(ink.x1), cx + side / 2 - pad) << id;
            EXPECT_GE(float(ink.y0), cy - side / 2 + pad) << id;
            EXPECT_LE(float(ink.y1), cy + side / 2 - pad) << id;
            // Centred by weight and by extent.
            EXPECT_NEAR(ink.cx, cx, side * 0.07f) << id << " at " << w << "x" << h;
            EXPECT_NEAR(ink.cy, cy, side * 0.07f) << id << " at " << w << "x" << h;
            // The box centre is tested besides the weight because a lopsided icon can pass one and
            // fail the other.
            EXPECT_NEAR(float(ink.x0 + ink.x1) / 2, cx, side * 0.06f) << id;
            EXPECT_NEAR(float(ink.y0 + ink.y1) / 2, cy, side * 0.06f) << id;
        }
        // At 20 px the strokes still cover whole pixels.
        EXPECT_GE(InkOf(Paint(id, 20, 20)).full, 8.f) << id << " washes out at 20 px";
    }
}

TEST_F(UiArtTest, NoTwoIconsLookAlike)
{
    // A wrong entry in the name table would show one glyph under two names.
    std::vector<std::vector<uint8_t>> seen;
    for (const char* name : IconNames) {
        const std::vector<uint8_t> pixels = Paint(std::string("ui/icon/") + name, 24, 24).ToRgba8();
        for (size_t i = 0; i < seen.size(); ++i) {
            size_t differ = 0;
            // Icons are all white, so only every fourth byte, the alpha, can differ. A pixel
            // counts when its alpha is more than 96 of 255 apart, which ignores small edge
            // differences.
            for (size_t k = 3; k < pixels.size(); k += 4)
                differ += std::abs(int(pixels[k]) - int(seen[i][k])) > 96 ? 1 : 0;
            // More than 12 of the 576 pixels must differ. Pictures are stored in list order, so i
            // also finds the name of the earlier icon.
            EXPECT_GT(differ, 12u) << name << " looks like " << IconNames[i];
        }
        // Added after the comparisons, so that an icon never meets itself.
        seen.push_back(pixels);
    }
}

} // namespace
} // namespace Tindra::Art
