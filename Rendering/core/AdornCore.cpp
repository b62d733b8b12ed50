/*
 * Derives box faces and corners from one table of unit box faces. boxFace fits a face to a box by
 * the signs of its corners. boxCorner and faceCornerNumbers share one corner numbering, so a
 * caller can compute the eight corners once and pick each face's four by number.
 */
#include "Rendering/core/AdornCore.h"

namespace VNT {

namespace {

// The row is the face number and the corner order is the winding; changing either alters boxFace
// and faceCornerNumbers together.
const AdornCore::BoxFace unitFaces[AdornCore::kBoxFaces] = {
    {{1, 0, 0}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
    {{0, 1, 0}, {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
    {{0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
    {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    {{0, -1, 0}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},
    {{0, 0, -1}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}},
};

// The corner number of a unit box corner.
int cornerNumber(const V3D::Vector3& c) { return (c.x > 0 ? 1 : 0) | (c.y > 0 ? 2 : 0) | (c.z > 0 ? 4 : 0); }

struct FaceCornerTable {
    int numbers[AdornCore::kBoxFaces][4];
    FaceCornerTable() {
        for (int f = 0; f < AdornCore::kBoxFaces; ++f)
            for (int i = 0; i < 4; ++i)
                numbers[f][i] = cornerNumber(unitFaces[f].corners[i]);
    }
};

}  // namespace

const AdornCore::BoxFace& AdornCore::unitBoxFace(int face) { return unitFaces[face]; }

AdornCore::BoxFace AdornCore::boxFace(const V3D::AABox& box, int face) {
    const BoxFace& unit = unitFaces[face];
    const V3D::Vector3 low = box.low(), high = box.high();
    BoxFace out;
    // The box is axis-aligned, so its size and position leave the normal unchanged.
    out.normal = unit.normal;
    for (int i = 0; i < 4; ++i) {
        const V3D::Vector3& c = unit.corners[i];
        out.corners[i] = V3D::Vector3(c.x > 0 ? high.x : low.x, c.y > 0 ? high.y : low.y, c.z > 0 ? high.z : low.z);
    }
    return out;
}

V3D::Vector3 AdornCore::boxCorner(const V3D::CoordinateFrame& frame, const V3D::AABox& box, int k) {
    const V3D::Vector3 low = box.low(), high = box.high();
    return frame.pointToWorldSpace(
        V3D::Vector3((k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y, (k & 4) ? high.z : low.z));
}

const int* AdornCore::faceCornerNumbers(int face) {
    static const FaceCornerTable table;
    return table.numbers[face];
}

}  // namespace VNT
