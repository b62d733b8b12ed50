// The statistics item of one connection, under the peer's "Network" item:
// the ping, the packet loss, the traffic counters and the replication
// profilers of the replicator, the ids with waiting references and the
// average size of the instances received.
#pragma once

#include "core/stats/StatsItem.h"
#include "network/replication/Replicator.h"

#include <cstdint>
#include <memory>

namespace VNT {

namespace Stats {
class StatsService;
}

namespace Network {

class Replicator::ReplicatorStatsItem : public Stats::Item {
public:
    // The item with its children, in the order the statistics view shows
    // them. The replicator is held weakly; it detaches the item before its
    // profilers go.
    static std::shared_ptr<ReplicatorStatsItem> create(const std::shared_ptr<Replicator>& replicator);

    explicit ReplicatorStatsItem(const std::shared_ptr<Replicator>& replicator) : replicator(replicator) {}

    // Counts one received new instance of the given size.
    void noteNewInstance(int bits);

    void update() override;

private:
    void makeChildren(const std::shared_ptr<Replicator>& owner);

    std::weak_ptr<Replicator> replicator;
    std::shared_ptr<Stats::Item> waitingRefs, packetLoss, ping, instanceSize;
    std::uint32_t newInstances = 0;
    std::uint64_t newInstanceBits = 0;
};

}  // namespace Network
}  // namespace VNT
