/*
 * Drives PartDragger directly with camera rays, without mouse events or a tool in between. A test
 * builds a small scene, calls startDragging with the part and the grabbed point, and then usually
 * passes rays to drag. It judges the result by the part's frame, the target primitive and face
 * that the dragger reports, and whether the part overlaps anything. A refused drag returns false
 * and must leave the part where it was. The dragger keeps state from startDragging on and from one
 * drag to the next, so the order of the calls matters.
 */
#include "editing/tools/PartDragger.h"

#include "editing/tools/ToolScene.h"
#include "physics/collision/ContactManager.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "world/parts/GroupMover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VNT {
namespace {

using V3D::Vector3;

// Gives the ray from the camera's eye through a world point, as if the pointer were over it. The
// ray does not end at the point and may meet another part before it. The point must differ from
// the eye, or there is no direction to normalise.
V3D::Ray rayTo(const test::ToolScene& scene, const Vector3& point) {
    const Vector3 eye = scene.camera()->getRenderCamera().getCoordinateFrame().translation;
    return V3D::Ray::fromOriginAndDirection(eye, (point - eye).direction());
}

// Compares with the nearest whole number, so the error may lie on either side: 2.99995 passes and
// 2.9998 does not. Negative values work the same way.
bool isWhole(float v) { return std::fabs(v - std::round(v)) < 1e-4f; }

// Accepts a matrix whose entries are each 0, 1 or -1 within 1e-5, which for a rotation means
// quarter turns only. It does not check that the matrix is a rotation: all zeros would pass. The
// test is written as a negated "or" so that a NaN entry fails too.
bool isAxisAligned(const V3D::Matrix3& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(m[r][c]) < 1e-5f || std::fabs(std::fabs(m[r][c]) - 1.0f) < 1e-5f))
                return false;
    return true;
}

// Asks about a group of one part. Lying flush against a neighbour must not count as overlap, since
// the tests expect false for bricks resting on a face.
bool overlapsAnything(const test::ToolScene& scene, PartInstance* part) {
    return groupOverlaps({part->getPrimitive()}, scene.workspace()->getWorld()->getContactManager());
}

TEST(PartDragger, ABrickDraggedOverAPartLiesFlatOnWholeStudsAndQuarterTurns) {
    // Radians: no turn, about 17 degrees and about 69 degrees. The last two start the brick off
    // the grid, one nearer to no turn and the other nearer to a quarter turn.
    const float turns[] = {0.0f, 0.3f, 1.2f};
    for (float angle : turns) {
        test::ToolScene scene(Vector3(0, 20, 20), Vector3(0, 0, 0));
        auto target = scene.part("Target", Vector3(4, 1.2f, 4), Vector3(0, 0.6f, 0));
        auto brick = scene.part("Brick", Vector3(2, 1.2f, 4), Vector3(10, 3, 0), nullptr, false);
        // Only the rotation is replaced; the brick keeps its position.
        V3D::CoordinateFrame frame = brick->getCoordinateFrame();
        frame.rotation = V3D::Matrix3::fromAxisAngle(Vector3(0, 1, 0), angle);
        brick->setCoordinateFrame(frame);
        PartDragger dragger;
        dragger.startDragging(scene.workspace(), brick, brick->getPosition());
        // The point lies on the target's top at y 0.6 + 0.6 = 1.2, at fractions of a stud in x and
        // z, so whole studs in the result can't come from the pointer itself.
        dragger.drag(rayTo(scene, Vector3(0.3f, 1.2f, 0.4f)));
        const V3D::CoordinateFrame placed = brick->getCoordinateFrame();
        EXPECT_EQ(dragger.getTarget().primitive, target->getPrimitive()) << angle;
        EXPECT_EQ(dragger.getTarget().face, FaceTop) << angle;
        // Top face 1.2 plus half the brick's height 0.6.
        EXPECT_NEAR(placed.translation.y, 1.8f, 1e-4f) << angle;
        EXPECT_TRUE(isAxisAligned(placed.rotation)) << angle;
        // Column 1 is the brick's own y axis in world space. Its y must be 1 or -1, so the brick
        // lies on its top or bottom and not on a side.
        EXPECT_NEAR(std::fabs(placed.rotation.getColumn(1).y), 1.0f, 1e-5f) << angle;
        // The brick's footprint corner lies whole studs from the target's.
        const Vector3 half = placed.rotation * Vector3(1, 0.6f, 2);
        // A quarter turn can swap or negate the half sizes, hence fabs. The target's corner is at
        // -2, so adding 2 gives the distance between the corners: an unturned brick centred at x 0
        // has its corner at -1, which gives 1.
        const float cornerX = placed.translation.x - std::fabs(half.x) + 2.0f;
        const float cornerZ = placed.translation.z - std::fabs(half.z) + 2.0f;
        EXPECT_TRUE(isWhole(cornerX)) << angle << " " << cornerX;
        EXPECT_TRUE(isWhole(cornerZ)) << angle << " " << cornerZ;
        EXPECT_FALSE(overlapsAnything(scene, brick.get())) << angle;
    }
}

TEST(PartDragger, ABrickGrabbedOnItsTopAndSeenFromCloseAboveLiesOnATargetOfItsOwnDepth) {
    // The ray from the grab point down to the brick's bottom plane comes out
    // more than half the brick's depth towards the camera; the brick is
    // still laid on the target's top face, not pushed off it by the snap.
    test::ToolScene scene(Vector3(0, 7.81f, 10.62f), Vector3(0, 0, -5));
    auto target = scene.part("Target", Vector3(4, 1.2f, 2), Vector3(4, 0.6f, 0));
    auto brick = scene.part("Brick", Vector3(4, 1.2f, 2), Vector3(0, 0.6f, 0));
    PartDragger dragger;
    // The grab point is on the brick's top and off its centre.
    dragger.startDragging(scene.workspace(), brick, Vector3(0.5f, 1.2f, -0.5f));
    EXPECT_TRUE(dragger.drag(rayTo(scene, Vector3(4, 1.2f, 0))));
    EXPECT_EQ(dragger.getTarget().primitive, target->getPrimitive());
    EXPECT_EQ(dragger.getTarget().face, FaceTop);
    const Vector3 at = brick->getPosition();
    EXPECT_NEAR(at.y, 1.8f, 1e-4f);
    // Both parts are 2 deep, so a centre less than 2 away in z still leaves the brick partly over
    // the target.
    EXPECT_LT(std::fabs(at.z), 2.0f);
    EXPECT_FALSE(overlapsAnything(scene, brick.get()));
}

TEST(PartDragger, PointingAtTheSideOfTheTargetLaysThePartOnThatSide) {
    test::ToolScene scene(Vector3(30, 3, 0), Vector3(0, 3, 0));
    auto target = scene.part("Target", Vector3(4, 6, 4), Vector3(0, 3, 0));
    // The brick starts well off the line from the eye to the target, which runs along y 3 and z 0,
    // so it can't block the ray.
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(0, 12, 20), nullptr, false);
    PartDragger dragger;
    dragger.startDragging(scene.workspace(), brick, brick->getPosition());
    dragger.drag(rayTo(scene, Vector3(2, 3, 0)));
    EXPECT_EQ(dragger.getTarget().face, FaceRight);
    // The side is at x 2 and the brick's half width is 1, so its centre comes to 3. With its 1.2
    // height turned towards the side it would be 2.6.
    EXPECT_NEAR(brick->getPosition().x, 3.0f, 1e-3f);
    EXPECT_FALSE(overlapsAnything(scene, brick.get()));
}

TEST(PartDragger, OffTheEdgeOfTheTopFaceItTriesTheTargetsOtherFaces) {
    test::ToolScene scene(Vector3(0, 20, 20), Vector3(0, 0, 0));
    auto target = scene.part("Target", Vector3(4, 1.2f, 4), Vector3(0, 10, 0));
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(20, 20, 0), nullptr, false);
    PartDragger dragger;
    dragger.startDragging(scene.workspace(), brick, brick->getPosition());
    // An assertion, because the next drag is meant to start from a brick already lying on the top
    // face at y 10.6.
    ASSERT_TRUE(dragger.drag(rayTo(scene, Vector3(0, 10.6f, 0))));
    ASSERT_EQ(dragger.getTarget().face, FaceTop);
    // Past the back edge the top face's plane still holds the point, but
    // the brick would lie beside the face: the back face is taken.
    dragger.drag(rayTo(scene, Vector3(0, 10.6f, 3)));
    // The ray from the eye through (0, 10.6, 3) crosses the plane of the back face, z 2, at a
    // height of about 10.05, which is within the target's 9.4 to 10.6.
    EXPECT_EQ(dragger.getTarget().face, FaceBack);
    EXPECT_NEAR(brick->getPosition().z, 3.0f, 1e-3f);
    EXPECT_FALSE(overlapsAnything(scene, brick.get()));
}

TEST(PartDragger, TowardsTheCameraThePartStopsSixStudsAway) {
    test::ToolScene scene(Vector3(0, 5, 10), Vector3(0, 0, 0));
    scene.part("Floor", Vector3(100, 1.2f, 100), Vector3(0, -0.6f, 0));
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(0, 0.6f, -20), nullptr, false);
    PartDragger dragger;
    dragger.startDragging(scene.workspace(), brick, brick->getPosition());
    // This point is over 20 studs from the eye, so the drag is accepted and gives a valid place to
    // compare with.
    dragger.drag(rayTo(scene, Vector3(0, 0, -10)));
    const V3D::CoordinateFrame valid = brick->getCoordinateFrame();
    EXPECT_LT(valid.translation.z, -5.0f);
    // From the eye at (0, 5, 10) to (0, 0, 9) is the root of 26, about 5.1 studs and so under six.
    // The drag must be refused and the brick must keep its last valid place.
    EXPECT_FALSE(dragger.drag(rayTo(scene, Vector3(0, 0, 9))));
    EXPECT_EQ(brick->getCoordinateFrame().translation, valid.translation);
}

TEST(PartDragger, PointingAtTheSkyLeavesThePartInPlace) {
    test::ToolScene scene(Vector3(0, 5, 30), Vector3(0, 5, 0));
    auto brick = scene.part("Brick", Vector3(2, 1.2f, 2), Vector3(0, 5, 0), nullptr, false);
    const V3D::CoordinateFrame before = brick->getCoordinateFrame();
    PartDragger dragger;
    dragger.startDragging(scene.workspace(), brick, brick->getPosition());
    // The ray climbs from y 5 to y 40 and passes far above the brick. The test adds no other part,
    // so there is no touching neighbour to fall back on either.
    EXPECT_FALSE(dragger.drag(rayTo(scene, Vector3(0, 40, 0))));
    EXPECT_EQ(brick->getCoordinateFrame().translation, before.translation);
    EXPECT_EQ(brick->getCoordinateFrame().rotation, before.rotation);
}

TEST(PartDragger, TheNeighbourTheRayPassesNearestIsTriedWhateverTheContactOrder) {
    // Three bricks in a row, the middle one grabbed on its top and the
    // pointer raised just above it, into the sky: nothing lies under the
    // pointer, so the touching neighbours are tried. The ray passes close
    // to the left one's top and far from the right one's side; laid on
    // either it does not fit, and the brick stays. The order of the middle
    // brick's contacts is the history of earlier moves (here: which
    // neighbour came back last), and makes no difference.
    for (const bool rightLast : {false, true}) {
        SCOPED_TRACE(rightLast ? "the right brick's contact last" : "the left brick's contact last");
        test::ToolScene scene(Vector3(0, 5, 5), Vector3(0, 0, -5));
        auto brick = scene.part("Brick", Vector3(4, 1.2f, 2), Vector3(0, 0.6f, 0));
        auto right = scene.part("Right", Vector3(4, 1.2f, 2), Vector3(4, 0.6f, 0));
        auto left = scene.part("Left", Vector3(4, 1.2f, 2), Vector3(-4, 0.6f, 0));
        // Moving one neighbour 100 studs off and back to the same place breaks its contact with
        // the brick and makes it anew. The layout ends up the same in both runs and only the
        // contact order differs.
        PartInstance* again = rightLast ? right.get() : left.get();
        const V3D::CoordinateFrame home = again->getCoordinateFrame();
        again->setCoordinateFrame(V3D::CoordinateFrame(Vector3(100, 0.6f, 0)));
        again->setCoordinateFrame(home);
        const V3D::CoordinateFrame before = brick->getCoordinateFrame();
        PartDragger dragger;
        dragger.startDragging(scene.workspace(), brick, Vector3(0.5f, 1.2f, -0.5f));
        // The row's tops are at y 1.2 and its far edge is at z -1. The ray falls towards the back
        // but is still at y 2.3 there, so it misses all three bricks.
        EXPECT_FALSE(dragger.drag(rayTo(scene, Vector3(0.5f, 2.3f, -1))));
        EXPECT_EQ(brick->getCoordinateFrame().translation, before.translation);
    }
}

TEST(PartDragger, AStandardBrickOnItsSideStandsUpWhenTheDragStarts) {
    for (bool standard : {true, false}) {
        test::ToolScene scene;
        auto brick = scene.part("Brick", Vector3(2, 1.2f, 4), Vector3(0, 5, 0), nullptr, false);
        // An inlet bottom and smooth sides make up the standard brick here. The other run changes
        // only the sides, to weld, and must not be stood up.
        brick->getSurface(FaceBottom).setSurfaceType(INLET);
        for (NormalId side : {FaceRight, FaceLeft, FaceBack, FaceFront})
            brick->getSurface(side).setSurfaceType(standard ? SMOOTH : WELD);
        V3D::CoordinateFrame onSide(Vector3(0, 5, 0));
        // A quarter turn about z, which points the brick's own top along -x.
        onSide.rotation = V3D::Matrix3::fromAxisAngle(Vector3(0, 0, 1), 1.57079633f);
        brick->setCoordinateFrame(onSide);
        PartDragger dragger;
        dragger.startDragging(scene.workspace(), brick, brick->getPosition());
        // No drag is called, so the turn has to come from startDragging. The comparison is exact:
        // a rotation merely close to the identity would not do.
        EXPECT_EQ(brick->getCoordinateFrame().rotation == V3D::Matrix3::identity(), standard) << standard;
        EXPECT_EQ(brick->getPosition(), Vector3(0, 5, 0));
    }
}

}  // namespace
}  // namespace VNT
