// Scenes run through a data model's step: bricks that fall, land, rest and
// sleep, and what the statistics, the statistics keys and the physics
// service report about them.
#include "world/WorldTestSupport.h"

#include "core/reflection/SignalDescriptor.h"
#include "core/stats/StatsService.h"
#include "physics/World.h"
#include "world/model/RunService.h"
#include "world/model/WorkspaceStatsItem.h"
#include "world/parts/PartSignals.h"
#include "world/services/PhysicsService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Records every part a signal of one instance passes.
struct Heard {
    // The callback captures this, so a Heard has to stay where it was built. The list is declared
    // before the connection and therefore exists by the time a signal can arrive.
    Heard(const Reflection::TSignalDesc<std::shared_ptr<Instance>>& signal, Instance* source)
        : connection(signal.connect(source, [this](std::shared_ptr<Instance> p) { parts.push_back(p); })) {}
    // Runs before the members are destroyed, so no call can reach a list that is gone.
    ~Heard() { connection.disconnect(); }
    // Strong references: a recorded part lives at least as long as its entry here, which matters
    // to a test that checks lifetimes.
    std::vector<std::shared_ptr<Instance>> parts;
    Reflection::Connection connection;
};

// Gives null both when no child has the name and when the child is not a statistics item, since a
// dynamic_cast of null is null.
Stats::Item* statsChild(Instance* parent, const char* name) {
    return dynamic_cast<Stats::Item*>(parent->findFirstChildByName(name));
}

// The value text of a statistics item below the game's "Workspace" item.
std::string statsValue(OpenDataModel& game, const char* group, const char* name) {
    Stats::Item* item = statsChild(game.workspace()->getStatsItem(), group);
    item = item ? statsChild(item, name) : nullptr;
    // Either lookup may have failed. The text makes a comparison with a real value fail and show
    // why, where a null item would crash the test.
    if (!item)
        return "missing";
    // Refreshes the item first, so the text belongs to this moment and not to an earlier update.
    item->update();
    return item->getValueString();
}

// With its centre at y -0.6 and a height of 1.2 the top lies at y 0, so a brick 1.2 high rests
// with its centre at 0.6. The scenes below count on that.
struct Plate {
    explicit Plate(Workspace* ws) : part(partAt(V3D::Vector3(0, -0.6f, 0), ws, V3D::Vector3(32, 1.2f, 32))) {
        part->setAnchored(true);
    }
    std::shared_ptr<PartInstance> part;
};

TEST(PhysicsScenes, ADroppedBrickLandsRestsAndSleeps) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    Plate plate(ws);
    // From a centre at 3.0 to the rest at 0.6 the brick falls 2.4 before its first touch.
    auto brick = partAt(V3D::Vector3(0, 3.0f, 0), ws);
    Heard touched(PartSignals::touched(), brick.get());
    World* world = ws->getWorld();
    const float dt = game->getRunService()->getFixedStep();
    game->getRunService()->setRunState(RS_RUNNING);

    // The statistics while the brick lies on the plate, still awake.
    std::map<std::string, int> most;
    // Pairs an item of the "Contacts" group with the key that reads the same counter through
    // evaluate. Both are compared as text after each step, so the format has to agree as well as
    // the number.
    const struct {
        const char* item;
        const char* key;
    } counters[] = {{"CtctStageCtcts", "numContactsInCollisionStage"},
                    {"SteppingCtcts", "numSteppingContacts"},
                    {"TouchingCtcts", "numTouchingContacts"},
                    {"MaxTreeDepth", "maxTreeDepth"}};
    // A new brick is awake once its first step has put it into the sleep
    // stage.
    for (int steps = 0; steps < 600 && (steps < 2 || world->isAwake(brick->getPrimitive())); ++steps) {
        game->step(dt);
        for (const auto& c : counters) {
            const std::string shown = statsValue(game, "Contacts", c.item);
            EXPECT_EQ(game->evaluate(c.key), shown) << c.key;
            // A key not seen before starts at 0. The peak is kept because the counts may have
            // dropped again by the time the brick sleeps.
            most[c.key] = std::max(most[c.key], std::stoi(shown));
        }
    }
    // The loop also ends after 600 steps, 20 seconds at 30 steps a second, so this tells a brick
    // that slept from one that never came to rest.
    EXPECT_FALSE(world->isAwake(brick->getPrimitive())) << "the brick falls asleep on the plate";
    EXPECT_NEAR(0.6f, brick->getPosition().y, 0.05f);
    EXPECT_NEAR(0.0f, brick->getPosition().x, 0.05f);
    EXPECT_NEAR(0.0f, brick->getPosition().z, 0.05f);
    // The brick bounces a few times; each landing after a flight fires
    // Touched once, resting fires nothing more.
    ASSERT_FALSE(touched.parts.empty());
    // A touch reported on each step of contact, and not once per landing, would soon pass this
    // bound.
    EXPECT_LT(touched.parts.size(), 10u);
    for (const auto& other : touched.parts)
        EXPECT_EQ(plate.part, other);
    // Taken before the extra steps, so the last check can show that a sleeping brick adds no
    // touch.
    const std::size_t landings = touched.parts.size();
    EXPECT_GE(most["numContactsInCollisionStage"], 1);
    EXPECT_GE(most["numTouchingContacts"], 1);

    // Sleeping keeps it there.
    for (int i = 0; i < 30; ++i)
        game->step(dt);
    EXPECT_NEAR(0.6f, brick->getPosition().y, 0.05f);
    EXPECT_EQ(landings, touched.parts.size());
}

TEST(PhysicsScenes, AStackOfBricksStaysStacked) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    Plate plate(ws);
    // The centres start at 0.6, 1.81 and 3.02: the lowest brick lies on the plate and each other
    // one has a gap of 0.01 below it, so no pair starts out overlapping.
    std::vector<std::shared_ptr<PartInstance>> bricks;
    for (int i = 0; i < 3; ++i)
        bricks.push_back(partAt(V3D::Vector3(0, 0.6f + 1.2f * i + 0.01f * i, 0), ws));
    const float dt = game->getRunService()->getFixedStep();
    game->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 90; ++i)
        game->step(dt);
    for (int i = 0; i < 3; ++i) {
        const V3D::Vector3 p = bricks[i]->getPosition();
        // The expected heights leave out the starting gaps, 0.02 at most, which the tolerance
        // covers along with any settling.
        EXPECT_NEAR(0.6f + 1.2f * i, p.y, 0.1f) << "brick " << i;
        EXPECT_NEAR(0.0f, p.x, 0.1f) << "brick " << i;
        EXPECT_NEAR(0.0f, p.z, 0.1f) << "brick " << i;
    }
}

// A sleeping part that a script or tool gives a new motion or place moves
// from there: the write wakes its assembly.
TEST(PhysicsScenes, WritingMotionOrPlaceWakesASleepingPart) {
    // Two rows give motion and two give a place. The places put the centre at 3.6, which is 3.0
    // above its rest, so a woken brick falls while one left asleep would hang there.
    const struct Row {
        const char* name;
        std::function<void(PartInstance&)> write;
    } rows[] = {
        {"Velocity", [](PartInstance& p) { p.setVelocity(V3D::Vector3(0, 30, 10)); }},
        {"RotVelocity", [](PartInstance& p) { p.setRotVelocity(V3D::Vector3(0, 20, 0)); }},
        {"CFrame", [](PartInstance& p) { p.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 3.6f, 0))); }},
        {"Position", [](PartInstance& p) { p.setPosition(V3D::Vector3(0, 3.6f, 0)); }},
    };
    // Each row gets a game of its own, so a brick woken by one write cannot help the next row to
    // pass.
    for (const Row& row : rows) {
        OpenDataModel game;
        Workspace* ws = game.workspace();
        Plate plate(ws);
        // Starts just 0.01 above its rest, so it settles soon.
        auto brick = partAt(V3D::Vector3(0, 0.61f, 0), ws);
        for (int f = 0; f < 6; ++f)
            brick->getSurface(NormalId(f)).setSurfaceType(SMOOTH);
        World* world = ws->getWorld();
        const float dt = game->getRunService()->getFixedStep();
        game->getRunService()->setRunState(RS_RUNNING);
        for (int steps = 0; steps < 600 && (steps < 2 || world->isAwake(brick->getPrimitive())); ++steps)
            game->step(dt);
        // A brick still awake would move whatever the write did, and the row would prove nothing.
        // The test therefore stops here.
        ASSERT_FALSE(world->isAwake(brick->getPrimitive())) << row.name;

        row.write(*brick);
        // Read after the write, so the jump to a new place does not count as motion; what counts
        // is what the steps add.
        const V3D::CoordinateFrame from = brick->getCoordinateFrame();
        float moved = 0.0f, turned = 0.0f;
        for (int i = 0; i < 15; ++i) {  // half a second
            game->step(dt);
            const V3D::CoordinateFrame now = brick->getCoordinateFrame();
            // The peak is kept and not the last value, because a brick may come back to where it
            // began.
            moved = std::max(moved, (now.translation - from.translation).length());
            // The distance between two unit vectors runs from 0 to 2 and passes 1 once the brick
            // has turned by more than 60 degrees.
            turned = std::max(turned, (now.lookVector() - from.lookVector()).length());
        }
        EXPECT_GT(std::max(moved, turned), 1.0f) << row.name;
    }
}

TEST(PhysicsScenes, StatisticsKeysReadThePhysicsCounters) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    Plate plate(ws);
    auto brick = partAt(V3D::Vector3(0, 0.61f, 0), ws);
    const float dt = game->getRunService()->getFixedStep();
    game->evaluate("percentConnectorsActive");  // starts a fresh count
    game->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 5; ++i)
        game->step(dt);

    // Reading this key also clears its count, so the value is read once and kept. The next read
    // finds nothing counted and gives "-1".
    const float active = std::stof(game->evaluate("percentConnectorsActive"));
    EXPECT_GT(active, 0.0f) << "a resting brick's contact connectors find it touching";
    EXPECT_LE(active, 1.0f);
    EXPECT_EQ("-1", game->evaluate("percentConnectorsActive")) << "reading starts a new count";
    for (const char* key : {"contactPairHitRatio", "contactFeatureHitRatio"}) {
        const float ratio = std::stof(game->evaluate(key));
        // A value of -1 is accepted beside the range from 0 to 1, as for the connectors when
        // nothing has been counted.
        EXPECT_TRUE(ratio == -1.0f || (ratio >= 0.0f && ratio <= 1.0f)) << key << " " << ratio;
        EXPECT_EQ(game->evaluate(key), game->evaluate(key)) << key << ": reading changes nothing";
    }
    EXPECT_NE("0", game->evaluate("numContactsInCollisionStage"));
    EXPECT_EQ(statsValue(game, "World", "Contacts"), game->evaluate("numContacts"));
    EXPECT_EQ(statsValue(game, "Kernel", "Bodies"), game->evaluate("numBodies"));
}

TEST(PhysicsScenes, TheWorkspaceHandsTheStepRegionsToTheWorld) {
    OpenDataModel game;
    World* world = game.workspace()->getWorld();
    EXPECT_TRUE(world->getStepRegions().rects.empty());
    EXPECT_FALSE(world->getStepRegions().first);
    EXPECT_TRUE(world->getStepRegions().second);
    StepRegions regions;
    regions.rects.push_back({1.0f, 2.0f, 3.0f, 4.0f});
    // Both flags are set to the opposite of what the world held before, so a flag that is not
    // handed over shows up.
    regions.first = true;
    regions.second = false;
    // The workspace is stepped directly here, since this call takes the regions as an argument.
    game.workspace()->step(1.0f / 30.0f, regions);
    const StepRegions& seen = world->getStepRegions();
    ASSERT_EQ(1u, seen.rects.size());
    EXPECT_EQ(4.0f, seen.rects[0].y1);
    EXPECT_TRUE(seen.first);
    EXPECT_FALSE(seen.second);
}

// Physics service.

TEST(PhysicsService, ReportsAssembliesEnteringAndLeavingSimulation) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    PhysicsService* service = ServiceProvider::create<PhysicsService>(game.get());
    EXPECT_EQ("PhysicsService", service->getName());
    // Both recorders are connected before any part exists and before the first step, so no early
    // report is missed.
    Heard added(PhysicsService::assemblyAddedSignal(), service);
    Heard removed(PhysicsService::assemblyRemovedSignal(), service);

    Plate plate(ws);
    auto brick = partAt(V3D::Vector3(0, 3.0f, 0), ws);
    const float dt = game->getRunService()->getFixedStep();
    game->getRunService()->setRunState(RS_RUNNING);
    for (int i = 0; i < 600 && (i < 2 || ws->getWorld()->isAwake(brick->getPrimitive())); ++i)
        game->step(dt);
    ASSERT_FALSE(ws->getWorld()->isAwake(brick->getPrimitive()));
    ASSERT_EQ(1u, added.parts.size()) << "the anchored plate is never simulated";
    EXPECT_EQ(brick, added.parts.front());
    EXPECT_TRUE(removed.parts.empty()) << "falling asleep is no removal";
    // The sleeping brick still counts as simulated, and the anchored plate is absent.
    EXPECT_EQ(std::set<Primitive*>{brick->getPrimitive()}, service->getSimulatedPrimitives());

    // Waking it fires nothing either.
    brick->setPosition(V3D::Vector3(5, 3.0f, 0));
    for (int i = 0; i < 3; ++i)
        game->step(dt);
    EXPECT_EQ(1u, added.parts.size());
    EXPECT_TRUE(removed.parts.empty());

    brick->setAnchored(true);
    // A step follows the change before the lists are read, so the test leaves open whether the
    // report comes at once or with the step.
    game->step(dt);
    ASSERT_EQ(1u, removed.parts.size()) << "anchoring takes the assembly out";
    EXPECT_EQ(brick, removed.parts.front());
    EXPECT_TRUE(service->getSimulatedPrimitives().empty());
}

TEST(PhysicsService, FollowsTheWorldOfItsDataModel) {
    OpenDataModel first;
    OpenDataModel second;
    std::shared_ptr<PhysicsService> service = make<PhysicsService>();
    service->setParent(first.get());
    // Connected to the service and not to a world, so the same recorder serves whichever data
    // model the service belongs to.
    Heard added(PhysicsService::assemblyAddedSignal(), service.get());
    service->setParent(second.get());

    // Both parts start high up with nothing below them, so they are still falling during these few
    // steps.
    auto a = partAt(V3D::Vector3(0, 50, 0), first.workspace());
    auto b = partAt(V3D::Vector3(0, 50, 0), second.workspace());
    first->getRunService()->setRunState(RS_RUNNING);
    second->getRunService()->setRunState(RS_RUNNING);
    first->step(1.0f / 30.0f);
    EXPECT_TRUE(added.parts.empty()) << "the old model's world is no longer heard";
    second->step(1.0f / 30.0f);
    ASSERT_EQ(1u, added.parts.size());
    EXPECT_EQ(b, added.parts.front());

    // Without a data model it hears nothing and keeps nothing.
    service->setParent(nullptr);
    EXPECT_TRUE(service->getSimulatedPrimitives().empty());
    // Leaving and entering again makes the world take the part in anew. A service still linked to
    // that world would report it, so the count has to stay at 1.
    b->setParent(nullptr);
    b->setParent(second.workspace());
    second->step(1.0f / 30.0f);
    EXPECT_EQ(1u, added.parts.size());
}

}  // namespace

TEST(PhysicsService, HandsOutOnlyPartsThatStillExist) {
    OpenDataModel game;
    Workspace* ws = game.workspace();
    PhysicsService* service = ServiceProvider::create<PhysicsService>(game.get());
    auto first = partAt(V3D::Vector3(0, 50, 0), ws);
    // Set 20 apart along x, the parts do not touch and stay two separate assemblies.
    auto second = partAt(V3D::Vector3(20, 50, 0), ws);
    game->getRunService()->setRunState(RS_RUNNING);
    game->step(1.0f / 30.0f);
    std::vector<std::shared_ptr<PartInstance>> parts = service->getSimulatedParts();
    ASSERT_EQ(2u, parts.size());
    // The returned list holds strong references. Left filled, it would keep the first part alive
    // and the check for expiry below would fail.
    parts.clear();

    // A part that leaves and is dropped is never handed out again.
    first->setParent(nullptr);
    // Taken while the strong pointer still holds the part; after the reset there would be nothing
    // to watch.
    std::weak_ptr<PartInstance> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired()) << "the service keeps no part alive";
    parts = service->getSimulatedParts();
    ASSERT_EQ(1u, parts.size());
    EXPECT_EQ(second, parts.front());
    EXPECT_EQ(std::set<Primitive*>{second->getPrimitive()}, service->getSimulatedPrimitives());
}
