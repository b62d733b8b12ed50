#include "physics/collision/ConnectorPlans.h"
#include "physics/collision/ContactManager.h"
#include "physics/FloatMode.h"
#include "physics/collision/SpatialHash.h"
#include "physics/geometry/Geometry.h"
#include "physics/joints/Joint.h"
#include "physics/joints/JointBuilder.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Connector.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/kernel/Kernel.h"
#include "physics/kernel/KernelParcels.h"
#include "physics/kernel/SimBody.h"
#include "physics/LaneWidths.h"
#include "physics/PhysicsScene.h"
#include "physics/Primitive.h"
#include "physics/stages/CleanStage.h"
#include "physics/stages/JointStage.h"
#include "physics/stages/SleepStage.h"
#include "physics/World.h"
#include "physics/RodCrowds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace world_test {

using namespace VNT;

namespace {

struct ThrottleMode {
    explicit ThrottleMode(World::EThrottle m) : old(World::getThrottle()) { World::setThrottle(m); }
    ~ThrottleMode() { World::setThrottle(old); }
    World::EThrottle old;
};

struct DestroyLog : Listener<World, AutoDestroy>, Listener<World, AutoJoin> {
    std::vector<Edge*> destroyed, joined;
    void onEvent(World*, const AutoDestroy& e) override { destroyed.push_back(e.joint); }
    void onEvent(World*, const AutoJoin& e) override { joined.push_back(e.joint); }
};

struct WeldLike : Joint {
    using Joint::Joint;
    JointType getJointType() const override { return WELD_JOINT; }
};

}  // namespace

TEST(World, KernelStepsAndThrottling) {
    struct Case {
        World::EThrottle mode;
        float dt;
        float returned;
        float ratio;
    } cases[] = {
        {World::Disabled, 1.0f / 30.0f, 8.0f / 240.0f, 1.0f},
        {World::Disabled, 0.0f, 1.0f / 240.0f, 1.0f},
        {World::Disabled, 0.003f, 1.0f / 240.0f, 1.0f},
        {World::Random, 1.0f / 30.0f, 8.0f / 240.0f, 0.5f},
        {World::Always, 1.0f / 30.0f, 8.0f / 240.0f, 1.0f / 8.0f},
    };
    for (const Case& c : cases) {
        ThrottleMode mode(c.mode);
        World world;
        EXPECT_EQ(world.getUnthrottledRatio(), 100.0f);
        const int before = world.getStepCounter();
        EXPECT_FLOAT_EQ(world.step(c.dt, false), c.returned) << c.mode << " " << c.dt;
        EXPECT_EQ(world.getStepCounter() - before, static_cast<int>(std::lround(c.returned * 240.0f)));
        EXPECT_FLOAT_EQ(world.getUnthrottledRatio(), c.ratio) << c.mode;
    }
}

TEST(World, DefaultAutoThrottlesWhenBehindRealTime) {
    ThrottleMode mode(World::DefaultAuto);
    World world;
    double now = 0.0;
    world.setClock([&now] { return now += 0.01; });  // every read: 10 ms later
    world.step(1.0f / 30.0f, false);
    EXPECT_FLOAT_EQ(world.getUnthrottledRatio(), 1.0f / 8.0f);
    world.setClock([] { return 0.0; });
    world.step(1.0f / 30.0f, false);
    EXPECT_FLOAT_EQ(world.getUnthrottledRatio(), 1.0f);
}

TEST(World, BlockFallsOneSecondWhereTheIntegratorSays) {
    ThrottleMode mode(World::Disabled);
    World world;
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(4, 1.2f, 2));
    p.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 100, 0)));
    world.insertPrimitive(&p);
    EXPECT_EQ(world.getKernel()->getNumBodies(), 0);  // until the first step wakes it
    for (int i = 0; i < 30; ++i)
        world.step(1.0f / 30.0f, false);
    EXPECT_EQ(world.getStepCounter(), 240);
    EXPECT_EQ(world.getKernel()->getNumBodies(), 1);

    // The same semi-implicit Euler steps, each with the weight: the sleep
    // stage resets the forces when the assembly arrives.
    const float dt = 1.0f / 4560.0f;
    const float mass = 4.0f * 1.2f * 2.0f;
    const float invMass = 1.0f / mass;
    const float weight = -9.81f * 20.0f * mass;
    float f = weight, v = 0.0f, y = 100.0f;
    for (int i = 0; i < 4560; ++i) {
        v = v + (f * dt) * invMass;
        y = y + v * dt;
        f = weight;
        v += 1e-20f;
    }
    EXPECT_EQ(p.getCoordinateFrame().translation.y, y);
    EXPECT_EQ(p.getBody()->getPV().velocity.linear.y, v);
    EXPECT_NEAR(y, 100.0f - 0.5f * 196.2f, 0.1f);
    world.removePrimitive(&p);
    EXPECT_EQ(world.getKernel()->getNumBodies(), 0);
}

TEST(World, AnchoredBlockDoesNotFall) {
    ThrottleMode mode(World::Disabled);
    World world;
    Primitive p(Geometry::BLOCK);
    p.setSize(V3D::Vector3(2, 2, 2));
    p.setAnchor(true);
    world.insertPrimitive(&p);
    world.step(1.0f / 30.0f, false);
    EXPECT_EQ(p.getCoordinateFrame().translation, V3D::Vector3());
    world.removePrimitive(&p);
}

TEST(World, StageChain) {
    World world;
    IStage* s = world.getHead();
    for (int type = 0; type <= 7; ++type) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getStageType(), type);
        EXPECT_EQ(s->getKernel(), world.getKernel());
        s = s->getDownstream();
    }
    EXPECT_EQ(s, nullptr);
}

TEST(World, JointWaitsForBothPrimitives) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    world.insertPrimitive(&a);
    WeldLike j(&a, nullptr);
    world.insertJoint(&j);
    EXPECT_EQ(j.getStageType(), IStage::CLEAN_STAGE);
    j.setPrimitive(1, &b);
    EXPECT_EQ(j.getStageType(), IStage::JOINT_STAGE);
    world.insertPrimitive(&b);
    EXPECT_GT(j.getStageType(), IStage::JOINT_STAGE);
    EXPECT_EQ(Primitive::getJoint(&a, &b), &j);

    // Removing a primitive sends the joint back to wait.
    world.getHead()->onPrimitiveRemoving(&b);
    EXPECT_EQ(j.getStageType(), IStage::JOINT_STAGE);
    world.getHead()->onPrimitiveAdded(&b);
    EXPECT_GT(j.getStageType(), IStage::JOINT_STAGE);

    j.setPrimitive(1, &a);
    EXPECT_EQ(j.getStageType(), IStage::CLEAN_STAGE);
    world.removeJoint(&j);
    EXPECT_EQ(j.getStage(), nullptr);
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

TEST(World, RemovingAWaitingJointLeavesNoEntry) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK), c(Geometry::BLOCK);
    world.insertPrimitive(&a);
    WeldLike ab(&a, &b), ac(&a, &c);
    world.insertJoint(&ab);
    world.insertJoint(&ac);
    JointStage* js = static_cast<JointStage*>(world.getHead()->getDownstream());
    EXPECT_EQ(js->numWaitingEntries(), 4);
    world.removeJoint(&ab);
    EXPECT_EQ(js->numWaitingEntries(), 2);
    EXPECT_TRUE(js->isWaiting(&ac));
    world.removeJoint(&ac);
    world.removePrimitive(&a);
}

TEST(World, SecondJointDestroysTheFirst) {
    World world;
    DestroyLog log;
    world.Notifier<World, AutoDestroy>::addListener(&log);
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    WeldLike first(&a, &b), second(&a, &b);
    world.insertJoint(&first);
    EXPECT_TRUE(log.destroyed.empty());
    world.insertJoint(&second);
    ASSERT_EQ(log.destroyed.size(), 1u);
    EXPECT_EQ(log.destroyed[0], &first);
    log.destroyed.clear();
    // Ground joints are never destroyed.
    world.destroyJointsOf(&a);
    EXPECT_EQ(log.destroyed.size(), 2u);
    world.removeJoint(&first);
    world.removeJoint(&second);
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

TEST(World, JoinGroupAndJoinAll) {
    World world;
    DestroyLog log;
    world.Notifier<World, AutoJoin>::addListener(&log);
    std::vector<std::unique_ptr<WeldLike>> made;
    world.setJointMaker([&made](Primitive* p, Primitive* o) {
        made.emplace_back(new WeldLike(p, o));
        return made.back().get();
    });
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    a.setSize(V3D::Vector3(2, 2, 2));
    b.setSize(V3D::Vector3(2, 2, 2));
    b.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(2, 0, 0)));
    a.setAnchor(true);
    b.setAnchor(true);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    V3D::Array<Primitive*> group;
    group.append(&a);
    group.append(&b);
    world.joinGroup(group);
    EXPECT_TRUE(log.joined.empty());
    EXPECT_EQ(world.getNumLinkCalls(), 2);
    world.joinAll();
    EXPECT_EQ(log.joined.size(), 1u);  // the second search finds the joint made
    EXPECT_EQ(world.getNumJoints(), 1);
    for (auto& j : made)
        world.removeJoint(j.get());
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

// Joining a whole world with the face makers makes the same joints in the
// same order whether or not it passes over the primitives whose faces meet
// no other face: stacked bricks (studs on inlets), glued and welded faces,
// bricks piled into one spot, a turned brick resting on another and one
// placed a little off a face.
TEST(World, JoiningAWorldByFacePlanesMakesTheSameJoints) {
    struct Placed {
        V3D::Vector3 size, at;
        float turn;
        int topSurface;
    } placed[] = {
        {V3D::Vector3(64, 1, 64), V3D::Vector3(0, -0.5f, 0), 0, 3},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 0.6f, 0), 0, 3},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(1, 1.8f, 0), 0, 1},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(1, 3.0f, 0), 0, 2},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(9, 0.63f, 0), 0, 3},
        {V3D::Vector3(4, 1.2f, 2), V3D::Vector3(9, 1.8f, 0), 0.3f, 3},
        {V3D::Vector3(2, 1.2f, 2), V3D::Vector3(-9, 5, 0), 0, 3},
        {V3D::Vector3(2, 1.2f, 2), V3D::Vector3(-9, 5, 0), 0, 3},
        {V3D::Vector3(2, 1.2f, 2), V3D::Vector3(-9, 5, 0), 0, 3},
        {V3D::Vector3(2, 1.2f, 2), V3D::Vector3(-9, 6.2f, 0), 0, 3},
    };
    std::vector<std::pair<int, int>> joined[2];
    for (int skip = 0; skip < 2; ++skip) {
        test::Scene s;
        std::vector<std::unique_ptr<Joint>> made;
        s.world.setJointMaker(
            [&](Primitive* p, Primitive* o) -> Joint* {
                Joint* j = makeJoint(p, o);
                if (j) {
                    made.emplace_back(j);
                    joined[skip].push_back({p->getWorldIndex(), o->getWorldIndex()});
                }
                return j;
            },
            skip == 1);
        for (const Placed& b : placed) {
            Primitive* p = s.add(b.size, b.at, b.at.y < 0);
            p->setCoordinateFrame(
                V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), b.turn), b.at));
            p->setSurfaceType(FaceTop, b.topSurface);
            p->setSurfaceType(FaceBottom, 4);
        }
        s.world.joinAll();
        EXPECT_EQ(s.world.getNumLinkCalls(), static_cast<int>(std::size(placed)));
        for (auto& j : made)
            if (j->getStage())
                s.world.removeJoint(j.get());
    }
    EXPECT_EQ(joined[0], joined[1]);
    EXPECT_GE(joined[0].size(), 4u);
}

// Parts piled into one spot: every pair shares the broadphase's cells. The
// broadphase pairs each new part with those already there once each, up to
// the crowd a cell keeps, and joining offers each touching pair to the maker
// once from each side, which turns it away at once when no faces can meet.
// Entering and joining 1,000 such bricks took 51 s when a list was searched
// per pair and the face makers were tried for every pair; physicsbench
// times it.
TEST(World, PartsPiledIntoOneSpotEnterAndJoinQuickly) {
    std::int64_t offered = 0;
    test::Scene s;
    s.world.setJointMaker(
        [&offered](Primitive* a, Primitive* b) {
            ++offered;
            return makeJoint(a, b);
        },
        true);
    s.plate();
    const int n = 600;
    for (int i = 0; i < n; ++i)
        s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
    s.world.joinAll();
    // The first k bricks pair with each other; the rest only with the plate,
    // whose entries lie in coarser cells.
    const std::int64_t k = SpatialHash::kCrowdedCell;
    ASSERT_GT(n, k);
    EXPECT_EQ(s.world.getNumContacts(), k * (k - 1) / 2 + n);
    EXPECT_EQ(s.world.getNumJoints(), 0);
    EXPECT_EQ(s.world.getNumLinkCalls(), n + 1);
    // The plate's call offers the bricks the query meets, the first k; each
    // of those offers the other k - 1 and the plate, each later one the
    // first k and the plate.
    EXPECT_EQ(offered, k + k * k + (n - k) * (k + 1));
}

// Parts made in one step made every contact at once: 20,000 such parts
// never finished the step. Each entering part is charged its contacts
// beyond the allowance; once a step's charges reach the budget the rest
// wait and enter, in the order they came, at the start of the coming steps.
TEST(World, PartsMadeInOneStepEnterABoundedCrowdEachStep) {
    test::Scene s;
    crowdOfRods(s);
    const int n = static_cast<int>(s.parts.size()) - 1;
    // A step's charges end within one part's contacts past the budget.
    const std::int32_t bound = World::kCrowdingPerStep + n;
    EXPECT_GT(s.world.getNumWaiting(), 0);
    EXPECT_LE(s.world.getCrowding(), bound);
    EXPECT_EQ(s.world.getNumPrimitives() + s.world.getNumWaiting(), n + 1);
    EXPECT_EQ(enteredPrefix(s), s.world.getNumPrimitives()) << "the first parts enter";
    int steps = 0;
    while (s.world.getNumWaiting() > 0 && steps < 200) {
        const int before = s.world.getNumPrimitives();
        s.kernelStep();
        ++steps;
        EXPECT_GT(s.world.getNumPrimitives(), before) << "step " << steps;
        EXPECT_LE(s.world.getCrowding(), bound) << "step " << steps;
        EXPECT_EQ(enteredPrefix(s), s.world.getNumPrimitives()) << "in the order they came, step " << steps;
    }
    EXPECT_EQ(s.world.getNumWaiting(), 0);
    EXPECT_EQ(s.world.getNumPrimitives(), n + 1);
    EXPECT_GT(steps, 1);
}

// Contacts made by moves count against the entry budget too: a rod that
// falls across a row of 120 anchored rods makes a contact with each in one
// move, and its contacts beyond the allowance are charged to the step and
// carried into the next; bricks falling onto a plate make a few each and
// charge nothing.
TEST(World, ContactsMadeByMovesAreChargedToTheEntryBudget) {
    const struct {
        const char* name;
        void (*build)(test::Scene&);
        bool charged;
    } cases[] = {
        {"rods dropped across a row of rods",
         [](test::Scene& s) {
             for (int i = 0; i < 120; ++i)
                 s.add(V3D::Vector3(40, 1, 1), V3D::Vector3(0, 0.5f, -60 + float(i)), true);
             for (int i = 0; i < 6; ++i)
                 s.add(V3D::Vector3(1, 1, 130), V3D::Vector3(-15 + 6 * float(i), 30, 0));
         },
         true},
        {"bricks dropped on a plate",
         [](test::Scene& s) {
             s.plate();
             for (int i = 0; i < 40; ++i)
                 s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(-24 + 5 * float(i % 10), 70, -12 + 6 * float(i / 10)));
         },
         false},
    };
    for (const auto& c : cases) {
        test::Scene s;
        c.build(s);
        const int contactsAtEntry = s.world.getNumContacts();
        int mostContacts = contactsAtEntry;
        std::int32_t mostCharged = 0;
        for (int step = 0; step < 300; ++step) {
            s.kernelStep();
            // Nothing enters: the charges are the moves' (the step's and
            // the step before's).
            mostCharged = std::max(mostCharged, s.world.getCrowding());
            mostContacts = std::max(mostContacts, s.world.getNumContacts());
        }
        EXPECT_GT(mostContacts, contactsAtEntry) << c.name << ": the moves made contacts";
        if (c.charged)
            EXPECT_GE(mostCharged, 120 - World::kContactAllowance) << c.name;
        else
            EXPECT_EQ(mostCharged, 0) << c.name;
    }
}

// Joining a waiting part enters it at once (its joints need its contacts),
// and so does a joint to a part in the world (a hat on a head); a joint
// between two waiting parts leaves them in the queue. Removing one takes it
// out of the queue for good.
TEST(World, AWaitingPartEntersWhenJoinedAndLeavesWhenRemoved) {
    test::Scene s;
    crowdOfRods(s);
    const int n = static_cast<int>(s.parts.size()) - 1;
    Primitive* joined = s.parts.back().get();
    Primitive* removed = s.parts[s.parts.size() - 2].get();
    Primitive* welded = s.parts[s.parts.size() - 3].get();
    Primitive* weldedToWaiting = s.parts[s.parts.size() - 4].get();
    Primitive* otherWaiting = s.parts[s.parts.size() - 5].get();
    Primitive* inWorld = s.parts[1].get();
    ASSERT_TRUE(s.world.isWaiting(joined) && s.world.isWaiting(removed) && s.world.isWaiting(welded) &&
                s.world.isWaiting(weldedToWaiting) && s.world.isWaiting(otherWaiting));
    ASSERT_EQ(inWorld->getWorld(), &s.world);
    const int waiting = s.world.getNumWaiting();
    s.world.joinToTouching(joined);
    EXPECT_EQ(joined->getWorld(), &s.world);
    EXPECT_FALSE(s.world.isWaiting(joined));
    EXPECT_GT(joined->getNumContacts(), 0);
    s.join(Joint::WELD_JOINT, weldedToWaiting, otherWaiting);
    EXPECT_TRUE(s.world.isWaiting(weldedToWaiting)) << "a joint between two waiting parts";
    s.join(Joint::WELD_JOINT, inWorld, welded);
    EXPECT_EQ(welded->getWorld(), &s.world) << "a joint to a part in the world";
    s.world.removePrimitive(removed);
    EXPECT_FALSE(s.world.isWaiting(removed));
    EXPECT_EQ(s.world.getNumWaiting(), waiting - 3);
    for (int step = 0; step < 200 && s.world.getNumWaiting() > 0; ++step)
        s.kernelStep();
    EXPECT_EQ(s.world.getNumWaiting(), 0);
    EXPECT_EQ(removed->getWorld(), nullptr);
    EXPECT_EQ(s.world.getNumPrimitives(), n);
}

TEST(World, ProfilersFormOneTreeUnderWorldStep) {
    const double span = Profiling::getBucketTimeSpan();
    Profiling::setBucketTimeSpan(0.001);
    World world;
    Profiling::setBucketTimeSpan(span);
    Profiling::CodeProfiler& top = world.getProfilerWorldStep();
    EXPECT_EQ(top.getName(), "World Step");
    EXPECT_EQ(top.getParent(), nullptr);
    const Profiling::CodeProfiler* children[] = {
        &world.getProfilerPreStep(),       &world.getProfilerAssemblyStep(), &world.getProfilerUiStep(),
        &world.getProfilerPreStep8Inner(), &world.getProfilerBroadphase(),   &world.getKernel()->getProfiler(),
    };
    const char* names[] = {"Pre Step", "Assembly Step", "UI Step", "Pre Step 8 Inner", "Broadphase", "Kernel"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(children[i]->getName(), names[i]);
        EXPECT_EQ(children[i]->getParent(), &top) << names[i];
    }

    // One world step of 8 kernel steps enters each section as often as it runs.
    Profiling::enable(true);
    ThrottleMode mode(World::Disabled);
    world.step(1.0f / 30.0f, false);
    // Only completed buckets are read: a later step begins a new one.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    world.step(1.0f / 30.0f, false);
    const double window = 1e9;
    EXPECT_GE(top.getStats(window).entries, 1);
    EXPECT_GE(world.getProfilerBroadphase().getStats(window).entries, 8);
    EXPECT_GE(world.getKernel()->getProfiler().getStats(window).entries, 8);
}

namespace {

struct BreakableWeld : WeldLike {
    using WeldLike::WeldLike;
    bool broken = false;
    bool isBreakable() const override { return true; }
    bool isBroken() const override { return broken; }
};

// Removes every joint it is told to destroy, at once.
struct Destroyer : Listener<World, AutoDestroy> {
    World* world = nullptr;
    std::vector<Edge*> destroyed;
    void onEvent(World*, const AutoDestroy& e) override {
        destroyed.push_back(e.joint);
        world->removeJoint(static_cast<Joint*>(e.joint));
    }
};

}  // namespace

TEST(World, BrokenJointsInTheKernelStageAreDestroyedOncePerWorldStep) {
    ThrottleMode mode(World::Disabled);
    World world;
    Destroyer destroyer;
    destroyer.world = &world;
    world.Notifier<World, AutoDestroy>::addListener(&destroyer);
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK), c(Geometry::BLOCK);
    a.setAnchor(true);
    b.setAnchor(true);
    c.setAnchor(true);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    world.insertPrimitive(&c);
    BreakableWeld ab(&a, &b), bc(&b, &c), ac(&a, &c);
    for (BreakableWeld* j : {&ab, &bc, &ac})
        world.insertJoint(j);
    EXPECT_EQ(world.getBreakableJoints().size(), 3u);
    // Until assemblies are simulated no joint reaches the kernel by itself:
    // put two there as their simulation would.
    ab.putInStage(world.getKernel());
    bc.putInStage(world.getKernel());
    ab.broken = true;
    bc.broken = true;
    ac.broken = true;  // broken, but not simulated: kept

    world.step(1.0f / 30.0f, false);
    ASSERT_EQ(destroyer.destroyed.size(), 2u);
    EXPECT_EQ(world.getBreakableJoints().size(), 1u);
    EXPECT_EQ(world.getBreakableJoints().count(&ac), 1u);
    EXPECT_EQ(ab.getStage(), nullptr);
    EXPECT_EQ(bc.getStage(), nullptr);
    EXPECT_EQ(world.getNumJoints(), 1);

    world.removeJoint(&ac);
    world.Notifier<World, AutoDestroy>::removeListener(&destroyer);
    for (Primitive* p : {&a, &b, &c})
        world.removePrimitive(p);
}

TEST(World, TouchPairsLastUntilTheNextStep) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    world.notifyTouch(&a, &b);
    world.notifyTouch(&b, &a);
    ASSERT_EQ(world.getNumTouches(), 2);
    EXPECT_EQ(world.getTouchedFirst(1), &b);
    EXPECT_EQ(world.getTouchedSecond(1), &a);
    world.step(1.0f / 30.0f, false);
    EXPECT_EQ(world.getNumTouches(), 0);
}

TEST(World, OddTimeStepsRunOneKernelStep) {
    ThrottleMode mode(World::Disabled);
    World world;
    for (float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f / 240.0f, 0.0083f}) {
        const int before = world.getStepCounter();
        EXPECT_FLOAT_EQ(world.step(dt, false), 1.0f / 240.0f) << dt;
        EXPECT_EQ(world.getStepCounter() - before, 1) << dt;
    }
    EXPECT_FLOAT_EQ(world.step(0.5f, false), 0.5f);
    EXPECT_EQ(world.getStepCounter(), 4 + 120);
    // The counter wraps instead of overflowing.
    world.setStepCounter(2147483647);
    world.step(1.0f / 240.0f, false);
    EXPECT_EQ(world.getStepCounter(), -2147483647 - 1);
}

TEST(World, RemovingAPrimitiveMovesTheLastIntoItsSlot) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK), c(Geometry::BLOCK);
    for (Primitive* p : {&a, &b, &c})
        world.insertPrimitive(p);
    EXPECT_EQ(c.getWorldIndex(), 2);
    EXPECT_EQ(c.getWorld(), &world);
    world.removePrimitive(&a);
    EXPECT_EQ(world.getNumPrimitives(), 2);
    EXPECT_EQ(world.getPrimitive(0), &c);
    EXPECT_EQ(c.getWorldIndex(), 0);
    EXPECT_EQ(a.getWorldIndex(), -1);
    EXPECT_EQ(a.getWorld(), nullptr);
    EXPECT_EQ(a.getStage(), nullptr);
    world.removePrimitive(&c);  // the last one
    world.removePrimitive(&b);
    EXPECT_EQ(world.getNumPrimitives(), 0);
}

// A velocity near the float range runs the position off to infinity within
// a second or so; the part is then collected with the fallen ones, wherever
// its y went, and nothing else is.
TEST(World, APartWhoseMotionIsNoLongerFiniteIsCollectedAsFallen) {
    test::Scene s;
    s.plate();
    Primitive* runaway = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 50, 0));
    Primitive* resting = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(20, 1.1f, 0));
    runaway->setVelocity(V3D::Vector3(3e38f, 3e38f, 3e38f), V3D::Vector3());
    V3D::Array<Primitive*> fallen;
    int steps = 0;
    while (fallen.size() == 0 && steps < 60) {
        s.step();
        ++steps;
        s.world.collectFallenPrimitives(fallen);
    }
    ASSERT_EQ(fallen.size(), 1) << "after " << steps << " steps";
    EXPECT_EQ(fallen[0], runaway);
    EXPECT_FALSE(runaway->hasFiniteMotion());
    EXPECT_TRUE(resting->hasFiniteMotion());
}

// A spin far beyond the limit is brought down to it before the integration
// uses it, and the brick falls freely meanwhile.
TEST(World, AngularVelocityIsHeldAtTheLimit) {
    test::Scene s;
    Primitive* spun = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 100, 0));
    spun->setVelocity(V3D::Vector3(), V3D::Vector3(1e30f, 0, 1e30f));
    for (int step = 1; step <= 15; ++step) {
        s.step();
        const float speed = spun->getBody()->getPV().velocity.angular.length();
        EXPECT_LE(speed, SimBody::kMaxAngularSpeed * 1.0001f) << step;
        EXPECT_GT(speed, 0.5f * SimBody::kMaxAngularSpeed) << step;
    }
    // Half a second of free fall: 0.5 * 196.2 * 0.5^2 = 24.5 studs.
    EXPECT_NEAR(100.0f - 24.5f, spun->getCoordinateFrame().translation.y, 0.5f);
    EXPECT_TRUE(spun->hasFiniteMotion());
}

TEST(World, FallenPrimitivesAreThoseOfSimulatedAssembliesBelow500) {
    World world;
    struct Case {
        float y;
        bool anchored;
        bool collected;
    } cases[] = {{-600, false, true}, {-499, false, false}, {-600, true, false}, {100, false, false}};
    std::vector<std::unique_ptr<Primitive>> prims;
    for (const Case& c : cases) {
        prims.emplace_back(new Primitive(Geometry::BLOCK));
        prims.back()->setAnchor(c.anchored);
        prims.back()->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, c.y, 0)));
        world.insertPrimitive(prims.back().get());
    }
    world.step(1.0f / 30.0f, false);  // only simulated assemblies fall
    V3D::Array<Primitive*> fallen;
    world.collectFallenPrimitives(fallen);
    int n = 0;
    for (size_t i = 0; i < prims.size(); ++i) {
        bool found = false;
        for (int k = 0; k < fallen.size(); ++k)
            found = found || fallen[k] == prims[i].get();
        EXPECT_EQ(found, cases[i].collected) << cases[i].y << " anchored " << cases[i].anchored;
        n += cases[i].collected;
    }
    EXPECT_EQ(fallen.size(), n);
    for (auto& p : prims)
        world.removePrimitive(p.get());
}

TEST(World, RemovedEdgesLeaveThePipelineFromAnyStage) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK), outside(Geometry::BLOCK);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    WeldLike single(&a, nullptr), waiting(&a, &outside), inTree(&a, &b);
    struct Case {
        Joint* joint;
        int stageType;
    } cases[] = {{&single, IStage::CLEAN_STAGE}, {&waiting, IStage::JOINT_STAGE}, {&inTree, IStage::TREE_STAGE}};
    for (const Case& c : cases) {
        world.insertJoint(c.joint);
        EXPECT_EQ(c.joint->getStageType(), c.stageType);
    }
    EXPECT_EQ(world.getNumJoints(), 3);
    for (const Case& c : cases) {
        world.removeJoint(c.joint);
        EXPECT_EQ(c.joint->getStage(), nullptr) << c.stageType;
    }
    JointStage* js = static_cast<JointStage*>(world.getHead()->getDownstream());
    EXPECT_EQ(js->numWaitingEntries(), 0);
    EXPECT_EQ(Primitive::getJoint(&a, &b), nullptr);
    EXPECT_EQ(world.getNumJoints(), 0);
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

TEST(World, RemovedPrimitivesJointsWaitForItsReturn) {
    World world;  // no listener destroys the joints the world asks to destroy
    DestroyLog log;
    world.Notifier<World, AutoDestroy>::addListener(&log);
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    WeldLike j(&a, &b);
    world.insertJoint(&j);
    world.removePrimitive(&b);
    ASSERT_EQ(log.destroyed.size(), 1u);
    EXPECT_EQ(log.destroyed[0], &j);
    JointStage* js = static_cast<JointStage*>(world.getHead()->getDownstream());
    EXPECT_TRUE(js->isWaiting(&j));
    EXPECT_EQ(j.getStageType(), IStage::JOINT_STAGE);
    EXPECT_EQ(a.getNumJoints(), 1);  // only a's ground joint is left in its list
    world.insertPrimitive(&b);
    EXPECT_FALSE(js->isWaiting(&j));
    EXPECT_EQ(Primitive::getJoint(&a, &b), &j);
    world.removeJoint(&j);
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

TEST(World, AnotherJointIsDestroyedBeforeTheNewOneEntersThePipeline) {
    World world;
    Primitive a(Geometry::BLOCK), b(Geometry::BLOCK);
    world.insertPrimitive(&a);
    world.insertPrimitive(&b);
    WeldLike first(&a, &b), second(&b, &a);
    struct Check : Listener<World, AutoDestroy> {
        Joint* newcomer = nullptr;
        IStage* stageOfNewcomer = reinterpret_cast<IStage*>(1);
        void onEvent(World*, const AutoDestroy&) override { stageOfNewcomer = newcomer->getStage(); }
    } check;
    check.newcomer = &second;
    world.Notifier<World, AutoDestroy>::addListener(&check);
    world.insertJoint(&first);
    world.insertJoint(&second);
    EXPECT_EQ(check.stageOfNewcomer, nullptr);
    world.Notifier<World, AutoDestroy>::removeListener(&check);
    world.removeJoint(&first);
    world.removeJoint(&second);
    world.removePrimitive(&a);
    world.removePrimitive(&b);
}

TEST(World, AWorldGoingWithPrimitivesStillInItLetsGoOfThem) {
    // The world owns its contacts, clumps, ground joints, jobs and points;
    // going before its primitives were taken out, it ends them in an order
    // that never reads one already gone, and leaves the primitives free.
    std::vector<std::unique_ptr<Primitive>> parts;
    {
        World world;
        for (int i = 0; i < 6; ++i) {
            parts.emplace_back(new Primitive(Geometry::BLOCK));
            Primitive* p = parts.back().get();
            p->setSize(V3D::Vector3(4, 1.2f, 2));
            p->setAnchor(i == 0);
            p->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 1.0f + 1.3f * float(i), 0)));
            world.insertPrimitive(p);
        }
        for (int i = 0; i < 3; ++i)
            world.step(1.0f / 30.0f, false);
        ASSERT_GT(world.getNumContacts(), 0);
        ASSERT_GT(world.getKernel()->getNumBodies(), 0);
    }
    for (const auto& p : parts) {
        EXPECT_EQ(p->getOwnClump(), nullptr);
        EXPECT_EQ(p->getBody()->getParent(), nullptr);
    }
}

}  // namespace world_test
