#include "physics/collision/ContactConnector.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

namespace VNT {

namespace {

// Process-wide counters of the statistics, read on the simulation thread.
std::int64_t touchingEvaluations = 0;
std::int64_t separatedEvaluations = 0;

V3D::Vector3 velocityAt(Body* body, const V3D::Vector3& point) {
    const PV& pv = body->getPV();
    return pv.velocity.linear + pv.velocity.angular.cross(point - pv.coordinateFrame.translation);
}

void applyForce(Body* body, const V3D::Vector3& force, const V3D::Vector3& point) {
    if (SimBody* s = body->getRoot()->getSimBody())
        s->accumulateForceAtPoint(force, point);
}

// Relaxes a penetration reference toward -0.01 by 0.999 per substep.
float relax(float value) { return (value + 0.01f) * 0.999f - 0.01f; }

}  // namespace

ContactConnector::ContactConnector(float stiffness, float elasticStiffness, float friction)
    : stiffness(stiffness), friction(friction), elasticStiffness(elasticStiffness) {}

bool ContactConnector::canThrottle() const {
    return geoPair.bodyA->getCanThrottle() && geoPair.bodyB->getCanThrottle();
}

float ContactConnector::readActiveRatio() {
    const std::int64_t total = touchingEvaluations + separatedEvaluations;
    const float ratio = total == 0 ? -1.0f : static_cast<float>(double(touchingEvaluations) / double(total));
    touchingEvaluations = 0;
    separatedEvaluations = 0;
    return ratio;
}

void ContactConnector::computeForce(float dt, bool throttling) {
    const GeoPair::Result g = geoPair.compute();
    const float d = g.overlap;
    if (d >= 0.0f) {
        ++separatedEvaluations;
        penetrationRef = 0.0f;
        penetrationLag = 0.0f;
        normalForce = 0.0f;
        return;
    }
    ++touchingEvaluations;
    const V3D::Vector3& n = g.normal;
    const V3D::Vector3 v = velocityAt(geoPair.bodyB, g.point) - velocityAt(geoPair.bodyA, g.point);
    const float vn = v.dot(n);
    const V3D::Vector3 vt = v - n * vn;

    tangentDisplacement += vt * dt;
    const float kt = 0.2f * stiffness;
    const float limit = kt * tangentDisplacement.length();
    if (friction * normalForce < limit && limit > 1e-8f)
        tangentDisplacement = tangentDisplacement * ((friction * normalForce) / limit);
    tangentDisplacement = tangentDisplacement - n * tangentDisplacement.dot(n);

    float lag;
    if (penetrationLag != 0.0f)
        lag = relax(penetrationLag);
    else if (penetrationRef != 0.0f)
        lag = d;
    else
        lag = 0.0f;
    penetrationLag = lag;

    const float ref = penetrationRef == 0.0f ? d : relax(penetrationRef);
    penetrationRef = ref;

    const float k = vn < 0.0f ? stiffness : elasticStiffness;
    float normal = (ref - d) * k;
    if (lag < d)
        normal = 0.0f;
    normalForce = normal;

    const V3D::Vector3 force = n * normal - tangentDisplacement * kt;
    applyForce(geoPair.bodyA, -force, g.point);
    applyForce(geoPair.bodyB, force, g.point);
}

}  // namespace VNT
