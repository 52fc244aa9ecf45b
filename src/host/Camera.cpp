#include "host/Camera.h"

#include "host/Screen.h"

namespace Tindra::Host {

namespace {

// A screen of zero size (a minimised window) still answers finite values.
float ScreenWidth()
{
    return Screen::Width() > 0 ? float(Screen::Width()) : 1.f;
}
float ScreenHeight()
{
    return Screen::Height() > 0 ? float(Screen::Height()) : 1.f;
}

} // namespace

Camera& Camera::Main()
{
    static Camera camera;
    return camera;
}

float Camera::Aspect() const
{
    return ScreenWidth() / ScreenHeight();
}

float Camera::ViewWidth() const
{
    return ViewHeight() * Aspect();
}

// World z is dropped: the table is a plane, and a point on screen lies on it at z = 0.
Vec3 Camera::ViewportToWorldPoint(Vec2 viewport) const
{
    return {Position.x + (viewport.x - 0.5f) * ViewWidth(), Position.y + (viewport.y - 0.5f) * ViewHeight(), 0};
}

Vec2 Camera::WorldToViewportPoint(Vec3 world) const
{
    return {(world.x - Position.x) / ViewWidth() + 0.5f, (world.y - Position.y) / ViewHeight() + 0.5f};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 pixels) const
{
    return ViewportToWorldPoint({pixels.x / ScreenWidth(), pixels.y / ScreenHeight()});
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const
{
    const Vec2 v = WorldToViewportPoint(world);
    return {v.x * ScreenWidth(), v.y * ScreenHeight()};
}

float Camera::PixelsPerWorldUnit() const
{
    return ScreenHeight() / ViewHeight();
}

} // namespace Tindra::Host
