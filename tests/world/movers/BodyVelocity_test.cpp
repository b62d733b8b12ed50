#include "world/movers/BodyVelocity.h"

#include "physics/kernel/Kernel.h"
#include "physics/World.h"
#include "world/movers/BodyAngularVelocity.h"
#include "world/movers/BodyForce.h"
#include "world/movers/BodyThrust.h"
#include "world/movers/MoverTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace body_velocity_test {

using namespace VNT;
using namespace VNT::test;

namespace {

void set(Instance* object, const char* property, const Reflection::Value& value) {
    (*object->getDescriptor().properties.findDescriptor(property))->setValue(object, value);
}

TEST(BodyVelocity, DrivesTheVelocityWithAMassScaledGainWithinTheLimit) {
    MoverScene scene;
    auto mover = scene.add<BodyVelocity>();
    const float m = scene.mass();
    // Defaults: m * 1250 * 2 is clamped to 4000 for any part heavier than 1.6.
    ASSERT_GT(m * 2500.0f, 4000.0f);
    EXPECT_EQ(V3D::Vector3(0, 4000, 0), scene.force(*mover));
    EXPECT_EQ(V3D::Vector3(0, 4000, 0), mover->getLastForce());
    set(mover.get(), "maxForce", Reflection::Value(V3D::Vector3(-5, 1e9f, 1e9f)));
    set(mover.get(), "velocity", Reflection::Value(V3D::Vector3(1, 0, -3)));
    scene.part->getPrimitive()->getBody()->setVelocity(Velocity(V3D::Vector3(0, 1, 0), V3D::Vector3()));
    const V3D::Vector3 f = scene.force(*mover);
    // A negative limit enters the clamp rule as it is: a large c is not at
    // most 5, but it is at least -5, so it becomes -5.
    EXPECT_EQ(-5.0f, f.x);
    EXPECT_FLOAT_EQ(m * 1250.0f * -1.0f, f.y);
    EXPECT_FLOAT_EQ(m * 1250.0f * -3.0f, f.z);
}

TEST(BodyAngularVelocity, TheMassNotTheMomentScalesTheGain) {
    MoverScene scene;
    auto mover = scene.add<BodyAngularVelocity>();
    set(mover.get(), "maxTorque", Reflection::Value(V3D::Vector3(1e9f, 1e9f, 1e9f)));
    const float m = scene.mass();
    const V3D::Vector3 t = scene.torque(*mover);
    EXPECT_FLOAT_EQ(m * 1250.0f * 2.0f, t.y);
    EXPECT_EQ(0.0f, t.x);
    EXPECT_EQ(V3D::Vector3(), scene.force(*mover));
    set(mover.get(), "maxTorque", Reflection::Value(V3D::Vector3(4000, 4000, 4000)));
    EXPECT_EQ(V3D::Vector3(0, 4000, 0), scene.torque(*mover));
}

TEST(BodyForce, AddsItsWorldForceWhateverThePartsRotation) {
    MoverScene scene;
    scene.part->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 1.0f), V3D::Vector3()));
    auto mover = scene.add<BodyForce>();
    set(mover.get(), "force", Reflection::Value(V3D::Vector3(3, 196.2f, -1)));
    const V3D::Vector3 f = scene.force(*mover);
    EXPECT_EQ(3.0f, f.x);
    EXPECT_NEAR(196.2f, f.y, 1e-3f);  // read back against the weight in the sum
    EXPECT_EQ(-1.0f, f.z);
    EXPECT_EQ(V3D::Vector3(), scene.torque(*mover));
}

TEST(BodyThrust, ForceTurnsWithThePartAndActsAtItsPoint) {
    MoverScene scene;
    // A quarter turn about y: the part's +x points along world -z.
    scene.part->setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3(0, 0, 1, 0, 1, 0, -1, 0, 0), V3D::Vector3(0, 0, 0)));
    auto mover = scene.add<BodyThrust>();
    set(mover.get(), "force", Reflection::Value(V3D::Vector3(10, 0, 0)));
    set(mover.get(), "location", Reflection::Value(V3D::Vector3(0, 1, 0)));
    V3D::Vector3 f, t;
    scene.run(*mover, f, t);
    EXPECT_EQ(V3D::Vector3(0, 0, -10), f);
    // (0, 1, 0) x (0, 0, -10) about the centre of mass at the origin.
    EXPECT_EQ(V3D::Vector3(-10, 0, 0), t);
}

// However many movers a world holds, each part reaches its velocity goal:
// past the kernel's bound on movers a step (3 here, with 8 movers), each
// mover drives its part through whole steps in turn. A mover moved to
// another part drives that one from then on.
TEST(BodyVelocity, EveryPartReachesItsVelocityAlsoPastTheBoundOnMovers) {
    for (int bound : {Kernel::kRealTimePerStep, 3}) {
        SCOPED_TRACE(testing::Message() << "bound " << bound);
        OpenDataModel dm;
        World* world = dm.workspace()->getWorld();
        world->getKernel()->setRealTimePerStep(bound);
        std::vector<std::shared_ptr<PartInstance>> parts;
        std::vector<std::shared_ptr<BodyVelocity>> movers;
        for (int i = 0; i < 8; ++i) {
            parts.push_back(partAt(V3D::Vector3(10.0f * i, 50, 0), dm.workspace(), V3D::Vector3(2, 2, 2)));
            movers.push_back(make<BodyVelocity>());
            set(movers.back().get(), "velocity", Reflection::Value(V3D::Vector3(5, 0, 0)));
            movers.back()->setParent(parts.back().get());
        }
        dm->getRunService()->setRunState(RS_RUNNING);
        // 24 kernel steps: each mover is served at least 8 whole steps.
        for (int frame = 0; frame < 3; ++frame)
            dm->step(1.0f / 30.0f);
        for (const auto& part : parts)
            EXPECT_NEAR(5.0f, part->getPrimitive()->getBody()->getPV().velocity.linear.x, 0.01f);
        auto spare = partAt(V3D::Vector3(-20, 50, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
        movers[0]->setParent(spare.get());
        set(movers[0].get(), "velocity", Reflection::Value(V3D::Vector3(-3, 0, 0)));
        for (int frame = 0; frame < 3; ++frame)
            dm->step(1.0f / 30.0f);
        EXPECT_NEAR(-3.0f, spare->getPrimitive()->getBody()->getPV().velocity.linear.x, 0.01f);
        EXPECT_NEAR(5.0f, parts[0]->getPrimitive()->getBody()->getPV().velocity.linear.x, 0.01f);
    }
}

}  // namespace

}  // namespace body_velocity_test
