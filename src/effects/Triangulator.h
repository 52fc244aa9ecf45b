#pragma once
// Triangulates a simple polygon (no self-crossing, either winding) by ear clipping. Quadratic in the
// number of points, which is nothing for the emblem's few dozen.
#include "host/Math.h"

#include <vector>

namespace Tindra::Klondike {

class Triangulator
{
  public:
    // Triangles as index triples into `points`, counter-clockwise. Fewer than three points give none; a
    // polygon that is not simple still gives triangles covering it as well as it can, never a hang.
    std::vector<int> Triangulate(const std::vector<Host::Vec2>& points) const;
};

} // namespace Tindra::Klondike
