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

// The rules for datagrams outside a connection, checked before anything
// else reads them. A rule applies to a datagram whose first byte is its id
// and whose length lies within its bounds (bytes); for any sender, for
// senders without a slot, or for senders whose datagram link refused the
// datagram (late raw control datagrams, which are ignored instead of being
// reported as modified).
const TransportPeer::UnconnectedRule TransportPeer::unconnectedRules[] = {
    {ID_OPEN_CONNECTION_REPLY, 1, 2, AnySender, &TransportPeer::onOpenConnectionReply},
    {ID_CONNECTION_ATTEMPT_FAILED, 1, 2, AnySender, &TransportPeer::onConnectRefused},
    {ID_ALREADY_CONNECTED, 1, 2, AnySender, &TransportPeer::onConnectRefused},
    {ID_NO_FREE_INCOMING_CONNECTIONS, 1, 2, AnySender, &TransportPeer::onConnectRefused},
    {ID_CONNECTION_BANNED, 1, 2, AnySender, &TransportPeer::onConnectRefused},
    {ID_OPEN_CONNECTION_REQUEST, 2, 2, AnySender, &TransportPeer::onOpenConnectionRequest},
    {ID_PING, offlinePingBytes, offlinePingBytes, SenderWithoutSlot, &TransportPeer::onOfflinePing},
    {ID_PING_OPEN_CONNECTIONS, offlinePingBytes, offlinePingBytes, SenderWithoutSlot, &TransportPeer::onOfflinePing},
    {ID_PONG, offlinePingBytes, offlinePingBytes + maximumPingResponse, SenderWithoutSlot, &TransportPeer::passToOwner},
    {ID_ADVERTISE_SYSTEM, 2, 401, SenderWithoutSlot, &TransportPeer::passToOwner},
    {ID_CONNECTION_BANNED, 1, 2, LateFromConnected, nullptr},
    {ID_OPEN_CONNECTION_REQUEST, 1, 2, LateFromConnected, nullptr},
    {ID_OPEN_CONNECTION_REPLY, 1, 2, LateFromConnected, nullptr},
    {ID_CONNECTION_ATTEMPT_FAILED, 1, 2, LateFromConnected, nullptr},
    {ID_ALREADY_CONNECTED, 1, 2, LateFromConnected, nullptr},
    {ID_PING, offlinePingBytes, UdpSockets::maximumDatagramBytes, LateFromConnected, nullptr},
    {ID_PING_OPEN_CONNECTIONS, offlinePingBytes, UdpSockets::maximumDatagramBytes, LateFromConnected, nullptr},
    {ID_PONG, offlinePingBytes, UdpSockets::maximumDatagramBytes, LateFromConnected, nullptr},
    {ID_ADVERTISE_SYSTEM, 1, 399, LateFromConnected, nullptr},
};

// Rules are tried in table order and the first match wins, with both length bounds inclusive.
// Reading data[0] needs at least one byte, which HandleDatagram has made sure of. A 1-byte
// ID_OPEN_CONNECTION_REQUEST, for instance, fails the AnySender rule, which wants exactly 2 bytes,
// but still matches the LateFromConnected one.
const TransportPeer::UnconnectedRule* TransportPeer::findRule(const RawDatagram& d, RuleScope scope) {
    for (const UnconnectedRule& rule : unconnectedRules)
        if (rule.scope == scope && rule.id == d.data[0] && d.length >= rule.minimumLength &&
            d.length <= rule.maximumLength)
            return &rule;
    return nullptr;
}

// Sorts one datagram by a fixed order of tests: receive share, bans, AnySender rules, the sender's
// slot, the size limit, and last the rules for senders without a slot. The order matters: a banned
// sender must not reach a handler that could claim a slot, and handshake datagrams must be seen
// before a slot's link tries to read them.
void TransportPeer::HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t binaryAddress,
                                   std::uint16_t port, std::uint32_t socketIndex) {
    if (!data || length == 0)
        return;
    const RawDatagram d{data, length, PeerAddress(binaryAddress, port), socketIndex};
    // A connection past its share of this pass costs no more than the read.
    RemoteSlot* connection = findSlotNetwork(d.sender);
    // The counter goes up even while the budget does not apply, because the increment is tested
    // before the flag. RunUpdate sets it back to zero at the start of a pass. With a share of 100,
    // datagrams 1 to 100 go on and the 101st is dropped.
    if (connection && ++connection->datagramsThisPass > datagramsPerConnectionPerPass && receiveBudgetApplies)
        return;
    const std::string senderText = d.sender.ToString(false);

    // Two ban lists are asked: one keyed by the sender's text form, the other by the exact address
    // and port that banEndpoint recorded. Either one is enough to refuse the datagram, and the
    // sender is told so.
    if (bans.IsBanned(senderText.c_str(), ClockMs()) || isEndpointBanned(d.sender)) {
        notifyRawReceive(d);
        sendControl(socketIndex, ID_CONNECTION_BANNED, d.sender);
        return;
    }
    // A handler that returns false has not used the datagram up, so it goes on to the slot below.
    // onOpenConnectionRequest does this for a sender that already holds a slot it opened itself.
    if (const UnconnectedRule* rule = findRule(d, AnySender))
        if ((this->*rule->handler)(d))
            return;

    if (RemoteSlot* s = findSlotNetwork(d.sender)) {
        // The key agreed in the handshake takes effect once a datagram of whole 16-byte blocks
        // arrives. A 48-byte datagram switches the link over, while a repeated 2-byte open request
        // does not, so late plain handshake datagrams leave the link without the key.
        if (s->mode == KeyOnNextBlock && length % 16 == 0 && s->connectionKeySet)
            s->link.SetKey(s->connectionKey);
        // The late rules are consulted only after the link has refused the datagram. A match there
        // means a leftover control datagram, which is swallowed; otherwise the owner gets
        // ID_MODIFIED_PACKET with the slot's index.
        if (!s->link.HandleDatagram(data, length, d.sender, plugins, ClockUs()) && !findRule(d, LateFromConnected)) {
            const std::uint8_t modified = ID_MODIFIED_PACKET;
            queueOwnerPacket(&modified, 1, d.sender, std::uint16_t(s - slots.get()));
        }
        // This may drop the very slot it is given when the peer holds too much, so the slot must
        // not be used afterwards.
        noteHeldBytes(*s);
        return;
    }

    notifyRawReceive(d);
    // The size test comes before the remaining rules, so an oversized datagram from a sender
    // without a slot is never handed to the owner, whatever its first byte says.
    if (length > maximumUnconnectedDatagram) {
        // Only this port: others behind the same address (a shared router,
        // or a forged sender) keep their connections.
        banEndpoint(d.sender, oversizedBanMs);
        return;
    }
    // SenderWithoutSlot rules have a handler, unlike the LateFromConnected ones, so the call needs
    // no null test. A datagram that matches no rule is discarded without an answer.
    if (const UnconnectedRule* rule = findRule(d, SenderWithoutSlot))
        (this->*rule->handler)(d);
}

// Plugins are given the length in bits, hence the multiplication by 8.
void TransportPeer::notifyRawReceive(const RawDatagram& d) {
    forEachPlugin([&](PluginInterface* p) { p->OnRawReceive(d.data, d.length * 8, d.sender); });
}

// Control datagrams are the id and a zero byte. The length of 2 matters: the receiving rule for an
// open request takes exactly 2 bytes, and those for the replies take at most 2.
void TransportPeer::sendControl(std::uint32_t socketIndex, std::uint8_t id, PeerAddress to) {
    const std::uint8_t control[2] = {id, 0};
    sendRaw(socketIndex, control, 2, to);
}

// Turns a pending attempt into a slot and sends the connection request on it. A reply from an
// address with no pending attempt changes nothing but is still used up, so unsolicited replies
// cannot create slots.
bool TransportPeer::onOpenConnectionReply(const RawDatagram& d) {
    notifyRawReceive(d);
    for (std::size_t i = 0; i < pendingConnects.size();) {
        if (pendingConnects[i]->address != d.sender) {
            ++i;
            continue;
        }
        // Ownership is taken before the entry is erased, because the password is still needed
        // below. The index stays put, since the next entry has moved into this position.
        std::unique_ptr<PendingConnect> c = std::move(pendingConnects[i]);
        pendingConnects.erase(pendingConnects.begin() + std::ptrdiff_t(i));
        // A slot may exist already when both sides connect to each other at once; it is then
        // reused rather than claimed twice for one address.
        RemoteSlot* s = findSlotNetwork(d.sender);
        if (!s)
            s = claimSlot(d.sender, Unverified, d.socketIndex);
        if (!s) {
            // Every slot of this peer is taken: the attempt ends here, and
            // the owner hears so rather than waiting for an answer.
            const std::uint8_t id = ID_CONNECTION_ATTEMPT_FAILED;
            // The index 0xFFFF tells that the packet belongs to no slot.
            queueOwnerPacket(&id, 1, d.sender, 0xFFFF);
        } else {
            s->mode = ConnectRequested;
            // claimSlot leaves this false. Setting it keeps the slot out of the incoming counts
            // and stops claimIncomingSlot from giving it up for another system.
            s->selfInitiated = true;
            // The request is the id followed directly by the password bytes, so a 5-byte password
            // makes a 6-byte message.
            std::vector<std::uint8_t> request(1 + c->password.size());
            request[0] = ID_CONNECTION_REQUEST;
            std::memcpy(request.data() + 1, c->password.data(), c->password.size());
            sendImmediate(*s, request.data(), std::uint32_t(request.size()), InternalPriority, Reliable, 0);
        }
    }
    return true;
}

// Ends the attempts to this address whose action is 1. Attempts with another action stay and run
// until processPendingConnects gives them up.
bool TransportPeer::onConnectRefused(const RawDatagram& d) {
    bool removed = false;
    for (std::size_t i = 0; i < pendingConnects.size();) {
        if (pendingConnects[i]->address == d.sender && pendingConnects[i]->action == 1) {
            pendingConnects.erase(pendingConnects.begin() + std::ptrdiff_t(i));
            removed = true;
        } else {
            ++i;
        }
    }
    // The owner gets one packet however many entries were removed, and none when nothing was
    // pending, so a stray refusal goes unreported. Only the id byte is passed on.
    if (removed)
        queueOwnerPacket(d.data, 1, d.sender, 0xFFFF);
    return true;
}

bool TransportPeer::onOpenConnectionRequest(const RawDatagram& d) {
    notifyRawReceive(d);
    RemoteSlot* s = findSlotNetwork(d.sender);
    // The sender already holds a slot it opened. A connected or closing one is answered with
    // ID_ALREADY_CONNECTED, and an unverified one gets the reply again; in the other modes nothing
    // is sent.
    if (s && !s->selfInitiated) {
        if (s->mode == CloseAsap || s->mode == CloseAsapSilently || s->mode == Connected)
            sendControl(d.socketIndex, ID_ALREADY_CONNECTED, d.sender);
        else if (s->mode == Unverified)
            sendControl(d.socketIndex, ID_OPEN_CONNECTION_REPLY, d.sender);  // the first reply was lost
        return false;  // goes on to the slot's link, which ignores a short request
    }
    // An existing slot this peer initiated: both sides connect at once.
    const bool room = s || claimIncomingSlot(d.sender, d.socketIndex);
    // When a slot exists already, claimIncomingSlot is not called and the answer is positive.
    // Otherwise the answer depends on whether a slot could be claimed, if need be by giving up an
    // older unconfirmed one.
    sendControl(d.socketIndex, room ? ID_OPEN_CONNECTION_REPLY : ID_NO_FREE_INCOMING_CONNECTIONS, d.sender);
    return true;
}

bool TransportPeer::onOfflinePing(const RawDatagram& d) {
    // ID_PING_OPEN_CONNECTIONS goes unanswered while the incoming connections are at their limit;
    // a plain ID_PING is answered regardless.
    if (d.data[0] == ID_PING_OPEN_CONNECTIONS && countIncomingConnections() >= maximumIncoming)
        return true;
    std::vector<std::uint8_t> pong(offlinePingBytes);
    pong[0] = ID_PONG;
    // Bytes 1 to 4 hold the sender's clock as Ping wrote it. They are returned untouched, so the
    // sender can subtract them from its own clock to get the round trip.
    std::memcpy(pong.data() + 1, d.data + 1, 4);
    {
        // SetPingResponse replaces the response under the same lock. The scope ends before the
        // send, so the lock is not held during network output.
        std::lock_guard<std::mutex> hold(pingResponseLock);
        const std::uint32_t n = std::uint32_t(pingResponse.GetByteLength());
        pong.insert(pong.end(), pingResponse.GetData(), pingResponse.GetData() + n);
    }
    sendRaw(d.socketIndex, pong.data(), std::uint32_t(pong.size()), d.sender);
    return true;
}

bool TransportPeer::passToOwner(const RawDatagram& d) {
    queueOwnerPacket(d.data, d.length, d.sender, 0xFFFF);
    return true;
}

// Text starting with 0, 1 or 2 is taken as a dotted address and copied without a lookup, as with
// 192.168.0.5. Other text goes to the resolver, whose empty result means failure. The host must
// not be null; both callers check that first.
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
    // Text that is not a valid address ends here without a send, and the caller is not told.
    if (binary != win::INADDR_NONE)
        sendRaw(socketIndex, data, length, PeerAddress(binary, port));
}

void TransportPeer::Ping(const char* host, std::uint16_t port, bool onlyIfAccepting, unsigned socketIndex) {
    std::uint8_t ping[offlinePingBytes];
    ping[0] = onlyIfAccepting ? ID_PING_OPEN_CONNECTIONS : ID_PING;
    wire::putU32(ping + 1, ClockMs());
    sendRawFromOwner(host, port, ping, offlinePingBytes, socketIndex);
}

// True means the request was taken up, not that a datagram left: a failed lookup or a bad socket
// index ends quietly in sendRawFromOwner.
bool TransportPeer::Advertise(const char* host, std::uint16_t port, const std::uint8_t* data, int length,
                              unsigned socketIndex) {
    if (stopFlag || !host)
        return false;
    // Without data the advertisement carries one 0 byte.
    const bool hasData = data && length > 0;
    // Three data bytes make a 4-byte message. Without data it is 2 bytes long, the least that the
    // receiving rule for ID_ADVERTISE_SYSTEM accepts; that rule ends at 401 bytes, the id
    // included.
    std::vector<std::uint8_t> message(1 + (hasData ? std::size_t(length) : 1u), 0);
    message[0] = ID_ADVERTISE_SYSTEM;
    if (hasData)
        std::memcpy(message.data() + 1, data, std::size_t(length));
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
    // This bypasses sendRaw, so plugins do not see the probe through OnRawSend. With a time to
    // live of 1, the first router on the way discards it.
    UdpSockets::SendWithTtl1(sockets[socketIndex], probe, 2, dotted.c_str(), port);
}

void TransportPeer::SetPingResponse(const std::uint8_t* data, std::uint32_t length) {
    std::lock_guard<std::mutex> hold(pingResponseLock);
    // Clearing comes first, so null data or a zero length leaves an empty response and pongs carry
    // just their fixed part.
    pingResponse.Reset();
    // The answer must fit the longest pong an offline sender accepts.
    if (data && length > 0)
        pingResponse.WriteBytes(data, std::int32_t(std::min<std::uint32_t>(length, maximumPingResponse)));
}

// ================================================================ bans

void TransportPeer::banEndpoint(PeerAddress sender, std::uint32_t milliseconds) {
    // Keeps at most one entry per address and port: a repeated ban overwrites the expiry, even
    // with an earlier one. isEndpointBanned relies on this when it lets the first match decide.
    const std::uint32_t now = ClockMs();
    const std::uint32_t expiry = now + milliseconds;
    for (EndpointBan& b : endpointBans)
        if (b.sender == sender) {
            b.expiry = expiry;
            return;
        }
    // Expired bans go first, so a live ban is given up only if the list is full of live ones.
    endpointBans.erase(std::remove_if(endpointBans.begin(), endpointBans.end(),
                                      [&](const EndpointBan& b) { return !LaterMs(b.expiry, now); }),
                       endpointBans.end());
    // Bounded: a full list gives up the ban that would end first.
    if (endpointBans.size() >= maximumEndpointBans)
        endpointBans.erase(
            std::min_element(endpointBans.begin(), endpointBans.end(), [&](const EndpointBan& a, const EndpointBan& b) {
                // Comparing the time left rather than the raw expiry keeps the order right when
                // the 32-bit clock wraps. With now at 0xFFFFFF00 and an expiry of 0x00000100, the
                // difference is 512 ms, although the expiry is the smaller number.
                return a.expiry - now < b.expiry - now;
            }));
    endpointBans.push_back(EndpointBan{sender, expiry});
}

bool TransportPeer::isEndpointBanned(PeerAddress sender) {
    for (std::size_t i = 0; i < endpointBans.size(); ++i) {
        if (endpointBans[i].sender != sender)
            continue;
        if (LaterMs(endpointBans[i].expiry, ClockMs()))
            return true;
        // An expired entry is removed when its sender is next looked up, so no timer is needed.
        endpointBans.erase(endpointBans.begin() + std::ptrdiff_t(i));
        return false;
    }
    return false;
}

// The text must match what HandleDatagram produces with ToString(false), since that is the form
// looked up for arriving datagrams.
void TransportPeer::Ban(const char* addressText, std::uint32_t milliseconds) {
    bans.Ban(addressText, milliseconds, ClockMs());
}
void TransportPeer::Unban(const char* addressText) { bans.Unban(addressText); }
void TransportPeer::ClearBans() { bans.Clear(); }
bool TransportPeer::IsBanned(const char* addressText) { return bans.IsBanned(addressText, ClockMs()); }

}  // namespace VNT
