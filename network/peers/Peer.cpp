#include "network/peers/Peer.h"

#include "network/peers/FilePacketLogger.h"
#include "network/NetworkSettings.h"
#include "network/peers/ProfiledTransportPeer.h"
#include "network/replication/Replicator.h"

#include "core/profiling/Profiler.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/ServiceProvider.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"
#include "transport/plugins/Packet.h"

#include "V3D/System.h"

namespace VNT {
namespace Network {

const char sNetworkPeer[] = "NetworkPeer";

namespace {
const Name& networkItemName() { return Name::declare("Network"); }
}  // namespace

void Peer::registerClass() {
    using namespace Reflection;
    classDescriptor();
    function<Peer, void(bool)>(&Peer::setLogPackets, "LogPackets", {{"value"}}, 1);
}

Peer::Peer()
    : profiler(new Profiling::CodeProfiler("Packets Thread")), transport(new ProfiledTransportPeer(profiler.get())) {
    transport->AttachPlugin(this);
}

Peer::~Peer() {
    // Replicators that outlive the peer must not reach its transport.
    if (auto children = getChildren())
        for (const auto& child : *children)
            if (auto* replicator = dynamic_cast<Replicator*>(child.get()))
                replicator->forgetTransport();
    transport->DetachPlugin(this);
    // The transport goes first so that the logger is never called again.
    transport.reset();
    profiler.reset();
    packetLogger.reset();
}

TransportPeerInterface* Peer::getTransport() const { return transport.get(); }

bool Peer::askAddChild(const Instance* child) const { return dynamic_cast<const Replicator*>(child) != nullptr; }

void Peer::setLogPackets(bool value) {
    if (value) {
        std::unique_ptr<FilePacketLogger> logger(new FilePacketLogger);
        if (packetLogger) {
            transport->DetachPlugin(packetLogger.get());
            packetLogger.reset();
        }
        packetLogger = std::move(logger);
        transport->AttachPlugin(packetLogger.get());
    } else if (packetLogger) {
        transport->DetachPlugin(packetLogger.get());
        packetLogger.reset();
    }
}

void Peer::applyNetworkSimulator() {
    const NetworkSettings& s = *NetworkSettings::singleton();
    transport->SimulateNetwork(double(s.maxSendBps), std::uint16_t(s.minExtraPing), std::uint16_t(s.extraPingVariance),
                               double(s.packetLoss));
}

void Peer::onHeartbeat(float step) {
    dispatchIncoming(V3D::System::getTick() + 0.2 * double(step));
    if (auto children = getChildren()) {
        const Instances copy = *children;
        for (const auto& child : copy)
            if (auto* replicator = dynamic_cast<Replicator*>(child.get()))
                if (replicator->getRemoveFlag())
                    replicator->setParent(nullptr);
    }
}

// Each message that Receive takes off the transport is handed to the
// attached plug-ins in order; the one that consumes it stops the walk:
//   - the peer itself (Server: ID_NEW_INCOMING_CONNECTION makes a client
//     proxy; Client: the connection results ID_CONNECTION_REQUEST_ACCEPTED,
//     ID_CONNECTION_ATTEMPT_FAILED, ID_NO_FREE_INCOMING_CONNECTIONS,
//     ID_CONNECTION_BANNED, ID_INVALID_PASSWORD, and ID_DISCONNECTION_NOTIFICATION
//     and ID_CONNECTION_LOST);
//   - each Replicator, for its own remote address: the connection events,
//     ID_SET_GLOBALS, ID_DICTIONARIES, ID_DATA, ID_REQUEST_MARKER and
//     ID_PHYSICS behind ID_TIMESTAMP (a server's ClientProxy also takes
//     ID_REQUEST_CHARACTER and refuses ID_SET_GLOBALS from a client);
//   - the Players service: ID_CHAT_ALL and ID_REPORT_ABUSE;
//   - the packet logger, when logging, records every message it sees.
// What comes back from Receive has been dispatched and is only released.
void Peer::dispatchIncoming(double deadline) {
    do {
        Packet* packet = transport->Receive();
        if (!packet)
            break;
        transport->ReleasePacket(packet);
    } while (V3D::System::getTick() < deadline);
}

void Peer::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    if (oldProvider) {
        if (auto* stats = oldProvider->find<Stats::StatsService>())
            if (auto item = stats->findFirstChild("Network"))
                item->setParent(nullptr);
        if (auto* run = oldProvider->find<RunService>())
            run->Notifier<RunService, Heartbeat>::removeListener(this);
    }
    if (newProvider) {
        if (auto* run = newProvider->find<RunService>())
            run->Notifier<RunService, Heartbeat>::addListener(this);
        if (auto* stats = newProvider->find<Stats::StatsService>()) {
            std::shared_ptr<Stats::Item> item = Instance::createInstance<Stats::Item>();
            item->setName(networkItemName().toString());
            item->setParent(stats);
            item->createProfilingItem(*profiler);
        }
    }
}

}  // namespace Network
}  // namespace VNT
