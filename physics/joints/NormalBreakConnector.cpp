/*
 * Tests only the part of the spring force that lies along one face normal of the first body.
 */
#include "physics/joints/NormalBreakConnector.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/Point.h"

namespace VNT {

NormalBreakConnector::NormalBreakConnector(Point* pointA, Point* pointB, float stiffness, float breakForce,
                                           std::int32_t normalId)
    : PointToPointBreakConnector(pointA, pointB, stiffness, breakForce), normalId(normalId) {}

bool NormalBreakConnector::breaksUnder(const V3D::Vector3& f) const {
    const int face = normalId >= 0 && normalId < 6 ? normalId : 0;
    V3D::Vector3 n = pointA->body->getCoordinateFrame().rotation.getColumn(face % 3);
    if (face > 2)
        n = -n;
    // f acts on pointB, so under tension it points against n: stiffness 100 and a gap of 0.2 along
    // n give 20 here.
    return -n.dot(f) > breakForce;
}

}  // namespace VNT
