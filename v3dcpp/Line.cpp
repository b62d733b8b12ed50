/*
 * Builds lines with a normalized direction and intersects them with planes.
 */
#include "V3D/Line.h"

#include "V3D/Plane.h"

namespace V3D {

Line Line::fromPointAndDirection(const Vector3& point, const Vector3& direction) {
    Line l;
    l.point = point;
    l.direction = direction.direction();
    return l;
}

Vector3 Line::intersection(const Plane& plane) const {
    Vector3 n;
    float d;
    plane.getEquation(n, d);
    const float s = direction.dot(n);
    // A line parallel to the plane, even one lying in it, has no single crossing and yields
    // infinity.
    if (s == 0.0f)
        return Vector3::inf();
    const float t = -(n.dot(point) + d) / s;
    return point + direction * t;
}

}  // namespace V3D
