/*
 * Reads a message record by record and applies each pose at once; a record with no usable part or
 * an old time stamp is still read to its end, because the next record starts where it stops.
 */
#include "network/physics/DirectPhysicsReceiver.h"

#include "network/physics/IPhysicsSender.h"
#include "world/parts/PartInstance.h"

#include <string>

namespace VNT {
namespace Network {

void DirectPhysicsReceiver::receive(BitStream& stream, std::uint32_t timeStamp) {
    std::vector<float> angles;
    for (;;) {
        Identity id = readIdentity(stream, false);
        if (id.end)
            return;
        std::shared_ptr<PartInstance> part = std::move(id.part);
        if (part) {
            std::uint32_t& last = part->association<TimeStamp>().value;
            // An equal stamp passes: with 500 stored, 499 is dropped and 500 is applied.
            if (last > timeStamp) {
                report(1, "Physics-in old packet");
                part.reset();
            } else {
                last = timeStamp;
            }
        }
        V3D::CoordinateFrame frame;
        readPose(stream, frame);
        if (part)
            part->setFrameQuiet(frame);
        const int count = IPhysicsSender::readMotorCount(stream);
        if (count > 50)
            report(2, "Physics-in of " + id.text + " has " + std::to_string(count) + " motors");
        IPhysicsSender::readMotorAngles(stream, count, angles);
        if (part)
            applyMotors(part.get(), angles);
    }
}

}  // namespace Network
}  // namespace VNT
