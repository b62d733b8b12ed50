// Combined mass, centre of mass and moment of a root body and its tree,
// recomputed lazily when flagged dirty.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"

namespace VNT {

class Body;

class MassProperties {
public:
    explicit MassProperties(Body* body) : body(body) {}

    float getMass();
    const V3D::Vector3& getCenterOfMass();
    const V3D::Matrix3& getMoment();

    Body* body;
    bool dirty = true;
    V3D::Vector3 centerOfMass;
    float mass = 0.0f;
    V3D::Matrix3 moment;

private:
    void recompute();
};

}  // namespace VNT
