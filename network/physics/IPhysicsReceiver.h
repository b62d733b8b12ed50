// The base of the physics receivers, which read ID_PHYSICS messages and move
// the parts they name: the record identity checks and the application of a
// pose and of motor angles, shared by both receivers.
#pragma once

#include "V3D/CoordinateFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class BitStream;
class Instance;
class PartInstance;

namespace Network {

class Replicator;

class IPhysicsReceiver {
public:
    explicit IPhysicsReceiver(Replicator* replicator) : replicator(replicator) {}
    IPhysicsReceiver(const IPhysicsReceiver&) = delete;
    IPhysicsReceiver& operator=(const IPhysicsReceiver&) = delete;
    virtual ~IPhysicsReceiver() = default;

    // Called in every Update pass with the transport clock (milliseconds).
    virtual void step(std::uint32_t now) = 0;
    // Reads the records of a message (the stream stands at the first one)
    // up to the terminator; time stamp in the local clock.
    virtual void receive(BitStream& stream, std::uint32_t timeStamp) = 0;

    // The number of motor joints of the part's assembly, in motor order.
    static int motorCount(PartInstance* part);
    // Sets the motors of the part's assembly, in motor order, when their
    // number equals the number of angles.
    static void applyMotors(PartInstance* part, const std::vector<float>& angles);
    // Puts the part at the frame (no property change) and its motors at
    // the angles when their numbers agree.
    static void apply(PartInstance* part, const V3D::CoordinateFrame& frame, const std::vector<float>& angles);

protected:
    struct Identity {
        bool end = false;                    // the terminator was read
        std::shared_ptr<PartInstance> part;  // null: read the record and drop it
        std::string text;                    // short text of the id
    };
    // Reads a record's instance id and runs the checks; anchoredAssembly
    // tests the assembly's root clump instead of the part's own clump.
    Identity readIdentity(BitStream& stream, bool anchoredAssembly);
    // A diagnostic line, printed when "PrintPhysicsErrors" is on.
    static void report(int type, const std::string& line);
    static void readPose(BitStream& stream, V3D::CoordinateFrame& frame);

    Replicator* replicator;
};

}  // namespace Network
}  // namespace VNT
