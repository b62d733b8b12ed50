#include "physics/PhysicsScene.h"

#include "physics/stages/ClumpStage.h"
#include "physics/stages/IStage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// The ground joints of a primitive: its anchor and free joints.
std::vector<Joint::JointType> groundJoints(const Primitive* p) {
    std::vector<Joint::JointType> out;
    for (int i = 0; i < p->getNumJoints(); ++i) {
        const Joint::JointType t = static_cast<Joint*>(p->getJointAt(i))->getJointType();
        if (t == Joint::ANCHOR_JOINT || t == Joint::FREE_JOINT)
            out.push_back(t);
    }
    return out;
}

// A joint that acts at user-interface rate and counts its steps.
struct UiJoint : KindJoint {
    UiJoint(Primitive* a, Primitive* b) : KindJoint(Joint::ROTATE_JOINT, a, b) {}
    bool isUiStepped() const override { return true; }
    void uiStep(std::int32_t envStepId) override { steps.push_back(envStepId); }
    std::vector<std::int32_t> steps;
};

}  // namespace

// Every primitive in the world has exactly one ground joint, an anchor joint
// while it is anchored and a free joint otherwise; anchoring swaps it, and
// leaving the world deletes it.
TEST(ClumpStage, TheGroundJointFollowsTheAnchor) {
    Scene s;
    Primitive* loose = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 10, 0));
    Primitive* fixed = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(5, 10, 0), true);
    EXPECT_EQ(groundJoints(loose), std::vector<Joint::JointType>{Joint::FREE_JOINT});
    EXPECT_EQ(groundJoints(fixed), std::vector<Joint::JointType>{Joint::ANCHOR_JOINT});
    ASSERT_TRUE(loose->groundJoint);
    EXPECT_EQ(loose->groundJoint->getStageType(), IStage::TREE_STAGE);

    for (bool anchored : {true, false, true}) {
        loose->setAnchor(anchored);
        EXPECT_EQ(groundJoints(loose),
                  std::vector<Joint::JointType>{anchored ? Joint::ANCHOR_JOINT : Joint::FREE_JOINT})
            << anchored;
        EXPECT_EQ(loose->groundJoint->getJointType(), anchored ? Joint::ANCHOR_JOINT : Joint::FREE_JOINT);
    }

    s.world.removePrimitive(loose);
    EXPECT_FALSE(loose->groundJoint);
    EXPECT_EQ(loose->getNumJoints(), 0);
    EXPECT_EQ(loose->getStage(), nullptr);
}

// The user-interface step reaches exactly the joints that ask for it, with
// the world step's id, while they are in the world.
TEST(ClumpStage, TheUserInterfaceStepReachesTheJointsThatAskForIt) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 10, 0), true);
    Primitive* b = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(2, 10, 0), true);
    UiJoint ui(a, b);
    s.world.insertJoint(&ui);
    s.world.getClumpStage()->uiStep(7);
    s.world.getClumpStage()->uiStep(8);
    EXPECT_EQ(ui.steps, (std::vector<std::int32_t>{7, 8}));

    s.world.removeJoint(&ui);
    s.world.getClumpStage()->uiStep(9);
    EXPECT_EQ(ui.steps.size(), 2u);
}
