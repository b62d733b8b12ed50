// Starter pack, backpack and statistics commands.
#include "editing/verbs/GameCommands.h"

#include "characters/backpack/StarterPackService.h"
#include "editing/verbs/VerbScene.h"
#include "world/effects/Sparkles.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

TEST(GameCommands, ClearStarterpackEmptiesThePack) {
    VerbScene scene;
    ClearStarterpack clear(scene.dataModel.get());
    auto* pack = ServiceProvider::create<StarterPackService>(scene.dataModel.get());
    EXPECT_FALSE(clear.isEnabled()) << "empty";
    make<Sparkles>("One", pack);
    make<Sparkles>("Two", pack);
    EXPECT_TRUE(clear.isEnabled());
    clear.doIt(&scene.state);
    EXPECT_EQ(0u, pack->numChildren());
}

TEST(GameCommands, MenuAnchorsAndIndicators) {
    VerbScene scene;
    ClearBackpack backpack(scene.dataModel.get());
    FirstPersonCommand firstPerson(scene.dataModel.get());
    EngineStatsCommand engineStats(scene.dataModel.get());
    ForceAssertionCommand forceAssertion(scene.dataModel.get());
    StatsCommand stats(scene.dataModel.get());
    EXPECT_FALSE(backpack.isEnabled()) << "no local player";
    EXPECT_FALSE(firstPerson.isEnabled());
    EXPECT_TRUE(engineStats.isEnabled());
    EXPECT_TRUE(forceAssertion.isEnabled());
    EXPECT_FALSE(stats.isEnabled()) << "no statistics display";
    EXPECT_FALSE(stats.isChecked());
    stats.doIt(&scene.state);
    for (const char* name : {"ClearBackpack", "FirstPersonIndicator", "EngineStats", "ForceAssertion", "Stats"})
        EXPECT_TRUE(scene.dataModel->getVerb(name)) << name;
}
