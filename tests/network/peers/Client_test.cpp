/*
 * Drives a Client inside a fresh DataModel and checks what becomes visible outside it: exceptions
 * from connect, lines on StandardOut and three connection signals. The fixture turns each signal
 * into one string in events, so a test can compare both the content and the order of what fired.
 * Connection outcomes need no real server, because receive hands OnReceive a packet that holds
 * nothing but the message id. Calls to connect run under a Security::Impersonator, since the
 * permission check depends on the current identity.
 */
#include "network/peers/Client.h"

#include "network/players/Players.h"
#include "network/replication/Replicator.h"

#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "core/xml/XmlElement.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::Client;
using VNT::Network::Players;
using VNT::Network::Replicator;

namespace {

// Collects output only while it is in scope. The destructor must unregister it, or StandardOut
// would go on calling a destroyed listener.
struct Messages : Listener<StandardOut, StandardOutMessage> {
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { lines.push_back(m); }
    // Compares the whole text, so a trailing newline counts. Some expected lines below end in one
    // and others do not.
    bool has(MessageType type, const std::string& text) const {
        for (const auto& m : lines)
            if (m.type == type && m.message == text)
                return true;
        return false;
    }
    std::vector<StandardOutMessage> lines;
};

PeerAddress address(const char* text, std::uint16_t port) {
    PeerAddress a(0, port);
    a.SetFromText(text);
    return a;
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = DataModel::create(false);
        client = game->ServiceProvider::create<Client>();
        // The lambdas capture the fixture, which therefore has to outlive the client. A null
        // replicator is recorded as "null" instead of being dereferenced.
        Client::connectionAcceptedSignal().connect(client, [this](std::string peer, std::shared_ptr<Instance> r) {
            events.push_back("accepted " + peer + " " + (r ? r->getName() : "null"));
        });
        Client::connectionRejectedSignal().connect(client,
                                                   [this](std::string peer) { events.push_back("rejected " + peer); });
        Client::connectionFailedSignal().connect(client, [this](std::string peer, int code, std::string reason) {
            events.push_back("failed " + peer + " " + std::to_string(code) + " " + reason);
        });
    }
    void TearDown() override { DataModel::close(game, false); }

    // The packet points at the parameter itself, so its data is valid only until this call
    // returns.
    int receive(std::uint8_t id, PeerAddress from) {
        Packet packet;
        packet.sender = from;
        packet.data = &id;
        packet.lengthBytes = 1;
        packet.lengthBits = 8;
        return client->OnReceive(client->getTransport(), &packet);
    }

    std::shared_ptr<DataModel> game;
    // A plain pointer that relies on the game to keep the client alive, so it must not be used
    // after TearDown.
    Client* client = nullptr;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(ClientTest, ExtranetServersNeedTheExtranetPermission) {
    // Refused before the peer starts, so nothing leaves this machine.
    for (const char* server : {"10.0.0.1", "192.168.example.com", "192.168.1.300", "192.1681.1.1", "192.168.1",
                               "localhost.example.com", "127.0.0", "127.0.0.1.5", "127.example.com"}) {
        Security::Impersonator identity(1);
        try {
            client->connect(server, 53640, 0, 30);
            // Records the failure without leaving the test, so the remaining servers are still
            // tried.
            ADD_FAILURE() << server << " was not refused";
        } catch (const std::runtime_error& e) {
            // The two spaces before "connect" belong to the message, and the comparison is exact.
            EXPECT_STREQ(e.what(), "The current security context cannot  connect to an extranet game") << server;
        }
        EXPECT_FALSE(client->getTransport()->IsActive()) << server;
    }
}

TEST_F(ClientTest, ThisMachineNeedsNoExtranetPermission) {
    for (const char* server : {"localhost", "127.0.0.1", "127.1.2.3"}) {
        Security::Impersonator identity(1);
        EXPECT_NO_THROW(client->connect(server, 9, 0, 30)) << server;
        EXPECT_TRUE(client->getTransport()->IsActive()) << server;
        // Needed before the next pass, because connect throws while the peer is already running.
        client->disconnect(0);
    }
}

TEST_F(ClientTest, ASecondConnectFailsToStart) {
    Messages messages;
    Security::Impersonator identity(1);
    client->connect("localhost", 9, 0, 30);
    EXPECT_TRUE(client->getTransport()->IsActive());
    EXPECT_TRUE(messages.has(MessageType::Info, "Connecting to localhost:9"));
    try {
        client->connect("localhost", 9, 0, 30);
        FAIL() << "a second connect started";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to start network client");
    }
    client->disconnect(0);
    EXPECT_FALSE(client->getTransport()->IsActive());
}

TEST_F(ClientTest, OutcomesArePrintedAndSignalled) {
    struct Case {
        std::uint8_t id;
        MessageType type;
        const char* line;
        std::vector<std::string> events;
    };
    const PeerAddress server = address("10.0.0.1", 53640);
    // The accepted case stays last, since the checks after the loop rely on the replicator and
    // server address it leaves behind. Id 22 is the one that raises two signals, failed first and
    // then rejected.
    const std::vector<Case> cases = {
        {14,
         MessageType::Error,
         "Failed to connect to 10.0.0.1:53640. ID_CONNECTION_ATTEMPT_FAILED\n",
         {"failed 10.0.0.1:53640 14 ID_CONNECTION_ATTEMPT_FAILED"}},
        {17,
         MessageType::Error,
         "Failed to connect to 10.0.0.1:53640. ID_NO_FREE_INCOMING_CONNECTIONS\n",
         {"failed 10.0.0.1:53640 17 ID_NO_FREE_INCOMING_CONNECTIONS"}},
        {21,
         MessageType::Error,
         "Failed to connect to 10.0.0.1:53640. ID_CONNECTION_BANNED\n",
         {"failed 10.0.0.1:53640 21 ID_CONNECTION_BANNED"}},
        {22,
         MessageType::Error,
         "Invalid version from 10.0.0.1:53640",
         {"failed 10.0.0.1:53640 22 ID_INVALID_PASSWORD", "rejected 10.0.0.1:53640"}},
        {13,
         MessageType::Info,
         "Connection accepted from 10.0.0.1:53640\n",
         {"accepted 10.0.0.1:53640 10.0.0.1:53640"}},
    };
    for (const Case& c : cases) {
        Messages messages;
        // Without this, each case would also see the strings of the cases before it.
        events.clear();
        EXPECT_EQ(receive(c.id, server), PluginInterface::PassOn) << int(c.id);
        EXPECT_TRUE(messages.has(c.type, c.line)) << int(c.id);
        EXPECT_EQ(events, c.events) << int(c.id);
    }
    // The accepted connection has its replicator and knows the server.
    ASSERT_EQ(client->numChildren(), 1u);
    EXPECT_TRUE(dynamic_cast<Replicator*>(client->getChildren()->front().get()));
    EXPECT_EQ(client->getServerAddress(), server);
    // Id 13 is delivered again on each pass to set the server address. Otherwise the pass for 19
    // would find it already cleared by 18 and prove nothing.
    for (std::uint8_t id : {std::uint8_t(18), std::uint8_t(19)}) {
        receive(13, server);
        EXPECT_EQ(receive(id, server), PluginInterface::PassOn);
        EXPECT_EQ(client->getServerAddress(), UnassignedAddress) << int(id);
    }
}

TEST_F(ClientTest, AThrowingHandlerIsPrinted) {
    // Added beside the handler from SetUp. The exception must stop inside OnReceive, which still
    // returns PassOn and prints the packet id with the exception's text.
    Client::connectionFailedSignal().connect(
        client, [](std::string, int, std::string) { throw std::runtime_error("handler broke"); });
    Messages messages;
    EXPECT_EQ(receive(17, address("10.0.0.1", 5)), PluginInterface::PassOn);
    EXPECT_TRUE(messages.has(MessageType::Error, "Client::OnReceive packet 17: handler broke"));
}

TEST_F(ClientTest, TheGameBindsThePlayersServiceToThePeer) {
    Players* players = game->ServiceProvider::find<Players>();
    ASSERT_TRUE(players);
    EXPECT_EQ(players->getPeer(), client->getTransport());
    {
        Security::Impersonator identity(1);
        client->connect("localhost", 9, 0, 30);
    }
    ASSERT_TRUE(client->getTransport()->IsActive());
    // Leaving the game shuts the peer down and unbinds the players.
    std::shared_ptr<Instance> kept = shared_from(client);
    client->setParent(nullptr);
    EXPECT_FALSE(client->getTransport()->IsActive());
    EXPECT_EQ(players->getPeer(), nullptr);
}

TEST_F(ClientTest, IsNeverSavedAndHoldsOnlyReplicators) {
    EXPECT_EQ(client->writeXml(), nullptr);
    // A second Client is a valid Instance but not a Replicator, so it must be refused as a child.
    auto other = Instance::createInstance<Client>();
    EXPECT_FALSE(client->canAddChild(other.get()));
}
