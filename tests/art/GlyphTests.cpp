// The letters of the faces come through the glyph source: the style names the font, a missing font
// leaves the corner blank without failing the picture, and the mask lands inside its box.
#include "TestGlyphs.h"
#include "art/CardArt.h"

#include <gtest/gtest.h>

namespace Tindra::Art {
namespace {

float InkOutside(const Canvas& c, int x0, int y0, int x1, int y1)
{
    float a = 0;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (x < x0 || x >= x1 || y < y0 || y >= y1)
                a += c.At(x, y)[3];
    return a;
}

TEST(Glyphs, TheStyleChoosesTheFontAndAMissingFontLeavesTheGlyphBlank)
{
    ArtSet set = ArtSet::FromJsonText(R"({"faces": {"styles": [
        {"name": "A", "rankFont": "Serif.ttf"},
        {"name": "B", "rankFont": "Gone.ttf", "courtKind": "letter", "courtFont": "Court.ttf"}]}})");
    Testing::TestGlyphs glyphs;
    glyphs.missing = {"Gone.ttf"};
    CardArt art(set, glyphs);

    const auto ten = art.Paint("rank/0/black/9", 30, 40, 100);
    ASSERT_TRUE(ten);
    ASSERT_EQ(glyphs.requests.size(), 1u);
    EXPECT_EQ(glyphs.requests[0].font, "Serif.ttf");
    EXPECT_EQ(glyphs.requests[0].text, "10");
    EXPECT_GT(glyphs.requests[0].pixelSize, 40) << "glyphs are rasterised larger than they land";

    const auto blank = art.Paint("rank/1/red/0", 30, 40, 100);
    ASSERT_TRUE(blank) << "a missing font still gives a picture";
    EXPECT_EQ(InkOutside(*blank, 0, 0, 0, 0), 0.f);

    glyphs.requests.clear();
    ASSERT_TRUE(art.Paint("face/1/0/12", 80, 120, 100));
    ASSERT_FALSE(glyphs.requests.empty());
    EXPECT_EQ(glyphs.requests[0].font, "Court.ttf");
    EXPECT_EQ(glyphs.requests[0].text, "K");
}

TEST(Glyphs, MasksScaleIntoTheirBoxByArea)
{
    // A 100x100 solid mask drawn into 10x5 pixels: full coverage inside, nothing outside, half
    // coverage where the box edge cuts a pixel in two.
    Canvas mask(100, 100);
    mask.FillField(0, 0, 100, 100, [](float, float) { return Rgba{1, 1, 1, 1}; });
    Canvas target(20, 20);
    DrawMask(target, mask, 2.f, 3.5f, 10.f, 5.f, Rgba{1, 0, 0, 1});
    EXPECT_NEAR(target.At(5, 5)[3], 1.f, 1e-4f);
    EXPECT_NEAR(target.At(5, 3)[3], 0.5f, 1e-4f);
    EXPECT_NEAR(target.At(5, 8)[3], 0.5f, 1e-4f);
    EXPECT_EQ(InkOutside(target, 2, 3, 12, 9), 0.f);
    EXPECT_NEAR(target.At(5, 5)[0], 1.f, 1e-4f);
    EXPECT_EQ(target.At(5, 5)[1], 0.f);
}

} // namespace
} // namespace Tindra::Art
