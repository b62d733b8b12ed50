/*
 * Checks who may create a Player, its starting values, what leaving does to its character, and the
 * events around a change of character. Creation depends on the current security identity, so
 * newPlayer takes on a permitted one for the other tests. Whether a departing player's character
 * is taken away depends on the network service that the game holds.
 */
#include "network/Player.h"

#include "network/Players.h"

#include "core/Security.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::Player;
using VNT::Network::Players;

namespace {

std::shared_ptr<Player> newPlayer(int userId) {
    // The identity is needed for createInstance and ends with this function, so the tests go on
    // under the one they had.
    Security::Impersonator identity(6);
    auto player = Instance::createInstance<Player>();
    player->setUserId(userId);
    return player;
}

}  // namespace

TEST(Player, OnlyIdentitiesThatMayCreatePlayersMakeOne) {
    struct Case {
        int identity;  // 0: none
        bool allowed;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{4, true}, Case{6, true}}) {
        // For 0 no impersonator is made at all, so the row covers a caller that has set no
        // identity.
        std::unique_ptr<Security::Impersonator> identity(c.identity ? new Security::Impersonator(c.identity) : nullptr);
        try {
            auto p = Instance::createInstance<Player>();
            // This line is reached only when creation succeeded, and the handler only when it was
            // refused. Together they check both outcomes of each row.
            EXPECT_TRUE(c.allowed) << c.identity;
            EXPECT_EQ(p->getName(), "Player");
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.allowed) << c.identity;
            EXPECT_STREQ(e.what(), "The current security context cannot create a Player") << c.identity;
        }
    }
}

TEST(Player, StartsNeutralWithAUnitRegion) {
    auto p = newPlayer(0);
    EXPECT_TRUE(p->getNeutral());
    EXPECT_EQ(p->getTeamColor(), BrickColor(1));
    // The three regions start with low (0, 0) and high (1, 1), so each spans one unit on both
    // axes.
    for (auto low : {p->serverRequestLow, p->serverDemandLow, p->clientSimulateLow})
        EXPECT_EQ(low, V3D::Vector2int16(0, 0));
    for (auto high : {p->serverRequestHigh, p->serverDemandHigh, p->clientSimulateHigh})
        EXPECT_EQ(high, V3D::Vector2int16(1, 1));
}

TEST(Player, LeavingTakesTheCharacterOutOfTheWorldOnlyOnTheBackEnd) {
    for (const char* networkService : {static_cast<const char*>(nullptr), "NetworkClient"}) {
        auto game = DataModel::create(false);
        if (networkService)
            game->getService(networkService);
        auto p = newPlayer(1);
        // The ServiceProvider qualifier is needed because DataModel has a create of its own, which
        // hides the inherited one.
        p->setParent(game->ServiceProvider::create<Players>());
        auto model = Instance::createInstance<ModelInstance>();
        model->setParent(game->getWorkspace());
        p->setCharacter(model.get());
        p->setParent(nullptr);
        // A solo game has no network service and does the back end's work itself. There the
        // character is cleared and loses its parent, while on a client both links stay.
        const bool backEnd = networkService == nullptr;
        EXPECT_EQ(p->getCharacter() == nullptr, backEnd) << (backEnd ? "solo" : networkService);
        EXPECT_EQ(model->getParent() == nullptr, backEnd) << (backEnd ? "solo" : networkService);
        DataModel::close(game, false);
    }
}

TEST(Player, ReplacingTheCharacterAnnouncesRemovalThenArrival) {
    // One object listens to both kinds of event, so a single log shows their order relative to
    // each other.
    struct Recorder : Listener<Player, Network::CharacterAdded>, Listener<Player, Network::CharacterRemoving> {
        void onEvent(Player*, const Network::CharacterAdded& e) override { log.push_back("added " + e.character->getName()); }
        void onEvent(Player*, const Network::CharacterRemoving& e) override {
            log.push_back("removing " + e.character->getName());
        }
        std::vector<std::string> log;
    } recorder;
    auto p = newPlayer(1);
    // Player is a notifier for more than one event, so the base has to be named to choose the
    // right listener list.
    p->Notifier<Player, Network::CharacterAdded>::addListener(&recorder);
    p->Notifier<Player, Network::CharacterRemoving>::addListener(&recorder);
    auto a = Instance::createInstance<ModelInstance>();
    a->setName("A");
    auto b = Instance::createInstance<ModelInstance>();
    b->setName("B");
    p->setCharacter(a.get());
    // Setting the same character again must add nothing to the log, and so must the second null
    // below. Replacing A by B gives "removing A" before "added B".
    p->setCharacter(a.get());
    p->setCharacter(b.get());
    p->setCharacter(nullptr);
    p->setCharacter(nullptr);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"added A", "removing A", "added B", "removing B"}));
    p->Notifier<Player, Network::CharacterAdded>::removeListener(&recorder);
    p->Notifier<Player, Network::CharacterRemoving>::removeListener(&recorder);
}
