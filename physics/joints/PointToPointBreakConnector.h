// A spring between two kernel points that breaks for good once the sum of
// the absolute components of its force passes the break force.
#pragma once

#include "physics/kernel/Connector.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

class Point;

class PointToPointBreakConnector : public Connector {
public:
    PointToPointBreakConnector(Point* pointA, Point* pointB, float stiffness, float breakForce);

    void computeForce(float dt, bool throttling) override;
    bool isBroken() const override { return broken; }
    Body* getBody(std::int32_t i) const override;
    float potentialEnergy() const override;

    Point* pointA;
    Point* pointB;
    float stiffness;
    float breakForce;
    bool broken = false;

protected:
    // Whether the force of this substep breaks the spring.
    virtual bool breaksUnder(const V3D::Vector3& force) const;
};

}  // namespace VNT
