// Faces of a box and the six signed axis directions.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

enum NormalId : std::int32_t {
    FaceRight = 0,   // +X
    FaceTop = 1,     // +Y
    FaceBack = 2,    // +Z
    FaceLeft = 3,    // -X
    FaceBottom = 4,  // -Y
    FaceFront = 5,   // -Z
    FaceNone = 6     // no face or axis
};

// The outward unit vector of a face; the zero vector for any value outside
// 0..5.
const V3D::Vector3& normalIdToVector3(NormalId face);
// The axis vector of a face built from its number: component face mod 3 is
// -1 for a face above 2 and +1 otherwise, the others 0.
V3D::Vector3 unitVectorOf(NormalId face);

// The face whose unit vector v equals exactly, tested in the order x == 1,
// y == 1, z == 1, x == -1, y == -1, z == -1 (only the tested component is
// looked at); FaceNone when none does.
NormalId vector3ToNormalId(const V3D::Vector3& v);

// (face + 3) mod 6.
NormalId normalIdOpposite(NormalId face);
// The face that column 2 (the Z axis) of the rotation names exactly.
NormalId normalIdOfZAxis(const V3D::Matrix3& rotation);
// The inverse of normalIdRotate (which takes +Z onto the face's normal);
// (1, 0, 0) for a value that is no face.
V3D::Vector3 normalIdUnrotate(const V3D::Vector3& v, NormalId face);

}  // namespace VNT
