// Segment from origin to origin + direction.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class LineSegment {
public:
    Vector3 origin;
    // From the first end to the second.
    Vector3 direction;

    LineSegment() {}
    virtual ~LineSegment() {}

    static LineSegment fromTwoPoints(const Vector3& a, const Vector3& b) {
        LineSegment s;
        s.origin = a;
        s.direction = b - a;
        return s;
    }

    // i == 1 gives the second end; any other i the first.
    Vector3 endPoint(int i) const { return i == 1 ? origin + direction : origin; }
    // The same as endPoint.
    Vector3 point(int i) const { return endPoint(i); }

    // The point of the segment nearest to p; a point as far from both ends
    // beyond the segment gets the second end. A zero-length segment gives
    // Vector3::inf().
    Vector3 closestPoint(const Vector3& p) const;
};

}  // namespace V3D
