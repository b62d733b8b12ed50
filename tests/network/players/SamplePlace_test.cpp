// The shipped sample place served as the game server serves it: a joining
// player's character lands on the ground beside the bricks, which keep the
// places they fell to.
#include "network/players/Player.h"
#include "network/players/Players.h"

#include "characters/humanoid/Humanoid.h"
#include "core/content/ContentProvider.h"
#include "core/Security.h"
#include "world/gameplay/SpawnerService.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using namespace VNT;
using VNT::Network::Player;
using VNT::Network::Players;

namespace {

const std::string content = std::string(VANTOR_FIXTURES) + "/../../content";
const char* const bricks[] = {"RedBrick", "BlueBrick", "YellowBrick"};

class SamplePlace : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ContentProvider::assetFolder();
        ContentProvider::setAssetFolder(content);
        game = DataModel::create(false);
        game->loadFile(content + "/places/Sample.vntl");
        // As the shipped game server: a spawner service and a running game.
        ServiceProvider::create<SpawnerService>(game.get());
        game->getRunService()->setRunState(RS_RUNNING);
    }
    void TearDown() override {
        DataModel::close(game, false);
        try {
            if (!previous.empty())
                ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
        }
    }
    void run(float seconds) {
        const float step = game->getRunService()->getFixedStep();
        for (float t = 0.0f; t < seconds; t += step)
            game->step(step);
    }
    PartInstance* part(Instance* parent, const char* name) {
        return dynamic_cast<PartInstance*>(parent->findFirstChildByName(name));
    }
    std::map<std::string, V3D::Vector3> brickPositions() {
        std::map<std::string, V3D::Vector3> at;
        for (const char* name : bricks)
            if (PartInstance* brick = part(game->getWorkspace(), name))
                at[name] = brick->getPosition();
        return at;
    }

    std::string previous;
    std::shared_ptr<DataModel> game;
};

}  // namespace

TEST_F(SamplePlace, AJoiningCharacterStandsBesideTheBricksWithinTwoSeconds) {
    // The bricks fall onto the baseplate and come to rest first.
    run(4.0f);
    const std::map<std::string, V3D::Vector3> rested = brickPositions();
    ASSERT_EQ(rested.size(), 3u);
    std::shared_ptr<Player> player;
    {
        Security::Impersonator identity(6);
        player = Instance::createInstance<Player>();
        player->setUserId(1);
    }
    player->setParent(game->ServiceProvider::create<Players>());
    player->LoadCharacter(true);
    ModelInstance* character = player->getCharacter();
    ASSERT_NE(character, nullptr);
    run(2.0f);
    PartInstance* torso = part(character, "Torso");
    ASSERT_NE(torso, nullptr);
    // Standing on the spawn location (its top 0.8 above the ground, at x 0,
    // z 12): the torso's centre is 3 studs above what the feet stand on.
    const V3D::Vector3 at = torso->getPosition();
    EXPECT_NEAR(at.y, 3.8f, 0.5f);
    EXPECT_NEAR(at.x, 0.0f, 3.0f);
    EXPECT_NEAR(at.z, 12.0f, 3.0f);
    EXPECT_LT(std::fabs(torso->getVelocity().y), 1.0f) << "still falling or bouncing";
    for (const auto& [name, now] : brickPositions())
        EXPECT_LT((now - rested.at(name)).length(), 1.0f) << name;
    EXPECT_EQ(brickPositions().size(), 3u);
}
