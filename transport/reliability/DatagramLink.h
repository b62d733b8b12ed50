// The reliability layer of one connection: turns messages into UDP
// datagrams and back, with message numbering, acknowledgement ranges,
// resends, duplicate suppression, round-trip based send-rate control, an
// optional bandwidth limit and network simulator, block encryption, the
// 32 ordering channels with ordered and sequenced delivery, and the
// splitting and reassembly of messages longer than one datagram.
//
// Times are 64-bit microseconds of the transport clock; wire time stamps
// are that clock in 32-bit milliseconds. Round trips are measured in
// microseconds from the sending of a message to its acknowledgement, so
// that a fast link (loopback, LAN) has a fine estimate; the echoed
// millisecond stamp stands in only when the acknowledged messages were all
// sent more than once. Every operation locks the link, so
// statistics and queries may come from the owner's thread while the update
// thread drives the link.
#pragma once

#include "platform/net/Winsock.h"
#include "transport/BitStream.h"
#include "transport/crypto/BlockEncryptor.h"
#include "transport/net/PeerAddress.h"
#include "transport/reliability/AckRangeList.h"
#include "transport/reliability/DuplicateWindow.h"
#include "transport/reliability/MessageRecord.h"
#include "transport/reliability/MessageRecordPool.h"
#include "transport/reliability/PeerStatistics.h"
#include "transport/reliability/SendTypes.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace VNT {

class DatagramSink;
class PluginInterface;

class DatagramLink {
public:
    static constexpr std::uint32_t defaultTimeoutMs = 10000;
    // µs per datagram on a fresh link: 1,000 datagrams a second, which a
    // loopback or LAN link passes within a few round trips of doubling.
    static constexpr std::uint64_t initialSendInterval = 1000;
    // Datagrams an idle link may let out at once before pacing starts.
    static constexpr std::uint64_t burstDatagrams = 100;
    // The doubling stops here (1,000,000 datagrams a second): past the
    // round trip, what the peer has not acknowledged (maximumBytesInFlight)
    // bounds a fast sender.
    static constexpr std::uint64_t probingIntervalFloor = 1;
    // Message bytes sent and not yet acknowledged beyond which no new
    // reliable message goes out: less than a socket's receive buffer, so
    // that a sender faster than its receiver fills the receiver's queue
    // (and the round trip shows it) before the queue overflows.
    static constexpr std::uint64_t maximumBytesInFlight = 192 * 1024;
    static constexpr int datagramStreamBytes = 1513;
    // Bits of a message's data: a length whose byte count reaches 1492 is
    // refused.
    static constexpr std::uint32_t maximumMessageBits = 11928;
    static constexpr int minimumMtu = 128;
    static constexpr int maximumMtu = 1492;

    // Bounds on what a peer can make this side hold. A peer that exceeds
    // them is dropped (the link reports itself dead).
    static constexpr std::uint32_t maximumSplitCount = 65536;
    static constexpr std::uint64_t maximumHeldBytes = 32u << 20;  // ordered hold-back and split fragments
    // What a held message costs beside its bytes, charged to the held
    // bytes with them: its record, its entry in a map and its own block. A
    // peer sending one-byte fragments pays for what it makes this side keep.
    static constexpr std::uint32_t heldRecordBytes = 192;
    static constexpr std::size_t maximumHeldMessages = 65536;  // ordered hold-back and split fragments
    static constexpr std::size_t maximumAcknowledgementRanges = 65536;
    // A split message up to this size is put together in one block as its
    // fragments arrive in order.
    static constexpr std::uint32_t maximumBlockBytes = 64 * 1024;

    DatagramLink();
    ~DatagramLink();
    DatagramLink(const DatagramLink&) = delete;
    DatagramLink& operator=(const DatagramLink&) = delete;

    // Frees every queued message, split record, waiting list and resend
    // entry; with reinitialise also resets counters, clocks, channel indices
    // and statistics for a new connection.
    void Reset(bool reinitialise);

    // Queues a copy of one message; false only for a length of 0 bits.
    bool Send(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority, SendReliability reliability,
              std::uint8_t orderingChannel, int mtu, std::uint64_t time);
    // The same, taking over the caller's block.
    bool Send(std::unique_ptr<std::uint8_t[]> data, std::uint32_t lengthBits, SendPriority priority,
              SendReliability reliability, std::uint8_t orderingChannel, int mtu, std::uint64_t time);

    // Lets datagrams out to the address through the socket (or the sink).
    void Update(win::SOCKET socket, PeerAddress address, int mtu, std::uint64_t time, std::uint32_t bandwidthLimitBps,
                const std::vector<PluginInterface*>& plugins);

    // Parses one datagram (decrypting it in place when a key is set). False
    // when it cannot be decrypted, its acknowledgement block is malformed, or
    // it carries neither acknowledgements nor a message that parses.
    bool HandleDatagram(std::uint8_t* data, std::uint32_t length, PeerAddress address,
                        const std::vector<PluginInterface*>& plugins, std::uint64_t time);

    // The oldest complete received message; returns its length in bits, 0
    // when there is none.
    std::uint32_t Receive(std::unique_ptr<std::uint8_t[]>& data);

    bool HasPendingOutput() const;
    // The earliest time (µs) at which Update has something to send if no
    // datagram arrives before: 0 when something is due already, UINT64_MAX
    // when nothing waits. A loop that waits for datagrams need not wake
    // before it. The bandwidth limit, which Update is given, is not counted.
    std::uint64_t NextUpdateTime() const;
    bool HasPendingAcks() const;
    bool AckOverdue(std::uint64_t time) const;
    bool IsDead() const;
    // Bytes held for the peer, each held message charged heldRecordBytes
    // more: ordered messages waiting for an earlier one and fragments of
    // split messages not yet complete.
    std::uint64_t HeldBytes() const;

    void SetTimeout(std::uint32_t ms);
    std::uint32_t GetTimeout() const;
    void SetUnreliableLifetime(std::uint32_t ms);
    void SetSplitProgressInterval(std::uint32_t fragments);
    // A 16-byte key, or null to send in the clear.
    void SetKey(const std::uint8_t* key);
    // The network simulator: extra delay of every datagram sent, and the
    // fraction of them (0 .. 1) that is lost on the way.
    void SimulateNetwork(double maximumSendBps, std::uint16_t minimumExtraPingMs, std::uint16_t pingVariance,
                         double lossFraction);
    std::uint64_t LastRoundTrip() const;
    std::uint64_t GetLastRateIncreaseTime() const;
    std::uint64_t GetLastRateReductionTime() const;
    std::uint64_t GetSendInterval() const;
    PeerStatistics GetStatistics();

    // Datagrams go to the sink instead of the socket (null: the socket).
    void SetDatagramSink(DatagramSink* sink);

private:
    // The fragments of one split message received so far. When fragment 0
    // comes first and the whole message is small enough, the fragments that
    // follow it in order are copied straight into one block of the whole
    // message's size (charged to the held bytes in full when it is made);
    // any other fragment waits as a record of its own.
    struct SplitRecord {
        std::uint64_t lastFragmentTime = 0;
        std::uint32_t count = 0;
        SendReliability reliability = Reliable;
        MessageRecord* head = nullptr;  // fragment 0 once copied into the block, without its bytes
        std::unique_ptr<std::uint8_t[]> block;
        std::uint32_t blockCapacity = 0;
        std::uint32_t blockBytes = 0;
        std::uint32_t blockFragments = 0;  // fragments 0 .. blockFragments - 1 are in the block
        std::uint64_t blockBits = 0;
        std::map<std::uint32_t, MessageRecord*> fragments;  // the others, by split index
    };
    struct OrderingChannel {
        std::uint32_t nextSequence = 0;                   // sender
        std::uint32_t nextOrder = 0;                      // sender
        std::uint32_t expectedOrder = 0;                  // receiver
        std::uint32_t lowestSequence = 0;                 // receiver: one past the newest delivered
        std::map<std::uint32_t, MessageRecord*> waiting;  // ordered messages ahead, by order index
    };
    struct DelayedDatagram {
        std::uint64_t sendTime;
        std::vector<std::uint8_t> bytes;
    };

    bool queue(MessageRecord* record, int mtu);
    void free(MessageRecord* record);
    std::int32_t budgetBits(int mtu) const;
    bool fits(const MessageRecord& record, std::int32_t budget) const;
    enum class DatagramContent { Nothing, AcknowledgementsOnly, Messages };
    DatagramContent buildDatagram(PeerAddress address, int mtu, std::uint64_t time,
                                  const std::vector<PluginInterface*>& plugins);
    void writeMessage(MessageRecord& record, bool firstSend, bool& firstInDatagram, PeerAddress address,
                      std::uint64_t time, const std::vector<PluginInterface*>& plugins);
    void writeAcknowledgements(int mtu);
    void sendDatagram(win::SOCKET socket, PeerAddress address, std::uint64_t time, std::uint32_t bandwidthLimitBps);
    void transmit(win::SOCKET socket, PeerAddress address, const std::uint8_t* data, std::uint32_t length);
    // Returns the latest first-send time among the messages it acknowledges
    // (0: none was sent only once).
    std::uint64_t acknowledge(std::uint32_t first, std::uint32_t last, std::uint64_t time);
    void adjustRate(std::uint32_t echoedMs, std::uint64_t sentUs, std::uint64_t time);
    MessageRecord* parseMessage(BitStream& in, std::uint64_t time);
    void receiveMessage(MessageRecord* record, std::uint64_t time);
    void receiveOrdered(MessageRecord* record);
    void deliver(MessageRecord* record);
    // Gives a received record its own copy of the bytes it reads from the
    // datagram, before it outlives the datagram's handling.
    void keep(MessageRecord* record);
    MessageRecord* storeFragment(MessageRecord* fragment, std::uint64_t time);
    bool startBlock(SplitRecord& split, MessageRecord* fragment);
    bool extendBlock(SplitRecord& split, MessageRecord* fragment);
    void absorbWaitingFragments(SplitRecord& split);
    void noteProgress(const SplitRecord& split, std::uint64_t time);
    MessageRecord* joinFragments(SplitRecord& split, std::uint64_t time);
    void releaseSplit(SplitRecord& split);
    void purgeStaleSplits(std::uint64_t time);
    bool holdMore(std::uint32_t bytes);
    static std::uint32_t heldCost(const MessageRecord& r) { return r.dataBytes() + heldRecordBytes; }
    void releaseHeld(std::uint32_t bytes);
    void refreshDerived();
    bool hasQueuedMessage() const;
    // Every datagram sent has been acknowledged.
    bool pathIsEmpty() const;

    // Recursive, so that a plug-in hook called under it may query the link.
    mutable std::recursive_mutex lock;
    MessageRecordPool pool;
    BitStream stream;
    BlockEncryptor encryptor;
    std::vector<std::uint8_t> cipherBuffer;
    DatagramSink* sink = nullptr;

    std::deque<MessageRecord*> sendQueues[NumberOfPriorities];
    std::deque<MessageRecord*> resendQueue;
    std::deque<MessageRecord*> outputQueue;
    std::map<std::uint32_t, MessageRecord*> resendIndex;  // by message number, awaiting acknowledgement
    std::uint64_t bytesInFlight = 0;                      // data bytes of the messages in the resend index
    AckRangeList acknowledgements;
    DuplicateWindow duplicates;
    OrderingChannel channels[NumberOfOrderingChannels];
    std::map<std::uint16_t, SplitRecord> splits;  // by split id
    std::vector<DelayedDatagram> delayed;
    std::uint64_t heldBytes = 0;
    std::size_t heldMessages = 0;
    std::size_t splitFragmentsHeld = 0;

    std::uint32_t nextMessageNumber = 0;
    std::uint16_t nextSplitId = 0;
    std::uint32_t sentDatagramCounter = 0;
    std::uint32_t receivedDatagramCounter = 0;

    std::uint64_t lastUpdateTime = 0;
    std::uint64_t sendInterval = initialSendInterval;
    std::uint64_t nextSendTime = 0;
    std::uint64_t roundTripSum = 0;
    std::uint64_t roundTripCount = 0;
    std::uint64_t lastRoundTrip = 0;
    // Since the last rate step (or the first reliable send): its time and
    // the message bytes acknowledged.
    std::uint64_t deliveryStart = 0;
    std::uint64_t acknowledgedBytes = 0;
    std::uint64_t nextRateAdjustTime = 0;
    std::uint64_t lastRateReduction = 0;
    std::uint64_t lastRateIncrease = 0;
    std::int64_t bandwidthDebt = 0;
    std::uint64_t oldestOutstanding = 0;
    std::uint64_t windowStart = 0;
    std::uint64_t windowBits = 0;
    std::uint32_t echoedTime = 0;

    bool continuousSending = false;
    // The newest datagram with messages carried a reliable one, so its
    // acknowledgement shows it arrived.
    bool newestDatagramReliable = false;
    // Until the first sign of congestion the send rate doubles every round
    // trip; afterwards it moves in small steps.
    bool probing = true;
    bool probingStrike = false;  // the last sample while doubling looked congested
    bool dead = false;

    std::uint32_t timeoutMs = defaultTimeoutMs;
    std::uint64_t unreliableLifetime = 0;  // µs; 0: never expire
    std::uint32_t splitProgressInterval = 0;
    std::uint16_t simulatedExtraPingMs = 0;
    std::uint16_t simulatedPingVariance = 0;
    double simulatedMaximumSendBps = 0;
    double simulatedLoss = 0;

    PeerStatistics statistics;
};

}  // namespace VNT
