// The statistics of one connection's reliability layer, word by word in the
// order the peer reports them. Unsigned counters unless stated; "derived"
// fields are recomputed when the statistics are read.
#pragma once

#include <cstdint>

namespace VNT {

struct PeerStatistics {
    std::uint32_t messagesWaiting[4] = {};  // per priority (derived)
    std::uint32_t messagesSent[4] = {};
    std::uint32_t dataBitsSent[4] = {};
    std::uint32_t totalBitsSentPerPriority[4] = {};  // headers included
    std::uint32_t unused16 = 0;
    std::uint32_t acknowledgementsOwed = 0;          // one per reliable message received, duplicates included
    std::uint32_t acknowledgementRangesPending = 0;  // derived
    std::uint32_t acknowledgementBitsSent = 0;
    std::uint32_t messagesResent = 0;
    std::uint32_t messagesResentAgain = 0;  // the same count, kept twice
    std::uint32_t dataBitsResent = 0;
    std::uint32_t totalBitsResent = 0;
    std::uint32_t messagesAwaitingAcknowledgement = 0;  // derived
    std::uint32_t unsplitMessagesSent = 0;
    std::uint32_t splitMessagesSent = 0;
    std::uint32_t splitFragmentsMade = 0;
    std::uint32_t datagramsSent = 0;
    std::uint32_t encryptionBitsAdded = 0;
    std::uint32_t totalBitsSent = 0;
    std::uint32_t sequencedDroppedAsOld = 0;
    std::uint32_t sequencedDelivered = 0;
    std::uint32_t orderedHeldBack = 0;
    std::uint32_t orderedDeliveredInOrder = 0;
    std::uint32_t datagramsReceived = 0;
    std::uint32_t undecryptableDatagrams = 0;
    std::uint32_t bitsReceived = 0;
    std::uint32_t undecryptableBits = 0;
    std::uint32_t unused39 = 0;
    std::uint32_t duplicateAcknowledgements = 0;
    std::uint32_t messagesReceived = 0;  // past the duplicate window
    std::uint32_t unused42 = 0;
    std::uint32_t duplicateMessagesReceived = 0;
    std::uint32_t splitFragmentsWaiting = 0;  // derived
    std::uint32_t outputQueueMessages = 0;    // derived
    double bitsPerSecond = 0;                 // derived: over the current 10 s window
    std::uint32_t connectionStartMs = 0;
    bool bandwidthExceeded = false;    // derived
    std::uint64_t sendIntervalUs = 0;  // derived: the link's current µs per datagram
};

}  // namespace VNT
