#pragma once

#include "V3D/Vector3.h"

#include <string>

namespace V3D {

class Sphere {
public:
    Vector3 center;
    float radius;

    Sphere() : radius(0.0f) {}
    Sphere(const Vector3& center, float radius) : center(center), radius(radius) {}
    virtual ~Sphere() {}

    // "Sphere(<x, y, z>, r)" with %g numbers.
    virtual std::string toString() const;
};

}  // namespace V3D
