/*
 * Converts between face ids and axis vectors and turns vectors from a face's orientation into a
 * common one. The conversions depend on the numbering, where 0 to 2 are the positive X, Y and Z
 * faces and 3 to 5 their opposites in the same order.
 */
#include "V3D/NormalId.h"

namespace VNT {

V3D::Vector3 unitVectorOf(NormalId face) {
    V3D::Vector3 v(0.0f, 0.0f, 0.0f);
    // The remainder picks the axis and the upper half the sign: id 4 sets component 1 to -1.
    v[static_cast<int>(face) % 3] = static_cast<int>(face) > 2 ? -1.0f : 1.0f;
    return v;
}

const V3D::Vector3& normalIdToVector3(NormalId face) {
    static const V3D::Vector3 posX = unitVectorOf(FaceRight);
    static const V3D::Vector3 posY = unitVectorOf(FaceTop);
    static const V3D::Vector3 posZ = unitVectorOf(FaceBack);
    static const V3D::Vector3 negX(-1.0f, 0.0f, 0.0f);
    static const V3D::Vector3 negY(0.0f, -1.0f, 0.0f);
    static const V3D::Vector3 negZ(0.0f, 0.0f, -1.0f);
    static const V3D::Vector3 none(0.0f, 0.0f, 0.0f);
    switch (face) {
    case FaceRight: return posX;
    case FaceTop: return posY;
    case FaceBack: return posZ;
    case FaceLeft: return negX;
    case FaceBottom: return negY;
    case FaceFront: return negZ;
    default: return none;
    }
}

// Compares exactly, so a slightly rounded axis such as (0.999, 0, 0) gives FaceNone. The other
// components are not checked.
NormalId vector3ToNormalId(const V3D::Vector3& v) {
    if (v.x == 1.0f)
        return FaceRight;
    if (v.y == 1.0f)
        return FaceTop;
    if (v.z == 1.0f)
        return FaceBack;
    if (v.x == -1.0f)
        return FaceLeft;
    if (v.y == -1.0f)
        return FaceBottom;
    if (v.z == -1.0f)
        return FaceFront;
    return FaceNone;
}

// Valid for the six real faces only: 1 becomes 4, and 4 becomes 7 % 6 = 1.
NormalId normalIdOpposite(NormalId face) { return static_cast<NormalId>((static_cast<int>(face) + 3) % 6); }

NormalId normalIdOfZAxis(const V3D::Matrix3& rotation) { return vector3ToNormalId(rotation.getColumn(2)); }

// Each case is a rotation that brings the face's outward normal to +Z; for FaceLeft, (-1, 0, 0)
// becomes (0, 0, 1). An unknown face gives +X whatever v is.
V3D::Vector3 normalIdUnrotate(const V3D::Vector3& v, NormalId face) {
    switch (face) {
    case FaceRight: return V3D::Vector3(-v.z, v.y, v.x);
    case FaceTop: return V3D::Vector3(-v.x, v.z, v.y);
    case FaceBack: return v;
    case FaceLeft: return V3D::Vector3(v.z, v.y, -v.x);
    case FaceBottom: return V3D::Vector3(v.x, v.z, -v.y);
    case FaceFront: return V3D::Vector3(-v.x, v.y, -v.z);
    default: return V3D::Vector3(1.0f, 0.0f, 0.0f);
    }
}

}  // namespace VNT
