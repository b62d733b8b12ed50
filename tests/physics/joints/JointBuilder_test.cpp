/*
 * Checks which joint, if any, is made between two touching bricks, and how its frames and glue
 * patch come out. A small fixture stacks one brick on another with chosen surfaces on the touching
 * faces; tests then move, turn or resize the upper brick and ask for a joint. Table tests look at
 * the joint's kind alone, while the later ones keep the joint and inspect its contents. The joint
 * refers to the fixture's bricks, so it is declared after them and destroyed first.
 */
#include "physics/joints/JointBuilder.h"

#include "physics/joints/GlueJoint.h"
#include "physics/joints/Joint.h"
#include "physics/PhysicsScene.h"
#include "physics/Primitive.h"

#include <gtest/gtest.h>

#include <memory>

namespace VNT {
namespace {

// These go straight to setSurfaceType, so they must agree with the numbering the joint builder
// uses; otherwise the tables would test other pairs.
const int SMOOTH = 0, GLUE = 1, WELD = 2, STUDS = 3, INLET = 4, HINGE = 6, MOTOR = 7, STEPPING = 8;

// Two 4 x 1 x 2 bricks, the upper one standing on the lower one's Top face.
struct Stack {
    Primitive lower{Geometry::BLOCK};
    Primitive upper{Geometry::BLOCK};
    Stack(int lowerTop, int upperBottom, float lift = 0.0f, float turn = 0.0f) {
        // The other faces are made smooth so that the touching pair alone decides the joint.
        for (Primitive* p : {&lower, &upper}) {
            p->setSize(V3D::Vector3(4, 1, 2));
            for (int f = 0; f < 6; ++f)
                p->setSurfaceType(f, SMOOTH);
        }
        lower.setSurfaceType(FaceTop, lowerTop);
        upper.setSurfaceType(FaceBottom, upperBottom);
        // The lower brick fills y from 0 to 1 and the upper starts at 1 + lift, so zero lift means
        // the faces meet exactly. The turn is about y, the faces' normal, and keeps them parallel.
        lower.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 0.5f, 0)));
        upper.setCoordinateFrame(V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), turn),
                                                      V3D::Vector3(0, 1.5f + lift, 0)));
    }
    Joint::JointType join() {
        // The caller owns what makeJoint returns. Null means no joint was made and is reported as
        // NO_JOINT.
        std::unique_ptr<Joint> j(makeJoint(&lower, &upper));
        return j ? j->getJointType() : Joint::NO_JOINT;
    }
};

TEST(JointBuilder, SurfacePairsMakeTheirJointKinds) {
    // Studs and inlet need each other, in either order, while glue, weld, hinge and motor work
    // from one side. Rows with two active surfaces fix the precedence: hinge over weld, weld over
    // glue.
    struct Row {
        const char* name;
        int lowerTop, upperBottom;
        Joint::JointType kind;
    } rows[] = {
        {"studs into inlet", STUDS, INLET, Joint::SNAP_JOINT},
        {"inlet onto studs", INLET, STUDS, Joint::SNAP_JOINT},
        {"studs on studs", STUDS, STUDS, Joint::NO_JOINT},
        {"smooth on inlet", SMOOTH, INLET, Joint::NO_JOINT},
        {"weld on smooth", WELD, SMOOTH, Joint::WELD_JOINT},
        {"smooth under weld", SMOOTH, WELD, Joint::WELD_JOINT},
        {"weld tried before glue", WELD, GLUE, Joint::WELD_JOINT},
        {"glue on smooth", GLUE, SMOOTH, Joint::GLUE_JOINT},
        {"glue on studs", GLUE, STUDS, Joint::GLUE_JOINT},
        {"hinge before weld", HINGE, WELD, Joint::ROTATE_JOINT},
        {"hinge on smooth", HINGE, SMOOTH, Joint::ROTATE_JOINT},
        {"motor", MOTOR, SMOOTH, Joint::ROTATE_V_JOINT},
        {"stepping motor", STEPPING, INLET, Joint::ROTATE_P_JOINT},
        {"smooth on smooth", SMOOTH, SMOOTH, Joint::NO_JOINT},
    };
    for (const Row& row : rows) {
        Stack s(row.lowerTop, row.upperBottom);
        EXPECT_EQ(row.kind, s.join()) << row.name;
    }
}

TEST(JointBuilder, GapsAndTurnsFollowTheTolerances) {
    // Rows come in pairs around a limit. Snapping refuses a gap of 0.02 that glue would accept,
    // and a 0.02 turn that a hinge ignores, since a hinge turns about that axis anyway.
    struct Row {
        const char* name;
        int lowerTop, upperBottom;
        float lift, turn;
        Joint::JointType kind;
    } rows[] = {
        {"snap raised 0.02", STUDS, INLET, 0.02f, 0.0f, Joint::NO_JOINT},
        {"snap raised 0.005", STUDS, INLET, 0.005f, 0.0f, Joint::SNAP_JOINT},
        {"snap turned 0.02 rad", STUDS, INLET, 0.0f, 0.02f, Joint::NO_JOINT},
        {"hinge turned 0.02 rad", HINGE, SMOOTH, 0.0f, 0.02f, Joint::ROTATE_JOINT},
        {"glue raised 0.04", GLUE, SMOOTH, 0.04f, 0.0f, Joint::GLUE_JOINT},
        {"glue raised 0.06", GLUE, SMOOTH, 0.06f, 0.0f, Joint::NO_JOINT},
    };
    for (const Row& row : rows) {
        Stack s(row.lowerTop, row.upperBottom, row.lift, row.turn);
        EXPECT_EQ(row.kind, s.join()) << row.name;
    }
}

TEST(JointBuilder, FacesOverlappingTooLittleMakeNoJoint) {
    Stack s(WELD, SMOOTH);
    // Slid along x until the faces overlap by 0.3.
    s.upper.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(3.7f, 1.5f, 0)));
    EXPECT_EQ(Joint::NO_JOINT, s.join());
    // The bricks are 4 long, so a slide of 3.5 leaves 0.5 shared, enough for a weld.
    s.upper.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(3.5f, 1.5f, 0)));
    EXPECT_EQ(Joint::WELD_JOINT, s.join());
}

TEST(JointBuilder, TheLargerMotorSideBecomesTheFirstPrimitive) {
    Stack s(MOTOR, MOTOR);
    // Taller but with the same 4 x 2 footprint, so the touching faces cannot settle which side is
    // larger. The centre moves to 1 + 3/2 = 2.5 to keep the faces in contact.
    s.upper.setSize(V3D::Vector3(4, 3, 2));
    s.upper.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 2.5f, 0)));
    std::unique_ptr<Joint> j(makeJoint(&s.lower, &s.upper));
    ASSERT_TRUE(j);
    // The upper brick was passed second, so the builder must have swapped the two.
    EXPECT_EQ(&s.upper, j->getPrimitive(0));
    // Its joint axis points out of the upper part's Bottom face.
    EXPECT_EQ(FaceBottom, vector3ToNormalId(j->getCoordinateFrame(0).rotation.getColumn(2)));
}

TEST(JointBuilder, WeldFramesAreSnappedToTheGrid) {
    Stack s(WELD, SMOOTH);
    s.upper.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0.04f, 1.5f, 0)));
    std::unique_ptr<Joint> j(makeJoint(&s.lower, &s.upper));
    ASSERT_TRUE(j);
    // The upper brick sits 0.04 off along x, yet its joint frame holds 0.
    EXPECT_FLOAT_EQ(0.0f, j->getCoordinateFrame(1).translation.x);
    const V3D::CoordinateFrame unsnapped(V3D::Vector3(-0.04f, -1.0f, 0));
    // Snapping belongs to building the joint: a frame set afterwards is kept as given.
    j->setCoordinateFrame(1, unsnapped);
    EXPECT_FLOAT_EQ(-0.04f, j->getCoordinateFrame(1).translation.x);
}

TEST(JointBuilder, GluePatchIsTheSharedRectangle) {
    Stack s(GLUE, SMOOTH);
    std::unique_ptr<Joint> j(makeJoint(&s.lower, &s.upper));
    ASSERT_TRUE(j);
    // The cast is unchecked and relies on glue against smooth making a glue joint, as the table
    // above expects.
    auto* glue = static_cast<GlueJoint*>(j.get());
    // A 4 x 2 stud rectangle: 75000 x 3.191 x 2.
    EXPECT_NEAR(478650.0f, glue->getBreakForce(), 1.0f);
    // Each patch is in its own brick's frame: the shared plane at world y = 1 is 0.5 above the
    // lower centre and 0.5 below the upper one.
    EXPECT_NEAR(0.5f, glue->patch0[0].y, 1e-5f);
    EXPECT_NEAR(-0.5f, glue->patch1[0].y, 1e-5f);
}

}  // namespace
}  // namespace VNT
