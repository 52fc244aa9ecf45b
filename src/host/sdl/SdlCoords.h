#pragma once
// Conversions between the three spaces the window backend meets: window points (SDL events, origin
// top-left), output pixels (the renderer, origin top-left) and screen pixels (Input/Screen/Camera, origin
// bottom-left). On a high-DPI display one point covers several pixels; the ratio comes from comparing the
// window size with the renderer's output size, never from a guess.
#include "host/Math.h"

namespace Tindra::Host::Sdl {

struct WindowMetrics
{
    int pointsWidth = 1, pointsHeight = 1; // SDL_GetWindowSize
    int pixelsWidth = 1, pixelsHeight = 1; // SDL_GetRendererOutputSize

    float PixelsPerPointX() const { return pointsWidth > 0 ? float(pixelsWidth) / float(pointsWidth) : 1.f; }
    float PixelsPerPointY() const { return pointsHeight > 0 ? float(pixelsHeight) / float(pointsHeight) : 1.f; }
    bool operator==(const WindowMetrics&) const = default;
};

// A mouse position in window points → screen pixels (origin bottom-left).
Vec2 WindowPointToScreenPixels(const WindowMetrics& m, float xPoints, float yPoints);
// The way back: screen pixels → window points (where a click must land to hit that pixel).
Vec2 ScreenPixelsToWindowPoint(const WindowMetrics& m, Vec2 screenPixels);
// A touch position, normalised 0..1 over the window with y down (SDL_TouchFingerEvent) → screen pixels.
Vec2 NormalizedTouchToScreenPixels(const WindowMetrics& m, float x01, float y01);
// Screen pixels (origin bottom-left) ↔ output pixels of the renderer (origin top-left).
Vec2 ScreenPixelsToRenderPixels(const WindowMetrics& m, Vec2 screenPixels);
Vec2 RenderPixelsToScreenPixels(const WindowMetrics& m, Vec2 renderPixels);

// Points per inch assumed for a desktop window: the baseline density of phone screens, on which one point
// is one density-independent pixel. A window as many points across as a phone then reads as that phone,
// whereas a monitor's own ~96 dpi would make the default 450x800 window a 9.6" tablet. Phones and tablets
// report their real dpi.
constexpr float DesktopPointDpi = 160.f;

// The dpi the game sees in output pixels: the dpi is per point, so a 2× high-DPI window has twice as many
// pixels per inch. A display that reports nothing (Xvfb, dummy) counts as DesktopPointDpi.
float OutputPixelDpi(float dpiPerPoint, const WindowMetrics& m);

// The safe area in screen pixels for borders given as left, top, right, bottom insets in pixels. Insets
// that would leave nothing are clamped so that the area keeps at least one pixel.
Rect SafeAreaFromInsets(int pixelsWidth, int pixelsHeight, float left, float top, float right, float bottom);

} // namespace Tindra::Host::Sdl
