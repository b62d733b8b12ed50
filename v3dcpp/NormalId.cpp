#include "V3D/NormalId.h"

namespace VNT {

const V3D::Vector3& normalIdToVector3(NormalId face) {
    static const V3D::Vector3 posX(1.0f, 0.0f, 0.0f);
    static const V3D::Vector3 posY(0.0f, 1.0f, 0.0f);
    static const V3D::Vector3 posZ(0.0f, 0.0f, 1.0f);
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

}  // namespace VNT
