/*
 * Fills a contact record for one kind of feature pair, assigning every member so that a reused
 * record keeps nothing of its former kind; GeoPair::compute then picks its formula by that kind.
 */
#include "physics/collision/GeoPair.h"

#include "physics/kernel/Body.h"

namespace VNT {

void GeoPair::setBallBall(Body* a, Body* b, float radiusA, float radiusSum) {
    kind = BALL_BALL;
    bodyA = a;
    bodyB = b;
    pointA = pointB = nullptr;
    paramA.radius = radiusA;
    // compute subtracts this from the centre distance: a sum of 3 at distance 2.5 gives an overlap
    // of -0.5.
    paramB.radius = radiusSum;
    paramC = 0;
}

void GeoPair::setBallBlock(std::int32_t k, Body* ball, Body* block, const V3D::Vector3* point, float radius,
                           std::int32_t featureIndex) {
    kind = k;
    bodyA = ball;
    bodyB = block;
    pointA = nullptr;
    pointB = point;
    paramA.radius = radius;
    paramB.index = featureIndex;
    paramC = 0;
}

void GeoPair::setCornerFace(Body* a, Body* b, const V3D::Vector3* corner, const V3D::Vector3* onFace, std::int32_t face,
                            std::int32_t slot) {
    kind = CORNER_FACE;
    bodyA = a;
    bodyB = b;
    // Only the addresses are kept, so both points must outlive the record.
    pointA = corner;
    pointB = onFace;
    paramA.index = 0;
    paramB.index = face;
    paramC = slot;
}

void GeoPair::setEdgeEdge(std::int32_t k, Body* a, Body* b, const V3D::Vector3* edgeA, const V3D::Vector3* edgeB,
                          std::int32_t axisA, std::int32_t axisB, std::int32_t face) {
    kind = k;
    bodyA = a;
    bodyB = b;
    pointA = edgeA;
    pointB = edgeB;
    paramA.index = axisA;
    paramB.index = axisB;
    // Read as a face by EDGE_EDGE_PLANE alone.
    paramC = face;
}

}  // namespace VNT
