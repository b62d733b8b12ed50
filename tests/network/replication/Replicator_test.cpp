/*
 * Tests replication between two data models in one process, with no network. A transport keeps
 * each sent packet as bytes, and the fixtures pass those bytes by hand to the other end's
 * OnReceive, so a test can count, compare, cut or alter them on the way. Both ends hold instances
 * under the same ids, so the ids must be released for one model and claimed for the other before a
 * packet is applied. Later fixtures build on this to feed physics messages to receivers, and to
 * drive one sending end whose physics sender is stepped and asked for messages directly.
 */
#include "network/replication/Replicator.h"

#include "network/physics/DirectPhysicsReceiver.h"
#include "network/physics/InterpolatingPhysicsReceiver.h"
#include "network/physics/IPhysicsSender.h"
#include "network/replication/Marker.h"
#include "network/NetworkSettings.h"
#include "network/physics/PhysicsSender.h"
#include "network/players/Player.h"
#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"
#include "transport/peer/TransportPeer.h"
#include "transport/plugins/Packet.h"

#include "core/ObjectValue.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "core/stats/StatsService.h"
#include "network/replication/ReplicatorStatsItem.h"
#include "network/SharedIds.h"
#include "physics/Primitive.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/services/PhysicsService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

using namespace VNT;
using VNT::Network::Replicator;

namespace {

// A transport peer that is never started: it keeps what is sent and
// reports an idle connection with a fixed MTU.
class RecordingTransport : public TransportPeer {
public:
    // Keeps the packet as whole bytes: CopyOut answers a length in bits, and (bits + 7) / 8 rounds
    // it up, so 100 bits become 13 bytes. The padding bits of the last byte are then delivered
    // too. The priority, reliability, channel and address are dropped, so tests can check content
    // and order but not how a packet was meant to travel.
    bool Send(const BitStream& stream, SendPriority, SendReliability, std::uint8_t, PeerAddress, bool) override {
        std::unique_ptr<std::uint8_t[]> copy;
        const int bits = stream.CopyOut(copy);
        sent.emplace_back(copy.get(), copy.get() + (bits + 7) / 8);
        return true;
    }
    // The packet budgets under test are derived from this number, so a test changes mtu to move
    // the point at which a packet or message closes.
    int GetMtu(PeerAddress) const override { return mtu; }
    // Hands out the test's own object, so a value set in statistics is seen at the next query.
    const PeerStatistics* GetStatistics(PeerAddress) override { return &statistics; }

    std::vector<std::vector<std::uint8_t>> sent;
    int mtu = 1000;
    PeerStatistics statistics;
};

// The serving end may always send; the other end may once allowed (it
// would be when the globals arrive, which one process cannot show).
class ServingReplicator : public Replicator {
public:
    ServingReplicator(PeerAddress remote, TransportPeerInterface* transport, bool maySend)
        : Replicator(remote, transport), maySend(maySend) {}
    // Read at each call rather than fixed at construction, so a test can open the sending
    // direction halfway by setting maySend.
    bool canSendData() const override { return maySend; }
    bool maySend;
};

PeerAddress address(std::uint16_t port) {
    PeerAddress a;
    a.binaryAddress = 0x0100007F;
    a.port = port;
    return a;
}

using ::testing_support::claimIds;
using ::testing_support::releaseIds;

}  // namespace

// Holds a serving and a receiving end, each with its own model and transport. Between calls the
// ids normally belong to the server's model; a test that delivers by hand has to release and claim
// them itself, in the order pump uses.
class ReplicatorPair : public ::testing::Test {
protected:
    void SetUp() override {
        server = DataModel::create(false);
        client = DataModel::create(false);
        // Each replicator is given the address of the opposite end: serving talks to port 2 and
        // receiving to port 1. The deliver method must stamp packets to match, or the recipient
        // passes them on.
        serving = Instance::createInstance<ServingReplicator>(address(2), &serverTransport, true);
        receiving = Instance::createInstance<ServingReplicator>(address(1), &clientTransport, false);
        serving->setParent(server.get());
        receiving->setParent(client.get());
        // The client's globals take the server's ids, as ID_SET_GLOBALS does.
        ASSERT_EQ(serving->getGlobals().size(), receiving->getGlobals().size());
        // The globals are paired by position, which is why the sizes are asserted equal first. The
        // server's global is registered before its id is read, so that the client's counterpart
        // takes over the final id.
        for (std::size_t i = 0; i < serving->getGlobals().size(); ++i) {
            serving->getGlobals()[i]->registerGuid();
            receiving->getGlobals()[i]->assignGuid(serving->getGlobals()[i]->getGuid());
        }
        // Both directions exchange dictionaries before any item travels, since later tests send
        // data from the client to the server as well.
        deliver(serving.get(), receiving.get(), dictionariesOf(*serving));
        deliver(receiving.get(), serving.get(), dictionariesOf(*receiving));
    }

    // The replicators leave their models before the models are closed, so closing a model does not
    // find a connection still in its tree.
    void TearDown() override {
        serving->setParent(nullptr);
        receiving->setParent(nullptr);
        DataModel::close(server, false);
        DataModel::close(client, false);
    }

    static std::vector<std::uint8_t> dictionariesOf(Replicator& r) {
        BitStream s;
        r.writeDictionaries(s);
        return std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetByteLength());
    }

    // Hands a packet written by `from` to `to`, as its transport would.
    int deliver(Replicator* from, Replicator* to, std::vector<std::uint8_t> bytes) {
        Packet packet;
        // The recipient compares the sender with its remote address, so the address is chosen by
        // who writes: port 1 for the serving end and port 2 for the receiving end.
        packet.sender = from == serving.get() ? address(1) : address(2);
        packet.data = bytes.data();
        packet.lengthBytes = std::uint32_t(bytes.size());
        // The bit length covers whole bytes, so a reader also sees the padding after the last item
        // and has to stop by the packet's own end item.
        packet.lengthBits = packet.lengthBytes * 8;
        return to->OnReceive(nullptr, &packet);
    }

    // Every ID_DATA packet `from` writes now, applied by `to`.
    int pump(Replicator* from, RecordingTransport& transport, Replicator* to) {
        DataModel* fromModel = from == serving.get() ? server.get() : client.get();
        DataModel* toModel = from == serving.get() ? client.get() : server.get();
        // The writer's ids are claimed while it writes, then handed to the reader's model. Without
        // the swap, a lookup on the receiving side could find the sender's instance, because both
        // models live in one process.
        claimIds(fromModel);
        // Clearing first makes the answer count the packets of this call alone.
        transport.sent.clear();
        while (from->sendData()) {
        }
        releaseIds(fromModel);
        claimIds(toModel);
        for (auto& bytes : transport.sent)
            deliver(from, to, bytes);
        releaseIds(toModel);
        // The ids go back to the writing side, so after a pump from the client to the server they
        // belong to the client's model.
        claimIds(fromModel);
        // Counts packets, not items: several queued items can share a packet, and 0 means that
        // nothing was written.
        return int(transport.sent.size());
    }

    // The parent is set last, so the part enters the tree with its name in place. Joining a
    // replicated tree is what queues the new item.
    std::shared_ptr<PartInstance> newPart(const char* name, Instance* parent) {
        auto part = Instance::createInstance<PartInstance>();
        part->setName(name);
        part->setParent(parent);
        return part;
    }

    Instance* clientWorkspace() { return client->getWorkspace(); }

    // The transports are declared before the replicators that hold pointers to them. Members are
    // destroyed in reverse order, so the transports outlive their users.
    RecordingTransport serverTransport, clientTransport;
    std::shared_ptr<DataModel> server, client;
    std::shared_ptr<ServingReplicator> serving, receiving;
};

TEST_F(ReplicatorPair, NewPartArrivesWithItsPropertiesAndParent) {
    auto part = newPart("Brick", server->getWorkspace());
    part->setBrickColor(BrickColor::colorPalette()[5]);
    part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(2, 3.5f, -4)));
    pump(serving.get(), serverTransport, receiving.get());
    EXPECT_FALSE(receiving->getRemoveFlag());
    auto arrived = std::dynamic_pointer_cast<PartInstance>(clientWorkspace()->findFirstChild("Brick"));
    ASSERT_TRUE(arrived);
    // The copy must be a second object that shares only the id with the server's part. Finding the
    // server's own part here would mean that the ids were not handed over.
    EXPECT_NE(arrived.get(), part.get());
    EXPECT_EQ(arrived->getBrickColor(), part->getBrickColor());
    EXPECT_EQ(arrived->getCoordinateFrame(), part->getCoordinateFrame());
    EXPECT_EQ(arrived->getGuid(), part->getGuid());
}

TEST_F(ReplicatorPair, ChangesMovesAndDeletionsReplicate) {
    auto part = newPart("Brick", server->getWorkspace());
    auto folder = newPart("Holder", server->getWorkspace());
    pump(serving.get(), serverTransport, receiving.get());

    // Two different properties change before one pump, so the first round covers changes, the next
    // a move, and the last a removal.
    part->setName("Renamed");
    part->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(10, 1, 0)));
    pump(serving.get(), serverTransport, receiving.get());
    auto arrived = std::dynamic_pointer_cast<PartInstance>(clientWorkspace()->findFirstChild("Renamed"));
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->getCoordinateFrame().translation, V3D::Vector3(10, 1, 0));

    part->setParent(folder.get());
    pump(serving.get(), serverTransport, receiving.get());
    auto holder = clientWorkspace()->findFirstChild("Holder");
    ASSERT_TRUE(holder);
    EXPECT_EQ(arrived->getParent(), holder.get());

    // Only the holder is detached. The client must take out the holder and keep the part beneath
    // it, which the last two checks see through pointers taken earlier.
    folder->setParent(nullptr);
    pump(serving.get(), serverTransport, receiving.get());
    EXPECT_FALSE(clientWorkspace()->findFirstChild("Holder"));
    EXPECT_EQ(holder->getParent(), nullptr);
    // The subtree left with its top; the part stays under it.
    EXPECT_EQ(arrived->getParent(), holder.get());
}

TEST_F(ReplicatorPair, AppliedChangeIsNotSentBack) {
    auto part = newPart("Brick", server->getWorkspace());
    pump(serving.get(), serverTransport, receiving.get());
    // The client has nothing to send for what it received.
    EXPECT_EQ(receiving->queuedItemCount(), 0u);

    part->setName("Again");
    pump(serving.get(), serverTransport, receiving.get());
    EXPECT_EQ(receiving->queuedItemCount(), 0u);

    // A change made on the client travels once to the server, which does
    // not echo it.
    auto arrived = clientWorkspace()->findFirstChild("Again");
    ASSERT_TRUE(arrived);
    {
        // The client's change is made under the replicator's own identity and is still queued, as
        // the next count shows. Keeping received changes from going back therefore cannot rest on
        // that identity alone.
        Security::Impersonator identity(Replicator::replicationIdentity);
        arrived->setName("FromClient");
    }
    EXPECT_EQ(receiving->queuedItemCount(), 1u);
    // While sending is not allowed the item stays in the queue; nothing is lost, and the same item
    // goes out in one packet once maySend is set.
    EXPECT_EQ(pump(receiving.get(), clientTransport, serving.get()), 0);  // not yet allowed
    receiving->maySend = true;
    EXPECT_EQ(pump(receiving.get(), clientTransport, serving.get()), 1);
    EXPECT_FALSE(serving->getRemoveFlag());
    EXPECT_EQ(part->getName(), "FromClient");
    // The server applied the change to its own part, which would normally queue an item. An empty
    // queue shows that the change is not returned to the end it came from.
    EXPECT_EQ(serving->queuedItemCount(), 0u);
    EXPECT_EQ(pump(serving.get(), serverTransport, receiving.get()), 0);
}

TEST_F(ReplicatorPair, MarkerAndEndItemsPinnedBytes) {
    // The request is the id 79 and the number 7 as four bytes, low byte first. Receiving it only
    // queues an answer; sendData below writes it.
    EXPECT_EQ(deliver(receiving.get(), serving.get(), {79, 7, 0, 0, 0}), PluginInterface::ReleaseAndStop);
    serverTransport.sent.clear();
    ASSERT_TRUE(serving->sendData());
    // The two leading bits shift what follows. The 32-bit 4 (bytes 04 00 00 00) becomes 01 00 00
    // 00 with two bits left over, and the 7 is split into 01 and C0. The sum is 2 + 32 + 32 + 34 =
    // 100 bits, or 13 bytes after the id, 14 in all.
    ASSERT_EQ(serverTransport.sent.size(), 1u);
    // 78, the marker (2 zero bits, 4, 7) and the end item (34 zero bits).
    EXPECT_EQ(serverTransport.sent[0],
              (std::vector<std::uint8_t>{0x4E, 0x01, 0, 0, 0, 0x01, 0xC0, 0, 0, 0, 0, 0, 0, 0}));
}

// A property that changes again before its change is sent keeps its one
// item, which sends the value of the time it is written.
TEST_F(ReplicatorPair, QueueTakesOneItemPerChangedPropertyAndSkipsCameras) {
    auto part = newPart("Brick", server->getWorkspace());
    pump(serving.get(), serverTransport, receiving.get());
    part->setName("a");
    part->setName("b");
    part->setName("c");
    // Three settings of Name leave one queued item, and the client then sees "c", the last value,
    // rather than "a".
    EXPECT_EQ(serving->queuedItemCount(), 1u);
    pump(serving.get(), serverTransport, receiving.get());
    EXPECT_TRUE(clientWorkspace()->findFirstChild("c"));

    auto camera = Creatable<Instance>::create(&Name::declare("Camera"));
    // The camera check is skipped where the factory gives no object. Otherwise the camera is
    // placed in the workspace, where a part would be replicated, so the refusal is due to the
    // camera itself.
    if (camera) {
        camera->setParent(server->getWorkspace());
        EXPECT_FALSE(serving->isReplicated(camera.get()));
    }
}

TEST_F(ReplicatorPair, InstanceLeavingBeforeItsNewItemIsCancelled) {
    auto part = newPart("Brick", server->getWorkspace());
    // The part leaves before anything was written, so its pending new item is withdrawn and no
    // delete takes its place: the pump sends 0 packets.
    part->setParent(nullptr);
    EXPECT_EQ(pump(serving.get(), serverTransport, receiving.get()), 0);
    EXPECT_FALSE(clientWorkspace()->findFirstChild("Brick"));

    auto sent = newPart("Sent", server->getWorkspace());
    auto child = newPart("Child", sent.get());
    // This pair is sent before it is removed, so unlike the part above it needs a delete item.
    pump(serving.get(), serverTransport, receiving.get());
    sent->setParent(nullptr);
    // One delete for the top, none for its child.
    EXPECT_EQ(serving->queuedItemCount(), 1u);
}

TEST_F(ReplicatorPair, PacketsStopTakingItemsAtTheBudget) {
    serverTransport.mtu = 1000;  // 1000 - (-200): 1200 bytes
    for (int i = 0; i < 200; ++i)
        newPart("Brick", server->getWorkspace());
    // The test calls sendData itself instead of pump, so it has to claim the ids and clear the
    // record on its own. One call writes at most one packet, which leaves the queue open to
    // inspection.
    claimIds(server.get());
    serverTransport.sent.clear();
    ASSERT_TRUE(serving->sendData());
    ASSERT_EQ(serverTransport.sent.size(), 1u);
    const std::size_t size = serverTransport.sent[0].size();
    // The size is looked at between items, so the item that reaches 1200 bytes is still written
    // whole. The packet therefore ends at or above the budget, by less than the size of one part's
    // item, taken here as 200 bytes.
    EXPECT_GE(size, 1200u);
    EXPECT_LT(size, 1200u + 200u);
    EXPECT_GT(serving->queuedItemCount(), 0u);
}

TEST_F(ReplicatorPair, UpdateWaitsForRoomInTheSendBuffer) {
    newPart("Brick", server->getWorkspace());
    serverTransport.statistics.messagesWaiting[MediumPriority] = 1;
    serverTransport.sent.clear();
    // Time passes before the first update and none is waited for between the two updates, so the
    // waiting message is the only difference between the call that sends nothing and the call that
    // sends.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    serving->update();
    EXPECT_TRUE(serverTransport.sent.empty());
    serverTransport.statistics.messagesWaiting[MediumPriority] = 0;
    serving->update();
    EXPECT_EQ(serverTransport.sent.size(), 1u);
}

// The globals message is consumed but refused because it comes from the same process, which marks
// the connection for removal. SetUp has to pair the global ids by hand for this reason.
TEST_F(ReplicatorPair, SameProcessGlobalsAreRefused) {
    BitStream s;
    serving->writeGlobals(s);
    EXPECT_EQ(deliver(serving.get(), receiving.get(),
                      std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetByteLength())),
              PluginInterface::ReleaseAndStop);
    EXPECT_TRUE(receiving->getRemoveFlag());
    EXPECT_FALSE(receiving->getGlobalsReceived());
}

TEST_F(ReplicatorPair, PacketsFromOtherAddressesPassOn) {
    // The first byte is 78, a data packet the replicator would otherwise take. Only the sender's
    // port 9, against the expected port 1, makes it pass on.
    std::vector<std::uint8_t> data{78, 0, 0, 0, 0, 0};
    Packet packet;
    packet.sender = address(9);
    packet.data = data.data();
    packet.lengthBytes = 6;
    EXPECT_EQ(receiving->OnReceive(nullptr, &packet), PluginInterface::PassOn);
}

TEST_F(ReplicatorPair, HostileDataPacketsEndTheConnectionCleanly) {
    // The top two bits of the byte after 78 choose the kind of item: 0x40 begins with 01 for a
    // delete, 0x80 with 10 for a new instance and 0xC0 with 11 for a change, while 00 is followed
    // by a type number.
    const std::vector<std::vector<std::uint8_t>> packets = {
        {78},                                      // no items: stops
        {78, 0x40},                                // delete with a cut id
        {78, 0x80, 0x00},                          // new instance with the null id
        {78, 0x00, 0x05, 0, 0, 0},                 // item type 5
        {78, 0xC0, 0x81, 0xFF, 0xFF, 0xFF, 0xFF},  // change with a huge text
        {78, 0x80, 0x85, 0, 0, 0, 1},              // new instance, cut scope text
    };
    for (const auto& bytes : packets) {
        deliver(serving.get(), receiving.get(), bytes);
        // Comparing the child counts after each packet shows that no half-read item left an
        // instance behind. The packets go to one connection in turn, so the removal flag below is
        // checked for the series as a whole.
        EXPECT_EQ(clientWorkspace()->numChildren(), server->getWorkspace()->numChildren());
    }
    EXPECT_TRUE(receiving->getRemoveFlag());
}

TEST_F(ReplicatorPair, MutatedDataPacketsNeverCrash) {
    auto part = newPart("Brick", server->getWorkspace());
    newPart("Child", part.get());
    claimIds(server.get());
    serverTransport.sent.clear();
    while (serving->sendData()) {
    }
    ASSERT_FALSE(serverTransport.sent.empty());
    releaseIds(server.get());
    // The fixed seed and the unsigned arithmetic, which wraps at 32 bits, give the same sequence
    // in each run, so a failing round can be repeated.
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = serverTransport.sent[std::size_t(round) % serverTransport.sent.size()];
        // Gives 1 to 4 flips. The index below starts at 1, so the message id survives and the
        // packet still reaches the item reader; this needs packets of at least two bytes, as the
        // modulus is the size less one.
        const int flips = 1 + int(next() >> 16) % 4;
        for (int i = 0; i < flips; ++i)
            bytes[1 + (next() >> 8) % (bytes.size() - 1)] ^= std::uint8_t(1u << ((next() >> 20) % 8));
        // About one packet in five is also cut to between 1 byte and its present size. At least
        // the id remains, since the length is 1 plus a remainder.
        if (next() % 5 == 0)
            bytes.resize(1 + (next() >> 8) % bytes.size());
        // The answer is not checked, because a changed packet may still be valid. The test asks
        // only that reading ends without a crash, also on a connection that earlier rounds have
        // already marked.
        deliver(serving.get(), receiving.get(), bytes);
    }
    claimIds(server.get());
}

TEST_F(ReplicatorPair, DisconnectionFiresAndAsksForRemoval) {
    std::vector<std::pair<std::string, bool>> heard;
    Reflection::Connection connection = Replicator::disconnectionSignal().connect(
        receiving.get(), [&heard](std::string peer, bool lost) { heard.emplace_back(peer, lost); });
    // The packet id decides the flag passed to the handler: 18 reports an orderly end (false) and
    // 19 a lost connection (true). The text names the remote end, port 1, not the receiver itself.
    const std::pair<std::uint8_t, bool> cases[] = {{18, false}, {19, true}};
    for (const auto& c : cases) {
        // The client or server service still sees the packet.
        EXPECT_EQ(deliver(serving.get(), receiving.get(), {c.first}), PluginInterface::PassOn);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), std::make_pair(std::string("127.0.0.1:1"), c.second));
    }
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(receiving->getRemoveFlag());
    // The handler writes to a local list by reference, while the replicator lives on until
    // TearDown, so the connection is cut before the list goes out of scope.
    connection.disconnect();
}

TEST_F(ReplicatorPair, GlobalServicesCannotBeDeletedByThePeer) {
    // A delete item naming the Workspace, as the serving end would write it.
    claimIds(server.get());
    BitStream s;
    s.Write(std::uint8_t(78));
    Network::WireFormat::writeBits(s, Replicator::DeleteInstance, 2);
    // A serializer of its own writes the id, so the item is built without touching the serving
    // end's queue. The server's ids must be claimed while it does so.
    struct Writer : Network::IdSerializer {};
    auto writer = Instance::createInstance<Writer>();
    writer->serializeId(s, server->getWorkspace());
    releaseIds(server.get());
    // With the client's ids claimed, the id resolves to the client's Workspace. The delete is thus
    // refused for a found instance, not ignored for an unknown one.
    claimIds(client.get());
    deliver(serving.get(), receiving.get(), std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetByteLength()));
    EXPECT_EQ(client->getWorkspace()->getParent(), client.get());
    EXPECT_TRUE(receiving->getRemoveFlag());
}

TEST_F(ReplicatorPair, ReBindingToAnotherClassAppliesNothingAndKeepsInStep) {
    // The client already holds a part under the id the server's model takes.
    auto local = newPart("LocalPart", clientWorkspace());
    // Registering gives the local part its id, which the model on the server then takes by
    // assignGuid. The two classes differ, so the new item cannot be applied to the object found
    // under the id.
    local->registerGuid();
    const Guid id = local->getGuid();
    auto model = Instance::createInstance<ModelInstance>();
    model->setName("ServerModel");
    model->assignGuid(id);
    model->setParent(server->getWorkspace());
    newPart("After", server->getWorkspace());
    // One packet carries both new items. The model's values must be read past without being
    // applied, because the part named "After" begins at the bit where they end.
    EXPECT_EQ(pump(serving.get(), serverTransport, receiving.get()), 1);
    EXPECT_FALSE(receiving->getRemoveFlag());
    EXPECT_EQ(local->getName(), "LocalPart");
    EXPECT_EQ(local->getParent(), clientWorkspace());
    EXPECT_FALSE(clientWorkspace()->findFirstChild("ServerModel", true));
    // The item after it was read in step.
    EXPECT_TRUE(clientWorkspace()->findFirstChild("After"));
}

namespace {

// "name(child, child)" of an item and its subtree, in child order.
std::string treeOf(const Instance* item) {
    std::string text = item->getName();
    // A null child list adds no parentheses, so a leaf is its bare name, as Step and Write are in
    // "Physics Out(Step, Write)".
    if (auto children = item->getChildren()) {
        text += "(";
        for (std::size_t i = 0; i < children->size(); ++i)
            text += (i ? ", " : "") + treeOf((*children)[i].get());
        text += ")";
    }
    return text;
}

// Searches the whole subtree, so an item nested under Replication is found from the top. An absent
// item gives a fallback text, which turns a failed lookup into a readable mismatch. What is found
// must be a Stats::Item, since the cast is unchecked.
std::string valueText(Instance* item, const char* path) {
    std::shared_ptr<Instance> found = item->findFirstChild(path, true);
    return found ? static_cast<Stats::Item*>(found.get())->getValueString() : "missing";
}

}  // namespace

TEST_F(ReplicatorPair, StatisticsItemShowsTheConnection) {
    auto* stats = client->ServiceProvider::create<Stats::StatsService>();
    // The item named "Network" has to be in the statistics before createStatsItem is called,
    // because the connection's item is placed beneath it.
    auto network = Instance::createInstance<Stats::Item>();
    network->setName("Network");
    network->setParent(stats);
    receiving->createStatsItem(stats);
    Replicator::ReplicatorStatsItem* item = receiving->getStatsItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getParent(), network.get());
    EXPECT_EQ(treeOf(item),
              receiving->getName() +
                  "(Ping, Bits Sent(Bandwidth Exceeded), Packet Loss, Bits Received, Unsplit Messages Sent, "
                  "Split Messages Sent, Replication(Data Listening, Data Out, Physics Out(Step, Write), Data In, "
                  "Physics In, Instance size (In), Waiting Refs))");
    // The displayed texts are refreshed by update, so it is called before each group of checks.
    item->update();
    EXPECT_EQ(valueText(item, "Instance size (In)"), "0");
    EXPECT_EQ(valueText(item, "Waiting Refs"), "0");
    EXPECT_EQ(valueText(item, "Packet Loss"), "0%");

    // A reference to a part the client has not received yet waits.
    auto part = Instance::createInstance<PartInstance>();
    part->setName("Later");
    auto value = Instance::createInstance<ObjectValue>();
    value->setValue(part.get());
    // Only the value object is in the tree; the part it refers to has no parent. The packet
    // therefore names an id without bringing the instance for it.
    value->setParent(server->getWorkspace());
    claimIds(server.get());
    serverTransport.sent.clear();
    while (serving->sendData()) {
    }
    releaseIds(server.get());
    // The part's id belongs to the serving end alone.
    part->unregisterGuid();
    claimIds(client.get());
    for (auto& bytes : serverTransport.sent)
        deliver(serving.get(), receiving.get(), bytes);
    releaseIds(client.get());
    claimIds(server.get());
    // The id is registered again once the client has read the packet, so that the part can be sent
    // under it later.
    part->registerGuid();
    // Loss is shown as resent bits over sent bits: 3 of 100 gives "3%".
    clientTransport.statistics.totalBitsSent = 100;
    clientTransport.statistics.totalBitsResent = 3;
    item->update();
    EXPECT_EQ(valueText(item, "Waiting Refs"), "1");
    EXPECT_EQ(valueText(item, "Packet Loss"), "3%");
    const int size = std::stoi(valueText(item, "Instance size (In)"));
    EXPECT_GT(size, 0);

    // Now the part itself is sent. Its arrival settles the waiting reference, so the count falls
    // from 1 to 0 and the value object points to the client's copy.
    part->setParent(server->getWorkspace());
    pump(serving.get(), serverTransport, receiving.get());
    item->update();
    EXPECT_EQ(valueText(item, "Waiting Refs"), "0");
    auto arrived = clientWorkspace()->findFirstChild("Value");
    ASSERT_TRUE(arrived);
    EXPECT_EQ(static_cast<ObjectValue*>(arrived.get())->getValue(), clientWorkspace()->findFirstChild("Later").get());

    // Leaving the tree takes the item out of the statistics.
    receiving->setParent(nullptr);
    EXPECT_EQ(network->numChildren(), 0u);
}

namespace {

// Collects printed messages of one type for as long as it lives. Registering in the constructor
// and leaving in the destructor ties the list to a scope, so lines printed before it are not in
// the list.
struct Lines : Listener<StandardOut, StandardOutMessage> {
    explicit Lines(MessageType type = MessageType::Info) : type(type) { StandardOut::singleton()->addListener(this); }
    ~Lines() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == type)
            list.push_back(m.message);
    }
    // The lines that begin with the prefix, without it.
    std::vector<std::string> after(const std::string& prefix) const {
        // A search for the prefix limited to position 0 accepts it only at the start of a line.
        // With "   write " the line "   write bool Anchored, 1 bit" gives "bool Anchored, 1 bit".
        std::vector<std::string> found;
        for (const auto& line : list)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line.substr(prefix.size()));
        return found;
    }
    // Matches a whole line exactly, so the expected text has to include the address at its end.
    bool has(const std::string& line) const { return std::find(list.begin(), list.end(), line) != list.end(); }
    MessageType type;
    std::vector<std::string> list;
};

// The settings are one object for the process. The destructor switches both off even when a failed
// assertion leaves the test early, so later tests do not inherit the printing.
struct VerboseSettings {
    VerboseSettings(bool instances, bool properties) {
        NetworkSettings* s = NetworkSettings::singleton();
        s->printInstances = instances;
        s->printProperties = properties;
    }
    ~VerboseSettings() {
        NetworkSettings::singleton()->printInstances = false;
        NetworkSettings::singleton()->printProperties = false;
    }
};

}  // namespace

TEST_F(ReplicatorPair, VerboseSettingsPrintEachItemOnBothEnds) {
    struct Case {
        bool instances, properties;
    };
    // Each combination runs the same life of a part: created, renamed, removed. The listener is
    // made anew per round, so the lines of one combination cannot satisfy another.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        const std::string name = std::string(c.instances ? "instances" : "") + (c.properties ? " properties" : "");
        VerboseSettings verbose(c.instances, c.properties);
        Lines lines;
        auto part = newPart("Brick", server->getWorkspace());
        pump(serving.get(), serverTransport, receiving.get());
        part->setName("Renamed");
        pump(serving.get(), serverTransport, receiving.get());
        part->setParent(nullptr);
        pump(serving.get(), serverTransport, receiving.get());

        const std::string id = part->getGuid().toString(32);
        // Each end prints the address of its counterpart, so the written lines name port 2 and the
        // read lines port 1.
        const std::string toClient = serving->getRemoteAddress().ToString(true);
        const std::string fromServer = receiving->getRemoteAddress().ToString(true);
        EXPECT_EQ(lines.has("Replication: Part:" + id + " >> " + toClient), c.instances) << name;
        EXPECT_EQ(lines.has("Replication: Part:" + id + " << " + fromServer), c.instances) << name;
        EXPECT_EQ(lines.has("Replication: Part:" + id + ".Name >> " + toClient), c.properties) << name;
        // The two ends separate the class and the id differently for a changed property: a colon
        // when writing and a hyphen when reading.
        EXPECT_EQ(lines.has("Replication: Part-" + id + ".Name << " + fromServer), c.properties) << name;
        EXPECT_EQ(lines.has("Replication: ~Part:" + id + " >> " + toClient), c.instances) << name;
        EXPECT_EQ(lines.has("Replication: ~Part:" + id + " << " + fromServer), c.instances) << name;
        // One line per property of the block, on both ends, with the same
        // sizes, only when both settings are on.
        const std::vector<std::string> written = lines.after("   write ");
        // Comparing the stripped lists checks names, order and sizes at once: a property read with
        // another width than it was written would show up here.
        EXPECT_EQ(written, lines.after("   read ")) << name;
        EXPECT_EQ(written.empty(), !(c.instances && c.properties)) << name;
        if (!written.empty()) {
            EXPECT_NE(std::find(written.begin(), written.end(), "bool Anchored, 1 bit"), written.end());
            EXPECT_NE(std::find(written.begin(), written.end(), "bool Locked, 1 bit"), written.end());
            const std::string prefix = "string Name, ";
            // The size of the name depends on its text, so only the beginning and the unit of the
            // line are checked, not the number.
            auto nameLine = std::find_if(written.begin(), written.end(),
                                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
            ASSERT_NE(nameLine, written.end());
            EXPECT_NE(nameLine->find(" bits"), std::string::npos) << *nameLine;
        }
    }
}

TEST_F(ReplicatorPair, ADeleteOfAnUnknownIdIsLoggedOnlyWhenAsked) {
    for (bool instances : {false, true}) {
        VerboseSettings verbose(instances, false);
        Lines lines;
        auto part = newPart("Brick", server->getWorkspace());
        pump(serving.get(), serverTransport, receiving.get());
        // The client's copy goes first; the delete then names nothing there.
        clientWorkspace()->findFirstChild("Brick")->setParent(nullptr);
        // The server still holds its part and so sends a delete for it. The packet is carried over
        // by hand because the id has to be unregistered between writing and reading.
        part->setParent(nullptr);
        claimIds(server.get());
        serverTransport.sent.clear();
        while (serving->sendData()) {
        }
        releaseIds(server.get());
        // The detached part's id belongs to the serving end alone.
        part->unregisterGuid();
        claimIds(client.get());
        for (auto& bytes : serverTransport.sent)
            deliver(serving.get(), receiving.get(), bytes);
        releaseIds(client.get());
        claimIds(server.get());
        EXPECT_EQ(lines.has("Replication ~??? << " + receiving->getRemoteAddress().ToString(true)), instances);
        // A delete for an unknown id is no packet error: the connection stays whether or not the
        // line is printed.
        EXPECT_FALSE(receiving->getRemoveFlag());
    }
}

namespace {

// Records which markers fired "Received", by their index of asking.
struct MarkerLog {
    void watch(const std::shared_ptr<Network::Marker>& marker) {
        // The index is the number of watched markers before this one, so the first is 0. The
        // handlers keep a pointer to the log, which must stay in place while they are connected.
        const int index = int(connections.size());
        connections.push_back(Network::Marker::receivedSignal().connect(marker.get(), [this, index]() {
            fired.push_back(index);
            // The probe is called when a marker fires, so it may be set after watch. An entry is
            // added in each case, which keeps seen in step with fired.
            seen.push_back(probe ? probe() : false);
        }));
    }
    std::function<bool()> probe;  // what each handler saw when it ran
    std::vector<Reflection::Connection> connections;
    std::vector<int> fired;
    std::vector<bool> seen;
};

}  // namespace

TEST_F(ReplicatorPair, MarkersAreAnsweredInOrderBehindQueuedItems) {
    clientTransport.sent.clear();
    std::shared_ptr<Network::Marker> first = receiving->sendMarker();
    // Something the server queued after the first request but before the
    // second comes between the two answers.
    const auto requests = clientTransport.sent;
    ASSERT_EQ(requests.size(), 1u);
    // A request is one id byte and a 32-bit marker number, five bytes in all. It goes out at once
    // instead of waiting for sendData.
    EXPECT_EQ(requests[0].size(), 5u);
    EXPECT_EQ(requests[0][0], Network::ID_REQUEST_MARKER);
    std::shared_ptr<Network::Marker> second = receiving->sendMarker();
    ASSERT_EQ(clientTransport.sent.size(), 2u);
    EXPECT_NE(clientTransport.sent[0], clientTransport.sent[1]) << "each marker has its own number";
    EXPECT_EQ(receiving->pendingMarkerCount(), 2u);
    MarkerLog log;
    log.watch(first);
    log.watch(second);

    // The order of these three steps is the test: the first answer, the new part and the second
    // answer enter the server's queue in turn, and the client must meet them in that order.
    deliver(receiving.get(), serving.get(), clientTransport.sent[0]);
    newPart("Between", server->getWorkspace());
    deliver(receiving.get(), serving.get(), clientTransport.sent[1]);
    claimIds(server.get());
    serverTransport.sent.clear();
    while (serving->sendData()) {
    }
    releaseIds(server.get());
    claimIds(client.get());
    // Set just before delivery, the probe looks for the part at the moment each marker fires. The
    // results false and then true place the part between the two answers.
    log.probe = [this]() { return clientWorkspace()->findFirstChild("Between") != nullptr; };
    for (auto& bytes : serverTransport.sent)
        deliver(serving.get(), receiving.get(), bytes);
    releaseIds(client.get());
    claimIds(server.get());
    EXPECT_EQ(log.fired, (std::vector<int>{0, 1}));
    // The first answer was queued before the part, the second behind it.
    EXPECT_EQ(log.seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(receiving->pendingMarkerCount(), 0u);
    EXPECT_FALSE(receiving->getRemoveFlag());
}

TEST_F(ReplicatorPair, MarkerAnswerWithoutARequestIsAPacketError) {
    // The server answers a request the client never made.
    EXPECT_EQ(deliver(receiving.get(), serving.get(), {79, 9, 0, 0, 0}), PluginInterface::ReleaseAndStop);
    serverTransport.sent.clear();
    ASSERT_TRUE(serving->sendData());
    ASSERT_EQ(serverTransport.sent.size(), 1u);
    EXPECT_EQ(deliver(serving.get(), receiving.get(), serverTransport.sent[0]), PluginInterface::ReleaseAndStop);
    EXPECT_TRUE(receiving->getRemoveFlag());
    EXPECT_EQ(receiving->pendingMarkerCount(), 0u);
}

TEST_F(ReplicatorPair, RequestCharacterErrorsSendNothing) {
    clientTransport.sent.clear();
    try {
        receiving->requestCharacter();
        ADD_FAILURE() << "no local player";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Attempting to send a Character request without a local Player");
    }
    EXPECT_TRUE(clientTransport.sent.empty());
    // There is still no local player after the transport is gone, yet the message changes, so the
    // connection is checked before the player.
    receiving->forgetTransport();
    try {
        receiving->requestCharacter();
        ADD_FAILURE() << "no connection";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Attempting to send a Character request without a connection");
    }
}

// ---- physics streaming between the two ends

namespace {

// Turns on the printed reasons for dropped physics records for one scope, and turns them off again
// at its end.
struct PhysicsErrorsPrinted {
    PhysicsErrorsPrinted() { NetworkSettings::singleton()->printPhysicsErrors = true; }
    ~PhysicsErrorsPrinted() { NetworkSettings::singleton()->printPhysicsErrors = false; }
};

// The content of one record in a hand-written physics message. The part is the server's, since its
// id is written through the serving end.
struct Pose {
    Instance* part;
    V3D::Vector3 position;
    std::vector<float> motors;
};

}  // namespace

// Adds physics messages to the pair. They are written by hand and given to a receiver made by the
// test, so time stamps are exact and no real clock takes part.
class PhysicsPair : public ReplicatorPair {
protected:
    // A part made on the server and replicated to the client; answers the
    // server's part and sets the client's copy.
    std::shared_ptr<PartInstance> replicatedPart(const char* name, std::shared_ptr<PartInstance>& clientCopy) {
        auto part = newPart(name, server->getWorkspace());
        // Apart from each other, so that no two parts join.
        part->setPosition(V3D::Vector3(float(20 * server->getWorkspace()->numChildren()), 100, 0));
        pump(serving.get(), serverTransport, receiving.get());
        // The copy is null if the part did not arrive or is of another class, so a test asserts it
        // before use where that matters.
        clientCopy = std::dynamic_pointer_cast<PartInstance>(clientWorkspace()->findFirstChild(name));
        return part;
    }

    // An ID_PHYSICS message written by the server's end.
    std::vector<std::uint8_t> message(std::uint32_t time, const std::vector<Pose>& poses) {
        BitStream s;
        Network::IPhysicsSender::openMessage(s, time);
        for (const Pose& pose : poses) {
            // A record can name only a part whose id this connection can already write in short
            // form. The tests replicate the part first, so the write is expected to succeed.
            EXPECT_TRUE(serving->serializeIdIfCached(s, pose.part));
            Network::IPhysicsSender::writePosition(s, pose.position, false);
            Network::IPhysicsSender::writeRotation(s, V3D::Matrix3::identity());
            Network::IPhysicsSender::writeMotors(s, pose.motors);
        }
        Network::IPhysicsSender::closeMessage(s);
        return std::vector<std::uint8_t>(s.GetData(), s.GetData() + s.GetByteLength());
    }

    // Hands the message to a receiver as the replicator would: the stream
    // at the first record.
    void receiveWith(Network::IPhysicsReceiver& receiver, std::vector<std::uint8_t> bytes) {
        claimIds(client.get());
        BitStream s(bytes.data(), int(bytes.size()), false);
        // The header is 48 bits: an 8-bit id, the 32-bit time and a second 8-bit id. The receiver
        // expects the stream after it, so the ids are skipped and the time is passed on
        // separately.
        s.SkipBits(8);
        std::uint32_t time = 0;
        s.Read(time);
        s.SkipBits(8);
        receiver.receive(s, time);
        releaseIds(client.get());
        claimIds(server.get());
    }
};

TEST_F(PhysicsPair, DirectReceiverAppliesOnlyNewerRecords) {
    std::shared_ptr<PartInstance> copy;
    auto part = replicatedPart("Brick", copy);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->getPrimitive()->getClump()) << "an unanchored part in the workspace has an assembly";
    Network::DirectPhysicsReceiver direct(receiving.get());
    PhysicsErrorsPrinted printed;
    Lines lines;
    receiveWith(direct, message(1000, {{part.get(), V3D::Vector3(1, 2, 3), {}}}));
    EXPECT_EQ(copy->getPosition(), V3D::Vector3(1, 2, 3));
    // The dropped record must leave the stored time at 1000. The third message, again at 1000, is
    // then not older and is applied.
    receiveWith(direct, message(900, {{part.get(), V3D::Vector3(4, 5, 6), {}}}));
    EXPECT_EQ(copy->getPosition(), V3D::Vector3(1, 2, 3)) << "an older record is dropped";
    EXPECT_TRUE(lines.has("Physics-in old packet"));
    receiveWith(direct, message(1000, {{part.get(), V3D::Vector3(7, 8, 9), {}}}));
    EXPECT_EQ(copy->getPosition(), V3D::Vector3(7, 8, 9)) << "an equal time stamp is accepted";
}

TEST_F(PhysicsPair, ReceiversDiscardWhatTheyCannotMoveAndReadOn) {
    std::shared_ptr<PartInstance> anchoredCopy, freeCopy;
    auto anchored = replicatedPart("Anchored", anchoredCopy);
    auto free = replicatedPart("Free", freeCopy);
    // Only the client's copy is anchored; the server goes on sending the part as a moving one. The
    // receiver must read such a record to its end, or the record of the free part behind it would
    // be misread.
    anchoredCopy->setAnchored(true);
    const V3D::Vector3 before = anchoredCopy->getPosition();
    PhysicsErrorsPrinted printed;
    // Unlike Lines, this listener keeps messages of any type, so the test does not depend on how
    // the receiver classes its reports.
    struct Warnings : Listener<StandardOut, StandardOutMessage> {
        Warnings() { StandardOut::singleton()->addListener(this); }
        ~Warnings() { StandardOut::singleton()->removeListener(this); }
        void onEvent(StandardOut*, const StandardOutMessage& m) override { list.push_back(m.message); }
        bool startsWith(const std::string& prefix) const {
            return std::any_of(list.begin(), list.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        }
        std::vector<std::string> list;
    } lines;
    Network::DirectPhysicsReceiver direct(receiving.get());
    // 51 motor bytes are read and dropped (the assembly has none).
    receiveWith(direct, message(10, {{anchored.get(), V3D::Vector3(1, 1, 1), std::vector<float>(51, 0.0f)},
                                     {free.get(), V3D::Vector3(2, 2, 2), std::vector<float>(50, 0.0f)}}));
    EXPECT_EQ(anchoredCopy->getPosition(), before);
    EXPECT_EQ(freeCopy->getPosition(), V3D::Vector3(2, 2, 2));
    EXPECT_TRUE(lines.startsWith("Physics-in of anchored primitive "));
    EXPECT_EQ(std::count_if(lines.list.begin(), lines.list.end(),
                            [](const std::string& l) { return l.find(" motors") != std::string::npos; }),
              1)
        << "51 motors are reported, 50 are not";

    // A truncated record is a packet error of the replicator.
    std::vector<std::uint8_t> bytes = message(20, {{free.get(), V3D::Vector3(3, 3, 3), {}}});
    // The message ends with an 8-bit terminator and at most 7 padding bits. Cutting 32 bits
    // therefore reaches into the record itself.
    bytes.resize(bytes.size() - 4);
    claimIds(client.get());
    EXPECT_EQ(deliver(serving.get(), receiving.get(), bytes), PluginInterface::ReleaseAndStop);
    releaseIds(client.get());
    claimIds(server.get());
    EXPECT_TRUE(receiving->getRemoveFlag());
}

TEST_F(PhysicsPair, InterpolationDelayFollowsTheRecordSpacing) {
    std::shared_ptr<PartInstance> copy;
    auto part = replicatedPart("Brick", copy);
    Network::InterpolatingPhysicsReceiver receiver(receiving.get());
    // A longer spacing counts for 0.8 of the new delay and a shorter one for 0.2. So 0.8 * 100 =
    // 80, then 0.2 * 80 + 0.8 * 100 = 96, then 0.8 * 96 + 0.2 * 50 = 86.8. The delay grows quickly
    // and shrinks slowly.
    const struct {
        std::uint32_t time;
        double delay;
    } steps[] = {{1000, 0.0}, {1100, 80.0}, {1200, 96.0}, {1250, 86.8}};
    for (const auto& s : steps) {
        receiveWith(receiver, message(s.time, {{part.get(), V3D::Vector3(0, 0, float(s.time) / 100.0f), {}}}));
        ASSERT_TRUE(receiver.find(copy.get()));
        EXPECT_NEAR(receiver.find(copy.get())->delay, s.delay, 1e-9) << s.time;
    }
}

TEST_F(PhysicsPair, InterpolationShowsThePartInThePast) {
    std::shared_ptr<PartInstance> copy;
    auto part = replicatedPart("Brick", copy);
    Network::InterpolatingPhysicsReceiver receiver(receiving.get());
    receiveWith(receiver, message(1000, {{part.get(), V3D::Vector3(0, 10, 0), {}}}));
    receiver.step(5000);
    EXPECT_EQ(copy->getPosition(), V3D::Vector3(0, 10, 0)) << "one sample is shown as it is";
    receiveWith(receiver, message(1100, {{part.get(), V3D::Vector3(0, 20, 0), {}}}));
    // The render time is the given time less this delay, so the three cases below rest on it.
    // Outside the samples the nearest one is shown as it is; nothing is projected beyond the
    // newest.
    ASSERT_EQ(receiver.find(copy.get())->delay, 80.0);
    const struct {
        std::uint32_t now;
        float y;
    } cases[] = {
        {1130, 15.0f},  // render time 1050: halfway
        {1300, 20.0f},  // past the newest
        {1050, 10.0f},  // render time 970: before the oldest
    };
    for (const auto& c : cases) {
        receiver.step(c.now);
        EXPECT_NEAR(copy->getPosition().y, c.y, 1e-4f) << c.now;
    }
}

TEST_F(PhysicsPair, InterpolationRingEqualStampsAndDragging) {
    std::shared_ptr<PartInstance> copy;
    auto part = replicatedPart("Brick", copy);
    Network::InterpolatingPhysicsReceiver receiver(receiving.get());
    // Nine samples 10 ms apart: the first is overwritten.
    for (int i = 0; i < 9; ++i)
        receiveWith(receiver, message(std::uint32_t(1000 + 10 * i), {{part.get(), V3D::Vector3(0, float(i), 0), {}}}));
    // The ring holds 8 samples, so the ninth takes the place of the one stamped 1000, and the
    // oldest left is stamped 1010 with y = 1.
    EXPECT_EQ(receiver.find(copy.get())->count, 8);
    receiver.step(0);
    EXPECT_EQ(copy->getPosition().y, 1.0f) << "the oldest left is the second sample";

    // Two samples of one moment: the newer one, never a division by zero.
    Network::InterpolatingPhysicsReceiver same(receiving.get());
    receiveWith(same, message(3000, {{part.get(), V3D::Vector3(0, 30, 0), {}}}));
    receiveWith(same, message(3000, {{part.get(), V3D::Vector3(0, 40, 0), {}}}));
    // Both samples carry the time 3000, so their spacing is 0 and cannot be divided by.
    same.step(3000);
    EXPECT_EQ(copy->getPosition(), V3D::Vector3(0, 40, 0));

    // A part dragged here loses its samples and is left where it is.
    copy->setDragging(true);
    copy->setPosition(V3D::Vector3(5, 5, 5));
    // The entry goes away during the step, not when dragging begins. The table is then empty, and
    // the position set by the drag stays.
    receiver.step(9999);
    EXPECT_FALSE(receiver.find(copy.get()));
    EXPECT_EQ(receiver.size(), 0u);
    EXPECT_EQ(copy->getPosition(), V3D::Vector3(5, 5, 5));
}

namespace {

// A connection whose remote player is given.
class PlayerReplicator : public Replicator {
public:
    PlayerReplicator(PeerAddress remote, TransportPeerInterface* transport) : Replicator(remote, transport) {}
    // Null until a test sets player, so without one no part counts as the viewer's own.
    Instance* remotePlayer() const override { return player.get(); }
    bool canSendData() const override { return true; }
    std::shared_ptr<Network::Player> player;
};

// Sets the process-wide update rate for one scope; the destructor puts back 3000 rather than the
// value found.
struct UpdateRate {
    explicit UpdateRate(int value) { NetworkSettings::singleton()->physicsReplicationUpdateRate = value; }
    ~UpdateRate() { NetworkSettings::singleton()->physicsReplicationUpdateRate = 3000; }
};

}  // namespace

// One sending end with a running model. A test moves the world, lets the sender compute its table
// and then asks for messages; each is a separate call, so the state between them can be checked.
class PhysicsSending : public ::testing::Test {
protected:
    void SetUp() override {
        game = DataModel::create(false);
        connection = Instance::createInstance<PlayerReplicator>(address(3), &transport);
        connection->setParent(game.get());
        // The process's id scope travels once, as the data stream would.
        BitStream scope;
        connection->serializeId(scope, game->getWorkspace());
        // The run state is set to running so that stepWorld moves the model on.
        game->getRunService()->setRunState(RS_RUNNING);
    }
    void TearDown() override {
        connection->setParent(nullptr);
        DataModel::close(game, false);
    }

    // A null parent stands for the workspace. Parts differ in x, and tests keep 20 or more between
    // them so that each remains an assembly of its own.
    std::shared_ptr<PartInstance> fallingPart(float x, Instance* parent = nullptr) {
        auto part = Instance::createInstance<PartInstance>();
        part->setPosition(V3D::Vector3(x, 200, 0));
        part->setParent(parent ? parent : game->getWorkspace());
        return part;
    }
    // The cast holds only if the error-computing sender was selected when the connection was set
    // up. The round-robin test uses the plain interface for this reason.
    Network::PhysicsSender& sender() { return static_cast<Network::PhysicsSender&>(connection->getPhysicsSender()); }
    // A physics step; the new parts' items go out first, as they would
    // before any physics names them.
    void stepWorld() {
        game->step(1.0f / 30.0f);
        while (connection->sendData()) {
        }
    }

    RecordingTransport transport;
    std::shared_ptr<DataModel> game;
    std::shared_ptr<PlayerReplicator> connection;
};

TEST_F(PhysicsSending, NewRecordsAreComputedWhateverTheBudget) {
    // The counts fit rate / 30 in whole numbers: 30 and 59 give 1, 60 gives 2, and 3000 gives 100,
    // bounded by the three records. At -29 the quotient is 0 and one record is still recomputed;
    // at -30 it is -1 and nothing is computed, new records included.
    const struct {
        int rate;
        int computedNew;  // records computed in the first step
        int recomputed;   // older records recomputed in a later step
    } cases[] = {{3000, 3, 3}, {30, 3, 1}, {-29, 3, 1}, {59, 3, 1}, {60, 3, 2}, {-30, 0, 0}};
    for (const auto& c : cases) {
        UpdateRate rate(c.rate);
        // Each case needs a new connection, because the sender counts its steps from the start.
        // The cases therefore run SetUp and TearDown themselves.
        SetUp();
        std::vector<std::shared_ptr<PartInstance>> parts{fallingPart(0), fallingPart(20), fallingPart(40)};
        stepWorld();
        sender().step();
        ASSERT_EQ(sender().size(), 3u) << "the service's assemblies seed the table";
        auto computedIn = [&](int step) {
            return int(std::count_if(parts.begin(), parts.end(), [&](const std::shared_ptr<PartInstance>& p) {
                return sender().find(p.get())->lastComputedStep == step;
            }));
        };
        EXPECT_EQ(computedIn(1), c.computedNew) << c.rate;
        // At -30 the records are in the table but hold no computed error, so the formula is
        // checked only for the other rates.
        if (c.computedNew) {
            EXPECT_EQ(sender().find(parts[0].get())->error, double(sender().find(parts[0].get())->size) *
                                                                double(sender().find(parts[0].get())->size) /
                                                                double(sender().find(parts[0].get())->distance))
                << "a new record's error is size^2 / distance";
        }
        sender().step();
        EXPECT_EQ(computedIn(2), c.recomputed) << c.rate;
        TearDown();
    }
    // The last case has torn the fixture down, and the framework will call TearDown once more, so
    // it is set up again here.
    SetUp();
}

TEST_F(PhysicsSending, TheRemoteCharacterGoesFirstAndFull) {
    auto far = fallingPart(300);
    auto character = Instance::createInstance<ModelInstance>();
    character->setName("Character");
    character->setParent(game->getWorkspace());
    auto torso = fallingPart(0, character.get());
    {
        Security::Impersonator identity(Replicator::replicationIdentity);
        connection->player = Instance::createInstance<Network::Player>();
    }
    // The torso counts as the viewer's own through its parent, the model set as the player's
    // character.
    connection->player->setCharacter(character.get());
    stepWorld();
    sender().step();
    stepWorld();
    sender().step();
    const std::vector<PartInstance*> order = sender().byError();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.front(), torso.get());
    // The largest double puts the viewer's part ahead of any error computed from size and
    // distance.
    EXPECT_EQ(sender().find(torso.get())->error, std::numeric_limits<double>::max());

    transport.sent.clear();
    EXPECT_EQ(sender().send(5), 1);
    ASSERT_EQ(transport.sent.size(), 1u);
    const std::vector<std::uint8_t>& m = transport.sent[0];
    // Byte 0 is 24, bytes 1 to 4 hold the time, and byte 5 is the physics id. The first record
    // follows, with its id in bytes 6 to 9 and the position from byte 10 on.
    EXPECT_EQ(m[0], 24);
    EXPECT_EQ(m[5], Network::ID_PHYSICS);
    // After the 32-bit id of the character's part: the flag of the full form.
    EXPECT_EQ(m[10] & 0x80, 0) << "the viewer's own part goes with full precision";
    EXPECT_EQ(sender().find(torso.get())->lastComputedStep, 0);
    EXPECT_EQ(sender().find(torso.get())->size, 2.0f);
    // Nothing left to send until the next step.
    EXPECT_EQ(sender().send(5), 0);
    EXPECT_EQ(sender().send(0), 0);
}

TEST_F(PhysicsSending, APartWithoutAssemblyIsSentOnceMore) {
    auto part = fallingPart(0);
    stepWorld();

    sender().step();
    // Taken out of the workspace, the part loses its assembly while its record is still in the
    // table. The next step keeps the record for one last message, and sending removes it.
    part->setParent(nullptr);
    ASSERT_FALSE(part->getPrimitive()->getClump());
    sender().step();
    transport.sent.clear();
    EXPECT_EQ(sender().send(5), 1);
    // The sum below is 48 + 32 + 45 + 52 + 8 + 8 = 193 bits, which rounds up to 25 bytes.
    ASSERT_EQ(transport.sent.size(), 1u);
    // Header, one record without motors (id, compact position, rotation,
    // count) and the terminator.
    EXPECT_EQ(transport.sent[0].size(), std::size_t((48 + 32 + 45 + 52 + 8 + 8 + 7) / 8));
    EXPECT_FALSE(sender().find(part.get())) << "its record is gone";
    EXPECT_EQ(sender().size(), 0u);
}

TEST_F(PhysicsSending, MessagesCloseAtTheBudget) {
    transport.mtu = 200;  // budget 120 bytes: 7 compact records fill a message
    std::vector<std::shared_ptr<PartInstance>> parts;
    for (int i = 0; i < 20; ++i)
        parts.push_back(fallingPart(float(20 * i)));
    stepWorld();
    sender().step();
    transport.sent.clear();
    ASSERT_EQ(sender().size(), 20u);
    // A record takes 137 bits. After six the message has 48 + 822 = 870 bits, about 109 bytes and
    // under the budget; the seventh brings it to 1007 bits, about 126 bytes, and closes it. Two
    // messages thus carry 14 of the 20 parts.
    EXPECT_EQ(sender().send(2), 2) << "no more than the maximum";
    ASSERT_EQ(transport.sent.size(), 2u);
    for (const auto& m : transport.sent) {
        EXPECT_GT(m.size(), 120u);
        // The 18 is one record of 137 bits rounded up to bytes.
        EXPECT_LE(m.size(), 120u + 18u) << "one record past the budget at most";
    }
    // Six records remain. They stay below the budget, so the message closes because the table is
    // exhausted.
    EXPECT_EQ(sender().send(10), 1) << "the rest";
}

TEST_F(PhysicsSending, RoundRobinTakesTheJobsInTurn) {
    // The kind of sender is settled while the connection is set up, so the setting is changed
    // first and the fixture is rebuilt. The setting is put back at once because other tests share
    // it; the connection keeps its round-robin sender.
    NetworkSettings::singleton()->setPhysicsSend(NetworkSettings::RoundRobin);
    TearDown();
    SetUp();
    NetworkSettings::singleton()->setPhysicsSend(NetworkSettings::ErrorComputation);
    std::vector<std::shared_ptr<PartInstance>> parts{fallingPart(0), fallingPart(20), fallingPart(40)};
    stepWorld();
    Network::IPhysicsSender& roundRobin = connection->getPhysicsSender();
    transport.sent.clear();
    EXPECT_EQ(roundRobin.send(0), 1) << "the maximum is not looked at";
    ASSERT_EQ(transport.sent.size(), 1u);
    // Header, three records of 137 bits and the terminator.
    EXPECT_EQ(transport.sent[0].size(), std::size_t((48 + 3 * 137 + 8 + 7) / 8));

    // A budget of 20 bytes: one record fills a message, and the next
    // message goes on with the next job.
    transport.mtu = 100;
    transport.sent.clear();
    // The header and one record make 185 bits, a little over 23 bytes, so each message closes
    // after its first record. Six messages over three parts are two full rounds.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(roundRobin.send(1), 1);
    ASSERT_EQ(transport.sent.size(), 6u);
    // Picks out the four id bytes that follow the 6-byte header, which are enough to tell which
    // part a message is about.
    auto idOf = [&](int i) {
        return std::vector<std::uint8_t>(transport.sent[i].begin() + 6, transport.sent[i].begin() + 10);
    };
    EXPECT_NE(idOf(0), idOf(1));
    EXPECT_NE(idOf(1), idOf(2));
    EXPECT_NE(idOf(0), idOf(2));
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(idOf(i), idOf(i - 3)) << "each job once per round";
}

namespace {

// A chain of n models, each the child of the one before, under the parent;
// answers the deepest.
std::shared_ptr<Instance> chainOf(int n, Instance* parent) {
    // Stays null for n = 0. Each model is attached before the next is made, so under a parent in
    // the tree the levels join it one by one from the top.
    std::shared_ptr<Instance> last;
    for (int i = 0; i < n; ++i) {
        last = Instance::createInstance<ModelInstance>();
        last->setParent(parent);
        parent = last.get();
    }
    return last;
}

}  // namespace

// A peer cannot nest the tree deeper than instances may go: the item past
// the limit is refused and logged, the rest of the peer's data is read on
// and the connection stays.
TEST_F(ReplicatorPair, ItemsNestedPastTheDepthLimitAreRefusedFromAPeer) {
    auto top = Instance::createInstance<ModelInstance>();
    top->setName("Top");
    top->setParent(server->getWorkspace());
    pump(serving.get(), serverTransport, receiving.get());
    auto arrived = clientWorkspace()->findFirstChild("Top");
    ASSERT_TRUE(arrived);
    // Here the copy lies 300 levels further down than on the server.
    arrived->setParent(chainOf(300, clientWorkspace()).get());
    // On the server this chain ends at level 302, well inside the limit, so only the client has a
    // reason to refuse.
    chainOf(300, top.get());
    // Made after both chains are in place, so it hears only what the pump below prints.
    Lines errors(MessageType::Error);
    pump(serving.get(), serverTransport, receiving.get());
    EXPECT_FALSE(receiving->getRemoveFlag());
    int below = 0;
    // Follows the single child at each level and stops at the first instance without one, so below
    // is the length of the chain that was attached.
    for (Instance* i = arrived.get(); i->numChildren() == 1; i = (*i->getChildren())[0].get())
        ++below;
    // The copy of Top lies at level 302: 210 more levels reach 512.
    EXPECT_EQ(below, 210);
    // Of the 300 levels sent, 90 do not end up under the copy, yet one line is logged for the
    // whole cut-off piece rather than one for each instance.
    ASSERT_EQ(errors.list.size(), 1u);
    EXPECT_NE(errors.list[0].find("Replication: refused Parent of Model"), std::string::npos) << errors.list[0];
    EXPECT_NE(errors.list[0].find("deeper than 512 levels"), std::string::npos) << errors.list[0];
}

// A subtree as deep as instances may go, arriving at once as a player's
// world does when it joins, replicates every instance after its children.
TEST_F(ReplicatorPair, TheDeepestSubtreeReplicatesAtOnce) {
    auto root = Instance::createInstance<ModelInstance>();
    // The chain is built while root has no parent, so the single setParent below brings all 511
    // instances into the tree at once. Root then lies at level 2 and the deepest at 2 + 510 = 512,
    // exactly the limit.
    std::shared_ptr<Instance> deepest = chainOf(510, root.get());
    deepest->setName("Deepest");
    root->setParent(server->getWorkspace());
    pump(serving.get(), serverTransport, receiving.get());
    EXPECT_FALSE(receiving->getRemoveFlag());
    std::shared_ptr<Instance> copy = clientWorkspace()->findFirstChild("Deepest", true);
    ASSERT_TRUE(copy);
    int depth = 0;
    // Counts the steps up to the instance without a parent, the client's model, which is level 0.
    // A result of 512 shows that no link of the chain was lost or refused.
    for (Instance* i = copy.get(); i->getParent(); i = i->getParent())
        ++depth;
    EXPECT_EQ(depth, 512);
}
