// Window points, touch fractions, renderer pixels and world units must agree, or a tap lands beside the
// card it was aimed at (the classic high-DPI fault: mouse points used as pixels).
#include "host/Camera.h"
#include "host/Screen.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlCoords.h"
#include "host/sdl/SdlOptions.h"
#include "input/DeckPositionManager.h"

#include <gtest/gtest.h>

namespace Tindra::Host::Sdl {
namespace {

// Checks the conversions between window points, touch fractions, screen pixels, renderer pixels
// and world positions, mostly with hand-worked numbers and round trips. Window points, touch
// fractions and renderer pixels count y from the top, screen pixels from the bottom, so a lost or
// doubled flip shows up at once. Further tests cover the values derived from the window, such as
// dpi, safe area and picture size, and the parsing of the backend's command line. Screen size and
// dpi are global, so tests that change them set the usual values again at their end.
struct PointCase
{
    const char* name;
    // Width and height in points, then width and height in pixels; the pixel ratio is the second
    // pair over the first.
    WindowMetrics metrics;
    Vec2 point;    // window points, origin top-left
    Vec2 expected; // screen pixels, origin bottom-left
};

class WindowPointToPixels : public ::testing::TestWithParam<PointCase>
{
};

TEST_P(WindowPointToPixels, FlipsYAndScalesByThePixelRatio)
{
    const PointCase& c = GetParam();
    // For HighDpiNearTop the ratio is 2: (10, 20) becomes (20, 40) from the top, and 1600 - 40
    // gives y 1560 from the bottom.
    const Vec2 p = WindowPointToScreenPixels(c.metrics, c.point.x, c.point.y);
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
}

// UnevenRatio proves that each axis uses its own ratio: x is 100 * 1000/400 = 250, while y is 100
// * 600/300 = 200 from the top, so 600 - 200 = 400.
INSTANTIATE_TEST_SUITE_P(Metrics, WindowPointToPixels,
                         ::testing::Values(PointCase{"OneToOneTopLeft", {450, 800, 450, 800}, {0, 0}, {0, 800}},
                                           PointCase{"OneToOneBottomRight", {450, 800, 450, 800}, {450, 800}, {450, 0}},
                                           PointCase{"HighDpiCentre", {450, 800, 900, 1600}, {225, 400}, {450, 800}},
                                           PointCase{"HighDpiNearTop", {450, 800, 900, 1600}, {10, 20}, {20, 1560}},
                                           PointCase{"UnevenRatio", {400, 300, 1000, 600}, {100, 100}, {250, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlCoords, TouchFractionsCoverTheWholeOutput)
{
    const WindowMetrics m{450, 800, 900, 1600};
    const Vec2 topLeft = NormalizedTouchToScreenPixels(m, 0, 0);
    const Vec2 bottomRight = NormalizedTouchToScreenPixels(m, 1, 1);
    // Three quarters of the way down is 1200 of 1600 pixels, which leaves y 400 counted from the
    // bottom; x is 0.25 * 900 = 225.
    const Vec2 middle = NormalizedTouchToScreenPixels(m, 0.25f, 0.75f);
    EXPECT_EQ(topLeft, (Vec2{0, 1600}));
    EXPECT_EQ(bottomRight, (Vec2{900, 0}));
    EXPECT_EQ(middle, (Vec2{225, 400}));
    // A finger and a mouse at the same place must give the same pixel.
    EXPECT_EQ(NormalizedTouchToScreenPixels(m, 0.5f, 0.5f), WindowPointToScreenPixels(m, 225, 400));
}

TEST(SdlCoords, RenderPixelsRoundTripThroughScreenPixels)
{
    const WindowMetrics m{450, 800, 900, 1600};
    for (Vec2 p : {Vec2{0, 0}, Vec2{900, 1600}, Vec2{123.5f, 777.25f}}) {
        const Vec2 render = ScreenPixelsToRenderPixels(m, p);
        // Both spaces are in output pixels, so the ratio must not enter here; only y turns over.
        EXPECT_FLOAT_EQ(render.y, 1600 - p.y);
        EXPECT_EQ(RenderPixelsToScreenPixels(m, render), p);
    }
}

// The whole chain a click takes: window point → screen pixel → world, and the renderer's way back.
TEST(SdlCoords, ClickOnAWorldPointLandsOnItAtAnyPixelRatio)
{
    for (int ratio : {1, 2, 3}) {
        const WindowMetrics m{450, 800, 450 * ratio, 800 * ratio};
        // The camera is given no size of its own here, so the global screen must match the metrics
        // before it converts anything.
        Screen::SetSize(m.pixelsWidth, m.pixelsHeight);
        Camera camera;
        camera.OrthographicSize = 8;
        camera.Position = {1, -2, -10};
        const Vec3 target{2.5f, 3.f, 0};
        const Vec2 render = ScreenPixelsToRenderPixels(m, camera.WorldToScreenPoint(target));
        // Renderer pixels and window points share the top-left origin, so dividing by the ratio is
        // enough to get the point a mouse would report.
        const Vec2 points{render.x / float(ratio), render.y / float(ratio)};
        const Vec3 back = camera.ScreenToWorldPoint(WindowPointToScreenPixels(m, points.x, points.y));
        EXPECT_NEAR(back.x, target.x, 1e-4f) << "ratio " << ratio;
        EXPECT_NEAR(back.y, target.y, 1e-4f) << "ratio " << ratio;
    }
    Screen::SetSize(1080, 1920);
}

TEST(SdlCoords, DpiIsPerOutputPixel)
{
    EXPECT_FLOAT_EQ(OutputPixelDpi(110, {450, 800, 450, 800}), 110);
    // Twice as many pixels over the same points means twice the dpi: 110 * 900/450 = 220.
    EXPECT_FLOAT_EQ(OutputPixelDpi(110, {450, 800, 900, 1600}), 220);
    EXPECT_FLOAT_EQ(OutputPixelDpi(0, {450, 800, 450, 800}), DesktopPointDpi)
        << "a display without a dpi counts as a desktop";
}

// A desktop window must be laid out as the device its shape and size in points stand for: the default
// window as a phone, a window of a tablet's size as a tablet, whatever the pixel ratio.
TEST(SdlCoords, DesktopWindowIsAPhoneOrATabletByItsSizeInPoints)
{
    struct Case
    {
        int widthPoints, heightPoints;
        bool tablet;
    };
    const Case cases[] = {
        {450, 800, false}, {800, 450, false}, {360, 640, false}, {1024, 1366, true}, {1366, 1024, true}, {768, 1024, true},
    };
    for (const Case& c : cases)
        for (int ratio : {1, 2}) {
            const WindowMetrics m{c.widthPoints, c.heightPoints, c.widthPoints * ratio, c.heightPoints * ratio};
            Screen::SetSize(m.pixelsWidth, m.pixelsHeight);
            // The dpi grows with the pixel ratio, so the size in inches stays the same: 900 pixels
            // at double dpi are as wide as 450 at the plain one. That is why both ratios must give
            // the same answer.
            Screen::SetDpi(OutputPixelDpi(DesktopPointDpi, m));
            EXPECT_EQ(Common::DeckPositionManager::IsTabletScreen(), c.tablet)
                << c.widthPoints << "x" << c.heightPoints << " points at ratio " << ratio;
            EXPECT_EQ(Screen::IsLandscape(), c.widthPoints > c.heightPoints);
        }
    Screen::SetSize(1080, 1920);
    Screen::SetDpi(440);
}

TEST(SdlCoords, WindowPointsRoundTripThroughScreenPixels)
{
    for (const WindowMetrics& m : {WindowMetrics{450, 800, 450, 800}, WindowMetrics{450, 800, 900, 1600},
                                   WindowMetrics{400, 300, 1000, 600}})
        for (Vec2 points : {Vec2{0, 0}, Vec2{10, 20}, Vec2{449, 799}, Vec2{123.5f, 77.25f}}) {
            const Vec2 back = ScreenPixelsToWindowPoint(m, WindowPointToScreenPixels(m, points.x, points.y));
            // A tolerance rather than equality, since multiplying and dividing by the ratio may
            // round, as with 2.5 in the last metrics.
            EXPECT_NEAR(back.x, points.x, 1e-3f) << m.pixelsWidth << "x" << m.pixelsHeight;
            EXPECT_NEAR(back.y, points.y, 1e-3f) << m.pixelsWidth << "x" << m.pixelsHeight;
        }
}

TEST(SdlCoords, SafeAreaInsetsBecomeARectFromTheBottomLeft)
{
    EXPECT_EQ(SafeAreaFromInsets(1080, 1920, 0, 0, 0, 0), (Rect{0, 0, 1080, 1920}));
    // The insets come as left, top, right, bottom. y is the bottom inset, 50, as the rectangle
    // starts at the bottom left; the width is 1080 - 10 - 20 = 1050 and the height 1920 - 100 - 50
    // = 1770.
    EXPECT_EQ(SafeAreaFromInsets(1080, 1920, 10, 100, 20, 50), (Rect{10, 50, 1050, 1770}));
    // Insets of 80 on both sides exceed the 100 pixels there are; the result must still be at
    // least one pixel each way and lie within the screen.
    const Rect clamped = SafeAreaFromInsets(100, 100, 80, 80, 80, 80);
    EXPECT_GE(clamped.width, 1);
    EXPECT_GE(clamped.height, 1);
    EXPECT_LE(clamped.x + clamped.width, 100);
    EXPECT_LE(clamped.y + clamped.height, 100);
}

TEST(SdlCoords, PictureSizeFollowsDrawnSizeScaleAndCamera)
{
    struct Case
    {
        float sx, sy, scaleX, scaleY, ppu;
        int w, h;
    };
    // Pixels are size times the scale without its sign times pixels per unit, held between 1 and
    // 4096. So 1.4 * 2 * 100 gives 280, a scale of 0 gives 1, 1000 * 100 is cut to 4096, and 0.5 *
    // 33.3 = 16.65 becomes 17.
    const Case cases[] = {
        {1, 1.4f, 1, 1, 100, 100, 140}, {1, 1.4f, 2, 2, 100, 200, 280},  {1, 1.4f, -1, 1, 100, 100, 140}, // mirrored
        {1, 1.4f, 0, 1, 100, 1, 140},   {1000, 1, 1, 1, 100, 4096, 100}, {0.5f, 0.5f, 1, 1, 33.3f, 17, 17},
    };
    for (const Case& c : cases) {
        const auto [w, h] = SceneRenderer::PicturePixels(c.sx, c.sy, c.scaleX, c.scaleY, c.ppu);
        EXPECT_EQ(w, c.w) << c.sx << "x" << c.sy << " scale " << c.scaleX;
        EXPECT_EQ(h, c.h) << c.sx << "x" << c.sy << " scale " << c.scaleY;
    }
}

TEST(SdlOptions, BackendFlagsAreTakenAndTheRestPassedOn)
{
    const SdlOptionsParse p =
        ParseSdlOptions({"--seed", "7", "--screen", "800x600", "--dpi", "326", "--safe-area", "0,44,0,34",
                         "--screenshot", "out.png", "--after", "2.5", "--hidden", "--data-dir", "/tmp/x"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.widthPoints, 800);
    EXPECT_EQ(p.options.heightPoints, 600);
    // Must stop the test when the value is absent, as the next line dereferences the optional.
    ASSERT_TRUE(p.options.dpi);
    EXPECT_FLOAT_EQ(*p.options.dpi, 326);
    ASSERT_TRUE(p.options.safeAreaInsets);
    // The Rect only carries the four insets in the order typed; its width and height are not a
    // size here, and the last inset, 34, sits in height.
    EXPECT_EQ(*p.options.safeAreaInsets, (Rect{0, 44, 0, 34}));
    EXPECT_EQ(p.options.screenshotPath, "out.png");
    EXPECT_FLOAT_EQ(p.options.screenshotAfterSeconds, 2.5f);
    EXPECT_TRUE(p.options.hidden);
    // An option the parser does not know keeps its value beside it and its place in the order, so
    // whatever reads the rest can parse it as usual.
    EXPECT_EQ(p.rest, (std::vector<std::string>{"--seed", "7", "--data-dir", "/tmp/x"}));
}

TEST(SdlOptions, MalformedValuesAreReportedAndKeepTheDefaults)
{
    // Covers a missing value, too few or too many parts, zero and negative numbers, and text after
    // or in place of a number.
    const std::vector<std::vector<std::string>> bad = {
        {"--screen", "800"},          {"--screen", "0x600"},
        {"--screen", "axb"},          {"--dpi", "-3"},
        {"--dpi", "12dpi"},           {"--safe-area", "1,2,3"},
        {"--safe-area", "1,2,3,4,5"}, {"--safe-area", "1,-2,3,4"},
        {"--after", "soon"},          {"--screen"},
    };
    for (const auto& args : bad) {
        const SdlOptionsParse p = ParseSdlOptions(args);
        EXPECT_FALSE(p.error.empty()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        // A refused value must leave nothing behind: the width stays at its default and the
        // optionals stay empty.
        EXPECT_EQ(p.options.widthPoints, 450);
        EXPECT_FALSE(p.options.dpi);
        EXPECT_FALSE(p.options.safeAreaInsets);
    }
    // A capital X separates the two numbers as well.
    EXPECT_EQ(ParseSize("1080X1920"), (std::pair{1080, 1920}));
}

} // namespace
} // namespace Tindra::Host::Sdl
