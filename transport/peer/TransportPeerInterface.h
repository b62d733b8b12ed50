// The abstract interface of a transport peer: the UDP endpoint that the
// client and server services talk through. Every operation is called from
// the owner's thread; the peer's own update thread does the network work.
#pragma once

#include "transport/net/NetworkObjectId.h"
#include "transport/net/PeerAddress.h"
#include "transport/net/SocketBinding.h"
#include "transport/peer/ProcedureCall.h"
#include "transport/reliability/PeerStatistics.h"
#include "transport/reliability/SendTypes.h"

#include <cstdint>

namespace VNT {

// Pointers and references are all this header needs of these types, so their own headers are left
// out.
class BitStream;
class PeerRouter;
class PluginInterface;
struct Packet;

// Callers hold a peer through this type and the work is done in the derived class. Default
// arguments are taken from the type the call is made through, so an override with other defaults
// would behave differently when called directly.
class TransportPeerInterface {
public:
    // Virtual, so that deleting a peer through this interface runs the derived destructor.
    virtual ~TransportPeerInterface() = default;

    virtual bool Startup(std::uint16_t maximumConnections, int threadSleepMs, const SocketBinding* bindings,
                         unsigned bindingCount) = 0;
    // Exponent and modulus (32 bytes) are the server key a connecting peer
    // expects; P and Q (16 bytes each) the private primes of an accepting
    // peer. All null: the peer generates its own key pair.
    virtual bool EnableSecurity(const std::uint32_t* publicExponent, const std::uint8_t* publicModulus,
                                const std::uint8_t* privateP, const std::uint8_t* privateQ) = 0;
    // Has an effect only while the peer is inactive, like EnableSecurity, which returns false on
    // an active peer.
    virtual void DisableSecurity() = 0;
    virtual void SetIncomingLimit(std::uint16_t limit) = 0;
    virtual std::uint16_t GetIncomingLimit() const = 0;
    // The most incoming connections that one sending address (whatever its
    // ports) may hold at a time; a further request from it is refused as
    // when the table is full.
    virtual void SetConnectionsPerAddressLimit(std::uint16_t limit) = 0;
    virtual std::uint16_t GetConnectionsPerAddressLimit() const = 0;
    virtual std::uint16_t CountActiveSlots() const = 0;
    // The password incoming requests must carry. It may hold any bytes, as the length is given;
    // null data or a length of 0 or less removes it, and bytes beyond 255 are cut off.
    virtual void SetConnectionPassword(const char* data, int length) = 0;
    // On entry *length is the room in the buffer, on return the number of bytes copied. A null
    // buffer asks for the length alone.
    virtual void GetConnectionPassword(char* buffer, int* length) const = 0;
    // Returns before the connection exists: true means that the attempt was queued. False comes
    // back for a host that cannot be resolved, a socket index out of range, an address already
    // connected, or a peer that is stopping.
    virtual bool Connect(const char* host, std::uint16_t port, const char* password, int passwordLength,
                         unsigned socketIndex = 0) = 0;
    virtual void Shutdown(std::uint32_t blockDurationMs, std::uint8_t orderingChannel = 0) = 0;
    virtual bool IsActive() const = 0;
    virtual bool ListConnections(PeerAddress* addresses, std::uint16_t* count) const = 0;
    virtual bool Send(const BitStream& stream, SendPriority priority, SendReliability reliability,
                      std::uint8_t orderingChannel, PeerAddress address, bool broadcast) = 0;
    // The length here is in bytes, whereas the CallRemote overload for raw data counts bits.
    virtual bool Send(const std::uint8_t* data, int lengthBytes, SendPriority priority, SendReliability reliability,
                      std::uint8_t orderingChannel, PeerAddress address, bool broadcast) = 0;
    virtual Packet* Receive() = 0;
    virtual void ReleasePacket(Packet* packet) = 0;
    virtual std::uint16_t GetSlotCount() const = 0;
    // A null or empty name or a null function is ignored without an error. Calls find the function
    // under exactly this name.
    virtual void RegisterProcedure(const char* name, ProcedureFunction function) = 0;
    // The function runs on an object, so a call to it must carry an object id. A call without one
    // is dropped, as is a call with one to a plain procedure.
    virtual void RegisterMemberProcedure(const char* name, MemberProcedureFunction function) = 0;
    virtual void UnregisterProcedure(const char* name) = 0;
    // The peer keeps the pointer and does not own the registry, which must outlive its use here.
    // Without a registry, calls to member procedures find no object.
    virtual void SetObjectIdRegistry(NetworkObjectRegistry* registry) = 0;
    virtual NetworkObjectRegistry* GetObjectIdRegistry() const = 0;
    // With broadcast set, the call goes to the active peers except address; otherwise to address
    // alone. With a non-null reply the calling thread blocks until an answer, a deadline or the
    // loss of the connection. A null input sends a call without data.
    virtual bool CallRemote(const char* name, const BitStream* input, SendPriority priority,
                            SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address,
                            bool broadcast, const std::uint32_t* timestamp, NetworkObjectId objectId,
                            BitStream* reply) = 0;
    // Same call with raw data, its length in bits. Null data makes the length 0 whatever was
    // passed.
    virtual bool CallRemote(const char* name, const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                            SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address,
                            bool broadcast, const std::uint32_t* timestamp, NetworkObjectId objectId,
                            BitStream* reply) = 0;
    virtual void CloseConnection(PeerAddress address, bool sendNotification, std::uint8_t orderingChannel = 0) = 0;
    virtual bool IsConnected(PeerAddress address) const = 0;
    virtual int GetIndexOf(PeerAddress address) const = 0;
    virtual PeerAddress GetAddressAt(int index) const = 0;
    virtual void Ban(const char* addressText, std::uint32_t milliseconds) = 0;
    virtual void Unban(const char* addressText) = 0;
    virtual void ClearBans() = 0;
    virtual bool IsBanned(const char* addressText) = 0;
    // Names a host and port, and so can be aimed at an endpoint without a connection; the overload
    // below takes the address of a peer.
    virtual void Ping(const char* host, std::uint16_t port, bool onlyIfAccepting, unsigned socketIndex = 0) = 0;
    // Queues an unreliable ping and returns without waiting for the pong.
    virtual void Ping(PeerAddress address) = 0;
    virtual int GetAveragePing(PeerAddress address) const = 0;
    virtual int GetLastPing(PeerAddress address) const = 0;
    virtual int GetLowestPing(PeerAddress address) const = 0;
    virtual void SetKeepalivePing(bool on) = 0;
    virtual void SetPingResponse(const std::uint8_t* data, std::uint32_t length) = 0;
    virtual PeerAddress GetLocalAddress(PeerAddress address) const = 0;
    virtual PeerAddress GetPublicAddress(PeerAddress address) const = 0;
    virtual void SetConnectionTimeout(std::uint32_t milliseconds, PeerAddress address) = 0;
    virtual bool SetMtu(int size) = 0;
    virtual int GetMtu(PeerAddress address) const = 0;
    virtual unsigned CountLocalAddresses() = 0;
    virtual const char* GetLocalAddressText(unsigned index) = 0;
    virtual void AllowReplyFromOtherAddress(bool allow) = 0;
    virtual bool Advertise(const char* host, std::uint16_t port, const std::uint8_t* data, int length,
                           unsigned socketIndex = 0) = 0;
    virtual void SetSplitProgressInterval(int interval) = 0;
    virtual void SetUnreliableLifetime(std::uint32_t milliseconds) = 0;
    virtual void SendTtlProbe(const char* host, std::uint16_t port, unsigned socketIndex = 0) = 0;
    virtual void SetByteCounting(bool on) = 0;
    // The array is taken by reference, so the compiler rejects a table that does not have exactly
    // 256 counters, one for each byte value.
    virtual bool GetByteCounts(std::uint32_t (&counters)[256]) const = 0;
    virtual bool BuildCompressionTree(const std::uint32_t (&counters)[256], bool inputLayer) = 0;
    virtual bool DropCompressionTree(bool inputLayer) = 0;
    virtual float GetSendCompressionRatio() const = 0;
    virtual float GetReceiveExpansionRatio() const = 0;
    virtual void AttachPlugin(PluginInterface* plugin) = 0;
    virtual void DetachPlugin(PluginInterface* plugin) = 0;
    virtual void QueuePacket(Packet* packet, bool atHead) = 0;
    virtual void SetRouter(PeerRouter* router) = 0;
    virtual void RemoveRouter(PeerRouter* router) = 0;
    virtual Packet* NewPacket(std::uint32_t dataBytes) = 0;
    virtual void SimulateNetwork(double maximumSendBps, std::uint16_t minimumExtraPingMs,
                                 std::uint16_t extraPingVariance, double lossFraction) = 0;
    virtual void SetSendRateLimit(std::uint32_t bitsPerSecond) = 0;
    virtual bool IsNetworkSimulated() const = 0;
    // A snapshot taken on the calling thread; valid until the next call of
    // this peer's GetStatistics.
    virtual const PeerStatistics* GetStatistics(PeerAddress address) = 0;
    // Reads the name out of a call message without running it. The text stays valid until the next
    // call on the same thread and is "[UNKNOWN]" if no name can be found.
    virtual const char* GetProcedureName(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress sender) = 0;
};

}  // namespace VNT
