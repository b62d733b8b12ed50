/*
 * Checks a rigid body by itself and under a parent. Tests of motion set `dt` on the sim body by
 * hand, because no kernel is there to do it, and then call `step`. Tests of the tree use
 * `setParent`, which moves the simulated state to the root, and read frames and masses back.
 */
#include "physics/Body.h"
#include "physics/Link.h"
#include "physics/MassProperties.h"
#include "physics/SimBody.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;

TEST(Body, OneSubstepOfFreeFall) {
    Body b;
    b.setMass(1.0f);
    b.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    b.getSimBody()->dt = 1.0f / 4560.0f;
    b.getSimBody()->resetForces();
    b.step(false);
    const float dt = 1.0f / 4560.0f;
    // Velocity is updated first and the position then uses the new velocity, so one substep
    // already moves the body by v * dt, not by half of that.
    const float v = (-9.81f * 20.0f) * dt;
    EXPECT_FLOAT_EQ(b.getPV().velocity.linear.y, v + 1e-20f);
    EXPECT_FLOAT_EQ(b.getPV().coordinateFrame.translation.y, v * dt);
    EXPECT_NEAR(v, -196.2f / 4560.0f, 1e-7);
}

TEST(Body, AngularMomentumDecays) {
    Body b;
    b.setMass(1.0f);
    b.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    b.setVelocity(Velocity(V3D::Vector3(), V3D::Vector3(0, 1, 0)));
    b.getSimBody()->dt = 1.0f / 4560.0f;
    for (int i = 0; i < 4560; ++i)
        b.step(false);
    // Moment and spin are both 1, so the momentum starts at 1. Each substep keeps 0.9998 of it,
    // leaving about 0.40 after 4560.
    EXPECT_NEAR(b.getSimBody()->angularMomentum.y, std::pow(0.9998, 4560), 1e-3);
}

TEST(Body, ThrottledSubstep) {
    for (bool canThrottle : {true, false}) {
        Body b;
        b.setMass(1.0f);
        b.setCanThrottle(canThrottle);
        b.getSimBody()->dt = 1.0f / 4560.0f;
        b.getSimBody()->resetForces();
        b.accumulateForce(V3D::Vector3(5, 0, 0));
        b.step(true);
        EXPECT_EQ(b.getPV().velocity.linear.y == 0.0f, canThrottle) << canThrottle;
        // The accumulated force is cleared even when the substep is skipped, so it can't pile up
        // for the next one.
        EXPECT_EQ(b.getForce().x, 0.0f) << canThrottle;
    }
}

TEST(Body, ChildFollowsRoot) {
    Body root, child;
    root.setMass(1.0f);
    child.setMass(3.0f);
    child.setParent(&root);
    EXPECT_EQ(child.getSimBody(), nullptr);
    EXPECT_NE(root.getMassProperties(), nullptr);
    child.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(4, 0, 0)));
    EXPECT_EQ(root.getMass(), 4.0f);
    // Mass 1 at x = 0 and mass 3 at x = 4 give (0 + 12) / 4 = 3.
    EXPECT_EQ(root.getMassProperties()->getCenterOfMass(), V3D::Vector3(3, 0, 0));

    child.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(100, 0, 0)));
    // A child's place comes from its parent and `setMeInParent`, so the 100 is ignored.
    EXPECT_EQ(child.getCoordinateFrame().translation, V3D::Vector3(4, 0, 0));
    root.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 10, 0)));
    EXPECT_EQ(child.getCoordinateFrame().translation, V3D::Vector3(4, 10, 0));

    child.setParent(&root);  // same parent: nothing changes
    EXPECT_EQ(root.numChildren(), 1);
    child.setParent(nullptr);
    EXPECT_NE(child.getSimBody(), nullptr);
    EXPECT_EQ(root.getMassProperties(), nullptr);
}

TEST(Body, StampWrapsToOne) {
    Body::setStampCounter(2147483645);
    EXPECT_EQ(Body::newStamp(), 2147483646);
    // The counter is shared by the bodies and skips both 2147483647 and 0 when it wraps.
    EXPECT_EQ(Body::newStamp(), 1);
}

TEST(Body, RevoluteLinkQuarterTurn) {
    Body root, child;
    child.setParent(&root);
    RevoluteLink link;
    link.angle = 1.5707963f;
    child.setLink(&link);
    const V3D::Vector3 x = child.getCoordinateFrame().rotation.getColumn(0);
    EXPECT_NEAR(x.x, 0.0f, 1e-6);
    EXPECT_NEAR(x.y, 1.0f, 1e-6);
    child.setParent(nullptr);
}
