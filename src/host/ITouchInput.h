#pragma once
// The receiver of touches on a collider (BoxCollider::Receiver): cards and piles. The touch input calls it
// in the per-frame component phase; positions are world positions.
#include "host/Math.h"

#include <functional>

namespace Tindra::Host {

class ITouchInput
{
  public:
    virtual ~ITouchInput() = default;
    virtual void OnTouchDown(Vec3 position) = 0;
    // offset: the position minus where the touch began. onDragOverBoard ends the touch as if it were lifted.
    virtual void OnTouchDrag(Vec3 position, Vec3 offset, std::function<void()> onDragOverBoard) = 0;
    virtual void OnTouchUp(Vec3 position) = 0;
};

} // namespace Tindra::Host
