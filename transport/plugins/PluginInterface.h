// The extension point of a transport peer. A plug-in is told when the peer
// starts and stops, sees every raw datagram and every message record, and
// gets the first look at every packet the peer is about to hand its owner.
// The owner keeps the plug-in; the peer only points to it, and a plug-in must
// be detached before it is destroyed.
#pragma once

#include "transport/net/PeerAddress.h"

#include <cstdint>

namespace VNT {

class TransportPeerInterface;
struct MessageRecord;
struct Packet;

class PluginInterface {
public:
    // Answers of OnReceive.
    enum ReceiveResult { ReleaseAndStop = 0, PassOn = 1, KeepAndStop = 2 };

    virtual ~PluginInterface() = default;
    virtual void OnAttach(TransportPeerInterface* peer) {}
    virtual void OnDetach(TransportPeerInterface* peer) {}
    virtual void OnStartup(TransportPeerInterface* peer) {}
    virtual void Update(TransportPeerInterface* peer) {}
    virtual int OnReceive(TransportPeerInterface* peer, Packet* packet) { return PassOn; }
    virtual void OnShutdown(TransportPeerInterface* peer) {}
    virtual void OnCloseConnection(TransportPeerInterface* peer, PeerAddress address) {}
    virtual void OnRawSend(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address) {}
    virtual void OnRawReceive(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress address) {}
    virtual void OnMessageRecord(const MessageRecord& record, std::uint32_t datagramNumber,
                                 std::uint32_t remoteBinaryAddress, std::uint16_t remotePort, std::uint32_t timeMs,
                                 bool isSend) {}
};

}  // namespace VNT
