/*
 * Checks narrow contacts between balls and blocks from the overlap test down to the forces on the
 * bodies. Contacts are tried at three levels: standing alone, where they answer without making
 * connectors, inside a world's kernel stage, where touching makes a connector, and made by a world
 * when primitives are inserted. The force law is tested on bare connectors between two bodies
 * placed by hand. No body is integrated, so poses and velocities change when a test sets them, and
 * force sums grow over successive substeps until they are reset.
 */
#include "physics/collision/BallBallContact.h"
#include "physics/collision/BallBlockContact.h"
#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/kernel/SimBody.h"
#include "physics/Primitive.h"
#include "physics/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace VNT;

namespace {

// The size is the full extent, so a ball of size 2 has radius 1 and a block of size 2 reaches 1
// from its centre along each axis.
void place(Primitive& p, const V3D::Vector3& size, const V3D::Vector3& at) {
    p.setSize(size);
    p.setCoordinateFrame(V3D::CoordinateFrame(at));
}

// Puts a contact into a world's kernel stage, where it makes connectors, and
// takes it out again.
struct InKernel {
    Contact& contact;
    InKernel(Contact& c, World& w) : contact(c) { c.putInStage(w.getKernel()); }
    // Connectors go while the contact is still in its stage. Declare this after the world, the
    // primitives and the contact: locals are destroyed in reverse order, so the clean-up then runs
    // while all of them still exist.
    ~InKernel() {
        contact.deleteConnectors();
        contact.clearStage();
    }
};

}  // namespace

TEST(Contact, BallsTouchWhenTheRadiiExceedTheDistance) {
    struct Case {
        V3D::Vector3 offset;
        // The overlap that must be exceeded. Centres 1.99 apart overlap by 0.01, which passes a
        // margin of 0 but not 0.02, and a negative margin also accepts balls that are still a gap
        // apart. The diagonal rows lie about 1.994 and 2.008 apart, on either side of the reach of
        // 2.
        float margin;
        bool touching;
    } cases[] = {
        {V3D::Vector3(1.99f, 0, 0), 0.0f, true},
        {V3D::Vector3(2.0f, 0, 0), 0.0f, false},  // strictly greater needed
        {V3D::Vector3(1.99f, 0, 0), 0.02f, false},
        {V3D::Vector3(1.41f, 1.41f, 0), 0.0f, true},
        {V3D::Vector3(1.42f, 1.42f, 0), 0.0f, false},
        {V3D::Vector3(1.5f, 0, 0), -0.5f, true},
    };
    for (const Case& c : cases) {
        Primitive a(Geometry::BALL), b(Geometry::BALL);
        place(a, V3D::Vector3(2, 2, 2), V3D::Vector3(5, 5, 5));
        place(b, V3D::Vector3(2, 2, 2), V3D::Vector3(5, 5, 5) + c.offset);
        BallBallContact contact(&a, &b);
        // This takes the row's margin, while computeContact takes none, so rows with another
        // margin are compared below with overlaps at zero.
        EXPECT_EQ(contact.overlaps(c.margin), c.touching) << c.offset.x << "," << c.offset.y << " " << c.margin;
        // Outside the kernel stage the test answers without connectors.
        EXPECT_EQ(contact.computeContact(), c.margin == 0.0f ? c.touching : contact.overlaps(0.0f));
        EXPECT_EQ(contact.numConnectors(), 0);
    }
}

TEST(Contact, ParametersCombineTheTwoPrimitives) {
    struct Case {
        // The smaller elasticity picks the factor, and e0 is the smaller or equal one in each row.
        // The factor moves in steps, not smoothly: 0.5 still gives 0.57 while 0.51 gives 0.8, and
        // 0.75 gives 0.8 while 0.76 gives 1.
        float e0, e1, bounce;
    } cases[] = {
        {0.75f, 0.9f, 0.8f},  {0.76f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.28f}, {0.05f, 0.5f, 0.42f},
        {0.26f, 0.3f, 0.57f}, {0.51f, 0.6f, 0.8f}, {0.5f, 0.5f, 0.57f},
    };
    for (const Case& c : cases) {
        Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
        a.setSize(V3D::Vector3(1, 1, 1));  // stiffness 0.91 x 960000
        b.setSize(V3D::Vector3(2, 2, 2));  // 7.34 x 960000
        a.setElasticity(c.e0);
        b.setElasticity(c.e1);
        a.setFriction(0.3f);
        b.setFriction(0.7f);
        BallBallContact contact(&a, &b);
        contact.updateParams();
        // The softer primitive decides: a's 0.91 wins over b's 7.34. Friction likewise takes the
        // smaller value, 0.3.
        EXPECT_FLOAT_EQ(contact.getStiffness(), 0.91f * 960000.0f);
        EXPECT_FLOAT_EQ(contact.getElasticStiffness(), contact.getStiffness() * c.bounce) << c.e0 << " " << c.e1;
        EXPECT_FLOAT_EQ(contact.getFriction(), 0.3f);
    }
}

TEST(Contact, FrictionAndElasticityChangesRefreshTheContacts) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    place(a, V3D::Vector3(2, 2, 2), V3D::Vector3());
    // Blocks of height 2 with centres 1.9 apart overlap by 0.1, so inserting the second one is
    // enough to make the contact, with no world step.
    place(b, V3D::Vector3(2, 2, 2), V3D::Vector3(0, 1.9f, 0));
    a.setFriction(0.5f);
    b.setFriction(0.5f);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    Contact* c = static_cast<Contact*>(Primitive::getContact(&a, &b));
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->getFriction(), 0.5f);
    // The same contact pointer is read again afterwards: the change must reach the existing
    // contact in place.
    b.setFriction(0.1f);
    EXPECT_FLOAT_EQ(c->getFriction(), 0.1f);
    a.setElasticity(0.0f);
    EXPECT_FLOAT_EQ(c->getElasticStiffness(), c->getStiffness() * 0.28f);
    // The primitives were declared after the world and are destroyed before it, so they must leave
    // it first.
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

namespace {

struct TwoBodies {
    Body a, b;
    TwoBodies(const V3D::Vector3& at, const V3D::Vector3& velocityB) {
        a.setMass(1.0f);
        b.setMass(1.0f);
        b.setCoordinateFrame(V3D::CoordinateFrame(at));
        b.setVelocity(Velocity(velocityB, V3D::Vector3()));
        // Resetting leaves each body's weight in its force sum, which is why contactForceOnB
        // subtracts it again.
        a.getSimBody()->resetForces();
        b.getSimBody()->resetForces();
    }
    // Force on b beyond its weight.
    V3D::Vector3 contactForceOnB() const {
        return b.getSimBody()->force - V3D::Vector3(0, b.getSimBody()->gravityForce, 0);
    }
};

}  // namespace

TEST(Contact, ConnectorForceLaw) {
    const float dt = kKernelSubstepDt;
    // Two balls of radius 1 whose centres are 1.5 apart: 0.5 deep.
    TwoBodies bodies(V3D::Vector3(1.5f, 0, 0), V3D::Vector3());
    // Bounce class 2: the elastic constant is 0.57 of the stiffness.
    ContactConnector c(1000.0f, std::uint8_t{2}, 0.0f);
    const float elastic = 1000.0f * 0.57f;
    c.geoPair.setBallBall(&bodies.a, &bodies.b, 1.0f, 2.0f);

    // A new contact already 0.5 deep pushes nothing in its first substep.
    c.computeForce(dt, false);
    // Penetration is negative when deep: 1.5 - 2.0 = -0.5. The first substep takes that as its
    // reference, so there is no difference to push with.
    EXPECT_EQ(c.normalForce, 0.0f);
    EXPECT_FLOAT_EQ(c.penetrationRef, -0.5f);
    EXPECT_EQ(bodies.contactForceOnB(), V3D::Vector3());

    // Then the reference relaxes toward -0.01 and the push builds up.
    c.computeForce(dt, false);
    // Each substep closes a thousandth of the gap to -0.01: -0.49 x 0.999 - 0.01 = -0.49951. The
    // push is then 0.00049 x 570, about 0.28.
    const float ref = (-0.5f + 0.01f) * 0.999f - 0.01f;
    EXPECT_FLOAT_EQ(c.penetrationRef, ref);
    EXPECT_FLOAT_EQ(c.normalForce, (ref + 0.5f) * elastic);  // at rest: the elastic constant
    EXPECT_GT(bodies.contactForceOnB().x, 0.0f);
    // The sum was not reset between the substeps. It equals the latest push because the first
    // substep added nothing.
    EXPECT_FLOAT_EQ(bodies.contactForceOnB().x, c.normalForce);
    EXPECT_FLOAT_EQ(bodies.a.getSimBody()->force.x, -c.normalForce);

    // Apart: everything but the tangential displacement resets.
    c.tangentDisplacement = V3D::Vector3(0, 1, 0);
    bodies.b.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(3, 0, 0)));
    c.computeForce(dt, false);
    EXPECT_EQ(c.normalForce, 0.0f);
    EXPECT_EQ(c.penetrationRef, 0.0f);
    EXPECT_EQ(c.penetrationLag, 0.0f);
    EXPECT_EQ(c.tangentDisplacement, V3D::Vector3(0, 1, 0));
}

TEST(Contact, ApproachUsesTheFullStiffnessAndFrictionIsLimited) {
    const float dt = kKernelSubstepDt;
    struct Case {
        float friction;
        V3D::Vector3 velocityB;
        // Body b lies on the +x side of a, so a negative x velocity closes the gap. The y velocity
        // is the sliding that friction acts on.
        bool approaching;
        bool frictionForce;
    } cases[] = {
        {0.0f, V3D::Vector3(-1, 5, 0), true, false},
        {0.0f, V3D::Vector3(1, 5, 0), false, false},
        {0.5f, V3D::Vector3(-1, 5, 0), true, true},
    };
    for (const Case& k : cases) {
        TwoBodies bodies(V3D::Vector3(1.9f, 0, 0), k.velocityB);
        ContactConnector c(1000.0f, std::uint8_t{2}, k.friction);  // elastic: 570
        c.geoPair.setBallBall(&bodies.a, &bodies.b, 1.0f, 2.0f);
        c.computeForce(dt, false);  // sets the reference
        // Moves b from 0.1 to 0.15 deep by hand, since velocity alone moves nothing here. With the
        // reference still near -0.1, the push is about 0.05 x 1000 = 50 when approaching and about
        // 28.5 when separating.
        bodies.b.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(1.85f, 0, 0)));
        bodies.b.setVelocity(Velocity(k.velocityB, V3D::Vector3()));
        c.computeForce(dt, false);
        c.computeForce(dt, false);
        const float ref = c.penetrationRef;
        const float expected = (ref + 0.15f) * (k.approaching ? 1000.0f : 570.0f);
        EXPECT_NEAR(c.normalForce, expected, expected * 1e-4f) << k.friction;
        const float tangential = bodies.contactForceOnB().y;
        if (k.frictionForce) {
            EXPECT_LT(tangential, 0.0f);  // against b's sliding
            // The tangential force is summed over all the substeps, yet must stay within the limit
            // set by the last normal force. The factor 1.0001 leaves room for rounding.
            EXPECT_LE(std::fabs(tangential), k.friction * c.normalForce * 1.0001f);
        } else {
            EXPECT_EQ(tangential, 0.0f);
            EXPECT_EQ(c.tangentDisplacement, V3D::Vector3());
        }
    }
}

TEST(Contact, ConnectorsThrottleOnlyWhenBothBodiesMay) {
    TwoBodies bodies(V3D::Vector3(1.5f, 0, 0), V3D::Vector3());
    ContactConnector c(1.0f, std::uint8_t{4}, 0.0f);
    c.geoPair.setBallBall(&bodies.a, &bodies.b, 1.0f, 2.0f);
    // Bodies allow throttling from the start, and b's refusal alone is enough to stop the
    // connector.
    EXPECT_TRUE(c.canThrottle());
    bodies.b.setCanThrottle(false);
    EXPECT_FALSE(c.canThrottle());
    EXPECT_EQ(c.getBody(0), &bodies.a);
    EXPECT_EQ(c.getBody(1), &bodies.b);
}

TEST(Contact, BallAgainstBlockActsOnTheNearestFeature) {
    struct Case {
        V3D::Vector3 centre;
        // The kind follows from how many of the centre's coordinates lie beyond the block's half
        // extent of 1: one gives a face, two an edge, three a corner. With none the centre is
        // inside and the nearest face is used: x = 0.7 is 0.3 from the +x face.
        std::int32_t kind;
        std::int32_t index;  // face or edge axis
        // Need not have unit length, as it is scaled before the comparison. For an edge or corner
        // it points from that feature to the ball's centre.
        V3D::Vector3 pushOnBall;
    } cases[] = {
        {V3D::Vector3(1.5f, 0.2f, 0.1f), GeoPair::BALL_FACE, 0, V3D::Vector3(1, 0, 0)},
        {V3D::Vector3(0.1f, -1.5f, 0), GeoPair::BALL_FACE, 4, V3D::Vector3(0, -1, 0)},
        {V3D::Vector3(1.4f, 1.4f, 0.3f), GeoPair::BALL_EDGE, 2, V3D::Vector3(1, 1, 0)},
        {V3D::Vector3(1.3f, 1.3f, -1.3f), GeoPair::BALL_CORNER, 0, V3D::Vector3(1, 1, -1)},
        {V3D::Vector3(0.7f, 0.1f, 0), GeoPair::BALL_FACE, 0, V3D::Vector3(1, 0, 0)},    // inside
        {V3D::Vector3(-0.8f, 0.2f, 0), GeoPair::BALL_FACE, 3, V3D::Vector3(-1, 0, 0)},  // inside
    };
    // Lends its kernel to the contacts; the primitives are never inserted into it.
    World world;
    for (const Case& c : cases) {
        Primitive ball(Geometry::BALL), block(Geometry::BLOCK);
        place(ball, V3D::Vector3(2, 2, 2), c.centre);
        place(block, V3D::Vector3(2, 2, 2), V3D::Vector3());
        BallBlockContact contact(&ball, &block);
        ASSERT_TRUE(contact.overlaps(0.0f)) << c.centre.x;
        InKernel in(contact, world);
        ASSERT_TRUE(contact.computeContact());
        ASSERT_EQ(contact.numConnectors(), 1);
        ContactConnector* k = contact.getConnector(0);
        EXPECT_EQ(k->geoPair.kind, c.kind) << c.centre.x;
        // A corner has no face or edge axis to compare, so the index in its row is a filler.
        if (c.kind != GeoPair::BALL_CORNER) {
            EXPECT_EQ(k->geoPair.paramB.index, c.index) << c.centre.x;
        }
        // Two substeps: the second pushes the ball out along the feature.
        ball.getBody()->getSimBody()->resetForces();
        k->computeForce(kKernelSubstepDt, false);
        k->computeForce(kKernelSubstepDt, false);
        V3D::Vector3 push = ball.getBody()->getSimBody()->force;
        // The push of a second substep is small, so the weight left in the sum would turn the
        // direction being measured.
        push.y -= ball.getBody()->getSimBody()->gravityForce;
        push.unitize(0.0f);
        V3D::Vector3 expected = c.pushOnBall;
        expected.unitize(0.0f);
        EXPECT_NEAR(push.dot(expected), 1.0f, 1e-3f) << c.centre.x << "," << c.centre.y;
    }
    // Apart: no contact, and the connector goes.
    Primitive ball(Geometry::BALL), block(Geometry::BLOCK);
    place(ball, V3D::Vector3(2, 2, 2), V3D::Vector3(0, 2.1f, 0));
    place(block, V3D::Vector3(2, 2, 2), V3D::Vector3());
    BallBlockContact contact(&ball, &block);
    EXPECT_FALSE(contact.overlaps(0.0f));
    EXPECT_TRUE(contact.overlaps(-0.2f));
    // In the kernel stage a touch would make a connector, so a count of zero here comes from the
    // gap of 0.1.
    InKernel in(contact, world);
    EXPECT_FALSE(contact.computeContact());
    EXPECT_EQ(contact.numConnectors(), 0);
    // Also shows that each pass of the loop took its connector out of the shared kernel.
    EXPECT_EQ(world.getKernel()->getNumConnectors(), 0);
}

TEST(Contact, ATouchIsReportedOncePerStartOfTouching) {
    // Tested through the world step in the scene tests; here the contact's
    // own bookkeeping of the last touching step.
    Primitive a(Geometry::BALL), b(Geometry::BALL);
    place(a, V3D::Vector3(2, 2, 2), V3D::Vector3());
    place(b, V3D::Vector3(2, 2, 2), V3D::Vector3(1.5f, 0, 0));
    BallBallContact contact(&a, &b);
    // -1 stands for not touching, so it cannot be confused with a step number.
    EXPECT_EQ(contact.getLastTouchStep(), -1);
    EXPECT_TRUE(contact.step(3));
    EXPECT_EQ(contact.getLastTouchStep(), 3);
    EXPECT_TRUE(contact.step(4));
    EXPECT_EQ(contact.getLastTouchStep(), 4);
    b.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(5, 0, 0)));
    EXPECT_FALSE(contact.step(4));  // within the same world step: kept
    EXPECT_EQ(contact.getLastTouchStep(), 4);
    // A miss in a later step than the last touch clears the record, so the next touch counts as a
    // new start.
    EXPECT_FALSE(contact.step(5));
    EXPECT_EQ(contact.getLastTouchStep(), -1);
}
