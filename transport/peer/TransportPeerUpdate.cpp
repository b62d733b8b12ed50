// The update thread: one pass receives every waiting datagram, sends the
// owner's queued commands, drives pending connects, and for each remote
// system pings, updates its datagram link, drops it when due and hands its
// complete messages on. Also the remote-system table the pass works on.
#include "transport/peer/TransportPeer.h"

#include "transport/compression/HuffmanTree.h"
#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PluginInterface.h"

#include <algorithm>
#include <cstring>

namespace VNT {

// Runs passes until stopFlag is set, whether by another thread or by RunUpdate itself after a
// receive error. The running flag is cleared only after the last pass has returned.
void TransportPeer::updateThreadMain() {
    updateThreadRunning = true;
    while (!stopFlag) {
        RunUpdate();
        sleepFor(threadSleepMs);
    }
    updateThreadRunning = false;
}

// ================================================================ update pass

bool TransportPeer::RunUpdate() {
    // The lock is held for the whole pass. It has to be recursive, because dropConnection takes it
    // again when a slot is dropped from within the pass.
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    // The connections share the pass only when there are several.
    std::uint16_t activeSlots = 0;
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        slots[i].datagramsThisPass = 0;
        activeSlots = std::uint16_t(activeSlots + (slots[i].active ? 1 : 0));
    }
    // With a single active slot there is nobody to share with, so HandleDatagram lets that
    // connection use the whole pass.
    receiveBudgetApplies = activeSlots > 1;
    std::uint32_t read = 0;
    for (std::uint32_t i = 0; i < sockets.size(); ++i) {
        // The count runs on across the sockets, so the limit covers them together. If the first
        // socket used 40 of 100, the next may read 60. An empty socket breaks out of the inner
        // loop without adding to the count.
        for (; read < datagramsPerPass; ++read) {
            int error = 0;
            const int r = UdpSockets::ReceiveOne(sockets[i], *this, &error, i);
            // A negative result stops the whole peer, not just this socket: the flag ends the
            // thread's loop, and dropConnection ignores requests from then on.
            if (r < 0) {
                stopFlag = true;
                return false;
            }
            if (stopFlag)
                return false;
            if (r == 0)
                break;
        }
    }

    // Zero means that no time has been read yet. processCommands reads the clock at its first
    // send, and the rest of the pass then uses that same value; with nothing sent, it is read
    // here.
    std::uint64_t timeUs = 0;
    processCommands(timeUs);
    if (timeUs == 0)
        timeUs = ClockUs();
    // The millisecond count is cut to 32 bits and wraps after about 49.7 days. Ages are therefore
    // taken as unsigned differences, which stay right across the wrap.
    const std::uint32_t nowMs = std::uint32_t(timeUs / 1000);
    processPendingConnects(nowMs);

    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        RemoteSlot& slot = slots[i];
        if (!slot.active)
            continue;
        // A connection with no recent reliable send and nothing awaiting acknowledgement gets a
        // reliable ping, so that the other side has something to acknowledge. While messages are
        // still waiting, they serve that purpose.
        if (slot.mode == Connected && nowMs - slot.lastReliableSendTime > pingIntervalMs &&
            slot.link.GetStatistics().messagesAwaitingAcknowledgement == 0) {
            sendConnectedPing(slot, Reliable);
            slot.lastReliableSendTime = nowMs;
        }
        // During a connection's first 60 seconds, an idle link whose rate rose within the last 2
        // seconds, with no reduction in that time, gets a one-byte reliable message to send. A
        // rise 1.5 seconds ago and a reduction 5 seconds ago qualify; a reduction 1 second ago
        // does not.
        if (nowMs - slot.connectionTime < 60000) {
            const std::uint64_t increase = slot.link.GetLastRateIncreaseTime();
            const std::uint64_t reduction = slot.link.GetLastRateReductionTime();
            if (increase != 0 && timeUs - increase < 2000000 && timeUs - reduction > 2000000 &&
                !slot.link.HasPendingOutput()) {
                const std::uint8_t id = ID_DETECT_LOST_CONNECTIONS;
                sendImmediate(slot, &id, 1, LowPriority, Reliable, 0);
            }
        }
        slot.link.Update(sockets[slot.socketIndex], slot.address, slot.mtu, timeUs, bandwidthLimit, plugins);
        noteHeldBytes(slot);
        // noteHeldBytes may just have dropped this slot for holding the most, so its state must be
        // tested again before going on.
        if (!slot.active)
            continue;

        // The drop is decided before delivery, so messages still waiting in the link of a slot
        // that is due are not handed on.
        if (dropIsDue(slot, timeUs, nowMs)) {
            dropSlot(slot);
            continue;
        }

        // With keepalivePing on, this repeats at each interval. With it off, pings continue just
        // until the history has a first sample.
        if (slot.mode == Connected && !LaterMs(slot.nextPingTime, nowMs) &&
            (keepalivePing || slot.pings.Lowest() == PingHistory::noSample)) {
            slot.nextPingTime = nowMs + pingIntervalMs;
            sendConnectedPing(slot, Unreliable);
        }

        deliverMessages(slot);
    }
    return true;
}

// A dead link ends the slot in whatever mode it is. The other cases depend on the mode, and a
// Connected slot has no time limit here.
bool TransportPeer::dropIsDue(RemoteSlot& slot, std::uint64_t timeUs, std::uint32_t nowMs) {
    if (slot.link.IsDead())
        return true;
    switch (slot.mode) {
    case CloseAsap:
    // The slot outlives the request to close until its last output, such as the disconnection
    // notice, has gone out.
    case CloseAsapSilently: return !slot.link.HasPendingOutput();
    case CloseWhenAcked:
        // Waits for the other side to acknowledge what was sent, but no longer than the link
        // allows, so a silent system cannot keep the slot open.
        return slot.link.GetStatistics().messagesAwaitingAcknowledgement == 0 || slot.link.AckOverdue(timeUs);
    case ConnectRequested:
    case AcceptingRequest:
    case Unverified:
    // The time counts from claimSlot, not from the last mode change, so all handshake steps
    // together share one limit.
    case KeyOnNextBlock: return nowMs - slot.connectionTime > handshakeTimeoutMs;
    default: return false;
    }
}

// Drops the slot at once, first telling the owner what became of it where
// its mode calls for that.
void TransportPeer::dropSlot(RemoteSlot& slot) {
    // Zero stands for no packet. It stays zero for modes such as Unverified and CloseAsapSilently,
    // whose systems the owner was never told were connected.
    std::uint8_t id = 0;
    if (slot.mode == Connected)
        id = ID_CONNECTION_LOST;
    else if (slot.mode == ConnectRequested)
        id = ID_CONNECTION_ATTEMPT_FAILED;
    else if (slot.mode == CloseAsap || slot.mode == CloseWhenAcked)
        id = ID_DISCONNECTION_NOTIFICATION;
    if (id != 0)
        queueOwnerPacket(&id, 1, slot.address, std::uint16_t(&slot - slots.get()));
    // This releases the slot silently, as the owner's packet is already queued. While the peer is
    // stopping it does nothing, so a caller must not assume that the slot is inactive afterwards.
    dropConnection(slot.address, false, true, 0);
}

// Hands the slot's complete messages, decompressed, to the connected-message
// handler.
void TransportPeer::deliverMessages(RemoteSlot& slot) {
    // Takes messages until the link has no complete one left.
    for (;;) {
        std::unique_ptr<std::uint8_t[]> data;
        std::uint32_t bits = slot.link.Receive(data);
        if (bits == 0 || !data)
            return;
        if (inputTree) {
            // Rounded up to whole bytes for the statistics: 13 bits count as 2 bytes.
            const std::uint32_t bytes = (bits + 7) / 8;
            compressedBytesReceived += bytes;
            BitStream decoded;
            inputTree->DecodeToStream(data.get(), bits, decoded);
            const std::uint32_t decodedBytes = std::uint32_t(decoded.GetByteLength());
            decompressedBytesReceived += decodedBytes;
            // A message that decodes to nothing is skipped, and the loop goes on, so the messages
            // behind it are still delivered.
            if (decodedBytes == 0)
                continue;
            data.reset(new std::uint8_t[decodedBytes]);
            std::memcpy(data.get(), decoded.GetData(), decodedBytes);
            // After decoding, the length is a whole number of bytes, so the bit count of the
            // compressed form no longer applies.
            bits = decodedBytes * 8;
        }
        handleConnectedMessage(slot, std::move(data), bits);
        // Handling a message can close the slot. Its link has then been reset, and nothing more
        // may be read from it.
        if (!slot.active)
            return;
    }
}

// Carries out the queued commands in the order they come off the queue. A CloseConnection command
// drops its slot at once, without notice to the other side. The clock is read once, at the first
// send, and later sends in the batch share that time.
void TransportPeer::processCommands(std::uint64_t& timeUs) {
    PendingCommand pending;
    while (commands.Pop(pending)) {
        OutgoingCommand& c = *pending.command;
        if (c.kind == OutgoingCommand::CloseConnection) {
            dropConnection(c.address, false, true, c.orderingChannel);
            continue;
        }
        if (timeUs == 0)
            timeUs = ClockUs();
        immediateSend(c.data.get(), c.lengthBits, c.priority, c.reliability, c.orderingChannel, c.address, c.broadcast,
                      &c.data, timeUs);
        // The mode changes only after the message has been passed on for sending. A queued
        // disconnection notice relies on this: dropConnection asks for CloseAsap, and dropIsDue
        // then waits for the output to drain. Idle means that the mode stays as it is.
        if (c.modeAfterSend != Idle && c.address != UnassignedAddress) {
            if (RemoteSlot* s = findSlotNetwork(c.address))
                s->mode = c.modeAfterSend;
        }
    }
}

// Moves new attempts from the queue into the list, then sends or ends those that are due. With a
// limit of 3 attempts and an interval of 1000 ms, requests go out at about 0, 1000 and 2000 ms,
// and the failure follows at about 3000 ms, so the last request also gets its full wait.
void TransportPeer::processPendingConnects(std::uint32_t nowMs) {
    std::unique_ptr<PendingConnect> fresh;
    while (pendingConnectQueue.Pop(fresh))
        pendingConnects.push_back(std::move(fresh));
    for (std::size_t i = 0; i < pendingConnects.size();) {
        PendingConnect& c = *pendingConnects[i];
        if (LaterMs(c.nextAttemptTime, nowMs)) {
            ++i;
            continue;
        }
        if (c.attempts >= connectAttempts || c.address == UnassignedAddress) {
            // Attempts with another action, and entries without an address, end without a word to
            // the owner.
            if (c.attempts >= connectAttempts && c.address != UnassignedAddress && c.action == 1) {
                const std::uint8_t id = ID_CONNECTION_ATTEMPT_FAILED;
                queueOwnerPacket(&id, 1, c.address, 0xFFFF);
            }
            // The index is not advanced after an erase, because the next entry now stands at this
            // position.
            pendingConnects.erase(pendingConnects.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++c.attempts;
        c.nextAttemptTime = nowMs + connectAttemptIntervalMs;
        const std::uint8_t request[2] = {ID_OPEN_CONNECTION_REQUEST, 0};
        sendRaw(c.socketIndex, request, 2, c.address);
        ++i;
    }
}

void TransportPeer::sendRaw(std::uint32_t socketIndex, const std::uint8_t* data, std::uint32_t length, PeerAddress to) {
    if (socketIndex >= sockets.size())
        return;
    // Plugins see the datagram before it is sent, with its length in bits.
    forEachPlugin([&](PluginInterface* p) { p->OnRawSend(data, length * 8, to); });
    UdpSockets::SendTo(sockets[socketIndex], data, int(length), to.binaryAddress, to.port);
}

// Copies the bytes, so the caller may pass a local variable or a receive buffer. The packet then
// belongs to the incoming queue.
void TransportPeer::queueOwnerPacket(const std::uint8_t* data, std::uint32_t length, PeerAddress sender,
                                     std::uint16_t index) {
    Packet* p = makePacket(length);
    std::memcpy(p->data, data, length);
    p->lengthBits = length * 8;
    p->sender = sender;
    p->systemIndex = index;
    incoming.Push(p);
}

// Takes over the buffer instead of copying it. The size is rounded up to whole bytes while the
// exact bit count is kept: 13 bits need 2 bytes, but lengthBits remains 13.
void TransportPeer::queueOwnerPacket(std::unique_ptr<std::uint8_t[]> data, std::uint32_t lengthBits, PeerAddress sender,
                                     std::uint16_t index) {
    Packet* p = makePacket((lengthBits + 7) / 8, std::move(data));
    p->lengthBits = lengthBits;
    p->sender = sender;
    p->systemIndex = index;
    incoming.Push(p);
}

// ================================================================ slots

TransportPeer::RemoteSlot* TransportPeer::claimSlot(PeerAddress address, ConnectMode mode, std::uint32_t socketIndex) {
    // Takes the first free slot and clears what its previous user left. The address must not have
    // an active slot already, which callers check first: a second one would stay out of the lookup
    // and could not be found. Returns null when the table is full.
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        RemoteSlot& s = slots[i];
        if (s.active)
            continue;
        const std::uint32_t nowMs = ClockMs();
        s.procedureNames.Clear();
        s.address = address;
        s.mtu = mtuDefault;
        s.active = true;
        s.link.SetSplitProgressInterval(std::uint32_t(std::max(splitProgressInterval, 0)));
        s.link.SetUnreliableLifetime(unreliableLifetimeMs);
        // A key left from the slot's earlier use must not apply to the new system, whose handshake
        // begins without one.
        s.link.SetKey(nullptr);
        s.socketIndex = socketIndex;
        s.pings.Reset();
        s.nextPingTime = 0;
        s.selfInitiated = false;
        s.connectionKeySet = false;
        s.ownExternalAddress = UnassignedAddress;
        // The handshake limit in dropIsDue and the age in oldestUnconfirmed are both measured from
        // this time.
        s.connectionTime = s.lastReliableSendTime = nowMs;
        s.mode = mode;
        s.link.Reset(true);
        s.heldBytes = 0;
        // The lookup is kept sorted by address, so the entry goes in at its sorted position. The
        // binary searches in findSlotNetwork and removeFromLookup depend on that order.
        auto at = std::lower_bound(lookup.begin(), lookup.end(), address,
                                   [](const LookupEntry& e, PeerAddress a) { return e.address < a; });
        if (at == lookup.end() || at->address != address)
            lookup.insert(at, LookupEntry{address, i});
        return &s;
    }
    return nullptr;
}

// A slot for a system that asks to open a connection. A system may hold only
// a few slots that have not become connections; when it has that many, or
// the table is full, the oldest such slot (of that address, else of any) is
// given up for the new request. Connections are never given up for it.
TransportPeer::RemoteSlot* TransportPeer::claimIncomingSlot(PeerAddress address, std::uint32_t socketIndex) {
    // Ports are ignored in this count, so one machine cannot get round the limit by sending from
    // many ports.
    int unconfirmed = 0;
    for (std::uint16_t i = 0; i < maximumPeers; ++i)
        if (isUnconfirmed(slots[i]) && slots[i].address.binaryAddress == address.binaryAddress)
            ++unconfirmed;
    if (unconfirmed >= maximumUnconfirmedPerAddress)
        if (RemoteSlot* oldest = oldestUnconfirmed(&address))
            dropConnection(oldest->address, false, true, 0);
    if (RemoteSlot* s = claimSlot(address, Unverified, socketIndex))
        return s;
    // Reached when the table is full. The slot given up may belong to any address. It goes through
    // dropConnection rather than dropSlot, so the owner gets no packet about it.
    RemoteSlot* oldest = oldestUnconfirmed(nullptr);
    // Null here means that no slot is unconfirmed, and onOpenConnectionRequest answers that there
    // is no room.
    if (!oldest)
        return nullptr;
    dropConnection(oldest->address, false, true, 0);
    return claimSlot(address, Unverified, socketIndex);
}

// A slot another system opened that has not become a connection: its
// handshake is under way, or its request was refused and it is closing.
bool TransportPeer::isUnconfirmed(const RemoteSlot& slot) {
    if (!slot.active || slot.selfInitiated)
        return false;
    return slot.mode == Unverified || slot.mode == AcceptingRequest || slot.mode == KeyOnNextBlock ||
           slot.mode == CloseAsapSilently;
}

// The unconfirmed slot claimed longest ago, of the given address only when
// one is given.
TransportPeer::RemoteSlot* TransportPeer::oldestUnconfirmed(const PeerAddress* sameAddressAs) {
    const std::uint32_t now = ClockMs();
    RemoteSlot* oldest = nullptr;
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        RemoteSlot& s = slots[i];
        if (!isUnconfirmed(s) || (sameAddressAs && s.address.binaryAddress != sameAddressAs->binaryAddress))
            continue;
        // Ages are compared instead of start times, so the choice holds across a clock wrap. Of
        // two equally old slots, the one with the lower index is kept as the oldest.
        if (!oldest || now - s.connectionTime > now - oldest->connectionTime)
            oldest = &s;
    }
    return oldest;
}

// Keeps the sum of what the links hold up to date after a slot's link
// changed it; over the peer's limit, the connection holding the most is
// dropped (its owner hears ID_CONNECTION_LOST as for any dead link), so that
// many connections together cannot hold what one may not.
void TransportPeer::noteHeldBytes(RemoteSlot& slot) {
    if (!slot.active)
        return;
    const std::uint64_t held = slot.link.HeldBytes();
    // The slot's former share is taken out before the new one goes in. With a total of 1000 and a
    // slot growing from 200 to 350, the total becomes 1150. This works only while slot.heldBytes
    // equals what the total includes for it, which is why the two are updated together.
    totalHeldBytes = totalHeldBytes - slot.heldBytes + held;
    slot.heldBytes = held;
    while (totalHeldBytes > heldBytesLimit) {
        RemoteSlot* largest = nullptr;
        for (std::uint16_t i = 0; i < maximumPeers; ++i)
            if (slots[i].active && (!largest || slots[i].heldBytes > largest->heldBytes))
                largest = &slots[i];
        // Dropping a slot that holds nothing would not lower the total, so the loop ends here.
        if (!largest || largest->heldBytes == 0)
            return;
        // The slot dropped may be the one passed in or another. dropConnection takes its share off
        // the total, which is what brings the loop to its end.
        dropSlot(*largest);
        if (largest->active)
            return;  // stopping: the shutdown releases it
    }
}

// Binary search in the sorted lookup, quick enough to run for each datagram. It returns active
// slots only, whereas findSlotOwner can also return an inactive one.
TransportPeer::RemoteSlot* TransportPeer::findSlotNetwork(PeerAddress address) {
    auto at = std::lower_bound(lookup.begin(), lookup.end(), address,
                               [](const LookupEntry& e, PeerAddress a) { return e.address < a; });
    if (at == lookup.end() || at->address != address)
        return nullptr;
    RemoteSlot& s = slots[at->index];
    return s.active ? &s : nullptr;
}

void TransportPeer::removeFromLookup(PeerAddress address) {
    auto at = std::lower_bound(lookup.begin(), lookup.end(), address,
                               [](const LookupEntry& e, PeerAddress a) { return e.address < a; });
    if (at != lookup.end() && at->address == address)
        lookup.erase(at);
}

// Walks the table instead of the lookup, because a dropped slot leaves the lookup but keeps its
// address. An active slot wins over an inactive one with the same address; among inactive ones the
// first is returned, unless activeOnly is set.
const TransportPeer::RemoteSlot* TransportPeer::findSlotOwner(PeerAddress address, bool activeOnly) const {
    if (!slots)
        return nullptr;
    const RemoteSlot* inactive = nullptr;
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        if (slots[i].address != address)
            continue;
        if (slots[i].active)
            return &slots[i];
        if (!inactive)
            inactive = &slots[i];
    }
    return activeOnly ? nullptr : inactive;
}

// Covers four cases: with or without a notice to the other side, and at once or through the
// command queue. With a notice the slot lives on in CloseAsap until its output has gone. Without
// one it is released directly, or by processCommands when the command comes up.
void TransportPeer::dropConnection(PeerAddress address, bool sendNotification, bool atOnce, std::uint8_t channel) {
    if (address == UnassignedAddress || !slots || stopFlag)
        return;
    if (sendNotification) {
        const std::uint8_t id = ID_DISCONNECTION_NOTIFICATION;
        if (atOnce) {
            if (RemoteSlot* s = findSlotNetwork(address)) {
                sendImmediate(*s, &id, 1, LowPriority, ReliableOrdered, channel);
                s->mode = CloseAsap;
            }
        } else {
            // The length here is in bits, so 8 stands for the same single byte that sendImmediate
            // above counts as 1.
            queueSend(&id, 8, LowPriority, ReliableOrdered, channel, address, false, CloseAsap);
        }
        return;
    }
    if (atOnce) {
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            RemoteSlot& s = slots[i];
            if (s.active && s.address == address) {
                s.active = false;
                s.link.Reset(false);
                // The share must leave the total together with the slot, or noteHeldBytes would go
                // on counting bytes that nobody holds.
                totalHeldBytes -= s.heldBytes;
                s.heldBytes = 0;
                // A stale entry would do harm later: if the address came back in a different slot,
                // claimSlot would find the entry present and leave its old index in place, and
                // searches would end at the wrong slot.
                removeFromLookup(address);
                break;
            }
        }
        return;
    }
    auto c = std::make_unique<OutgoingCommand>();
    c->kind = OutgoingCommand::CloseConnection;
    c->address = address;
    c->orderingChannel = channel;
    commands.Push(PendingCommand{std::move(c)});
}

// The closing is only queued here, so plugins normally hear of it before the slot is released.
// They are called even if the address has no slot.
void TransportPeer::CloseConnection(PeerAddress address, bool sendNotification, std::uint8_t orderingChannel) {
    dropConnection(address, sendNotification, false, orderingChannel);
    forEachPlugin([&](PluginInterface* p) { p->OnCloseConnection(this, address); });
}

// Counts finished connections only, unlike the two per-address counts below, which include those
// still being accepted.
std::uint16_t TransportPeer::countIncomingConnections() const {
    std::uint16_t n = 0;
    for (std::uint16_t i = 0; i < maximumPeers; ++i)
        if (slots[i].active && slots[i].mode == Connected && !slots[i].selfInitiated)
            ++n;
    return n;
}

namespace {

// The address in network order, its first three octets first in memory.
bool sameRange(std::uint32_t a, std::uint32_t b) { return std::memcmp(&a, &b, 3) == 0; }

}  // namespace

std::uint16_t TransportPeer::countIncomingConnectionsFrom(std::uint32_t binaryAddress) const {
    // Connections still being accepted count too: requests sent together
    // from one address would otherwise all be accepted before the first
    // of them is connected.
    std::uint16_t n = 0;
    // The port is not compared, so several connections from one address add up.
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        const RemoteSlot& slot = slots[i];
        const bool held = slot.mode == Connected || slot.mode == AcceptingRequest || slot.mode == KeyOnNextBlock;
        if (slot.active && held && !slot.selfInitiated && slot.address.binaryAddress == binaryAddress)
            ++n;
    }
    return n;
}

std::uint16_t TransportPeer::countIncomingConnectionsFromRange(std::uint32_t binaryAddress) const {
    std::uint16_t n = 0;
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        const RemoteSlot& slot = slots[i];
        const bool held = slot.mode == Connected || slot.mode == AcceptingRequest || slot.mode == KeyOnNextBlock;
        if (slot.active && held && !slot.selfInitiated && sameRange(slot.address.binaryAddress, binaryAddress))
            ++n;
    }
    return n;
}

}  // namespace VNT
