/*
 * Checks that the camera's conversions between world units, screen pixels and viewport fractions
 * agree with each other and with hand-computed corners. The fixture writes a case's screen size,
 * zoom and position into the shared Screen and main camera, then the parameterised tests read them
 * back through the conversions. A last test without the fixture covers a screen of no size.
 */
#include "HostFixture.h"

#include "host/Camera.h"
#include "host/Screen.h"

#include <cmath>
#include <ostream>
#include <string>

using namespace Tindra::Host;
using Tindra::Host::Testing::HostTest;

namespace {

struct CameraCase
{
    const char* name;
    int width, height; // pixels
    float orthographicSize;
    Vec2 cameraPosition;
    float pixelsPerWorldUnit;
    Vec2 bottomLeftWorld; // where pixel (0, 0) lies
};

// GoogleTest finds this overload through the namespace of CameraCase, so a failure prints the case
// name instead of raw bytes.
void PrintTo(const CameraCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraTest : public HostTest, public ::testing::WithParamInterface<CameraCase>
{
  protected:
    void SetUp() override
    {
        // The base set-up goes first, so that nothing it does to the screen or camera can
        // overwrite the values of the case.
        HostTest::SetUp();
        const CameraCase& c = GetParam();
        Screen::SetSize(c.width, c.height);
        Camera::Main().OrthographicSize = c.orthographicSize;
        Camera::Main().Position = {c.cameraPosition.x, c.cameraPosition.y, -10};
    }
};

TEST_P(CameraTest, ScreenCornersAndScale)
{
    const CameraCase& c = GetParam();
    const Camera& cam = Camera::Main();
    EXPECT_FLOAT_EQ(cam.PixelsPerWorldUnit(), c.pixelsPerWorldUnit);
    EXPECT_FLOAT_EQ(cam.ViewWidth(), c.width / c.pixelsPerWorldUnit);
    const Vec3 bottomLeft = cam.ScreenToWorldPoint({0, 0});
    EXPECT_NEAR(bottomLeft.x, c.bottomLeftWorld.x, 1e-4);
    EXPECT_NEAR(bottomLeft.y, c.bottomLeftWorld.y, 1e-4);
    const Vec3 centre = cam.ScreenToWorldPoint({c.width / 2.f, c.height / 2.f});
    EXPECT_NEAR(centre.x, c.cameraPosition.x, 1e-4);
    EXPECT_NEAR(centre.y, c.cameraPosition.y, 1e-4);
    // Screen y grows upwards like world y.
    EXPECT_GT(cam.ScreenToWorldPoint({0, float(c.height)}).y, bottomLeft.y);
}

TEST_P(CameraTest, ConversionsRoundTrip)
{
    const Camera& cam = Camera::Main();
    // The point (10, 10) lies outside the view in all four cases, so a conversion that clamped to
    // the screen would fail here.
    for (Vec3 world : {Vec3{0, 0, 0}, Vec3{1.5f, -2.25f, 0}, Vec3{-3, 4, 0}, Vec3{10, 10, 0}}) {
        const Vec2 pixels = cam.WorldToScreenPoint(world);
        const Vec3 back = cam.ScreenToWorldPoint(pixels);
        EXPECT_NEAR(back.x, world.x, 1e-3) << "via pixels";
        EXPECT_NEAR(back.y, world.y, 1e-3) << "via pixels";
        const Vec3 viaViewport = cam.ViewportToWorldPoint(cam.WorldToViewportPoint(world));
        EXPECT_NEAR(viaViewport.x, world.x, 1e-4) << "via viewport";
        EXPECT_NEAR(viaViewport.y, world.y, 1e-4) << "via viewport";
    }
    const Vec2 viewportCorner = cam.WorldToViewportPoint(cam.ScreenToWorldPoint({0, 0}));
    EXPECT_NEAR(viewportCorner.x, 0, 1e-5);
    EXPECT_NEAR(viewportCorner.y, 0, 1e-5);
}

// The scale is height / (2 * size), and the corner is the position minus half the view. For
// MovedAndZoomed, 1920 / 16 = 120 pixels per unit, the view is 9 by 16, and the corner is (2 -
// 4.5, -1 - 8) = (-2.5, -9).
INSTANTIATE_TEST_SUITE_P(Cases, CameraTest,
                         ::testing::Values(CameraCase{"Portrait", 1080, 1920, 5, {0, 0}, 192, {-2.8125f, -5}},
                                           CameraCase{"Landscape", 1920, 1080, 5, {0, 0}, 108, {-80.f / 9, -5}},
                                           CameraCase{"MovedAndZoomed", 1080, 1920, 8, {2, -1}, 120, {-2.5f, -9}},
                                           CameraCase{
                                               "Tablet", 1536, 2048, 6.5f, {0, 0.5f}, 2048 / 13.f, {-4.875f, -6}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraScreenTest, ZeroSizedScreenStaysFinite)
{
    Screen::SetSize(0, 0);
    const Vec3 p = Camera::Main().ScreenToWorldPoint({0, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_TRUE(std::isfinite(Camera::Main().WorldToScreenPoint({1, 1, 0}).x));
    // The size is static and this test has no fixture of its own to put it back.
    Screen::SetSize(1080, 1920);
}

} // namespace
