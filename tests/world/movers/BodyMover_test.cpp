/*
 * Checks what the part-driving movers have in common: creation by class name, the parents they
 * accept, registration with the physics world, the effect on sleeping, and behaviour under NaN or
 * infinite settings. Settings are written through the reflected property tables rather than C++
 * setters. Where one pass of a force law is enough, a MoverScene runs it on a single part and the
 * test reads the body's sums. Where sleeping or the resulting pose matters, an open game is
 * switched to RS_RUNNING and stepped at 1/30 s. The last test takes a game apart by hand, in a
 * fixed order, to see what a departing mover leaves behind.
 */
#include "world/movers/BodyMover.h"

#include "physics/kernel/Kernel.h"
#include "physics/World.h"
#include "world/movers/BodyAngularVelocity.h"
#include "world/movers/BodyForce.h"
#include "world/movers/BodyGyro.h"
#include "world/movers/BodyPosition.h"
#include "world/movers/BodyThrust.h"
#include "world/movers/BodyVelocity.h"
#include "world/movers/MoverTestSupport.h"
#include "world/movers/Rocket.h"
#include "world/TestServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace VNT;
using namespace VNT::test;

namespace {

// One NaN or infinite component is enough to make this false.
bool finite(const V3D::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(BodyMover, EachMoverIsMadeByNameWithItsClassNameAsName) {
    // These are reflected class names, which can differ from the C++ ones: RocketPropulsion is the
    // class Rocket.
    for (const char* name : {"BodyGyro", "BodyForce", "BodyThrust", "BodyPosition", "BodyVelocity",
                             "BodyAngularVelocity", "RocketPropulsion"}) {
        auto made = std::dynamic_pointer_cast<BodyMover>(Creatable<Instance>::create(&Name::lookup(name)));
        // Stops the test here on failure, because the lines below dereference the pointer. The
        // cast also yields null if the created object is not a BodyMover.
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(name, made->getName()) << name;
        // The reflected base is Instance itself, so BodyMover does not appear as a level of its
        // own between the two.
        EXPECT_EQ("Instance", made->getDescriptor().getBase()->getName().toString()) << name;
        EXPECT_EQ(nullptr, made->getWorld()) << name;
        // -1 marks a mover that is in no kernel list; a registered one has an index of 0 or more.
        EXPECT_EQ(-1, made->kernelIndex) << name;
    }
}

TEST(BodyMover, OnlyAPartMayHoldAMover) {
    auto gyro = make<BodyGyro>();
    auto part = make<PartInstance>();
    auto model = make<ModelInstance>();
    EXPECT_TRUE(gyro->askSetParent(part.get()));
    EXPECT_FALSE(gyro->askSetParent(model.get()));
    // The temporary BodyForce lives until the end of the full expression, so the raw pointer is
    // valid during the call.
    EXPECT_FALSE(gyro->askSetParent(make<BodyForce>().get()));
}

// A mover is in its world's real-time list exactly while its part lies in the
// workspace, and follows its part in and out.
TEST(BodyMover, RegistersWithTheKernelWhileItsPartIsInTheWorkspace) {
    OpenDataModel dm;
    World* world = dm.workspace()->getWorld();
    auto model = make<ModelInstance>();
    auto part = partAt(V3D::Vector3(0, 5, 0), model.get());
    auto force = make<BodyForce>();
    force->setParent(part.get());
    EXPECT_EQ(nullptr, force->getWorld());  // a part outside every workspace
    // Only the model is moved. The mover two levels below must notice the change of ancestor and
    // register.
    model->setParent(dm.workspace());
    EXPECT_EQ(world, force->getWorld());
    EXPECT_GE(force->kernelIndex, 0);
    // Moving to another part of the same workspace keeps it registered.
    auto other = partAt(V3D::Vector3(10, 5, 0), dm.workspace());
    force->setParent(other.get());
    EXPECT_EQ(world, force->getWorld());
    EXPECT_EQ(other.get(), force->getPart());
    // The mover stays a child of the part that leaves, so putting the part back below must
    // register it again without touching the mover.
    other->setParent(nullptr);
    EXPECT_EQ(nullptr, force->getWorld());
    EXPECT_EQ(-1, force->kernelIndex);
    other->setParent(dm.workspace());
    EXPECT_EQ(world, force->getWorld());
    force->setParent(nullptr);
    EXPECT_EQ(nullptr, force->getWorld());
    EXPECT_EQ(nullptr, force->getPart());
}

TEST(BodyMover, ZeroGoalsLetTheAssemblySleepOthersKeepItAwake) {
    // Calling make(true) builds the mover with a zero goal and make(false) with its defaults;
    // zeroAwake is the keepAwake answer expected for the zero goal. The last three rows ignore the
    // flag, so both calls build the same default mover, which must stay awake.
    struct Row {
        const char* name;
        std::function<std::shared_ptr<BodyMover>(bool zero)> make;
        bool zeroAwake;
    } rows[] = {
        {"BodyVelocity",
         [](bool zero) {
             // The y component is negative zero, which compares equal to 0 but has different bits.
             // A bitwise test for a zero goal would miss it.
             auto m = make<BodyVelocity>();
             if (zero)
                 (*BodyVelocity::classDescriptor().properties.findDescriptor("velocity"))
                     ->setValue(m.get(), Reflection::Value(V3D::Vector3(0, -0.0f, 0)));
             return m;
         },
         false},
        {"BodyAngularVelocity",
         [](bool zero) {
             auto m = make<BodyAngularVelocity>();
             if (zero)
                 (*BodyAngularVelocity::classDescriptor().properties.findDescriptor("angularvelocity"))
                     ->setValue(m.get(), Reflection::Value(V3D::Vector3()));
             return m;
         },
         false},
        {"BodyForce",
         [](bool zero) {
             auto m = make<BodyForce>();
             if (zero)
                 (*BodyForce::classDescriptor().properties.findDescriptor("force"))
                     ->setValue(m.get(), Reflection::Value(V3D::Vector3()));
             return m;
         },
         false},
        {"BodyThrust",
         [](bool zero) {
             auto m = make<BodyThrust>();
             if (zero)
                 (*BodyThrust::classDescriptor().properties.findDescriptor("force"))
                     ->setValue(m.get(), Reflection::Value(V3D::Vector3()));
             return m;
         },
         false},
        {"BodyGyro", [](bool) { return std::static_pointer_cast<BodyMover>(make<BodyGyro>()); }, true},
        {"BodyPosition", [](bool) { return std::static_pointer_cast<BodyMover>(make<BodyPosition>()); }, true},
        {"RocketPropulsion", [](bool) { return std::static_pointer_cast<BodyMover>(make<Rocket>()); }, true},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.make(false)->keepAwake()) << row.name;
        EXPECT_EQ(row.zeroAwake, row.make(true)->keepAwake()) << row.name;
    }
}

// A resting assembly driven by a zero-goal mover falls asleep; one whose
// mover keeps it awake is woken again on every Stepped event.
TEST(BodyMover, SteppedEventsWakeTheAssembly) {
    OpenDataModel dm;
    World* world = dm.workspace()->getWorld();
    // The ground's top face is at 0 + 0.5 = 0.5 and the box's bottom at 1.1 - 0.6 = 0.5, so the
    // box starts resting on it and has no fall to settle from.
    auto ground = partAt(V3D::Vector3(0, 0, 0), dm.workspace(), V3D::Vector3(20, 1, 20));
    ground->setAnchored(true);
    auto box = partAt(V3D::Vector3(0, 1.1f, 0), dm.workspace(), V3D::Vector3(2, 1.2f, 2));
    // Created now but given to the box only after it has fallen asleep, so the waking can be put
    // down to the gyro.
    auto gyro = make<BodyGyro>();
    auto velocity = make<BodyVelocity>();
    velocity->setParent(box.get());
    (*BodyVelocity::classDescriptor().properties.findDescriptor("velocity"))
        ->setValue(velocity.get(), Reflection::Value(V3D::Vector3()));
    dm->getRunService()->setRunState(RS_RUNNING);
    // Allows at most 200 frames, about 6.7 s, and stops early once the box sleeps. The check after
    // the loop tells sleep from running out of frames.
    for (int i = 0; i < 200 && world->isAwake(box->getPrimitive()); ++i)
        dm->step(1.0f / 30.0f);
    EXPECT_FALSE(world->isAwake(box->getPrimitive()));
    gyro->setParent(box.get());
    dm->step(1.0f / 30.0f);
    EXPECT_TRUE(world->isAwake(box->getPrimitive()));
    // Two more seconds, long enough for the box to doze off again if the gyro woke it just once.
    // The zero-goal velocity mover is still attached and must not cancel that.
    for (int i = 0; i < 60; ++i)
        dm->step(1.0f / 30.0f);
    EXPECT_TRUE(world->isAwake(box->getPrimitive()));
}

// Non-finite goals, gains or limits never reach the body's sums.
TEST(BodyMover, NonFiniteSettingsAddNothing) {
    // Each row spoils one property and leaves the others at their defaults, so a failure points to
    // a single setting.
    struct Row {
        const char* className;
        const char* property;
        Reflection::Value value;
    } rows[] = {
        {"BodyForce", "force", Reflection::Value(V3D::Vector3(kNaN, 0, 0))},
        {"BodyForce", "force", Reflection::Value(V3D::Vector3(0, kInf, 0))},
        {"BodyThrust", "force", Reflection::Value(V3D::Vector3(0, kNaN, 0))},
        {"BodyThrust", "location", Reflection::Value(V3D::Vector3(kInf, 0, 0))},
        {"BodyVelocity", "P", Reflection::Value(kNaN)},
        {"BodyVelocity", "velocity", Reflection::Value(V3D::Vector3(kNaN, 0, 0))},
        {"BodyVelocity", "maxForce", Reflection::Value(V3D::Vector3(kInf, kInf, kInf))},
        {"BodyPosition", "D", Reflection::Value(kNaN)},
        {"BodyPosition", "position", Reflection::Value(V3D::Vector3(0, kNaN, 0))},
        {"BodyAngularVelocity", "P", Reflection::Value(kInf)},
        {"BodyAngularVelocity", "angularvelocity", Reflection::Value(V3D::Vector3(0, kNaN, 0))},
        {"BodyGyro", "P", Reflection::Value(kNaN)},
        {"BodyGyro", "D", Reflection::Value(kInf)},
        {"BodyGyro", "cframe",
         Reflection::Value(V3D::CoordinateFrame(V3D::Matrix3(kNaN, 0, 0, 0, kNaN, 0, 0, 0, 1), V3D::Vector3()))},
    };
    for (const Row& row : rows) {
        // A new scene for each row keeps a bad value from carrying over into the next one.
        MoverScene scene;
        auto mover = std::dynamic_pointer_cast<BodyMover>(Creatable<Instance>::create(&Name::lookup(row.className)));
        mover->setParent(scene.part.get());
        (*mover->getDescriptor().properties.findDescriptor(row.property))->setValue(mover.get(), row.value);
        // Required outputs of run that are not examined. The checks read the body's whole sums,
        // gravity included, and so ask for finite values rather than zero.
        V3D::Vector3 f, t;
        scene.run(*mover, f, t);
        const std::string what = std::string(row.className) + "." + row.property;
        EXPECT_TRUE(finite(scene.sim()->force)) << what;
        EXPECT_TRUE(finite(scene.sim()->torque)) << what;
        // The last force is stored in the mover, apart from the body's sums, so it could hold a
        // NaN even while the sums are finite.
        if (auto* v = dynamic_cast<BodyVelocity*>(mover.get())) {
            EXPECT_TRUE(finite(v->getLastForce())) << what;
        }
        if (auto* p = dynamic_cast<BodyPosition*>(mover.get())) {
            EXPECT_TRUE(finite(p->getLastForce())) << what;
        }
    }
}

// In a running game the pose stays finite whatever a mover was given.
TEST(BodyMover, NonFiniteSettingsKeepThePoseFinite) {
    OpenDataModel dm;
    auto part = partAt(V3D::Vector3(0, 10, 0), dm.workspace(), V3D::Vector3(2, 2, 2));
    // Two bad movers share one part: an infinite gain on the turning side and a NaN goal on the
    // linear side.
    auto gyro = make<BodyGyro>();
    gyro->setParent(part.get());
    (*BodyGyro::classDescriptor().properties.findDescriptor("P"))->setValue(gyro.get(), Reflection::Value(kInf));
    auto velocity = make<BodyVelocity>();
    velocity->setParent(part.get());
    (*BodyVelocity::classDescriptor().properties.findDescriptor("velocity"))
        ->setValue(velocity.get(), Reflection::Value(V3D::Vector3(kNaN, 0, 0)));
    dm->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 5; ++i)
        dm->step(1.0f / 30.0f);
    const V3D::CoordinateFrame frame = part->getCoordinateFrame();
    EXPECT_TRUE(finite(frame.translation));
    // The rotation is checked column by column because a NaN there would not show in the
    // translation.
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(finite(frame.rotation.getColumn(c))) << c;
}

}  // namespace

namespace {

// getChildren may return null, which counts as no children.
int numChildren(Instance* i) { return i->getChildren() ? static_cast<int>(i->getChildren()->size()) : 0; }

// A mover that leaves a game being closed after its run service has gone
// (a tool's part in the starter pack, say) makes no new service there.
TEST(BodyMover, LeavingAClosingGameCreatesNoService) {
    // Held directly because the test dismantles the game step by step and calls close itself.
    std::shared_ptr<DataModel> dm = DataModel::create(false);
    auto pack = make<TestStarterPack>();
    pack->setParent(dm.get());
    auto part = partAt(V3D::Vector3(), pack.get());
    auto gyro = make<BodyGyro>();
    gyro->setParent(part.get());
    // The mover leaves the game only as part of the pack's subtree, so the rest proves nothing
    // unless the part really is in the pack.
    ASSERT_EQ(pack.get(), part->getParent());
    // As in the last stage of closing: the services are gone and forgotten
    // when the pack and its mover leave.
    std::shared_ptr<Instance> run = shared_from(dm->getRunService());
    // The shared pointer keeps the service object alive after its parent lets go. The pack must
    // leave last, when no run service can be found any more.
    run->setParent(nullptr);
    dm->clearServices();
    pack->setParent(nullptr);
    // If the departing mover had caused a run service to be made on demand, it would now be among
    // the game's children.
    for (const auto& child : *dm->getChildren())
        EXPECT_NE("RunService", child->getClassName().toString());
    DataModel::close(dm, true);
    EXPECT_EQ(0, numChildren(dm.get()));
}

}  // namespace
