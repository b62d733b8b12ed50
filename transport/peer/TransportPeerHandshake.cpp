// Opening, securing and keeping a connection: connect requests, the
// connected-message handler with the connection request and the secure
// handshake, connected pings and pongs, passwords and security settings.
#include "transport/peer/TransportPeer.h"

#include "transport/compression/TextCompressor.h"
#include "transport/crypto/CSHA1.h"
#include "transport/crypto/TransportRandom.h"
#include "transport/net/TransportClock.h"
#include "transport/peer/RsaKey.h"
#include "transport/peer/WireFields.h"
#include "transport/plugins/MessageIds.h"

#include <algorithm>
#include <cstring>

namespace VNT {

// ================================================================ connected messages

void TransportPeer::handleConnectedMessage(RemoteSlot& slot, std::unique_ptr<std::uint8_t[]> data,
                                           std::uint32_t lengthBits) {
    // A partly filled last byte counts as a whole one: 56 bits give 7 bytes, 57 give 8. The exact
    // length tests below work on this value.
    const std::uint32_t length = (lengthBits + 7) / 8;
    const std::uint8_t* d = data.get();
    const std::uint8_t id = d[0];
    // Pointer subtraction gives the table index, so slot must be an element of slots and not a
    // copy.
    const std::uint16_t index = std::uint16_t(&slot - slots.get());

    // An unverified sender may say one thing only, a connection request. Any other id drops the
    // connection and bans the address for as long as the link's timeout.
    if (slot.mode == Unverified) {
        if (id == ID_CONNECTION_REQUEST) {
            handleConnectionRequest(slot, d, length);
        } else {
            // Both values are read out before dropConnection, so the ban does not depend on what
            // the drop leaves in the slot.
            const std::uint32_t timeout = slot.link.GetTimeout();
            const PeerAddress a = slot.address;
            dropConnection(a, false, true, 0);
            banEndpoint(a, timeout);
        }
        return;
    }
    switch (id) {
    case ID_CONNECTION_REQUEST:
        // This peer has asked the other for a connection and gets a request from it in turn. In
        // other modes a repeated request is ignored, so it cannot restart the handshake of a
        // verified slot.
        if (slot.mode == ConnectRequested)
            handleConnectionRequest(slot, d, length);
        return;
    case ID_NEW_INCOMING_CONNECTION:
        // The 7 bytes are the id, a 4-byte address and a 2-byte port. The message completes the
        // accepting side's handshake; the last alternative lets a peer that is connected to itself
        // through.
        if (length == 7 &&
            (slot.mode == AcceptingRequest || slot.mode == KeyOnNextBlock || slot.address == ownAddress)) {
            slot.mode = Connected;
            sendConnectedPing(slot, Unreliable);
            slot.ownExternalAddress = PeerAddress(wire::getAddress(d + 1), wire::getU16(d + 5));
            // Ownership of the buffer moves to the queue here, so everything needed from d must
            // have been read above.
            queueOwnerPacket(std::move(data), lengthBits, slot.address, index);
        }
        return;
    case ID_CONNECTED_PONG:
        if (length == 9)
            handlePong(slot, d);
        return;
    case ID_INTERNAL_PING:
        if (length == 5) {
            // The pong returns the sender's own time unchanged, followed by this peer's clock: 1 +
            // 4 + 4 = 9 bytes, the length the pong case demands.
            std::uint8_t pong[9];
            pong[0] = ID_CONNECTED_PONG;
            std::memcpy(pong + 1, d + 1, 4);
            wire::putU32(pong + 5, ClockMs());
            sendImmediate(slot, pong, 9, InternalPriority, Unreliable, 0);
        }
        return;
    // The slot is not freed here; the mode change leaves the closing for later.
    case ID_DISCONNECTION_NOTIFICATION: slot.mode = CloseWhenAcked; return;
    // The other peer tells which one-byte position its table gives a name. CallRemote looks the
    // name up in procedureNames and from then on sends the position instead of the text.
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
        // 57 bytes: id, 20-byte cookie, 4-byte exponent and 32-byte modulus. The handler reads at
        // these fixed offsets without testing the length again.
        if (length == 57)
            handleSecuredResponse(slot, d);
        return;
    case ID_SECURED_CONNECTION_CONFIRMATION:
        // 53 bytes: id, the 20-byte cookie sent back and a 32-byte encrypted block.
        if (length == 53)
            handleSecuredConfirmation(slot, d);
        return;
    case ID_DETECT_LOST_CONNECTIONS: return;
    case ID_CONNECTION_REQUEST_ACCEPTED: {
        // A wrong length leaves the switch and falls to the ID_RPC test at the end, without
        // touching the slot.
        if (length != 9)
            break;
        const ConnectMode before = slot.mode;
        // An acceptance that answers no request of this slot is turned down with a notice, unless
        // replies from another address are allowed. The notice is queued before the mode changes
        // to closing.
        if (before != AcceptingRequest && before != ConnectRequested && !acceptReplyFromOtherAddress) {
            const std::uint8_t notice = ID_DISCONNECTION_NOTIFICATION;
            sendImmediate(slot, &notice, 1, LowPriority, ReliableOrdered, 0);
            slot.mode = CloseAsap;
            return;
        }
        // Bytes 7 and 8, the slot index at the other end, are not read here; the owner gets them
        // with the packet.
        slot.ownExternalAddress = PeerAddress(wire::getAddress(d + 1), wire::getU16(d + 5));
        slot.mode = Connected;
        // The key from handleSecuredResponse takes effect now, before the answer below is sent;
        // the accepting side waits for it in KeyOnNextBlock. Without a secure handshake the link
        // gets a null key.
        if (before != AcceptingRequest)
            slot.link.SetKey(slot.connectionKeySet ? slot.connectionKey : nullptr);
        queueOwnerPacket(d, 9, slot.address, index);
        std::uint8_t answer[7];
        answer[0] = ID_NEW_INCOMING_CONNECTION;
        wire::putAddress(answer + 1, slot.address.binaryAddress);
        wire::putU16(answer + 5, slot.address.port);
        sendImmediate(slot, answer, 7, InternalPriority, Reliable, 0);
        if (before != AcceptingRequest)
            sendConnectedPing(slot, Unreliable);
        return;
    }
    default: break;
    }
    // Ids from ID_RPC upwards belong to the owner. Lower ids without a case above are dropped.
    if (id >= ID_RPC)
        queueOwnerPacket(std::move(data), lengthBits, slot.address, index);
}

void TransportPeer::handleConnectionRequest(RemoteSlot& slot, const std::uint8_t* data, std::uint32_t length) {
    // Room in the table, and within this address's share of it and its
    // range's: one address, or many of one range, that keep many
    // connections open cannot take every slot.
    const std::uint16_t perRange = std::max<std::uint16_t>(defaultConnectionsPerRange, maximumPerAddress);
    // perRange is at least maximumPerAddress, so raising the limit for one address is not undercut
    // by the limit for its range.
    const bool room = countIncomingConnections() < maximumIncoming &&
                      countIncomingConnectionsFrom(slot.address.binaryAddress) < maximumPerAddress &&
                      countIncomingConnectionsFromRange(slot.address.binaryAddress) < perRange;
    // The length is compared first, which keeps memcmp within the message. With no password set,
    // only a request of exactly one byte, the id alone, passes.
    const bool passwordRight = length == std::uint32_t(incomingPasswordLength) + 1u &&
                               std::memcmp(data + 1, incomingPassword, incomingPasswordLength) == 0;
    if (room && passwordRight) {
        slot.mode = AcceptingRequest;
        // With a key in use the acceptance is held back. The requester first gets the cookie and
        // public key, and sendRequestAccepted runs once its confirmation has been checked.
        if (securityOn && key) {
            refreshRandomNumber(ClockMs());
            std::uint8_t answer[57];
            answer[0] = ID_SECURED_CONNECTION_RESPONSE;
            computeCookie(slot.address, randomNumber, answer + 1);
            wire::putU32(answer + 21, key->PublicExponent());
            key->GetModulus(answer + 25);
            sendImmediate(slot, answer, 57, InternalPriority, Unreliable, 0);
        } else {
            sendRequestAccepted(slot);
        }
        return;
    }
    // A full table outranks a wrong password: when both apply, the requester hears only that there
    // is no room.
    const std::uint8_t refusal = room ? ID_INVALID_PASSWORD : ID_NO_FREE_INCOMING_CONNECTIONS;
    sendImmediate(slot, &refusal, 1, InternalPriority, Reliable, 0);
    slot.mode = CloseAsapSilently;
}

// Replaces the number behind the cookies once its 10 seconds are over, keeping the one before it.
// A cookie handed out just before a change therefore still matches in handleSecuredConfirmation.
// An expiry of 0 means that a number must be drawn now.
void TransportPeer::refreshRandomNumber(std::uint32_t nowMs) {
    if (randomNumberExpiry != 0 && LaterMs(randomNumberExpiry, nowMs))
        return;
    std::memcpy(previousRandomNumber, randomNumber, sizeof randomNumber);
    TransportRandom& random = TransportRandom::Process();
    for (int i = 0; i < 20; i += 4)
        wire::putU32(randomNumber + i, random.Next());
    randomNumberExpiry = nowMs + 10000;
    // The sum can wrap to 0, which is reserved for "not drawn": a clock of 4294957296 plus 10000
    // does so. The expiry is then moved to 1.
    if (randomNumberExpiry == 0)
        randomNumberExpiry = 1;
}

// The cookie is the SHA-1 digest of 4 address bytes, 2 port bytes and the 20-byte number, 26 in
// all. It can be computed again from the sender's address when the confirmation arrives, so it is
// not stored in the slot.
void TransportPeer::computeCookie(PeerAddress requester, const std::uint8_t* number, std::uint8_t* cookie) const {
    std::uint8_t input[26];
    wire::putAddress(input, requester.binaryAddress);
    wire::putU16(input + 4, requester.port);
    std::memcpy(input + 6, number, 20);
    CSHA1 sha;
    sha.Update(input, 26);
    sha.Final();
    std::memcpy(cookie, sha.Digest(), 20);
}

// The requester's half of the key exchange. It sends the cookie back with a random message
// encrypted under the server's public key, and both ends derive the same connection key from the
// two.
void TransportPeer::handleSecuredResponse(RemoteSlot& slot, const std::uint8_t* d) {
    if (slot.mode != ConnectRequested)
        return;
    const std::uint32_t exponent = wire::getU32(d + 21);
    const std::uint8_t* modulus = d + 25;
    // The offered key is compared with the one given to EnableSecurity. On a mismatch the owner is
    // told and the slot closes without a notice to the server.
    if (securityOn && !generatedKeys &&
        (exponent != expectedExponent || std::memcmp(modulus, expectedModulus, 32) != 0)) {
        const std::uint8_t id = ID_RSA_PUBLIC_KEY_MISMATCH;
        queueOwnerPacket(&id, 1, slot.address, std::uint16_t(&slot - slots.get()));
        slot.mode = CloseAsapSilently;
        return;
    }
    // The first 20 bytes are random and the other 12 stay zero, filling the 32-byte block that the
    // public operation takes.
    std::uint8_t message[32] = {};
    TransportRandom& random = TransportRandom::Process();
    for (int i = 0; i < 20; i += 4)
        wire::putU32(message + i, random.Next());
    std::uint8_t answer[53];
    answer[0] = ID_SECURED_CONNECTION_CONFIRMATION;
    std::memcpy(answer + 1, d + 1, 20);
    RsaKey::PublicOperation(message, exponent, modulus, answer + 21);
    // The key is the first 16 bytes of cookie and message combined by exclusive or, for example
    // 0x5A with 0x0F gives 0x55. The accepting side must combine the same bytes.
    for (int i = 0; i < 16; ++i)
        slot.connectionKey[i] = std::uint8_t(d[1 + i] ^ message[i]);
    // The key is only stored here. The link starts to use it when ID_CONNECTION_REQUEST_ACCEPTED
    // arrives.
    slot.connectionKeySet = true;
    sendImmediate(slot, answer, 53, InternalPriority, Unreliable, 0);
}

void TransportPeer::handleSecuredConfirmation(RemoteSlot& slot, const std::uint8_t* d) {
    if (!securityOn || !key || !key->HasPrivateKey())
        return;
    std::uint8_t cookie[20];
    computeCookie(slot.address, randomNumber, cookie);
    // The cookie is checked before the costly private operation. If the current number does not
    // match, the previous one is tried in the same buffer, so cookie holds the matching value when
    // the key is derived from it below.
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
    sendRequestAccepted(slot);
    // The acceptance goes out before the mode changes, because the requester sets its key only
    // after reading it.
    slot.mode = KeyOnNextBlock;
}

// The requester's address and port as this peer sees them, and its slot index
// here.
void TransportPeer::sendRequestAccepted(RemoteSlot& slot) {
    std::uint8_t answer[9];
    answer[0] = ID_CONNECTION_REQUEST_ACCEPTED;
    wire::putAddress(answer + 1, slot.address.binaryAddress);
    wire::putU16(answer + 5, slot.address.port);
    wire::putU16(answer + 7, std::uint16_t(&slot - slots.get()));
    sendImmediate(slot, answer, 9, InternalPriority, Reliable, 0);
}

// The arguments are this peer's own time as the pong returned it, the other peer's clock, and the
// time now. A ping stamped 1000 whose pong arrives at 1080 took 80 ms for the round trip.
void TransportPeer::handlePong(RemoteSlot& slot, const std::uint8_t* d) {
    slot.pings.Record(wire::getU32(d + 1), wire::getU32(d + 5), ClockMs());
}

// The send time travels inside the message and comes back in the pong, so no list of open pings is
// needed.
void TransportPeer::sendConnectedPing(RemoteSlot& slot, SendReliability reliability) {
    std::uint8_t ping[5];
    ping[0] = ID_INTERNAL_PING;
    wire::putU32(ping + 1, ClockMs());
    sendImmediate(slot, ping, 5, InternalPriority, reliability, 0);
}

// Takes a length in bytes and passes it on in bits, so a 9-byte message becomes 72.
void TransportPeer::sendImmediate(RemoteSlot& slot, const std::uint8_t* data, std::uint32_t lengthBytes,
                                  SendPriority priority, SendReliability reliability, std::uint8_t channel) {
    immediateSend(data, lengthBytes * 8, priority, reliability, channel, slot.address, false, nullptr, ClockUs());
}

// ================================================================ connecting

bool TransportPeer::Connect(const char* host, std::uint16_t port, const char* password, int passwordLength,
                            unsigned socketIndex) {
    // A true result means only that the attempt has been queued; nothing has been sent yet and the
    // connection can still fail.
    if (!host || stopFlag || socketIndex >= sockets.size())
        return false;
    std::string dotted;
    if (!resolveHost(host, dotted))
        return false;
    // Refuses a connection to this peer's own port through the loopback or the unspecified
    // address.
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
    // Cut to 255 bytes as in SetConnectionPassword, so an over-long password shared by both ends
    // still matches.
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
    // The limit must come before the cast to one byte, where 256 would turn into 0 and mean no
    // password.
    length = std::min(length, 255);
    std::memcpy(incomingPassword, data, std::size_t(length));
    incomingPasswordLength = std::uint8_t(length);
}

void TransportPeer::GetConnectionPassword(char* buffer, int* length) const {
    std::lock_guard<std::recursive_mutex> hold(tableLock);
    if (!length)
        return;
    // With a null buffer the caller learns the stored length and can then size its buffer.
    if (!buffer) {
        *length = incomingPasswordLength;
        return;
    }
    // Copies no more than the caller's *length, taking a negative one as 0: with 8 bytes stored
    // and *length 5, 5 are copied. No terminator is added.
    const int n = std::min(int(incomingPasswordLength), std::max(*length, 0));
    std::memcpy(buffer, incomingPassword, std::size_t(n));
    *length = n;
}

void TransportPeer::Ping(PeerAddress address) {
    if (!slots || stopFlag)
        return;
    std::uint8_t ping[5];
    ping[0] = ID_INTERNAL_PING;
    wire::putU32(ping + 1, ClockMs());
    // 40 bits are the 5 bytes of the ping. Unlike sendConnectedPing, this goes through the send
    // queue rather than directly to immediateSend.
    queueSend(ping, 40, InternalPriority, Unreliable, 0, address, false, Idle);
}

// ================================================================ security

bool TransportPeer::EnableSecurity(const std::uint32_t* publicExponent, const std::uint8_t* publicModulus,
                                   const std::uint8_t* privateP, const std::uint8_t* privateQ) {
    // The keys are fixed while the peer runs, so this must be called before it becomes active.
    if (IsActive())
        return false;
    TransportRandom& random = TransportRandom::Process();
    random.Seed(ClockMs());
    // Clearing the expiry forces the next line to draw a number even if an earlier one has not run
    // out.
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
        // Primes that are turned down leave neither a key nor the security flag behind, and the
        // caller gets false.
        if (!key->SetPrimes(privateP, privateQ)) {
            key.reset();
            securityOn = false;
            return false;
        }
    }
    generatedKeys = false;
    return true;
}

// Does nothing while the peer is active. Otherwise only the flag is cleared; the key objects stay
// as they are.
void TransportPeer::DisableSecurity() {
    if (!IsActive())
        securityOn = false;
}

}  // namespace VNT
