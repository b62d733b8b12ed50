// Every point within radius of the segment from point1 to point2.
#pragma once

#include "V3D/Vector3.h"

namespace V3D {

class Capsule {
public:
    Capsule() : radius_(0.0f) {}
    Capsule(const Vector3& point1, const Vector3& point2, float radius)
        : point1_(point1), point2_(point2), radius_(radius) {}

    const Vector3& point1() const { return point1_; }
    const Vector3& point2() const { return point2_; }
    float radius() const { return radius_; }

private:
    Vector3 point1_;
    Vector3 point2_;
    float radius_;
};

}  // namespace V3D
