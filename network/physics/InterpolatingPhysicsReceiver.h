// The physics receiver that buffers the last eight poses of each part and
// shows every part a little in the past, interpolating between the two
// buffered poses around that time; the delay follows the spacing of the
// arriving records. Parts of the local character are shown at once.
#pragma once

#include "network/physics/IPhysicsReceiver.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace VNT {
namespace Network {

class InterpolatingPhysicsReceiver : public IPhysicsReceiver {
public:
    explicit InterpolatingPhysicsReceiver(Replicator* replicator) : IPhysicsReceiver(replicator) {}
    ~InterpolatingPhysicsReceiver() override;

    void step(std::uint32_t now) override;
    void receive(BitStream& stream, std::uint32_t timeStamp) override;

    struct Sample {
        std::uint32_t time = 0;
        V3D::CoordinateFrame frame;
        std::vector<float> angles;
    };
    struct Record {
        std::shared_ptr<PartInstance> part;
        double delay = 0.0;  // milliseconds
        int head = 0;        // the newest sample
        int count = 0;
        std::array<Sample, 8> samples;
    };

    // The buffered record of a part, or null.
    const Record* find(const PartInstance* part) const;
    std::size_t size() const { return records.size(); }

private:
    void addSample(Record& record, BitStream& stream, std::uint32_t time, const Instance* character);
    void show(Record& record, std::uint32_t now);

    // Kept in the order the parts first arrived; looked up by part.
    std::vector<std::unique_ptr<Record>> records;
    std::map<const PartInstance*, Record*> index;
};

}  // namespace Network
}  // namespace VNT
