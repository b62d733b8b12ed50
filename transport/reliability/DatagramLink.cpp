/*
 * Carries messages over datagrams with optional reliability, ordering, splitting, encryption and
 * paced sending. Send turns a message into one record or several fragments in a priority queue;
 * Update packs acknowledgements, due resends and queued records into datagrams and keeps reliable
 * records until acknowledge marks them. HandleDatagram decrypts, applies acknowledgements, drops
 * duplicates and passes messages through sequencing, reassembly and ordering to outputQueue, which
 * Receive empties. The public calls share one recursive lock, and records are taken from and given
 * back to one pool. Once dead is set, Update does nothing until a reinitialising Reset.
 */
#include "transport/reliability/DatagramLink.h"

#include "transport/crypto/TransportRandom.h"
#include "transport/net/TransportClock.h"
#include "transport/net/UdpSockets.h"
#include "transport/plugins/MessageIds.h"
#include "transport/plugins/PluginInterface.h"
#include "transport/reliability/DatagramSink.h"

#include <algorithm>
#include <cstring>

namespace VNT {

namespace {

// The bits a message header may take beyond its number and reliability:
// 35 = number and reliability, 72 with channel and ordering index; 1 split
// flag, 80 for the split fields, 16 for the length.
constexpr std::int32_t headerBits = 35;
// The 37 bits more are the 5-bit channel and the 32-bit ordering index that writeMessage adds.
constexpr std::int32_t orderedHeaderBits = 72;
constexpr std::int32_t splitFieldBits = 80;
constexpr std::int32_t lengthFieldBits = 16;
// The acknowledgement block keeps this far below MTU × 8 bits; 81 is the
// room a range count and one more range may take.
constexpr std::int32_t acknowledgementReserveBits = 225;
constexpr std::int32_t acknowledgementRangeReserveBits = 81;
// µs added to the send interval before resending: 100 ms until round trips
// are measured, then four average round trips within 10 ms .. 100 ms, so
// that a lost datagram on a fast link is made good in tens of milliseconds.
constexpr std::uint64_t resendPadding = 100000;
constexpr std::uint64_t minimumResendPadding = 10000;
constexpr std::uint64_t resendPaddingRoundTrips = 4;
constexpr std::uint64_t rateWindow = 10000000;  // µs
constexpr std::uint64_t congestedIntervalCeiling = 100000;
// The bytes of a full datagram, to turn acknowledged bytes into datagrams.
constexpr std::uint64_t fullDatagramBytes = 1400;

int clampMtu(int mtu) { return std::max(DatagramLink::minimumMtu, std::min(mtu, DatagramLink::maximumMtu)); }

// Rounds up so that a small interval still changes: 4 percent of 10 is (40 + 99) / 100 = 1, while
// 4 percent of 1000 is exactly 40.
std::uint64_t ceilPercent(std::uint64_t value, std::uint64_t percent) { return (value * percent + 99) / 100; }

void writeBits(BitStream& out, std::uint8_t value, int bits) { out.AppendBits(&value, bits, true); }

bool readBits(BitStream& in, std::uint8_t& value, int bits) {
    value = 0;
    return in.ExtractBits(&value, bits, true);
}

// Low byte first: 0x01020304 is stored as 04 03 02 01.
void putUint32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

DatagramLink::DatagramLink() : stream(datagramStreamBytes), cipherBuffer(datagramStreamBytes + 64) { Reset(true); }

DatagramLink::~DatagramLink() { Reset(false); }

void DatagramLink::free(MessageRecord* record) { pool.Give(record); }

// Gives every held record back to the pool; the destructor stops there. With reinitialise set,
// numbering, pacing and statistics start over too. Message numbers then begin at 0 again, so the
// other end must start afresh as well, or its duplicate window would take new messages for old
// ones. Timeout, key, sink and simulation settings are kept.
void DatagramLink::Reset(bool reinitialise) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (auto& q : sendQueues) {
        for (MessageRecord* r : q)
            free(r);
        q.clear();
    }
    // Every record awaiting acknowledgement is also in the resend queue.
    for (MessageRecord* r : resendQueue)
        free(r);
    resendQueue.clear();
    resendIndex.clear();
    bytesInFlight = 0;
    for (MessageRecord* r : outputQueue)
        free(r);
    outputQueue.clear();
    for (auto& s : splits)
        releaseSplit(s.second);
    splits.clear();
    for (auto& c : channels) {
        for (auto& w : c.waiting)
            free(w.second);
        c.waiting.clear();
    }
    delayed.clear();
    acknowledgements.Clear();
    heldBytes = 0;
    heldMessages = 0;
    splitFragmentsHeld = 0;
    // Every record is back: the pages a peer made the link fill go with it.
    pool.ReleasePages();
    if (!reinitialise)
        return;

    duplicates.Reset();
    for (auto& c : channels)
        c.nextSequence = c.nextOrder = c.expectedOrder = c.lowestSequence = 0;
    nextMessageNumber = 0;
    nextSplitId = 0;
    sentDatagramCounter = receivedDatagramCounter = 0;
    lastUpdateTime = 0;
    sendInterval = initialSendInterval;
    nextSendTime = 0;
    roundTripSum = roundTripCount = lastRoundTrip = 0;
    deliveryStart = acknowledgedBytes = 0;
    nextRateAdjustTime = lastRateReduction = lastRateIncrease = 0;
    bandwidthDebt = 0;
    oldestOutstanding = 0;
    windowStart = windowBits = 0;
    echoedTime = 0;
    continuousSending = false;
    newestDatagramReliable = false;
    // A fresh link starts by doubling its rate; only this line turns that phase on again once
    // adjustRate has ended it.
    probing = true;
    probingStrike = false;
    dead = false;
    statistics = PeerStatistics();
    statistics.connectionStartMs = ClockMs();
}

// ---------------------------------------------------------------- settings

void DatagramLink::SetTimeout(std::uint32_t ms) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    timeoutMs = ms;
}

std::uint32_t DatagramLink::GetTimeout() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return timeoutMs;
}

void DatagramLink::SetUnreliableLifetime(std::uint32_t ms) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    unreliableLifetime = std::uint64_t(ms) * 1000;
}

void DatagramLink::SetSplitProgressInterval(std::uint32_t fragments) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    splitProgressInterval = fragments;
}

void DatagramLink::SetKey(const std::uint8_t* key) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (key)
        encryptor.SetKey(key);
    else
        encryptor.ClearKey();
}

void DatagramLink::SimulateNetwork(double maximumSendBps, std::uint16_t minimumExtraPingMs, std::uint16_t pingVariance,
                                   double lossFraction) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Kept within 0 to 1, where 1 loses every datagram; a negative fraction turns the loss off.
    simulatedLoss = lossFraction > 0 ? std::min(lossFraction, 1.0) : 0.0;
    simulatedMaximumSendBps = maximumSendBps;
    simulatedExtraPingMs = minimumExtraPingMs;
    simulatedPingVariance = pingVariance;
}

void DatagramLink::SetDatagramSink(DatagramSink* s) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    sink = s;
}

std::uint64_t DatagramLink::LastRoundTrip() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return lastRoundTrip;
}

std::uint64_t DatagramLink::GetLastRateIncreaseTime() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return lastRateIncrease;
}

std::uint64_t DatagramLink::GetLastRateReductionTime() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return lastRateReduction;
}

std::uint64_t DatagramLink::GetSendInterval() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return sendInterval;
}

bool DatagramLink::HasPendingOutput() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return hasQueuedMessage() || !acknowledgements.Empty() || !resendIndex.empty();
}

// Tells when Update next has work: 0 means at once, UINT64_MAX that nothing is planned. Resends
// and delayed datagrams leave only when their time is strictly below the current one, hence the +
// 1 on both; waking exactly at the stored time would find nothing to send.
std::uint64_t DatagramLink::NextUpdateTime() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (dead)
        return UINT64_MAX;
    if (!acknowledgements.Empty())
        return 0;
    std::uint64_t next = UINT64_MAX;
    if (hasQueuedMessage()) {
        if (pathIsEmpty())
            return 0;
        // New reliable data held back by the window waits for
        // acknowledgements, which come in datagrams, or for a resend.
        bool sendable = bytesInFlight < maximumBytesInFlight;
        for (int p = 0; p < NumberOfPriorities && !sendable; ++p)
            sendable = !sendQueues[p].empty() && !isReliable(sendQueues[p].front()->reliability);
        if (sendable)
            next = nextSendTime;
    }
    // Resends go out in a sending turn after their time; entries already
    // acknowledged wait only to be cleared.
    for (MessageRecord* r : resendQueue) {
        // A time of 0 marks a record that acknowledge has already taken out of resendIndex. Only
        // the first live record counts, because buildDatagram also works from the front and stops
        // at the first one that is not due.
        if (r->nextActionTime == 0)
            continue;
        next = std::min(next, std::max(r->nextActionTime + 1, nextSendTime));
        break;
    }
    for (const DelayedDatagram& d : delayed)
        next = std::min(next, d.sendTime + 1);
    return next;
}

bool DatagramLink::hasQueuedMessage() const {
    for (auto& q : sendQueues)
        if (!q.empty())
            return true;
    return false;
}

bool DatagramLink::pathIsEmpty() const {
    // Without a reliable message in the newest datagram nothing tells that
    // it arrived.
    return resendIndex.empty() && newestDatagramReliable;
}

bool DatagramLink::HasPendingAcks() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return !acknowledgements.Empty();
}

// Applies the same limit as Update but does not mark the link dead. The count runs from the first
// unacknowledged send or the latest acknowledgement, whichever is later: with a timeout of 10000
// ms it is reached after 10000000 µs without progress.
bool DatagramLink::AckOverdue(std::uint64_t time) const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return oldestOutstanding != 0 && time > oldestOutstanding + std::uint64_t(timeoutMs) * 1000;
}

std::uint64_t DatagramLink::HeldBytes() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return heldBytes;
}

bool DatagramLink::IsDead() const {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return dead;
}

// Copies queue lengths and rates into the statistics just before they are read, so they need no
// upkeep elsewhere. The caller must hold the lock.
void DatagramLink::refreshDerived() {
    for (int p = 0; p < NumberOfPriorities; ++p)
        statistics.messagesWaiting[p] = std::uint32_t(sendQueues[p].size());
    statistics.acknowledgementRangesPending = std::uint32_t(acknowledgements.Size());
    statistics.messagesAwaitingAcknowledgement = std::uint32_t(resendIndex.size());
    statistics.splitFragmentsWaiting = std::uint32_t(splitFragmentsHeld);
    statistics.outputQueueMessages = std::uint32_t(outputQueue.size());
    // The rate covers the current window only: 2000000 bits in 4 s give 500000 bits per second. An
    // empty window gives 0 and avoids a division by zero.
    const std::uint64_t windowLength = lastUpdateTime > windowStart ? lastUpdateTime - windowStart : 0;
    statistics.bitsPerSecond =
        windowBits == 0 || windowLength == 0 ? 0.0 : double(windowBits) / (double(windowLength) / 1e6);
    statistics.bandwidthExceeded = continuousSending && lastUpdateTime > lastRateReduction + 1000000;
    statistics.sendIntervalUs = sendInterval;
}

PeerStatistics DatagramLink::GetStatistics() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    refreshDerived();
    return statistics;
}

// ---------------------------------------------------------------- sending

bool DatagramLink::Send(const std::uint8_t* data, std::uint32_t lengthBits, SendPriority priority,
                        SendReliability reliability, std::uint8_t orderingChannel, int mtu, std::uint64_t time) {
    if (lengthBits == 0 || !data)
        return false;
    // Rounds up to whole bytes: 12 bits occupy (12 + 7) / 8 = 2.
    const std::uint32_t bytes = (lengthBits + 7) / 8;
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes]);
    std::memcpy(copy.get(), data, bytes);
    return Send(std::move(copy), lengthBits, priority, reliability, orderingChannel, mtu, time);
}

// Takes over the block without copying it. An unknown reliability, priority or channel is replaced
// by Reliable, HighPriority or 0 rather than refused; only an empty message makes it return false.
bool DatagramLink::Send(std::unique_ptr<std::uint8_t[]> data, std::uint32_t lengthBits, SendPriority priority,
                        SendReliability reliability, std::uint8_t orderingChannel, int mtu, std::uint64_t time) {
    if (reliability > ReliableSequenced)
        reliability = Reliable;
    if (priority >= NumberOfPriorities)
        priority = HighPriority;
    if (orderingChannel >= NumberOfOrderingChannels)
        orderingChannel = 0;
    if (lengthBits == 0 || !data)
        return false;

    std::lock_guard<std::recursive_mutex> hold(lock);
    MessageRecord* r = pool.Take();
    r->creationTime = time;
    r->data = std::move(data);
    r->dataBits = lengthBits;
    r->priority = priority;
    r->reliability = reliability;
    r->orderingChannel = orderingChannel;
    // Sequenced and ordered messages are counted separately on each channel. The index is taken
    // once here, before any splitting, so all fragments of a message share it and the receiver
    // sees no gap.
    OrderingChannel& channel = channels[orderingChannel];
    if (isSequenced(reliability))
        r->orderingIndex = channel.nextSequence++;
    else if (reliability == ReliableOrdered)
        r->orderingIndex = channel.nextOrder++;
    return queue(r, clampMtu(mtu));
}

// Puts the record into its priority queue whole if it fits one datagram, else as fragments in
// index order. The size depends on the key being set now, because encryption takes 16 bytes of
// every datagram. The caller must hold the lock.
bool DatagramLink::queue(MessageRecord* r, int mtu) {
    const int keyBytes = encryptor.IsKeySet() ? 16 : 0;
    const bool ordered = hasOrdering(r->reliability);
    // For an mtu of 1400 an ordered message may have 1400 - 28 - 12 = 1360 bytes, or 1344 with a
    // key.
    const std::uint32_t single = std::uint32_t(mtu - 28 - (ordered ? 12 : 7) - keyBytes);
    const std::uint32_t bytes = r->dataBytes();
    std::deque<MessageRecord*>& q = sendQueues[r->priority];
    if (bytes <= single) {
        ++statistics.unsplitMessagesSent;
        q.push_back(r);
        return true;
    }
    // Fragments of at most P bytes, each with the whole message's fields;
    // they read their pieces from the message's block, which the last of
    // them to go frees.
    const std::uint32_t fragmentBytes = std::uint32_t(mtu - 28 - (ordered ? 22 : 17) - keyBytes);
    // Rounds up without an empty last fragment. With an mtu of 1400, no key and ordering, a
    // fragment has 1350 bytes: 3000 bytes make 2999 / 1350 + 1 = 3 fragments, and 2700 bytes
    // exactly 2.
    const std::uint32_t count = (bytes - 1) / fragmentBytes + 1;
    ++statistics.splitMessagesSent;
    statistics.splitFragmentsMade += count;
    // The block moves into shared ownership, because fragments leave the queues and are
    // acknowledged at different times and each reads its piece from it until then.
    const std::shared_ptr<const std::uint8_t> whole(r->data.release(), std::default_delete<std::uint8_t[]>());
    for (std::uint32_t i = 0; i < count; ++i) {
        MessageRecord* fragment = pool.Take();
        fragment->priority = r->priority;
        fragment->reliability = r->reliability;
        fragment->orderingChannel = r->orderingChannel;
        fragment->orderingIndex = r->orderingIndex;
        fragment->creationTime = r->creationTime;
        fragment->splitId = nextSplitId;
        fragment->splitIndex = i;
        fragment->splitCount = count;
        // The last fragment takes the rest in bits, so the exact bit length survives: of 24000
        // bits, two fragments of 10800 leave 2400.
        fragment->dataBits = i + 1 < count ? fragmentBytes * 8 : r->dataBits - fragmentBytes * 8 * i;
        fragment->whole = whole;
        fragment->piece = whole.get() + std::size_t(i) * fragmentBytes;
        q.push_back(fragment);
    }
    ++nextSplitId;
    // The original record no longer owns any data and only its fields were needed, so it returns
    // to the pool; the fragments stand for it.
    free(r);
    return true;
}

// For an mtu of 1400 this is 1372 * 8 = 10976 bits, or 10848 with a key.
std::int32_t DatagramLink::budgetBits(int mtu) const { return (mtu - 28) * 8 - (encryptor.IsKeySet() ? 128 : 0); }

// Reserves the largest header the message can need on top of what the stream already holds. An
// unsplit ordered message of 1360 bytes after 1 bit needs 1 + 72 + 1 + 16 + 10880 = 10970 bits and
// fits a budget of 10976.
bool DatagramLink::fits(const MessageRecord& r, std::int32_t budget) const {
    const std::int64_t need = std::int64_t(stream.GetWriteOffset()) +
                              (hasOrdering(r.reliability) ? orderedHeaderBits : headerBits) + 1 +
                              (r.splitCount ? splitFieldBits : 0) + lengthFieldBits + r.dataBits;
    return need <= budget;
}

// Counts first how many ranges fit, because the count is written ahead of them. With an mtu of
// 1400 the limit is 10975 bits, which admits 168 ranges of 65 bits. Ranges beyond that stay in the
// list for the next datagram.
void DatagramLink::writeAcknowledgements(int mtu) {
    const std::int32_t limit = mtu * 8 - acknowledgementReserveBits;
    std::size_t count = 0;
    std::int32_t bits = 0;
    while (count < acknowledgements.Size() && acknowledgementRangeReserveBits + bits <= limit) {
        const AckRangeList::Range& r = acknowledgements[count];
        // One flag bit and one 32-bit number for a single message, or two numbers for a range.
        // This must match what the loop below writes.
        bits += r.first == r.last ? 33 : 65;
        ++count;
    }
    const std::int32_t start = stream.GetWriteOffset();
    stream.WritePacked(std::uint16_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        const AckRangeList::Range& r = acknowledgements[i];
        const bool single = r.first == r.last;
        stream.Write(single);
        stream.Write(r.first);
        if (!single)
            stream.Write(r.last);
    }
    // The ranges are forgotten once written, not once they arrive. If the datagram is lost, the
    // other end sends its messages again, and HandleDatagram acknowledges the duplicates anew.
    acknowledgements.RemoveFront(count);
    statistics.acknowledgementBitsSent += std::uint32_t(stream.GetWriteOffset() - start);
}

// Writes one record in the layout parseMessage reads, so the order and widths of the fields must
// change in both together. The first message of a datagram is preceded by the messages flag and
// the send time in milliseconds, which the other end echoes with its acknowledgements.
void DatagramLink::writeMessage(MessageRecord& r, bool firstSend, bool& firstInDatagram, PeerAddress address,
                                std::uint64_t time, const std::vector<PluginInterface*>& plugins) {
    for (PluginInterface* p : plugins)
        p->OnMessageRecord(r, sentDatagramCounter, address.binaryAddress, address.port, std::uint32_t(time / 1000),
                           true);
    if (firstInDatagram) {
        stream.WriteOneBit();
        stream.Write(std::uint32_t(time / 1000));
        firstInDatagram = false;
    }
    // The number is given at the first send, not when queued, so numbers follow the order of
    // sending across priorities. A resend keeps its number, by which the receiver recognises a
    // duplicate.
    if (firstSend) {
        r.messageNumber = nextMessageNumber++;
        r.numberAssigned = true;
    }
    stream.Write(r.messageNumber);
    writeBits(stream, std::uint8_t(r.reliability), 3);
    if (hasOrdering(r.reliability)) {
        writeBits(stream, r.orderingChannel, 5);
        stream.Write(r.orderingIndex);
    }
    stream.Write(r.splitCount != 0);
    if (r.splitCount != 0) {
        stream.Write(r.splitId);
        stream.WritePacked(r.splitIndex);
        stream.WritePacked(r.splitCount);
    }
    stream.WritePacked(std::uint16_t(r.dataBits));
    // The payload starts on a whole byte, so the receiver can refer to it in place instead of
    // shifting bits.
    stream.AlignWriteToByteBoundary();
    stream.WriteBytes(r.bytes(), std::int32_t(r.dataBytes()));
    r.datagramNumber = sentDatagramCounter;
}

// Fills the stream with acknowledgements, then due resends, then new messages by priority. The
// result tells Update whether to send it and whether it uses up pacing credit.
DatagramLink::DatagramContent DatagramLink::buildDatagram(PeerAddress address, int mtu, std::uint64_t time,
                                                          const std::vector<PluginInterface*>& plugins) {
    const std::int32_t budget = budgetBits(mtu);
    stream.Reset();
    const bool wroteAcks = !acknowledgements.Empty();
    if (wroteAcks) {
        stream.WriteOneBit();
        stream.Write(echoedTime);
        writeAcknowledgements(mtu);
    } else {
        stream.WriteZeroBit();
    }
    bool firstInDatagram = true;
    bool carriesReliable = false;
    bool full = false;
    std::uint64_t padding = resendPadding;
    if (roundTripCount != 0)
        padding = std::max(minimumResendPadding,
                           std::min(resendPadding, resendPaddingRoundTrips * (roundTripSum / roundTripCount)));
    // With an average round trip of 5 ms the padding is 4 * 5000 = 20000 µs; with a send interval
    // of 1000 µs the resend is due after 3 * 21000 = 63000 µs.
    const std::uint64_t resendAt = time + 3 * (sendInterval + padding);

    while (!resendQueue.empty()) {
        MessageRecord* r = resendQueue.front();
        // acknowledge cannot cheaply remove a record from the middle of this queue, so it only
        // sets the time to 0; the record is freed here when it reaches the front.
        if (r->nextActionTime == 0) {  // acknowledged meanwhile
            resendQueue.pop_front();
            free(r);
            continue;
        }
        if (r->nextActionTime >= time)
            break;
        // A record too large for the budget is still sent when the datagram is otherwise empty;
        // without this exception it would block the queue for good.
        if (!fits(*r, budget) && !(firstInDatagram && !wroteAcks)) {
            full = true;
            break;
        }
        resendQueue.pop_front();
        const std::int32_t before = stream.GetWriteOffset();
        writeMessage(*r, false, firstInDatagram, address, time, plugins);
        carriesReliable = true;
        // Once a message has gone out twice, its acknowledgement does not tell which copy arrived.
        // Clearing the time makes adjustRate use the echoed stamp for it instead.
        r->firstSendTime = 0;
        ++statistics.messagesResent;
        ++statistics.messagesResentAgain;
        statistics.dataBitsResent += r->dataBits;
        statistics.totalBitsResent += std::uint32_t(stream.GetWriteOffset() - before);
        // Moved to the back with a new time, so this loop does not meet it as due again within the
        // same datagram.
        r->nextActionTime = resendAt;
        resendQueue.push_back(r);
    }

    for (int p = 0; p < NumberOfPriorities && !full; ++p) {
        std::deque<MessageRecord*>& q = sendQueues[p];
        while (!q.empty()) {
            MessageRecord* r = q.front();
            // An unreliable message that waited longer than its lifetime is dropped unsent; a
            // lifetime of 0 switches this off. Reliable messages do not expire here.
            if (!isReliable(r->reliability) && unreliableLifetime != 0 && time > r->creationTime + unreliableLifetime) {
                q.pop_front();
                free(r);
                continue;
            }
            // A message queued before the connection got its key may be up to
            // 16 bytes over the keyed budget; it goes alone in a datagram
            // rather than block its queue for ever.
            if (!fits(*r, budget) && !(firstInDatagram && !wroteAcks))
                break;
            // New reliable data waits while the peer has a window's worth
            // unacknowledged; resends and acknowledgements still go out.
            if (isReliable(r->reliability) && bytesInFlight >= maximumBytesInFlight) {
                // Setting full also ends the outer loop, so no lower priority overtakes the
                // message that waits for the window.
                full = true;
                break;
            }
            q.pop_front();
            const std::int32_t before = stream.GetWriteOffset();
            writeMessage(*r, true, firstInDatagram, address, time, plugins);
            ++statistics.messagesSent[p];
            statistics.dataBitsSent[p] += r->dataBits;
            statistics.totalBitsSentPerPriority[p] += std::uint32_t(stream.GetWriteOffset() - before);
            if (isReliable(r->reliability)) {
                carriesReliable = true;
                r->nextActionTime = resendAt;
                r->firstSendTime = time;
                if (deliveryStart == 0)
                    deliveryStart = time;
                // From here the record is in both containers: resendIndex finds it by number for
                // acknowledge, while resendQueue owns it and decides when it is freed.
                // bytesInFlight counts it once, however often it is resent.
                resendIndex[r->messageNumber] = r;
                bytesInFlight += r->dataBytes();
                resendQueue.push_back(r);
                // Starts the timeout only if nothing was awaiting acknowledgement; later sends
                // must not push it back.
                if (oldestOutstanding == 0)
                    oldestOutstanding = time;
            } else {
                free(r);
            }
        }
    }

    if (firstInDatagram)
        stream.WriteZeroBit();
    else
        newestDatagramReliable = carriesReliable;
    // The datagram counter does not move for a stream that holds nothing, so datagram numbers have
    // no gaps.
    if (!wroteAcks && firstInDatagram)
        return DatagramContent::Nothing;
    ++sentDatagramCounter;
    return firstInDatagram ? DatagramContent::AcknowledgementsOnly : DatagramContent::Messages;
}

void DatagramLink::transmit(win::SOCKET socket, PeerAddress address, const std::uint8_t* data, std::uint32_t length) {
    if (sink)
        sink->SendDatagram(data, length, address);
    else
        UdpSockets::SendTo(socket, data, int(length), address.binaryAddress, address.port);
}

// Encrypts the finished stream if a key is set, books it and hands it to transmit, unless the
// simulation drops or delays it. Statistics and bandwidth debt use the encrypted length, which is
// what goes on the wire.
void DatagramLink::sendDatagram(win::SOCKET socket, PeerAddress address, std::uint64_t time,
                                std::uint32_t bandwidthLimitBps) {
    const std::uint8_t* data = stream.GetData();
    std::uint32_t length = std::uint32_t(stream.GetByteLength());
    if (encryptor.IsKeySet()) {
        // The buffer grows before encryption, so the ciphertext with its overhead has room
        // whatever the stream's length.
        if (cipherBuffer.size() < std::size_t(length) + BlockEncryptor::maximumOverhead)
            cipherBuffer.resize(std::size_t(length) + BlockEncryptor::maximumOverhead);
        std::uint32_t encrypted = 0;
        encryptor.Encrypt(data, length, cipherBuffer.data(), &encrypted);
        statistics.encryptionBitsAdded += (encrypted - length) * 8;
        data = cipherBuffer.data();
        length = encrypted;
    }
    ++statistics.datagramsSent;
    statistics.totalBitsSent += length * 8;
    windowBits += length * 8;
    if (bandwidthLimitBps != 0)
        bandwidthDebt += std::int64_t(std::uint64_t(length) * 8 * 1000000 / bandwidthLimitBps);
    // A simulated loss takes the datagram after it counts as sent.
    if (simulatedLoss > 0 && double(TransportRandom::Process().Next()) < simulatedLoss * 4294967296.0)
        return;
    // The bytes are copied, because the stream and the cipher buffer are reused for the next
    // datagram long before this one leaves from Update.
    if (simulatedExtraPingMs != 0 || simulatedPingVariance != 0) {
        const std::uint32_t jitter =
            simulatedPingVariance ? TransportRandom::Process().Next() % simulatedPingVariance : 0;
        DelayedDatagram d;
        d.sendTime = time + std::uint64_t(simulatedExtraPingMs) * 1000 + jitter;
        d.bytes.assign(data, data + std::min<std::uint32_t>(length, UdpSockets::maximumDatagramBytes));
        delayed.push_back(std::move(d));
        return;
    }
    transmit(socket, address, data, length);
}

// One turn of the link: checks the timeout, renews the rate window, pays off bandwidth debt, sends
// what is due and releases delayed datagrams. It needs calling regularly, since resends and queued
// messages leave only from here. Plug-ins are called with the lock held.
void DatagramLink::Update(win::SOCKET socket, PeerAddress address, int mtu, std::uint64_t time,
                          std::uint32_t bandwidthLimitBps, const std::vector<PluginInterface*>& plugins) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (dead)
        return;
    mtu = clampMtu(mtu);
    // Time that does not advance sends nothing. Taking the value over even so lets the link go on
    // from there after the clock has stepped back.
    if (time <= lastUpdateTime) {
        lastUpdateTime = time;
        return;
    }
    const std::uint64_t elapsed = time - lastUpdateTime;
    lastUpdateTime = time;

    // The timeout applies only while reliable messages are unacknowledged, so an idle link does
    // not die here.
    if (!resendIndex.empty() && oldestOutstanding != 0 && time > oldestOutstanding + std::uint64_t(timeoutMs) * 1000) {
        dead = true;
        return;
    }

    if (time >= windowStart + rateWindow) {
        windowStart = time;
        windowBits = 0;
        const std::uint64_t average = roundTripCount ? roundTripSum / roundTripCount : lastRoundTrip;
        // Keeps the average but limits its weight to 100 samples, so that newer ones can still
        // move it: a sum of 2000000 over 400 samples becomes 500000 over 100, both 5000 µs.
        roundTripSum = 100 * average;
        roundTripCount = 100;
    }

    bool sendPhase = true;
    // The debt is in µs: 1250 bytes at a limit of 1000000 bits per second add 10000. Each update
    // pays off the time elapsed, and until the debt is gone not even acknowledgements leave.
    if (bandwidthLimitBps != 0 && bandwidthDebt > 0) {
        bandwidthDebt -= std::int64_t(elapsed);
        if (bandwidthDebt >= 0) {
            continuousSending = false;
            sendPhase = false;
        } else {
            bandwidthDebt = 0;
        }
    }

    // When the peer has acknowledged every datagram this link sent, none of
    // them is on the path: the next one cannot join a queue there, so it
    // leaves at once whatever the send interval, and the pacing counts from
    // now. A request answered by a reply thus never waits out an interval
    // that an earlier burst lengthened, and a link never sends slower than
    // one datagram per round trip.
    if (sendPhase && time < nextSendTime && pathIsEmpty() && hasQueuedMessage())
        nextSendTime = time;

    if (sendPhase && time < nextSendTime) {
        // Before the next message datagram is due, acknowledgements still go out on their own, so
        // the pacing of this side does not stretch the round trip the other side measures.
        if (!acknowledgements.Empty()) {
            stream.Reset();
            stream.WriteOneBit();
            stream.Write(echoedTime);
            writeAcknowledgements(mtu);
            sendDatagram(socket, address, time, bandwidthLimitBps);
        }
    } else if (sendPhase) {
        // Time not used for sending is kept as credit for a burst, up to
        // burstDatagrams intervals: a datagram on an idle link leaves at
        // once, and only what is queued beyond the credit waits its turn.
        std::uint64_t allowance = time - nextSendTime;
        // Without this limit a link that was idle for a minute would send a minute's worth of
        // datagrams in one burst. Moving nextSendTime forward discards the surplus for good.
        if (allowance > burstDatagrams * sendInterval) {
            allowance = burstDatagrams * sendInterval;
            nextSendTime = time - allowance;
        }
        // A datagram is due from nextSendTime on, so at least one may go.
        // Acknowledgements alone take no credit, as they do not between
        // due times: a link that has only acknowledged keeps its credit for
        // its own next message (an answer leaves at once).
        std::uint64_t used = 0;
        for (;;) {
            const DatagramContent content = buildDatagram(address, mtu, time, plugins);
            if (content == DatagramContent::Nothing)
                break;
            sendDatagram(socket, address, time, bandwidthLimitBps);
            // Acknowledgements may have left no room for a message, so the loop builds another
            // datagram. It ends because each pass removes the ranges it wrote.
            if (content == DatagramContent::AcknowledgementsOnly)
                continue;
            used += sendInterval;
            // Over 30 ms of debt ends the burst early; the loop may run past zero by that much,
            // and later updates pay it off.
            if (bandwidthLimitBps != 0 && bandwidthDebt > 30000)
                break;
            if (used >= allowance)
                break;
        }
        // With an interval of 1000 µs and an allowance of 2500, three datagrams go and
        // nextSendTime ends 500 µs in the future. Reaching the allowance means that the pacing,
        // not a lack of data, ended the burst, and adjustRate changes the rate only in that state.
        nextSendTime += used;
        continuousSending = used != 0 && used >= allowance;
    }

    // Filling the gap with the last entry avoids shifting the rest, so i must not advance after a
    // removal: the moved entry still has to be checked.
    for (std::size_t i = 0; i < delayed.size();) {
        if (delayed[i].sendTime < time) {
            transmit(socket, address, delayed[i].bytes.data(), std::uint32_t(delayed[i].bytes.size()));
            delayed[i] = std::move(delayed.back());
            delayed.pop_back();
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------- receiving

std::uint64_t DatagramLink::acknowledge(std::uint32_t first, std::uint32_t last, std::uint64_t time) {
    // Bounded by the messages actually outstanding, whatever the range's width.
    std::uint64_t found = 0, newestSend = 0;
    // Searching for the first outstanding number and walking from there means that a range of
    // billions of numbers costs no more than the messages it really covers.
    auto it = resendIndex.lower_bound(first);
    while (it != resendIndex.end() && it->first <= last) {
        newestSend = std::max(newestSend, it->second->firstSendTime);
        acknowledgedBytes += it->second->dataBytes();
        bytesInFlight -= std::min<std::uint64_t>(bytesInFlight, it->second->dataBytes());
        // The record stays in resendQueue, which still owns it; only the index entry goes. Freeing
        // it here would leave a dangling pointer in that queue.
        it->second->nextActionTime = 0;
        it = resendIndex.erase(it);
        ++found;
    }
    // Taken in 64 bits, since the full range 0 to 0xFFFFFFFF has a width that 32 bits cannot hold.
    const std::uint64_t width = std::uint64_t(last) - first + 1;
    statistics.duplicateAcknowledgements += std::uint32_t(width - found);
    // The timeout starts over with each range while messages are outstanding, so it measures
    // silence rather than the age of one message.
    oldestOutstanding = resendIndex.empty() ? 0 : time;
    return newestSend;
}

// Takes a round-trip sample from an acknowledgement and adapts the send interval at most once per
// round trip. The interval halves while probing and afterwards shrinks by 2 percent or grows by 4,
// depending on whether the sample stands out from the average.
void DatagramLink::adjustRate(std::uint32_t echoedMs, std::uint64_t sentUs, std::uint64_t time) {
    std::uint64_t sample;
    // The send time is exact to the µs but is 0 when the acknowledged messages were resent or were
    // no longer outstanding; then the stamp must do.
    if (sentUs != 0 && sentUs <= time) {
        sample = time - sentUs;
    } else {
        // From the echoed stamp: the difference is taken in 32-bit
        // milliseconds, as the stamps travel, so that it stays right when the
        // millisecond clock wraps.
        const std::uint32_t elapsedMs = std::uint32_t(time / 1000) - echoedMs;
        sample = std::uint64_t(elapsedMs) * 1000 + time % 1000;
    }
    lastRoundTrip = sample;
    // The first sample is its own average and so does not count as congested. With an average of
    // 5000 µs the limit is 12000 while probing and 7000 afterwards.
    const std::uint64_t average = roundTripCount ? roundTripSum / roundTripCount : sample;
    // A link that did not use up its credit has not tested its rate, so its samples change neither
    // interval nor average.
    if (!continuousSending || time < nextRateAdjustTime)
        return;
    // Samples wander with the scheduling of both ends (and carry the
    // millisecond truncation when they come from the stamp), so while the
    // rate doubles only a clear rise (twice the average and 2 ms more) ends
    // the doubling.
    const bool congested = probing ? sample > average * 2 + 2000 : sample > average * 6 / 5 + 1000;
    if (congested && probing && !probingStrike) {
        // One late sample may be a stall of either end rather than a
        // queue: the doubling pauses for a round trip, and ends when the
        // next sample is late as well.
        probingStrike = true;
    } else if (congested) {
        // From now on the rate moves in small steps only. nextSendTime shifts by the same amount,
        // so the slower pace applies to the datagram already scheduled.
        probing = false;
        const std::uint64_t d = ceilPercent(sendInterval, 4);
        sendInterval += d;
        nextSendTime += d;
        lastRateReduction = time;
        if (sendInterval > congestedIntervalCeiling) {
            // At the ceiling the average is replaced by one sample of a full second. Later samples
            // then look short beside it, and the link can speed up again instead of staying at its
            // slowest.
            sendInterval = congestedIntervalCeiling;
            roundTripSum = 1000000;
            roundTripCount = 1;
        }
    } else {
        probingStrike = false;
        if (probing && sendInterval / 2 < probingIntervalFloor)
            probing = false;
        std::uint64_t d = probing ? sendInterval / 2 : ceilPercent(sendInterval, 2);
        // While the rate doubles, the bytes the peer acknowledged since the
        // last step show a rate it takes at least; the interval goes there
        // at once when that is faster than doubling (a first burst on a
        // fast link shows it within one round trip).
        if (probing && acknowledgedBytes != 0 && time > deliveryStart && deliveryStart != 0) {
            // Example: 280000 bytes acknowledged in 20000 µs are 200 full datagrams, one per 100
            // µs. An interval of 1000 would halve to 500, but goes straight to 100 if the floor
            // allows it.
            const std::uint64_t shown =
                std::max(probingIntervalFloor, (time - deliveryStart) * fullDatagramBytes / acknowledgedBytes);
            if (shown < sendInterval - d)
                d = sendInterval - shown;
        }
        // The interval must not reach 0, which would end the pacing: at 1 µs the step is also 1
        // and is left out.
        if (d < sendInterval) {
            sendInterval -= d;
            nextSendTime = nextSendTime > d ? nextSendTime - d : 0;
        }
        // Congested samples are left out of the average; otherwise a growing queue would raise the
        // very limit meant to detect it.
        roundTripSum += sample;
        ++roundTripCount;
        lastRateIncrease = time;
    }
    // Waits one round trip, so the next sample shows the effect of this step and not of the rate
    // before it.
    nextRateAdjustTime = time + sample;
    deliveryStart = time;
    acknowledgedBytes = 0;
}

// Reads the next message, or returns null if a field is missing or out of range; all checks come
// before the record is taken, so a failure leaves nothing to free. The record only points into the
// datagram, so the caller must keep or free it while that buffer exists.
MessageRecord* DatagramLink::parseMessage(BitStream& in, std::uint64_t time) {
    std::uint32_t number;
    std::uint8_t reliability;
    if (!in.Read(number) || !readBits(in, reliability, 3) || reliability > ReliableSequenced)
        return nullptr;
    std::uint8_t channel = 0;
    std::uint32_t orderingIndex = 0;
    if (hasOrdering(SendReliability(reliability)) && (!readBits(in, channel, 5) || !in.Read(orderingIndex)))
        return nullptr;
    bool split;
    std::uint16_t splitId = 0;
    std::uint32_t splitIndex = 0, splitCount = 0;
    if (!in.Read(split))
        return nullptr;
    if (split) {
        if (!in.Read(splitId) || !in.ReadPacked(splitIndex) || !in.ReadPacked(splitCount))
            return nullptr;
        // Checked here so that no later step trusts them: a count of 0 would
        // read as "not split", an index at or past the count never completes.
        if (splitCount == 0 || splitIndex >= splitCount || splitCount > maximumSplitCount)
            return nullptr;
    }
    std::uint16_t bits;
    if (!in.ReadPacked(bits) || bits == 0 || bits > maximumMessageBits)
        return nullptr;
    in.AlignReadToByteBoundary();
    const std::uint32_t bytes = (bits + 7u) / 8u;
    // The payload must lie wholly inside the datagram; later copies rely on this and do not check
    // it again.
    if (std::int64_t(bytes) * 8 > in.GetUnreadBits())
        return nullptr;
    MessageRecord* r = pool.Take();
    r->messageNumber = number;
    r->numberAssigned = true;
    r->reliability = SendReliability(reliability);
    r->orderingChannel = channel;
    r->orderingIndex = orderingIndex;
    r->splitId = splitId;
    r->splitIndex = splitIndex;
    r->splitCount = splitCount;
    r->creationTime = time;
    r->dataBits = bits;
    // The bytes stay in the datagram until the record is kept.
    r->piece = in.GetData() + (in.GetReadOffset() >> 3);
    in.SetReadOffset(in.GetReadOffset() + std::int32_t(bytes) * 8);
    return r;
}

// Processes one datagram: an optional acknowledgement block first, then messages until the data
// ends or one is malformed. It decrypts in place, so the caller's buffer is overwritten. False
// means that nothing usable was found; a null or tiny datagram is ignored and returns true.
bool DatagramLink::HandleDatagram(std::uint8_t* data, std::uint32_t length, PeerAddress address,
                                  const std::vector<PluginInterface*>& plugins, std::uint64_t time) {
    if (!data || length <= 2)
        return true;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (length > std::uint32_t(datagramStreamBytes) + BlockEncryptor::maximumOverhead)
        return false;
    if (encryptor.IsKeySet()) {
        std::uint32_t plain = 0;
        if (!encryptor.Decrypt(data, length, data, &plain)) {
            ++statistics.undecryptableDatagrams;
            statistics.undecryptableBits += length * 8;
            return false;
        }
        length = plain;
    }
    ++statistics.datagramsReceived;
    statistics.bitsReceived += length * 8;

    BitStream in(data, length, false);
    bool hasAcks = false;
    if (!in.Read(hasAcks))
        return false;
    if (hasAcks) {
        std::uint32_t echoed;
        std::uint16_t count;
        if (!in.Read(echoed) || !in.ReadPacked(count))
            return false;
        // Read the whole block before acting on it, so that a malformed one
        // changes nothing.
        AckRangeList::Range ranges[1 + UdpSockets::maximumDatagramBytes * 8 / 33];
        // A range takes at least 33 bits, so a datagram of maximum size cannot hold more than the
        // array does. A larger count is refused before anything is written.
        if (count > sizeof ranges / sizeof ranges[0])
            return false;
        for (std::uint16_t i = 0; i < count; ++i) {
            bool single;
            if (!in.Read(single) || !in.Read(ranges[i].first))
                return false;
            ranges[i].last = ranges[i].first;
            if (!single && !in.Read(ranges[i].last))
                return false;
            // A reversed range would make the width computed in acknowledge wrap to a huge number.
            if (ranges[i].last < ranges[i].first)
                return false;
        }
        std::uint64_t newestSend = 0;
        for (std::uint16_t i = 0; i < count; ++i)
            newestSend = std::max(newestSend, acknowledge(ranges[i].first, ranges[i].last, time));
        // Called once per datagram with the newest send time among all its ranges, so one datagram
        // gives one sample however many messages it acknowledges.
        adjustRate(echoed, newestSend, time);
    }

    bool hasMessages = false;
    if (!in.Read(hasMessages) || !hasMessages)
        return hasAcks;
    std::uint32_t stamp;
    if (in.Read(stamp))
        echoedTime = stamp;

    bool any = false;
    // A message starts with a 32-bit number, so fewer bits are only padding. The test of dead ends
    // the work as soon as a message breaks the limit on held data.
    while (in.GetUnreadBits() >= 32 && !dead) {
        MessageRecord* r = parseMessage(in, time);
        if (!r)
            break;
        any = true;
        for (PluginInterface* p : plugins)
            p->OnMessageRecord(*r, receivedDatagramCounter, address.binaryAddress, address.port,
                               std::uint32_t(time / 1000), false);
        const DuplicateWindow::Result seen = duplicates.Check(r->messageNumber, time);
        if (seen == DuplicateWindow::TooFarAhead ||
            (isReliable(r->reliability) && acknowledgements.Size() >= maximumAcknowledgementRanges)) {
            // Not acknowledged, so the sender tries again once we can take it.
            free(r);
            continue;
        }
        // Duplicates are acknowledged too: the other end repeated the message because the earlier
        // acknowledgement had not reached it in time, and without a new one it would go on
        // repeating.
        if (isReliable(r->reliability)) {
            acknowledgements.Insert(r->messageNumber);
            ++statistics.acknowledgementsOwed;
        }
        if (seen == DuplicateWindow::Duplicate) {
            ++statistics.duplicateMessagesReceived;
            free(r);
            continue;
        }
        ++statistics.messagesReceived;
        receiveMessage(r, time);
    }
    if (!any)
        return hasAcks;
    ++receivedDatagramCounter;
    return true;
}

// Copies the payload out of the datagram buffer, which the caller may reuse once HandleDatagram
// returns. A record that already owns its data is left as it is, so calling this twice does no
// harm.
void DatagramLink::keep(MessageRecord* r) {
    if (r->data || !r->piece)
        return;
    r->data.reset(new std::uint8_t[r->dataBytes()]);
    std::memcpy(r->data.get(), r->piece, r->dataBytes());
    r->piece = nullptr;
}

void DatagramLink::deliver(MessageRecord* r) {
    keep(r);
    outputQueue.push_back(r);
}

// Charges a message that cannot be delivered yet against the limits on bytes and count. Going over
// either one marks the link dead instead of dropping the message, which has already been
// acknowledged and would not be sent again.
bool DatagramLink::holdMore(std::uint32_t bytes) {
    if (heldBytes + bytes > maximumHeldBytes || heldMessages + 1 > maximumHeldMessages) {
        dead = true;
        return false;
    }
    heldBytes += bytes;
    ++heldMessages;
    return true;
}

void DatagramLink::releaseHeld(std::uint32_t bytes) {
    // Clamped at 0, since an unsigned count that wrapped would look like an exceeded limit and
    // kill the link.
    heldBytes -= std::min<std::uint64_t>(heldBytes, bytes);
    if (heldMessages)
        --heldMessages;
}

// Decides what becomes of a new message: sequenced ones are dropped when overtaken, fragments are
// collected until their message is whole, ordered ones may have to wait, and the rest is delivered
// at once. It takes over the record in every case.
void DatagramLink::receiveMessage(MessageRecord* r, std::uint64_t time) {
    if (r->splitCount != 0)
        purgeStaleSplits(time);

    if (isSequenced(r->reliability)) {
        OrderingChannel& c = channels[r->orderingChannel];
        // e is the lowest index still accepted; half of the number range counts as behind it, so
        // the test survives wrapping. For e = 5 index 4 is old and 5 is not; for e = 0x80000010
        // the old ones run from 0x12 to 0x8000000F.
        const std::uint32_t e = c.lowestSequence, i = r->orderingIndex;
        const bool old = e < 0x80000000u ? (i < e || i >= e + 0x80000000u) : (e - 0x80000000u + 2 <= i && i < e);
        if (old) {
            ++statistics.sequencedDroppedAsOld;
            free(r);
            return;
        }
        ++statistics.sequencedDelivered;
        if (r->splitCount != 0) {
            r = storeFragment(r, time);
            if (!r)
                return;
        }
        // Moved on only once the message is complete. Its fragments share one index, so moving at
        // the first of them would make the others look old.
        channels[r->orderingChannel].lowestSequence = r->orderingIndex + 1;
        deliver(r);
        return;
    }

    if (r->splitCount != 0) {
        if (r->reliability != ReliableOrdered)
            r->orderingChannel = 255;
        r = storeFragment(r, time);
        if (!r)
            return;
    }
    if (r->reliability == ReliableOrdered)
        receiveOrdered(r);
    else
        deliver(r);
}

// Delivers a message if its index is the expected one, else holds it back. If 3 is expected and 4
// and 5 arrive first, both wait; when 3 comes, all three are delivered in order and 6 is expected.
void DatagramLink::receiveOrdered(MessageRecord* r) {
    OrderingChannel& c = channels[r->orderingChannel];
    if (r->orderingIndex != c.expectedOrder) {
        ++statistics.orderedHeldBack;
        // A second message with an index already waiting can never be
        // delivered in order; it is dropped rather than held for ever.
        if (c.waiting.count(r->orderingIndex) || !holdMore(heldCost(*r))) {
            free(r);
            return;
        }
        keep(r);
        c.waiting[r->orderingIndex] = r;
        return;
    }
    ++statistics.orderedDeliveredInOrder;
    deliver(r);
    ++c.expectedOrder;
    for (auto it = c.waiting.find(c.expectedOrder); it != c.waiting.end(); it = c.waiting.find(c.expectedOrder)) {
        // The charge is released before deliver, while the record is certainly still owned here;
        // afterwards it belongs to the output queue.
        releaseHeld(heldCost(*it->second));
        deliver(it->second);
        c.waiting.erase(it);
        ++c.expectedOrder;
    }
}

// Adds a fragment to its message and returns the whole message when it was the last one missing,
// else null. Fragments that arrive in order go straight into one block; the others wait in a map
// by index. The fragment is taken over in either case.
MessageRecord* DatagramLink::storeFragment(MessageRecord* fragment, std::uint64_t time) {
    auto found = splits.find(fragment->splitId);
    if (found == splits.end()) {
        SplitRecord fresh;
        fresh.count = fragment->splitCount;
        fresh.reliability = fragment->reliability;
        found = splits.emplace(fragment->splitId, std::move(fresh)).first;
    }
    SplitRecord& s = found->second;
    // Every fragment of one message carries the same count and reliability; a
    // fragment that disagrees or repeats an index is discarded.
    const std::uint32_t index = fragment->splitIndex;
    if (fragment->splitCount != s.count || fragment->reliability != s.reliability || index < s.blockFragments ||
        s.fragments.count(index)) {
        free(fragment);
        if (s.blockFragments == 0 && s.fragments.empty())
            splits.erase(found);
        return nullptr;
    }
    // Both calls may free the fragment or strip its data, so from here on only the copied index is
    // used unless neither took it.
    bool taken = startBlock(s, fragment) || extendBlock(s, fragment);
    if (!taken && !dead && holdMore(heldCost(*fragment))) {
        keep(fragment);
        s.fragments[index] = fragment;
        taken = true;
    }
    if (!taken) {
        free(fragment);
        if (s.blockFragments == 0 && s.fragments.empty())
            splits.erase(found);
        return nullptr;
    }
    ++splitFragmentsHeld;
    s.lastFragmentTime = time;
    absorbWaitingFragments(s);

    // Block and map never share an index, so their sizes add up to the number of distinct
    // fragments received.
    if (s.blockFragments + s.fragments.size() != s.count) {
        noteProgress(s, time);
        return nullptr;
    }
    MessageRecord* whole = joinFragments(s, time);
    splits.erase(found);
    return whole;
}

// Opens the block when fragment 0 is the first to arrive. Otherwise, or if the block would be too
// large, it returns false and the fragments wait one by one.
bool DatagramLink::startBlock(SplitRecord& s, MessageRecord* fragment) {
    if (fragment->splitIndex != 0 || s.head || !s.fragments.empty())
        return false;
    // Only the last fragment may be shorter, so the first one's size times the count is enough: 3
    // * 1350 = 4050 bytes for a message of 3000. The full capacity is charged now, because it is
    // allocated now.
    const std::uint64_t capacity = std::uint64_t(s.count) * fragment->dataBytes();
    if (capacity > maximumBlockBytes || dead)
        return false;
    if (!holdMore(std::uint32_t(capacity) + heldRecordBytes))
        return false;  // the link is dead now: the caller frees the fragment
    s.block.reset(new std::uint8_t[capacity]);
    s.blockCapacity = std::uint32_t(capacity);
    std::memcpy(s.block.get(), fragment->bytes(), fragment->dataBytes());
    s.blockBytes = fragment->dataBytes();
    s.blockBits = fragment->dataBits;
    s.blockFragments = 1;
    fragment->data.reset();
    fragment->piece = nullptr;
    // The emptied record stays as head, for its message fields and for the length of the first
    // fragment.
    s.head = fragment;
    return true;
}

bool DatagramLink::extendBlock(SplitRecord& s, MessageRecord* fragment) {
    const std::uint32_t n = fragment->dataBytes();
    if (!s.block || fragment->splitIndex != s.blockFragments || n > s.blockCapacity - s.blockBytes || dead)
        return false;
    // Charges no bytes, since the block has already paid for its capacity, but still counts one
    // message.
    if (!holdMore(0))
        return false;
    std::memcpy(s.block.get() + s.blockBytes, fragment->bytes(), n);
    s.blockBytes += n;
    s.blockBits += fragment->dataBits;
    ++s.blockFragments;
    free(fragment);
    return true;
}

// After the block has grown, fragments that waited may now be next: with 0 in the block and 2 and
// 3 waiting, the arrival of 1 lets both follow. A fragment that exceeds the remaining capacity
// stays in the map for joinFragments.
void DatagramLink::absorbWaitingFragments(SplitRecord& s) {
    while (s.block && !s.fragments.empty() && s.fragments.begin()->first == s.blockFragments) {
        MessageRecord* f = s.fragments.begin()->second;
        const std::uint32_t n = f->dataBytes();
        if (n > s.blockCapacity - s.blockBytes)
            return;
        std::memcpy(s.block.get() + s.blockBytes, f->bytes(), n);
        s.blockBytes += n;
        s.blockBits += f->dataBits;
        ++s.blockFragments;
        // Its bytes are now within the block's charge and its record is
        // gone; it still counts as one held fragment.
        heldBytes -= std::min<std::uint64_t>(heldBytes, n + heldRecordBytes);
        free(f);
        s.fragments.erase(s.fragments.begin());
    }
}

// Delivers a progress message each time the number of held fragments reaches a multiple of the
// interval: with 100 that is at 100, 200 and so on. The fragment that completes the message gives
// none. Without fragment 0 there is nothing to show, so nothing is sent.
void DatagramLink::noteProgress(const SplitRecord& s, std::uint64_t time) {
    const std::uint32_t held = std::uint32_t(s.blockFragments + s.fragments.size());
    if (splitProgressInterval == 0 || held % splitProgressInterval != 0)
        return;
    const std::uint8_t* first;
    std::uint32_t l;
    if (s.head) {
        first = s.block.get();
        l = s.head->dataBytes();
    } else if (!s.fragments.empty() && s.fragments.begin()->first == 0) {
        first = s.fragments.begin()->second->bytes();
        l = s.fragments.begin()->second->dataBytes();
    } else {
        return;
    }
    MessageRecord* note = pool.Take();
    note->creationTime = time;
    // One id byte and three 32-bit numbers make 13 bytes: fragments held, total count and length
    // of the first fragment, followed by that fragment's bytes.
    note->dataBits = (13 + l) * 8;
    note->data.reset(new std::uint8_t[13 + l]);
    note->data[0] = ID_DOWNLOAD_PROGRESS;
    putUint32(note->data.get() + 1, held);
    putUint32(note->data.get() + 5, s.count);
    putUint32(note->data.get() + 9, l);
    std::memcpy(note->data.get() + 13, first, l);
    deliver(note);
}

// Builds the whole message and releases everything the split held; the caller then removes the map
// entry. The fields come from the lowest fragment.
MessageRecord* DatagramLink::joinFragments(SplitRecord& s, std::uint64_t time) {
    const MessageRecord* lowest = s.head ? s.head : s.fragments.begin()->second;
    std::uint64_t bits = s.blockBits, bytes = s.blockBytes;
    for (auto& p : s.fragments) {
        bits += p.second->dataBits;
        bytes += p.second->dataBytes();
    }
    MessageRecord* whole = pool.Take();
    whole->creationTime = time;
    whole->nextActionTime = 0;
    whole->messageNumber = lowest->messageNumber;
    whole->numberAssigned = true;
    whole->priority = lowest->priority;
    whole->reliability = lowest->reliability;
    whole->orderingChannel = lowest->orderingChannel;
    whole->orderingIndex = lowest->orderingIndex;
    whole->dataBits = std::uint32_t(bits);
    // When every fragment arrived into the block, it becomes the message's data without a copy.
    // Otherwise the block's part comes first and the waiting fragments follow in index order.
    if (s.fragments.empty()) {
        whole->data = std::move(s.block);
    } else {
        whole->data.reset(new std::uint8_t[bytes]);
        std::uint64_t at = s.blockBytes;
        if (s.blockBytes)
            std::memcpy(whole->data.get(), s.block.get(), s.blockBytes);
        for (auto& p : s.fragments) {
            std::memcpy(whole->data.get() + at, p.second->bytes(), p.second->dataBytes());
            at += p.second->dataBytes();
        }
    }
    releaseSplit(s);
    return whole;
}

void DatagramLink::releaseSplit(SplitRecord& s) {
    if (s.head) {
        // Takes back exactly what was charged: the block's full capacity, not the bytes filled,
        // and one message for each fragment within it.
        heldBytes -= std::min<std::uint64_t>(heldBytes, s.blockCapacity + heldRecordBytes);
        heldMessages -= std::min<std::size_t>(heldMessages, s.blockFragments);
        splitFragmentsHeld -= std::min<std::size_t>(splitFragmentsHeld, s.blockFragments);
        free(s.head);
        s.head = nullptr;
    }
    s.block.reset();
    s.blockCapacity = s.blockBytes = s.blockFragments = 0;
    s.blockBits = 0;
    for (auto& p : s.fragments) {
        releaseHeld(heldCost(*p.second));
        --splitFragmentsHeld;
        free(p.second);
    }
    s.fragments.clear();
}

// Drops incomplete unreliable messages that got no fragment for the length of the timeout, since
// their missing parts are not resent. Reliable ones are kept, because theirs will come again.
void DatagramLink::purgeStaleSplits(std::uint64_t time) {
    const std::uint64_t timeout = std::uint64_t(timeoutMs) * 1000;
    for (auto it = splits.begin(); it != splits.end();) {
        SplitRecord& s = it->second;
        if (isReliable(s.reliability) || time <= s.lastFragmentTime + timeout) {
            ++it;
            continue;
        }
        releaseSplit(s);
        it = splits.erase(it);
    }
}

// Hands over the oldest finished message and returns its length in bits. An empty queue gives 0
// and a null block; queued messages are never empty, so 0 is unambiguous.
std::uint32_t DatagramLink::Receive(std::unique_ptr<std::uint8_t[]>& data) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (outputQueue.empty()) {
        data.reset();
        return 0;
    }
    MessageRecord* r = outputQueue.front();
    outputQueue.pop_front();
    data = std::move(r->data);
    const std::uint32_t bits = r->dataBits;
    free(r);
    return bits;
}

}  // namespace VNT
