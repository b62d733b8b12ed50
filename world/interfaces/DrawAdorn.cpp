#include "world/interfaces/DrawAdorn.h"

#include "V3D/Math.h"
#include "world/interfaces/Adorn.h"

namespace VNT {
namespace DrawAdorn {

void faceCylinder(Adorn* adorn, const V3D::CoordinateFrame& frame, NormalId face, float length, float radius,
                  const V3D::Color3& color) {
    // The Right face's rotation takes z onto x, so its transpose takes the
    // cylinder's x axis onto z, which the face's rotation takes onto the
    // face's normal.
    const V3D::Matrix3 turn = normalIdToMatrix3(face) * normalIdToMatrix3(FaceRight).transpose();
    adorn->setObjectToWorldMatrix(V3D::CoordinateFrame(frame.rotation * turn, frame.translation));
    adorn->cylinderAlongX(radius, length, V3D::Color4(color.r, color.g, color.b, 1.0f));
}

}  // namespace DrawAdorn
}  // namespace VNT
