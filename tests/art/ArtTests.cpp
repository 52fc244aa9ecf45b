// Every picture id the game names must resolve, paint at exactly the asked size, and show something;
// the styles of art.json must reach the pictures. Letters come from a deterministic stand-in font, so
// nothing here needs a display or a font file.
#include "TestGlyphs.h"
#include "art/CardArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Tindra::Art {
namespace {

// One CardArt, loaded from the designer file, and the glyph source it draws letters from are built
// once and shared by the whole fixture. A test asks for a picture by id, pixel size and pixels per
// world unit, gets an empty result if the request is refused, and otherwise reads alpha or colour
// from the canvas. The ArtStyle tests at the end need no pictures: they feed text to the parsers
// and check the values, fallbacks and errors.
class ArtTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        glyphs = new Testing::TestGlyphs();
        // The glyph source must exist first and be deleted last, because the art keeps calling it
        // whenever a picture with letters is painted.
        art = new CardArt(ArtSet::Load(ArtSet::DefaultPath()), *glyphs);
    }
    static void TearDownTestSuite()
    {
        delete art;
        delete glyphs;
    }
    static float MaxAlpha(const Canvas& c)
    {
        float a = 0;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                a = std::max(a, c.At(x, y)[3]);
        return a;
    }
    // Straight colour at a pixel.
    static Rgba ColourAt(const Canvas& c, int x, int y)
    {
        // Canvas pixels are premultiplied, so the colour is divided by alpha: a stored red of 0.25
        // at alpha 0.5 is a straight 0.5. Clear pixels skip the division by zero.
        const float* p = c.At(x, y);
        return p[3] > 0 ? Rgba{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]} : Rgba{};
    }
    static inline Testing::TestGlyphs* glyphs = nullptr;
    static inline CardArt* art = nullptr;
};

TEST_F(ArtTest, TheDesignerFileHasEveryStyle)
{
    std::string error;
    std::ifstream in(ArtSet::DefaultPath());
    ASSERT_TRUE(in) << ArtSet::DefaultPath();
    std::stringstream text;
    text << in.rdbuf();
    // Parsing the text here, rather than calling Load, gives access to the error message.
    const ArtSet set = ArtSet::FromJsonText(text.str(), &error);
    EXPECT_TRUE(error.empty()) << error;
    // The raw list sizes are compared because the Face, Back and Table accessors fill gaps by
    // themselves and would hide a missing style.
    EXPECT_EQ(int(set.faces.size()), ArtSet::FaceStyleCount);
    EXPECT_EQ(int(set.backs.size()), ArtSet::BackCount);
    EXPECT_EQ(int(set.tables.size()), ArtSet::TableCount);
}

TEST_F(ArtTest, EveryIdPaintsAtTheRequestedSizeAndShowsSomething)
{
    const std::vector<std::string> ids = CardArt::AllIds();
    // Each of the 17 face styles brings 83 ids, so the total is 8 + 1411 + 64 = 1483. The last
    // three terms match the shape, icon and cup lists of the UI tests. Adding an id or a style
    // means changing this sum.
    EXPECT_EQ(ids.size(), size_t(8 + 17 * (1 + 4 + 52 + 26) + 8 + 9 + 12 + 31 + 4));
    for (const std::string& id : ids) {
        ASSERT_TRUE(ParseArtId(id)) << id;
        // An upright size with odd sides and a wide, flat one, so that neither shape may come out
        // blank or be rounded to another size.
        for (auto [w, h] : {std::pair{31, 43}, std::pair{64, 24}}) {
            const auto c = art->Paint(id, w, h, 60.f);
            ASSERT_TRUE(c) << id;
            EXPECT_EQ(c->Width(), w) << id;
            EXPECT_EQ(c->Height(), h) << id;
            EXPECT_GT(MaxAlpha(*c), 0.2f) << id << " at " << w << "x" << h << " is blank";
        }
    }
}

TEST_F(ArtTest, IdsOutsideTheSetAreRefused)
{
    // Indexes count from zero, so 17, 4 and 13 are each one past the last style, suit and rank.
    // The rest have a leading zero, a sign, a missing or extra part, an unknown word or a capital
    // letter.
    const char* bad[] = {"",
                         "face/17/0/0",
                         "face/0/4/0",
                         "face/0/0/13",
                         "face/00/0/0",
                         "face/-1/0/0",
                         "face/0/0",
                         "face/0/0/0/",
                         "rank/0/green/1",
                         "rank/0/red",
                         "suit/0/4",
                         "card/basis",
                         "card/basis/17",
                         "back/8",
                         "table/9",
                         "ui/highlight/x",
                         "pile/other",
                         "Face/0/0/0"};
    for (const char* id : bad) {
        EXPECT_FALSE(ParseArtId(id)) << id;
        EXPECT_FALSE(art->Paint(id, 10, 10, 100)) << id;
    }
    // These are the highest style and rank. A rank id has no suit, so that field stays 0, and the
    // last field is false for black.
    EXPECT_EQ(ParseArtId("rank/16/black/12"), (ArtId{ArtKind::Rank, 16, 0, 12, false}));
    // Three different numbers, so swapped fields would show.
    EXPECT_EQ(ParseArtId("face/3/2/10"), (ArtId{ArtKind::Face, 3, 2, 10}));
    EXPECT_FALSE(art->Paint("back/0", 0, 10, 100)) << "a zero size paints nothing";
    EXPECT_FALSE(art->Paint("back/0", 5000, 10, 100));
}

TEST_F(ArtTest, StylesReachThePictures)
{
    // Style 2 shows diamonds in blue where the classic style shows them red.
    const auto classic = art->Paint("suit/0/1", 40, 40, 100);
    const auto fourColour = art->Paint("suit/2/1", 40, 40, 100);
    ASSERT_TRUE(classic && fourColour);
    // The centre pixel lies inside the suit shape. Only the order of the channels is tested, which
    // leaves the exact shades free to change.
    const Rgba red = ColourAt(*classic, 20, 20), blue = ColourAt(*fourColour, 20, 20);
    EXPECT_GT(red.r, red.b);
    EXPECT_GT(blue.b, blue.r);
    // Red and black rank glyphs differ; each back differs from the next.
    const auto redA = art->Paint("rank/0/red/0", 30, 40, 100), blackA = art->Paint("rank/0/black/0", 30, 40, 100);
    ASSERT_TRUE(redA && blackA);
    EXPECT_NE(redA->ToRgba8(), blackA->ToRgba8());
    for (int b = 0; b + 1 < ArtSet::BackCount; ++b)
        EXPECT_NE(art->Paint("back/" + std::to_string(b), 50, 70, 100)->ToRgba8(),
                  art->Paint("back/" + std::to_string(b + 1), 50, 70, 100)->ToRgba8())
            << b;
}

TEST_F(ArtTest, FacesLayOutTheirPips)
{
    // Count the separate blobs of ink down the middle column of 2, 3 and the side column of 4..10.
    auto blobs = [](const Canvas& c, int x) {
        // A blob is counted when the column goes from clear to ink: alphas 0, 0.9, 0.9, 0, 0.8
        // give 2. A run that reaches the bottom row is therefore counted too.
        int count = 0;
        bool inside = false;
        for (int y = 0; y < c.Height(); ++y) {
            const bool ink = c.At(x, y)[3] > 0.5f;
            if (ink && !inside)
                ++count;
            inside = ink;
        }
        return count;
    };
    const int w = 120, h = 180;
    struct Case
    {
        // The rank is a zero-based index, so 1 is the two and 9 is the ten. Column 60 is the
        // middle of the 120 pixel width and 24 runs through the left-hand pips.
        int rank, column, expected;
    };
    for (const Case k :
         {Case{1, 60, 2}, Case{2, 60, 3}, Case{3, 24, 2}, Case{5, 24, 3}, Case{8, 24, 4}, Case{9, 60, 2}}) {
        const auto face = art->Paint("face/0/3/" + std::to_string(k.rank), w, h, 100);
        ASSERT_TRUE(face);
        EXPECT_EQ(blobs(*face, k.column), k.expected) << "rank index " << k.rank;
    }
}

TEST_F(ArtTest, FramesKeepTheirGlowInWorldUnits)
{
    // ui/highlight's stroke sits its glow width (world units) in from its edge: twice as many pixels when
    // one unit covers twice as many.
    const float glowWorld = art->Set().ui.highlightWorldUnits;
    ASSERT_GT(glowWorld, 0.f);
    for (float ppu : {100.f, 200.f}) {
        const auto frame = art->Paint("ui/highlight", 400, 500, ppu);
        ASSERT_TRUE(frame);
        // World units times pixels per unit gives pixels: a width of 0.08 would put the stroke at
        // row 8 for 100 and row 16 for 200.
        const int inset = int(std::lround(glowWorld * ppu));
        ASSERT_GE(inset, 3) << "pick sizes where the stroke is well inside";
        // Rounding can move the stroke by a pixel, so the strongest of three neighbouring rows
        // counts.
        const float stroke =
            std::max({frame->At(200, inset - 1)[3], frame->At(200, inset)[3], frame->At(200, inset + 1)[3]});
        EXPECT_GT(stroke, 0.9f) << ppu;
        EXPECT_LT(frame->At(200, inset * 3)[3], stroke * 0.5f) << ppu;
        EXPECT_LT(frame->At(200, 0)[3], stroke * 0.5f) << "the glow fades towards the outer edge";
        EXPECT_EQ(frame->At(200, 250)[3], 0.f) << "the middle stays clear";
    }
}

TEST(ArtStyle, HexColours)
{
    Rgba c;
    EXPECT_TRUE(ParseHexColor("#ff8000", c));
    // Hex 80 is 128, and six digits without an alpha pair mean fully opaque.
    EXPECT_EQ(c, (Rgba{1, 128 / 255.f, 0, 1}));
    EXPECT_TRUE(ParseHexColor("#00000080", c));
    EXPECT_FLOAT_EQ(c.a, 128 / 255.f);
    // After the hash only six or eight hex digits will do; 5, 7 and 10 are refused here.
    for (const char* bad : {"", "ff8000", "#ff800", "#ff80000", "#gg8000", "#ff8000ff00"})
        EXPECT_FALSE(ParseHexColor(bad, c)) << bad;
}

TEST(ArtStyle, ShortListsFallBackAndDefaultsMergeUnderEachStyle)
{
    std::string error;
    const ArtSet set = ArtSet::FromJsonText(R"({
        "faces": {"defaults": {"rankFont": "DejaVuSans.ttf"}, "styles": [{"name": "A"}, {"name": "B", "rankFont": "X.ttf"}]},
        "backs": {"styles": [{"pattern": "dots", "scale": "big"}]}
    })",
                                            &error);
    // The first style takes the font from the defaults, while the second one's own entry wins over
    // them.
    EXPECT_EQ(set.Face(0).rankFont, "DejaVuSans.ttf");
    EXPECT_EQ(set.Face(1).rankFont, "X.ttf");
    EXPECT_EQ(set.Face(16).name, "A") << "a missing style repeats the first";
    // The pattern is still read although the scale beside it has the wrong type, so one bad value
    // does not discard its style.
    EXPECT_EQ(set.Back(5).pattern, "dots");
    EXPECT_FALSE(error.empty()) << "a mistyped value is reported";
    EXPECT_FLOAT_EQ(set.Back(0).scale, BackStyle{}.scale) << "and keeps its default";
    EXPECT_EQ(set.Table(3).kind, TableStyle{}.kind) << "no tables at all: the built-in one";
}

} // namespace
} // namespace Tindra::Art
