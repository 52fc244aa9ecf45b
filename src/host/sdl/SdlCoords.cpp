/*
 * Converts positions between window points, normalised touches, renderer pixels and screen pixels,
 * and derives the dpi and safe area in output pixels. Nothing is stored here, so a result holds
 * only while the metrics passed in still match the window.
 */
#include "host/sdl/SdlCoords.h"

#include <algorithm>

namespace Tindra::Host::Sdl {

Vec2 WindowPointToScreenPixels(const WindowMetrics& m, float xPoints, float yPoints)
{
    const float x = xPoints * m.PixelsPerPointX();
    const float y = yPoints * m.PixelsPerPointY();
    // Scaling comes before the flip because the height is in pixels: with 800 points over 1600
    // pixels, y = 100 becomes 200 from the top and 1400 from the bottom.
    return {x, float(m.pixelsHeight) - y};
}

Vec2 ScreenPixelsToWindowPoint(const WindowMetrics& m, Vec2 screenPixels)
{
    return {screenPixels.x / m.PixelsPerPointX(), (float(m.pixelsHeight) - screenPixels.y) / m.PixelsPerPointY()};
}

Vec2 NormalizedTouchToScreenPixels(const WindowMetrics& m, float x01, float y01)
{
    return {x01 * float(m.pixelsWidth), (1.f - y01) * float(m.pixelsHeight)};
}

Vec2 ScreenPixelsToRenderPixels(const WindowMetrics& m, Vec2 screenPixels)
{
    return {screenPixels.x, float(m.pixelsHeight) - screenPixels.y};
}

Vec2 RenderPixelsToScreenPixels(const WindowMetrics& m, Vec2 renderPixels)
{
    return {renderPixels.x, float(m.pixelsHeight) - renderPixels.y};
}

float OutputPixelDpi(float dpiPerPoint, const WindowMetrics& m)
{
    const float perPoint = dpiPerPoint > 1.f ? dpiPerPoint : DesktopPointDpi;
    return perPoint * std::max(m.PixelsPerPointX(), m.PixelsPerPointY());
}

Rect SafeAreaFromInsets(int pixelsWidth, int pixelsHeight, float left, float top, float right, float bottom)
{
    const float w = float(pixelsWidth), h = float(pixelsHeight);
    left = std::clamp(left, 0.f, std::max(0.f, w - 1));
    // Left is limited first and right gets what remains: at w = 100, insets of 80 and 50 become 80
    // and 19.
    right = std::clamp(right, 0.f, std::max(0.f, w - 1 - left));
    top = std::clamp(top, 0.f, std::max(0.f, h - 1));
    bottom = std::clamp(bottom, 0.f, std::max(0.f, h - 1 - top));
    return {left, bottom, w - left - right, h - top - bottom};
}

} // namespace Tindra::Host::Sdl
