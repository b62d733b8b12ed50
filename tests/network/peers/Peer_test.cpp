/*
 * Exercises a Peer through its packet logger, its replicator children, its heartbeat and its
 * network simulator settings. The fixture swaps the log provider of StandardOut for one that
 * writes to the test's temporary folder, and puts the old one back afterwards. Settings for the
 * simulator live in a singleton, so a scoped helper writes them before the peer applies them and
 * resets them at the end. The last test joins two real transports over loopback and times a
 * message between them.
 */
#include "network/peers/Peer.h"

#include "network/peers/FilePacketLogger.h"
#include "network/NetworkSettings.h"
#include "network/replication/Replicator.h"

#include "core/ILogProvider.h"
#include "core/Log.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "transport/net/SocketBinding.h"
#include "transport/peer/TransportPeer.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <chrono>
#include <cstring>
#include <thread>

using namespace VNT;
using VNT::Network::FilePacketLogger;
using VNT::Network::Peer;
using VNT::Network::Replicator;

namespace {

// The main log lives in a folder of the test's own, so packet logs go there.
class TempLogProvider : public ILogProvider {
public:
    TempLogProvider() : log(::testing::TempDir() + "network_main_log.txt", "test") {}
    Log* provideLog() override { return &log; }
    Log log;
};

// A file that cannot be opened gives an empty string, so the caller's comparison fails rather than
// this helper.
std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = StandardOut::getLogProvider();
        StandardOut::setLogProvider(&provider);
    }
    // Has to happen before the fixture is destroyed, because provider is a member and StandardOut
    // would be left with a dangling pointer.
    void TearDown() override { StandardOut::setLogProvider(previous); }

    TempLogProvider provider;
    ILogProvider* previous = nullptr;
};

}  // namespace

// The slash stays in the result so that a file name can be appended directly. A path without one
// gives an empty folder.
TEST(FilePacketLogger, FolderIsCutAfterTheLastSlash) {
    EXPECT_EQ(FilePacketLogger::folderOf("/var/log/vantor/log.txt"), "/var/log/vantor/");
    EXPECT_EQ(FilePacketLogger::folderOf("log.txt"), "");
    EXPECT_EQ(FilePacketLogger::folderOf(""), "");
}

TEST(FilePacketLogger, NamesEngineMessageIds) {
    FilePacketLogger logger;
    // Covers both gaps in the range, 77 and 83, as well as 255, the largest value a one-byte id
    // can have.
    const std::pair<int, const char*> cases[] = {{75, "ID_SET_GLOBALS"},    {76, "ID_REQUEST_CHARACTER"},
                                                 {77, "Unknown"},           {78, "ID_DATA"},
                                                 {79, "ID_REQUEST_MARKER"}, {80, "ID_PHYSICS"},
                                                 {81, "ID_CHAT_ALL"},       {82, "ID_REPORT_ABUSE"},
                                                 {83, "Unknown"},           {255, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_STREQ(logger.IDTOString(std::uint8_t(c.first)), c.second) << c.first;
    // Ids of the transport itself must still get their names through the same call.
    EXPECT_STREQ(logger.IDTOString(1), "ID_PING");
    std::remove(logger.getPath().c_str());
}

TEST_F(PeerTest, ReplicatorsOutlivingTheirPeerLeaveItsTransportAlone) {
    PeerAddress remote;
    remote.binaryAddress = 0x0100007F;
    remote.port = 4001;
    auto peer = Instance::createInstance<Peer>();
    auto replicator = Instance::createInstance<Replicator>(remote, peer->getTransport());
    replicator->setParent(peer.get());
    ASSERT_EQ(peer->getTransport(), replicator->getTransportPeer());
    // Drops the test's reference to the peer while the replicator is still held, which is the
    // order of destruction under test.
    peer.reset();
    EXPECT_EQ(nullptr, replicator->getTransportPeer()) << "the replicator still holds the gone transport";
    // Destroying the replicator now checks that its own cleanup copes with having no transport.
    replicator.reset();
}

TEST_F(PeerTest, LogPacketsWritesTheHeaderAndOneEmptyLine) {
    auto peer = Instance::createInstance<Peer>();
    peer->setLogPackets(false);  // nothing to stop
    EXPECT_EQ(peer->getPacketLogger(), nullptr);
    peer->setLogPackets(true);
    ASSERT_NE(peer->getPacketLogger(), nullptr);
    // Copied because the logger is gone after logging is switched off, while the path is still
    // needed to read and remove the file.
    const std::string path = peer->getPacketLogger()->getPath();
    // Searching backwards from position 0 can match only at the start, so this tests that the path
    // begins with the temporary folder.
    EXPECT_EQ(path.rfind(::testing::TempDir(), 0), 0u) << path;
    EXPECT_NE(path.find("PacketLog"), std::string::npos);
    EXPECT_TRUE(peer->getPacketLogger()->isOpen());
    peer->setLogPackets(false);
    EXPECT_EQ(peer->getPacketLogger(), nullptr);
    EXPECT_EQ(contentOf(path), "S|R,Typ,Pckt#,Frm #,PktID,BitLn,Time     ,Local IP:Port   ,RemoteIP:Port\n\n");
    std::remove(path.c_str());
}

TEST_F(PeerTest, LogPacketsTwiceKeepsOneLogger) {
    auto peer = Instance::createInstance<Peer>();
    peer->setLogPackets(true);
    FilePacketLogger* first = peer->getPacketLogger();
    // Taken as a copy before the second call, which may replace the logger and leave first
    // dangling.
    const std::string firstPath = first->getPath();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    peer->setLogPackets(true);
    ASSERT_NE(peer->getPacketLogger(), nullptr);
    const std::string secondPath = peer->getPacketLogger()->getPath();
    // The first file is complete and closed: its header is all it holds.
    EXPECT_EQ(contentOf(firstPath).size(), std::strlen(FilePacketLogger::headerLine) + 1);
    // Releasing the peer first lets go of the second logger before its file is removed.
    peer.reset();
    std::remove(firstPath.c_str());
    std::remove(secondPath.c_str());
}

TEST_F(PeerTest, HeartbeatSweepsRemovedReplicatorsAndStatisticsShowTheTransport) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    auto peer = Instance::createInstance<Peer>();
    peer->setParent(game.get());
    // The statistics service is optional here, so its checks run only if the game has one.
    if (auto* stats = game->find<Stats::StatsService>()) {
        auto item = stats->findFirstChild("Network");
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->findFirstChild("Packets Thread"));
    }
    PeerAddress remote;
    remote.binaryAddress = 0x0100007F;
    remote.port = 4000;
    auto replicator = Instance::createInstance<Replicator>(remote, peer->getTransport());
    replicator->setParent(peer.get());
    auto stranger = Instance::createInstance<Instance>();
    EXPECT_FALSE(peer->canAddChild(stranger.get()));

    // A heartbeat must leave a replicator alone as long as its remove flag is not set.
    peer->onHeartbeat(1.0f / 30.0f);
    EXPECT_EQ(replicator->getParent(), peer.get());

    // Receiving id 19 only sets the remove flag. The replicator keeps its parent until the next
    // heartbeat detaches it, so removal takes two steps.
    std::uint8_t lost[] = {19};
    Packet packet;
    packet.sender = remote;
    packet.data = lost;
    packet.lengthBytes = 1;
    EXPECT_EQ(replicator->OnReceive(nullptr, &packet), PluginInterface::PassOn);
    EXPECT_TRUE(replicator->getRemoveFlag());
    EXPECT_EQ(replicator->getParent(), peer.get());
    peer->onHeartbeat(1.0f / 30.0f);
    EXPECT_EQ(replicator->getParent(), nullptr);

    // Leaving the game must also take the "Network" item out of the statistics.
    peer->setParent(nullptr);
    if (auto* stats = game->find<Stats::StatsService>()) {
        EXPECT_FALSE(stats->findFirstChild("Network"));
    }
    replicator.reset();
    DataModel::close(game, false);
}

namespace {

// Sets the simulator keys and puts them back to 0 at the end.
struct SimulatorSettings {
    SimulatorSettings(int bps, int ping, int variance, float loss = 0) { set(bps, ping, variance, loss); }
    ~SimulatorSettings() { set(0, 0, 0, 0); }
    static void set(int bps, int ping, int variance, float loss) {
        NetworkSettings* s = NetworkSettings::singleton();
        s->maxSendBps = bps;
        s->minExtraPing = ping;
        s->extraPingVariance = variance;
        s->packetLoss = loss;
    }
};

// The next packet of the transport with the id, or null after the time.
Packet* awaitPacket(TransportPeerInterface* transport, std::uint8_t id, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        while (Packet* packet = transport->Receive()) {
            // The length is checked first, so an empty packet is never read.
            if (packet->lengthBytes > 0 && packet->data[0] == id)
                return packet;
            transport->ReleasePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

}  // namespace

TEST_F(PeerTest, NetworkSimulatorTakesTheFourSettings) {
    struct Case {
        int bps, ping, variance;
        float loss;
        bool simulated;
    };
    // Apart from the all-zero row, each row sets exactly one value, which shows that any of the
    // four is enough to turn simulation on.
    for (const Case& c : {Case{0, 0, 0, 0, false}, Case{56000, 0, 0, 0, true}, Case{0, 50, 0, 0, true},
                          Case{0, 0, 20, 0, true}, Case{0, 0, 0, 0.05f, true}}) {
        SimulatorSettings settings(c.bps, c.ping, c.variance, c.loss);
        auto peer = Instance::createInstance<Peer>();
        peer->applyNetworkSimulator();
        EXPECT_EQ(peer->getTransport()->IsNetworkSimulated(), c.simulated)
            << c.bps << " " << c.ping << " " << c.variance << " " << c.loss;
    }
}

TEST_F(PeerTest, SimulatedExtraPingDelaysWhatThePeerSends) {
    SimulatorSettings settings(0, 300, 0);
    auto peer = Instance::createInstance<Peer>();
    TransportPeerInterface* sender = peer->getTransport();
    // Port 0 lets the system pick a free port. Both transports can therefore share this binding,
    // and the sender's actual port is read back before connecting.
    SocketBinding local(0, "127.0.0.1");
    sender->SetIncomingLimit(1);
    ASSERT_TRUE(sender->Startup(1, 2, &local, 1));
    // Applied to the sender alone, so the delay measured later comes from its side.
    peer->applyNetworkSimulator();
    TransportPeer receiver;
    ASSERT_TRUE(receiver.Startup(1, 2, &local, 1));
    const std::uint16_t port = sender->GetLocalAddress(UnassignedAddress).port;
    ASSERT_TRUE(receiver.Connect("127.0.0.1", port, nullptr, 0));
    // The 60 seconds are only an upper limit, as the wait ends as soon as the packet is there.
    Packet* accepted = awaitPacket(&receiver, ID_CONNECTION_REQUEST_ACCEPTED, 60);
    ASSERT_TRUE(accepted);
    receiver.ReleasePacket(accepted);
    Packet* incoming = awaitPacket(sender, ID_NEW_INCOMING_CONNECTION, 60);
    ASSERT_TRUE(incoming);
    // Copied out before the packet is released, since its fields must not be read afterwards.
    const PeerAddress to = incoming->sender;
    sender->ReleasePacket(incoming);

    // The first byte, 200, is the id that awaitPacket looks for, and the rest is payload.
    const std::uint8_t message[] = {200, 1, 2, 3};
    // Read before Send, so the measured time includes the whole delay.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(sender->Send(message, int(sizeof message), HighPriority, ReliableOrdered, 0, to, false));
    Packet* arrived = awaitPacket(&receiver, 200, 60);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    ASSERT_TRUE(arrived);
    receiver.ReleasePacket(arrived);
    // 300 ms of extra ping must give at least 0.3 s. There is no upper bound, because scheduling
    // and the 2 ms polling can only add time.
    EXPECT_GE(elapsed, 0.3);
    receiver.Shutdown(0);
    sender->Shutdown(0);
}
