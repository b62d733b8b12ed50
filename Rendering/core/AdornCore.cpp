#include "Rendering/core/AdornCore.h"

namespace VNT {

namespace {

const AdornCore::BoxFace unitFaces[AdornCore::kBoxFaces] = {
    {{1, 0, 0}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {{0, 1, 0}, {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
    {{0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {{0, -1, 0}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},
    {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}},
};

}  // namespace

const AdornCore::BoxFace& AdornCore::unitBoxFace(int face) { return unitFaces[face]; }

AdornCore::BoxFace AdornCore::boxFace(const V3D::AABox& box, int face) {
    const BoxFace& unit = unitFaces[face];
    const V3D::Vector3 low = box.low(), high = box.high();
    BoxFace out;
    out.normal = unit.normal;
    for (int i = 0; i < 4; ++i) {
        const V3D::Vector3& c = unit.corners[i];
        out.corners[i] = V3D::Vector3(c.x > 0 ? high.x : low.x, c.y > 0 ? high.y : low.y, c.z > 0 ? high.z : low.z);
    }
    return out;
}

}  // namespace VNT
