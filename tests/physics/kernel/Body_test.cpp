/*
 * Checks bodies alone and in trees: integration over single substeps, combined mass, frames that
 * follow a parent or a link, and the stamps that mark changes of state. A root has a SimBody that
 * integrates the whole tree about its centre of mass, and its children take pose and velocity from
 * it. No kernel runs here, so the tests set dt, reset the forces and call step themselves. Poses
 * and mass are read through getters, which must reflect changes made elsewhere in the tree.
 */
#include "physics/kernel/Body.h"
#include "physics/kernel/Link.h"
#include "physics/kernel/MassProperties.h"
#include "physics/kernel/SimBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VNT;

// The velocity is updated first and the position then moves by the new velocity: v = -196.2 /
// 4560, about -0.043, and y = v × dt, about -9.4e-6. Moving with the old velocity would leave y at
// 0.
TEST(Body, OneSubstepOfFreeFall) {
    Body b;
    b.setMass(1.0f);
    b.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    b.getSimBody()->dt = 1.0f / 4560.0f;
    b.getSimBody()->resetForces();
    b.step(false);
    const float dt = 1.0f / 4560.0f;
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
    // Each substep keeps 0.9998 of the angular momentum, so about 0.40 of it is left after one
    // second of 4560 substeps. With a unit moment and a spin of 1, the momentum starts at 1.
    EXPECT_NEAR(b.getSimBody()->angularMomentum.y, std::pow(0.9998, 4560), 1e-3);
}

// A throttled substep skips the motion only for a body that may be throttled; the other one still
// gains speed from gravity. The force is cleared in both cases, so skipped substeps do not pile it
// up.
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
        EXPECT_EQ(b.getForce().x, 0.0f) << canThrottle;
    }
}

TEST(Body, ChildFollowsRoot) {
    Body root, child;
    root.setMass(1.0f);
    child.setMass(3.0f);
    child.setParent(&root);
    // A child has no SimBody, so code that needs one has to go through the root.
    EXPECT_EQ(child.getSimBody(), nullptr);
    EXPECT_NE(root.getMassProperties(), nullptr);
    child.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(4, 0, 0)));
    EXPECT_EQ(root.getMass(), 4.0f);
    // (1 × 0 + 3 × 4) / 4 = 3.
    EXPECT_EQ(root.getMassProperties()->getCenterOfMass(), V3D::Vector3(3, 0, 0));

    // A child's place comes from its parent, so this call has no effect.
    child.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(100, 0, 0)));
    EXPECT_EQ(child.getCoordinateFrame().translation, V3D::Vector3(4, 0, 0));
    root.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 10, 0)));
    EXPECT_EQ(child.getCoordinateFrame().translation, V3D::Vector3(4, 10, 0));

    child.setParent(&root);  // same parent: nothing changes
    EXPECT_EQ(root.numChildren(), 1);
    // Leaving reverses both changes: the child gets a SimBody again and the root, now without
    // children, drops its mass properties.
    child.setParent(nullptr);
    EXPECT_NE(child.getSimBody(), nullptr);
    EXPECT_EQ(root.getMassProperties(), nullptr);
}

// The counter turns over one short of the largest 32-bit value and goes on with 1, so 0 is not
// given out at the wrap.
TEST(Body, StampWrapsToOne) {
    Body::setStampCounter(2147483645);
    EXPECT_EQ(Body::newStamp(), 2147483646);
    EXPECT_EQ(Body::newStamp(), 1);
}

// A block of stamps taken at once holds the stamps newStamp would have
// given one by one, across the wrap too, and the next stamp follows it.
TEST(Body, ReservedStampsAreTheNextOnesInTurn) {
    const struct {
        std::int32_t counter;
        // The counter 2147483640 with a count of 9 crosses the wrap inside the block: six stamps
        // up to 2147483646, then 1, 2 and 3, with 4 as the next.
        std::int32_t count;
    } cases[] = {{0, 1}, {41, 5}, {2147483640, 4}, {2147483640, 9}, {2147483645, 1}, {2147483646, 3}};
    // No body holds a stamp this test hands out: the count goes on from here after it.
    const std::int32_t before = Body::newStamp();
    for (const auto& c : cases) {
        Body::setStampCounter(c.counter);
        std::vector<std::int32_t> oneByOne;
        // Takes one stamp more than the block holds; the last is what newStamp must return after
        // the reservation.
        for (std::int32_t k = 0; k <= c.count; ++k)
            oneByOne.push_back(Body::newStamp());
        Body::setStampCounter(c.counter);
        const std::int32_t first = Body::reserveStamps(c.count);
        // A stamp is looked up through stampAt and not as first + k, which would run past the
        // wrap.
        for (std::int32_t k = 0; k < c.count; ++k)
            EXPECT_EQ(Body::stampAt(first, k), oneByOne[static_cast<std::size_t>(k)]) << c.counter << " + " << k;
        EXPECT_EQ(Body::newStamp(), oneByOne.back()) << c.counter << ", " << c.count;
    }
    Body::setStampCounter(before);
}

// A quarter turn of the link about z takes the child's x axis onto y.
TEST(Body, RevoluteLinkQuarterTurn) {
    Body root, child;
    child.setParent(&root);
    RevoluteLink link;
    link.angle = 1.5707963f;
    child.setLink(&link);
    const V3D::Vector3 x = child.getCoordinateFrame().rotation.getColumn(0);
    EXPECT_NEAR(x.x, 0.0f, 1e-6);
    EXPECT_NEAR(x.y, 1.0f, 1e-6);
    // The link is declared last and so destroyed first; the child is detached while the link still
    // exists.
    child.setParent(nullptr);
}

TEST(Body, CombinedMassAboutTheCentreOfMassInTheRootsFrame) {
    Body root, child;
    root.setMass(1.0f);
    root.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    child.setMass(3.0f);
    child.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(2, 2, 2)));
    child.setParent(&root);
    child.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(4, 0, 0)));
    // The root turned a quarter about y: the child sits at world (0, 0, -4).
    root.setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 1.5707964f), V3D::Vector3(0, 0, 0)));
    const V3D::Vector3 childAt = child.getCoordinateFrame().translation;
    EXPECT_NEAR(childAt.z, -4.0f, 1e-5);

    EXPECT_EQ(root.getMass(), 4.0f);
    // The centre is kept in the root's own frame, so it stays at x = 3 however the root is turned;
    // only the world position swings round to z = -3.
    const V3D::Vector3 com = root.getMassProperties()->getCenterOfMass();
    EXPECT_NEAR(com.x, 3.0f, 1e-5);
    EXPECT_NEAR(com.z, 0.0f, 1e-5);
    EXPECT_NEAR(root.getCenterOfMassInWorld().z, -3.0f, 1e-5);
    // Parallel axis, about the centre (3, 0, 0) in the root's frame:
    // root 1 + 1 × (0, 9, 9), child 2 + 3 × (0, 1, 1).
    const V3D::Vector3 diag = root.getPrincipalMoment();
    EXPECT_NEAR(diag.x, 3.0f, 1e-4);
    EXPECT_NEAR(diag.y, 15.0f, 1e-4);
    EXPECT_NEAR(diag.z, 15.0f, 1e-4);
    EXPECT_NEAR(root.getMoment()[0][1], 0.0f, 1e-4);

    // refresh() brings the integration state up to date and clears the dirty flag. The inverse
    // moment and the gravity force read below depend on it.
    root.getSimBody()->refresh();
    EXPECT_FALSE(root.getSimBody()->dirty);
    EXPECT_NEAR(root.getSimBody()->invMomentDiagonal.y, 1.0f / 15.0f, 1e-6);
    EXPECT_NEAR(root.getSimBody()->gravityForce, -196.2f * 4.0f, 1e-3);
    // A change of the child reaches the root's integration state.
    child.setMass(5.0f);
    // The child has no SimBody to mark, so its change has to climb to the root, where the mass
    // becomes 1 + 5.
    EXPECT_TRUE(root.getSimBody()->dirty);
    EXPECT_EQ(root.getMass(), 6.0f);
    child.setParent(nullptr);
}

TEST(Body, ATreeFallsAsOne) {
    Body root, child;
    root.setMass(1.0f);
    child.setMass(1.0f);
    child.setParent(&root);
    child.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(4, 0, 0)));
    root.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 10, 0)));
    root.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    child.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 1, 1)));
    SimBody* s = root.getSimBody();
    s->dt = 1.0f / 4560.0f;
    s->resetForces();
    // Gravity acts on the mass of the whole tree, 1 + 1, and not on the root's own.
    EXPECT_FLOAT_EQ(s->gravityForce, -196.2f * 2.0f);
    // The integration state sits at the centre of mass, (2, 10, 0).
    EXPECT_EQ(s->pv.coordinateFrame.translation, V3D::Vector3(2, 10, 0));
    const std::int32_t stamp = root.getStateStamp();
    root.step(false);
    EXPECT_NE(root.getStateStamp(), stamp);
    const float dt = 1.0f / 4560.0f;
    const float v = -196.2f * dt;
    // The SimBody moves the centre of mass, and the root's frame is worked out back from there: it
    // falls by v × dt and keeps x = 0, though the centre is at x = 2.
    EXPECT_NEAR(root.getCoordinateFrame().translation.y, 10.0f + v * dt, 1e-6);
    EXPECT_NEAR(root.getCoordinateFrame().translation.x, 0.0f, 1e-6);
    EXPECT_EQ(child.getCoordinateFrame().translation.y, root.getCoordinateFrame().translation.y);
    EXPECT_NEAR(child.getCoordinateFrame().translation.x, 4.0f, 1e-6);
    // Without spin the child has the same velocity as the root.
    EXPECT_NEAR(child.getPV().velocity.linear.y, v, 1e-6);
    child.setParent(nullptr);
}

TEST(Body, KineticEnergyTurnsTheOwnMomentIntoTheWorld) {
    Body b;
    b.setMass(2.0f);
    b.setMoment(V3D::Matrix3::fromDiagonal(V3D::Vector3(1, 2, 3)));
    // A quarter turn about x brings the body's z axis onto world -y.
    b.setPV(PV(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 1.5707964f), V3D::Vector3()),
               Velocity(V3D::Vector3(3, 0, 0), V3D::Vector3(0, 1, 0))));
    // The spin about world y meets the moment of the body's z axis, 3, which gives 0.5 × (18 + 3)
    // = 10.5. Using the moment unturned would take 2 instead and give 10.
    EXPECT_NEAR(b.getKineticEnergy(), 0.5f * (2.0f * 9.0f + 3.0f), 1e-4);
}

// The pose and velocity setters have no effect on a child, while setMeInParent has none on a body
// without a parent. What a child reports follows from the root's motion and its offset.
TEST(Body, SettersOfAChildAreIgnored) {
    Body root, child;
    child.setParent(&root);
    child.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(0, 1, 0)));
    child.setVelocity(Velocity(V3D::Vector3(5, 0, 0), V3D::Vector3()));
    child.setPV(PV(V3D::CoordinateFrame(V3D::Vector3(9, 9, 9)), Velocity()));
    EXPECT_EQ(child.getPV().velocity.linear, V3D::Vector3());
    EXPECT_EQ(child.getCoordinateFrame().translation, V3D::Vector3(0, 1, 0));
    // The root's spin carries the child: v = ω × (child − root).
    root.setVelocity(Velocity(V3D::Vector3(), V3D::Vector3(0, 0, 2)));
    // (0, 0, 2) × (0, 1, 0) = (-2, 0, 0).
    EXPECT_EQ(child.getPV().velocity.linear, V3D::Vector3(-2, 0, 0));
    EXPECT_EQ(child.getPV().velocity.angular, V3D::Vector3(0, 0, 2));
    // A body on its own ignores frames in a parent.
    Body lone;
    lone.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(7, 0, 0)));
    EXPECT_EQ(lone.getMeInParent().translation, V3D::Vector3());
    child.setParent(nullptr);
}

// The child sits at the joint's place plus the turned arm: (0, 1, 0) + (1, 0, 0) at angle 0, and
// (0, 1, 0) + (0, 1, 0) after a quarter turn. Writing the angle alone does not refresh the cached
// frame, so whoever changes it has to call notifyChanged afterwards.
TEST(Body, AnAngleChangeReachesTheChildOnlyWhenTheLinkIsNotified) {
    Body root, child;
    child.setParent(&root);
    RevoluteLink link;
    // The joint sits one unit up the parent's y axis, the child hangs one
    // unit along the joint's x axis.
    link.setJointFrames(V3D::CoordinateFrame(V3D::Vector3(0, 1, 0)), V3D::CoordinateFrame(V3D::Vector3(-1, 0, 0)));
    child.setLink(&link);
    EXPECT_NEAR(child.getCoordinateFrame().translation.x, 1.0f, 1e-6);
    EXPECT_NEAR(child.getCoordinateFrame().translation.y, 1.0f, 1e-6);

    link.angle = 1.5707963f;
    // The cached frame stands until the link says it changed.
    EXPECT_NEAR(child.getCoordinateFrame().translation.x, 1.0f, 1e-6);
    link.notifyChanged();
    EXPECT_NEAR(child.getCoordinateFrame().translation.x, 0.0f, 1e-6);
    EXPECT_NEAR(child.getCoordinateFrame().translation.y, 2.0f, 1e-6);

    // Setting a plain frame in the parent lets go of the link.
    child.setMeInParent(V3D::CoordinateFrame(V3D::Vector3(0, 0, 3)));
    EXPECT_EQ(link.body, nullptr);
    EXPECT_EQ(child.getCoordinateFrame().translation, V3D::Vector3(0, 0, 3));
    child.setParent(nullptr);
}

// Mass properties depend on having children, a SimBody on having no parent. The middle body of a
// chain therefore has the first and not the second, and each change of parent must bring both up
// to date.
TEST(Body, MassPropertiesStayOnlyWithChildren) {
    Body root, middle, leaf;
    middle.setParent(&root);
    leaf.setParent(&middle);
    EXPECT_EQ(middle.getSimBody(), nullptr);
    EXPECT_NE(middle.getMassProperties(), nullptr);  // it has a child of its own
    EXPECT_EQ(leaf.getMassProperties(), nullptr);
    EXPECT_EQ(leaf.getRoot(), &root);
    leaf.setParent(nullptr);
    EXPECT_EQ(middle.getMassProperties(), nullptr);
    EXPECT_EQ(leaf.getRoot(), &leaf);
    EXPECT_NE(leaf.getSimBody(), nullptr);
    // A subtree that leaves takes its descendants with it to a new root.
    leaf.setParent(&middle);
    // The leaf is not touched by this call, yet its root changes, because the root is that of the
    // whole branch.
    middle.setParent(nullptr);
    EXPECT_EQ(leaf.getRoot(), &middle);
    EXPECT_NE(middle.getSimBody(), nullptr);
    EXPECT_EQ(root.getMassProperties(), nullptr);
    leaf.setParent(nullptr);
}
