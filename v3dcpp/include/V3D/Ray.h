// Half line from an origin along a direction that need not be of unit length.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class Ray {
public:
    Vector3 origin;
    Vector3 direction;

    Ray() {}
    virtual ~Ray() {}

    // Both stored unchanged.
    static Ray fromOriginAndDirection(const Vector3& origin, const Vector3& direction) {
        Ray r;
        r.origin = origin;
        r.direction = direction;
        return r;
    }
};

}  // namespace V3D
