// Box kept as its eight corners, with the corners of each face by NormalId.
#pragma once

#include "V3D/Vector3.h"

namespace VNT {

class IndexBox {
public:
    // Corner i takes x from first when (i & 4) != 0, y when (i & 2) != 0 and
    // z when (i & 1) != 0, otherwise from second: corner 0 is second and
    // corner 7 is first.
    V3D::Vector3 corners[8];

    IndexBox(const V3D::Vector3& first, const V3D::Vector3& second);
    virtual ~IndexBox() {}

    // The four corners of face 0..5 (+X, +Y, +Z, -X, -Y, -Z when second is
    // the high corner). Throws std::out_of_range for any other face.
    void getFaceCorners(int face, V3D::Vector3& c0, V3D::Vector3& c1, V3D::Vector3& c2, V3D::Vector3& c3) const;
};

}  // namespace VNT
