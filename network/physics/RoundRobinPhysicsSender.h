// The round-robin physics sender: one message per call, filled with the
// simulation jobs of the world in turn from where the last message stopped,
// and the remote player's own character at least every 0.1 s.
#pragma once

#include "network/physics/IPhysicsSender.h"

#include <memory>

namespace VNT {

class PartInstance;
class SimJob;

namespace Network {

class Replicator;

class RoundRobinPhysicsSender : public IPhysicsSender {
public:
    explicit RoundRobinPhysicsSender(Replicator* replicator);

    void step() override {}
    // Ignores the maximum: at most one message.
    int send(int maximum) override;

private:
    // Adds the job's record, opening the message first; false when the
    // message is full.
    bool add(BitStream& stream, bool& open, int& opened, SimJob* job, int budget);
    bool writeRecord(BitStream& stream, SimJob* job);

    Replicator* replicator;
    // The job to start from, held through the part of its assembly's root
    // so that a job the kernel drops never leaves a dangling cursor.
    std::weak_ptr<PartInstance> cursor;
    double lastCharacterSend;
};

}  // namespace Network
}  // namespace VNT
