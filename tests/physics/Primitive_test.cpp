/*
 * Checks the primitive as the place where size, shape, frame and surface settings meet. A setter
 * filters its input, then passes the result on to the geometry, the body's mass and moment, the
 * cached extents and the contact stiffness, and the tests read those back. Some tests need a
 * world, because anchoring, joints and the sleeping state only show once a primitive is inserted
 * and assembled. Such a primitive is declared after its world and so is destroyed first, which is
 * why each test removes it before the scope ends.
 */
#include "physics/assembly/IMoving.h"
#include "physics/Controller.h"
#include "physics/geometry/Block.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "V3D/Math.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VNT;

// Two limits apply. A side is cut to 512, and a block that is still too large loses height only:
// 500 x 500 x 500 becomes 500 x 4 x 500, a volume of 1,000,000, with x and z kept.
TEST(Primitive, SizeClamps) {
    struct Case {
        V3D::Vector3 in, out;
    } cases[] = {
        {V3D::Vector3(600, 2, 2), V3D::Vector3(512, 2, 2)},
        {V3D::Vector3(500, 500, 500), V3D::Vector3(500, 4, 500)},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(4, 1.2f, 2)},
    };
    for (const Case& c : cases) {
        Primitive p(Geometry::BLOCK);
        p.setSize(c.in);
        EXPECT_EQ(p.getSize(), c.out) << c.in.x << "," << c.in.y << "," << c.in.z;
        // The mass follows the clamped size, not the requested one; at density 1 it equals the
        // volume.
        EXPECT_EQ(p.getBody()->getMass(), c.out.x * c.out.y * c.out.z);
    }
}

TEST(Primitive, ResizeToCurrentSizeDoesNothing) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(1, 2, 3));
    p.setMass(100.0f);
    p.setSize(V3D::Vector3(1, 2, 3));
    // A size equal to the current one returns before the mass is worked out again. Otherwise the
    // 100 set by hand would be replaced by the volume, 1 * 2 * 3 = 6.
    EXPECT_EQ(p.getBody()->getMass(), 100.0f);
}

// The expected stiffness is base * 960000 * scale. The unit cube gives 0.91 * 960000 = 873600, and
// the block with a side of 0.5 gets half of that, 436800. For the larger shapes the base grows
// with the size: 27 * 0.25 = 6.75 for the cube of side 3, and 0.175 * 216 = 37.8 for the ball,
// where 216 is the volume of its bounding box.
TEST(Primitive, ContactStiffness) {
    struct Case {
        int type;
        V3D::Vector3 size;
        float base;
        float scale;
    } cases[] = {
        {Geometry::BLOCK, V3D::Vector3(1, 1, 1), 0.91f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(0.5f, 1, 1), 0.91f, 0.5f},
        {Geometry::BALL, V3D::Vector3(2, 2, 2), 1.49f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(2, 4, 1), 3.5f * 4.79f / 3.5f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(20, 1, 2), 0.75f * 20.0f, 1.0f},
        {Geometry::BLOCK, V3D::Vector3(3, 3, 3), 27.0f * 0.25f, 1.0f},
        {Geometry::BALL, V3D::Vector3(6, 6, 6), 0.175f * 216.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Primitive p(c.type);
        p.setSize(c.size);
        EXPECT_FLOAT_EQ(p.getContactStiffness(), c.base * 960000.0f * c.scale) << c.size.x << "," << c.size.y;
    }
}

TEST(Primitive, RotatedExtentsAndMoments) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(4, 4, 4));
    p.setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.78539816f), V3D::Vector3(10, 0, 0)));
    const Extents& box = p.getFastFuzzyExtents();
    // Turned by 45 degrees about y, the half width becomes 2 * sqrt(2) = 2.828, and the fuzzy box
    // adds 0.01 on each side. The height is untouched by this turn, hence 2 + 0.01 below.
    EXPECT_NEAR(box.low().x, 10.0f - 2.8284271f - 0.01f, 1e-4);
    EXPECT_NEAR(box.high().y, 2.01f, 1e-5);
    // Volume 64, hollow-box moment of the mass.
    EXPECT_EQ(p.getBody()->getMass(), 64.0f);
    // The cast holds because the primitive was made as a block. The moment must be the one for the
    // actual mass of 64 and stay in body space, unaffected by the rotation.
    EXPECT_EQ(p.getBody()->getMoment(), static_cast<const Block*>(p.getGeometry())->getMoment(64.0f));
}

TEST(Primitive, EdgeListsSwapRemove) {
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK), c(Geometry::BLOCK), d(Geometry::BLOCK);
    Joint ab(&a, &b), ac(&a, &c), ad(&a, &d);
    Primitive::insertEdge(&ab);
    Primitive::insertEdge(&ac);
    Primitive::insertEdge(&ad);
    // The order of the two primitives does not matter to the lookup: the joint was made as (a, c)
    // and is found as (c, a).
    EXPECT_EQ(Primitive::getJoint(&c, &a), &ac);
    Primitive::removeEdge(&ab);
    // The list of `a` held ab, ac, ad. Removing ab puts the last entry, ad, into slot 0, so the
    // stored index of ad has to change from 2 to 0 or a later removal would hit the wrong slot.
    // The removed joint gets -1.
    EXPECT_EQ(a.getJointAt(0), &ad);
    EXPECT_EQ(ad.index0, 0);
    EXPECT_EQ(ab.index0, -1);
    EXPECT_EQ(Primitive::getJoint(&a, &b), nullptr);
    EXPECT_EQ(Primitive::getJoint(&a, &d), &ad);
}

TEST(Primitive, AnchorFlagsInWorld) {
    World world;
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(2, 2, 2));
    world.insertPrimitive(&p);
    EXPECT_FALSE(world.isAwake(&p));  // assemblies go down with the next update
    world.assemble();
    EXPECT_TRUE(world.isAwake(&p));
    p.setDragAnchor(true);
    EXPECT_FALSE(world.isAwake(&p));
    // The two anchor flags are independent. Setting the lasting one while the drag one is on, then
    // dropping the drag one, must leave the primitive fixed throughout.
    p.setAnchor(true);
    p.setDragAnchor(false);
    EXPECT_FALSE(world.isAwake(&p));
    EXPECT_EQ(static_cast<Joint*>(p.firstJoint())->getJointType(), Joint::ANCHOR_JOINT);
    p.setAnchor(false);
    world.assemble();
    EXPECT_TRUE(world.isAwake(&p));
    // The free joint takes the place of the anchor joint; the two are never held together here, so
    // the count stays at one.
    EXPECT_EQ(p.getNumJoints(), 1);
    EXPECT_EQ(static_cast<Joint*>(p.firstJoint())->getJointType(), Joint::FREE_JOINT);
    world.removePrimitive(&p);
    // Removal also takes away the joint the world itself had added, and clears the stage.
    EXPECT_EQ(p.getNumJoints(), 0);
    EXPECT_EQ(p.getStage(), nullptr);
}

TEST(Primitive, RootPriorityIgnoredInWorld) {
    World world;
    Primitive p(Geometry::BLOCK);
    p.setRootPriority(5);
    world.insertPrimitive(&p);
    p.setRootPriority(1);
    // The priority can be set only outside a world; once inserted, the change to 1 is dropped and
    // 5 stays.
    EXPECT_EQ(p.getRootPriority(), 5);
    world.removePrimitive(&p);
}

namespace {
// Counts the calls that forbid aggregation, which is how a primitive tells its owner that it was
// moved.
struct CountingOwner : IMoving {
    int stopped = 0;
    void setCanAggregate(bool value) override { stopped += value ? 0 : 1; }
    bool hasTouchedListeners() const override { return false; }
};
}  // namespace

TEST(Primitive, SettingTheCurrentFrameSendsNoNotification) {
    Primitive p(Geometry::BLOCK);
    CountingOwner owner;
    p.setOwner(&owner);
    const V3D::CoordinateFrame f(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 0.3f), V3D::Vector3(1, 2, 3));
    p.setCoordinateFrame(f);
    EXPECT_EQ(owner.stopped, 1);
    // With the countdown at 0 a real move is reported again, as the last step of this test shows.
    // An unchanged count after the repeated frame therefore means that no notification was sent.
    owner.countdown = 0;  // the moving manager has counted down
    const std::int32_t stamp = p.getBody()->getStateStamp();
    p.setCoordinateFrame(f);
    EXPECT_EQ(owner.stopped, 1);
    // The unchanged stamp shows that the body was not touched either, so nothing that depends on
    // it is computed anew.
    EXPECT_EQ(p.getBody()->getStateStamp(), stamp);
    p.setCoordinateFrame(V3D::CoordinateFrame(f.rotation, V3D::Vector3(1, 2, 3.5f)));
    EXPECT_EQ(owner.stopped, 2);
    // The owner is declared after the primitive and is destroyed first, so the pointer to it is
    // cleared here.
    p.setOwner(nullptr);
}

TEST(Primitive, FaceFramesAndCorners) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(4, 2, 6));
    p.setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 1.5707964f), V3D::Vector3(10, 0, 0)));
    for (int face = 0; face < 6; ++face) {
        const NormalId f = NormalId(face);
        const V3D::CoordinateFrame frame = p.getFaceFrame(f);
        // The face frame is in body space: the primitive's own quarter turn does not appear in it.
        EXPECT_EQ(frame.rotation, normalIdToMatrix3(f)) << face;
        // Twice as far out as the face itself.
        EXPECT_EQ(frame.translation, normalIdToVector3(f) * p.getSize()) << face;

        const FaceQuad local = p.getFaceCorners(f);
        const int axis = face % 3;
        // Faces 0 to 2 are the positive sides of x, y and z, and 3 to 5 the negative ones in the
        // same order. Face 4, for example, is axis 1 at -0.5 * 2 = -1.
        const float side = (face < 3 ? 0.5f : -0.5f) * p.getSize()[axis];
        const FaceQuad world = p.getFaceCornersInWorld(f);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(local[k][axis], side) << face;
            const V3D::Vector3 w = p.getCoordinateFrame().pointToWorldSpace(local[k]);
            EXPECT_EQ(world[k], w) << face << " " << k;
        }
    }
    // The right face (+x of the body) faces world -z after the quarter turn.
    const FaceQuad right = p.getFaceCornersInWorld(FaceRight);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(right[k].z, -2.0f, 1e-5);
}

// A face without a record reads as a default `SurfaceData`, so callers need not ask whether one
// exists. Setting the default never creates a record, and it frees the one that is there.
TEST(Primitive, SurfaceInputRecordsExistOnlyWhileNotDefault) {
    Primitive p(Geometry::BLOCK);
    EXPECT_FALSE(p.hasSurfaceInputRecord(FaceTop));
    EXPECT_EQ(p.getSurfaceInput(FaceTop), SurfaceData());
    p.setSurfaceInput(FaceTop, SurfaceData());
    EXPECT_FALSE(p.hasSurfaceInputRecord(FaceTop));

    const SurfaceData steer(Controller::Steer, -1.0f, 2.0f);
    p.setSurfaceInput(FaceTop, steer);
    EXPECT_TRUE(p.hasSurfaceInputRecord(FaceTop));
    EXPECT_EQ(p.getSurfaceInput(FaceTop), steer);
    EXPECT_FALSE(p.hasSurfaceInputRecord(FaceBottom));
    p.setSurfaceInput(FaceTop, SurfaceData(Controller::NoInput, -0.5f, 0.5f));
    // A value without input drops the record, and the face then reads as the default again.
    EXPECT_FALSE(p.hasSurfaceInputRecord(FaceTop));
    EXPECT_EQ(p.getSurfaceInput(FaceTop), SurfaceData());

    // Faces outside 0..5 are ignored rather than written past the table.
    p.setSurfaceInput(FaceNone, steer);
    p.setSurfaceType(FaceNone, 3);
    EXPECT_EQ(p.getSurfaceInput(FaceNone), SurfaceData());
    EXPECT_EQ(p.getSurfaceType(FaceNone), 0);
    // Each face keeps its own record while another comes and goes.
    const SurfaceData constant(Controller::Constant, 0.0f, 1.0f);
    p.setSurfaceInput(FaceLeft, steer);
    p.setSurfaceInput(FaceRight, constant);
    p.setSurfaceInput(FaceLeft, SurfaceData());
    EXPECT_FALSE(p.hasSurfaceInputRecord(FaceLeft));
    // Clearing the left face must free its own record alone and leave the right one readable.
    EXPECT_EQ(p.getSurfaceInput(FaceRight), constant);
    p.setSurfaceInput(FaceLeft, steer);  // freed with the primitive
    EXPECT_EQ(p.getSurfaceInput(FaceLeft), steer);
    EXPECT_EQ(p.getSurfaceInput(FaceRight), constant);
}

// A primitive never answers null for its controller: without one of its own it uses the shared
// null controller, whose value is 0. `setController` returns the controller in force afterwards,
// so passing null gives the shared one back.
TEST(Primitive, ControllerDefaultsToTheSharedNullController) {
    // Declared before the primitives, so it outlives the one that points to it.
    struct Fixed : NullController {
        float getValue(InputType) const override { return 0.75f; }
    } fixed;
    Primitive a(Geometry::BLOCK), b(Geometry::BALL);
    EXPECT_EQ(a.getController(), NullController::shared());
    EXPECT_EQ(b.getController(), a.getController());
    EXPECT_EQ(a.getController()->getValue(Controller::Throtle), 0.0f);
    EXPECT_EQ(a.setController(&fixed), &fixed);
    EXPECT_EQ(a.getController()->getValue(Controller::Throtle), 0.75f);
    EXPECT_EQ(a.setController(nullptr), NullController::shared());
}

TEST(Primitive, HitTestInWorldSpace) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(2, 2, 2));
    p.setCoordinateFrame(
        V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.78539816f), V3D::Vector3(0, 5, 0)));
    V3D::Vector3 hit;
    // Starts as true so that the false expected below must have been written by the hit test.
    bool inside = true;
    // Down onto the top face.
    ASSERT_TRUE(
        p.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(0.2f, 20, 0.1f), V3D::Vector3(0, -1, 0)), hit, inside));
    // The centre is at y = 5 and the half height is 1, so the hit lies at 6 in world space, not at
    // 1 in the block's own.
    EXPECT_NEAR(hit.y, 6.0f, 1e-5);
    EXPECT_NEAR(hit.x, 0.2f, 1e-5);
    EXPECT_FALSE(inside);
    // Beside the turned block: its corner reaches out to x = sqrt(2) only.
    EXPECT_FALSE(
        p.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(1.5f, 20, 0), V3D::Vector3(0, -1, 0)), hit, inside));
    EXPECT_TRUE(
        p.hitTest(V3D::Ray::fromOriginAndDirection(V3D::Vector3(1.3f, 20, 0), V3D::Vector3(0, -1, 0)), hit, inside));
}

// The size is carried from the old geometry to the new one, and mass and stiffness are worked out
// again for the new shape.
TEST(Primitive, ChangingShapeKeepsTheSize) {
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(2, 2, 2));
    p.setGeometryType(Geometry::BALL);
    EXPECT_EQ(p.getGeometryType(), Geometry::BALL);
    EXPECT_EQ(p.getSize(), V3D::Vector3(2, 2, 2));
    // A ball of diameter 2 has radius 1 and so a mass of 4/3 * pi = 4.18879 at density 1, against
    // 8 for the block.
    EXPECT_NEAR(p.getBody()->getMass(), 4.1887903f, 1e-6);
    EXPECT_FLOAT_EQ(p.getContactStiffness(), 1.49f * 960000.0f);
    p.setGeometryType(7);  // no such shape: the shared empty geometry, size zero
    EXPECT_EQ(p.getGeometry(), Geometry::emptyGeometry());
    EXPECT_EQ(p.getGeometryType(), Geometry::NONE);
    // Sizing a shapeless primitive leaves the shared shape as it is.
    Primitive other(Geometry::NONE);
    p.setSize(V3D::Vector3(3, 3, 3));
    // Both primitives point to the same empty geometry, so a size written into it would show up
    // here.
    EXPECT_EQ(other.getSize(), V3D::Vector3(0, 0, 0));
    EXPECT_EQ(p.getBody()->getMass(), 0.0f);
    p.setGeometryType(Geometry::BLOCK);
    // The size that is carried over is now the empty geometry's zero; neither the earlier 2 nor
    // the ignored 3 comes back.
    EXPECT_EQ(p.getSize(), V3D::Vector3(0, 0, 0));
}

TEST(Primitive, HostileSizesFramesAndVelocitiesStayOutOfTheKernel) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A primitive of (4, 1.2, 2) asked for another size: negative components
    // count by their absolute value, components that are not finite keep
    // their value, and the clamp follows.
    struct SizeCase {
        const char* name;
        V3D::Vector3 in, out;
    } sizes[] = {
        {"negative", V3D::Vector3(-3, 1, -2), V3D::Vector3(3, 1, 2)},
        {"huge negative", V3D::Vector3(-1e30f, 1.2f, 2), V3D::Vector3(512, 1.2f, 2)},
        {"minus infinity", V3D::Vector3(-inf, 1.2f, 2), V3D::Vector3(4, 1.2f, 2)},
        {"infinity", V3D::Vector3(8, inf, 2), V3D::Vector3(8, 1.2f, 2)},
        {"not a number", V3D::Vector3(nan, nan, 6), V3D::Vector3(4, 1.2f, 6)},
    };
    for (const SizeCase& c : sizes) {
        World world;
        Primitive p(Geometry::BLOCK);
        p.setSize(V3D::Vector3(4, 1.2f, 2));
        // Inserted before the resize, so the bad size meets a primitive that the world already
        // holds.
        world.insertPrimitive(&p);
        p.setSize(c.in);
        EXPECT_EQ(p.getSize(), c.out) << c.name;
        const Extents& e = p.getFastFuzzyExtents();
        // One value that is not finite in the extents would spoil each later comparison with this
        // box.
        EXPECT_TRUE(e.low().isFinite() && e.high().isFinite()) << c.name;
        EXPECT_GT(p.getContactStiffness(), 0.0f) << c.name;
        world.removePrimitive(&p);
    }

    // Frames and velocities that are not finite change nothing.
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(2, 2, 2));
    const V3D::CoordinateFrame at(V3D::Vector3(1, 2, 3));
    p.setCoordinateFrame(at);
    p.setVelocity(V3D::Vector3(1, 0, 0), V3D::Vector3(0, 1, 0));
    // One bad element in the rotation is enough to refuse the whole frame, though its translation
    // is good.
    V3D::CoordinateFrame badRotation = at;
    badRotation.rotation[1][2] = nan;
    const V3D::CoordinateFrame frames[] = {V3D::CoordinateFrame(V3D::Vector3(nan, 0, 0)),
                                           V3D::CoordinateFrame(V3D::Vector3(0, -inf, 0)), badRotation};
    for (const V3D::CoordinateFrame& f : frames) {
        p.setCoordinateFrame(f);
        // The zero velocities given here are finite, yet they are dropped together with the frame;
        // the checks further down still find (1, 0, 0) and (0, 1, 0).
        p.setPV(f, V3D::Vector3(), V3D::Vector3());
        EXPECT_EQ(p.getCoordinateFrame(), at);
    }
    const V3D::Vector3 velocities[] = {V3D::Vector3(inf, 0, 0), V3D::Vector3(0, nan, 0)};
    for (const V3D::Vector3& v : velocities) {
        p.setVelocity(v, V3D::Vector3());
        // The linear part is a valid zero, but a bad angular part refuses the call as a whole, so
        // the linear velocity stays (1, 0, 0).
        p.setVelocity(V3D::Vector3(), v);
        EXPECT_EQ(p.getBody()->getPV().velocity.linear, V3D::Vector3(1, 0, 0));
        EXPECT_EQ(p.getBody()->getPV().velocity.angular, V3D::Vector3(0, 1, 0));
    }
}

TEST(Primitive, ExtentsNeverReachBeyondTheLargestBlock) {
    // A rotation that is not orthonormal (the kernel takes frames as given)
    // would stretch the box far beyond any block.
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(512, 512, 512));
    V3D::Matrix3 stretched = V3D::Matrix3::identity();
    stretched[0][0] = 1e30f;
    p.setCoordinateFrame(V3D::CoordinateFrame(stretched, V3D::Vector3()));
    const Extents& e = p.getFastFuzzyExtents();
    for (int a = 0; a < 3; ++a) {
        // Half the diagonal of a cube of side 512 is 256 * sqrt(3) = 443.4. No rotation can take a
        // block's corner farther from its centre, so the box is held to that reach plus a small
        // margin.
        EXPECT_LE(e.high()[a], 443.6f) << a;
        EXPECT_GE(e.low()[a], -443.6f) << a;
    }
}
