// The engine's wire codec: the table of message ids and their names, and
// every field form of the engine's messages (plain values, texts, brick
// vectors, coordinate frames, colours, palette colours, enum positions and
// the physics records' positions, rotations and motor angles), written into
// and read from a BitStream. Writers never fail (except a text that is too
// long); every reader throws std::runtime_error with the text of the field
// that could not be read, so a packet handler abandons the message.
#pragma once

#include "core/BrickColor.h"
#include "transport/plugins/MessageIds.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VNT {

class BitStream;

namespace Network {

// The engine's message ids, after the transport's own.
constexpr std::uint8_t ID_SET_GLOBALS = FirstEngineMessageId;
constexpr std::uint8_t ID_REQUEST_CHARACTER = ID_SET_GLOBALS + 1;
// The replication dictionaries; the packet log has no name for it.
constexpr std::uint8_t ID_DICTIONARIES = ID_SET_GLOBALS + 2;
constexpr std::uint8_t ID_DATA = ID_SET_GLOBALS + 3;
constexpr std::uint8_t ID_REQUEST_MARKER = ID_SET_GLOBALS + 4;
// Travels behind ID_TIMESTAMP and its time stamp.
constexpr std::uint8_t ID_PHYSICS = ID_SET_GLOBALS + 5;
constexpr std::uint8_t ID_CHAT_ALL = ID_SET_GLOBALS + 6;
constexpr std::uint8_t ID_REPORT_ABUSE = ID_SET_GLOBALS + 7;
constexpr int EndOfEngineMessageIds = ID_REPORT_ABUSE + 1;
static_assert(ID_SET_GLOBALS == 75 && ID_DICTIONARIES == 77 && ID_REQUEST_MARKER == 79 && ID_REPORT_ABUSE == 82,
              "the engine's message numbers are the wire's");

class WireFormat {
public:
    // The name of a message id: the transport's names below the engine's
    // ids, then the engine's; null for the dictionaries message and for an
    // id that nothing sends.
    static const char* messageName(int id);

    // The longest text a message may carry.
    static constexpr std::uint32_t maximumTextLength = 200000;

    // The number of bits that hold every value below count: 0 for 0, 1 for
    // 1, 2 for 2 and 3, 3 for 4 to 7, ...
    static int bitLength(std::uint32_t count);

    static void writeBool(BitStream& stream, bool value);
    static void writeInt(BitStream& stream, std::int32_t value);
    static void writeFloat(BitStream& stream, float value);
    static void writeDouble(BitStream& stream, double value);
    static bool readBool(BitStream& stream);
    static std::uint8_t readByte(BitStream& stream);
    static std::int32_t readInt(BitStream& stream);
    static std::int32_t readLong(BitStream& stream);
    static std::uint32_t readSizeT(BitStream& stream);
    static float readFloat(BitStream& stream);
    static double readDouble(BitStream& stream);

    // The character count (32 bits), then the coded text.
    static void writeString(BitStream& stream, const std::string& text);
    static std::string readString(BitStream& stream);

    // Half-stud grid positions in 34 bits, anything else in 97.
    static bool isBrickVector(const V3D::Vector3& v);
    static void writeBrickVector(BitStream& stream, const V3D::Vector3& v);
    static V3D::Vector3 readBrickVector(BitStream& stream);

    // The translation as a brick vector, then an axis-aligned rotation as an
    // orientation id or any other as a quaternion (writeQuaternion); the
    // reader orthonormalises a rotation that is not orthonormal.
    static void writeCoordinateFrame(BitStream& stream, const V3D::CoordinateFrame& frame);
    static V3D::CoordinateFrame readCoordinateFrame(BitStream& stream);
    // The orientation id of an axis-aligned rotation, or -1.
    static int orientationId(const V3D::Matrix3& rotation);

    // A rotation as a unit quaternion: four sign bits (w, x, y, z), then
    // |x|, |y| and |z| in 16 bits each. The writer normalises the rotation's
    // quaternion and sends the identity when its length is zero or not
    // finite. The reader rebuilds w and answers the quaternion's rotation
    // matrix; a missing field throws std::runtime_error(failure).
    static void writeQuaternion(BitStream& stream, const V3D::Matrix3& rotation);
    static V3D::Matrix3 readQuaternion(BitStream& stream, const char* failure);

    static void writeVector3(BitStream& stream, const V3D::Vector3& v);
    static V3D::Vector3 readVector3(BitStream& stream);

    // Red, green and blue as floats.
    static void writeColor3(BitStream& stream, const V3D::Color3& c);
    static V3D::Color3 readColor3(BitStream& stream);

    // A physics position: compact (1/16 stud steps within +-1024, +-512 in
    // y) unless full precision is asked for or a coordinate is out of range,
    // else the magnitude and the three codes of the direction. The reader
    // throws when the field cannot be read whole or its magnitude is not a
    // finite number.
    static void writePosition(BitStream& stream, const V3D::Vector3& position, bool fullPrecision);
    static void readPosition(BitStream& stream, V3D::Vector3& position);

    // One byte per motor angle: the angle brought into [-pi, pi) in steps
    // of 2pi/256.
    static std::uint8_t encodeMotorAngle(float angle);
    static float decodeMotorAngle(std::uint8_t code);
    // The motor count and one byte per angle; more than 255 angles cannot
    // be counted in the byte and are sent as count 0 with no bytes.
    static void writeMotors(BitStream& stream, const std::vector<float>& angles);
    static std::uint8_t readMotorCount(BitStream& stream);
    // Reads `count` angle bytes into angles (resized to count).
    static void readMotorAngles(BitStream& stream, int count, std::vector<float>& angles);

    // The palette position of the nearest palette colour, in 5 bits.
    static void writeBrickColor(BitStream& stream, BrickColor color);
    static BrickColor readBrickColor(BitStream& stream);

    // An enum position of bitLength(itemCount) bits; a value that is no
    // item's (index < 0) is written as all one-bits.
    static void writeEnumIndex(BitStream& stream, int index, unsigned itemCount);
    static std::uint32_t readEnumIndex(BitStream& stream, unsigned itemCount);

    // The type of an item of ID_DATA: 1 to 3 in 2 bits; any other (the
    // end mark 0 among them) as 2 zero bits and 32 bits. The reader answers
    // false when the stream ends first.
    static void writeItemType(BitStream& stream, std::uint32_t type);
    static bool readItemType(BitStream& stream, std::uint32_t& type);

    // An unsigned field of the given width (0 to 32 bits).
    static void writeBits(BitStream& stream, std::uint32_t value, int bits);
    static bool readBits(BitStream& stream, std::uint32_t& value, int bits);
};

}  // namespace Network
}  // namespace VNT
