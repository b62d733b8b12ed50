// The UDP endpoint of the transport: binds its sockets, keeps a fixed table
// of remote systems (one datagram link each), and runs one update thread
// that receives datagrams, performs the connection handshake, sends queued
// messages, pings, times connections out and hands complete messages to the
// owner. The owner's thread and the update thread meet in three
// single-producer single-consumer queues, the ban list's lock, the ping
// response's lock, and the table lock under which the owner reads slot
// fields for its queries.
#pragma once

#include "platform/net/Winsock.h"
#include "transport/BitStream.h"
#include "transport/net/DatagramHandler.h"
#include "transport/peer/BanList.h"
#include "transport/peer/PingHistory.h"
#include "transport/peer/ProcedureTable.h"
#include "transport/peer/SpscQueue.h"
#include "transport/peer/TransportPeerInterface.h"
#include "transport/reliability/DatagramLink.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VNT {

class HuffmanTree;
class RsaKey;

class TransportPeer : public TransportPeerInterface, private DatagramHandler {
public:
    static constexpr int defaultMtu = 1492;
    static constexpr std::uint32_t connectAttemptIntervalMs = 1000;
    static constexpr int connectAttempts = 6;
    static constexpr std::uint32_t handshakeTimeoutMs = 10000;
    static constexpr std::uint32_t pingIntervalMs = 5000;
    // How long a blocking remote procedure call that would otherwise wait
    // for ever (reliable sends) waits for its reply.
    static constexpr std::uint32_t reliableCallDeadlineMs = 30000;

    enum ConnectMode : std::int32_t {
        Idle = 0,
        CloseAsap = 1,
        CloseAsapSilently = 2,
        CloseWhenAcked = 3,
        ConnectRequested = 4,
        AcceptingRequest = 5,
        Unverified = 6,
        KeyOnNextBlock = 7,
        Connected = 8
    };

    TransportPeer();
    ~TransportPeer() override;
    TransportPeer(const TransportPeer&) = delete;
    TransportPeer& operator=(const TransportPeer&) = delete;

    bool Startup(std::uint16_t maximumConnections, int threadSleepMs, const SocketBinding* bindings,
                 unsigned bindingCount) override;
    bool EnableSecurity(const std::uint32_t* publicExponent, const std::uint8_t* publicModulus,
                        const std::uint8_t* privateP, const std::uint8_t* privateQ) override;
    void DisableSecurity() override;
    void SetIncomingLimit(std::uint16_t limit) override;
    std::uint16_t GetIncomingLimit() const override;
    void SetConnectionsPerAddressLimit(std::uint16_t limit) override;
    std::uint16_t GetConnectionsPerAddressLimit() const override;
    std::uint16_t CountActiveSlots() const override;
    void SetConnectionPassword(const char* data, int length) override;
    void GetConnectionPassword(char* buffer, int* length) const override;
    bool Connect(const char* host, std::uint16_t port, const char* password, int passwordLength,
                 unsigned socketIndex = 0) override;
    void Shutdown(std::uint32_t blockDurationMs, std::uint8_t orderingChannel = 0) override;
    bool IsActive() const override;
    bool ListConnections(PeerAddress* addresses, std::uint16_t* count) const override;
    bool Send(const BitStream& stream, SendPriority priority, SendReliability reliability, std::uint8_t orderingChannel,
              PeerAddress address, bool broadcast) override;
    bool Send(const std::uint8_t* data, int lengthBytes, SendPriority priority, SendReliability reliability,
              std::uint8_t orderingChannel, PeerAddress address, bool broadcast) override;
    Packet* Receive() override;
    void ReleasePacket(Packet* packet) override;
    std::uint16_t GetSlotCount() const override;
    void RegisterProcedure(const char* name, ProcedureFunction function) override;
    void RegisterMemberProcedure(const char* name, MemberProcedureFunction function) override;
    void UnregisterProcedure(const char* name) override;
    void SetObjectIdRegistry(NetworkObjectRegistry* registry) override;
    NetworkObjectRegistry* GetObjectIdRegistry() const override;
    bool CallRemote(const char* name, const BitStream* input, SendPriority priority, SendReliability reliability,
                    std::uint8_t orderingChannel, PeerAddress address, bool broadcast, const std::uint32_t* timestamp,
                    NetworkObjectId objectId, BitStream* reply) override;
    bool CallRemote(const char* name, const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                    SendReliability reliability, std::uint8_t orderingChannel, PeerAddress address, bool broadcast,
                    const std::uint32_t* timestamp, NetworkObjectId objectId, BitStream* reply) override;
    void CloseConnection(PeerAddress address, bool sendNotification, std::uint8_t orderingChannel = 0) override;
    bool IsConnected(PeerAddress address) const override;
    int GetIndexOf(PeerAddress address) const override;
    PeerAddress GetAddressAt(int index) const override;
    void Ban(const char* addressText, std::uint32_t milliseconds) override;
    void Unban(const char* addressText) override;
    void ClearBans() override;
    bool IsBanned(const char* addressText) override;
    void Ping(const char* host, std::uint16_t port, bool onlyIfAccepting, unsigned socketIndex = 0) override;
    void Ping(PeerAddress address) override;
    int GetAveragePing(PeerAddress address) const override;
    int GetLastPing(PeerAddress address) const override;
    int GetLowestPing(PeerAddress address) const override;
    void SetKeepalivePing(bool on) override;
    void SetPingResponse(const std::uint8_t* data, std::uint32_t length) override;
    PeerAddress GetLocalAddress(PeerAddress address) const override;
    PeerAddress GetPublicAddress(PeerAddress address) const override;
    void SetConnectionTimeout(std::uint32_t milliseconds, PeerAddress address) override;
    bool SetMtu(int size) override;
    int GetMtu(PeerAddress address) const override;
    unsigned CountLocalAddresses() override;
    const char* GetLocalAddressText(unsigned index) override;
    void AllowReplyFromOtherAddress(bool allow) override;
    bool Advertise(const char* host, std::uint16_t port, const std::uint8_t* data, int length,
                   unsigned socketIndex = 0) override;
    void SetSplitProgressInterval(int interval) override;
    void SetUnreliableLifetime(std::uint32_t milliseconds) override;
    void SendTtlProbe(const char* host, std::uint16_t port, unsigned socketIndex = 0) override;
    void SetByteCounting(bool on) override;
    bool GetByteCounts(std::uint32_t (&counters)[256]) const override;
    bool BuildCompressionTree(const std::uint32_t (&counters)[256], bool inputLayer) override;
    bool DropCompressionTree(bool inputLayer) override;
    float GetSendCompressionRatio() const override;
    float GetReceiveExpansionRatio() const override;
    void AttachPlugin(PluginInterface* plugin) override;
    void DetachPlugin(PluginInterface* plugin) override;
    void QueuePacket(Packet* packet, bool atHead) override;
    void SetRouter(PeerRouter* router) override;
    void RemoveRouter(PeerRouter* router) override;
    Packet* NewPacket(std::uint32_t dataBytes) override;
    void SimulateNetwork(double maximumSendBps, std::uint16_t minimumExtraPingMs, std::uint16_t extraPingVariance,
                         double lossFraction) override;
    void SetSendRateLimit(std::uint32_t bitsPerSecond) override;
    bool IsNetworkSimulated() const override;
    const PeerStatistics* GetStatistics(PeerAddress address) override;
    const char* GetProcedureName(const std::uint8_t* data, std::uint32_t lengthBits, PeerAddress sender) override;

    // The connect mode of the address's active slot (Idle when none); for
    // tools and tests that watch the handshake.
    ConnectMode GetConnectMode(PeerAddress address) const;

    // The most data all connections together may make this peer hold back
    // (ordered messages waiting for an earlier one, fragments of incomplete
    // split messages). Beyond it the connection holding the most is dropped.
    static constexpr std::uint64_t defaultHeldBytesLimit = 2 * DatagramLink::maximumHeldBytes;
    void SetHeldBytesLimit(std::uint64_t bytes);

    // Slots that other systems opened and that have not become connections,
    // per sending address; a further open request from the address replaces
    // the oldest of them.
    static constexpr int maximumUnconfirmedPerAddress = 4;

    // Incoming connections one address may hold unless the owner sets
    // another limit: a few players behind one router. A LAN party behind one
    // address raises it (the network settings' "ConnectionsPerAddress").
    static constexpr std::uint16_t defaultConnectionsPerAddress = 4;
    // Incoming connections the addresses of one range (the first three
    // octets alike: one provider's block) may hold together, or the
    // per-address limit where that is larger: many addresses of one range
    // cannot fill the table and lock everybody else out.
    static constexpr std::uint16_t defaultConnectionsPerRange = 16;

    // Receive budgets of one update pass. A connection's datagrams beyond
    // its share are dropped unread, as the network would drop them (its
    // reliable messages come again), so that one flooding connection cannot
    // keep the pass from serving the others; the pass stops reading after
    // the total and goes on to send and deliver, reading the rest next time.
    // A peer with one connection has nobody to share with: it reads all of
    // that connection's datagrams up to the total.
    static constexpr std::uint32_t datagramsPerConnectionPerPass = 16;
    static constexpr std::uint32_t datagramsPerPass = 2048;

protected:
    // One pass of the update thread; a subclass may wrap it.
    virtual bool RunUpdate();

private:
    struct RemoteSlot {
        bool active = false;
        PeerAddress address = UnassignedAddress;
        PeerAddress ownExternalAddress = UnassignedAddress;
        DatagramLink link;
        bool selfInitiated = false;
        PingHistory pings;
        std::uint32_t nextPingTime = 0;
        std::uint32_t lastReliableSendTime = 0;
        std::uint32_t connectionTime = 0;
        std::uint8_t connectionKey[16] = {};
        bool connectionKeySet = false;
        std::uint32_t socketIndex = 0;
        ProcedureTable procedureNames;
        int mtu = defaultMtu;
        ConnectMode mode = Idle;
        std::uint64_t heldBytes = 0;          // the link's held bytes when last looked at
        std::uint32_t datagramsThisPass = 0;  // received in the current update pass
    };
    struct PendingConnect {
        PeerAddress address = UnassignedAddress;
        std::uint32_t nextAttemptTime = 0;
        std::uint8_t attempts = 0;
        std::string password;
        std::uint32_t socketIndex = 0;
        int action = 1;
    };
    struct OutgoingCommand {
        enum Kind { SendMessage, CloseConnection };
        Kind kind = SendMessage;
        std::uint32_t lengthBits = 0;
        SendPriority priority = HighPriority;
        SendReliability reliability = Reliable;
        std::uint8_t orderingChannel = 0;
        PeerAddress address = UnassignedAddress;
        bool broadcast = false;
        ConnectMode modeAfterSend = Idle;
        std::unique_ptr<std::uint8_t[]> data;
    };
    struct PendingCommand {
        std::unique_ptr<OutgoingCommand> command;
    };
    struct LookupEntry {
        PeerAddress address;
        std::uint16_t index;
    };
    // A sender (address and port) refused for a while after abusing the
    // protocol; other ports of its address are not affected.
    struct EndpointBan {
        PeerAddress sender;
        std::uint32_t expiry;
    };
    static constexpr std::size_t maximumEndpointBans = 1024;

    // A datagram as the socket layer hands it to the datagram handler.
    struct RawDatagram {
        std::uint8_t* data;
        std::uint32_t length;
        PeerAddress sender;
        std::uint32_t socketIndex;
    };
    // Which senders a rule of the unconnected-message table applies to.
    enum RuleScope : std::uint8_t { AnySender, SenderWithoutSlot, LateFromConnected };
    struct UnconnectedRule {
        std::uint8_t id;
        std::uint16_t minimumLength, maximumLength;
        RuleScope scope;
        // True when the datagram is dealt with; null: ignored.
        bool (TransportPeer::*handler)(const RawDatagram&);
    };
    static const UnconnectedRule unconnectedRules[];
    static constexpr std::uint16_t offlinePingBytes = 5;
    static constexpr std::uint16_t maximumPingResponse = 399;
    // A longer datagram from a sender without a slot gets that address and
    // port banned for a while.
    static constexpr std::uint32_t maximumUnconnectedDatagram = 512;
    static constexpr std::uint32_t oversizedBanMs = 10000;

    // ---- update thread
    void updateThreadMain();
    void HandleDatagram(std::uint8_t* data, std::uint32_t length, std::uint32_t binaryAddress, std::uint16_t port,
                        std::uint32_t socketIndex) override;
    static const UnconnectedRule* findRule(const RawDatagram& datagram, RuleScope scope);
    bool onOpenConnectionReply(const RawDatagram& datagram);
    bool onConnectRefused(const RawDatagram& datagram);
    bool onOpenConnectionRequest(const RawDatagram& datagram);
    bool onOfflinePing(const RawDatagram& datagram);
    bool passToOwner(const RawDatagram& datagram);
    void notifyRawReceive(const RawDatagram& datagram);
    void sendControl(std::uint32_t socketIndex, std::uint8_t id, PeerAddress to);
    void handleConnectedMessage(RemoteSlot& slot, std::unique_ptr<std::uint8_t[]> data, std::uint32_t lengthBits);
    void handleConnectionRequest(RemoteSlot& slot, const std::uint8_t* data, std::uint32_t length);
    void handleSecuredResponse(RemoteSlot& slot, const std::uint8_t* data);
    void handleSecuredConfirmation(RemoteSlot& slot, const std::uint8_t* data);
    void sendRequestAccepted(RemoteSlot& slot);
    void handlePong(RemoteSlot& slot, const std::uint8_t* data);
    void processPendingConnects(std::uint32_t nowMs);
    static bool dropIsDue(RemoteSlot& slot, std::uint64_t timeUs, std::uint32_t nowMs);
    void dropSlot(RemoteSlot& slot);
    void deliverMessages(RemoteSlot& slot);
    void processCommands(std::uint64_t& timeUs);
    bool immediateSend(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                       SendReliability reliability, std::uint8_t channel, PeerAddress address, bool broadcast,
                       std::unique_ptr<std::uint8_t[]>* callerData, std::uint64_t timeUs);
    void sendImmediate(RemoteSlot& slot, const std::uint8_t* data, std::uint32_t lengthBytes, SendPriority priority,
                       SendReliability reliability, std::uint8_t channel);
    void sendConnectedPing(RemoteSlot& slot, SendReliability reliability);
    void sendRaw(std::uint32_t socketIndex, const std::uint8_t* data, std::uint32_t length, PeerAddress to);
    RemoteSlot* claimSlot(PeerAddress address, ConnectMode mode, std::uint32_t socketIndex);
    RemoteSlot* claimIncomingSlot(PeerAddress address, std::uint32_t socketIndex);
    static bool isUnconfirmed(const RemoteSlot& slot);
    RemoteSlot* oldestUnconfirmed(const PeerAddress* sameAddressAs);
    void noteHeldBytes(RemoteSlot& slot);
    void banEndpoint(PeerAddress sender, std::uint32_t milliseconds);
    bool isEndpointBanned(PeerAddress sender);
    RemoteSlot* findSlotNetwork(PeerAddress address);
    void dropConnection(PeerAddress address, bool sendNotification, bool atOnce, std::uint8_t channel);
    void removeFromLookup(PeerAddress address);
    // Packets for the owner: a copy of the bytes, or the datagram link's
    // block taken over as the packet's data.
    void queueOwnerPacket(const std::uint8_t* data, std::uint32_t length, PeerAddress sender, std::uint16_t index);
    void queueOwnerPacket(std::unique_ptr<std::uint8_t[]> data, std::uint32_t lengthBits, PeerAddress sender,
                          std::uint16_t index);
    std::uint16_t countIncomingConnections() const;
    // Those of them from the address, whatever their ports, with the ones
    // from it still being accepted.
    std::uint16_t countIncomingConnectionsFrom(std::uint32_t binaryAddress) const;
    // The same for every address whose first three octets are the address's.
    std::uint16_t countIncomingConnectionsFromRange(std::uint32_t binaryAddress) const;
    void refreshRandomNumber(std::uint32_t nowMs);
    void computeCookie(PeerAddress requester, const std::uint8_t* randomNumber, std::uint8_t* cookie) const;

    // ---- owner's thread
    const RemoteSlot* findSlotOwner(PeerAddress address, bool activeOnly) const;
    bool queueSend(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                   SendReliability reliability, std::uint8_t channel, PeerAddress address, bool broadcast,
                   ConnectMode modeAfterSend);
    Packet* nextPacket();
    void executeProcedureCall(Packet* packet);
    bool resolveHost(const char* host, std::string& dotted) const;
    void sendRawFromOwner(const char* host, std::uint16_t port, const std::uint8_t* data, std::uint32_t length,
                          unsigned socketIndex);
    std::uint32_t bestClockDifferential(PeerAddress address) const;
    void freeHeldAndIncoming();

    // The one way a packet is made: one block holding the header and
    // lengthBytes of data, or, given a block, the header alone with the block
    // taken over as its data.
    static Packet* makePacket(std::uint32_t lengthBytes, std::unique_ptr<std::uint8_t[]> separateData = nullptr);
    static void freePacket(Packet* packet);
    // Calls every attached plug-in in order. By position: a hook may attach
    // or detach plug-ins, which would invalidate an iterator.
    template <typename Call>
    void forEachPlugin(Call call) {
        for (std::size_t at = 0; at < plugins.size(); ++at)
            if (PluginInterface* p = plugins[at])
                call(p);
    }
    static void sleepFor(int ms);
    static bool isDisconnecting(ConnectMode mode) {
        return mode == CloseAsap || mode == CloseAsapSilently || mode == CloseWhenAcked;
    }

    // The longest procedure name a call may carry.
    static constexpr std::size_t maximumProcedureName = 256;

    std::atomic<bool> stopFlag{true};
    std::atomic<bool> updateThreadRunning{false};
    std::atomic<bool> keepalivePing{false};
    std::uint16_t maximumPeers = 0;
    std::atomic<std::uint16_t> maximumIncoming{0};
    std::atomic<std::uint16_t> maximumPerAddress{defaultConnectionsPerAddress};
    mutable std::mutex pingResponseLock;
    BitStream pingResponse;
    PeerAddress ownAddress = UnassignedAddress;
    std::uint8_t incomingPassword[256] = {};
    std::uint8_t incomingPasswordLength = 0;
    std::unique_ptr<RemoteSlot[]> slots;
    std::vector<LookupEntry> lookup;        // update thread only; sorted by address
    std::vector<EndpointBan> endpointBans;  // update thread only
    std::uint64_t totalHeldBytes = 0;       // update thread: the sum of the slots' heldBytes
    bool receiveBudgetApplies = false;      // update thread: several slots share this pass
    std::atomic<std::uint64_t> heldBytesLimit{defaultHeldBytesLimit};
    std::thread updateThread;
    BanList bans;
    std::vector<PluginInterface*> plugins;
    SpscQueue<std::unique_ptr<PendingConnect>> pendingConnectQueue;
    std::vector<std::unique_ptr<PendingConnect>> pendingConnects;  // update thread's list, in queue order
    std::uint32_t frequencyTable[256] = {};
    std::unique_ptr<HuffmanTree> inputTree;
    std::unique_ptr<HuffmanTree> outputTree;
    std::atomic<std::uint32_t> rawBytesSent{0};
    std::atomic<std::uint32_t> compressedBytesSent{0};
    std::atomic<std::uint32_t> compressedBytesReceived{0};
    std::atomic<std::uint32_t> decompressedBytesReceived{0};
    SpscQueue<PendingCommand> commands;
    ProcedureTable procedures;
    int mtuDefault = defaultMtu;
    std::atomic<bool> byteCounting{false};
    int threadSleepMs = 10;
    std::vector<win::SOCKET> sockets;
    // The reply of a blocking remote procedure call, filled on the owner's
    // thread.
    BitStream* replyStream = nullptr;
    PeerAddress replyFrom = UnassignedAddress;
    bool replyFromBroadcast = false;
    bool waitingForReply = false;
    PeerRouter* router = nullptr;
    std::atomic<std::uint32_t> bandwidthLimit{0};
    double simulatedMaximumBps = 0;
    std::uint16_t simulatedExtraPing = 0;
    std::uint16_t simulatedPingVariance = 0;
    double simulatedLoss = 0;
    // Security state of the secure handshake.
    bool securityOn = false;
    bool generatedKeys = false;
    std::uint32_t expectedExponent = 0;
    std::uint8_t expectedModulus[32] = {};
    std::unique_ptr<RsaKey> key;
    std::uint8_t randomNumber[20] = {};
    std::uint8_t previousRandomNumber[20] = {};
    std::uint32_t randomNumberExpiry = 0;
    std::atomic<bool> acceptReplyFromOtherAddress{false};
    std::int32_t splitProgressInterval = 0;
    std::uint32_t unreliableLifetimeMs = 0;
    SpscQueue<Packet*> incoming;
    std::deque<Packet*> held;  // owner's thread only
    NetworkObjectRegistry* objectRegistry = nullptr;

    // The owner reads slot fields for its queries under this lock; the update
    // thread holds it while it changes them. Recursive: plug-in hooks called
    // on the update thread may query the peer.
    mutable std::recursive_mutex tableLock;
    PeerStatistics statisticsSnapshot;
    char localAddressTable[10][16] = {};
};

}  // namespace VNT
