#pragma once
// Orthographic camera: OrthographicSize is half the view height in world units; the width follows the
// screen's aspect. Screen pixels have their origin at the bottom-left, like world y going up.
#include "host/Math.h"

namespace Tindra::Host {

class Node;

class Camera
{
public:
    static Camera& Main(); // the one camera of the table

    float OrthographicSize = 5.f;
    Vec3 Position{0, 0, -10};
    Color Background{0.05f, 0.3f, 0.15f, 1};

    float Aspect() const;          // screen width / height
    float ViewWidth() const;       // world units
    float ViewHeight() const { return 2 * OrthographicSize; }
    Vec3 ScreenToWorldPoint(Vec2 pixels) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec2 WorldToViewportPoint(Vec3 world) const; // 0..1 across the view
    Vec3 ViewportToWorldPoint(Vec2 viewport) const;
    float PixelsPerWorldUnit() const;
};

} // namespace Tindra::Host
