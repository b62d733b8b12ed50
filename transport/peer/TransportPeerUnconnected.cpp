// Datagrams outside a connection: the datagram handler that sees every
// datagram first (bans, open requests and replies, offline pings, pongs and
// advertisements) and the owner's raw sends (offline ping, advertisement,
// time-to-live probe), with the ban list they consult.
#include "transport/peer/TransportPeer.h"

#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"
#include "transport/peer/WireFields.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/PluginInterface.h"

#include <algorithm>
#include <cstring>

namespace VNT {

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

bool TransportPeer::resolveHost(const char* host, std::string& dotted) const {
    if (host[0] == '0' || host[0] == '1' || host[0] == '2') {
        dotted = host;
        return true;
    }
    dotted = UdpSockets::ResolveHostName(host);
    return !dotted.empty();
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
    wire::putU32(ping + 1, ClockMs());
    sendRawFromOwner(host, port, ping, 5, socketIndex);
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

}  // namespace VNT
