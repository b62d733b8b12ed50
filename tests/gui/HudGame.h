// A game for the HUD tests: a data model with a Players service, a local
// player "Me" and other players added on request, teams on request.
#pragma once

#include "core/BrickColor.h"
#include "core/Creatable.h"
#include "core/Security.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/model/DataModel.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <memory>
#include <string>

namespace VNT {
namespace test {

// A fixture whose members must keep their order: game is made before lock, which is built from it,
// and on destruction lock goes first, so the data model outlives its lock.
struct HudGame {
    explicit HudGame(bool withLocalPlayer = true) : game(DataModel::create(false)), lock(game) {
        players = game->ServiceProvider::create<Network::Players>();
        if (withLocalPlayer) {
            // Identity 6 is impersonated only until this block ends. Without a local player the
            // block is skipped and me stays null.
            Security::Impersonator identity(6);
            me = std::static_pointer_cast<Network::Player>(players->createLocalPlayer(1));
            me->setName("Me");
        }
    }
    ~HudGame() {
        // Our reference to the player is dropped before the game closes, and the lock is still
        // held at that point.
        me.reset();
        DataModel::close(game, false);
    }

    std::shared_ptr<Network::Player> addPlayer(const std::string& name) {
        Security::Impersonator identity(6);
        auto player = Creatable<Instance>::createInstance<Network::Player>();
        player->setName(name);
        player->setParent(players);
        return player;
    }
    std::shared_ptr<Team> addTeam(const std::string& name, int color) {
        auto team = Creatable<Instance>::createInstance<Team>();
        team->setName(name);
        team->setTeamColor(BrickColor(color));
        team->setParent(game->ServiceProvider::create<Teams>());
        return team;
    }
    // Both values matter to chat colours: a neutral player's name is drawn white, while one that
    // is not neutral takes the colour of the matching team.
    static void join(Network::Player& player, int color) {
        player.setTeamColor(BrickColor(color));
        player.setNeutral(false);
    }

    std::shared_ptr<DataModel> game;
    DataModel::Lock lock;
    Network::Players* players = nullptr;
    std::shared_ptr<Network::Player> me;
};

}  // namespace test
}  // namespace VNT
