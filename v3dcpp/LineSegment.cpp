/*
 * Finds the point of a segment nearest to p, where direction spans the whole segment and is not
 * normalized.
 */
#include "V3D/LineSegment.h"

namespace V3D {

Vector3 LineSegment::closestPoint(const Vector3& p) const {
    const Vector3 v = p - origin;
    const float e = v.dot(direction);
    const float dd = direction.dot(direction);
    if (e >= 0.0f && e <= dd)
        return origin + (direction * e) / dd;
    // Beyond the ends, the nearer endpoint wins.
    if ((v - direction).squaredLength() > v.squaredLength())
        return origin;
    return origin + direction;
}

}  // namespace V3D
