// The force element of a touching contact: a penalty spring along the
// contact normal that relaxes toward a rest penetration of 0.01, a softer
// spring while the bodies separate (elasticity), and a spring-and-slider
// friction force limited by the previous normal force.
#pragma once

#include "physics/collision/GeoPair.h"
#include "physics/kernel/Connector.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

class ContactConnector : public Connector {
public:
    ContactConnector(float stiffness, float elasticStiffness, float friction);

    void computeForce(float dt, bool throttling) override;
    // True when both bodies may be throttled.
    bool canThrottle() const override;
    Body* getBody(std::int32_t i) const override { return i ? geoPair.bodyB : geoPair.bodyA; }

    // The share of connector evaluations since the last read that found the
    // bodies touching ("percentConnectorsActive"), or -1 when there were
    // none; reading starts a new count.
    static float readActiveRatio();

    GeoPair geoPair;
    float stiffness;
    float friction;
    float elasticStiffness;
    float penetrationRef = 0.0f;
    float penetrationLag = 0.0f;
    float normalForce = 0.0f;
    V3D::Vector3 tangentDisplacement;
};

}  // namespace VNT
