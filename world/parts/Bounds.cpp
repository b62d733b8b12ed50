/*
 * Builds and combines axis-aligned boxes. A union is gathered by starting from the empty box and
 * merging others into it, while a part's world box comes from its size carried through its frame.
 */
#include "world/parts/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VNT {
namespace Bounds {

V3D::AABox empty() {
    const float inf = std::numeric_limits<float>::infinity();
    return V3D::AABox(V3D::Vector3(inf, inf, inf), V3D::Vector3(-inf, -inf, -inf));
}

bool isEmpty(const V3D::AABox& box) {
    // The test is strict, so a flat box or a single point is not empty.
    return box.low().x > box.high().x || box.low().y > box.high().y || box.low().z > box.high().z;
}

V3D::AABox merge(const V3D::AABox& a, const V3D::AABox& b) {
    return V3D::AABox(
        V3D::Vector3(std::min(a.low().x, b.low().x), std::min(a.low().y, b.low().y), std::min(a.low().z, b.low().z)),
        V3D::Vector3(std::max(a.high().x, b.high().x), std::max(a.high().y, b.high().y),
                     std::max(a.high().z, b.high().z)));
}

V3D::AABox ofSize(const V3D::Vector3& size) { return V3D::AABox(size * -0.5f, size * 0.5f); }

// Each world half-extent sums the box's half-extents weighted by the absolute rotation row: a
// 4x1x2 box turned a quarter about y becomes 2x1x4. The empty box must not come here, since its
// centre is NaN.
V3D::AABox transformed(const V3D::CoordinateFrame& frame, const V3D::AABox& box) {
    const V3D::Vector3 c = frame.pointToWorldSpace(center(box));
    const V3D::Vector3 h = (box.high() - box.low()) * 0.5f;
    V3D::Vector3 half;
    for (int i = 0; i < 3; ++i)
        half[i] = std::fabs(frame.rotation[i][0]) * h.x + std::fabs(frame.rotation[i][1]) * h.y +
                  std::fabs(frame.rotation[i][2]) * h.z;
    return V3D::AABox(c - half, c + half);
}

}  // namespace Bounds
}  // namespace VNT
