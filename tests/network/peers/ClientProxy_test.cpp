#include "network/peers/ClientProxy.h"

#include "network/ChatTestSupport.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "network/SentMessages.h"
#include "network/peers/Server.h"
#include "network/SharedIds.h"

#include "characters/backpack/Backpack.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "script/LocalScript.h"
#include "script/Script.h"
#include "support/LoopbackHttpServer.h"
#include "transport/BitStream.h"
#include "transport/peer/TransportPeer.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"
#include "world/effects/Hint.h"
#include "world/effects/Message.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::Player;
using VNT::Network::Players;
using VNT::Network::Replicator;
using VNT::Network::Server;

namespace {

// A transport peer that is never started: it keeps what is sent.
class RecordingTransport : public TransportPeer {
public:
    bool Send(const BitStream& stream, SendPriority, SendReliability, std::uint8_t, PeerAddress, bool) override {
        std::unique_ptr<std::uint8_t[]> copy;
        const int bits = stream.CopyOut(copy);
        sent.emplace_back(copy.get(), copy.get() + (bits + 7) / 8);
        return true;
    }
    int GetMtu(PeerAddress) const override { return 1000; }
    std::vector<std::vector<std::uint8_t>> sent;
};

// The client's end, allowed to send as if the globals had arrived.
class ClientEnd : public Replicator {
public:
    using Replicator::Replicator;
    bool canSendData() const override { return true; }
};

struct Messages : Listener<StandardOut, StandardOutMessage> {
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { lines.push_back(m); }
    bool contains(MessageType type, const std::string& text) const {
        for (const auto& m : lines)
            if (m.type == type && m.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<StandardOutMessage> lines;
};

PeerAddress address(std::uint16_t port) { return PeerAddress(0x0100007F, port); }

using ::testing_support::claimIds;
using ::testing_support::releaseIds;

std::shared_ptr<Script> newScript(const char* name, const std::string& source, const std::string& linked = "",
                                  bool local = false) {
    std::shared_ptr<Script> script;
    if (local)
        script = Instance::createInstance<LocalScript>();
    else
        script = Instance::createInstance<Script>();
    script->setName(name);
    script->setDisabled(true);
    script->setSource(source);
    if (!linked.empty())
        script->setLinkedSource(ContentId(linked));
    return script;
}

// The character files of the server's answer to a character request, while
// it lives.
struct CharacterAssets {
    CharacterAssets() : previous(ContentProvider::assetFolder()) {
        ContentProvider::setAssetFolder(std::string(VANTOR_FIXTURES) + "/../../content");
    }
    ~CharacterAssets() {
        try {
            if (!previous.empty())
                ContentProvider::setAssetFolder(previous);
        } catch (const std::exception&) {
            // The default folder need not exist.
        }
    }
    const std::string previous;
};

class ClientProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        serverGame = DataModel::create(false);
        clientGame = DataModel::create(false);
        // One script known before the server joins its game, one after.
        newScript("Before", "print('known')")->setParent(serverGame->getWorkspace());
        server = serverGame->ServiceProvider::create<Server>();
        auto after = newScript("After", "print('other')", "vnt://linked");
        after->setParent(serverGame->getWorkspace());
        // Keys stay known after their scripts are gone.
        after->setParent(nullptr);
        serverGame->getWorkspace()->findFirstChild("Before")->setParent(nullptr);

        proxy = Instance::createInstance<Server::ClientProxy>(address(1), server);
        proxy->setParent(server);
        clientEnd = Instance::createInstance<ClientEnd>(address(2), &clientTransport);
        clientEnd->setParent(clientGame.get());
        ASSERT_EQ(proxy->getGlobals().size(), clientEnd->getGlobals().size());
        for (std::size_t i = 0; i < proxy->getGlobals().size(); ++i) {
            proxy->getGlobals()[i]->registerGuid();
            clientEnd->getGlobals()[i]->assignGuid(proxy->getGlobals()[i]->getGuid());
        }
        BitStream dictionaries;
        clientEnd->writeDictionaries(dictionaries);
        deliver(
            std::vector<std::uint8_t>(dictionaries.GetData(), dictionaries.GetData() + dictionaries.GetByteLength()));
    }

    void TearDown() override {
        clientEnd->setParent(nullptr);
        DataModel::close(serverGame, false);
        DataModel::close(clientGame, false);
    }

    int deliver(std::vector<std::uint8_t> bytes, PeerAddress from = address(1)) {
        Packet packet;
        packet.sender = from;
        packet.data = bytes.data();
        packet.lengthBytes = std::uint32_t(bytes.size());
        packet.lengthBits = packet.lengthBytes * 8;
        return proxy->OnReceive(nullptr, &packet);
    }

    // Everything the client's end writes now, read by the proxy.
    std::vector<int> pump() {
        claimIds(clientGame.get());
        while (clientEnd->sendData()) {
        }
        releaseIds(clientGame.get());
        claimIds(serverGame.get());
        std::vector<int> answers;
        for (auto& bytes : clientTransport.sent)
            answers.push_back(deliver(bytes));
        clientTransport.sent.clear();
        releaseIds(serverGame.get());
        claimIds(clientGame.get());
        return answers;
    }

    Instance* serverWorkspace() { return serverGame->getWorkspace(); }

    // A character request naming an instance, written through the client's
    // id cache, to be delivered under the server's ids.
    std::vector<std::uint8_t> characterRequest(Instance* named) {
        claimIds(clientGame.get());
        BitStream s;
        s.Write(std::uint8_t(Network::ID_REQUEST_CHARACTER));
        clientEnd->serializeId(s, named);
        releaseIds(clientGame.get());
        claimIds(serverGame.get());
        return std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetByteLength());
    }

    // Gives the client's end its copies of the server's instances under the
    // server's ids, as the server's own replicator of this client would.
    void mirrorServerToClient() {
        RecordingTransport serverTransport;
        auto mirror = Instance::createInstance<ClientEnd>(address(2), &serverTransport);
        mirror->setParent(serverGame.get());
        BitStream dictionaries;
        mirror->writeDictionaries(dictionaries);
        std::vector<std::vector<std::uint8_t>> sent{
            std::vector<std::uint8_t>(dictionaries.GetData(), dictionaries.GetData() + dictionaries.GetByteLength())};
        releaseIds(clientGame.get());
        claimIds(serverGame.get());
        while (mirror->sendData()) {
        }
        sent.insert(sent.end(), serverTransport.sent.begin(), serverTransport.sent.end());
        releaseIds(serverGame.get());
        claimIds(clientGame.get());
        for (std::vector<std::uint8_t>& bytes : sent) {
            Packet packet;
            packet.sender = address(2);
            packet.data = bytes.data();
            packet.lengthBytes = std::uint32_t(bytes.size());
            packet.lengthBits = packet.lengthBytes * 8;
            clientEnd->OnReceive(nullptr, &packet);
        }
        mirror->setParent(nullptr);
    }

    RecordingTransport clientTransport;
    std::shared_ptr<DataModel> serverGame, clientGame;
    Server* server = nullptr;
    std::shared_ptr<Server::ClientProxy> proxy;
    std::shared_ptr<ClientEnd> clientEnd;
};

}  // namespace

TEST_F(ClientProxyTest, ScriptsOfTheClientNeedASourceTheServerKnows) {
    struct Case {
        const char* name;
        std::string source, linked;
        bool local, accepted;
    };
    const Case cases[] = {
        {"KnownSource", "print('known')", "", false, true},
        {"TypedOnTheClient", "print('client code')", "", false, false},
        {"KnownLink", "anything at all", "vnt://linked", false, true},
        {"UnknownLink", "print('known')", "vnt://elsewhere", false, false},
        {"LocalTypedOnTheClient", "print('client code')", "", true, false},
    };
    Messages messages;
    for (const Case& c : cases)
        newScript(c.name, c.source, c.linked, c.local)->setParent(clientGame->getWorkspace());
    auto part = Instance::createInstance<PartInstance>();
    part->setName("Part");
    part->setParent(clientGame->getWorkspace());
    pump();
    EXPECT_FALSE(proxy->getRemoveFlag());
    for (const Case& c : cases)
        EXPECT_EQ(serverWorkspace()->findFirstChild(c.name) != nullptr, c.accepted) << c.name;
    EXPECT_TRUE(serverWorkspace()->findFirstChild("Part"));
    EXPECT_TRUE(messages.contains(MessageType::Warning, "Replication illegal instance: Script:"));
    EXPECT_TRUE(messages.contains(MessageType::Warning, "Replication illegal instance: LocalScript:"));
}

TEST_F(ClientProxyTest, ASourceChangeMustLeadToAKnownKey) {
    auto script = newScript("Script", "print('known')");
    script->setParent(clientGame->getWorkspace());
    pump();
    auto* onServer = dynamic_cast<Script*>(serverWorkspace()->findFirstChild("Script").get());
    ASSERT_TRUE(onServer);

    struct Step {
        const char* what;
        std::string source, linked;  // the client's new values ("-": unchanged)
        std::string expectedSource, expectedLinked;
        bool rejected;
    };
    const Step steps[] = {
        {"typed source", "print('client code')", "-", "print('known')", "", true},
        {"known link", "-", "vnt://linked", "print('known')", "vnt://linked", false},
        // With a known link the text no longer decides.
        {"any source under a known link", "print('third')", "-", "print('third')", "vnt://linked", false},
        {"clearing the link to a typed source", "-", "", "print('third')", "vnt://linked", true},
        {"unknown link", "-", "vnt://elsewhere", "print('third')", "vnt://linked", true},
    };
    for (const Step& s : steps) {
        Messages messages;
        if (s.source != "-")
            script->setSource(s.source);
        if (s.linked != "-")
            script->setLinkedSource(ContentId(s.linked));
        pump();
        EXPECT_EQ(onServer->getSourceText(), s.expectedSource) << s.what;
        EXPECT_EQ(onServer->getLinkedSource().toString(), s.expectedLinked) << s.what;
        EXPECT_EQ(messages.contains(MessageType::Warning, "Replication rejected property: Script-"), s.rejected)
            << s.what;
        EXPECT_FALSE(proxy->getRemoveFlag()) << s.what;
    }
}

TEST_F(ClientProxyTest, GlobalsFromTheClientEndTheConnection) {
    Messages messages;
    BitStream globals;
    clientEnd->writeGlobals(globals);
    EXPECT_EQ(deliver(std::vector<std::uint8_t>(globals.GetData(), globals.GetData() + globals.GetByteLength())),
              PluginInterface::ReleaseAndStop);
    EXPECT_TRUE(proxy->getRemoveFlag());
    EXPECT_TRUE(messages.contains(MessageType::Error, "Replicator::OnReceive packet 75: "));
}

TEST_F(ClientProxyTest, CharacterRequestsNameAPlayerOfThisConnection) {
    Players* clientPlayers = clientGame->ServiceProvider::find<Players>();
    ASSERT_TRUE(clientPlayers);
    auto own = clientPlayers->createLocalPlayer(7);
    pump();
    auto* serverPlayers = serverGame->ServiceProvider::find<Players>();
    ASSERT_EQ(serverPlayers->getNumPlayers(), 1);
    std::shared_ptr<Instance> ownOnServer = (*serverPlayers->getPlayers())[0];

    std::shared_ptr<Player> serverOwn;
    {
        Security::Impersonator identity(6);
        serverOwn = Instance::createInstance<Player>();
    }
    serverOwn->setParent(serverPlayers);
    auto part = Instance::createInstance<PartInstance>();
    part->setParent(serverWorkspace());

    auto request = [&](Instance* named) { return characterRequest(named); };
    struct Case {
        const char* what;
        Instance* named;
        PeerAddress from;
        int answer;
        const char* error;  // null: none
        Instance* remotePlayer;
    };
    const Case cases[] = {
        {"another connection's request", own.get(), address(9), PluginInterface::PassOn, nullptr, nullptr},
        {"a part", part.get(), address(1), PluginInterface::ReleaseAndStop, "remotePlayer is NULL", nullptr},
        {"a player the server made", serverOwn.get(), address(1), PluginInterface::ReleaseAndStop,
         "remotePlayer is NULL", nullptr},
        {"its own player", own.get(), address(1), PluginInterface::ReleaseAndStop, nullptr, ownOnServer.get()},
    };
    const CharacterAssets assets;
    for (const Case& c : cases) {
        Messages messages;
        std::vector<std::uint8_t> bytes = request(c.named);
        EXPECT_EQ(deliver(bytes, c.from), c.answer) << c.what;
        releaseIds(serverGame.get());
        claimIds(clientGame.get());
        if (c.error)
            EXPECT_TRUE(messages.contains(MessageType::Error,
                                          std::string("Replicator::ClientProxy::OnReceive packet 76: ") + c.error))
                << c.what;
        else
            EXPECT_FALSE(messages.contains(MessageType::Error, "ClientProxy::OnReceive")) << c.what;
        EXPECT_EQ(proxy->remotePlayer(), c.remotePlayer) << c.what;
    }
    // Its own player got a character in the server's world.
    ModelInstance* character = static_cast<Player*>(ownOnServer.get())->getCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->getParent(), serverWorkspace());
    EXPECT_EQ(serverOwn->getCharacter(), nullptr);
}

namespace {

// The client's own player as the server holds it, after the client's end
// has written it.
std::shared_ptr<Instance> ownPlayerOnServer(Players* serverPlayers) {
    return serverPlayers->getNumPlayers() == 1 ? (*serverPlayers->getPlayers())[0] : nullptr;
}

}  // namespace

TEST_F(ClientProxyTest, ChatLinesSpeakOnlyForPlayersOfTheSendingConnection) {
    auto own = clientGame->ServiceProvider::find<Players>()->createLocalPlayer(7);
    pump();
    Players* serverPlayers = serverGame->ServiceProvider::find<Players>();
    std::shared_ptr<Instance> ownOnServer = ownPlayerOnServer(serverPlayers);
    ASSERT_TRUE(ownOnServer);
    std::shared_ptr<Player> serverOwn;
    {
        Security::Impersonator identity(6);
        serverOwn = Instance::createInstance<Player>();
    }
    serverOwn->setParent(serverPlayers);
    releaseIds(clientGame.get());
    claimIds(serverGame.get());
    serverOwn->registerGuid();
    const std::string scope = own->getGuid().getScope()->toString();

    struct Case {
        const char* what;
        std::int32_t serial;
        PeerAddress from;
        bool heard;
    };
    const Case cases[] = {
        {"its own player", own->getGuid().getSerial(), address(1), true},
        {"its own player, claimed by another connection", own->getGuid().getSerial(), address(9), false},
        {"a player the server made", serverOwn->getGuid().getSerial(), address(1), false},
    };
    for (const Case& c : cases) {
        testing_support::PrintedMessages messages;
        testing_support::SentMessages transport;
        std::vector<std::string> chatted;
        Reflection::Connection connection = testing_support::onChatted(
            static_cast<Player*>(ownOnServer.get()),
            [&](std::string message, std::shared_ptr<Instance>) { chatted.push_back(message); });
        const std::size_t kept = serverPlayers->getChatHistory().size();
        const auto bytes = testing_support::chatPacket(scope, c.serial, "hi");
        EXPECT_FALSE(testing_support::deliverTo(serverPlayers, &transport, bytes, c.from)) << c.what;
        connection.disconnect();
        EXPECT_EQ(serverPlayers->getChatHistory().size(), kept + (c.heard ? 1 : 0)) << c.what;
        EXPECT_EQ(chatted.size(), c.heard ? 1u : 0u) << c.what;
        EXPECT_EQ(transport.sent.size(), c.heard ? 1u : 0u) << c.what;
        EXPECT_EQ(
            messages.has(MessageType::Warning, "Chat message from unknown Player " + c.from.ToString(true) + " hi"),
            !c.heard)
            << c.what;
    }
    releaseIds(serverGame.get());
    claimIds(clientGame.get());
}

TEST_F(ClientProxyTest, AReportIsFiledInTheNameOfThePlayerOfTheSendingConnection) {
    testing_support::trustLoopback();
    testing_support::LoopbackHttpServer listener(
        [](const testing_support::HttpRequest&, int) { return testing_support::HttpResponse(); });
    clientGame->ServiceProvider::find<Players>()->createLocalPlayer(7);
    pump();
    Players* serverPlayers = serverGame->ServiceProvider::find<Players>();
    ASSERT_TRUE(ownPlayerOnServer(serverPlayers));
    serverPlayers->setAbuseReportUrl(listener.url("/r"));
    testing_support::PrintedMessages messages;
    // Whatever the message claims: the connection's player, or nobody.
    EXPECT_FALSE(
        testing_support::deliverTo(serverPlayers, nullptr, testing_support::reportPacket(99, 1, "first"), address(1)));
    EXPECT_FALSE(
        testing_support::deliverTo(serverPlayers, nullptr, testing_support::reportPacket(99, 1, "second"), address(9)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return messages.of(MessageType::Info).size() == 2; }));
    const auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body.rfind("<report userID=\"7\">\n\t<comment>first</comment>", 0), 0u) << requests[0].body;
    EXPECT_EQ(requests[1].body.rfind("<report userID=\"0\">\n\t<comment>second</comment>", 0), 0u) << requests[1].body;
}

// What one hostile client sends is cut down at the server, so that the
// other clients never carry it: chat lines beyond the length and rate
// limits, texts beyond the client text limit; and a property that changes
// many times between two sends goes once.
TEST_F(ClientProxyTest, AHostileClientIsHeldToItsLimits) {
    auto own = clientGame->ServiceProvider::find<Players>()->createLocalPlayer(7);
    auto part = Instance::createInstance<PartInstance>();
    part->setName("Part");
    part->setParent(clientGame->getWorkspace());
    pump();
    Players* serverPlayers = serverGame->ServiceProvider::find<Players>();
    std::shared_ptr<Instance> ownOnServer = ownPlayerOnServer(serverPlayers);
    ASSERT_TRUE(ownOnServer);
    auto* partOnServer = dynamic_cast<PartInstance*>(serverWorkspace()->findFirstChild("Part").get());
    ASSERT_TRUE(partOnServer);
    const std::string longText(60000, 'n');

    struct Result {
        std::size_t heard = 0, relayed = 0;
    };
    // Delivers the lines from the client's connection to the server.
    auto say = [&](const std::vector<std::string>& lines) {
        Result result;
        std::vector<std::string> chatted;
        Reflection::Connection connection = testing_support::onChatted(
            static_cast<Player*>(ownOnServer.get()),
            [&](std::string message, std::shared_ptr<Instance>) { chatted.push_back(message); });
        testing_support::SentMessages transport;
        releaseIds(clientGame.get());
        claimIds(serverGame.get());
        for (const std::string& line : lines)
            testing_support::deliverTo(
                serverPlayers, &transport,
                testing_support::chatPacket(own->getGuid().getScope()->toString(), own->getGuid().getSerial(), line),
                address(1));
        releaseIds(serverGame.get());
        claimIds(clientGame.get());
        connection.disconnect();
        result.heard = chatted.size();
        result.relayed = transport.sent.size();
        return result;
    };

    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
        const char* logged;  // a warning that contains this text
    };
    const Case cases[] = {
        {"a chat line longer than 1000 characters", [&] { EXPECT_EQ(say({std::string(2000, 'x')}).heard, 0u); }, [] {},
         "Chat message from 127.0.0.1:1 dropped: longer than 1000 characters"},
        {"200 chat lines at once",
         [&] {
             const Result r = say(std::vector<std::string>(200, "spam"));
             // A burst of ten, and two more a second while the lines arrive.
             EXPECT_GE(r.heard, 10u);
             EXPECT_LE(r.heard, 40u);
             EXPECT_EQ(r.relayed, r.heard);
         },
         [] {}, "chat lines from 127.0.0.1:1: over the rate limit"},
        {"a 60,000-character name for its part", [&] { part->setName(longText); },
         [&] { EXPECT_EQ(partOnServer->getName(), "Part"); }, "Replication rejected property: Part-"},
        {"a new part with a 60,000-character name",
         [&] {
             auto big = Instance::createInstance<PartInstance>();
             big->setName(longText);
             big->setParent(clientGame->getWorkspace());
         },
         [&] { EXPECT_FALSE(serverWorkspace()->findFirstChild(longText)); }, "Replication illegal instance: Part:"},
        {"the position changed 100 times between two sends",
         [&] {
             for (int i = 1; i <= 100; ++i)
                 part->setPosition(V3D::Vector3(0, float(i), 0));
             EXPECT_EQ(clientEnd->queuedItemCount(), 1u);
         },
         [&] { EXPECT_EQ(partOnServer->getCoordinateFrame().translation.y, 100.0f); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages messages;
        c.act();
        pump();
        c.check();
        if (c.logged)
            EXPECT_TRUE(messages.contains(MessageType::Warning, c.logged));
        EXPECT_FALSE(proxy->getRemoveFlag());
    }
    // A change after a send queues again.
    part->setPosition(V3D::Vector3(0, 5, 0));
    EXPECT_EQ(clientEnd->queuedItemCount(), 1u);
}

namespace {

std::size_t childrenNamed(Instance* parent, const std::string& name) {
    std::size_t n = 0;
    for (const auto& child : *parent->getChildren())
        n += child->getName() == name;
    return n;
}

std::size_t linesContaining(const Messages& messages, const std::string& text) {
    std::size_t n = 0;
    for (const auto& m : messages.lines)
        n += m.message.find(text) != std::string::npos;
    return n;
}

}  // namespace

// A client that makes new instances in a flood gets a burst of them and
// then a steady rate on the server; the rest are read and dropped, and the
// refusal is logged once for the connection.
TEST_F(ClientProxyTest, AClientsNewInstancesAreHeldToARate) {
    using Network::CreationAllowance;
    double now = 50.0;
    proxy->setClock([&now] { return now; });
    Messages messages;
    const std::size_t burst = static_cast<std::size_t>(CreationAllowance::burstInstances);
    const std::size_t perSecond = static_cast<std::size_t>(CreationAllowance::instancesPerSecond);
    const struct {
        const char* what;
        double secondsBefore;
        std::size_t made;
        std::size_t reached;  // parts named "Flood" on the server afterwards
    } cases[] = {
        {"a flood at once gets the burst", 0.0, burst + 150, burst},
        {"more in the same instant get nothing", 0.0, 10, burst},
        {"a second later, a second's worth", 1.0, 3 * perSecond, burst + perSecond},
        {"a clock going back gives nothing", -5.0, 5, burst + perSecond},
        {"a long pause refills the burst, no more", 1000.0, burst + 20, 2 * burst + perSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        now += c.secondsBefore;
        for (std::size_t i = 0; i < c.made; ++i) {
            auto part = Instance::createInstance<PartInstance>();
            part->setName("Flood");
            part->setParent(clientGame->getWorkspace());
        }
        pump();
        EXPECT_EQ(childrenNamed(serverWorkspace(), "Flood"), c.reached);
        EXPECT_FALSE(proxy->getRemoveFlag());
    }
    EXPECT_EQ(linesContaining(messages, "makes new instances faster than"), 1u);
    EXPECT_EQ(linesContaining(messages, "Replication illegal instance"), 0u);

    // A refused model's part names it as its parent: the part is made (the
    // allowance has room again) but reaches no place in the server's tree.
    now += 1000.0;
    for (std::size_t i = 0; i < burst; ++i)
        Instance::createInstance<PartInstance>()->setParent(clientGame->getWorkspace());
    auto model = Instance::createInstance<ModelInstance>();
    model->setName("Refused");
    model->setParent(clientGame->getWorkspace());
    pump();
    now += 1.0;
    auto inside = Instance::createInstance<PartInstance>();
    inside->setName("Inside");
    inside->setParent(model.get());
    pump();
    EXPECT_FALSE(serverWorkspace()->findFirstChild("Refused"));
    EXPECT_FALSE(serverWorkspace()->findFirstChild("Inside", true));
    EXPECT_FALSE(proxy->getRemoveFlag());
}

namespace {

// Every property of an instance as text, and its parent: what a refused
// change must leave as it was.
std::vector<std::string> stateOf(Instance* instance) {
    std::vector<std::string> state;
    for (const Reflection::PropertyDescriptor* property : instance->getDescriptor().properties)
        state.push_back(property->getName().toString() + "=" + property->toString(instance));
    state.push_back(instance->getParent() ? instance->getParent()->getName() : "no parent");
    return state;
}

}  // namespace

// A client changes no Script and no Message of the server's, whatever it
// sends: a property, a move, a removal, or the instance again under its id.
TEST_F(ClientProxyTest, AClientChangesNoScriptOrMessageOfTheServers) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Instance>()> make;  // the server's instance
        std::function<void(Instance*)> act;               // on the client's copy
    };
    auto script = [] { return newScript("", "print('guard')"); };
    auto local = [] { return newScript("", "print('guard')", "", true); };
    auto message = [] {
        auto m = Instance::createInstance<Message>();
        m->setText("hello");
        return std::shared_ptr<Instance>(m);
    };
    auto hint = [] {
        auto h = Instance::createInstance<Hint>();
        h->setText("hello");
        return std::shared_ptr<Instance>(h);
    };
    Instance* clientLighting = clientEnd->getGlobals().front().get();
    const Case cases[] = {
        {"a script enabled", script, [](Instance* c) { static_cast<Script*>(c)->setDisabled(false); }},
        {"a script given another known source", script,
         [](Instance* c) { static_cast<Script*>(c)->setSource("print('known')"); }},
        {"a script renamed", script, [](Instance* c) { c->setName("Renamed"); }},
        {"a script moved to the Lighting", script, [&](Instance* c) { c->setParent(clientLighting); }},
        {"a script removed", script, [](Instance* c) { c->setParent(nullptr); }},
        {"a script removed and sent again enabled", script,
         [&](Instance* c) {
             c->setParent(nullptr);
             static_cast<Script*>(c)->setDisabled(false);
             c->setParent(clientGame->getWorkspace());
         }},
        {"a local script removed", local, [](Instance* c) { c->setParent(nullptr); }},
        {"a message given a new text", message, [](Instance* c) { static_cast<Message*>(c)->setText("hacked"); }},
        {"a message removed", message, [](Instance* c) { c->setParent(nullptr); }},
        {"a hint given a new text", hint, [](Instance* c) { static_cast<Hint*>(c)->setText("hacked"); }},
    };
    std::vector<std::shared_ptr<Instance>> onServer;
    std::vector<std::vector<std::string>> before;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        onServer.push_back(cases[i].make());
        onServer.back()->setName("Target" + std::to_string(i));
        onServer.back()->setParent(serverWorkspace());
        before.push_back(stateOf(onServer.back().get()));
    }
    auto part = Instance::createInstance<PartInstance>();
    part->setName("Part");
    part->setParent(serverWorkspace());
    mirrorServerToClient();

    std::shared_ptr<Instance> clientPart = clientGame->getWorkspace()->findFirstChild("Part");
    ASSERT_TRUE(clientPart);
    Messages messages;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::shared_ptr<Instance> copy = clientGame->getWorkspace()->findFirstChild("Target" + std::to_string(i));
        ASSERT_TRUE(copy) << cases[i].what;
        cases[i].act(copy.get());
        // The client's other changes go on being applied.
        clientPart->setName("Part" + std::to_string(i));
        pump();
        EXPECT_EQ(stateOf(onServer[i].get()), before[i]) << cases[i].what;
        EXPECT_EQ(part->getName(), "Part" + std::to_string(i)) << cases[i].what;
        EXPECT_FALSE(proxy->getRemoveFlag()) << cases[i].what;
    }
    // One line for the client, naming the first refused instance.
    std::size_t refusals = 0;
    for (const StandardOutMessage& m : messages.lines)
        if (m.message.find("may not change") != std::string::npos) {
            ++refusals;
            EXPECT_EQ(m.type, MessageType::Warning);
            EXPECT_NE(m.message.find("127.0.0.1:1 may not change Script \"Target0\""), std::string::npos) << m.message;
        }
    EXPECT_EQ(refusals, 1u);
}

// Nor does it move or remove what holds a Script or a Message of the
// server's, however deep: only its own things move (a kit from its backpack
// into its character's hand), and only while the server's Scripts in them
// keep running.
TEST_F(ClientProxyTest, AClientMovesNothingThatHoldsAServerScriptOrMessage) {
    Players* clientPlayers = clientGame->ServiceProvider::find<Players>();
    auto own = clientPlayers->createLocalPlayer(7);
    pump();
    std::shared_ptr<Instance> ownOnServer = ownPlayerOnServer(serverGame->ServiceProvider::find<Players>());
    ASSERT_TRUE(ownOnServer);
    {
        const CharacterAssets assets;
        deliver(characterRequest(own.get()));
        releaseIds(serverGame.get());
        claimIds(clientGame.get());
    }
    ModelInstance* character = static_cast<Player*>(ownOnServer.get())->getCharacter();
    Backpack* backpack = ownOnServer->findFirstChildOfType<Backpack>();
    ASSERT_TRUE(character && backpack);

    // Holders of the server's Scripts and Messages, in a model of its own each.
    auto model = [](const std::string& name, Instance* parent) {
        auto m = Instance::createInstance<ModelInstance>();
        m->setName(name);
        m->setParent(parent);
        return m.get();
    };
    auto holding = [&](const std::string& name, Instance* parent, std::shared_ptr<Instance> held) {
        Instance* m = model(name, parent);
        held->setParent(m);
        return m;
    };
    auto script = [] { return std::shared_ptr<Instance>(newScript("Guard", "print('guard')")); };
    auto message = [] {
        auto m = Instance::createInstance<Message>();
        m->setText("hello");
        return std::shared_ptr<Instance>(m);
    };
    Instance* clientLighting = clientEnd->getGlobals().front().get();
    Instance* serverLighting = proxy->getGlobals().front().get();
    struct Case {
        const char* what;
        Instance* moved;                     // on the server
        Instance* serverParent;              // where it is afterwards
        std::function<void(Instance*)> act;  // on the client's copy
    };
    Instance* box = holding("Box", serverWorkspace(), script());
    Instance* moved = holding("Moved", serverWorkspace(), script());
    Instance* outer = model("Outer", serverWorkspace());
    holding("Inner", outer, script());
    Instance* sign = holding("Sign", serverWorkspace(), message());
    Instance* wrapped = holding("Wrapped", serverWorkspace(), script());
    Instance* plain = model("Plain", serverWorkspace());
    Instance* kit = holding("Kit", backpack, script());
    Instance* lent = holding("Lent", backpack, script());
    Instance* local = holding("Local", backpack, newScript("Aim", "print('aim')", "", true));
    auto clientOf = [&](Instance* onServer) { return GuidItem<Instance>::lookup(onServer->getGuid()).get(); };
    const Case cases[] = {
        {"a model holding a script removed", box, serverWorkspace(), [](Instance* c) { c->setParent(nullptr); }},
        {"a model holding a script moved to the Lighting", moved, serverWorkspace(),
         [&](Instance* c) { c->setParent(clientLighting); }},
        {"the model around one holding a script removed", outer, serverWorkspace(),
         [](Instance* c) { c->setParent(nullptr); }},
        {"a model holding a message removed", sign, serverWorkspace(), [](Instance* c) { c->setParent(nullptr); }},
        {"a model holding a script put into a new model of the client's", wrapped, serverWorkspace(),
         [&](Instance* c) { c->setParent(model("Wrapper", clientGame->getWorkspace())); }},
        {"a model holding nothing of the server's moved", plain, serverLighting,
         [&](Instance* c) { c->setParent(clientLighting); }},
        {"its own kit taken into its character", kit, character,
         [&](Instance* c) { c->setParent(clientOf(character)); }},
        {"its own kit moved to the Lighting", lent, backpack, [&](Instance* c) { c->setParent(clientLighting); }},
        {"its own kit holding only a local script removed", local, nullptr, [](Instance* c) { c->setParent(nullptr); }},
    };
    mirrorServerToClient();
    claimIds(clientGame.get());
    for (const Case& c : cases) {
        Instance* copy = clientOf(c.moved);
        ASSERT_TRUE(copy) << c.what;
        c.act(copy);
        pump();
        EXPECT_EQ(c.moved->getParent(), c.serverParent) << c.what;
        EXPECT_FALSE(proxy->getRemoveFlag()) << c.what;
    }
}
