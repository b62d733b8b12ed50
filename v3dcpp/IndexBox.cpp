/*
 * Keeps the eight corners of a box spanned by two opposite points and returns the four corners of
 * a face through an index table.
 */
#include "V3D/IndexBox.h"

#include <stdexcept>
#include <string>

namespace VNT {

namespace {

// Bits 4, 2 and 1 of a corner number pick x, y and z from first when set, else from second. The +X
// row has bit 4 clear throughout, so the labels hold when second is the larger corner.
const int faceCorners[6][4] = {
    {1, 0, 2, 3},  // +X
    {0, 1, 5, 4},  // +Y
    {0, 4, 6, 2},  // +Z
    {4, 5, 7, 6},  // -X
    {2, 6, 7, 3},  // -Y
    {1, 3, 7, 5},  // -Z
};

}  // namespace

IndexBox::IndexBox(const V3D::Vector3& first, const V3D::Vector3& second) {
    for (int i = 0; i < 8; ++i) {
        corners[i] =
            V3D::Vector3((i & 4) ? first.x : second.x, (i & 2) ? first.y : second.y, (i & 1) ? first.z : second.z);
    }
}

void IndexBox::getFaceCorners(int face, V3D::Vector3& c0, V3D::Vector3& c1, V3D::Vector3& c2, V3D::Vector3& c3) const {
    if (face < 0 || face > 5)
        throw std::out_of_range("IndexBox::getFaceCorners: no face " + std::to_string(face));
    const int* k = faceCorners[face];
    c0 = corners[k[0]];
    c1 = corners[k[1]];
    c2 = corners[k[2]];
    c3 = corners[k[3]];
}

}  // namespace VNT
