/*
 * Gives the senders and receivers one shared route to the wire format, so both ends encode and
 * decode a field alike. A message is built by openMessage, then the records, then closeMessage.
 * motorAngles is the one function here that reads the simulation; the others work on streams and
 * values.
 */
#include "network/physics/IPhysicsSender.h"

#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include "physics/assembly/Clump.h"
#include "physics/joints/MotorJoint.h"
#include "physics/Primitive.h"
#include "world/parts/PartInstance.h"

namespace VNT {
namespace Network {

// The encodings are the wire format's; these names are the senders' and
// receivers' own.

void IPhysicsSender::writePosition(BitStream& stream, const V3D::Vector3& position, bool fullPrecision) {
    WireFormat::writePosition(stream, position, fullPrecision);
}

void IPhysicsSender::readPosition(BitStream& stream, V3D::Vector3& position) {
    WireFormat::readPosition(stream, position);
}

void IPhysicsSender::writeRotation(BitStream& stream, const V3D::Matrix3& rotation) {
    WireFormat::writeQuaternion(stream, rotation);
}

V3D::Matrix3 IPhysicsSender::readRotation(BitStream& stream) {
    return WireFormat::readQuaternion(stream, "Failed to read Quaternion");
}

std::uint8_t IPhysicsSender::encodeMotorAngle(float angle) { return WireFormat::encodeMotorAngle(angle); }

float IPhysicsSender::decodeMotorAngle(std::uint8_t code) { return WireFormat::decodeMotorAngle(code); }

void IPhysicsSender::writeMotors(BitStream& stream, const std::vector<float>& angles) {
    WireFormat::writeMotors(stream, angles);
}

std::uint8_t IPhysicsSender::readMotorCount(BitStream& stream) { return WireFormat::readMotorCount(stream); }

void IPhysicsSender::readMotorAngles(BitStream& stream, int count, std::vector<float>& angles) {
    WireFormat::readMotorAngles(stream, count, angles);
}

std::vector<float> IPhysicsSender::motorAngles(PartInstance* part) {
    std::vector<float> angles;
    Clump* assembly = part->getPrimitive()->getClump();
    if (!assembly)
        return angles;
    const std::int32_t count = assembly->countMotors();
    for (std::int32_t i = 0; i < count; ++i) {
        auto* motor = dynamic_cast<MotorJoint*>(assembly->getMotor(i));
        // A motor of another type still takes a place, with angle 0. Leaving it out would shift
        // the later angles and make the count differ from the assembly's, and applyMotors would
        // then ignore them all.
        angles.push_back(motor ? motor->getCurrentAngle() : 0.0f);
    }
    return angles;
}

void IPhysicsSender::openMessage(BitStream& stream, std::uint32_t time) {
    stream.Reset();
    // The header takes 1 + 4 + 1 = 6 bytes, and the first record follows directly.
    stream.Write(std::uint8_t(ID_TIMESTAMP));
    stream.Write(time);
    stream.Write(std::uint8_t(ID_PHYSICS));
}

// readIdentity reports this as the end; without it a receiver would try to read another record.
void IPhysicsSender::closeMessage(BitStream& stream) { stream.Write(std::uint8_t(0)); }

}  // namespace Network
}  // namespace VNT
