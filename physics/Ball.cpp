/*
 * Gives a solid ball centred on its own origin its moment of inertia, 2/5 m r² about each axis,
 * and its ray test, which solves a t² + b t + c = 0 along the ray.
 */
#include "physics/Ball.h"

#include <cmath>
#include <limits>

namespace VNT {

V3D::Matrix3 Ball::getMoment(float mass) const {
    const float i = 0.4f * mass * radius * radius;
    return V3D::Matrix3::fromDiagonal(V3D::Vector3(i, i, i));
}

bool Ball::hitTest(const V3D::Ray& ray, V3D::Vector3& point, bool& inside) const {
    const V3D::Vector3& o = ray.origin;
    const V3D::Vector3& d = ray.direction;
    const float r2 = radius * radius;
    inside = r2 >= o.squaredLength();
    // First time t ≥ 0 at which o + t d lies on the sphere.
    const float a = d.squaredLength();
    const float b = 2.0f * o.dot(d);
    const float c = o.squaredLength() - r2;
    float t = std::numeric_limits<float>::infinity();
    if (a > 0.0f) {
        const float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f) {
            const float s = std::sqrt(disc);
            // Radius 1, origin (0, 0, 3) and direction (0, 0, -1) give a = 1, b = -6, c = 8, so t0
            // = 2 and the hit is (0, 0, 1). From inside, t0 is negative and t1 is the exit.
            const float t0 = (-b - s) / (2.0f * a);
            const float t1 = (-b + s) / (2.0f * a);
            if (t0 >= 0.0f)
                t = t0;
            else if (t1 >= 0.0f)
                t = t1;
        }
    }
    if (t == std::numeric_limits<float>::infinity())
        return false;
    point = o + d * t;
    return true;
}

}  // namespace VNT
