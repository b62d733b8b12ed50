/*
 * Puts single connectors through hand-placed situations, with no kernel and no stepping, and
 * checks the glue strength function by table. A connector test makes points on a body, writes
 * their world positions directly, calls computeForce and then reads forces, the broken flag or the
 * angle. The positions have to be set before that call, and a connector keeps its broken state and
 * its counted angle from one call to the next.
 */
#include "physics/joints/PointToPointBreakConnector.h"

#include "physics/joints/GlueJoint.h"
#include "physics/joints/NormalBreakConnector.h"
#include "physics/joints/RotateConnector.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Point.h"
#include "V3D/NormalId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace VNT {
namespace {

// The body is declared first so that it is built before the points that take its address and
// destroyed after them. Clearing the forces in place() lets a check see only what the next
// computeForce added.
struct Pair {
    Body body;
    Point a{&body};
    Point b{&body};
    void place(const V3D::Vector3& pa, const V3D::Vector3& pb) {
        a.worldPosition = pa;
        b.worldPosition = pb;
        a.force = b.force = V3D::Vector3();
    }
};

// With stiffness 1000 and break force 100, the diagonal row tells a sum from a length: 0.04 on
// each axis is a length of about 0.069, or a force of 69, yet the sum of 120 breaks it.
TEST(PointToPointBreakConnector, BreaksOnTheSumOfAbsoluteComponents) {
    struct Row {
        const char* name;
        V3D::Vector3 offset;
        bool breaks;
    } rows[] = {
        {"0.09 along x gives 90", V3D::Vector3(0.09f, 0, 0), false},
        {"0.04 along each axis gives 120", V3D::Vector3(0.04f, 0.04f, 0.04f), true},
        {"0.11 along -y gives 110", V3D::Vector3(0, -0.11f, 0), true},
    };
    for (const Row& row : rows) {
        Pair pair;
        PointToPointBreakConnector c(&pair.a, &pair.b, 1000.0f, 100.0f);
        pair.place(V3D::Vector3(), row.offset);
        c.computeForce(0.0f, false);
        EXPECT_EQ(row.breaks, c.isBroken()) << row.name;
        // The breaking substep's force still acts, pulling the points together.
        EXPECT_NEAR(-1000.0f * row.offset.x, pair.b.force.x, 1e-3f) << row.name;
        EXPECT_NEAR(1000.0f * row.offset.y, pair.a.force.y, 1e-3f) << row.name;
        // Once broken, it stays inert.
        pair.place(V3D::Vector3(), row.offset);
        c.computeForce(0.0f, false);
        if (row.breaks) {
            EXPECT_EQ(V3D::Vector3(), pair.b.force) << row.name;
        }
    }
}

TEST(PointToPointBreakConnector, InfiniteBreakForceNeverBreaks) {
    Pair pair;
    PointToPointBreakConnector c(&pair.a, &pair.b, 1e6f, std::numeric_limits<float>::infinity());
    pair.place(V3D::Vector3(), V3D::Vector3(100, 100, 100));
    c.computeForce(0.0f, false);
    EXPECT_FALSE(c.isBroken());
    // The squared distance is 3 × 100² = 30000, so the spring stores 1.5e10.
    EXPECT_FLOAT_EQ(0.5f * 1e6f * 30000.0f, c.potentialEnergy());
}

// FaceTop makes +y the pulling direction. Sliding by 0.5 would give 500 at this stiffness, five
// times the limit, but has no part along y; the last row pulls with only 50.
TEST(NormalBreakConnector, BreaksOnlyWhenPulledApartAlongTheFaceNormal) {
    struct Row {
        const char* name;
        V3D::Vector3 bAt;
        bool breaks;
    } rows[] = {
        {"pulled apart along +y", V3D::Vector3(0, 0.2f, 0), true},
        {"pushed together along y", V3D::Vector3(0, -0.2f, 0), false},
        {"sliding along x", V3D::Vector3(0.5f, 0, 0), false},
        {"pulled a little", V3D::Vector3(0, 0.05f, 0), false},
    };
    for (const Row& row : rows) {
        Pair pair;
        NormalBreakConnector c(&pair.a, &pair.b, 1000.0f, 100.0f, FaceTop);
        pair.place(V3D::Vector3(), row.bAt);
        c.computeForce(0.0f, false);
        EXPECT_EQ(row.breaks, c.isBroken()) << row.name;
    }
}

TEST(RotateConnector, CountsTurnsPastHalfARevolution) {
    Body body;
    Point axisA(&body), axisB(&body), leverA(&body), leverB(&body);
    axisA.worldPosition = V3D::Vector3(0, 0, 0);
    axisB.worldPosition = V3D::Vector3(0, 0, 1);
    leverA.worldPosition = V3D::Vector3(1, 0, 0);
    RotateConnector c(&axisA, &axisB, &leverA, &leverB, 10.0f, 2.0f);
    EXPECT_FLOAT_EQ(40.0f, c.torqueStiffness);
    const float pi = 3.14159265f;
    // One connector goes through these in order, each reading building on the last: 179 to -179
    // counts as 2 degrees forward, giving 181, and not as 358 back.
    const float degrees[] = {90.0f, 179.0f, -179.0f, -90.0f, 0.0f};
    const float expected[] = {90.0f, 179.0f, 181.0f, 270.0f, 360.0f};
    for (int i = 0; i < 5; ++i) {
        const float r = degrees[i] * pi / 180.0f;
        leverB.worldPosition = V3D::Vector3(std::cos(r), std::sin(r), 0);
        c.computeForce(0.0f, false);
        EXPECT_NEAR(expected[i] * pi / 180.0f, c.getAngle(), 1e-4f) << degrees[i];
    }
}

// The levers stand a quarter turn apart, about 1.571, so a setpoint of 1 moves to about 1.285. The
// flag clears itself, which makes this a one-time correction.
TEST(RotateConnector, ResyncHoldsHalfwayBetweenSetpointAndAngle) {
    Body body;
    Point axisA(&body), axisB(&body), leverA(&body), leverB(&body);
    axisB.worldPosition = V3D::Vector3(0, 0, 1);
    leverA.worldPosition = V3D::Vector3(1, 0, 0);
    leverB.worldPosition = V3D::Vector3(0, 1, 0);
    RotateConnector c(&axisA, &axisB, &leverA, &leverB, 1.0f, 1.0f);
    c.desiredAngle = 1.0f;
    c.resync = true;
    c.computeForce(0.0f, false);
    EXPECT_FALSE(c.resync);
    EXPECT_NEAR((1.0f + 3.14159265f / 2.0f) / 2.0f, c.desiredAngle, 1e-5f);
}

TEST(GlueJoint, StrengthFollowsTheStudTable) {
    struct Row {
        float a, b, strength;
    } rows[] = {
        {2, 4, 23932.5f},
        {0.4f, 0.4f, 1.098f * 0.5f * 7500.0f},
        {8, 3, 4.681f * 8.0f / 7.0f * 0.5f * 3.0f * 7500.0f},
        {6.4f, 1, 4.681f * 0.5f * 7500.0f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(row.strength, GlueJoint::glueStrength(row.a, row.b), 0.05f) << row.a << " x " << row.b;
}

}  // namespace
}  // namespace VNT
