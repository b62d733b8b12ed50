#include "physics/PhysicsScene.h"

#include "physics/collision/BlockBlockContact.h"
#include "physics/collision/Contact.h"
#include "physics/collision/ContactManager.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/stages/IStage.h"
#include "physics/stages/SleepRecord.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

const V3D::Vector3 kBrick(4, 1.2f, 2);

// A brick resting on the plate at x.
V3D::Vector3 onPlate(float x, float z = 0) { return V3D::Vector3(x, 1.1f, z); }

}  // namespace

TEST(SleepStage, AStillAssemblySleepsAtTheTwentyFirstStillStep) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* brick = s.add(kBrick, onPlate(0));
    ASSERT_GT(s.stepUntilAsleep(), 0);
    const float restY = brick->getCoordinateFrame().translation.y;

    // Woken, it is simulated again and counts its still steps afresh.
    s.world.wakeAssembly(brick, false);
    EXPECT_EQ(s.state(brick), SleepStage::WOKEN);
    for (int k = 1; k <= 20; ++k) {
        s.kernelStep();
        ASSERT_EQ(s.state(brick), SleepStage::AWAKE) << k;
        EXPECT_EQ(brick->getClump()->sleepRecord->stillCount, k);
    }
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 1);
    s.kernelStep();
    EXPECT_GE(s.state(brick), SleepStage::LIGHT_SLEEP);
    EXPECT_EQ(s.world.getKernel()->getNumBodies(), 0);
    EXPECT_EQ(brick->getBody()->getPV().velocity.linear, V3D::Vector3());
    EXPECT_NEAR(brick->getCoordinateFrame().translation.y, restY, 0.005f);
}

TEST(SleepStage, ALightSleeperWakesWhenItsAwakeNeighbourMoves) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* sleeper = s.add(kBrick, onPlate(0));
    Primitive* neighbour = s.add(kBrick, onPlate(0, 4));
    s.join(Joint::ROTATE_JOINT, sleeper, neighbour);
    // Woken before every kernel step, the neighbour stays awake while it rests.
    auto step = [&] {
        s.world.wakeAssembly(neighbour, false);
        s.kernelStep();
    };
    int steps = 0;
    while (s.state(sleeper) != SleepStage::LIGHT_SLEEP && steps < 600) {
        step();
        ++steps;
    }
    ASSERT_EQ(s.state(sleeper), SleepStage::LIGHT_SLEEP);
    EXPECT_EQ(s.state(neighbour), SleepStage::AWAKE);
    // Its neighbour is awake but at rest: it stays a light sleeper.
    for (int k = 0; k < 12; ++k)
        step();
    EXPECT_EQ(s.state(sleeper), SleepStage::LIGHT_SLEEP);

    // The neighbour moves away from its averages: the next 4th kernel step
    // wakes the sleeper.
    neighbour->setCoordinateFrame(
        V3D::CoordinateFrame(neighbour->getCoordinateFrame().translation + V3D::Vector3(0.5f, 0, 0)));
    int woke = 0;
    for (int k = 1; k <= 4 && !woke; ++k) {
        step();
        if (s.world.isAwake(sleeper))
            woke = k;
    }
    EXPECT_GT(woke, 0);
    EXPECT_EQ((s.world.getStepCounter() - 1) % 4, 0);
}

TEST(SleepStage, WakingSpreadsEightDeep) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    std::vector<Primitive*> chain;
    for (int i = 0; i < 12; ++i)
        chain.push_back(s.add(V3D::Vector3(2, 2, 2), V3D::Vector3(-20.0f + 3.0f * float(i), 1.5f, 0)));
    for (int i = 1; i < 12; ++i)
        s.join(Joint::ROTATE_JOINT, chain[i - 1], chain[i]);
    ASSERT_GT(s.stepUntilAsleep(), 0);
    for (Primitive* p : chain)
        ASSERT_EQ(s.state(p), SleepStage::DEEP_SLEEP);
    EXPECT_TRUE(s.world.getSleepStage()->getActiveJoints().empty());  // all dormant

    s.world.wakeAssembly(chain[0], true);
    EXPECT_EQ(s.state(chain[0]), SleepStage::WOKEN_SPREADING);
    s.kernelStep();
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(s.state(chain[i]), SleepStage::AWAKE) << i;
    EXPECT_EQ(s.state(chain[9]), SleepStage::LIGHT_SLEEP);
    EXPECT_EQ(s.state(chain[10]), SleepStage::DEEP_SLEEP);
    EXPECT_EQ(s.state(chain[11]), SleepStage::DEEP_SLEEP);

    // Without spreading only the one wakes.
    ASSERT_GT(s.stepUntilAsleep(), 0);
    s.world.wakeAssembly(chain[5], false);
    s.kernelStep();
    EXPECT_EQ(s.state(chain[5]), SleepStage::AWAKE);
    EXPECT_FALSE(s.world.isAwake(chain[4]));
    EXPECT_FALSE(s.world.isAwake(chain[6]));
}

TEST(SleepStage, ATouchBetweenSleepersIsKeptButNotSimulated) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* bottom = s.add(kBrick, onPlate(0));
    Primitive* top = s.add(kBrick, V3D::Vector3(0, 2.3f, 0));
    ASSERT_GT(s.stepUntilAsleep(), 0);
    Edge* between = Primitive::getContact(bottom, top);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->sleepState, SleepStage::CONTACT_TOUCHING_ASLEEP);
    EXPECT_EQ(between->getStageType(), IStage::SLEEP_STAGE);
    EXPECT_EQ(s.world.getMetric(2), 0);
    EXPECT_EQ(s.world.getKernel()->getNumConnectors(), 0);

    s.world.wakeAssembly(top, false);
    s.kernelStep();
    EXPECT_EQ(between->sleepState, SleepStage::CONTACT_TOUCHING);
    EXPECT_EQ(between->getStageType(), IStage::KERNEL_STAGE);
    EXPECT_GT(s.world.getKernel()->getNumConnectors(), 0);
    EXPECT_GE(s.world.getMetric(2), 1);
    EXPECT_EQ(s.world.getMetric(0), s.world.getNumContacts());

    // Removing a part ends its touching contacts, which wakes what it touched.
    ASSERT_GT(s.stepUntilAsleep(), 0);
    s.world.removePrimitive(top);
    EXPECT_EQ(s.state(bottom), SleepStage::WOKEN);
}

TEST(SleepStage, FunnyPhysicsWakesEverythingAndTestsNoContact) {
    Scene s;
    s.plate();
    Primitive* brick = s.add(kBrick, onPlate(0));
    ASSERT_GT(s.stepUntilAsleep(), 0);
    Contact* c = static_cast<Contact*>(brick->firstContact());
    ASSERT_NE(c, nullptr);
    const std::int32_t touched = c->getLastTouchStep();
    s.world.step(1.0f / 240.0f, true);
    EXPECT_EQ(s.state(brick), SleepStage::AWAKE);
    EXPECT_EQ(c->getLastTouchStep(), touched);
    EXPECT_EQ(c->sleepState, SleepStage::CONTACT_TOUCHING);  // refreshed by the wake
}

TEST(SleepStage, ADraggedPrimitivesContactNeverTouches) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    Primitive* dragged = s.plate();
    dragged->setAnchor(false);
    dragged->setDragAnchor(true);
    Primitive* brick = s.add(kBrick, V3D::Vector3(0, 1.05f, 0));
    Edge* c = Primitive::getContact(dragged, brick);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 10; ++i) {
        s.kernelStep();
        EXPECT_NE(c->sleepState, SleepStage::CONTACT_TOUCHING) << i;
    }
    EXPECT_LT(brick->getCoordinateFrame().translation.y, 1.0f);  // falls through

    // The same with a primitive that may not collide.
    Scene t;
    Primitive* ghost = t.plate();
    ghost->setPreventCollide(true);
    Primitive* other = t.add(kBrick, V3D::Vector3(0, 1.05f, 0));
    Edge* d = Primitive::getContact(ghost, other);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 10; ++i) {
        t.kernelStep();
        EXPECT_EQ(d->sleepState, SleepStage::CONTACT_STEPPING) << i;
    }
}

TEST(SleepStage, AssembliesAreAnnouncedWhenTheyEnterAndLeave) {
    struct Events : Listener<World, AssemblyPhysicsOn>, Listener<World, AssemblyPhysicsOff> {
        std::vector<std::pair<bool, Primitive*>> log;
        void onEvent(World*, const AssemblyPhysicsOn& e) override { log.push_back({true, e.root}); }
        void onEvent(World*, const AssemblyPhysicsOff& e) override { log.push_back({false, e.root}); }
    } events;
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.world.Notifier<World, AssemblyPhysicsOn>::addListener(&events);
    s.world.Notifier<World, AssemblyPhysicsOff>::addListener(&events);
    Primitive* plate = s.plate();
    Primitive* brick = s.add(kBrick, onPlate(0));
    EXPECT_TRUE(events.log.empty());
    s.step();
    ASSERT_EQ(events.log.size(), 1u);  // the anchored plate never enters
    EXPECT_EQ(events.log[0], std::make_pair(true, brick));
    ASSERT_GT(s.stepUntilAsleep(), 0);
    s.world.wakeAssembly(brick, true);
    s.step();
    EXPECT_EQ(events.log.size(), 1u);  // sleeping and waking are not announced
    brick->setAnchor(true);
    ASSERT_EQ(events.log.size(), 2u);
    EXPECT_EQ(events.log[1], std::make_pair(false, brick));
    brick->setAnchor(false);
    s.step();
    s.world.removePrimitive(brick);
    ASSERT_EQ(events.log.size(), 4u);
    EXPECT_EQ(events.log[3], std::make_pair(false, brick));
    (void)plate;
    s.world.Notifier<World, AssemblyPhysicsOn>::removeListener(&events);
    s.world.Notifier<World, AssemblyPhysicsOff>::removeListener(&events);
}

TEST(SleepStage, AnAssemblyThatMayNotSleepStaysAwake) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    Primitive* brick = s.add(kBrick, onPlate(0));
    Primitive* member = s.add(V3D::Vector3(1, 1, 1), V3D::Vector3(0, 2.2f, 0));
    s.join(Joint::WELD_JOINT, brick, member);
    member->setCanSleep(false);
    EXPECT_EQ(s.stepUntilAsleep(60), -1);
    EXPECT_EQ(s.state(brick), SleepStage::AWAKE);
    member->setCanSleep(true);
    EXPECT_GT(s.stepUntilAsleep(), 0);
}

TEST(SleepStage, ThrottledStepsSkipWhatMayBeThrottled) {
    struct Case {
        bool canThrottle;
        int stillSteps;  // counted in one world step of 8 kernel steps
    } cases[] = {{true, 1}, {false, 8}};
    for (const Case& c : cases) {
        Scene s;
        s.plate();
        Primitive* brick = s.add(kBrick, onPlate(0));
        {
            ThrottleMode mode(World::Disabled);
            ASSERT_GT(s.stepUntilAsleep(), 0);
        }
        brick->getBody()->setCanThrottle(c.canThrottle);
        s.world.wakeAssembly(brick, false);
        ThrottleMode mode(World::Always);  // kernel steps 1 to 7 of each world step
        s.step();
        EXPECT_EQ(brick->getClump()->sleepRecord->stillCount, c.stillSteps) << c.canThrottle;
        EXPECT_FLOAT_EQ(s.world.getUnthrottledRatio(), 1.0f / 8.0f);
    }
}

// A contact whose boxes stay apart is not visited by the collision pass, so
// whatever else changes its state must make the pass visit it again. A touch
// test from outside (with a generous margin) moves the features of a contact
// between bricks 0.005 apart on; once the bricks are a stud apart again (their
// boxes too), the next step must find them apart and drop those features.
TEST(SleepStage, AContactTestedOutsideAStepIsSteppedAgain) {
    Scene s;
    s.plate();
    Primitive* left = s.add(kBrick, onPlate(0));
    Primitive* right = s.add(kBrick, onPlate(5));
    s.kernelStep();
    s.kernelStep();
    BlockBlockContact* c = static_cast<BlockBlockContact*>(Primitive::getContact(left, right));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->sleepState, SleepStage::CONTACT_STEPPING);
    ASSERT_TRUE(c->restsApart());
    const V3D::CoordinateFrame far = right->getCoordinateFrame();
    right->setCoordinateFrame(V3D::CoordinateFrame(far.rotation, far.translation - V3D::Vector3(0.995f, 0, 0)));
    EXPECT_TRUE(s.world.getContactManager()->touchesAnything(right, -1.0f));
    ASSERT_NE(c->getFeature(0) + c->getFeature(1), -2);
    right->setCoordinateFrame(far);
    s.kernelStep();
    EXPECT_EQ(c->getFeature(0), -1);
    EXPECT_EQ(c->getFeature(1), -1);
}

// The collision pass finds a contact's primitives by their places in the
// world's list. Removing a primitive moves the last one into its place (and
// a new one takes the last place): the moved brick's contacts must follow,
// or the brick would pass through its neighbour.
TEST(SleepStage, ContactsFollowAPrimitiveMovedInTheWorldList) {
    Scene s;
    s.plate();
    Primitive* removed = s.add(kBrick, onPlate(-20));
    Primitive* below = s.add(kBrick, onPlate(0));
    Primitive* moved = s.add(kBrick, onPlate(5));
    s.kernelStep();
    ASSERT_TRUE(Primitive::getContact(below, moved));
    s.world.removePrimitive(removed);
    ASSERT_EQ(moved->getWorldIndex(), 1);
    s.add(kBrick, onPlate(20));
    // Dropped onto the other brick from just above it.
    moved->setCoordinateFrame(V3D::CoordinateFrame(onPlate(0) + V3D::Vector3(0, 1.25f, 0)));
    s.step(2);
    EXPECT_GT(moved->getCoordinateFrame().translation.y, 2.0f);
    EXPECT_EQ(Primitive::getContact(below, moved)->sleepState, SleepStage::CONTACT_TOUCHING);
}

// A pile that goes to sleep leaves its contacts' lists nearly empty: they give
// back the room the awake pile needed instead of keeping it while it sleeps.
TEST(SleepStage, APileGoneToSleepGivesBackTheRoomOfItsContactLists) {
    ThrottleMode mode(World::Disabled);
    Scene s;
    s.plate();
    // Bricks one stud apart, as in a pile, in two layers: each shares its
    // broadphase cells with a dozen or more others.
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 12; ++k)
                s.add(kBrick, V3D::Vector3(5.0f * i - 27.5f, 1.1f + 1.4f * layer, 3.0f * k - 16.5f));
    const SleepStage* stage = s.world.getSleepStage();
    s.kernelStep();
    const int awakeRoom = stage->getSteppingContacts().capacity();
    ASSERT_GT(stage->getSteppingContacts().size(), 2048);
    ASSERT_GT(s.stepUntilAsleep(), 0);
    s.kernelStep();
    EXPECT_EQ(stage->getSteppingContacts().size(), 0);
    EXPECT_LE(stage->getSteppingContacts().capacity(), 1024) << "awake, the list held room for " << awakeRoom;
    EXPECT_LE(stage->getTouchingContacts().capacity(), 1024);
}
