// Small math helpers of the kernel that belong to the shared math helpers;
// each is to be replaced by the named shared helper once that exists.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"

#include <cmath>
#include <utility>

namespace VNT {
namespace KernelMath {

// TODO(merge): VNT::Math::orthonormalizeIfNecessary
inline bool orthonormalizeIfNecessary(V3D::Matrix3& m) {
    if (m.isOrthonormal())
        return false;
    m.orthonormalize();
    return true;
}

// TODO(merge): VNT::Math::rotateAboutYGlobal
inline void rotateAboutYGlobal(V3D::Matrix3& m, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const V3D::Matrix3 ry(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
    m = ry * m;
}

// TODO(merge): VNT::Math::momentToWorld
inline V3D::Matrix3 momentToWorld(const V3D::Matrix3& moment, const V3D::Matrix3& r) {
    return r * moment * r.transpose();
}

// TODO(merge): VNT::Math::momentToObject
inline V3D::Matrix3 momentToObject(const V3D::Matrix3& moment, const V3D::Matrix3& r) {
    return r.transpose() * moment * r;
}

// Parallel axis: I + m (|d|² E − d dᵀ), d = p − c.
// TODO(merge): VNT::Math::moveMoment
inline V3D::Matrix3 moveMoment(const V3D::Vector3& c, const V3D::Vector3& p, const V3D::Matrix3& moment,
                               float mass) {
    const V3D::Vector3 d = p - c;
    const float d2 = d.squaredLength();
    V3D::Matrix3 shift(d2 - d.x * d.x, -d.x * d.y, -d.x * d.z,
                       -d.y * d.x, d2 - d.y * d.y, -d.y * d.z,
                       -d.z * d.x, -d.z * d.y, d2 - d.z * d.z);
    return moment + shift * mass;
}

// TODO(merge): VNT::Math::sortComponents
inline V3D::Vector3 sortComponents(const V3D::Vector3& v) {
    float a = v.x, b = v.y, c = v.z;
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    return V3D::Vector3(a, b, c);
}

}  // namespace KernelMath
}  // namespace VNT
