// The two ends of a replicated game in two processes over 127.0.0.1.
//
//   replication_pair serve PLACE   loads the place, listens on a free port
//                                  (printed as "listening PORT"), gives each
//                                  connection a replicator that sends the
//                                  globals and may always send, and once the
//                                  other end has renamed a part to
//                                  "FromClient" renames, moves, re-parents
//                                  and deletes parts of its own.
//   replication_pair connect PORT PLACE
//                                  connects with a plain replicator, waits
//                                  until it holds the place's parts with
//                                  their names, parents and anchored
//                                  positions, renames one part, and waits
//                                  for the serving end's changes.
//
// Each end pumps its network peer itself every 10 ms, as a Heartbeat would.
// Every check prints one line; a failed check ends the process with 1.
#include "core/registerCore.h"
#include "core/Security.h"
#include "core/StandardOut.h"
#include "network/NetworkSettings.h"
#include "network/peers/Peer.h"
#include "network/registerNetwork.h"
#include "network/replication/Replicator.h"
#include "transport/BitStream.h"
#include "transport/net/SocketBinding.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"
#include "world/registerWorld.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VNT;
using VNT::Network::Peer;
using VNT::Network::Replicator;

namespace {

const char password[] = "replication pair";

class ServingReplicator : public Replicator {
public:
    using Replicator::Replicator;
    bool canSendData() const override { return true; }
};

// Makes the serving replicator of a new connection while the transport
// offers the connection's first packet, as the game server does: what the
// same pump takes off the link next (the other end's dictionaries) must
// already find it. Plug-ins may attach others during the walk.
class ListeningPeer : public Peer {
public:
    int OnReceive(TransportPeerInterface*, Packet* packet) override {
        if (packet->lengthBytes >= 1 && packet->data[0] == ID_NEW_INCOMING_CONNECTION && onIncoming)
            onIncoming(packet->sender);
        return PassOn;
    }
    std::function<void(const PeerAddress&)> onIncoming;
};

bool failed = false;

// The engine's messages, on standard output with their kind.
class Echo : public Listener<StandardOut, StandardOutMessage> {
public:
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        static const char* kinds[] = {"output", "info", "warning", "error"};
        std::printf("[%s] %s\n", kinds[int(m.type) & 3], m.message.c_str());
        std::fflush(stdout);
    }
};

void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok)
        failed = true;
}

void loadPlace(const std::shared_ptr<DataModel>& game, const std::string& place) {
    DataModel::Lock lock(game);
    game->loadFile(place);
}

// Pumps until the condition holds (checked under the lock) or the time is up.
bool pumpUntil(const std::shared_ptr<DataModel>& game, Peer* peer, double seconds,
               const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    for (;;) {
        {
            DataModel::Lock lock(game);
            peer->onHeartbeat(1.0f / 30.0f);
            if (condition())
                return true;
        }
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PartInstance* partNamed(Instance* root, const std::string& name) {
    return dynamic_cast<PartInstance*>(root->findFirstChild(name, true).get());
}

int serve(const std::string& place) {
    std::shared_ptr<DataModel> game = DataModel::create(false);
    loadPlace(game, place);
    auto peer = Instance::createInstance<ListeningPeer>();
    TransportPeerInterface* transport = peer->getTransport();
    {
        DataModel::Lock lock(game);
        peer->setParent(game.get());
    }
    transport->SetConnectionPassword(password, int(sizeof password - 1));
    SocketBinding binding(0, "127.0.0.1");
    transport->SetIncomingLimit(4);
    if (!transport->Startup(4, 5, &binding, 1)) {
        std::printf("FAILED listening\n");
        return 1;
    }
    peer->applyNetworkSimulator();
    std::printf("listening %u\n", unsigned(transport->GetLocalAddress(UnassignedAddress).port));
    std::fflush(stdout);

    std::shared_ptr<Replicator> replicator;
    peer->onIncoming = [&](const PeerAddress& address) {
        replicator = Instance::createInstance<ServingReplicator>(address, transport);
        replicator->setParent(peer.get());
        // It sends its dictionaries itself when it sees the same packet.
        BitStream globals;
        replicator->writeGlobals(globals);
        transport->Send(globals, MediumPriority, ReliableOrdered, 0, address, false);
    };
    Instance* workspace = game->getWorkspace();
    bool renamed = pumpUntil(game, peer.get(), 60, [&] { return partNamed(workspace, "FromClient") != nullptr; });
    check(renamed, "serving end received the rename");
    if (renamed) {
        DataModel::Lock lock(game);
        // The received change was applied under the replication identity
        // and is not queued to go back.
        check(replicator->queuedItemCount() == 0, "received change not sent back");
        Security::Impersonator identity(1);
        partNamed(workspace, "BlueBrick")->setName("Renamed");
        partNamed(workspace, "Renamed")->setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(5, 10.5f, -7)));
        auto group = Instance::createInstance<ModelInstance>();
        group->setName("Group");
        group->setParent(workspace);
        partNamed(workspace, "YellowBrick")->setParent(group.get());
        partNamed(workspace, "FromClient")->setParent(nullptr);
    }
    // Serve until the other end has gone.
    pumpUntil(game, peer.get(), 60, [&] { return !replicator || !replicator->getParent(); });
    transport->Shutdown(100);
    {
        DataModel::Lock lock(game);
        peer->setParent(nullptr);
    }
    DataModel::close(game, false);
    return failed ? 1 : 0;
}

int connect(std::uint16_t port, const std::string& place) {
    // The expected tree, read from the same place.
    std::shared_ptr<DataModel> expected = DataModel::create(false);
    loadPlace(expected, place);
    std::shared_ptr<DataModel> game = DataModel::create(false);
    auto peer = Instance::createInstance<Peer>();
    TransportPeerInterface* transport = peer->getTransport();
    PeerAddress server(0, port);
    server.SetFromText("127.0.0.1");
    std::shared_ptr<Replicator> replicator;
    {
        DataModel::Lock lock(game);
        peer->setParent(game.get());
        replicator = Instance::createInstance<Replicator>(server, transport);
        replicator->setParent(peer.get());
    }
    SocketBinding binding(0, "127.0.0.1");
    if (!transport->Startup(1, 5, &binding, 1) ||
        !transport->Connect("127.0.0.1", port, password, int(sizeof password - 1))) {
        std::printf("FAILED connecting\n");
        return 1;
    }
    peer->applyNetworkSimulator();
    Workspace* workspace = game->getWorkspace();
    Workspace* original = expected->getWorkspace();

    auto sameTree = [&] {
        auto children = original->getChildren();
        if (!children)
            return false;
        for (const auto& child : *children) {
            auto* want = dynamic_cast<PartInstance*>(child.get());
            if (!want)
                continue;
            PartInstance* got = partNamed(workspace, want->getName());
            if (!got || got->getParent() != workspace || got->getAnchored() != want->getAnchored())
                return false;
            if (want->getAnchored() && got->getCoordinateFrame().translation != want->getCoordinateFrame().translation)
                return false;
            if (got->getGuid().getScope() == &Guid::processScope())
                return false;
        }
        return true;
    };
    check(pumpUntil(game, peer.get(), 60, sameTree), "receiving end holds the place's parts");
    check(replicator->getGlobalsReceived(), "globals received");
    {
        DataModel::Lock lock(game);
        Security::Impersonator identity(Replicator::replicationIdentity);
        if (PartInstance* red = partNamed(workspace, "RedBrick"))
            red->setName("FromClient");
    }
    auto changesArrived = [&] {
        PartInstance* renamed = partNamed(workspace, "Renamed");
        auto group = workspace->findFirstChild("Group");
        PartInstance* yellow = partNamed(workspace, "YellowBrick");
        return renamed && !partNamed(workspace, "BlueBrick") &&
               renamed->getCoordinateFrame().translation == V3D::Vector3(5, 10.5f, -7) && group && yellow &&
               yellow->getParent() == group.get() && !partNamed(workspace, "FromClient");
    };
    check(pumpUntil(game, peer.get(), 60, changesArrived), "rename, move, re-parent and deletion arrived");
    {
        DataModel::Lock lock(game);
        replicator->closeConnection();
    }
    pumpUntil(game, peer.get(), 0.3, [] { return false; });
    transport->Shutdown(100);
    {
        DataModel::Lock lock(game);
        peer->setParent(nullptr);
    }
    DataModel::close(game, false);
    DataModel::close(expected, false);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    registerCore();
    registerWorld();
    registerNetwork();
    Echo echo;
    StandardOut::singleton()->addListener(&echo);
    NetworkSettings::singleton()->printProperties = true;
    try {
        if (argc == 3 && std::string(argv[1]) == "serve")
            return serve(argv[2]);
        if (argc == 4 && std::string(argv[1]) == "connect")
            return connect(std::uint16_t(std::atoi(argv[2])), argv[3]);
    } catch (const std::exception& e) {
        std::printf("FAILED %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: replication_pair serve PLACE | connect PORT PLACE\n");
    return 2;
}
