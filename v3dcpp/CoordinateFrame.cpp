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

    // Looking (nearly) along the up vector: +X serves as up instead, and +Y
    // when the look is also along +X.
    if (look.dot(upDir) > 0.99f) {
        upDir = Vector3::unitX();
        if (look.dot(upDir) > 0.99f)
            upDir = Vector3::unitY();
    }

    Vector3 projected = upDir - look * look.dot(upDir);
    if (projected.unitize(0.000001f) == 0.0f) {
        // Looking exactly against the up vector leaves no up direction at
        // all; only then the same fall-back (either way along +X) applies,
        // so that no column becomes zero.
        upDir = std::fabs(look.dot(Vector3::unitX())) > 0.99f ? Vector3::unitY() : Vector3::unitX();
        projected = upDir - look * look.dot(upDir);
        projected.unitize(0.000001f);
    }
    upDir = projected;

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
