// Joining a hole and a motor feature.
#include "editing/verbs/JoinCommand.h"

#include "editing/verbs/VerbScene.h"
#include "world/joints/Hole.h"
#include "world/joints/MotorFeature.h"
#include "world/joints/VelocityMotor.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(JoinCommand, AHoleAndAMotorFeatureInEitherOrderMakeOneMotor) {
    // The command has to tell the two objects apart by type, not by position. Each pass builds its
    // own scene, since the motor stays below the feature.
    for (bool holeFirst : {true, false}) {
        SCOPED_TRACE(holeFirst);
        VerbScene scene;
        auto a = scene.part("A", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 0.6f, 0));
        // The parts touch: A's top is at 0.6 + 0.6 = 1.2 and B's bottom at 1.8 - 0.6 = 1.2.
        auto b = scene.part("B", V3D::Vector3(2, 1.2f, 4), V3D::Vector3(0, 1.8f, 0));
        auto hole = make<Hole>("Hole", a.get());
        auto feature = make<MotorFeature>("Feature", b.get());
        JoinCommand join(scene.dataModel.get());
        scene.select({hole.get()});
        EXPECT_FALSE(join.isEnabled());
        // Two selected objects are not enough when one of them is a part and not a motor feature.
        scene.select({hole.get(), a.get()});
        EXPECT_FALSE(join.isEnabled());
        if (holeFirst)
            scene.select({hole.get(), feature.get()});
        else
            scene.select({feature.get(), hole.get()});
        ASSERT_TRUE(join.isEnabled());
        join.doIt(&scene.state);
        ASSERT_EQ(1u, feature->numChildren());
        // The new motor becomes a child of the feature and only refers to the hole.
        auto* motor = dynamic_cast<VelocityMotor*>(feature->getChildren()->front().get());
        ASSERT_TRUE(motor);
        EXPECT_EQ(hole.get(), motor->getHole());
        EXPECT_FALSE(scene.state.dirty);
    }
}
