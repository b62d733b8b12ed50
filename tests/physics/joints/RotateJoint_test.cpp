/*
 * Runs joints inside a small physics world, from the surface types of two touching blocks to the
 * motion that results. Blocks get their surfaces first, makeJoint chooses a joint from them, the
 * joint is inserted into the world, and stepping carries it into the kernel, where its connectors
 * act. The tests then read connector counts, angles, poses or the broken state. Motor input and
 * the stepping of MotorJoint are also checked alone, without a world.
 */
#include "physics/joints/RotateJoint.h"

#include "physics/joints/GlueJoint.h"
#include "physics/joints/JointBuilder.h"
#include "physics/joints/MotorJoint.h"
#include "physics/joints/PointToPointBreakConnector.h"
#include "physics/joints/RotateConnector.h"
#include "physics/joints/RotatePJoint.h"
#include "physics/joints/RotateVJoint.h"
#include "physics/kernel/Kernel.h"
#include "physics/PhysicsScene.h"
#include "V3D/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace VNT {
namespace rotate_joint_test {
namespace {

using test::Scene;

const int GLUE = 1, WELD = 2, HINGE = 6, MOTOR = 7, STEPPING = 8;

// Notes the joints named in AutoDestroy events without owning them. It registers itself with the
// world on construction and unregisters on destruction, so it has to be declared after the scene
// and thus go away before it.
struct Recorder : Listener<World, AutoDestroy> {
    World* world;
    std::vector<Edge*> destroyed;
    explicit Recorder(World* w) : world(w) { world->Notifier<World, AutoDestroy>::addListener(this); }
    ~Recorder() { world->Notifier<World, AutoDestroy>::removeListener(this); }
    void onEvent(World*, const AutoDestroy& e) override { destroyed.push_back(e.joint); }
};

// An anchored 2 x 2 x 2 base and a 2 x 2 x 2 wheel against its Right face.
struct Axle {
    Scene s;
    Primitive* base;
    Primitive* wheel;
    Joint* joint = nullptr;
    // All faces are cleared to 0 before the right one gets its type, so that face alone decides
    // the joint. The surfaces must be set before makeJoint is called. With the default wheelX the
    // blocks, each 2 wide, meet at x = 1. The joint may be null, which is why the tests assert it
    // before use.
    explicit Axle(int rightFace, float wheelX = 2.0f) {
        base = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(0, 10, 0), true);
        wheel = s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(wheelX, 10, 0));
        for (Primitive* p : {base, wheel})
            for (int f = 0; f < 6; ++f)
                p->setSurfaceType(f, 0);
        base->setSurfaceType(FaceRight, rightFace);
        joint = makeJoint(base, wheel);
        if (joint) {
            s.joints.emplace_back(joint);
            s.world.insertJoint(joint);
        }
    }
    // The wheel's turn about the x axis.
    float wheelAngle() {
        // A turn by t about x takes the y axis to (0, cos t, sin t), so atan2 gives t back, within
        // half a turn either way.
        const V3D::Vector3 y = wheel->getCoordinateFrame().rotation.getColumn(1);
        return std::atan2(y.z, y.y);
    }
};

// The two motors hold one connector more than the hinge: the rotate connector that applies the
// torque.
TEST(RotateJoint, InTheKernelHoldsItsConnectorsAndReleasesThem) {
    struct Row {
        int face;
        Joint::JointType kind;
        int connectors;
        bool torque;
    } rows[] = {{HINGE, Joint::ROTATE_JOINT, 2, false},
                {MOTOR, Joint::ROTATE_V_JOINT, 3, true},
                {STEPPING, Joint::ROTATE_P_JOINT, 3, true}};
    for (const Row& row : rows) {
        Axle a(row.face);
        ASSERT_TRUE(a.joint) << row.kind;
        ASSERT_EQ(row.kind, a.joint->getJointType());
        // The joint holds its kernel connectors only once a step has brought it to the kernel
        // stage.
        a.s.step();
        auto* rotate = static_cast<RotateJoint*>(a.joint);
        ASSERT_EQ(IStage::KERNEL_STAGE, rotate->getStageType()) << row.kind;
        EXPECT_EQ(row.connectors, rotate->getCount()) << row.kind;
        EXPECT_EQ(row.torque, rotate->getRotateConnector() != nullptr) << row.kind;
        Kernel* kernel = a.s.world.getKernel();
        // The kernel may hold other connectors too, so only the difference across the removal is
        // compared.
        const int before = kernel->getNumConnectors();
        a.s.world.removeJoint(rotate);
        EXPECT_EQ(0, rotate->getCount()) << row.kind;
        EXPECT_EQ(nullptr, rotate->getRotateConnector()) << row.kind;
        EXPECT_EQ(before - row.connectors, kernel->getNumConnectors()) << row.kind;
        // The joint has left the world by now, so the scene's list can let go of it.
        a.s.joints.clear();
    }
}

// The hinge brings two connectors, so two more fill it up to four. The helper makes two new points
// before it calls addConnector; unchanged counts after the refused call mean that the points and
// the connector were not left behind in the kernel.
TEST(MultiJoint, AFifthConnectorIsRefused) {
    Axle a(HINGE);
    ASSERT_TRUE(a.joint);
    a.s.step();
    auto* hinge = static_cast<RotateJoint*>(a.joint);
    ASSERT_EQ(IStage::KERNEL_STAGE, hinge->getStageType());
    Kernel* kernel = a.s.world.getKernel();
    Body* b0 = a.base->getBody();
    Body* b1 = a.wheel->getBody();
    auto add = [&](float y) {
        Point* p = kernel->newPoint(b0, V3D::Vector3(1, y, 0));
        Point* q = kernel->newPoint(b1, V3D::Vector3(1, y, 0));
        return hinge->addConnector(p, q, new PointToPointBreakConnector(p, q, 1.0f, 1.0f));
    };
    EXPECT_TRUE(add(10.5f));
    EXPECT_TRUE(add(9.5f));
    const int connectors = kernel->getNumConnectors();
    const int points = kernel->getNumPoints();
    EXPECT_FALSE(add(10.2f));
    EXPECT_EQ(4, hinge->getCount());
    EXPECT_EQ(connectors, kernel->getNumConnectors());
    EXPECT_EQ(points, kernel->getNumPoints());
    a.s.world.removeJoint(hinge);
    EXPECT_EQ(0, hinge->getCount());
}

TEST(RotateJoint, AHingeTurnsFreelyAboutItsAxis) {
    Axle a(HINGE);
    ASSERT_TRUE(a.joint);
    a.wheel->setVelocity(V3D::Vector3(), V3D::Vector3(3, 0, 0));
    a.s.step(5);
    // Turning at about 3 rad/s for 1/6 s, the wheel stays on its axle.
    EXPECT_NEAR(0.5f, a.wheelAngle(), 0.15f);
    // Only the turn about x is free: the wheel's centre has to stay at (2, 10) while it spins.
    EXPECT_NEAR(2.0f, a.wheel->getCoordinateFrame().translation.x, 0.05f);
    EXPECT_NEAR(10.0f, a.wheel->getCoordinateFrame().translation.y, 0.05f);
}

TEST(RotateJoint, AMotorFaceWithConstantInputTurnsTheWheel) {
    Axle a(MOTOR);
    // The input is set after the joint was made and inserted, so the motor has to take it from the
    // face while stepping.
    a.base->setSurfaceInput(FaceRight, SurfaceData{Controller::Constant, -0.5f, 0.1f});
    ASSERT_TRUE(a.joint);
    a.s.step(10);
    auto* motor = static_cast<RotateVJoint*>(a.joint);
    EXPECT_FLOAT_EQ(0.1f, motor->getMotorValue());
    ASSERT_TRUE(motor->getRotateConnector());
    // 0.1 rad per world step: about 1 rad after ten steps.
    EXPECT_NEAR(1.0f, std::fabs(motor->getRotateConnector()->getAngle()), 0.25f);
    // The absolute values leave the direction of turning open; the connector's own count and the
    // pose of the wheel must both show the amount.
    EXPECT_NEAR(1.0f, std::fabs(a.wheelAngle()), 0.25f);
}

// Here the input is an angle and not a speed: after 30 steps the wheel stands at 0.5, where adding
// 0.5 per step would have counted 15 radians.
TEST(RotateJoint, ASteppingMotorHoldsItsAngle) {
    Axle a(STEPPING);
    a.base->setSurfaceInput(FaceRight, SurfaceData{Controller::Constant, -0.5f, 0.5f});
    ASSERT_TRUE(a.joint);
    a.s.step(30);
    auto* motor = static_cast<RotatePJoint*>(a.joint);
    ASSERT_TRUE(motor->getRotateConnector());
    EXPECT_NEAR(0.5f, motor->getRotateConnector()->getAngle(), 0.1f);
}

// No world is needed, as the step number is passed in. The sin row matches 1 × sin(2 × 0.5), with
// step 15 taken as half a second, while the constant row gives the same value whatever the step.
TEST(RotateJoint, MotorInputFollowsTheFaceInput) {
    struct Row {
        const char* name;
        Controller::InputType input;
        float a, b;
        int envStep;
        float expected;
    } rows[] = {
        {"no input", Controller::NoInput, -0.5f, 0.5f, 0, 0.0f},
        {"constant gives paramB", Controller::Constant, -0.5f, 0.7f, 3, 0.7f},
        {"sin", Controller::Sin, 1.0f, 2.0f, 15, std::sin(1.0f)},
        {"steer on the null controller", Controller::Steer, 1.0f, 1.0f, 0, 0.0f},
    };
    for (const Row& row : rows) {
        Primitive p0(Geometry::BLOCK), p1(Geometry::BLOCK);
        p0.setSurfaceInput(FaceRight, SurfaceData{row.input, row.a, row.b});
        // The joint gets the frame of p0's right face, the same face that carries the input.
        RotateVJoint j(&p0, &p1, p0.getFaceFrame(FaceRight), V3D::CoordinateFrame());
        EXPECT_NEAR(row.expected, j.getMotorInput(row.envStep), 1e-5f) << row.name;
    }
}

TEST(GlueJoint, HoldsUnderItsWeightAndBreaksUnderLoad) {
    Scene s;
    Primitive* top = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(0, 20.5f, 0), true);
    Primitive* hanging = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(0, 19.5f, 0));
    for (Primitive* p : {top, hanging})
        for (int f = 0; f < 6; ++f)
            p->setSurfaceType(f, 0);
    top->setSurfaceType(FaceBottom, GLUE);
    Joint* glue = makeJoint(top, hanging);
    ASSERT_TRUE(glue);
    ASSERT_EQ(Joint::GLUE_JOINT, glue->getJointType());
    s.joints.emplace_back(glue);
    s.world.insertJoint(glue);
    Recorder recorder(&s.world);
    s.step(30);
    EXPECT_TRUE(recorder.destroyed.empty());
    EXPECT_NEAR(19.5f, hanging->getCoordinateFrame().translation.y, 0.05f);
    // A violent pull away from the glued face.
    hanging->setVelocity(V3D::Vector3(0, -2000, 0), V3D::Vector3());
    // The blocks have been at rest for 30 steps, so the assembly is woken for the new velocity to
    // take effect.
    s.world.wakeAssembly(hanging, true);
    s.step(2);
    // Has to be fatal, since the next line reads element 0.
    ASSERT_FALSE(recorder.destroyed.empty());
    EXPECT_EQ(glue, recorder.destroyed[0]);
    EXPECT_TRUE(glue->isBroken());
}

// Pulls a body straight down through its centre of mass by a force that
// grows by the same amount every substep, and notes the pull (with the
// body's weight) at the first substep that finds the joint broken.
struct RampedPull : Connector {
    RampedPull(Body* body, const Joint* joint, float perSubstep) : body(body), joint(joint), perSubstep(perSubstep) {}
    void computeForce(float, bool) override {
        // Zero stands for "not broken yet", so only the first sighting is noted. The test comes
        // before the pull grows, so the value noted is the pull of the substep before, the last
        // one the joint was loaded with.
        if (brokenUnder == 0.0f && joint->isBroken())
            brokenUnder = pull + weight;
        pull += perSubstep;
        body->accumulateForce(V3D::Vector3(0, -pull, 0));
    }
    Body* getBody(std::int32_t) const override { return body; }
    Body* body;
    const Joint* joint;
    float perSubstep;
    float weight = 0.0f;
    float pull = 0.0f;
    float brokenUnder = 0.0f;
};

// A glued patch holds until the load on it reaches the four corner
// springs' break forces together, each 20 x the glue strength of the
// patch: 4 x 478,650 for 4 x 2 studs, 4 x 82,350 for 1 x 1. The load grows
// over about a second, through the patch's centre.
TEST(GlueJoint, APatchBreaksAtTheBreakForceOfItsFourCorners) {
    const struct Case {
        V3D::Vector3 size;
        float breakForce;
    } cases[] = {{V3D::Vector3(4, 1, 2), 478650.0f}, {V3D::Vector3(1, 1, 1), 82350.0f}};
    for (const Case& c : cases) {
        Scene s;
        Primitive* top = s.add(c.size, V3D::Vector3(0, 20.5f, 0), true);
        Primitive* hanging = s.add(c.size, V3D::Vector3(0, 19.5f, 0));
        for (Primitive* p : {top, hanging})
            for (int f = 0; f < 6; ++f)
                p->setSurfaceType(f, 0);
        top->setSurfaceType(FaceBottom, GLUE);
        // Keeps the slowly loaded block from falling asleep during the ramp.
        hanging->setCanSleep(false);
        Joint* glue = makeJoint(top, hanging);
        ASSERT_TRUE(glue);
        s.joints.emplace_back(glue);
        s.world.insertJoint(glue);
        EXPECT_NEAR(c.breakForce, static_cast<GlueJoint*>(glue)->getBreakForce(), 0.5f);
        s.step();
        const float load = 4.0f * c.breakForce;
        // The pull reaches the full load after 4560 / 1.2 = 3800 substeps, or 25 world steps of
        // 152 substeps. The loop's limit of 40 steps allows up to 1.6 times the load. One substep
        // adds about 0.03 % of it, well inside the 0.5 % tolerance below.
        RampedPull pull(hanging->getBody(), glue, 1.2f * load / 4560.0f);
        // 196.2 is gravity, 9.81 × 20; the weight pulls on the glue together with the ramp.
        pull.weight = 196.2f * hanging->getBody()->getMass();
        s.world.getKernel()->insertConnector(&pull);
        for (int i = 0; i < 40 && !glue->isBroken(); ++i)
            s.step();
        // The connector lives on the stack, so it leaves the kernel before the fatal check below
        // can return early.
        s.world.getKernel()->removeConnector(&pull);
        ASSERT_TRUE(glue->isBroken()) << c.size.x;
        EXPECT_NEAR(1.0f, pull.brokenUnder / load, 0.005f) << c.size.x << ": " << pull.brokenUnder << " of " << load;
    }
}

TEST(WeldJoint, WeldedBricksStayTogetherThroughADrop) {
    Scene s;
    s.plate();
    Primitive* lower = s.add(V3D::Vector3(4, 1, 2), V3D::Vector3(0, 8.5f, 0));
    Primitive* upper = s.add(V3D::Vector3(2, 1, 2), V3D::Vector3(1, 9.5f, 0));
    lower->setSurfaceType(FaceTop, WELD);
    Joint* weld = makeJoint(lower, upper);
    ASSERT_TRUE(weld);
    s.joints.emplace_back(weld);
    s.world.insertJoint(weld);
    const V3D::CoordinateFrame relative = lower->getCoordinateFrame().inverse() * upper->getCoordinateFrame();
    s.step(90);
    // Shows that the pair really fell from 8.5 to the plate; without that, an unchanged relative
    // pose would prove little.
    EXPECT_LT(lower->getCoordinateFrame().translation.y, 1.5f);
    const V3D::CoordinateFrame after = lower->getCoordinateFrame().inverse() * upper->getCoordinateFrame();
    EXPECT_TRUE(Math::fuzzyEq(relative, after, 1e-3f, 1e-3f));
}

// Each uiStep moves the angle from its start at 0 toward the target by the size of maxVelocity.
// Its sign does not matter: -0.1 still climbs to 0.5 in five steps, and 0.3 goes down to -0.6 in
// two when the target is -1. A speed of 0 leaves the angle alone.
TEST(MotorJoint, StepsTowardTheDesiredAngleAtMaxVelocity) {
    struct Row {
        float maxVelocity, desired;
        int steps;
        float expected;
    } rows[] = {{0.1f, 1.0f, 10, 1.0f}, {-0.1f, 1.0f, 5, 0.5f}, {0.0f, 1.0f, 10, 0.0f}, {0.3f, -1.0f, 2, -0.6f}};
    for (const Row& row : rows) {
        MotorJoint m;
        m.maxVelocity = row.maxVelocity;
        m.desiredAngle = row.desired;
        for (int i = 0; i < row.steps; ++i)
            m.uiStep(0);
        EXPECT_NEAR(row.expected, m.getCurrentAngle(), 1e-5f) << row.maxVelocity;
    }
}

}  // namespace
}  // namespace rotate_joint_test
}  // namespace VNT
