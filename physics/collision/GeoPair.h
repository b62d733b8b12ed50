// The geometric record of a contact connector: which features of two bodies
// touch, and how to measure the contact normal, the signed overlap and the
// contact point from the bodies' current frames.
#pragma once

#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

class Body;

class GeoPair {
public:
    enum Kind {
        BALL_BALL = 0,
        BALL_CORNER = 1,
        BALL_EDGE = 2,
        BALL_FACE = 3,
        CORNER_FACE = 4,
        EDGE_EDGE_PLANE = 5,  // an edge against an edge, measured along a face normal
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

    Result compute() const;

    // The unit vector of body axis index i (NormalId form: axis i mod 3,
    // negative for i >= 3) in world space.
    static V3D::Vector3 axisOf(const Body* body, std::int32_t i);
    // Normalises v when longer than 1e-6; otherwise leaves it and answers 0.
    static float normalize(V3D::Vector3& v);

    std::int32_t kind = BALL_BALL;
    const V3D::Vector3* pointA = nullptr;
    const V3D::Vector3* pointB = nullptr;
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    Param paramA{0.0f};
    Param paramB{0.0f};
    std::int32_t paramC = 0;
};

}  // namespace VNT
