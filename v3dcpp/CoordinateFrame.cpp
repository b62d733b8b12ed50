#include "V3D/CoordinateFrame.h"

#include "V3D/Quat.h"
#include "V3D/Ray.h"

#include <cmath>

namespace V3D {

Ray CoordinateFrame::toWorldSpace(const Ray& r) const {
    return Ray::fromOriginAndDirection(rotation * r.origin + translation, rotation * r.direction);
}

Ray CoordinateFrame::toObjectSpace(const Ray& r) const {
    const Matrix3 rt = rotation.transpose();
    return Ray::fromOriginAndDirection(rt * (r.origin - translation), rt * r.direction);
}

void CoordinateFrame::lookAt(const Vector3& target, const Vector3& up) {
    const Vector3 offset = target - translation;
    const float distance = offset.length();
    if (distance == 0.0f)
        return;  // No direction to look along.

    Vector3 upDir = up / up.length();
    const Vector3 look = offset / distance;

    // An up vector (nearly) along the look direction, either way, gives no
    // usable plane: fall back to +X, and to +Y when that is also too close.
    if (std::fabs(look.dot(upDir)) > 0.99f) {
        upDir = Vector3::unitX();
        if (std::fabs(look.dot(upDir)) > 0.99f)
            upDir = Vector3::unitY();
    }

    upDir = upDir - look * look.dot(upDir);
    upDir.unitize(0.000001f);

    const Vector3 z = -look;
    Vector3 x = upDir.cross(z);
    x.unitize(0.000001f);
    const Vector3 y = z.cross(x);

    rotation.setColumn(0, x);
    rotation.setColumn(1, y);
    rotation.setColumn(2, z);
}

CoordinateFrame CoordinateFrame::lerp(const CoordinateFrame& other, float a) const {
    if (a == 1.0f)
        return other;
    if (a == 0.0f)
        return *this;

    const Quat q0 = Quat::fromRotationMatrix(rotation);
    const Quat q1 = Quat::fromRotationMatrix(other.rotation);
    CoordinateFrame result;
    result.translation = other.translation * a + translation * (1.0f - a);
    q0.slerp(q1, a, 0.05f).toRotationMatrix(result.rotation);
    return result;
}

}  // namespace V3D
