// The instance that owns one transport peer and ties it to the world: it
// pumps the transport on the run thread once per Heartbeat (which runs the
// replicators' sending and packet handling), detaches replicators that ask
// to be removed, can log every datagram and message to a CSV file, and shows
// the transport thread's time in the statistics tree. The client and server
// services derive from it; the peer itself never sends anything.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "transport/plugins/PluginInterface.h"
#include "world/model/RunService.h"

#include <memory>

namespace VNT {

class TransportPeerInterface;

namespace Profiling {
class CodeProfiler;
}
namespace Stats {
class Item;
}

namespace Network {

class FilePacketLogger;
class ProfiledTransportPeer;

extern const char sNetworkPeer[];

class Peer : public DescribedNonCreatable<Peer, Instance, sNetworkPeer>,
             public PluginInterface,
             public Listener<RunService, Heartbeat> {
public:
    static void registerClass();

    Peer();
    ~Peer() override;

    TransportPeerInterface* getTransport() const;

    // Starts (true) or stops (false) the packet log; a new log replaces a
    // running one.
    void setLogPackets(bool value);
    FilePacketLogger* getPacketLogger() const { return packetLogger.get(); }

    // Hands the simulator settings to the transport; called once started.
    void applyNetworkSimulator();

    // The packet pump: dispatchIncoming for at most a fifth of the step,
    // then the sweep of removed replicators.
    void onHeartbeat(float step);
    // Takes incoming messages off the transport, which hands each to the
    // plug-ins that consume it, until none is left or the tick passes the
    // deadline (at least once).
    void dispatchIncoming(double deadline);
    void onEvent(RunService* source, const Heartbeat& event) override { onHeartbeat(event.step); }

    bool askAddChild(const Instance* child) const override;
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    std::unique_ptr<FilePacketLogger> packetLogger;
    std::unique_ptr<Profiling::CodeProfiler> profiler;
    std::unique_ptr<ProfiledTransportPeer> transport;
};

}  // namespace Network
}  // namespace VNT
