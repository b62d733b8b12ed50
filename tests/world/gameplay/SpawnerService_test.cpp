/*
 * Tests how players are placed on spawn locations. A location enters the spawner service's list
 * when it joins a data model and leaves it when it goes. SpawnPlayer picks among the listed
 * locations that suit the player's neutral flag and colour, preferring free ones, and moves the
 * character there, or to a height of 100 over the origin if none suits. Force fields end on a
 * heartbeat once the hand-moved clock has passed their duration, and a touch can move a player
 * into a location's team.
 */
#include "world/gameplay/SpawnerService.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "platform/win/CRuntime.h"
#include "world/effects/ForceField.h"
#include "world/gameplay/DebrisService.h"
#include "world/gameplay/GameplayClock.h"
#include "world/gameplay/SpawnLocation.h"
#include "world/gameplay/TimerService.h"
#include "world/model/RunService.h"
#include "world/TestServices.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace VNT {
namespace {

using test::GameplayClock;
using test::make;

class SpawningTest : public ::testing::Test {
protected:
    void SetUp() override { TimerService::setClock(&GameplayClock::read); }
    void TearDown() override { TimerService::setClock(nullptr); }

    // The location joins the workspace last, with its team and duration already set. The default
    // duration here is 0, not the class's own 10, so tests that don't ask for a force field get
    // none.
    std::shared_ptr<SpawnLocation> spawnAt(const V3D::Vector3& at, bool neutral, int color, int duration = 0) {
        auto location = make<SpawnLocation>();
        location->setCoordinateFrame(V3D::CoordinateFrame(at));
        location->setNeutral(neutral);
        location->setTeamColor(BrickColor(color));
        location->setDuration(duration);
        location->setParent(game.workspace());
        return location;
    }
    // A character model of one part (with a humanoid) owned by a player.
    std::shared_ptr<ModelInstance> character(bool neutral, int color) {
        auto model = make<ModelInstance>();
        // The part goes in before the humanoid because centre reads the model's first child. It
        // starts far from the spawn locations, so an unplaced character does not occupy one.
        test::partAt(V3D::Vector3(50.0f, 50.0f, 50.0f), model.get());
        make<test::TestHumanoid>()->setParent(model.get());
        model->setParent(game.workspace());
        auto* players = static_cast<test::TestPlayers*>(game->getService("Players").get());
        auto player = make<test::TestPlayer>();
        player->neutral = neutral;
        player->teamColor = BrickColor(color);
        player->character = model;
        player->setParent(players);
        return model;
    }
    // Finds the owner by comparing character pointers, and returns null if no player has this
    // model. The unchecked cast relies on Players holding nothing but test players.
    test::TestPlayer* playerOf(ModelInstance* model) {
        auto* players = game->getService("Players").get();
        for (const auto& p : *players->getChildren()) {
            auto* player = static_cast<test::TestPlayer*>(p.get());
            if (player->character.get() == model)
                return player;
        }
        return nullptr;
    }
    // Needs a model whose first child is a part, as the cast is not checked.
    V3D::Vector3 centre(ModelInstance* model) {
        return static_cast<PartInstance*>((*model->getChildren())[0].get())->getPosition();
    }
    // Only looks the service up; each caller here has added a spawn location to the game
    // beforehand.
    SpawnerService* spawner() { return game->find<SpawnerService>(); }

    test::OpenDataModel game;
};

TEST_F(SpawningTest, TeamDecidesTheSpawnLocation) {
    spawnAt(V3D::Vector3(10.0f, 0.0f, 0.0f), false, 21);
    const struct {
        bool neutral;
        int color;
        V3D::Vector3 expected;
    } cases[] = {{true, 21, V3D::Vector3(0.0f, 100.0f, 0.0f)},
                 {false, 21, V3D::Vector3(10.0f, 7.0f, 0.0f)},
                 {false, 23, V3D::Vector3(0.0f, 100.0f, 0.0f)}};
    for (const auto& c : cases) {
        auto model = character(c.neutral, c.color);
        spawner()->SpawnPlayer(model, playerOf(model.get()));
        const V3D::Vector3 at = centre(model.get());
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(at.z, c.expected.z, 1e-3f);
        // Takes the character off the location, so the next case finds it free.
        model->setParent(nullptr);
    }
}

TEST_F(SpawningTest, ForceFieldGoesAfterTheDuration) {
    spawnAt(V3D::Vector3(0.0f, 0.0f, 0.0f), true, 194, 10);
    // The player has a team and the location is neutral; the force field below shows that such a
    // location takes team players as well.
    auto model = character(false, 21);
    spawner()->SpawnPlayer(model, playerOf(model.get()));
    ForceField* field = model->findFirstChildOfType<ForceField>();
    ASSERT_NE(field, nullptr);
    // The duration is 10 seconds: at 9.9 the field must still be there, at 10.1 it must be gone.
    // Each move of the clock needs a heartbeat before it shows.
    GameplayClock::time() += 9.9;
    ServiceProvider::create<RunService>(game.get())->heartbeat(0.1f);
    EXPECT_NE(model->findFirstChildOfType<ForceField>(), nullptr);
    GameplayClock::time() += 0.2;
    ServiceProvider::create<RunService>(game.get())->heartbeat(0.1f);
    EXPECT_EQ(model->findFirstChildOfType<ForceField>(), nullptr);
}

TEST_F(SpawningTest, NoDurationGivesNoForceField) {
    spawnAt(V3D::Vector3(0.0f, 0.0f, 0.0f), true, 194, 0);
    auto model = character(true, 194);
    spawner()->SpawnPlayer(model, playerOf(model.get()));
    EXPECT_EQ(model->findFirstChildOfType<ForceField>(), nullptr);
}

TEST_F(SpawningTest, RandomChoiceIsUniformOverTheCandidates) {
    auto a = spawnAt(V3D::Vector3(-20.0f, 0.0f, 0.0f), true, 194);
    spawnAt(V3D::Vector3(0.0f, 0.0f, 30.0f), false, 24);  // not a candidate
    auto b = spawnAt(V3D::Vector3(20.0f, 0.0f, 0.0f), true, 194);
    auto model = character(true, 194);
    // A fixed seed makes the draws, and so the count below, the same on each run.
    win::crt_srand(7);
    int left = 0;
    for (int i = 0; i < 400; ++i) {
        spawner()->SpawnPlayer(model, playerOf(model.get()));
        const V3D::Vector3 at = centre(model.get());
        EXPECT_NE(at.z, 30.0f);
        if (at.x < 0.0f)
            ++left;
    }
    // An even choice gives about 200 of 400 with a standard deviation of 10, so these bounds lie
    // five deviations out and still catch a clear bias.
    EXPECT_GT(left, 150);
    EXPECT_LT(left, 250);
}

// A character standing on (or spawned just above) a spawn location leaves
// it to the next player while another suits; with every one taken, any
// suiting one is chosen.
TEST_F(SpawningTest, ACharacterOnASpawnLocationLeavesItToTheNext) {
    spawnAt(V3D::Vector3(-20.0f, 0.0f, 0.0f), true, 194);
    spawnAt(V3D::Vector3(20.0f, 0.0f, 0.0f), true, 194);
    spawnAt(V3D::Vector3(0.0f, 0.0f, 30.0f), false, 24);  // not a candidate
    auto first = character(true, 194);
    spawner()->SpawnPlayer(first, playerOf(first.get()));
    // Which location the first character gets is left to chance, so the expected place of the next
    // is derived from it: at -20 the next must be at 20.
    const float firstX = centre(first.get()).x;
    ASSERT_NEAR(std::fabs(firstX), 20.0f, 1e-3f);
    // A choice that ignored occupation would pass one round half the time, but all 20 only about
    // once in a million. In the first round the first character is still where it was spawned,
    // just above the location; from then on it stands on it.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        win::crt_srand(seed);
        auto next = character(true, 194);
        spawner()->SpawnPlayer(next, playerOf(next.get()));
        EXPECT_NEAR(centre(next.get()).x, -firstX, 1e-3f) << "seed " << seed;
        // Standing on the spawn location rather than just above it.
        first->moveTo(V3D::Vector3(firstX, 3.0f, 0.0f));
        // The first two characters now hold both suiting locations, so either is right, but the
        // fallback point and the other team's location are not.
        auto third = character(true, 194);
        spawner()->SpawnPlayer(third, playerOf(third.get()));
        EXPECT_NEAR(std::fabs(centre(third.get()).x), 20.0f, 1e-3f) << "both taken: seed " << seed;
        // The first character stays while these two go, so each round starts with one location
        // taken and one free.
        third->setParent(nullptr);
        next->setParent(nullptr);
    }
}

TEST_F(SpawningTest, RemovedSpawnLocationIsNoLongerACandidate) {
    auto location = spawnAt(V3D::Vector3(10.0f, 0.0f, 0.0f), true, 194);
    ASSERT_EQ(spawner()->getSpawnLocations().size(), 1u);
    location->setParent(nullptr);
    EXPECT_TRUE(spawner()->getSpawnLocations().empty());
    auto model = character(true, 194);
    spawner()->SpawnPlayer(model, playerOf(model.get()));
    // The character goes to the fallback height, so the choice no longer sees the removed location
    // either.
    EXPECT_NEAR(centre(model.get()).y, 100.0f, 1e-3f);
}

TEST_F(SpawningTest, MovingToAnotherDataModelLeavesNoPointerBehind) {
    auto location = spawnAt(V3D::Vector3(10.0f, 0.0f, 0.0f), true, 194);
    test::OpenDataModel other;
    // Moves straight from one data model to the other with no null parent between, so a single
    // change must both clear the old list and fill the new one.
    location->setParent(other.workspace());
    EXPECT_TRUE(spawner()->getSpawnLocations().empty());
    ASSERT_NE(other->find<SpawnerService>(), nullptr);
    EXPECT_EQ(other->find<SpawnerService>()->getSpawnLocations().size(), 1u);
    // Taken out while the second data model still exists; being declared later, that one is
    // destroyed before the location.
    location->setParent(nullptr);
    EXPECT_TRUE(other->find<SpawnerService>()->getSpawnLocations().empty());
}

TEST_F(SpawningTest, TouchMovesThePlayerIntoTheTeam) {
    auto location = spawnAt(V3D::Vector3(0.0f, 0.0f, 0.0f), true, 194);
    auto model = character(false, 21);
    auto* part = static_cast<PartInstance*>((*model->getChildren())[0].get());
    location->fireTouched(part);
    // Team changes on touch are off by default, so the first touch leaves the player as it was.
    // With them on, the same touch copies both the neutral flag and the colour.
    EXPECT_FALSE(playerOf(model.get())->neutral);  // not allowed yet
    location->setAllowTeamChangeOnTouch(true);
    location->fireTouched(part);
    EXPECT_TRUE(playerOf(model.get())->neutral);
    EXPECT_EQ(playerOf(model.get())->teamColor, BrickColor(194));
}

TEST_F(SpawningTest, WithoutAWorkspaceSpawningFails) {
    // This service is in no data model and so has no workspace to spawn into, which it reports by
    // throwing.
    auto loose = make<SpawnerService>();
    auto model = make<ModelInstance>();
    EXPECT_THROW(loose->SpawnPlayer(model, nullptr), std::runtime_error);
}

TEST_F(SpawningTest, TeamColorAnnouncesEvenWhenUnchanged) {
    auto location = make<SpawnLocation>();
    int changes = 0;
    // A local class cannot use the function's own variables, so the counter is reached through a
    // pointer set below.
    struct Count : Listener<Instance, PropertyChanged> {
        int* n;
        void onEvent(Instance*, const PropertyChanged& e) override {
            if (e.descriptor->name.toString() == "TeamColor")
                ++*n;
        }
    } count;
    count.n = &changes;
    location->addListener(&count);
    // The value is the same as before, yet one change must be announced: the setter does not skip
    // equal values.
    location->setTeamColor(location->getTeamColor());
    EXPECT_EQ(changes, 1);
    // The listener is destroyed before the location, so it has to be taken off first.
    location->removeListener(&count);
    EXPECT_EQ(location->getName(), "SpawnLocation");
    // The class's own default, read from a location made without the fixture's helper.
    EXPECT_EQ(location->getDuration(), 10);
}

TEST_F(SpawningTest, ServiceIsNeverSaved) {
    spawnAt(V3D::Vector3(), true, 194);
    EXPECT_FALSE(spawner()->getArchivable());
    EXPECT_EQ(spawner()->getName(), "SpawnerService");
}

}  // namespace
}  // namespace VNT
