// The field forms of replication messages: plain values, texts, brick
// vectors, coordinate frames, palette colours and enum positions, written
// into and read from a BitStream. Writers never fail (except a text that is
// too long); every reader throws std::runtime_error with the text of the
// field that could not be read, so a packet handler abandons the message.
#pragma once

#include "core/BrickColor.h"

#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <string>

namespace VNT {

class BitStream;

namespace Network {

class WireFormat {
public:
    // The longest text a message may carry.
    static constexpr std::uint32_t maximumTextLength = 200000;

    // The number of bits that hold every value below count: 0 for 0, 1 for
    // 1, 2 for 2 and 3, 3 for 4 to 7, ...
    static int bitLength(std::uint32_t count);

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
    // orientation id or any other as a normalised quaternion.
    static void writeCoordinateFrame(BitStream& stream, const V3D::CoordinateFrame& frame);
    static V3D::CoordinateFrame readCoordinateFrame(BitStream& stream);
    // The orientation id of an axis-aligned rotation, or -1.
    static int orientationId(const V3D::Matrix3& rotation);

    static void writeVector3(BitStream& stream, const V3D::Vector3& v);
    static V3D::Vector3 readVector3(BitStream& stream);

    // The palette position of the nearest palette colour, in 5 bits.
    static void writeBrickColor(BitStream& stream, BrickColor color);
    static BrickColor readBrickColor(BitStream& stream);

    // An enum position of bitLength(itemCount) bits; a value that is no
    // item's (index < 0) is written as all one-bits.
    static void writeEnumIndex(BitStream& stream, int index, unsigned itemCount);
    static std::uint32_t readEnumIndex(BitStream& stream, unsigned itemCount);

    // An unsigned field of the given width (0 to 32 bits).
    static void writeBits(BitStream& stream, std::uint32_t value, int bits);
    static bool readBits(BitStream& stream, std::uint32_t& value, int bits);
};

}  // namespace Network
}  // namespace VNT
