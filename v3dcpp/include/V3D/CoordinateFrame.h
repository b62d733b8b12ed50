// Rigid placement: a point p of the object lies in the world at R*p + t.
// A frame looks along the negative z column of its rotation.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

namespace V3D {

class Ray;

class CoordinateFrame {
public:
    Matrix3 rotation;
    Vector3 translation;

    // Identity rotation, zero translation.
    CoordinateFrame() {}
    // Identity rotation and the given translation.
    explicit CoordinateFrame(const Vector3& translation) : translation(translation) {}
    CoordinateFrame(const Matrix3& rotation, const Vector3& translation)
        : rotation(rotation), translation(translation) {}

    // Exact comparison of the rotation and the translation.
    bool operator==(const CoordinateFrame& o) const { return translation == o.translation && rotation == o.rotation; }
    bool operator!=(const CoordinateFrame& o) const { return !(*this == o); }

    // Rotation R1*R2, translation R1*t2 + t1: o expressed in this frame's
    // space, moved to the world.
    CoordinateFrame operator*(const CoordinateFrame& o) const {
        return CoordinateFrame(rotation * o.rotation, rotation * o.translation + translation);
    }

    // Transposed rotation, translation -R^T*t.
    CoordinateFrame inverse() const {
        const Matrix3 rt = rotation.transpose();
        return CoordinateFrame(rt, -(rt * translation));
    }

    // inverse() * o.
    CoordinateFrame toObjectSpace(const CoordinateFrame& o) const { return inverse() * o; }

    Vector3 pointToWorldSpace(const Vector3& p) const { return rotation * p + translation; }
    Vector3 pointToObjectSpace(const Vector3& p) const { return rotation.transpose() * (p - translation); }
    Vector3 vectorToWorldSpace(const Vector3& v) const { return rotation * v; }
    Vector3 vectorToObjectSpace(const Vector3& v) const { return rotation.transpose() * v; }

    // (R*(x, y, z) + t*w, w).
    Vector4 toWorldSpace(const Vector4& v) const { return Vector4(rotation * v.xyz() + translation * v.w, v.w); }

    // Origin R*o + t, direction R*d (not renormalised).
    Ray toWorldSpace(const Ray& r) const;
    // Origin R^T*(o - t), direction R^T*d.
    Ray toObjectSpace(const Ray& r) const;

    Vector3 lookVector() const { return -rotation.getColumn(2); }

    // Turns the frame in place to look from its translation at target; the
    // translation does not change. A target at the frame's own position
    // leaves the rotation as it is.
    void lookAt(const Vector3& target, const Vector3& up);
    void lookAtUpY(const Vector3& target) { lookAt(target, Vector3::unitY()); }

    // Interpolates towards other: the rotation by slerp of quaternions,
    // the translation linearly; a == 0 and a == 1 give exact copies.
    CoordinateFrame lerp(const CoordinateFrame& other, float a) const;
};

}  // namespace V3D
