// Infinite line through a point along a unit direction.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class Plane;

class Line {
public:
    Vector3 point;
    // Unit length.
    Vector3 direction;

    Line() {}
    virtual ~Line() {}

    // The direction is normalised without a zero check.
    static Line fromPointAndDirection(const Vector3& point, const Vector3& direction);

    // Where the line meets the plane; Vector3::inf() when the line is
    // parallel to it, even when it lies in the plane.
    Vector3 intersection(const Plane& plane) const;
};

}  // namespace V3D
