/*
 * Tests the Players service: the local player, joining and leaving, lookups, teams, simulation
 * regions, and which side of a game does which processing. PlayersTest gives each test a fresh
 * solo game, and tests that compare sides build further games with a NetworkClient or
 * NetworkServer in them. The service that is present decides whether signals fire and who owns a
 * script. The last test follows that choice through a player's backpack to the Workspace.
 */
#include "network/Players.h"

#include "network/Client.h"
#include "network/Player.h"
#include "network/Server.h"

#include "characters/backpack/Backpack.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "physics/StepRegions.h"
#include "script/LocalScript.h"
#include "script/Script.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/services/Team.h"
#include "world/services/Teams.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::Player;
using VNT::Network::Players;

namespace {

// Records "added <userId>" and "removing <userId>" as the service fires them.
struct PlayerEvents {
    // Both connected slots capture this, so the recorder must stay at one address and outlive any
    // firing of the signals.
    explicit PlayerEvents(Players* players) {
        for (const char* name : {"PlayerAdded", "PlayerRemoving"}) {
            const auto& signals = Players::classDescriptor().signals;
            // The cast gives null if the signal's arguments are not exactly one shared instance
            // pointer, so a changed signal type makes the next connect go through a null pointer.
            auto* signal = dynamic_cast<const Reflection::TSignalDesc<std::shared_ptr<Instance>>*>(
                *signals.findDescriptor(name));
            // Turning one side into a std::string compares the text. Comparing two char pointers
            // would compare addresses.
            const std::string tag = name == std::string("PlayerAdded") ? "added " : "removing ";
            signal->connect(players, [this, tag](std::shared_ptr<Instance> p) {
                events.push_back(tag + std::to_string(static_cast<Player*>(p.get())->getUserId()));
            });
        }
    }
    std::vector<std::string> events;
};

std::shared_ptr<Player> newPlayer(int userId) {
    // Creating a Player needs a permitted identity, and this one lasts only for the call.
    Security::Impersonator identity(6);
    auto player = Instance::createInstance<Player>();
    player->setUserId(userId);
    return player;
}

class PlayersTest : public ::testing::Test {
protected:
    void SetUp() override { game = DataModel::create(false); }
    void TearDown() override { DataModel::close(game, false); }

    // Every call gives the service of the same game, so a test may fetch it more than once.
    // Qualifying the name reaches past DataModel's own create.
    Players* players() { return game->ServiceProvider::create<Players>(); }

    std::shared_ptr<DataModel> game;
};

}  // namespace

TEST_F(PlayersTest, OnlyOneLocalPlayerEver) {
    Players* service = players();
    auto first = service->createLocalPlayer(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), service);
    EXPECT_EQ(service->getLocalPlayer(), first.get());
    EXPECT_EQ(static_cast<Player*>(first.get())->getUserId(), 3);
    try {
        service->createLocalPlayer(4);
        FAIL() << "a second local player was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Local player already exists");
    }
    // Also once the first has left the service.
    first->setParent(nullptr);
    // Leaving empties the list but does not free the place of the local player: getLocalPlayer
    // still returns the first one, and another creation throws as before.
    EXPECT_EQ(service->getNumPlayers(), 0);
    EXPECT_THROW(service->createLocalPlayer(5), std::runtime_error);
    EXPECT_EQ(service->getLocalPlayer(), first.get());
}

TEST_F(PlayersTest, JoinAndLeaveRulesOnEachSide) {
    struct Case {
        const char* name;
        const char* networkService;  // null: a solo game
        std::vector<int> joining;
        std::vector<int> expectedIds;
        std::vector<std::string> expectedEvents;
    };
    // In the first case the third player has id 5 again, so the older 5 is removed and the new one
    // goes to the end: {5, 6} becomes {6, 5}. Its removal is announced before the arrival. Ids of
    // 0 or below may repeat, which leaves all four players in the second case. On a client the
    // list changes in the same way, but no signal fires.
    const std::vector<Case> cases = {
        {"solo, a repeated user id replaces the older player", nullptr, {5, 6, 5}, {6, 5},
         {"added 5", "added 6", "removing 5", "added 5"}},
        {"solo, user ids of 0 or below never replace", nullptr, {0, 0, -1, -1}, {0, 0, -1, -1},
         {"added 0", "added 0", "added -1", "added -1"}},
        {"server fires like a solo game", "NetworkServer", {5, 5}, {5}, {"added 5", "removing 5", "added 5"}},
        {"client changes the list without signals", "NetworkClient", {5, 6, 5}, {6, 5}, {}},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        if (c.networkService)
            model->getService(c.networkService);
        Players* service = model->ServiceProvider::create<Players>();
        PlayerEvents events(service);
        // Holding every player here keeps the replaced ones alive until the checks are done.
        std::vector<std::shared_ptr<Player>> made;
        for (int id : c.joining) {
            made.push_back(newPlayer(id));
            made.back()->setParent(service);
        }
        std::vector<int> ids;
        for (const auto& p : *service->getPlayers())
            ids.push_back(static_cast<Player*>(p.get())->getUserId());
        EXPECT_EQ(ids, c.expectedIds) << c.name;
        EXPECT_EQ(events.events, c.expectedEvents) << c.name;
        EXPECT_EQ(service->getNumPlayers(), int(c.expectedIds.size())) << c.name;
        DataModel::close(model, false);
    }
}

TEST_F(PlayersTest, HandedOutListKeepsItsContent) {
    Players* service = players();
    auto a = newPlayer(1);
    a->setParent(service);
    // The list handed out is a snapshot. Later joins and departures must go into another list, so
    // a caller can walk this one while players come and go. It still holds only a, although the
    // service now holds only b.
    std::shared_ptr<const Instances> before = service->getPlayers();
    auto b = newPlayer(2);
    b->setParent(service);
    a->setParent(nullptr);
    ASSERT_EQ(before->size(), 1u);
    EXPECT_EQ((*before)[0], a);
    ASSERT_EQ(service->getPlayers()->size(), 1u);
    EXPECT_EQ((*service->getPlayers())[0], b);
}

TEST_F(PlayersTest, LookupsByUserIdAndCharacter) {
    Players* service = players();
    auto a = newPlayer(0);
    auto b = newPlayer(0);
    auto c = newPlayer(9);
    // All three join in this order, and the lookups go through them in it. Of the two players with
    // id 0, the first to join is found.
    for (auto& p : {a, b, c})
        p->setParent(service);
    auto model = Instance::createInstance<ModelInstance>();
    model->setParent(game->getWorkspace());
    a->setCharacter(model.get());
    EXPECT_EQ(service->getPlayerByID(0), a);
    EXPECT_EQ(service->getPlayerByID(9), c);
    // An unknown id gives null and does not throw.
    EXPECT_EQ(service->getPlayerByID(4), nullptr);
    EXPECT_EQ(service->getPlayerFromCharacter(model.get()), a);
    // Null finds the first player without a character.
    EXPECT_EQ(service->getPlayerFromCharacter(nullptr), b);
}

TEST_F(PlayersTest, NewPlayersOfTheBackEndJoinATeam) {
    // The team has to be in the game before the player joins, since the assignment happens on
    // joining. With a single team the outcome is certain: the player takes its colour, 21, and is
    // no longer neutral.
    auto* teams = game->ServiceProvider::create<Teams>();
    auto team = Instance::createInstance<Team>();
    team->setTeamColor(BrickColor(21));
    team->setParent(teams);
    auto p = newPlayer(1);
    p->setParent(players());
    EXPECT_FALSE(p->getNeutral());
    EXPECT_EQ(p->getTeamColor(), BrickColor(21));
}

TEST_F(PlayersTest, SidesOfAGame) {
    struct Case {
        const char* networkService;
        bool inGame, client, server, backend, frontend;
    };
    // A solo game has neither client nor server, yet it does both back-end and front-end work. A
    // client does only the front end and a server only the back end. An instance outside any game
    // gets false for all four questions.
    const Case cases[] = {
        {nullptr, true, false, false, true, true},
        {"NetworkClient", true, true, false, false, true},
        {"NetworkServer", true, false, true, true, false},
        {nullptr, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        if (c.networkService)
            model->getService(c.networkService);
        auto part = Instance::createInstance<ModelInstance>();
        if (c.inGame)
            part->setParent(model->getWorkspace());
        // Both the first and the last row have no network service, so inGame tells them apart in
        // the failure message.
        const std::string name = c.networkService ? c.networkService : c.inGame ? "solo" : "outside";
        EXPECT_EQ(Players::clientIsPresent(part.get()), c.client) << name;
        EXPECT_EQ(Players::serverIsPresent(part.get()), c.server) << name;
        EXPECT_EQ(Players::backendProcessing(part.get()), c.backend) << name;
        EXPECT_EQ(Players::frontendProcessing(part.get()), c.frontend) << name;
        DataModel::close(model, false);
    }
}

TEST_F(PlayersTest, PluginTakesOnlyChatAndAbuseReports) {
    Players* service = players();
    // All 256 values of the first byte are tried. The result must be false for 81 and 82 alone,
    // the ids that the packet logger names ID_CHAT_ALL and ID_REPORT_ABUSE. The packets hold
    // nothing but the id, so the plugin must also cope with those two when no content follows.
    for (int id = 0; id < 256; ++id) {
        std::uint8_t byte = std::uint8_t(id);
        Packet packet;
        packet.data = &byte;
        packet.lengthBytes = 1;
        EXPECT_EQ(service->OnReceive(nullptr, &packet), id != 81 && id != 82) << id;
    }
}

TEST_F(PlayersTest, SimulationRegionsOfEveryPlayer) {
    Players* service = players();
    auto a = newPlayer(1);
    auto b = newPlayer(2);
    a->setParent(service);
    b->setParent(service);
    // Only the second player's region is changed. The first keeps the starting region, so its
    // rectangle runs from 0 to 1, and the order of the rectangles shows the order of joining.
    b->clientSimulateLow = V3D::Vector2int16(-3, 4);
    b->clientSimulateHigh = V3D::Vector2int16(7, 8);
    StepRegions regions;
    service->appendSimulationRegions(regions);
    EXPECT_TRUE(regions.first);
    // The size is asserted because the lines below index both entries.
    ASSERT_EQ(regions.rects.size(), 2u);
    EXPECT_EQ(regions.rects[0].x0, 0.0f);
    EXPECT_EQ(regions.rects[0].x1, 1.0f);
    EXPECT_EQ(regions.rects[1].x0, -3.0f);
    EXPECT_EQ(regions.rects[1].y0, 4.0f);
    EXPECT_EQ(regions.rects[1].x1, 7.0f);
    EXPECT_EQ(regions.rects[1].y1, 8.0f);
}

// A backpack speaks for the Workspace as the owner of the scripts it holds:
// LocalScripts only in the local player's backpack, Scripts whenever the
// game does back-end processing.
TEST(BackpackScripts, TheWorkspaceOwnsWhatTheBackpackAccepts) {
    struct Case {
        const char* networkService;  // null: a solo game
        bool localPlayers;           // the backpack is the local player's
        bool localScript;
        bool owned;
    };
    // The rows pair each kind of script with the condition that matters to it. A LocalScript
    // follows the player alone: owned for the local player, refused for another, both solo and on
    // a client. A Script follows the side: owned in a solo game and on a server, refused on a
    // client even in the local player's backpack.
    const Case cases[] = {
        {nullptr, true, true, true},           {nullptr, false, true, false},
        {"NetworkClient", true, true, true},   {"NetworkClient", false, true, false},
        {nullptr, false, false, true},         {"NetworkServer", false, false, true},
        {"NetworkClient", true, false, false},
    };
    for (const Case& c : cases) {
        auto model = DataModel::create(false);
        if (c.networkService)
            model->getService(c.networkService);
        Players* players = model->ServiceProvider::create<Players>();
        std::shared_ptr<Instance> owner;
        // Each branch takes on an identity only while the player is made. The backpack and the
        // script are created without it.
        if (c.localPlayers) {
            Security::Impersonator identity(4);
            owner = players->createLocalPlayer(7);
        } else {
            Security::Impersonator identity(6);
            owner = Instance::createInstance<Network::Player>();
            owner->setParent(players);
        }
        auto backpack = Instance::createInstance<Backpack>();
        // The backpack learns whose it is from its parent, so it has to be under the player before
        // owns is asked.
        backpack->setParent(owner.get());
        std::shared_ptr<Instance> script;
        if (c.localScript)
            script = Instance::createInstance<LocalScript>();
        else
            script = Instance::createInstance<Script>();
        const std::string name = std::string(c.networkService ? c.networkService : "solo") +
                                 (c.localPlayers ? " local " : " other ") + (c.localScript ? "LocalScript" : "Script");
        // Both choices of the conditional need one pointer type, so the Workspace is converted to
        // the interface that owns returns. A null result means that the backpack refuses the
        // script.
        EXPECT_EQ(backpack->owns(script.get()), c.owned ? static_cast<IScriptOwner*>(model->getWorkspace()) : nullptr)
            << name;
        auto outside = Instance::createInstance<Backpack>();
        EXPECT_EQ(outside->owns(script.get()), nullptr) << name << ": a backpack outside a game owns nothing";
        DataModel::close(model, false);
    }
}
