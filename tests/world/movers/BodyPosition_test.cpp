/*
 * Checks the force BodyPosition applies to pull its part to a goal, and how that force is reported
 * afterwards. One test steps a whole game and reads the value through two reflected functions; the
 * other runs the law once in a MoverScene and compares each axis with mass times spring minus
 * damper, cut to that axis's limit.
 */
#include "world/movers/BodyPosition.h"

#include "world/movers/MoverTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// The result comes back inside the argument object. The name must be a registered function, since
// the descriptor found is dereferenced unchecked.
V3D::Vector3 callLastForce(BodyPosition* mover, const char* function) {
    NoArguments none;
    (*BodyPosition::classDescriptor().functions.findDescriptor(function))->call(mover, none);
    return none.result.read<V3D::Vector3>();
}

// Through the game: the last force is zero before the first substep and the
// clamped force afterwards.
TEST(BodyPosition, LastForceAfterOneStepIsTheClampedForce) {
    OpenDataModel dm;
    auto part = partAt(V3D::Vector3(0, 0, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    auto mover = make<BodyPosition>();
    mover->setParent(part.get());
    for (const char* f : {"lastForce", "GetLastForce"})
        EXPECT_EQ(V3D::Vector3(0, 0, 0), callLastForce(mover.get(), f)) << f;
    dm->getRunService()->setRunState(RS_RUNNING);
    dm->step(1.0f / 30.0f);
    // m * (10000 * 50 - ...) is far beyond the default limit of 4000.
    for (const char* f : {"lastForce", "GetLastForce"}) {
        const V3D::Vector3 last = callLastForce(mover.get(), f);
        EXPECT_EQ(4000.0f, last.y) << f;
        EXPECT_NEAR(0.0f, last.x, 1e-3f) << f;
        EXPECT_NEAR(0.0f, last.z, 1e-3f) << f;
    }
    // The part started at y = 0, so any rise shows the reported force was really applied.
    EXPECT_GT(part->getCoordinateFrame().translation.y, 0.0f);
}

TEST(BodyPosition, SpringAndDamperScaledByMassWithinTheLimit) {
    MoverScene scene;
    auto mover = scene.add<BodyPosition>();
    const auto& props = BodyPosition::classDescriptor().properties;
    (*props.findDescriptor("maxForce"))->setValue(mover.get(), Reflection::Value(V3D::Vector3(1e9f, 1e9f, 60)));
    (*props.findDescriptor("position"))->setValue(mover.get(), Reflection::Value(V3D::Vector3(1, -2, 3)));
    (*props.findDescriptor("P"))->setValue(mover.get(), Reflection::Value(10.0f));
    // Per unit of mass the spring asks for 10 * (1, -2, 3) = (10, -20, 30). The z limit of 60
    // therefore cuts in only if the mass is above 2.
    const float m = scene.mass();
    const V3D::Vector3 f = scene.force(*mover);
    EXPECT_FLOAT_EQ(m * 10.0f, f.x);
    EXPECT_FLOAT_EQ(m * -20.0f, f.y);
    EXPECT_FLOAT_EQ(60.0f, f.z);  // clamped
    EXPECT_EQ(f, mover->getLastForce());
    // With a velocity the damper opposes it.
    scene.part->getPrimitive()->getBody()->setVelocity(Velocity(V3D::Vector3(2, 0, 0), V3D::Vector3()));
    // D keeps its default, so x becomes 10 - 2500 = -2490 per unit of mass.
    const V3D::Vector3 damped = scene.force(*mover);
    EXPECT_FLOAT_EQ(m * (10.0f - 1250.0f * 2.0f), damped.x);
}

}  // namespace
