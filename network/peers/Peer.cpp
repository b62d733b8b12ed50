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
    transport->SimulateNetwork(double(s.maxSendBps), std::uint16_t(s.minExtraPing), std::uint16_t(s.extraPingVariance));
}

void Peer::onHeartbeat(float step) {
    const double deadline = V3D::System::getTick() + 0.2 * double(step);
    do {
        Packet* packet = transport->Receive();
        if (!packet)
            break;
        transport->ReleasePacket(packet);
    } while (V3D::System::getTick() < deadline);

    if (auto children = getChildren()) {
        const Instances copy = *children;
        for (const auto& child : copy)
            if (auto* replicator = dynamic_cast<Replicator*>(child.get()))
                if (replicator->getRemoveFlag())
                    replicator->setParent(nullptr);
    }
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
