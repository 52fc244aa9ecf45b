// The real fonts answer the art's glyph requests: white coverage cropped to the ink, nothing for a
// missing file.
#include "host/sdl/SdlFonts.h"

#include <gtest/gtest.h>

namespace Tindra::Host::Sdl {
namespace {

TEST(FontGlyphs, InkIsCroppedWhiteCoverage)
{
    FontCache fonts;
    ASSERT_TRUE(fonts.Ready());
    Art::IGlyphs& glyphs = fonts;
    const Art::Canvas ink = glyphs.RenderInk("DejaVuSerif-Bold.ttf", "A", 120);
    ASSERT_FALSE(ink.Empty()) << "install fonts-dejavu-core or set SPIDER_FONT_DIR";
    EXPECT_LT(ink.Height(), 120) << "no line gap above or below";
    // Every edge row and column touches the ink; inside it is white.
    auto rowInk = [&](int y) {
        float a = 0;
        for (int x = 0; x < ink.Width(); ++x)
            a = std::max(a, ink.At(x, y)[3]);
        return a;
    };
    auto colInk = [&](int x) {
        float a = 0;
        for (int y = 0; y < ink.Height(); ++y)
            a = std::max(a, ink.At(x, y)[3]);
        return a;
    };
    EXPECT_GT(rowInk(0), 0.f);
    EXPECT_GT(rowInk(ink.Height() - 1), 0.f);
    EXPECT_GT(colInk(0), 0.f);
    EXPECT_GT(colInk(ink.Width() - 1), 0.f);
    const float* p = ink.At(ink.Width() / 2, ink.Height() - 1);
    EXPECT_EQ(p[0], p[3]);
    EXPECT_TRUE(glyphs.RenderInk("NoSuchFont.ttf", "A", 40).Empty());
}

} // namespace
} // namespace Tindra::Host::Sdl
