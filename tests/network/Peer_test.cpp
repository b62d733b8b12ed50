/*
 * Tests the packet log of a peer, the message names it prints, and the life of replicators under a
 * peer. PeerTest swaps in a log provider whose main log lies in the test folder, because the
 * packet log takes its folder from there. The later tests switch logging on and off through
 * setLogPackets, or drive the heartbeat by hand to see when a flagged replicator is taken out.
 */
#include "network/Peer.h"

#include "network/FilePacketLogger.h"
#include "network/Replicator.h"

#include "core/ILogProvider.h"
#include "core/Log.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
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
    // The provider owns the log and hands out a bare pointer, so it must outlive its time as the
    // installed provider.
    Log* provideLog() override { return &log; }
    Log log;
};

std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PeerTest : public ::testing::Test {
protected:
    // The log provider is global, so the earlier one is remembered here and put back in TearDown.
    // TearDown runs before the fixture's members are destroyed, so the global pointer does not
    // outlast the provider.
    void SetUp() override {
        previous = StandardOut::getLogProvider();
        StandardOut::setLogProvider(&provider);
    }
    void TearDown() override { StandardOut::setLogProvider(previous); }

    TempLogProvider provider;
    ILogProvider* previous = nullptr;
};

}  // namespace

TEST(FilePacketLogger, FolderIsCutAfterTheLastSlash) {
    // The slash stays in the result, so a file name can be appended directly. Without a slash the
    // folder is the empty string.
    EXPECT_EQ(FilePacketLogger::folderOf("/var/log/vantor/log.txt"), "/var/log/vantor/");
    EXPECT_EQ(FilePacketLogger::folderOf("log.txt"), "");
    EXPECT_EQ(FilePacketLogger::folderOf(""), "");
}

TEST(FilePacketLogger, NamesEngineMessageIds) {
    FilePacketLogger logger;
    // The ids next to the engine's messages, 77 and 83, are listed to show that gaps and the end
    // of the range give "Unknown". Id 1 below is not an engine message and has to keep its
    // transport name.
    const std::pair<int, const char*> cases[] = {
        {75, "ID_SET_GLOBALS"}, {76, "ID_REQUEST_CHARACTER"}, {77, "Unknown"},        {78, "ID_DATA"},
        {79, "ID_REQUEST_MARKER"}, {80, "ID_PHYSICS"},        {81, "ID_CHAT_ALL"},   {82, "ID_REPORT_ABUSE"},
        {83, "Unknown"},        {255, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_STREQ(logger.IDTOString(std::uint8_t(c.first)), c.second) << c.first;
    EXPECT_STREQ(logger.IDTOString(1), "ID_PING");
    // Making a logger leaves a file behind even though no packet was logged, so the test removes
    // it.
    std::remove(logger.getPath().c_str());
}

TEST_F(PeerTest, ReplicatorsOutlivingTheirPeerLeaveItsTransportAlone) {
    PeerAddress remote;
    remote.binaryAddress = 0x0100007F;
    remote.port = 4001;
    auto peer = Instance::createInstance<Peer>();
    auto replicator = Instance::createInstance<Replicator>(remote, peer->getTransport());
    replicator->setParent(peer.get());
    // The peer is released while the replicator still holds the transport pointer that it got from
    // it. There is nothing to compare: the test passes when both destructors run without touching
    // a transport that is gone.
    peer.reset();
    replicator.reset();
}

TEST_F(PeerTest, LogPacketsWritesTheHeaderAndOneEmptyLine) {
    auto peer = Instance::createInstance<Peer>();
    peer->setLogPackets(false);  // nothing to stop
    EXPECT_EQ(peer->getPacketLogger(), nullptr);
    peer->setLogPackets(true);
    ASSERT_NE(peer->getPacketLogger(), nullptr);
    // The path is copied because the logger no longer exists after logging is switched off.
    const std::string path = peer->getPacketLogger()->getPath();
    // Searching with rfind from position 0 can match only at the start, so a result of 0 means
    // that the path begins with the test folder.
    EXPECT_EQ(path.rfind(::testing::TempDir(), 0), 0u) << path;
    EXPECT_NE(path.find("PacketLog"), std::string::npos);
    EXPECT_TRUE(peer->getPacketLogger()->isOpen());
    peer->setLogPackets(false);
    EXPECT_EQ(peer->getPacketLogger(), nullptr);
    // Switching off closes the file, so its whole content can be read here: the header line, its
    // line break and one empty line.
    EXPECT_EQ(contentOf(path),
              "S|R,Typ,Pckt#,Frm #,PktID,BitLn,Time     ,Local IP:Port   ,RemoteIP:Port\n\n");
    std::remove(path.c_str());
}

TEST_F(PeerTest, LogPacketsTwiceKeepsOneLogger) {
    auto peer = Instance::createInstance<Peer>();
    peer->setLogPackets(true);
    FilePacketLogger* first = peer->getPacketLogger();
    // The second setLogPackets replaces the logger, so first must not be used after it. Its path
    // is taken while it is still valid.
    const std::string firstPath = first->getPath();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    peer->setLogPackets(true);
    ASSERT_NE(peer->getPacketLogger(), nullptr);
    const std::string secondPath = peer->getPacketLogger()->getPath();
    // The first file is complete and closed: its header is all it holds.
    EXPECT_EQ(contentOf(firstPath).size(), std::strlen(FilePacketLogger::headerLine) + 1);
    // The peer goes before its files are removed, since its second logger is still in use until
    // then.
    peer.reset();
    std::remove(firstPath.c_str());
    std::remove(secondPath.c_str());
}

TEST_F(PeerTest, HeartbeatSweepsRemovedReplicatorsAndStatisticsShowTheTransport) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    auto peer = Instance::createInstance<Peer>();
    peer->setParent(game.get());
    // The statistics are checked only if the game has a StatsService. The item is expected to
    // appear as soon as the peer enters the game.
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

    // A heartbeat must leave a replicator in place while its remove flag is not set.
    peer->onHeartbeat(1.0f / 30.0f);
    EXPECT_EQ(replicator->getParent(), peer.get());

    std::uint8_t lost[] = {19};
    Packet packet;
    packet.sender = remote;
    packet.data = lost;
    packet.lengthBytes = 1;
    // A single byte with id 19 sets the flag and the packet is still passed on. The parent stays
    // the same, because the removal waits for the next heartbeat and does not happen while a
    // packet is being handled.
    EXPECT_EQ(replicator->OnReceive(nullptr, &packet), PluginInterface::PassOn);
    EXPECT_TRUE(replicator->getRemoveFlag());
    EXPECT_EQ(replicator->getParent(), peer.get());
    peer->onHeartbeat(1.0f / 30.0f);
    // The replicator is out of the peer but still alive, as the test holds a reference to it.
    EXPECT_EQ(replicator->getParent(), nullptr);

    peer->setParent(nullptr);
    if (auto* stats = game->find<Stats::StatsService>())
        EXPECT_FALSE(stats->findFirstChild("Network"));
    replicator.reset();
    DataModel::close(game, false);
}
