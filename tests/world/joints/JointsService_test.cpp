/*
 * Checks how joints come and go in a place. Touching surfaces that suit each other give a joint
 * instance under the joints service, when makeJoints is called or a place is loaded, and
 * breakJoints or an overload removes it. Joints built by hand get their parts through setPart0 and
 * setPart1 and enter the world through setParent; the tests then follow them as their parent or
 * parts leave. Surfaces are set before makeJoints, which picks the joint from them. The world is
 * stepped by hand, so the expected turn of a motor follows from the number of steps.
 */
#include "world/joints/JointsService.h"

#include "core/ServiceProvider.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlWriter.h"
#include "physics/joints/GlueJoint.h"
#include "physics/joints/RotateVJoint.h"
#include "physics/World.h"
#include "V3D/Math.h"
#include "world/joints/Glue.h"
#include "world/joints/Motor.h"
#include "world/joints/Snap.h"
#include "world/joints/Weld.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace VNT;
using namespace VNT::test;

namespace {

// Half the height is 0.6, so bricks centred at heights 0.6 and 1.8 touch exactly at 1.2.
const V3D::Vector3 kBrick(4.0f, 1.2f, 2.0f);

JointsService* service(const OpenDataModel& dm) { return ServiceProvider::find<JointsService>(dm.get()); }

// The child list may be null, which counts as zero.
int numChildren(Instance* i) { return i->getChildren() ? static_cast<int>(i->getChildren()->size()) : 0; }

// Null for several children as well as for none, so a test that gets an instance also knows that
// no second joint was made.
std::shared_ptr<Instance> onlyChild(Instance* i) {
    return numChildren(i) == 1 ? (*i->getChildren())[0] : std::shared_ptr<Instance>();
}

void steps(const OpenDataModel& dm, int n) {
    for (int i = 0; i < n; ++i)
        dm.workspace()->getWorld()->step(1.0f / 30.0f, false);
}

TEST(JointsService, StudsUnderAnInletSnapOnJoinButNotWhenLifted) {
    struct Row {
        const char* name;
        float lift;
        // The lifted brick's underside is at 1.82 - 0.6 = 1.22, above the lower one's top at 1.2.
        // That gap of 0.02 is already too wide to join.
        bool snaps;
    } rows[] = {{"stacked", 0.0f, true}, {"lifted 0.02", 0.02f, false}};
    for (const Row& row : rows) {
        OpenDataModel dm;
        auto lower = partAt(V3D::Vector3(0, 0.6f, 0), dm.workspace(), kBrick);
        auto upper = partAt(V3D::Vector3(0, 1.8f + row.lift, 0), dm.workspace(), kBrick);
        // The part asked to make the joints becomes Part0, and the one it finds becomes Part1.
        upper->makeJoints();
        JointsService* joints = service(dm);
        ASSERT_TRUE(joints);
        auto snap = std::dynamic_pointer_cast<Snap>(onlyChild(joints));
        ASSERT_EQ(row.snaps, snap != nullptr) << row.name;
        if (!snap)
            continue;
        EXPECT_EQ("Snap", snap->getName()) << row.name;
        EXPECT_EQ(upper.get(), snap->getPart0()) << row.name;
        EXPECT_EQ(lower.get(), snap->getPart1()) << row.name;
        // Breaking the upper part's joints removes the instance again.
        upper->breakJoints();
        // The test still holds the snap here, so this shows that it left the service, not that it
        // was destroyed.
        EXPECT_EQ(0, numChildren(joints)) << row.name;
    }
}

std::shared_ptr<PartInstance> partNamed(const OpenDataModel& dm, const char* name) {
    for (const auto& child : *dm.workspace()->getChildren())
        if (child->getName() == name)
            return std::dynamic_pointer_cast<PartInstance>(child);
    return nullptr;
}

// Two bricks stacked, their facing surfaces set by hand, joined by one
// Snap: BreakJoints on either part removes it, whichever part the joint
// names first, whether MakeJoints made it or the place's load joined them.
TEST(JointsService, BreakJointsOnEitherPartRemovesTheirSnap) {
    struct Row {
        const char* name;
        bool upperFirst;  // the part the Snap names first (Part0)
        bool loaded;      // joined by the load of a place holding the two
        bool upperBreaks;
    } rows[] = {
        {"upper makes, upper breaks", true, false, true},
        {"upper makes, lower breaks", true, false, false},
        {"lower makes, upper breaks", false, false, true},
        {"lower makes, lower breaks", false, false, false},
        {"loaded upper first, upper breaks", true, true, true},
        {"loaded upper first, lower breaks", true, true, false},
        {"loaded lower first, upper breaks", false, true, true},
        {"loaded lower first, lower breaks", false, true, false},
    };
    for (const Row& row : rows) {
        OpenDataModel made;
        auto lower = partAt(V3D::Vector3(0, 0.6f, 0), nullptr, kBrick);
        lower->setName("Stack1");
        auto upper = partAt(V3D::Vector3(0, 1.8f, 0), nullptr, kBrick);
        upper->setName("Stack2");
        // Every face is made smooth first, so that only the studs and the inlet set below can make
        // a joint.
        for (auto* part : {upper.get(), lower.get()})
            for (int f = 0; f < 6; ++f)
                part->getSurface(static_cast<NormalId>(f)).setSurfaceType(SMOOTH);
        lower->getSurface(FaceTop).setSurfaceType(STUDS);
        upper->getSurface(FaceBottom).setSurfaceType(INLET);
        // The part in the workspace first is joined first on load.
        (row.upperFirst ? upper : lower)->setParent(made.workspace());
        (row.upperFirst ? lower : upper)->setParent(made.workspace());

        // Declared outside the branch so that the loaded place lives until the checks are done; dm
        // points at whichever place the row tests.
        OpenDataModel loaded;
        const OpenDataModel* dm = &made;
        if (row.loaded) {
            std::ostringstream text;
            {
                // The inner block ends the writer before its text is read back.
                TextXmlWriter writer(text);
                SerializerV2::writeChildren(*made.get(), writer);
            }
            std::istringstream in(text.str());
            loaded->load(in);
            dm = &loaded;
            // From here on both names mean the loaded copies; the originals stay in the place that
            // was saved.
            lower = partNamed(loaded, "Stack1");
            upper = partNamed(loaded, "Stack2");
            ASSERT_TRUE(lower && upper) << row.name;
        } else {
            (row.upperFirst ? upper : lower)->makeJoints();
        }
        auto snap = std::dynamic_pointer_cast<Snap>(onlyChild(service(*dm)));
        ASSERT_TRUE(snap) << row.name;
        EXPECT_EQ((row.upperFirst ? upper : lower).get(), snap->getPart0()) << row.name;
        // The strong reference is dropped before the break, so the weak one can expire only if
        // nothing else keeps the snap alive either.
        std::weak_ptr<Snap> watch = snap;
        snap.reset();
        (row.upperBreaks ? upper : lower)->breakJoints();
        EXPECT_EQ(0, numChildren(service(*dm))) << row.name;
        EXPECT_TRUE(watch.expired()) << row.name;
        // The kernel joint between the two primitives must go together with its instance.
        EXPECT_EQ(nullptr, Primitive::getJoint(upper->getPrimitive(), lower->getPrimitive())) << row.name;
    }
}

TEST(JointsService, AnOverloadedGlueJointBreaksAndItsInstanceLeaves) {
    OpenDataModel dm;
    auto top = partAt(V3D::Vector3(0, 20.6f, 0), dm.workspace(), kBrick);
    top->setAnchored(true);
    auto hanging = partAt(V3D::Vector3(0, 19.4f, 0), nullptr, kBrick);
    hanging->getSurface(FaceTop).setSurfaceType(SMOOTH);
    // The anchored brick's underside, 20.6 - 0.6 = 20.0, meets the hanging brick's top, 19.4 + 0.6
    // = 20.0. Glue against a smooth face gives a Glue joint.
    top->getSurface(FaceBottom).setSurfaceType(GLUE);
    hanging->setParent(dm.workspace());
    hanging->makeJoints();
    JointsService* joints = service(dm);
    auto glue = std::dynamic_pointer_cast<Glue>(onlyChild(joints));
    ASSERT_TRUE(glue);
    steps(dm, 10);
    EXPECT_EQ(glue, onlyChild(joints));
    EXPECT_NEAR(19.4f, hanging->getCoordinateFrame().translation.y, 0.05f);
    std::weak_ptr<Glue> watch = glue;
    glue.reset();
    // The joint held the brick through the ten steps before, so the sudden speed is what overloads
    // it. The wake call makes sure that the assembly takes part in the next steps.
    hanging->getPrimitive()->setVelocity(V3D::Vector3(0, -2000, 0), V3D::Vector3());
    dm.workspace()->getWorld()->wakeAssembly(hanging->getPrimitive(), true);
    steps(dm, 2);
    EXPECT_EQ(0, numChildren(joints));
    EXPECT_TRUE(watch.expired());
    // The part falls away freely.
    steps(dm, 5);
    EXPECT_LT(hanging->getCoordinateFrame().translation.y, 18.0f);
}

TEST(JointsService, AMotorFaceWithConstantInputTurnsAHingedPart) {
    OpenDataModel dm;
    const V3D::Vector3 cube(2, 2, 2);
    auto base = partAt(V3D::Vector3(0, 10, 0), dm.workspace(), cube);
    base->setAnchored(true);
    auto wheel = partAt(V3D::Vector3(2, 10, 0), nullptr, cube);
    for (auto* p : {base.get(), wheel.get()})
        for (int f = 0; f < 6; ++f)
            p->getSurface(static_cast<NormalId>(f)).setSurfaceType(SMOOTH);
    Surface& motorFace = base->getSurface(FaceRight);
    motorFace.setSurfaceType(MOTOR);
    motorFace.setSurfaceInput(Controller::Constant);
    // With constant input this value is the turn per step, so the ten steps below give about 10 *
    // 0.1 = 1 rad.
    motorFace.setParamB(0.1f);
    wheel->setParent(dm.workspace());
    wheel->makeJoints();
    std::shared_ptr<Instance> made = onlyChild(service(dm));
    ASSERT_TRUE(made);
    EXPECT_EQ("RotateV", made->getClassName().toString());
    steps(dm, 10);
    // 0.1 rad per world step about the x axis.
    const V3D::Vector3 y = wheel->getCoordinateFrame().rotation.getColumn(1);
    // A turn by t about x takes the y axis to (0, cos t, sin t), so atan2(z, y) gives t back. The
    // absolute value accepts either sense of turning.
    EXPECT_NEAR(1.0f, std::fabs(std::atan2(y.z, y.y)), 0.25f);
    EXPECT_NEAR(2.0f, wheel->getCoordinateFrame().translation.x, 0.05f);
}

TEST(Motor, ReachesItsDesiredAngleAtItsMaximumVelocity) {
    OpenDataModel dm;
    auto base = partAt(V3D::Vector3(0, 10, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    base->setAnchored(true);
    auto wheel = partAt(V3D::Vector3(2, 10, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    auto motor = make<Motor>();
    EXPECT_EQ("Motor", motor->getName());
    motor->setPart0(base.get());
    motor->setPart1(wheel.get());
    // Both offsets meet on the shared face: 0 + 1 and 2 - 1 are both x = 1, so the parts need not
    // move to fit the joint.
    motor->setC0(V3D::CoordinateFrame(normalIdToMatrix3(FaceRight), V3D::Vector3(1, 0, 0)));
    motor->setC1(V3D::CoordinateFrame(normalIdToMatrix3(FaceRight), V3D::Vector3(-1, 0, 0)));
    motor->setMaxVelocity(0.1f);
    motor->setDesiredAngle(1.0f);
    motor->setParent(base.get());
    ASSERT_TRUE(motor->getJoint()->findWorld());
    // Five steps of at most 0.1 reach 0.5, and five more reach the desired 1.0.
    steps(dm, 5);
    EXPECT_NEAR(0.5f, motor->getCurrentAngle(), 1e-5f);
    steps(dm, 5);
    EXPECT_NEAR(1.0f, motor->getCurrentAngle(), 1e-5f);
    // The wheel turned with it about the x axis, on its axle.
    const V3D::Vector3 y = wheel->getCoordinateFrame().rotation.getColumn(1);
    EXPECT_NEAR(1.0f, std::fabs(std::atan2(y.z, y.y)), 1e-3f);
    EXPECT_NEAR(2.0f, wheel->getCoordinateFrame().translation.x, 1e-3f);
    // Less than two degrees (scaled) is ignored; more is taken.
    motor->setDesiredAngle(1.05f);
    EXPECT_FLOAT_EQ(1.0f, motor->getDesiredAngle());
    motor->setDesiredAngle(1.1f);
    EXPECT_FLOAT_EQ(1.1f, motor->getDesiredAngle());
}

TEST(JointInstance, FactoryNamesAndParentRule) {
    auto weld = make<Weld>();
    auto glue = make<Glue>();
    EXPECT_EQ("Weld", weld->getName());
    // A default name need not be the class name, so code that looks a glue joint up by "Glue"
    // would miss this one.
    EXPECT_NE("Glue", glue->getName());
    auto part = make<PartInstance>();
    auto model = make<ModelInstance>();
    EXPECT_TRUE(weld->askSetParent(part.get()));
    // askSetParent only gives an answer. The next test puts a weld under a model with setParent
    // all the same.
    EXPECT_FALSE(weld->askSetParent(model.get()));
}

TEST(JointInstance, MovingOutOfTheWorkspaceTakesTheJointOutOfTheWorld) {
    OpenDataModel dm;
    auto a = partAt(V3D::Vector3(0, 10, 0), dm.workspace());
    auto b = partAt(V3D::Vector3(0, 20, 0), dm.workspace());
    auto weld = make<Weld>();
    weld->setPart0(a.get());
    weld->setPart1(b.get());
    weld->setC0(V3D::CoordinateFrame(V3D::Vector3(0, 0.05f, 0)));
    EXPECT_FLOAT_EQ(0.05f, weld->getC0().translation.y);
    weld->setParent(a.get());
    World* world = dm.workspace()->getWorld();
    EXPECT_EQ(world, weld->getJoint()->findWorld());
    auto model = make<ModelInstance>();
    // This model is in no workspace, so the joint leaves the world. The weld keeps its references,
    // which is why moving it back under the part is enough to restore it.
    weld->setParent(model.get());
    EXPECT_EQ(nullptr, weld->getJoint()->findWorld());
    EXPECT_EQ(a.get(), weld->getPart0());
    weld->setParent(a.get());
    EXPECT_EQ(world, weld->getJoint()->findWorld());
}

TEST(JointInstance, ADestroyedPartLeavesNoPrimitiveInTheJoint) {
    OpenDataModel dm;
    auto a = partAt(V3D::Vector3(0, 10, 0), dm.workspace());
    auto weld = make<Weld>();
    // Parented before it has any parts, so the joint has to bear empty sides while its parent is
    // in the workspace.
    weld->setParent(a.get());
    {
        // Never in the workspace: the joint waits for it in the world.
        auto b = partAt(V3D::Vector3(0, 20, 0));
        weld->setPart0(a.get());
        weld->setPart1(b.get());
        EXPECT_EQ(b->getPrimitive(), weld->getJoint()->getPrimitive(1));
    }
    // The block held the only strong reference to the second part. The weld does not keep its
    // parts alive, and both its reference and the kernel side must be cleared when one is
    // destroyed.
    EXPECT_EQ(nullptr, weld->getPart1());
    EXPECT_EQ(nullptr, weld->getJoint()->getPrimitive(1));
    steps(dm, 1);
}

TEST(JointInstance, APartLeavingTheWorldDestroysOnlyItsOwnJoints) {
    OpenDataModel dm;
    auto a = partAt(V3D::Vector3(0, 10, 0), dm.workspace());
    auto b = partAt(V3D::Vector3(0, 20, 0), dm.workspace());
    auto c = partAt(V3D::Vector3(0, 30, 0), dm.workspace());
    auto ab = make<Weld>();
    ab->setPart0(a.get());
    ab->setPart1(b.get());
    ab->setParent(a.get());
    auto bc = make<Weld>();
    bc->setPart0(b.get());
    bc->setPart1(c.get());
    // This weld sits in the service rather than in a part, so its parent stays when a part leaves.
    bc->setParent(service(dm));
    steps(dm, 1);
    a->setParent(nullptr);
    EXPECT_EQ(service(dm), bc->getParent());
    // The weld stays a child of the removed part and leaves along with it, rather than being
    // unparented.
    EXPECT_EQ(a.get(), ab->getParent());
}

TEST(PartInstance, HingeAndMotorJointKindsFollowTheJointNumbering) {
    struct Row {
        Joint::JointType kind;
        bool hingeOrMotor, stepping;
    } rows[] = {{Joint::ROTATE_JOINT, true, false},   {Joint::ROTATE_V_JOINT, true, false},
                {Joint::ROTATE_P_JOINT, false, true}, {Joint::WELD_JOINT, false, false},
                {Joint::SNAP_JOINT, false, false},    {Joint::MOTOR_JOINT, false, false}};
    // Answers only its kind, which lets each kind be tested without building a real joint and its
    // parts.
    struct KindJoint : Joint {
        explicit KindJoint(JointType t) : type(t) {}
        JointType getJointType() const override { return type; }
        JointType type;
    };
    for (const Row& row : rows) {
        KindJoint j(row.kind);
        // Only the fixed kinds in the rows count: MOTOR_JOINT is neither of the two, and
        // ROTATE_P_JOINT is stepping but not hinge or motor.
        EXPECT_EQ(row.hingeOrMotor, PartInstance::isHingeOrMotorJoint(&j)) << row.kind;
        EXPECT_EQ(row.stepping, PartInstance::isSteppingMotorJoint(&j)) << row.kind;
    }
}

}  // namespace
