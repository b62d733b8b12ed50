#include "world/movers/Rocket.h"

#include "core/reflection/SignalDescriptor.h"
#include "world/movers/MoverTestSupport.h"
#include "world/TestServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace rocket_test {

using namespace VNT;
using namespace VNT::test;

namespace {

void set(Instance* object, const char* property, const Reflection::Value& value) {
    (*object->getDescriptor().properties.findDescriptor(property))->setValue(object, value);
}

std::string fireError(Rocket* rocket) {
    try {
        NoArguments none;
        (*Rocket::classDescriptor().functions.findDescriptor("Fire"))->call(rocket, none);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST(Rocket, FireOnlyInAWorkspaceAndNotOnAClient) {
    const std::string outside = "Rocket:Fire may only be called when the Rocket is in the Workspace";
    auto loose = make<Rocket>();
    EXPECT_EQ(outside, fireError(loose.get()));
    EXPECT_FALSE(loose->isFired());
    auto part = make<PartInstance>();
    loose->setParent(part.get());
    EXPECT_EQ(outside, fireError(loose.get()));

    OpenDataModel client;
    make<TestNetworkClient>()->setParent(client.get());
    auto onClient = make<Rocket>();
    onClient->setParent(partAt(V3D::Vector3(), client.workspace()).get());
    EXPECT_EQ("Rocket:Fire may not be called from a client", fireError(onClient.get()));
    EXPECT_FALSE(onClient->isFired());

    OpenDataModel solo;
    auto rocket = make<Rocket>();
    rocket->setParent(partAt(V3D::Vector3(), solo.workspace()).get());
    EXPECT_EQ("", fireError(rocket.get()));
    EXPECT_TRUE(rocket->isFired());
    NoArguments none;
    (*Rocket::classDescriptor().functions.findDescriptor("Abort"))->call(rocket.get(), none);
    EXPECT_FALSE(rocket->isFired());
}

// With the thrust limit out of the way the rocket's thrust replaces every
// force of the substep: the root's sum becomes exactly the wanted thrust.
TEST(Rocket, ThrustOverridesTheSubstepsForcesAndCapsTheSpeed) {
    struct Row {
        const char* what;
        V3D::Vector3 velocity;
        float wantedPerMass;  // y of the root's force sum, per unit of mass
    } rows[] = {
        {"at rest", V3D::Vector3(0, 0, 0), 500.0f},
        // Moving away faster than MaxSpeed: no correction, only damping.
        {"fast away", V3D::Vector3(0, -50, 0), 500.0f + 0.05f},
        // Moving toward it faster: the thrust along the motion goes and the
        // excess speed is cancelled within one substep.
        {"fast toward", V3D::Vector3(0, 50, 0), -20.0f * 4560.0f - 0.05f},
    };
    for (const Row& row : rows) {
        MoverScene scene;
        auto rocket = scene.add<Rocket>();
        set(rocket.get(), "TargetOffset", Reflection::Value(V3D::Vector3(0, 100, 0)));
        set(rocket.get(), "MaxThrust", Reflection::Value(1e9f));
        rocket->fire();
        scene.part->getPrimitive()->getBody()->setVelocity(Velocity(row.velocity, V3D::Vector3()));
        scene.force(*rocket);
        const V3D::Vector3 sum = scene.sim()->force;
        const float expected = scene.mass() * row.wantedPerMass;
        EXPECT_NEAR(expected, sum.y, std::fabs(expected) * 1e-4f) << row.what;
        EXPECT_NEAR(0.0f, sum.x, 1e-3f) << row.what;
    }
}

TEST(Rocket, DoesNothingUntilFiredAndStaysFiniteAtItsTarget) {
    MoverScene scene;
    auto rocket = scene.add<Rocket>();
    set(rocket.get(), "TargetOffset", Reflection::Value(V3D::Vector3(0, 100, 0)));
    EXPECT_EQ(V3D::Vector3(), scene.force(*rocket));
    set(rocket.get(), "TargetOffset", Reflection::Value(V3D::Vector3(0, 0, 0)));
    set(rocket.get(), "MaxThrust", Reflection::Value(1e9f));
    rocket->fire();
    V3D::Vector3 f, t;
    scene.run(*rocket, f, t);
    // Exactly at the target: the thrust only cancels the weight, and only the
    // thrust direction steers.
    EXPECT_EQ(V3D::Vector3(), scene.sim()->force);
    EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
    scene.dm->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 5; ++i)
        scene.dm->step(1.0f / 30.0f);
    const V3D::CoordinateFrame frame = scene.part->getCoordinateFrame();
    EXPECT_TRUE(std::isfinite(frame.translation.y));
    EXPECT_TRUE(std::isfinite(frame.rotation[0][0]));
}

// Through the game: a fired rocket flies to its target and raises
// "ReachedTarget" once; a changed radius arms it again, the same one does not.
TEST(Rocket, ReachingTheTargetRaisesTheSignalOnce) {
    OpenDataModel dm;
    auto part = partAt(V3D::Vector3(0, 10, 0), dm.workspace(), V3D::Vector3(1, 1, 1));
    auto goal = partAt(V3D::Vector3(0, 30, 0), dm.workspace(), V3D::Vector3(1, 1, 1));
    goal->setAnchored(true);
    auto rocket = make<Rocket>();
    rocket->setParent(part.get());
    set(rocket.get(), "Target",
        Reflection::Value(
            std::static_pointer_cast<Reflection::DescribedBase>(std::static_pointer_cast<Instance>(goal))));
    set(rocket.get(), "TargetOffset", Reflection::Value(V3D::Vector3(0, -2, 0)));
    EXPECT_EQ(V3D::Vector3(0, 28, 0), rocket->targetPoint());
    int reached = 0;
    Reflection::Connection c = Rocket::reachedTargetSignal().connect(rocket.get(), [&] { ++reached; });
    rocket->fire();
    dm->getRunService()->setRunState(RS_RUNNING);
    int steps = 0;
    for (; steps < 300 && reached == 0; ++steps)
        dm->step(1.0f / 30.0f);
    EXPECT_EQ(1, reached);
    EXPECT_LE((part->getCoordinateFrame().translation - V3D::Vector3(0, 28, 0)).length(), 4.0f);
    for (int i = 0; i < 30; ++i)
        dm->step(1.0f / 30.0f);
    EXPECT_EQ(1, reached);
    EXPECT_TRUE(rocket->hasReachedTarget());
    set(rocket.get(), "TargetRadius", Reflection::Value(4.0f));
    dm->step(1.0f / 30.0f);
    EXPECT_EQ(1, reached);
    set(rocket.get(), "TargetRadius", Reflection::Value(1000.0f));
    EXPECT_FALSE(rocket->hasReachedTarget());
    dm->step(1.0f / 30.0f);
    EXPECT_EQ(2, reached);
    // Firing again after arriving raises nothing more.
    rocket->fire();
    dm->step(1.0f / 30.0f);
    EXPECT_EQ(2, reached);
    c.disconnect();
}

}  // namespace

}  // namespace rocket_test
