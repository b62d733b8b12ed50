/*
 * Drives a group of parts through drags in small scenes and checks where they end up and what
 * state they are left in. A drag is bracketed by startDragging and finishDragging, with settling
 * or collision-free moves in between, while rotateGroup is called on its own. The mover is given
 * the parts at construction, but they can leave the workspace while it still exists, and several
 * cases check that.
 */
#include "editing/PartGroupMover.h"

#include "editing/Grid.h"
#include "editing/tools/ToolScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace VNT {
namespace {

using V3D::Vector3;

std::vector<Instance*> listOf(std::initializer_list<Instance*> items) { return items; }

TEST(PartGroupMover, AGroupWithNothingBelowSettlesJustAboveTheGround) {
    test::ToolScene scene;
    auto a = scene.part("A", Vector3(4, 1.2f, 2), Vector3(0, 10.6f, 0), nullptr, false);
    auto b = scene.part("B", Vector3(2, 1.2f, 2), Vector3(0, 11.8f, 0), nullptr, false);
    PartGroupMover mover(a, listOf({a.get(), b.get()}), scene.workspace());
    mover.startDragging();
    // The move has no y part, yet the group must drop: its underside starts at 10 and ends close
    // to 0. B keeps its 1.2 studs above A, so the group falls as one piece.
    mover.moveAndSettle(Vector3(3, 0, 0));
    mover.finishDragging();
    const float low = Math::primitiveExtents(std::vector<Primitive*>{a->getPrimitive(), b->getPrimitive()}).low().y;
    EXPECT_GE(low, -0.01f);
    EXPECT_LT(low, 0.1f);
    EXPECT_FLOAT_EQ(a->getPosition().x, 3.0f);
    EXPECT_NEAR(b->getPosition().y - a->getPosition().y, 1.2f, 1e-4f);
}

TEST(PartGroupMover, SettlesOnWhatLiesBelow) {
    test::ToolScene scene;
    scene.part("Plate", Vector3(8, 1.2f, 8), Vector3(0, 0.6f, 0));
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(6, 5, 0), nullptr, false);
    PartGroupMover mover(brick, listOf({brick.get()}), scene.workspace());
    mover.startDragging();
    // Brings the brick from x = 6 to x = 0, over the plate, whose top is at 1.2. Subtracting half
    // the brick's height, 0.6, from its centre gives the underside that is compared with that top.
    mover.moveAndSettle(Vector3(-6, 0, 0));
    mover.finishDragging();
    EXPECT_GE(brick->getPosition().y - 0.6f, 1.2f - 0.01f);
    EXPECT_LT(brick->getPosition().y - 0.6f, 1.3f + 0.01f);
}

struct WallCase {
    const char* what;
    float wallLowX;
    Vector3 target;
    float expectedX;
};

// The brick is 2 studs wide, so its centre must stay 1 stud short of the wall: with the wall at 6
// it stops at 5. With the wall at 20 it reaches the target of 10.
TEST(PartGroupMover, MovesCollisionFreeUpToTheLastFreeGridPoint) {
    const WallCase cases[] = {
        {"wall at 6, target 10", 6.0f, Vector3(10, 0, 0), 5.0f},
        {"free target", 20.0f, Vector3(10, 0, 0), 10.0f},
        // 0.6 snaps to 1, which is blocked, and the trial point snaps back
        // to 0: the search must end there.
        {"off-grid target", 1.5f, Vector3(0.6f, 0, 0), 0.0f},
    };
    for (const WallCase& c : cases) {
        // A new scene for each case, so no wall or brick is left over from the one before.
        test::ToolScene scene;
        // The wall reaches from its low x to 14 studs beyond.
        scene.part("Wall", Vector3(14, 10, 10), Vector3(c.wallLowX + 7.0f, 5, 0));
        auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(0, 0.6f, 0), nullptr, false);
        PartGroupMover mover(brick, listOf({brick.get()}), scene.workspace());
        mover.startDragging();
        mover.moveCollisionFree(c.target);
        mover.finishDragging();
        EXPECT_FLOAT_EQ(brick->getPosition().x, c.expectedX) << c.what;
        EXPECT_FALSE(mover.isColliding()) << c.what;
    }
}

TEST(PartGroupMover, CollisionFreeMoveOfNothingIsZero) {
    test::ToolScene scene;
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(0, 0.6f, 0), nullptr, false);
    PartGroupMover mover(brick, listOf({brick.get()}), scene.workspace());
    // Taken out after the mover was built, so the mover still lists the brick but has nothing left
    // to move, and the answer is a zero offset.
    brick->setParent(nullptr);
    EXPECT_EQ(mover.moveCollisionFree(Vector3(5, 0, 0)), Vector3());
    EXPECT_FALSE(mover.hasLiveParts());
}

// The same start and finish treat the two differently: one part alone loses both its velocities,
// while the parts of a group keep theirs.
TEST(PartGroupMover, ASinglePartStopsAndAGroupKeepsItsVelocities) {
    test::ToolScene scene;
    auto single = scene.part("Single", Vector3(2, 1.2f, 2), Vector3(0, 0.6f, 0), nullptr, false);
    auto a = scene.part("A", Vector3(2, 1.2f, 2), Vector3(10, 0.6f, 0), nullptr, false);
    auto b = scene.part("B", Vector3(2, 1.2f, 2), Vector3(10, 1.8f, 0), nullptr, false);
    for (auto* p : {single.get(), a.get(), b.get()}) {
        p->setVelocity(Vector3(1, 2, 3));
        p->setRotVelocity(Vector3(0, 1, 0));
    }
    PartGroupMover one(single, listOf({single.get()}), scene.workspace());
    one.startDragging();
    one.finishDragging();
    EXPECT_EQ(single->getVelocity(), Vector3());
    EXPECT_EQ(single->getRotVelocity(), Vector3());

    PartGroupMover group(a, listOf({a.get(), b.get()}), scene.workspace());
    group.startDragging();
    group.finishDragging();
    EXPECT_EQ(a->getVelocity(), Vector3(1, 2, 3));
    EXPECT_EQ(b->getRotVelocity(), Vector3(0, 1, 0));
}

TEST(PartGroupMover, APartDeletedDuringTheDragIsNotTouched) {
    test::ToolScene scene;
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(0, 0.6f, 0), nullptr, false);
    PartGroupMover mover(brick, listOf({brick.get()}), scene.workspace());
    mover.startDragging();
    EXPECT_TRUE(brick->getDragging());
    brick->setParent(nullptr);
    // Finishing a drag sets a single part's velocity to zero, so a value given after the removal
    // reveals whether the mover still wrote to the part.
    brick->setVelocity(Vector3(0, 5, 0));
    mover.finishDragging();
    EXPECT_EQ(brick->getVelocity(), Vector3(0, 5, 0));
    EXPECT_TRUE(mover.isIdle());
}

TEST(PartGroupMover, DestroyedMidDragLeavesNoPartDragging) {
    test::ToolScene scene;
    auto a = scene.part("A", Vector3(2, 1.2f, 2), Vector3(0, 0.6f, 0), nullptr, false);
    auto b = scene.part("B", Vector3(2, 1.2f, 2), Vector3(0, 1.8f, 0), nullptr, false);
    {
        // The inner scope destroys the mover without finishDragging, so clearing the dragging flag
        // on both parts is left to its destructor.
        PartGroupMover mover(a, listOf({a.get(), b.get()}), scene.workspace());
        mover.startDragging();
        EXPECT_TRUE(a->getDragging());
        EXPECT_TRUE(b->getDragging());
    }
    EXPECT_FALSE(a->getDragging());
    EXPECT_FALSE(b->getDragging());
}

// The centre (0.5, 0.6, 0) snaps to (0, 0.6, 0), as the half goes to the even 0. The brick is thus
// 0.5 off the pivot along x, and the quarter turn carries that offset to -0.5 along z.
TEST(PartGroupMover, RotatesAboutTheSnappedCentre) {
    test::ToolScene scene;
    auto brick = scene.part("Brick", Vector3(4, 1.2f, 2), Vector3(0.5f, 0.6f, 0), nullptr, false);
    PartGroupMover mover(brick, listOf({brick.get()}), scene.workspace());
    const V3D::Matrix3 turn(0, 0, 1, 0, 1, 0, -1, 0, 0);
    mover.rotateGroup(turn);
    EXPECT_NEAR(brick->getPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(brick->getPosition().y, 0.6f, 1e-5f);
    EXPECT_NEAR(brick->getPosition().z, -0.5f, 1e-5f);
    EXPECT_EQ(brick->getCoordinateFrame().rotation, turn);
}

}  // namespace
}  // namespace VNT
