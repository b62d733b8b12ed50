/*
 * Works out a solid sphere's inertia and its ray hits in body space, from the radius alone.
 */
#include "physics/geometry/Ball.h"

#include "V3D/CollisionDetection.h"
#include "V3D/Sphere.h"

#include <limits>

namespace VNT {

V3D::Matrix3 Ball::getMoment(float mass) const {
    const float i = 0.4f * mass * radius * radius;
    return V3D::Matrix3::fromDiagonal(V3D::Vector3(i, i, i));
}

bool Ball::hitTest(const V3D::Ray& ray, V3D::Vector3& point, bool& inside) const {
    // An origin exactly on the surface counts as inside.
    inside = radius * radius >= ray.origin.squaredLength();
    const float time = V3D::CollisionDetection::movingPointFixedSphere(
        ray.origin, ray.direction, V3D::Sphere(V3D::Vector3(), radius), point, V3D::CollisionDetection::ignoreNormal());
    // Infinity is the sweep's answer for a miss.
    return time != std::numeric_limits<float>::infinity();
}

}  // namespace VNT
