/*
 * Builds and refreshes the statistics subtree of one connection. Creation makes the item first and
 * its children second, binding profiler items to the replicator's profilers and keeping pointers
 * to the four children whose text is computed here. Each update then pulls ping, loss and waiting
 * references from the replicator and its transport, while received instances are pushed in as bit
 * counts and averaged at the next update. The replicator is held weakly, so a vanished connection
 * merely stops the refresh.
 */
#include "network/replication/ReplicatorStatsItem.h"

#include "core/profiling/Profiler.h"
#include "core/stats/ProfilingItem.h"
#include "core/stats/TypedStatsItem.h"
#include "transport/peer/TransportPeerInterface.h"

namespace VNT {
namespace Network {

std::shared_ptr<Replicator::ReplicatorStatsItem> Replicator::ReplicatorStatsItem::create(
    const std::shared_ptr<Replicator>& owner) {
    // The children must exist before the first update, which uses their pointers without a null
    // check.
    auto item = Instance::createInstance<ReplicatorStatsItem>(owner);
    item->makeChildren(owner);
    return item;
}

void Replicator::ReplicatorStatsItem::makeChildren(const std::shared_ptr<Replicator>& owner) {
    const Profilers& p = owner->getProfilers();
    ping = createChildItem("Ping");
    std::shared_ptr<Stats::ProfilingItem> bitsSent = createProfilingItem(*p.bitsSent);
    // The flag is read afresh: the connection's record goes with the
    // connection.
    std::weak_ptr<Replicator> weak = owner;
    // Answers false once the replicator is gone, has no transport, or the transport has no record
    // for the address.
    auto exceeded = Instance::createInstance<Stats::TypedStatsItem<bool>>([weak]() {
        auto r = weak.lock();
        TransportPeerInterface* transport = r ? r->getTransport() : nullptr;
        const PeerStatistics* record = transport ? transport->GetStatistics(r->getRemoteAddress()) : nullptr;
        return record ? PeerStatistics(*record).bandwidthExceeded : false;
    });
    exceeded->setName("Bandwidth Exceeded");
    exceeded->setParent(bitsSent.get());
    packetLoss = createChildItem("Packet Loss");
    createProfilingItem(*p.bitsReceived);
    createProfilingItem(*p.unsplitMessagesSent);
    createProfilingItem(*p.splitMessagesSent);
    std::shared_ptr<Stats::ProfilingItem> replication = createProfilingItem(*p.replication);
    replication->createProfilingItem(*p.dataListening);
    replication->createProfilingItem(*p.dataOut);
    std::shared_ptr<Stats::ProfilingItem> physicsOut = replication->createProfilingItem(*p.physicsOut);
    physicsOut->createProfilingItem(*p.step);
    physicsOut->createProfilingItem(*p.write);
    replication->createProfilingItem(*p.dataIn);
    replication->createProfilingItem(*p.physicsIn);
    instanceSize = replication->createChildItem("Instance size (In)");
    waitingRefs = replication->createChildItem("Waiting Refs");
    instanceSize->formatInt(0);
    waitingRefs->formatInt(0);
}

// A negative size adds no bits but still counts as an instance, so it lowers the average.
void Replicator::ReplicatorStatsItem::noteNewInstance(int bits) {
    ++newInstances;
    newInstanceBits += std::uint64_t(bits < 0 ? 0 : bits);
}

void Replicator::ReplicatorStatsItem::update() {
    std::shared_ptr<Replicator> r = replicator.lock();
    TransportPeerInterface* transport = r ? r->getTransport() : nullptr;
    // Without a transport the items keep their last shown values.
    if (!transport)
        return;
    const PeerAddress remote = r->getRemoteAddress();
    const int last = transport->GetLastPing(remote);
    ping->formatValue(last, "%d avg:%d best:%d", last, transport->GetAveragePing(remote),
                      transport->GetLowestPing(remote));
    waitingRefs->formatInt(int(r->waitingReferenceCount()));
    if (const PeerStatistics* record = transport->GetStatistics(remote)) {
        // A copy taken now: the transport's record belongs to its update
        // thread and to whichever connection uses the slot next.
        const PeerStatistics s = *record;
        // Nothing sent yet counts as no loss.
        const double loss = s.totalBitsSent ? double(s.totalBitsResent) / double(s.totalBitsSent) : 0.0;
        // The value is the fraction, the text a percentage: 60 bits resent of 2000 sent gives 0.03
        // and "3%".
        packetLoss->formatValue(loss, "%.1g%%", loss * 100.0);
    }
    // Average in whole bytes, 0 before the first instance: 2400 bits over 3 instances give 2400 /
    // 24 = 100. The count is widened first so that the product cannot overflow 32 bits.
    const int size = newInstances ? int(newInstanceBits / (std::uint64_t(newInstances) * 8)) : 0;
    instanceSize->formatInt(size);
}

}  // namespace Network
}  // namespace VNT
