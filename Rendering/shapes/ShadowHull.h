// The simple shadow caster of a box: its eight corners and twelve outward
// triangles, used by the scene-graph stencil shadows.
#pragma once

#include "V3D/Vector3.h"

#include <cstdint>
#include <vector>

namespace VNT::ViewNew {

// Appends the corners (x, y, z each -e or +e of its axis, x slowest, -
// before +) and the triangles' 16-bit indices.
void buildShadowHull(const V3D::Vector3& halfExtents, std::vector<V3D::Vector3>& positions,
                     std::vector<std::uint16_t>& indices);

}  // namespace VNT::ViewNew
