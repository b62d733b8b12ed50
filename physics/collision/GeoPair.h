// The geometric record of a contact connector: which features of two bodies
// touch, and how to measure the contact normal, the signed overlap and the
// contact point from the bodies' current frames.
#pragma once

#include "physics/kernel/Body.h"
#include "V3D/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VNT {

class GeoPair {
public:
    enum Kind {
        BALL_BALL = 0,
        BALL_CORNER = 1,
        BALL_EDGE = 2,
        BALL_FACE = 3,
        CORNER_FACE = 4,
        EDGE_EDGE_PLANE = 5,  // an edge against an edge, its depth measured along a face normal
        EDGE_EDGE = 6
    };

    // A radius or an axis/face index, by kind.
    union Param {
        float radius;
        std::int32_t index;
    };

    // Unit normal n from the first body toward the second, signed overlap d
    // (negative: penetration) and world contact point p.
    struct Result {
        V3D::Vector3 normal;
        float overlap;
        V3D::Vector3 point;
    };

    void setBallBall(Body* a, Body* b, float radiusA, float radiusSum);
    // Kinds 1 to 3: a ball against a block's corner, edge (axis 0 to 2) or
    // face (NormalId); point is the feature's reference corner.
    void setBallBlock(std::int32_t kind, Body* ball, Body* block, const V3D::Vector3* point, float radius,
                      std::int32_t featureIndex);
    // Kind 4: a corner of the first body against face `face` of the second;
    // pointB lies on that face.
    void setCornerFace(Body* a, Body* b, const V3D::Vector3* corner, const V3D::Vector3* pointB, std::int32_t face,
                       std::int32_t slot);
    // Kinds 5 and 6: two edges given by reference corners and signed axis
    // indices; kind 5 also names the second body's face.
    void setEdgeEdge(std::int32_t kind, Body* a, Body* b, const V3D::Vector3* pointA, const V3D::Vector3* pointB,
                     std::int32_t axisA, std::int32_t axisB, std::int32_t face);

    // Inline: the kernel evaluates it for every contact connector in every substep.
    Result compute() const;

    // The unit vector of body axis index i (NormalId form: axis i mod 3,
    // negative for i >= 3) in world space.
    static V3D::Vector3 axisOf(const Body* body, std::int32_t i);
    // Normalises v when longer than 1e-6; otherwise leaves it and answers 0.
    static float normalize(V3D::Vector3& v);

    // The pointers first and the four-byte members after them leave no
    // padding: a contact connector then fits a smaller heap block.
    const V3D::Vector3* pointA = nullptr;
    const V3D::Vector3* pointB = nullptr;
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    std::int32_t kind = BALL_BALL;
    Param paramA{0.0f};
    Param paramB{0.0f};
    std::int32_t paramC = 0;
};

inline V3D::Vector3 GeoPair::axisOf(const Body* body, std::int32_t i) {
    const V3D::Vector3 column = body->getCoordinateFrameFast().rotation.getColumn(i % 3);
    return i < 3 ? column : -column;
}

inline float GeoPair::normalize(V3D::Vector3& v) {
    const float length = v.length();
    if (!(length > 1e-6f))
        return 0.0f;
    v = v * (1.0f / length);
    return length;
}

inline GeoPair::Result GeoPair::compute() const {
    bodyA->refreshFromParent();
    bodyB->refreshFromParent();
    const V3D::CoordinateFrame& frameA = bodyA->getCoordinateFrameFast();
    const V3D::CoordinateFrame& frameB = bodyB->getCoordinateFrameFast();
    const V3D::Vector3& cA = frameA.translation;
    Result r;
    switch (kind) {
    case BALL_BALL: {
        V3D::Vector3 n = frameB.translation - cA;
        const float length = normalize(n);
        r.normal = n;
        r.overlap = length - paramB.radius;
        r.point = cA + n * paramA.radius;
        break;
    }
    case BALL_CORNER: {
        const V3D::Vector3 v = frameB.pointToWorldSpace(*pointB);
        V3D::Vector3 n = v - cA;
        const float length = normalize(n);
        r.normal = n;
        r.overlap = length - paramA.radius;
        r.point = v;
        break;
    }
    case BALL_EDGE: {
        const V3D::Vector3 v = frameB.pointToWorldSpace(*pointB);
        const V3D::Vector3 u = axisOf(bodyB, paramB.index);
        const V3D::Vector3 toEdge = v - cA;
        const V3D::Vector3 w = toEdge - u * toEdge.dot(u);
        V3D::Vector3 n = w;
        const float length = normalize(n);
        r.normal = n;
        r.overlap = length - paramA.radius;
        r.point = cA + w;
        break;
    }
    case BALL_FACE: {
        const V3D::Vector3 m = -axisOf(bodyB, paramB.index);
        const V3D::Vector3 v = frameB.pointToWorldSpace(*pointB);
        const float h = m.dot(v - cA);
        r.normal = m;
        r.point = cA + m * h;
        r.overlap = std::fabs(h) - paramA.radius;
        break;
    }
    case CORNER_FACE: {
        const V3D::Vector3 p = frameA.pointToWorldSpace(*pointA);
        const V3D::Vector3 m = -axisOf(bodyB, paramB.index);
        r.normal = m;
        r.point = p;
        r.overlap = m.dot(frameB.pointToWorldSpace(*pointB) - p);
        break;
    }
    case EDGE_EDGE_PLANE: {
        const V3D::Vector3 u0 = axisOf(bodyA, paramA.index);
        const V3D::Vector3 u1 = axisOf(bodyB, paramB.index);
        const float c = u0.dot(u1);
        const V3D::Vector3 n = -axisOf(bodyB, paramC);
        const V3D::Vector3 a = frameA.pointToWorldSpace(*pointA);
        r.normal = n;
        if (1.0f - c * c <= 0.00001f) {
            r.point = a;
            r.overlap = 0.0f;
            break;
        }
        const V3D::Vector3 b = frameB.pointToWorldSpace(*pointB);
        const V3D::Vector3 delta = b - a;
        float t = (delta.dot(u0) - c * delta.dot(u1)) / (1.0f - c * c);
        // The crossing lies on the first edge, which runs the full size of
        // its box from pointA: a limit of 6 alone would put the crossing on a
        // longer edge (a plate's) at the wrong place, studs away from the
        // real one, and report a depth of whole studs.
        const float limit = std::max(6.0f, 2.0f * std::fabs((*pointA)[paramA.index % 3]));
        t = std::max(-limit, std::min(limit, t));
        const V3D::Vector3 p = a + u0 * t;
        r.point = p;
        r.overlap = (b - p).dot(n);
        // The depth is taken along the face normal, but as the edges move
        // the crossing slides along the first edge, which is not parallel to
        // the face: the depth then changes with motion across n, and a force
        // along n would do no work against that change. The spring would
        // store energy that motion put in without resistance and give it
        // back sideways (a falling brick thrown off another's end). The
        // depth is the edges' distance along their common perpendicular
        // times a factor of their directions alone, so the force acts along
        // that perpendicular, turned to the face normal's side.
        V3D::Vector3 m = u0.cross(u1);
        normalize(m);
        r.normal = m.dot(n) < 0.0f ? -m : m;
        break;
    }
    default: {  // EDGE_EDGE
        const V3D::Vector3 u0 = axisOf(bodyA, paramA.index);
        const V3D::Vector3 u1 = axisOf(bodyB, paramB.index);
        const float c = u0.dot(u1);
        const V3D::Vector3 a = frameA.pointToWorldSpace(*pointA);
        if (1.0f - c * c <= 1e-6f) {
            r.point = a;
            r.normal = u0;
            r.overlap = 0.0f;
            break;
        }
        const V3D::Vector3 b = frameB.pointToWorldSpace(*pointB);
        // Closest points a + s u0 and b + t u1 of the two lines.
        const V3D::Vector3 w0 = a - b;
        const float d0 = u0.dot(w0), e0 = u1.dot(w0);
        const float denom = 1.0f - c * c;
        const float s = (c * e0 - d0) / denom;
        const float t = (e0 - c * d0) / denom;
        const V3D::Vector3 p0 = a + u0 * s;
        const V3D::Vector3 p1 = b + u1 * t;
        V3D::Vector3 n = p0 - p1;
        const float length = normalize(n);
        r.point = (p0 + p1) * 0.5f;
        r.normal = n;
        r.overlap = -length;
        break;
    }
    }
    return r;
}

}  // namespace VNT
