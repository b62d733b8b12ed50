#include "physics/PhysicsScene.h"

#include "physics/assembly/Clump.h"
#include "physics/stages/IStage.h"
#include "physics/stages/TreeStage.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

// Joints of a lower type are stronger: a snap closing a cycle of welds waits
// as a spare, a weld closing a cycle through a snap takes the snap's place,
// and removing a tree joint brings the strongest spare in.
TEST(TreeStage, TheStrongerJointHoldsTheTreeAndASpareReconnects) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 50, 0));
    Primitive* b = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(3, 50, 0));
    Joint* snap = s.join(Joint::SNAP_JOINT, a, b);
    EXPECT_TRUE(snap->inSpanningTree);
    Joint* weld = s.join(Joint::WELD_JOINT, a, b);
    EXPECT_TRUE(weld->inSpanningTree);
    EXPECT_FALSE(snap->inSpanningTree);
    EXPECT_EQ(snap->getStageType(), IStage::TREE_STAGE);
    EXPECT_EQ(a->getClump(), b->getClump());

    s.world.removeJoint(weld);
    EXPECT_TRUE(snap->inSpanningTree);
    EXPECT_EQ(a->getClump(), b->getClump());

    // Without any joint between them, each is its own assembly again.
    s.world.removeJoint(snap);
    s.world.assemble();
    EXPECT_NE(a->getClump(), b->getClump());
    EXPECT_EQ(b->getClump()->getRootPrimitive(), b);
}

// Contacts that arrive while an update is due wait for it; the update then
// sends down those between different assemblies and keeps those inside one.
TEST(TreeStage, EdgesArrivingWhileDirtyWaitForTheUpdate) {
    Scene s;
    Primitive* a = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 50, 0));
    Primitive* b = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 51, 0));
    Primitive* c = s.add(V3D::Vector3(4, 1, 4), V3D::Vector3(0, 52, 0));
    s.world.assemble();
    Edge* ab = Primitive::getContact(a, b);
    Edge* bc = Primitive::getContact(b, c);
    ASSERT_TRUE(ab && bc);
    EXPECT_GT(ab->getStageType(), IStage::TREE_STAGE);

    // Welding a to b makes the tree dirty; the contact between them is then
    // re-evaluated by the update and stays in the tree stage.
    s.join(Joint::WELD_JOINT, a, b);
    EXPECT_GE(ab->treePendingIndex, 0);
    EXPECT_GT(ab->getStageType(), IStage::TREE_STAGE);
    s.world.assemble();
    EXPECT_EQ(ab->getStageType(), IStage::TREE_STAGE);
    EXPECT_EQ(ab->treePendingIndex, -1);
    EXPECT_GT(bc->getStageType(), IStage::TREE_STAGE);
}
