// Messages between the owner and the connections: the owner's sends are
// queued for the update thread, which hands them to the datagram links;
// received packets reach the owner through the plug-ins, with time stamps
// turned into this peer's clock.
#include "transport/peer/TransportPeer.h"

#include "transport/compression/HuffmanTree.h"
#include "transport/peer/PeerRouter.h"
#include "transport/peer/WireFields.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PluginInterface.h"

#include <cstring>
#include <new>

namespace VNT {

// ================================================================ sending

bool TransportPeer::immediateSend(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                                  SendReliability reliability, std::uint8_t channel, PeerAddress address,
                                  bool broadcast, std::unique_ptr<std::uint8_t[]>* callerData, std::uint64_t timeUs) {
    // The targets are gathered before anything is sent, because the caller's block can be given
    // away only to the last of them. In a broadcast the address names the one system to leave out;
    // UnassignedAddress leaves nobody out.
    std::vector<RemoteSlot*> targets;
    if (broadcast) {
        for (std::uint16_t i = 0; i < maximumPeers; ++i)
            if (slots[i].active && slots[i].address != address && slots[i].address != UnassignedAddress)
                targets.push_back(&slots[i]);
    } else {
        RemoteSlot* s = findSlotNetwork(address);
        if (s && !isDisconnecting(s->mode))
            targets.push_back(s);
    }
    // A part-filled last byte counts as a whole one: 9 bits make 2 bytes.
    const std::uint32_t bytes = (lengthBits + 7) / 8;
    bool taken = false;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        RemoteSlot& s = *targets[t];
        // Counting is per target, so 100 bytes broadcast to three systems add 300 to rawBytesSent.
        if (byteCounting) {
            for (std::uint32_t i = 0; i < bytes; ++i)
                ++frequencyTable[data[i]];
            rawBytesSent += bytes;
        }
        // The encoded stream has its own bit length and buffer, so on this path the caller's block
        // is never taken and the result stays false.
        if (outputTree) {
            BitStream encoded;
            outputTree->EncodeBytes(data, bytes, encoded);
            compressedBytesSent += std::uint32_t(encoded.GetByteLength());
            s.link.Send(encoded.GetData(), std::uint32_t(encoded.GetWriteOffset()), priority, reliability, channel,
                        s.mtu, timeUs);
        } else if (callerData && t + 1 == targets.size()) {
            // Only the last target may take the block, since data may point into it and earlier
            // targets still read from it. With three targets, the first two sends use data and the
            // third moves the block.
            s.link.Send(std::move(*callerData), lengthBits, priority, reliability, channel, s.mtu, timeUs);
            taken = true;
        } else {
            s.link.Send(data, lengthBits, priority, reliability, channel, s.mtu, timeUs);
        }
        if (isReliable(reliability))
            s.lastReliableSendTime = std::uint32_t(timeUs / 1000);
    }
    // True tells the caller that its block has been moved away and must not be used again.
    return taken;
}

// Copies the bytes into the command, so the caller may reuse its buffer as soon as this returns.
// True means queued, not delivered: if the address has no slot when the update thread handles the
// command, immediateSend finds no target.
bool TransportPeer::queueSend(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                              SendReliability reliability, std::uint8_t channel, PeerAddress address, bool broadcast,
                              ConnectMode modeAfterSend) {
    auto c = std::make_unique<OutgoingCommand>();
    c->kind = OutgoingCommand::SendMessage;
    c->lengthBits = lengthBits;
    c->priority = priority;
    c->reliability = reliability;
    // Wraps a channel number that is too high into the valid range instead of refusing the
    // message.
    c->orderingChannel = std::uint8_t(channel % NumberOfOrderingChannels);
    c->address = address;
    c->broadcast = broadcast;
    c->modeAfterSend = modeAfterSend;
    const std::uint32_t bytes = (lengthBits + 7) / 8;
    c->data.reset(new std::uint8_t[bytes]);
    std::memcpy(c->data.get(), data, bytes);
    commands.Push(PendingCommand{std::move(c)});
    return true;
}

bool TransportPeer::Send(const std::uint8_t* data, int lengthBytes, SendPriority priority, SendReliability reliability,
                         std::uint8_t orderingChannel, PeerAddress address, bool broadcast) {
    if (!data || lengthBytes <= 0 || !slots || stopFlag)
        return false;
    // The bit count must fit 32 bits: 536,870,911 bytes give 4,294,967,288 bits and pass, while
    // one byte more would wrap to 0.
    if (std::uint64_t(lengthBytes) * 8 > 0xFFFFFFFFu)
        return false;
    if (!broadcast) {
        if (address == UnassignedAddress)
            return false;
        // A router gets messages for addresses without a connection, and its answer becomes the
        // result. Broadcasts skip this step.
        if (router && !IsConnected(address))
            return router->Send(data, std::uint32_t(lengthBytes) * 8, priority, reliability, orderingChannel, address);
    }
    return queueSend(data, std::uint32_t(lengthBytes) * 8, priority, reliability, orderingChannel, address, broadcast,
                     Idle);
}

bool TransportPeer::Send(const BitStream& stream, SendPriority priority, SendReliability reliability,
                         std::uint8_t orderingChannel, PeerAddress address, bool broadcast) {
    // The length is kept in bits, so a stream that ends inside a byte keeps its exact length.
    const std::int32_t bits = stream.GetWriteOffset();
    if (bits <= 0 || !slots || stopFlag)
        return false;
    if (!broadcast) {
        if (address == UnassignedAddress)
            return false;
        if (router && !IsConnected(address))
            return router->Send(stream.GetData(), std::uint32_t(bits), priority, reliability, orderingChannel, address);
    }
    return queueSend(stream.GetData(), std::uint32_t(bits), priority, reliability, orderingChannel, address, broadcast,
                     Idle);
}

// ================================================================ receiving

Packet* TransportPeer::makePacket(std::uint32_t lengthBytes, std::unique_ptr<std::uint8_t[]> separateData) {
    void* block = ::operator new(sizeof(Packet) + (separateData ? 0 : lengthBytes));
    Packet* p = new (block) Packet;
    p->lengthBytes = lengthBytes;
    // Must be recorded before release() below empties the pointer; freePacket relies on it to tell
    // the two layouts apart.
    p->separateData = separateData != nullptr;
    p->data = separateData ? separateData.release() : static_cast<std::uint8_t*>(block) + sizeof(Packet);
    return p;
}

Packet* TransportPeer::NewPacket(std::uint32_t dataBytes) { return makePacket(dataBytes); }

void TransportPeer::freePacket(Packet* packet) {
    if (!packet)
        return;
    // Data that follows the header in the same block goes with that block; only a block taken over
    // needs its own delete.
    if (packet->separateData)
        delete[] packet->data;
    packet->~Packet();
    ::operator delete(packet);
}

void TransportPeer::ReleasePacket(Packet* packet) { freePacket(packet); }

// Takes over the packet. It later passes through nextPacket like a received one, plug-ins
// included; at the head it comes before all packets already waiting.
void TransportPeer::QueuePacket(Packet* packet, bool atHead) {
    if (!packet)
        return;
    if (atHead)
        held.push_front(packet);
    else
        held.push_back(packet);
}

std::uint32_t TransportPeer::bestClockDifferential(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, true);
    // Without a matching slot the differential is 0, which leaves a time stamp as it was sent.
    return s ? s->pings.BestDifferential() : 0;
}

Packet* TransportPeer::nextPacket() {
    if (stopFlag)
        return nullptr;
    forEachPlugin([this](PluginInterface* p) { p->Update(this); });
    for (;;) {
        Packet* moved = nullptr;
        // Empties the update thread's queue behind the packets already held, so arrival order is
        // kept.
        while (incoming.Pop(moved))
            held.push_back(moved);
        if (held.empty())
            return nullptr;
        Packet* p = held.front();
        held.pop_front();
        // The id byte and a four-byte stamp need at least 5 bytes. The stamp is rewritten in place
        // before plug-ins see it: 5000 with a differential of 1200 becomes 3800.
        if (p->lengthBytes > 4 && p->data[0] == ID_TIMESTAMP) {
            const std::uint32_t t = wire::getU32(p->data + 1) - bestClockDifferential(p->sender);
            wire::putU32(p->data + 1, t);
        }
        if (p->lengthBytes >= 1 && p->data[0] == ID_RPC_REPLY) {
            // A direct call accepts a reply only from the system called, a broadcast call from any
            // system but the excluded one. The first match ends the wait; other replies are
            // discarded, and none reaches plug-ins or the owner.
            if (waitingForReply && replyStream &&
                ((p->sender == replyFrom && !replyFromBroadcast) || (p->sender != replyFrom && replyFromBroadcast))) {
                replyStream->WriteBytes(p->data + 1, std::int32_t(p->lengthBytes - 1));
                waitingForReply = false;
            }
            freePacket(p);
            continue;
        }
        bool result = true;
        // By position: a plug-in may attach or detach others from inside its
        // handler, which would invalidate an iterator.
        for (std::size_t at = 0; at < plugins.size(); ++at) {
            PluginInterface* plugin = plugins[at];
            const int answer = plugin->OnReceive(this, p);
            if (answer == PluginInterface::ReleaseAndStop) {
                freePacket(p);
                result = false;
                break;
            }
            // The plug-in now owns the packet, so it is not freed here. Either stopping answer
            // also hides it from later plug-ins.
            if (answer == PluginInterface::KeepAndStop) {
                result = false;
                break;
            }
        }
        if (result)
            return p;
    }
}

// Remote calls run here, on the owner's thread, and their packets are freed afterwards. A returned
// packet belongs to the caller until it goes to ReleasePacket.
Packet* TransportPeer::Receive() {
    for (;;) {
        Packet* p = nextPacket();
        if (!p)
            return nullptr;
        // A stamped call has its id behind the stamp: 1 + 4 + 1 makes 6 bytes at least.
        const bool call = (p->lengthBytes >= 1 && p->data[0] == ID_RPC) ||
                          (p->lengthBytes >= 6 && p->data[0] == ID_TIMESTAMP && p->data[5] == ID_RPC);
        if (!call)
            return p;
        executeProcedureCall(p);
        freePacket(p);
    }
}

}  // namespace VNT
