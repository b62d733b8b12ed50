/*
 * Checks how a network server binds a port, counts and drops its client proxies, binds itself to
 * the game's players and records script keys. The fixture opens a fresh game, creates the server
 * as one of its services and closes the game afterwards, so a test starts with no proxies. Proxies
 * are made directly and parented to the server, so no real client has to connect. Packets and
 * heartbeats are likewise handed in by direct calls.
 */
#include "network/peers/Server.h"

#include "network/peers/ClientProxy.h"
#include "network/NetworkSettings.h"
#include "network/players/Player.h"
#include "network/players/Players.h"

#include "core/Security.h"
#include "core/StandardOut.h"
#include "core/xml/XmlElement.h"
#include "script/Script.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace server_test {

using namespace VNT;
using VNT::Network::Player;
using VNT::Network::Players;
using VNT::Network::Server;

namespace {

class ServerTest : public ::testing::Test {
protected:
    // The server is kept as a raw pointer and the game is what the fixture owns. A test that takes
    // the server out of the game has to hold a shared pointer of its own.
    void SetUp() override {
        game = DataModel::create(false);
        server = game->ServiceProvider::create<Server>();
    }
    void TearDown() override { DataModel::close(game, false); }

    // The port is what tells the proxies' addresses apart, so tests that add two pass different
    // ports.
    std::shared_ptr<Server::ClientProxy> addProxy(std::uint16_t port) {
        auto proxy = Instance::createInstance<Server::ClientProxy>(PeerAddress(0x0100007F, port), server);
        proxy->setParent(server);
        return proxy;
    }

    std::shared_ptr<DataModel> game;
    Server* server = nullptr;
};

// Listens from construction to destruction, so lines printed before a Messages object exists are
// not in its list.
struct Messages : Listener<StandardOut, StandardOutMessage> {
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { lines.push_back(m.message); }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(ServerTest, StartsOnAPortTheSystemChoosesOnce) {
    EXPECT_EQ(server->getName(), "NetworkServer");
    EXPECT_EQ(server->getPort(), 0);
    Messages messages;
    server->start(0, 20);
    const int port = server->getPort();
    EXPECT_GT(port, 0);
    ASSERT_FALSE(messages.lines.empty());
    const std::string& line = messages.lines.front();
    EXPECT_EQ(line.rfind("Started network server ", 0), 0u) << line;
    // The line must end in a colon and the port: for port 53124 the last 5 + 1 characters are
    // ":53124".
    EXPECT_EQ(line.substr(line.size() - std::to_string(port).size() - 1), ":" + std::to_string(port)) << line;
    try {
        server->start(0, 20);
        FAIL() << "a second start succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to start network server");
    }
    // The failed second start must leave the first binding as it was.
    EXPECT_EQ(server->getPort(), port);
    server->stop(0);
    EXPECT_FALSE(server->getTransport()->IsActive());
}

// The settings' connections per address reach the transport, clamped to
// what 64 slots can hold.
TEST_F(ServerTest, TakesItsConnectionsPerAddressFromTheSettings) {
    NetworkSettings* settings = NetworkSettings::singleton();
    const int was = settings->connectionsPerAddress;
    // Both ends of the clamp are covered: 0 is raised to 1 and 1000 is cut to 64, while 4 and 16
    // pass through unchanged.
    const struct {
        int setting;
        std::uint16_t limit;
    } cases[] = {{4, 4}, {16, 16}, {0, 1}, {1000, 64}};
    for (const auto& c : cases) {
        settings->connectionsPerAddress = c.setting;
        server->start(0, 20);
        EXPECT_EQ(server->getTransport()->GetConnectionsPerAddressLimit(), c.limit) << c.setting;
        server->stop(0);
    }
    // The settings are a singleton that outlives this game, so the old value goes back for later
    // tests.
    settings->connectionsPerAddress = was;
}

TEST_F(ServerTest, StopDropsTheProxiesAndKeepsThePlayers) {
    auto a = addProxy(1);
    auto b = addProxy(2);
    EXPECT_EQ(server->getClientCount(), 2);
    std::shared_ptr<Player> player;
    {
        // Creating a Player needs a permitted identity. The block ends it before the server is
        // stopped.
        Security::Impersonator identity(6);
        player = Instance::createInstance<Player>();
    }
    player->setParent(game->ServiceProvider::find<Players>());
    server->stop(0);
    EXPECT_EQ(server->getClientCount(), 0);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(player->getParent(), game->ServiceProvider::find<Players>());
}

TEST_F(ServerTest, ADroppedConnectionCountsUntilThePumpSweepsIt) {
    auto proxy = addProxy(1);
    std::uint8_t lost = 19;
    Packet packet;
    // The packet carries the proxy's own address and one byte, so the two lengths must agree: 1
    // byte, 8 bits.
    packet.sender = proxy->getRemoteAddress();
    packet.data = &lost;
    packet.lengthBytes = 1;
    packet.lengthBits = 8;
    proxy->OnReceive(nullptr, &packet);
    EXPECT_TRUE(proxy->getRemoveFlag());
    // The receive only marks the proxy. It stays a child, and so is counted, until the heartbeat
    // removes flagged proxies.
    EXPECT_EQ(server->getClientCount(), 1);
    server->onHeartbeat(1.0f / 30.0f);
    EXPECT_EQ(server->getClientCount(), 0);
}

TEST_F(ServerTest, LeavingTheGameDropsProxiesAndUnbindsThePlayers) {
    Players* players = game->ServiceProvider::find<Players>();
    ASSERT_TRUE(players);
    EXPECT_EQ(players->getPeer(), server->getTransport());
    auto proxy = addProxy(1);
    // Keeps the server alive once the game lets go of it.
    std::shared_ptr<Instance> kept = shared_from(server);
    server->setParent(nullptr);
    EXPECT_EQ(proxy->getParent(), nullptr);
    EXPECT_EQ(players->getPeer(), nullptr);
    EXPECT_EQ(players->getParent(), game.get());
}

TEST_F(ServerTest, ScriptKeysAreTheLinkElseTheSource) {
    struct Case {
        std::string source, linked, key;
    };
    for (const Case& c : {Case{"print(1)", "", "print(1)"}, Case{"print(1)", "vnt://a", "vnt://a"}}) {
        auto script = Instance::createInstance<Script>();
        script->setDisabled(true);
        script->setSource(c.source);
        script->setLinkedSource(ContentId(c.linked));
        EXPECT_EQ(Server::scriptKey(script.get()), c.key);
        EXPECT_FALSE(server->isKnownScriptSource(c.key));
        // Entering the workspace is what records the key; setting the source or the link
        // beforehand does not.
        script->setParent(game->getWorkspace());
        EXPECT_TRUE(server->isKnownScriptSource(c.key));
        // A later change of the text is not recorded, and the old key stays.
        script->setSource("print(2)");
        script->setParent(nullptr);
        EXPECT_TRUE(server->isKnownScriptSource(c.key));
        EXPECT_FALSE(server->isKnownScriptSource("print(2)"));
    }
}

TEST_F(ServerTest, IsNeverSavedAndHoldsOnlyProxies) {
    EXPECT_EQ(server->writeXml(), nullptr);
    auto other = Instance::createInstance<Server>();
    EXPECT_FALSE(server->canAddChild(other.get()));
}

}  // namespace server_test
