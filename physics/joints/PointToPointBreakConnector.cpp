/*
 * Pulls two points together with equal and opposite forces in proportion to their distance, until
 * the break test latches broken and later calls add nothing.
 */
#include "physics/joints/PointToPointBreakConnector.h"

#include "physics/kernel/Point.h"

#include <cmath>

namespace VNT {

PointToPointBreakConnector::PointToPointBreakConnector(Point* pointA, Point* pointB, float stiffness, float breakForce)
    : pointA(pointA), pointB(pointB), stiffness(stiffness), breakForce(breakForce) {}

bool PointToPointBreakConnector::breaksUnder(const V3D::Vector3& f) const {
    // The sum is never less than the vector's length: (3, -4, 0) counts as 7, not 5.
    return std::fabs(f.x) + std::fabs(f.y) + std::fabs(f.z) > breakForce;
}

void PointToPointBreakConnector::computeForce(float dt, bool throttling) {
    if (broken)
        return;
    // This is the force on pointB, directed at pointA; breaksUnder overrides rely on that sign.
    const V3D::Vector3 f = (pointB->worldPosition - pointA->worldPosition) * -stiffness;
    if (breaksUnder(f))
        broken = true;
    // The force of the breaking substep still acts.
    pointB->force += f;
    pointA->force -= f;
}

Body* PointToPointBreakConnector::getBody(std::int32_t i) const { return i ? pointB->body : pointA->body; }

float PointToPointBreakConnector::potentialEnergy() const {
    const V3D::Vector3 d = pointB->worldPosition - pointA->worldPosition;
    return 0.5f * stiffness * d.dot(d);
}

}  // namespace VNT
