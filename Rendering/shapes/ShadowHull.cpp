/*
 * Appends a box's corners and indices to the caller's arrays, keeping what they already hold.
 */
#include "Rendering/shapes/ShadowHull.h"

namespace VNT::ViewNew {

void buildShadowHull(const V3D::Vector3& e, std::vector<V3D::Vector3>& positions, std::vector<std::uint16_t>& indices) {
    // Corner bits 4, 2 and 1 select +x, +y and +z, so 5 is (+x, -y, +z).
    static const std::uint16_t triangles[36] = {7, 5, 4, 7, 4, 6, 2, 0, 1, 2, 1, 3, 7, 6, 2, 7, 2, 3,
                                                1, 0, 4, 1, 4, 5, 3, 1, 5, 3, 5, 7, 6, 4, 0, 6, 0, 2};
    // Offsets the indices past earlier positions; the sums must fit in 16 bits.
    const std::uint16_t base = std::uint16_t(positions.size());
    positions.reserve(positions.size() + 8);
    indices.reserve(indices.size() + 36);
    for (int corner = 0; corner < 8; ++corner)
        positions.emplace_back((corner & 4) ? e.x : -e.x, (corner & 2) ? e.y : -e.y, (corner & 1) ? e.z : -e.z);
    for (std::uint16_t k : triangles)
        indices.push_back(std::uint16_t(base + k));
}

}  // namespace VNT::ViewNew
