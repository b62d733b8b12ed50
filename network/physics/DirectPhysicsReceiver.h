// The physics receiver that puts every received pose on its part at once,
// skipping records older than the last one applied to the part.
#pragma once

#include "network/physics/IPhysicsReceiver.h"

namespace VNT {
namespace Network {

class DirectPhysicsReceiver : public IPhysicsReceiver {
public:
    explicit DirectPhysicsReceiver(Replicator* replicator) : IPhysicsReceiver(replicator) {}

    void step(std::uint32_t now) override {}
    void receive(BitStream& stream, std::uint32_t timeStamp) override;

    // The time stamp of the last pose applied to a part, kept with the part.
    struct TimeStamp {
        std::uint32_t value = 0;
    };
};

}  // namespace Network
}  // namespace VNT
