#include "transport/peer/TransportPeer.h"

#include "transport/compression/HuffmanTree.h"
#include "transport/compression/TextCompressor.h"
#include "transport/crypto/CSHA1.h"
#include "transport/crypto/TransportRandom.h"
#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"
#include "transport/peer/PeerRouter.h"
#include "transport/peer/RsaKey.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/Packet.h"
#include "transport/plugins/PluginInterface.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace VNT {

namespace {

void sleepFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Elapsed-time test for wrapping millisecond times: true when a is later
// than b.
bool later(std::uint32_t a, std::uint32_t b) { return std::int32_t(a - b) > 0; }

void putU32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t getU32(const std::uint8_t* in) {
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
}
void putU16(std::uint8_t* out, std::uint16_t v) {
    out[0] = std::uint8_t(v);
    out[1] = std::uint8_t(v >> 8);
}
std::uint16_t getU16(const std::uint8_t* in) { return std::uint16_t(in[0] | in[1] << 8); }
// The binary address keeps its in-memory (network) byte order: a.b.c.d.
void putAddress(std::uint8_t* out, std::uint32_t binaryAddress) { std::memcpy(out, &binaryAddress, 4); }
std::uint32_t getAddress(const std::uint8_t* in) {
    std::uint32_t a;
    std::memcpy(&a, in, 4);
    return a;
}

bool isDisconnecting(TransportPeer::ConnectMode m) {
    return m == TransportPeer::CloseAsap || m == TransportPeer::CloseAsapSilently || m == TransportPeer::CloseWhenAcked;
}

// The longest procedure name a call may carry.
constexpr std::size_t maximumProcedureName = 256;

}  // namespace

// ================================================================ life

TransportPeer::TransportPeer() { TextCompressor::Acquire(); }

TransportPeer::~TransportPeer() {
    ClearBans();
    Shutdown(0, 0);
    TextCompressor::Release();
}

bool TransportPeer::Startup(std::uint16_t maximumConnections, int sleepMs, const SocketBinding* bindings,
                            unsigned bindingCount) {
    if (IsActive() || !bindings || bindingCount == 0 || maximumConnections == 0)
        return false;
    if (updateThread.joinable() && !updateThreadRunning)
        updateThread.join();  // a thread that left its loop after a socket failure

    for (win::SOCKET s : sockets)
        win::closesocket(s);
    sockets.clear();
    for (unsigned i = 0; i < bindingCount; ++i) {
        const win::SOCKET s = UdpSockets::CreateBoundSocket(bindings[i].port, bindings[i].hostAddress);
        if (s == win::INVALID_SOCKET) {
            for (win::SOCKET open : sockets)
                win::closesocket(open);
            sockets.clear();
            return false;
        }
        sockets.push_back(s);
    }

    if (maximumPeers == 0) {
        if (maximumIncoming > maximumConnections)
            maximumIncoming = maximumConnections;
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        maximumPeers = maximumConnections;
        slots.reset(new RemoteSlot[maximumConnections]);
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            slots[i].active = false;
            slots[i].address = UnassignedAddress;
            slots[i].mode = Idle;
            slots[i].link.SimulateNetwork(simulatedMaximumBps, simulatedExtraPing, simulatedPingVariance);
        }
        lookup.clear();
    }

    if (stopFlag) {
        std::memset(frequencyTable, 0, sizeof frequencyTable);
        rawBytesSent = compressedBytesSent = compressedBytesReceived = decompressedBytesReceived = 0;
        threadSleepMs = std::max(sleepMs, 1);
        PendingCommand stale;
        while (commands.Pop(stale)) {
        }
        std::memset(localAddressTable, 0, sizeof localAddressTable);
        UdpSockets::GetLocalAddresses(localAddressTable);
        {
            std::lock_guard<std::recursive_mutex> hold(tableLock);
            ownAddress.port = UdpSockets::GetBoundPort(sockets[0]);
            if (bindings[0].hostAddress[0] != '\0')
                ownAddress.binaryAddress = win::inet_addr(bindings[0].hostAddress);
            else
                ownAddress.binaryAddress = win::inet_addr(localAddressTable[0]);
        }
        stopFlag = false;
        if (!updateThreadRunning) {
            if (updateThread.joinable())
                updateThread.join();
            try {
                updateThread = std::thread([this] { updateThreadMain(); });
            } catch (const std::system_error&) {
                Shutdown(0, 0);
                return false;
            }
            while (!updateThreadRunning)
                sleepFor(10);
        }
    }

    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->OnStartup(this);
    return true;
}

void TransportPeer::updateThreadMain() {
    updateThreadRunning = true;
    while (!stopFlag) {
        RunUpdate();
        sleepFor(threadSleepMs);
    }
    updateThreadRunning = false;
}

void TransportPeer::Shutdown(std::uint32_t blockDurationMs, std::uint8_t orderingChannel) {
    if (blockDurationMs > 0 && slots && !stopFlag) {
        std::vector<PeerAddress> active;
        {
            std::lock_guard<std::recursive_mutex> hold(tableLock);
            for (std::uint16_t i = 0; i < maximumPeers; ++i)
                if (slots[i].active)
                    active.push_back(slots[i].address);
        }
        for (PeerAddress a : active)
            dropConnection(a, true, false, orderingChannel);
        const std::uint32_t start = ClockMs();
        while (ClockMs() - start < blockDurationMs && updateThreadRunning) {
            if (CountActiveSlots() == 0)
                break;
            sleepFor(15);
        }
    }

    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->OnShutdown(this);

    // The update thread cannot be waited for on itself.
    const bool onUpdateThread = updateThread.joinable() && updateThread.get_id() == std::this_thread::get_id();
    stopFlag = true;
    if (onUpdateThread)
        return;
    if (updateThread.joinable())
        updateThread.join();
    updateThreadRunning = false;

    {
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            slots[i].active = false;
            slots[i].link.Reset(false);
        }
        lookup.clear();
        maximumPeers = 0;
    }
    freeHeldAndIncoming();
    waitingForReply = false;
    for (win::SOCKET s : sockets)
        win::closesocket(s);
    sockets.clear();
    PendingCommand command;
    while (commands.Pop(command)) {
    }
    std::unique_ptr<PendingConnect> connect;
    while (pendingConnectQueue.Pop(connect)) {
    }
    pendingConnects.clear();
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    slots.reset();
}

bool TransportPeer::IsActive() const { return !stopFlag; }

void TransportPeer::freeHeldAndIncoming() {
    Packet* p = nullptr;
    while (incoming.Pop(p))
        freePacket(p);
    for (Packet* h : held)
        freePacket(h);
    held.clear();
}

// ================================================================ update pass

bool TransportPeer::RunUpdate() {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    for (std::uint32_t i = 0; i < sockets.size(); ++i) {
        for (;;) {
            int error = 0;
            const int r = UdpSockets::ReceiveOne(sockets[i], *this, &error, i);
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

    std::uint64_t timeUs = 0;
    processCommands(timeUs);
    if (timeUs == 0)
        timeUs = ClockUs();
    const std::uint32_t nowMs = std::uint32_t(timeUs / 1000);
    processPendingConnects(nowMs);

    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        RemoteSlot& slot = slots[i];
        if (!slot.active)
            continue;
        if (slot.mode == Connected && nowMs - slot.lastReliableSendTime > pingIntervalMs &&
            slot.link.GetStatistics().messagesAwaitingAcknowledgement == 0) {
            sendConnectedPing(slot, Reliable);
            slot.lastReliableSendTime = nowMs;
        }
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

        bool drop = slot.link.IsDead();
        if (!drop) {
            switch (slot.mode) {
            case CloseAsap:
            case CloseAsapSilently:
                drop = !slot.link.HasPendingOutput();
                break;
            case CloseWhenAcked:
                drop = slot.link.GetStatistics().messagesAwaitingAcknowledgement == 0 || slot.link.AckOverdue(timeUs);
                break;
            case ConnectRequested:
            case AcceptingRequest:
            case Unverified:
            case KeyOnNextBlock:
                drop = nowMs - slot.connectionTime > handshakeTimeoutMs;
                break;
            default:
                break;
            }
        }
        if (drop) {
            std::uint8_t id = 0;
            bool tell = true;
            if (slot.mode == Connected)
                id = ID_CONNECTION_LOST;
            else if (slot.mode == ConnectRequested)
                id = ID_CONNECTION_ATTEMPT_FAILED;
            else if (slot.mode == CloseAsap || slot.mode == CloseWhenAcked)
                id = ID_DISCONNECTION_NOTIFICATION;
            else
                tell = false;
            if (tell)
                queueOwnerPacket(&id, 1, slot.address, i);
            dropConnection(slot.address, false, true, 0);
            continue;
        }

        if (slot.mode == Connected && !later(slot.nextPingTime, nowMs) && (keepalivePing || slot.pings.Lowest() == PingHistory::noSample)) {
            slot.nextPingTime = nowMs + pingIntervalMs;
            sendConnectedPing(slot, Unreliable);
        }

        for (;;) {
            std::unique_ptr<std::uint8_t[]> data;
            std::uint32_t bits = slot.link.Receive(data);
            if (bits == 0 || !data)
                break;
            if (inputTree) {
                const std::uint32_t bytes = (bits + 7) / 8;
                compressedBytesReceived += bytes;
                BitStream decoded;
                inputTree->DecodeToStream(data.get(), bits, decoded);
                const std::uint32_t decodedBytes = std::uint32_t(decoded.GetByteLength());
                decompressedBytesReceived += decodedBytes;
                if (decodedBytes == 0)
                    continue;
                data.reset(new std::uint8_t[decodedBytes]);
                std::memcpy(data.get(), decoded.GetData(), decodedBytes);
                bits = decodedBytes * 8;
            }
            handleConnectedMessage(slot, std::move(data), bits);
            if (!slot.active)
                break;
        }
    }
    return true;
}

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
        if (c.modeAfterSend != Idle && c.address != UnassignedAddress) {
            if (RemoteSlot* s = findSlotNetwork(c.address))
                s->mode = c.modeAfterSend;
        }
    }
}

void TransportPeer::processPendingConnects(std::uint32_t nowMs) {
    std::unique_ptr<PendingConnect> fresh;
    while (pendingConnectQueue.Pop(fresh))
        pendingConnects.push_back(std::move(fresh));
    for (std::size_t i = 0; i < pendingConnects.size();) {
        PendingConnect& c = *pendingConnects[i];
        if (later(c.nextAttemptTime, nowMs)) {
            ++i;
            continue;
        }
        if (c.attempts >= connectAttempts || c.address == UnassignedAddress) {
            if (c.attempts >= connectAttempts && c.address != UnassignedAddress && c.action == 1) {
                const std::uint8_t id = ID_CONNECTION_ATTEMPT_FAILED;
                queueOwnerPacket(&id, 1, c.address, 0xFFFF);
            }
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

void TransportPeer::sendRaw(std::uint32_t socketIndex, const std::uint8_t* data, std::uint32_t length,
                            PeerAddress to) {
    if (socketIndex >= sockets.size())
        return;
    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->OnRawSend(data, length * 8, to);
    UdpSockets::SendTo(sockets[socketIndex], data, int(length), to.binaryAddress, to.port);
}

void TransportPeer::queueOwnerPacket(const std::uint8_t* data, std::uint32_t length, PeerAddress sender,
                                     std::uint16_t index) {
    Packet* p = NewPacket(length);
    std::memcpy(p->data, data, length);
    p->lengthBits = length * 8;
    p->sender = sender;
    p->systemIndex = index;
    incoming.Push(p);
}

// ================================================================ slots

TransportPeer::RemoteSlot* TransportPeer::claimSlot(PeerAddress address, ConnectMode mode, std::uint32_t socketIndex) {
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
        s.link.SetKey(nullptr);
        s.socketIndex = socketIndex;
        s.pings.Reset();
        s.nextPingTime = 0;
        s.selfInitiated = false;
        s.connectionKeySet = false;
        s.ownExternalAddress = UnassignedAddress;
        s.connectionTime = s.lastReliableSendTime = nowMs;
        s.mode = mode;
        s.link.Reset(true);
        auto at = std::lower_bound(lookup.begin(), lookup.end(), address,
                                   [](const LookupEntry& e, PeerAddress a) { return e.address < a; });
        if (at == lookup.end() || at->address != address)
            lookup.insert(at, LookupEntry{address, i});
        return &s;
    }
    return nullptr;
}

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

void TransportPeer::CloseConnection(PeerAddress address, bool sendNotification, std::uint8_t orderingChannel) {
    dropConnection(address, sendNotification, false, orderingChannel);
    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->OnCloseConnection(this, address);
}

std::uint16_t TransportPeer::countIncomingConnections() const {
    std::uint16_t n = 0;
    for (std::uint16_t i = 0; i < maximumPeers; ++i)
        if (slots[i].active && slots[i].mode == Connected && !slots[i].selfInitiated)
            ++n;
    return n;
}

// ================================================================ datagram handler

void TransportPeer::HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t binaryAddress,
                                   std::uint16_t port, std::uint32_t socketIndex) {
    if (!data || length == 0)
        return;
    const PeerAddress sender(binaryAddress, port);
    const std::string senderText = sender.ToString(false);
    const std::uint32_t bits = length * 8;

    if (bans.IsBanned(senderText.c_str(), ClockMs())) {
        for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
            p->OnRawReceive(data, bits, sender);
        const std::uint8_t answer[2] = {ID_CONNECTION_BANNED, 0};
        sendRaw(socketIndex, answer, 2, sender);
        return;
    }

    const std::uint8_t id = data[0];
    if (id == ID_OPEN_CONNECTION_REPLY && length <= 2) {
        for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
            p->OnRawReceive(data, bits, sender);
        for (std::size_t i = 0; i < pendingConnects.size();) {
            if (pendingConnects[i]->address != sender) {
                ++i;
                continue;
            }
            std::unique_ptr<PendingConnect> c = std::move(pendingConnects[i]);
            pendingConnects.erase(pendingConnects.begin() + std::ptrdiff_t(i));
            RemoteSlot* s = findSlotNetwork(sender);
            if (!s)
                s = claimSlot(sender, Unverified, socketIndex);
            if (s) {
                s->mode = ConnectRequested;
                s->selfInitiated = true;
                std::vector<std::uint8_t> request(1 + c->password.size());
                request[0] = ID_CONNECTION_REQUEST;
                std::memcpy(request.data() + 1, c->password.data(), c->password.size());
                sendImmediate(*s, request.data(), std::uint32_t(request.size()), InternalPriority, Reliable, 0);
            }
        }
        return;
    }
    if ((id == ID_CONNECTION_ATTEMPT_FAILED || id == ID_ALREADY_CONNECTED || id == ID_NO_FREE_INCOMING_CONNECTIONS ||
         id == ID_CONNECTION_BANNED) &&
        length <= 2) {
        bool removed = false;
        for (std::size_t i = 0; i < pendingConnects.size();) {
            if (pendingConnects[i]->address == sender && pendingConnects[i]->action == 1) {
                pendingConnects.erase(pendingConnects.begin() + std::ptrdiff_t(i));
                removed = true;
            } else {
                ++i;
            }
        }
        if (removed)
            queueOwnerPacket(&id, 1, sender, 0xFFFF);
        return;
    }
    if (id == ID_OPEN_CONNECTION_REQUEST && length == 2) {
        for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
            p->OnRawReceive(data, 16, sender);
        RemoteSlot* s = findSlotNetwork(sender);
        if (s && !s->selfInitiated) {
            if (s->mode == CloseAsap || s->mode == CloseAsapSilently || s->mode == Connected) {
                const std::uint8_t answer[2] = {ID_ALREADY_CONNECTED, 0};
                sendRaw(socketIndex, answer, 2, sender);
            }
            // Goes on below; the link ignores a short request.
        } else {
            if (s) {
                const std::uint8_t answer[2] = {ID_OPEN_CONNECTION_REPLY, 0};
                sendRaw(socketIndex, answer, 2, sender);
            } else if (claimSlot(sender, Unverified, socketIndex)) {
                const std::uint8_t answer[2] = {ID_OPEN_CONNECTION_REPLY, 0};
                sendRaw(socketIndex, answer, 2, sender);
            } else {
                const std::uint8_t answer[2] = {ID_NO_FREE_INCOMING_CONNECTIONS, 0};
                sendRaw(socketIndex, answer, 2, sender);
            }
            return;
        }
    }

    if (RemoteSlot* s = findSlotNetwork(sender)) {
        if (s->mode == KeyOnNextBlock && length % 16 == 0 && s->connectionKeySet)
            s->link.SetKey(s->connectionKey);
        if (!s->link.HandleDatagram(data, length, sender, plugins, ClockUs())) {
            const bool lateControl =
                ((id == ID_CONNECTION_BANNED || id == ID_OPEN_CONNECTION_REQUEST || id == ID_OPEN_CONNECTION_REPLY ||
                  id == ID_CONNECTION_ATTEMPT_FAILED || id == ID_ALREADY_CONNECTED) &&
                 length < 3) ||
                ((id == ID_PING || id == ID_PING_OPEN_CONNECTIONS || id == ID_PONG) && length > 4) ||
                (id == ID_ADVERTISE_SYSTEM && length < 400);
            if (!lateControl) {
                const std::uint8_t modified = ID_MODIFIED_PACKET;
                queueOwnerPacket(&modified, 1, sender, std::uint16_t(s - slots.get()));
            }
        }
        return;
    }

    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->OnRawReceive(data, bits, sender);
    if (length > 512) {
        bans.Ban(senderText.c_str(), 10000, ClockMs());
        return;
    }
    if ((id == ID_PING || id == ID_PING_OPEN_CONNECTIONS) && length == 5) {
        if (id == ID_PING_OPEN_CONNECTIONS && countIncomingConnections() >= maximumIncoming)
            return;
        std::vector<std::uint8_t> pong(5);
        pong[0] = ID_PONG;
        std::memcpy(pong.data() + 1, data + 1, 4);
        {
            std::lock_guard<std::mutex> hold(pingResponseLock);
            const std::uint32_t n = std::uint32_t(pingResponse.GetByteLength());
            pong.insert(pong.end(), pingResponse.GetData(), pingResponse.GetData() + n);
        }
        sendRaw(socketIndex, pong.data(), std::uint32_t(pong.size()), sender);
        return;
    }
    if ((id == ID_PONG && length >= 5 && length <= 404) || (id == ID_ADVERTISE_SYSTEM && length >= 2 && length <= 401)) {
        queueOwnerPacket(data, length, sender, 0xFFFF);
        return;
    }
}

// ================================================================ connected messages

void TransportPeer::handleConnectedMessage(RemoteSlot& slot, std::unique_ptr<std::uint8_t[]> data,
                                           std::uint32_t lengthBits) {
    const std::uint32_t length = (lengthBits + 7) / 8;
    const std::uint8_t* d = data.get();
    const std::uint8_t id = d[0];
    const std::uint16_t index = std::uint16_t(&slot - slots.get());

    if (slot.mode == Unverified) {
        if (id == ID_CONNECTION_REQUEST) {
            handleConnectionRequest(slot, d, length);
        } else {
            const std::uint32_t timeout = slot.link.GetTimeout();
            const PeerAddress a = slot.address;
            dropConnection(a, false, true, 0);
            bans.Ban(a.ToString(false).c_str(), timeout, ClockMs());
        }
        return;
    }
    switch (id) {
    case ID_CONNECTION_REQUEST:
        if (slot.mode == ConnectRequested)
            handleConnectionRequest(slot, d, length);
        return;
    case ID_NEW_INCOMING_CONNECTION:
        if (length == 7 && (slot.mode == AcceptingRequest || slot.mode == KeyOnNextBlock || slot.address == ownAddress)) {
            slot.mode = Connected;
            sendConnectedPing(slot, Unreliable);
            slot.ownExternalAddress = PeerAddress(getAddress(d + 1), getU16(d + 5));
            Packet* p = new (::operator new(sizeof(Packet))) Packet;
            p->data = data.release();
            p->separateData = true;
            p->lengthBytes = length;
            p->lengthBits = lengthBits;
            p->sender = slot.address;
            p->systemIndex = index;
            incoming.Push(p);
        }
        return;
    case ID_CONNECTED_PONG:
        if (length == 9)
            handlePong(slot, d);
        return;
    case ID_INTERNAL_PING:
        if (length == 5) {
            std::uint8_t pong[9];
            pong[0] = ID_CONNECTED_PONG;
            std::memcpy(pong + 1, d + 1, 4);
            putU32(pong + 5, ClockMs());
            sendImmediate(slot, pong, 9, InternalPriority, Unreliable, 0);
        }
        return;
    case ID_DISCONNECTION_NOTIFICATION:
        slot.mode = CloseWhenAcked;
        return;
    case ID_RPC_MAPPING: {
        BitStream in(d, length, false);
        in.SkipBits(8);
        char name[maximumProcedureName] = {};
        std::uint8_t position = 0;
        TextCompressor* tc = TextCompressor::Instance();
        if (tc && tc->DecodeText(name, int(sizeof name), in, 0) && in.Read(position) && name[0] != '\0')
            slot.procedureNames.Set(position, name);
        return;
    }
    case ID_SECURED_CONNECTION_RESPONSE:
        if (length == 57)
            handleSecuredResponse(slot, d);
        return;
    case ID_SECURED_CONNECTION_CONFIRMATION:
        if (length == 53)
            handleSecuredConfirmation(slot, d);
        return;
    case ID_DETECT_LOST_CONNECTIONS:
        return;
    case ID_CONNECTION_REQUEST_ACCEPTED: {
        if (length != 9)
            break;
        const ConnectMode before = slot.mode;
        if (before != AcceptingRequest && before != ConnectRequested && !acceptReplyFromOtherAddress) {
            const std::uint8_t notice = ID_DISCONNECTION_NOTIFICATION;
            sendImmediate(slot, &notice, 1, LowPriority, ReliableOrdered, 0);
            slot.mode = CloseAsap;
            return;
        }
        slot.ownExternalAddress = PeerAddress(getAddress(d + 1), getU16(d + 5));
        slot.mode = Connected;
        if (before != AcceptingRequest)
            slot.link.SetKey(slot.connectionKeySet ? slot.connectionKey : nullptr);
        queueOwnerPacket(d, 9, slot.address, index);
        std::uint8_t answer[7];
        answer[0] = ID_NEW_INCOMING_CONNECTION;
        putAddress(answer + 1, slot.address.binaryAddress);
        putU16(answer + 5, slot.address.port);
        sendImmediate(slot, answer, 7, InternalPriority, Reliable, 0);
        if (before != AcceptingRequest)
            sendConnectedPing(slot, Unreliable);
        return;
    }
    default:
        break;
    }
    if (id < ID_RPC)
        return;
    Packet* p = new (::operator new(sizeof(Packet))) Packet;
    p->data = data.release();
    p->separateData = true;
    p->lengthBytes = length;
    p->lengthBits = lengthBits;
    p->sender = slot.address;
    p->systemIndex = index;
    incoming.Push(p);
}

void TransportPeer::handleConnectionRequest(RemoteSlot& slot, const std::uint8_t* data, std::uint32_t length) {
    const bool room = countIncomingConnections() < maximumIncoming;
    const bool passwordRight = length == std::uint32_t(incomingPasswordLength) + 1u &&
                               std::memcmp(data + 1, incomingPassword, incomingPasswordLength) == 0;
    if (room && passwordRight) {
        slot.mode = AcceptingRequest;
        if (securityOn && key) {
            refreshRandomNumber(ClockMs());
            std::uint8_t answer[57];
            answer[0] = ID_SECURED_CONNECTION_RESPONSE;
            computeCookie(slot.address, randomNumber, answer + 1);
            putU32(answer + 21, key->PublicExponent());
            key->GetModulus(answer + 25);
            sendImmediate(slot, answer, 57, InternalPriority, Unreliable, 0);
        } else {
            std::uint8_t answer[9];
            answer[0] = ID_CONNECTION_REQUEST_ACCEPTED;
            putAddress(answer + 1, slot.address.binaryAddress);
            putU16(answer + 5, slot.address.port);
            putU16(answer + 7, std::uint16_t(&slot - slots.get()));
            sendImmediate(slot, answer, 9, InternalPriority, Reliable, 0);
        }
        return;
    }
    const std::uint8_t refusal = room ? ID_INVALID_PASSWORD : ID_NO_FREE_INCOMING_CONNECTIONS;
    sendImmediate(slot, &refusal, 1, InternalPriority, Reliable, 0);
    slot.mode = CloseAsapSilently;
}

void TransportPeer::refreshRandomNumber(std::uint32_t nowMs) {
    if (randomNumberExpiry != 0 && later(randomNumberExpiry, nowMs))
        return;
    std::memcpy(previousRandomNumber, randomNumber, sizeof randomNumber);
    TransportRandom& random = TransportRandom::Process();
    for (int i = 0; i < 20; i += 4)
        putU32(randomNumber + i, random.Next());
    randomNumberExpiry = nowMs + 10000;
    if (randomNumberExpiry == 0)
        randomNumberExpiry = 1;
}

void TransportPeer::computeCookie(PeerAddress requester, const std::uint8_t* number, std::uint8_t* cookie) const {
    std::uint8_t input[26];
    putAddress(input, requester.binaryAddress);
    putU16(input + 4, requester.port);
    std::memcpy(input + 6, number, 20);
    CSHA1 sha;
    sha.Update(input, 26);
    sha.Final();
    std::memcpy(cookie, sha.Digest(), 20);
}

void TransportPeer::handleSecuredResponse(RemoteSlot& slot, const std::uint8_t* d) {
    if (slot.mode != ConnectRequested)
        return;
    const std::uint32_t exponent = getU32(d + 21);
    const std::uint8_t* modulus = d + 25;
    if (securityOn && !generatedKeys &&
        (exponent != expectedExponent || std::memcmp(modulus, expectedModulus, 32) != 0)) {
        const std::uint8_t id = ID_RSA_PUBLIC_KEY_MISMATCH;
        queueOwnerPacket(&id, 1, slot.address, std::uint16_t(&slot - slots.get()));
        slot.mode = CloseAsapSilently;
        return;
    }
    std::uint8_t message[32] = {};
    TransportRandom& random = TransportRandom::Process();
    for (int i = 0; i < 20; i += 4)
        putU32(message + i, random.Next());
    std::uint8_t answer[53];
    answer[0] = ID_SECURED_CONNECTION_CONFIRMATION;
    std::memcpy(answer + 1, d + 1, 20);
    RsaKey::PublicOperation(message, exponent, modulus, answer + 21);
    for (int i = 0; i < 16; ++i)
        slot.connectionKey[i] = std::uint8_t(d[1 + i] ^ message[i]);
    slot.connectionKeySet = true;
    sendImmediate(slot, answer, 53, InternalPriority, Unreliable, 0);
}

void TransportPeer::handleSecuredConfirmation(RemoteSlot& slot, const std::uint8_t* d) {
    if (!securityOn || !key || !key->HasPrivateKey())
        return;
    std::uint8_t cookie[20];
    computeCookie(slot.address, randomNumber, cookie);
    if (std::memcmp(cookie, d + 1, 20) != 0) {
        computeCookie(slot.address, previousRandomNumber, cookie);
        if (std::memcmp(cookie, d + 1, 20) != 0)
            return;
    }
    std::uint8_t decrypted[32];
    if (!key->PrivateOperation(d + 21, decrypted))
        return;
    for (int i = 0; i < 16; ++i)
        slot.connectionKey[i] = std::uint8_t(decrypted[i] ^ cookie[i]);
    slot.connectionKeySet = true;
    std::uint8_t answer[9];
    answer[0] = ID_CONNECTION_REQUEST_ACCEPTED;
    putAddress(answer + 1, slot.address.binaryAddress);
    putU16(answer + 5, slot.address.port);
    putU16(answer + 7, std::uint16_t(&slot - slots.get()));
    sendImmediate(slot, answer, 9, InternalPriority, Reliable, 0);
    slot.mode = KeyOnNextBlock;
}

void TransportPeer::handlePong(RemoteSlot& slot, const std::uint8_t* d) {
    slot.pings.Record(getU32(d + 1), getU32(d + 5), ClockMs());
}

void TransportPeer::sendConnectedPing(RemoteSlot& slot, SendReliability reliability) {
    std::uint8_t ping[5];
    ping[0] = ID_INTERNAL_PING;
    putU32(ping + 1, ClockMs());
    sendImmediate(slot, ping, 5, InternalPriority, reliability, 0);
}

void TransportPeer::sendImmediate(RemoteSlot& slot, const std::uint8_t* data, std::uint32_t lengthBytes,
                                  SendPriority priority, SendReliability reliability, std::uint8_t channel) {
    immediateSend(data, lengthBytes * 8, priority, reliability, channel, slot.address, false, nullptr, ClockUs());
}

// ================================================================ sending

bool TransportPeer::immediateSend(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                                  SendReliability reliability, std::uint8_t channel, PeerAddress address,
                                  bool broadcast, std::unique_ptr<std::uint8_t[]>* callerData, std::uint64_t timeUs) {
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
    const std::uint32_t bytes = (lengthBits + 7) / 8;
    bool taken = false;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        RemoteSlot& s = *targets[t];
        if (byteCounting) {
            for (std::uint32_t i = 0; i < bytes; ++i)
                ++frequencyTable[data[i]];
            rawBytesSent += bytes;
        }
        if (outputTree) {
            BitStream encoded;
            outputTree->EncodeBytes(data, bytes, encoded);
            compressedBytesSent += std::uint32_t(encoded.GetByteLength());
            s.link.Send(encoded.GetData(), std::uint32_t(encoded.GetWriteOffset()), priority, reliability, channel,
                        s.mtu, timeUs);
        } else if (callerData && t + 1 == targets.size()) {
            s.link.Send(std::move(*callerData), lengthBits, priority, reliability, channel, s.mtu, timeUs);
            taken = true;
        } else {
            s.link.Send(data, lengthBits, priority, reliability, channel, s.mtu, timeUs);
        }
        if (isReliable(reliability))
            s.lastReliableSendTime = std::uint32_t(timeUs / 1000);
    }
    return taken;
}

bool TransportPeer::queueSend(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                              SendReliability reliability, std::uint8_t channel, PeerAddress address, bool broadcast,
                              ConnectMode modeAfterSend) {
    auto c = std::make_unique<OutgoingCommand>();
    c->kind = OutgoingCommand::SendMessage;
    c->lengthBits = lengthBits;
    c->priority = priority;
    c->reliability = reliability;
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

bool TransportPeer::Send(const std::uint8_t* data, int lengthBytes, SendPriority priority,
                         SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address,
                         bool broadcast) {
    if (!data || lengthBytes <= 0 || !slots || stopFlag)
        return false;
    if (std::uint64_t(lengthBytes) * 8 > 0xFFFFFFFFu)
        return false;
    if (!broadcast) {
        if (address == UnassignedAddress)
            return false;
        if (router && !IsConnected(address))
            return router->Send(data, std::uint32_t(lengthBytes) * 8, priority, reliability, orderingChannel, address);
    }
    return queueSend(data, std::uint32_t(lengthBytes) * 8, priority, reliability, orderingChannel, address, broadcast,
                     Idle);
}

bool TransportPeer::Send(const BitStream& stream, SendPriority priority, SendReliability reliability,
                         std::uint8_t orderingChannel, PeerAddress address, bool broadcast) {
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

Packet* TransportPeer::NewPacket(std::uint32_t dataBytes) {
    void* block = ::operator new(sizeof(Packet) + dataBytes);
    Packet* p = new (block) Packet;
    p->data = static_cast<std::uint8_t*>(block) + sizeof(Packet);
    p->lengthBytes = dataBytes;
    p->separateData = false;
    return p;
}

void TransportPeer::freePacket(Packet* packet) {
    if (!packet)
        return;
    if (packet->separateData)
        delete[] packet->data;
    packet->~Packet();
    ::operator delete(packet);
}

void TransportPeer::ReleasePacket(Packet* packet) { freePacket(packet); }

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
    return s ? s->pings.BestDifferential() : 0;
}

Packet* TransportPeer::nextPacket() {
    if (stopFlag)
        return nullptr;
    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->Update(this);
    for (;;) {
        Packet* moved = nullptr;
        while (incoming.Pop(moved))
            held.push_back(moved);
        if (held.empty())
            return nullptr;
        Packet* p = held.front();
        held.pop_front();
        if (p->lengthBytes > 4 && p->data[0] == ID_TIMESTAMP) {
            const std::uint32_t t = getU32(p->data + 1) - bestClockDifferential(p->sender);
            putU32(p->data + 1, t);
        }
        if (p->lengthBytes >= 1 && p->data[0] == ID_RPC_REPLY) {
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
            if (answer == PluginInterface::KeepAndStop) {
                result = false;
                break;
            }
        }
        if (result)
            return p;
    }
}

Packet* TransportPeer::Receive() {
    for (;;) {
        Packet* p = nextPacket();
        if (!p)
            return nullptr;
        const bool call = (p->lengthBytes >= 1 && p->data[0] == ID_RPC) ||
                          (p->lengthBytes >= 6 && p->data[0] == ID_TIMESTAMP && p->data[5] == ID_RPC);
        if (!call)
            return p;
        executeProcedureCall(p);
        freePacket(p);
    }
}

// ================================================================ remote procedures

void TransportPeer::RegisterProcedure(const char* name, ProcedureFunction function) {
    if (!name || !name[0] || !function)
        return;
    procedures.Add(name, function, nullptr, false);
}

void TransportPeer::RegisterMemberProcedure(const char* name, MemberProcedureFunction function) {
    if (!name || !name[0] || !function)
        return;
    procedures.Add(name, nullptr, function, true);
}

void TransportPeer::UnregisterProcedure(const char* name) {
    if (!name || !name[0])
        return;
    procedures.Remove(name);
}

void TransportPeer::SetObjectIdRegistry(NetworkObjectRegistry* registry) { objectRegistry = registry; }
NetworkObjectRegistry* TransportPeer::GetObjectIdRegistry() const { return objectRegistry; }

bool TransportPeer::CallRemote(const char* name, const BitStream* input, SendPriority priority,
                               SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address,
                               bool broadcast, const std::uint32_t* timestamp, NetworkObjectId objectId,
                               BitStream* reply) {
    return CallRemote(name, input ? input->GetData() : nullptr, input ? std::uint32_t(input->GetWriteOffset()) : 0,
                      priority, reliability, orderingChannel, address, broadcast, timestamp, objectId, reply);
}

bool TransportPeer::CallRemote(const char* name, const std::uint8_t* data, std::uint32_t lengthBits,
                               SendPriority priority, SendReliability reliability, std::uint8_t orderingChannel,
                               PeerAddress address, bool broadcast, const std::uint32_t* timestamp,
                               NetworkObjectId objectId, BitStream* reply) {
    if (!name || std::strlen(name) > maximumProcedureName || !slots || stopFlag)
        return false;
    if (reply && waitingForReply)
        return false;
    if (!data)
        lengthBits = 0;

    struct Target {
        PeerAddress address;
        std::uint8_t position;
    };
    std::vector<Target> targets;
    bool viaRouter = false;
    {
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        if (broadcast) {
            for (std::uint16_t i = 0; i < maximumPeers; ++i)
                if (slots[i].active && slots[i].address != address)
                    targets.push_back(Target{slots[i].address, slots[i].procedureNames.Find(name)});
            if (targets.empty())
                return false;
        } else {
            const RemoteSlot* s = findSlotOwner(address, true);
            if (s && !isDisconnecting(s->mode))
                targets.push_back(Target{address, s->procedureNames.Find(name)});
            else if (router) {
                targets.push_back(Target{address, ProcedureTable::notFound});
                viaRouter = true;
            } else
                return false;
        }
    }

    TextCompressor* tc = TextCompressor::Instance();
    for (const Target& t : targets) {
        BitStream out;
        if (timestamp) {
            out.Write(std::uint8_t(ID_TIMESTAMP));
            out.Write(*timestamp);
        }
        out.Write(std::uint8_t(ID_RPC));
        if (t.position != ProcedureTable::notFound && !viaRouter) {
            out.Write(false);
            out.Write(t.position);
        } else {
            out.Write(true);
            if (tc)
                tc->EncodeText(name, 0, out, 0);
        }
        out.Write(reply != nullptr);
        out.Write(lengthBits);
        const bool hasObject = objectId != UnassignedNetworkObjectId;
        out.Write(hasObject);
        if (hasObject)
            objectId.Write(out);
        if (lengthBits > 0)
            out.AppendBits(data, std::int32_t(lengthBits), false);
        else
            out.Write(std::uint32_t(0));
        if (viaRouter)
            router->Send(out.GetData(), std::uint32_t(out.GetWriteOffset()), priority, reliability, orderingChannel,
                         t.address);
        else
            Send(out, priority, reliability, orderingChannel, t.address, false);
    }

    if (!reply)
        return true;
    replyStream = reply;
    replyFrom = address;
    replyFromBroadcast = broadcast;
    waitingForReply = true;
    // Every wait has a deadline, even a reliable call's: a peer that never
    // answers must not hang the owner's thread.
    std::uint32_t waitMs = reliableCallDeadlineMs;
    if (reliability == Unreliable) {
        const int ping = GetAveragePing(address);
        waitMs = address == UnassignedAddress ? 1500u : std::uint32_t(3 * std::max(ping, 0));
    }
    const std::uint32_t start = ClockMs();
    while (waitingForReply && ClockMs() - start <= waitMs) {
        sleepFor(30);
        if (!viaRouter) {
            bool reachable = false;
            {
                std::lock_guard<std::recursive_mutex> hold(tableLock);
                for (std::uint16_t i = 0; slots && i < maximumPeers; ++i) {
                    const RemoteSlot& s = slots[i];
                    if (s.active && s.mode == Connected && (broadcast ? s.address != address : s.address == address))
                        reachable = true;
                }
            }
            if (!reachable) {
                waitingForReply = false;
                replyStream = nullptr;
                return false;
            }
        }
        Packet* moved = nullptr;
        while (incoming.Pop(moved))
            held.push_back(moved);
        for (auto it = held.begin(); it != held.end();) {
            Packet* p = *it;
            if (p->lengthBytes >= 1 && p->data[0] == ID_RPC_REPLY) {
                if (waitingForReply &&
                    ((p->sender == replyFrom && !replyFromBroadcast) || (p->sender != replyFrom && replyFromBroadcast))) {
                    replyStream->WriteBytes(p->data + 1, std::int32_t(p->lengthBytes - 1));
                    waitingForReply = false;
                }
                freePacket(p);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        if (!waitingForReply)
            break;
        if (Packet* p = nextPacket())
            held.push_back(p);
    }
    waitingForReply = false;
    replyStream = nullptr;
    return true;
}

void TransportPeer::executeProcedureCall(Packet* packet) {
    BitStream in(packet->data, packet->lengthBytes, false);
    std::uint8_t id = 0;
    std::uint32_t timestamp = 0;
    if (!in.Read(id))
        return;
    if (id == ID_TIMESTAMP) {
        if (!in.Read(timestamp) || !in.Read(id))
            return;
    }
    bool nameForm = false, waits = false, hasObject = false;
    std::uint32_t bits = 0;
    char name[maximumProcedureName + 1] = {};
    std::uint8_t position = ProcedureTable::notFound;
    if (!in.Read(nameForm))
        return;
    TextCompressor* tc = TextCompressor::Instance();
    if (nameForm) {
        if (!tc || !tc->DecodeText(name, int(sizeof name), in, 0))
            return;
        position = procedures.Find(name);
    } else if (!in.Read(position)) {
        return;
    }
    const ProcedureTable::Entry* entry = procedures.At(position);
    if (!entry)
        return;
    if (!in.Read(waits) || !in.Read(bits) || !in.Read(hasObject))
        return;
    NetworkObjectId objectId;
    if (hasObject && !objectId.Read(in))
        return;
    if (entry->isMember != hasObject)
        return;
    // The input can be no longer than what is left of the message.
    if (bits > std::uint32_t(in.GetUnreadBits()))
        return;

    if (nameForm && IsConnected(packet->sender)) {
        BitStream mapping;
        mapping.Write(std::uint8_t(ID_RPC_MAPPING));
        tc->EncodeText(entry->name.c_str(), 0, mapping, 0);
        mapping.Write(position);
        Send(mapping, HighPriority, Unreliable, 0, packet->sender, false);
    }

    std::unique_ptr<std::uint8_t[]> input;
    if (bits > 0) {
        input.reset(new std::uint8_t[(bits + 7) / 8]());
        if (!in.ExtractBits(input.get(), std::int32_t(bits), false))
            return;
    }
    BitStream replyOut;
    ProcedureParameters parameters;
    parameters.input = input.get();
    parameters.numberOfBitsOfData = bits;
    parameters.sender = packet->sender;
    parameters.recipient = this;
    parameters.remoteTimestamp = timestamp;
    parameters.functionName = entry->name.c_str();
    parameters.replyToSender = &replyOut;
    if (entry->isMember) {
        void* object = objectRegistry && objectId.localNumber != 0xFFFF ? objectRegistry->FindObject(objectId) : nullptr;
        if (object)
            entry->memberFunction(object, &parameters);
    } else {
        entry->function(&parameters);
    }
    if (waits) {
        BitStream answer;
        answer.Write(std::uint8_t(ID_RPC_REPLY));
        if (replyOut.GetWriteOffset() > 0)
            answer.WriteBytes(replyOut.GetData(), replyOut.GetByteLength());
        Send(answer, HighPriority, Reliable, 0, packet->sender, false);
    }
}

const char* TransportPeer::GetProcedureName(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress sender) {
    // One buffer per thread: the packet logger asks on the update thread
    // while the owner may ask on its own.
    thread_local std::string procedureNameBuffer;
    procedureNameBuffer = "[UNKNOWN]";
    if (!data)
        return procedureNameBuffer.c_str();
    BitStream in(data, (lengthBits + 7) / 8, false);
    std::uint8_t id = 0;
    if (!in.Read(id))
        return procedureNameBuffer.c_str();
    if (id == ID_TIMESTAMP) {
        in.SkipBits(40);
    }
    bool nameForm = false;
    if (!in.Read(nameForm))
        return procedureNameBuffer.c_str();
    if (nameForm) {
        char name[maximumProcedureName + 1] = {};
        TextCompressor* tc = TextCompressor::Instance();
        if (tc && tc->DecodeText(name, int(sizeof name), in, 0))
            procedureNameBuffer = name;
        return procedureNameBuffer.c_str();
    }
    std::uint8_t position = 0;
    if (!in.Read(position))
        return procedureNameBuffer.c_str();
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const ProcedureTable* table = &procedures;
    if (sender != UnassignedAddress) {
        const RemoteSlot* s = findSlotOwner(sender, true);
        table = s ? &s->procedureNames : nullptr;
    }
    if (table)
        if (const ProcedureTable::Entry* e = table->At(position))
            procedureNameBuffer = e->name;
    return procedureNameBuffer.c_str();
}

// ================================================================ connecting

bool TransportPeer::resolveHost(const char* host, std::string& dotted) const {
    if (host[0] == '0' || host[0] == '1' || host[0] == '2') {
        dotted = host;
        return true;
    }
    dotted = UdpSockets::ResolveHostName(host);
    return !dotted.empty();
}

bool TransportPeer::Connect(const char* host, std::uint16_t port, const char* password, int passwordLength,
                            unsigned socketIndex) {
    if (!host || stopFlag || socketIndex >= sockets.size())
        return false;
    std::string dotted;
    if (!resolveHost(host, dotted))
        return false;
    if ((dotted == "127.0.0.1" || dotted == "0.0.0.0") && port == ownAddress.port)
        return false;
    const std::uint32_t binary = win::inet_addr(dotted.c_str());
    if (binary == win::INADDR_NONE)
        return false;
    const PeerAddress address(binary, port);
    if (IsConnected(address))
        return false;
    auto c = std::make_unique<PendingConnect>();
    c->address = address;
    c->nextAttemptTime = ClockMs();
    c->attempts = 0;
    if (password && passwordLength > 0)
        c->password.assign(password, std::size_t(std::min(passwordLength, 255)));
    c->socketIndex = socketIndex;
    c->action = 1;
    pendingConnectQueue.Push(std::move(c));
    return true;
}

void TransportPeer::SetConnectionPassword(const char* data, int length) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);  // the update thread compares it
    if (!data || length <= 0) {
        incomingPasswordLength = 0;
        return;
    }
    length = std::min(length, 255);
    std::memcpy(incomingPassword, data, std::size_t(length));
    incomingPasswordLength = std::uint8_t(length);
}

void TransportPeer::GetConnectionPassword(char* buffer, int* length) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (!length)
        return;
    if (!buffer) {
        *length = incomingPasswordLength;
        return;
    }
    const int n = std::min(int(incomingPasswordLength), std::max(*length, 0));
    std::memcpy(buffer, incomingPassword, std::size_t(n));
    *length = n;
}

void TransportPeer::sendRawFromOwner(const char* host, std::uint16_t port, const std::uint8_t* data,
                                     std::uint32_t length, unsigned socketIndex) {
    if (!host || stopFlag || socketIndex >= sockets.size())
        return;
    std::string dotted;
    if (!resolveHost(host, dotted))
        return;
    const std::uint32_t binary = win::inet_addr(dotted.c_str());
    if (binary == win::INADDR_NONE)
        return;
    const PeerAddress to(binary, port);
    for (std::size_t at = 0; at < plugins.size(); ++at) if (PluginInterface* p = plugins[at])
        p->OnRawSend(data, length * 8, to);
    UdpSockets::SendTo(sockets[socketIndex], data, int(length), binary, port);
}

void TransportPeer::Ping(const char* host, std::uint16_t port, bool onlyIfAccepting, unsigned socketIndex) {
    std::uint8_t ping[5];
    ping[0] = onlyIfAccepting ? ID_PING_OPEN_CONNECTIONS : ID_PING;
    putU32(ping + 1, ClockMs());
    sendRawFromOwner(host, port, ping, 5, socketIndex);
}

void TransportPeer::Ping(PeerAddress address) {
    if (!slots || stopFlag)
        return;
    std::uint8_t ping[5];
    ping[0] = ID_INTERNAL_PING;
    putU32(ping + 1, ClockMs());
    queueSend(ping, 40, InternalPriority, Unreliable, 0, address, false, Idle);
}

bool TransportPeer::Advertise(const char* host, std::uint16_t port, const std::uint8_t* data, int length,
                              unsigned socketIndex) {
    if (stopFlag || !host)
        return false;
    std::vector<std::uint8_t> message(1, ID_ADVERTISE_SYSTEM);
    if (data && length > 0)
        message.insert(message.end(), data, data + length);
    else
        message.push_back(0);
    sendRawFromOwner(host, port, message.data(), std::uint32_t(message.size()), socketIndex);
    return true;
}

void TransportPeer::SendTtlProbe(const char* host, std::uint16_t port, unsigned socketIndex) {
    if (!host || stopFlag || socketIndex >= sockets.size())
        return;
    std::string dotted;
    if (!resolveHost(host, dotted))
        return;
    const std::uint8_t probe[2] = {0, 1};
    UdpSockets::SendWithTtl1(sockets[socketIndex], probe, 2, dotted.c_str(), port);
}

void TransportPeer::SetPingResponse(const std::uint8_t* data, std::uint32_t length) {
    std::lock_guard<std::mutex> hold(pingResponseLock);
    pingResponse.Reset();
    // The answer must fit one datagram with the 5 bytes of the pong.
    if (data && length > 0)
        pingResponse.WriteBytes(data, std::int32_t(std::min<std::uint32_t>(length, 399)));
}

// ================================================================ bans

void TransportPeer::Ban(const char* addressText, std::uint32_t milliseconds) {
    bans.Ban(addressText, milliseconds, ClockMs());
}
void TransportPeer::Unban(const char* addressText) { bans.Unban(addressText); }
void TransportPeer::ClearBans() { bans.Clear(); }
bool TransportPeer::IsBanned(const char* addressText) { return bans.IsBanned(addressText, ClockMs()); }

// ================================================================ queries

void TransportPeer::SetIncomingLimit(std::uint16_t limit) { maximumIncoming = limit; }
std::uint16_t TransportPeer::GetIncomingLimit() const { return maximumIncoming; }

std::uint16_t TransportPeer::CountActiveSlots() const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    std::uint16_t n = 0;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        if (slots[i].active)
            ++n;
    return n;
}

std::uint16_t TransportPeer::GetSlotCount() const { return maximumPeers; }

bool TransportPeer::ListConnections(PeerAddress* addresses, std::uint16_t* count) const {
    if (!count)
        return false;
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (!slots || stopFlag) {
        *count = 0;
        return false;
    }
    std::uint16_t found = 0;
    const std::uint16_t room = *count;
    for (std::uint16_t i = 0; i < maximumPeers; ++i) {
        if (!slots[i].active || slots[i].mode != Connected)
            continue;
        if (addresses && found < room)
            addresses[found] = slots[i].address;
        ++found;
    }
    *count = found;
    return true;
}

bool TransportPeer::IsConnected(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    return findSlotOwner(address, true) != nullptr;
}

int TransportPeer::GetIndexOf(PeerAddress address) const {
    if (address == UnassignedAddress)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, true);
    return s ? int(s - slots.get()) : -1;
}

PeerAddress TransportPeer::GetAddressAt(int index) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (!slots || index < 0 || index >= maximumPeers || slots[index].mode != Connected)
        return UnassignedAddress;
    return slots[index].address;
}

TransportPeer::ConnectMode TransportPeer::GetConnectMode(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, true);
    return s ? s->mode : Idle;
}

int TransportPeer::GetAveragePing(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, false);
    return s ? s->pings.Average() : -1;
}

int TransportPeer::GetLastPing(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, false);
    if (!s)
        return -1;
    return int(s->link.LastRoundTrip() / 1000);
}

int TransportPeer::GetLowestPing(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* s = findSlotOwner(address, false);
    return s ? int(s->pings.Lowest()) : -1;
}

void TransportPeer::SetKeepalivePing(bool on) { keepalivePing = on; }
void TransportPeer::AllowReplyFromOtherAddress(bool allow) { acceptReplyFromOtherAddress = allow; }

PeerAddress TransportPeer::GetLocalAddress(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (address == UnassignedAddress)
        return ownAddress;
    const RemoteSlot* s = findSlotOwner(address, true);
    if (!s || s->socketIndex >= sockets.size())
        return UnassignedAddress;
    PeerAddress local(0, 0);
    win::getsockname(sockets[s->socketIndex], &local.binaryAddress, &local.port);
    return local;
}

PeerAddress TransportPeer::GetPublicAddress(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    const RemoteSlot* lastInactive = nullptr;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i) {
        const RemoteSlot& s = slots[i];
        if (address != UnassignedAddress && s.address != address)
            continue;
        if (s.active)
            return s.ownExternalAddress;
        lastInactive = &s;
    }
    return lastInactive ? lastInactive->ownExternalAddress : UnassignedAddress;
}

void TransportPeer::SetConnectionTimeout(std::uint32_t milliseconds, PeerAddress address) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (RemoteSlot* s = const_cast<RemoteSlot*>(findSlotOwner(address, true)))
        s->link.SetTimeout(milliseconds);
}

bool TransportPeer::SetMtu(int size) {
    if (IsActive())
        return false;
    mtuDefault = std::max(512, std::min(size, 1492));
    return true;
}

int TransportPeer::GetMtu(PeerAddress address) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (address != UnassignedAddress)
        if (const RemoteSlot* s = findSlotOwner(address, true))
            return s->mtu;
    return mtuDefault;
}

unsigned TransportPeer::CountLocalAddresses() {
    char table[10][16] = {};
    UdpSockets::GetLocalAddresses(table);
    unsigned n = 0;
    for (auto& entry : table)
        if (entry[0] != '\0')
            ++n;
    return n;
}

const char* TransportPeer::GetLocalAddressText(unsigned index) {
    std::memset(localAddressTable, 0, sizeof localAddressTable);
    UdpSockets::GetLocalAddresses(localAddressTable);
    return localAddressTable[std::min(index, 9u)];
}

void TransportPeer::SetSplitProgressInterval(int interval) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    splitProgressInterval = interval;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        slots[i].link.SetSplitProgressInterval(std::uint32_t(std::max(interval, 0)));
}

void TransportPeer::SetUnreliableLifetime(std::uint32_t milliseconds) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    unreliableLifetimeMs = milliseconds;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        slots[i].link.SetUnreliableLifetime(milliseconds);
}

// ================================================================ plug-ins, router, simulator

void TransportPeer::AttachPlugin(PluginInterface* plugin) {
    {
        // The update thread walks the list during its pass, under this lock.
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        if (!plugin || std::find(plugins.begin(), plugins.end(), plugin) != plugins.end())
            return;
        plugins.push_back(plugin);
    }
    plugin->OnAttach(this);
}

void TransportPeer::DetachPlugin(PluginInterface* plugin) {
    if (!plugin)
        return;
    {
        std::lock_guard<std::recursive_mutex> hold(tableLock);
        if (std::find(plugins.begin(), plugins.end(), plugin) == plugins.end())
            return;
    }
    plugin->OnDetach(this);
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    auto at = std::find(plugins.begin(), plugins.end(), plugin);
    if (at != plugins.end()) {
        *at = plugins.back();
        plugins.pop_back();
    }
}

void TransportPeer::SetRouter(PeerRouter* r) { router = r; }
void TransportPeer::RemoveRouter(PeerRouter* r) {
    if (router == r)
        router = nullptr;
}

void TransportPeer::SimulateNetwork(double maximumSendBps, std::uint16_t minimumExtraPingMs,
                                    std::uint16_t extraPingVariance) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    simulatedMaximumBps = maximumSendBps;
    simulatedExtraPing = minimumExtraPingMs;
    simulatedPingVariance = extraPingVariance;
    for (std::uint16_t i = 0; slots && i < maximumPeers; ++i)
        slots[i].link.SimulateNetwork(maximumSendBps, minimumExtraPingMs, extraPingVariance);
}

void TransportPeer::SetSendRateLimit(std::uint32_t bitsPerSecond) { bandwidthLimit = bitsPerSecond; }

bool TransportPeer::IsNetworkSimulated() const {
    return simulatedMaximumBps > 0 || simulatedExtraPing != 0 || simulatedPingVariance != 0;
}

const PeerStatistics* TransportPeer::GetStatistics(PeerAddress address) {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (address == UnassignedAddress) {
        if (!slots)
            return &statisticsSnapshot;
        bool first = true;
        PeerStatistics sum;
        for (std::uint16_t i = 0; i < maximumPeers; ++i) {
            if (!slots[i].active)
                continue;
            const PeerStatistics s = slots[i].link.GetStatistics();
            if (first) {
                sum = s;
                first = false;
                continue;
            }
            // Every counter word is summed; the rate, start time and
            // bandwidth flag stay those of the first active connection.
            for (int p = 0; p < 4; ++p) {
                sum.messagesWaiting[p] += s.messagesWaiting[p];
                sum.messagesSent[p] += s.messagesSent[p];
                sum.dataBitsSent[p] += s.dataBitsSent[p];
                sum.totalBitsSentPerPriority[p] += s.totalBitsSentPerPriority[p];
            }
            sum.acknowledgementsOwed += s.acknowledgementsOwed;
            sum.acknowledgementRangesPending += s.acknowledgementRangesPending;
            sum.acknowledgementBitsSent += s.acknowledgementBitsSent;
            sum.messagesResent += s.messagesResent;
            sum.messagesResentAgain += s.messagesResentAgain;
            sum.dataBitsResent += s.dataBitsResent;
            sum.totalBitsResent += s.totalBitsResent;
            sum.messagesAwaitingAcknowledgement += s.messagesAwaitingAcknowledgement;
            sum.unsplitMessagesSent += s.unsplitMessagesSent;
            sum.splitMessagesSent += s.splitMessagesSent;
            sum.splitFragmentsMade += s.splitFragmentsMade;
            sum.datagramsSent += s.datagramsSent;
            sum.encryptionBitsAdded += s.encryptionBitsAdded;
            sum.totalBitsSent += s.totalBitsSent;
            sum.sequencedDroppedAsOld += s.sequencedDroppedAsOld;
            sum.sequencedDelivered += s.sequencedDelivered;
            sum.orderedHeldBack += s.orderedHeldBack;
            sum.orderedDeliveredInOrder += s.orderedDeliveredInOrder;
            sum.datagramsReceived += s.datagramsReceived;
            sum.undecryptableDatagrams += s.undecryptableDatagrams;
            sum.bitsReceived += s.bitsReceived;
            sum.undecryptableBits += s.undecryptableBits;
            sum.duplicateAcknowledgements += s.duplicateAcknowledgements;
            sum.messagesReceived += s.messagesReceived;
            sum.duplicateMessagesReceived += s.duplicateMessagesReceived;
            sum.splitFragmentsWaiting += s.splitFragmentsWaiting;
            sum.outputQueueMessages += s.outputQueueMessages;
        }
        if (!first)
            statisticsSnapshot = sum;
        return &statisticsSnapshot;
    }
    if (!slots || stopFlag)
        return nullptr;
    RemoteSlot* s = const_cast<RemoteSlot*>(findSlotOwner(address, true));
    if (!s)
        return nullptr;
    statisticsSnapshot = s->link.GetStatistics();
    return &statisticsSnapshot;
}

// ================================================================ compression

void TransportPeer::SetByteCounting(bool on) { byteCounting = on; }

bool TransportPeer::GetByteCounts(std::uint32_t (&counters)[256]) const {
    if (IsActive() || !byteCounting)
        return false;
    std::memcpy(counters, frequencyTable, sizeof frequencyTable);
    return true;
}

bool TransportPeer::BuildCompressionTree(const std::uint32_t (&counters)[256], bool inputLayer) {
    if (IsActive())
        return false;
    auto tree = std::make_unique<HuffmanTree>();
    tree->BuildFromFrequencies(counters);
    (inputLayer ? inputTree : outputTree) = std::move(tree);
    return true;
}

bool TransportPeer::DropCompressionTree(bool inputLayer) {
    if (IsActive())
        return false;
    (inputLayer ? inputTree : outputTree).reset();
    return true;
}

float TransportPeer::GetSendCompressionRatio() const {
    return rawBytesSent == 0 ? 0.0f : float(compressedBytesSent) / float(rawBytesSent);
}

float TransportPeer::GetReceiveExpansionRatio() const {
    return compressedBytesReceived == 0 ? 0.0f : float(decompressedBytesReceived) / float(compressedBytesReceived);
}

// ================================================================ security

bool TransportPeer::EnableSecurity(const std::uint32_t* publicExponent, const std::uint8_t* publicModulus,
                                   const std::uint8_t* privateP, const std::uint8_t* privateQ) {
    if (IsActive())
        return false;
    TransportRandom& random = TransportRandom::Process();
    random.Seed(ClockMs());
    randomNumberExpiry = 0;
    refreshRandomNumber(ClockMs());
    securityOn = true;
    if (!privateP && !privateQ && !publicExponent) {
        if (!publicModulus) {
            generatedKeys = true;
            key = std::make_unique<RsaKey>();
            key->Generate(random);
        } else {
            generatedKeys = false;
        }
        return true;
    }
    if (publicExponent && publicModulus) {
        expectedExponent = *publicExponent;
        std::memcpy(expectedModulus, publicModulus, 32);
    }
    if (privateP && privateQ) {
        key = std::make_unique<RsaKey>();
        if (!key->SetPrimes(privateP, privateQ)) {
            key.reset();
            securityOn = false;
            return false;
        }
    }
    generatedKeys = false;
    return true;
}

void TransportPeer::DisableSecurity() {
    if (!IsActive())
        securityOn = false;
}

}  // namespace VNT
