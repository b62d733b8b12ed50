#include "physics/collision/GeoPair.h"

#include "physics/kernel/Body.h"

#include <gtest/gtest.h>

#include <string>

namespace geo_pair_test {

using namespace VNT;

namespace {

// One record between a first body at the origin (unturned) and a second body
// at `at`, turned by `turn`; the expected normal, overlap and contact point.
struct Case {
    const char* name;
    std::int32_t kind;
    V3D::Vector3 at;
    V3D::Matrix3 turn;
    V3D::Vector3 pointA, pointB;  // in the first and second body's frames
    float radiusA, radiusSum;     // ball kinds
    std::int32_t indexA, indexB, indexC;
    V3D::Vector3 normal;
    float overlap;
    V3D::Vector3 point;
};

void expectNear(const V3D::Vector3& got, const V3D::Vector3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

}  // namespace

TEST(GeoPair, EveryKindMeasuresNormalOverlapAndPoint) {
    const V3D::Matrix3 I = V3D::Matrix3::identity();
    // A quarter turn about z: the second body's x axis points along world +y.
    const V3D::Matrix3 quarterZ = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 1.5707963f);
    const V3D::Matrix3 eighthZ = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.78539816f);
    const float s = 0.70710678f;
    const V3D::Vector3 O;
    const Case cases[] = {
        {"balls 0.5 deep", GeoPair::BALL_BALL, V3D::Vector3(1.5f, 0, 0), I, O, O, 1.0f, 2.0f, 0, 0, 0,
         V3D::Vector3(1, 0, 0), -0.5f, V3D::Vector3(1, 0, 0)},
        // Coincident centres: the normal stays zero and its length counts 0.
        {"balls on one centre", GeoPair::BALL_BALL, O, I, O, O, 1.0f, 2.0f, 0, 0, 0, O, -2.0f, O},
        {"ball on a corner", GeoPair::BALL_CORNER, V3D::Vector3(1.5f, 0.5f, 0), I, O, V3D::Vector3(-1, -0.5f, 0), 1.0f,
         0, 0, 0, 0, V3D::Vector3(1, 0, 0), -0.5f, V3D::Vector3(0.5f, 0, 0)},
        {"ball on an edge along z", GeoPair::BALL_EDGE, V3D::Vector3(2, 2, 0), I, O, V3D::Vector3(-1.5f, -1.5f, 1),
         1.0f, 0, 0, 2, 0, V3D::Vector3(s, s, 0), s - 1.0f, V3D::Vector3(0.5f, 0.5f, 0)},
        {"ball on a bottom face", GeoPair::BALL_FACE, V3D::Vector3(0, 1.8f, 0), I, O, V3D::Vector3(1, -1, 1), 1.0f, 0,
         0, 4, 0, V3D::Vector3(0, 1, 0), -0.2f, V3D::Vector3(0, 0.8f, 0)},
        // The turned body's -x face looks down: its outward normal is world -y.
        {"ball on a turned face", GeoPair::BALL_FACE, V3D::Vector3(0, 1.8f, 0), quarterZ, O, V3D::Vector3(-1, 0, 0),
         1.0f, 0, 0, 3, 0, V3D::Vector3(0, 1, 0), -0.2f, V3D::Vector3(0, 0.8f, 0)},
        {"corner under a face", GeoPair::CORNER_FACE, V3D::Vector3(0, 2.9f, 0), I, V3D::Vector3(1, 1, 1),
         V3D::Vector3(1, -2, 1), 0, 0, 0, 4, 0, V3D::Vector3(0, 1, 0), -0.1f, V3D::Vector3(1, 1, 1)},
        {"corner clear of a face", GeoPair::CORNER_FACE, V3D::Vector3(0, 3.1f, 0), I, V3D::Vector3(1, 1, 1),
         V3D::Vector3(1, -2, 1), 0, 0, 0, 4, 0, V3D::Vector3(0, 1, 0), 0.1f, V3D::Vector3(1, 1, 1)},
        {"crossing edges along a face normal", GeoPair::EDGE_EDGE_PLANE, V3D::Vector3(0, 2, 0), I,
         V3D::Vector3(-1, 1, 0), V3D::Vector3(0.5f, -1.1f, -1), 0, 0, 0, 2, 4, V3D::Vector3(0, 1, 0), -0.1f,
         V3D::Vector3(0.5f, 1, 0)},
        // The point along the first edge is limited to 6 from its corner.
        {"crossing far along the edge", GeoPair::EDGE_EDGE_PLANE, V3D::Vector3(0, 2, 0), I, V3D::Vector3(-1, 1, 0),
         V3D::Vector3(10, -1.1f, -1), 0, 0, 0, 2, 4, V3D::Vector3(0, 1, 0), -0.1f, V3D::Vector3(5, 1, 0)},
        // A negative axis index turns the edge round, and t with it.
        {"crossing on a reversed edge", GeoPair::EDGE_EDGE_PLANE, V3D::Vector3(0, 2, 0), I, V3D::Vector3(-1, 1, 0),
         V3D::Vector3(0.5f, -1.1f, -1), 0, 0, 3, 2, 4, V3D::Vector3(0, 1, 0), -0.1f, V3D::Vector3(0.5f, 1, 0)},
        // The face of a body turned 45 degrees about z, against an edge along
        // x that is not parallel to it: the depth is taken along the face
        // normal (-s, s, 0), the push along the edges' common perpendicular.
        {"crossing an edge that leaves the face", GeoPair::EDGE_EDGE_PLANE, V3D::Vector3(1 - s, s - 0.1f, 0), eighthZ,
         O, V3D::Vector3(0, -1, 0), 0, 0, 0, 2, 4, V3D::Vector3(0, 1, 0), -0.1f * s, V3D::Vector3(1, 0, 0)},
        {"parallel edges along a face normal", GeoPair::EDGE_EDGE_PLANE, V3D::Vector3(0, 2, 0), I,
         V3D::Vector3(-1, 1, 0), V3D::Vector3(0.5f, -1.1f, -1), 0, 0, 0, 0, 4, V3D::Vector3(0, 1, 0), 0.0f,
         V3D::Vector3(-1, 1, 0)},
        {"skew edges", GeoPair::EDGE_EDGE, V3D::Vector3(2, -0.1f, 3), I, O, O, 0, 0, 0, 2, 0, V3D::Vector3(0, 1, 0),
         -0.1f, V3D::Vector3(2, -0.05f, 0)},
        {"parallel edges", GeoPair::EDGE_EDGE, V3D::Vector3(2, -0.1f, 3), I, V3D::Vector3(0, 0, 1), O, 0, 0, 0, 3, 0,
         V3D::Vector3(1, 0, 0), 0.0f, V3D::Vector3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        Body a, b;
        b.setCoordinateFrame(V3D::CoordinateFrame(c.turn, c.at));
        GeoPair g;
        switch (c.kind) {
        case GeoPair::BALL_BALL: g.setBallBall(&a, &b, c.radiusA, c.radiusSum); break;
        case GeoPair::BALL_CORNER:
        case GeoPair::BALL_EDGE:
        case GeoPair::BALL_FACE: g.setBallBlock(c.kind, &a, &b, &c.pointB, c.radiusA, c.indexB); break;
        case GeoPair::CORNER_FACE: g.setCornerFace(&a, &b, &c.pointA, &c.pointB, c.indexB, 0); break;
        default: g.setEdgeEdge(c.kind, &a, &b, &c.pointA, &c.pointB, c.indexA, c.indexB, c.indexC); break;
        }
        const GeoPair::Result r = g.compute();
        expectNear(r.normal, c.normal, std::string(c.name) + ": normal");
        EXPECT_NEAR(r.overlap, c.overlap, 1e-5f) << c.name;
        expectNear(r.point, c.point, std::string(c.name) + ": point");
    }
}

}  // namespace geo_pair_test
