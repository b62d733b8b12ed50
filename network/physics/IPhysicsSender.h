// The base of the physics senders, which choose the parts whose motion goes
// to the remote process in ID_PHYSICS messages, and the names under which
// the senders and the receivers use the wire format's record fields (the
// compact or full position, the 52-bit rotation, the motor angles), with
// the message framing.
#pragma once

#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <vector>

namespace VNT {

class BitStream;
class PartInstance;

namespace Network {

class IPhysicsSender {
public:
    IPhysicsSender() = default;
    IPhysicsSender(const IPhysicsSender&) = delete;
    IPhysicsSender& operator=(const IPhysicsSender&) = delete;
    virtual ~IPhysicsSender() = default;

    virtual void step() = 0;
    // Writes and sends at most `maximum` messages; answers how many.
    virtual int send(int maximum) = 0;

    // The position: compact (1/16 stud steps within +-1024, +-512 in y)
    // unless full precision is asked for or a coordinate is out of range,
    // else the magnitude and the three codes of the direction.
    static void writePosition(BitStream& stream, const V3D::Vector3& position, bool fullPrecision);
    // Throws std::runtime_error when the field cannot be read whole or its
    // magnitude is not a finite number.
    static void readPosition(BitStream& stream, V3D::Vector3& position);

    // The rotation as a unit quaternion (WireFormat::writeQuaternion): four
    // sign bits and |x|, |y|, |z| in 16 bits each; w is rebuilt on reading.
    static void writeRotation(BitStream& stream, const V3D::Matrix3& rotation);
    // Throws std::runtime_error "Failed to read Quaternion".
    static V3D::Matrix3 readRotation(BitStream& stream);

    // One byte per motor angle: the angle brought into [-pi, pi) in steps
    // of 2pi/256.
    static std::uint8_t encodeMotorAngle(float angle);
    static float decodeMotorAngle(std::uint8_t code);
    // The current angles of the motors of the part's assembly, in motor
    // order; none without an assembly.
    static std::vector<float> motorAngles(PartInstance* part);
    // The motor count and one byte per angle; more than 255 angles cannot
    // be counted in the byte and are sent as count 0 with no bytes.
    static void writeMotors(BitStream& stream, const std::vector<float>& angles);
    // Reads the count byte; throws "BitStream >> unsigned char failed".
    static std::uint8_t readMotorCount(BitStream& stream);
    // Reads `count` angle bytes into angles (resized to count).
    static void readMotorAngles(BitStream& stream, int count, std::vector<float>& angles);

    // Starts a message: resets the stream and writes ID_TIMESTAMP, the
    // time stamp and ID_PHYSICS.
    static void openMessage(BitStream& stream, std::uint32_t time);
    // Ends a message with the null instance id.
    static void closeMessage(BitStream& stream);
};

}  // namespace Network
}  // namespace VNT
