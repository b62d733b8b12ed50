/*
 * Codes the basic values of the replication and physics messages to and from a bit stream. The
 * stream carries no type tags, so a reader must take the same fields in the same order and widths
 * as its writer. Frequent values get short forms behind a leading flag bit: vectors on the
 * building grid, axis-aligned rotations and positions near the origin, each with a longer
 * fallback. Most readers throw std::runtime_error when the stream runs short, while readBits and
 * readItemType answer false and leave the decision to the caller.
 */
#include "network/replication/WireFormat.h"

#include "transport/BitStream.h"
#include "transport/compression/TextCompressor.h"

#include "V3D/Matrix3.h"
#include "V3D/Quat.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace VNT {
namespace Network {

namespace {

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// The text coder is shared by every peer; replication holds one reference
// for the rest of the run so texts can be coded without a started peer.
const TextCompressor& textCompressor() {
    static std::once_flag once;
    // Takes the reference once even when several threads code their first text together.
    std::call_once(once, [] { TextCompressor::Acquire(); });
    return *TextCompressor::Instance();
}

// Face numbers of the unit axis vectors: +X 0, +Y 1, +Z 2, -X 3, -Y 4, -Z 5.
int faceOf(const V3D::Vector3& v) {
    const float c[3] = {v.x, v.y, v.z};
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        if (c[i] == 0.0f)
            continue;
        // A second non-zero component, or one that is not exactly 1 or -1, means the vector is no
        // axis. The zero vector also ends as -1, since no face is ever set.
        if (face >= 0 || (c[i] != 1.0f && c[i] != -1.0f))
            return -1;
        face = c[i] > 0 ? i : i + 3;
    }
    return face;
}

// The inverse of faceOf for 0 to 5: face 4 has axis 4 % 3 = 1 and a negative sign, giving (0, -1,
// 0).
V3D::Vector3 faceVector(int face) {
    V3D::Vector3 v(0, 0, 0);
    const float s = face < 3 ? 1.0f : -1.0f;
    switch (face % 3) {
    case 0: v.x = s; break;
    case 1: v.y = s; break;
    default: v.z = s; break;
    }
    return v;
}

// Keeps the low 11 bits in two's complement, low byte first: -3 becomes 0x7FD, sent as 0xFD and
// the three bits 0x07. Signed fields may span -1024 to 1023; a field read back as unsigned may
// reach 2047.
void writeSigned11(BitStream& stream, int value) {
    const std::uint16_t field = static_cast<std::uint16_t>(value) & 0x7FF;
    std::uint8_t bytes[2] = {std::uint8_t(field & 0xFF), std::uint8_t(field >> 8)};
    stream.AppendBits(bytes, 11, true);
}

int readField11(BitStream& stream, bool isSigned, const char* failure) {
    std::uint8_t bytes[2] = {0, 0};
    if (!stream.ExtractBits(bytes, 11, true))
        fail(failure);
    int value = bytes[0] | (bytes[1] & 0x07) << 8;
    // Bit 10 is the sign, so 0x7FD is 2045 - 2048 = -3.
    if (isSigned && (value & 0x400))
        value -= 0x800;
    return value;
}

const float floatPi = 3.14159265f;
const float floatTwoPi = 6.28318531f;
const float angleStep = 0.024543691f;  // 2 pi / 256

// Counts sixteenths from -offset, dropping the remainder. The upper end is clamped because it
// would need one bit more: 1024 with offset 1024 scales to 32768, is sent as 32767 and reads back
// as 1023.9375.
std::uint32_t compactCode(float c, float offset, std::uint32_t largest) {
    const float scaled = (c + offset) * 16.0f;
    const std::uint32_t code = scaled <= 0.0f ? 0u : std::uint32_t(scaled);
    return code > largest ? largest : code;
}

// The engine's message names, by id from ID_SET_GLOBALS.
const char* const engineMessageNames[EndOfEngineMessageIds - FirstEngineMessageId] = {
    "ID_SET_GLOBALS",    "ID_REQUEST_CHARACTER", nullptr,       "ID_DATA",
    "ID_REQUEST_MARKER", "ID_PHYSICS",           "ID_CHAT_ALL", "ID_REPORT_ABUSE",
};

}  // namespace

// Ids below the engine's range are left to the transport's own table. The answer is null past the
// range and for the gap in the engine's table, so callers must expect null.
const char* WireFormat::messageName(int id) {
    if (id < FirstEngineMessageId)
        return MessageIdName(id);
    if (id >= EndOfEngineMessageIds)
        return nullptr;
    return engineMessageNames[id - FirstEngineMessageId];
}

// The bits needed to write count itself, not count - 1: 5 gives 3, 8 gives 4 and 0 gives 0. The
// enum coding relies on this for its spare code.
int WireFormat::bitLength(std::uint32_t count) {
    int bits = 0;
    while (count) {
        ++bits;
        count >>= 1;
    }
    return bits;
}

// Sends the low bits of the value, in an order independent of the host's byte order. At most 32
// bits fit the buffer; a width of zero or less writes nothing.
void WireFormat::writeBits(BitStream& stream, std::uint32_t value, int bits) {
    if (bits <= 0)
        return;
    std::uint8_t bytes[4];
    BitStream::toLittleEndian(value, bytes);
    stream.AppendBits(bytes, bits, true);
}

// A width of zero or less succeeds with 0 and consumes nothing, matching writeBits. On failure the
// value is left at 0.
bool WireFormat::readBits(BitStream& stream, std::uint32_t& value, int bits) {
    value = 0;
    if (bits <= 0)
        return true;
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    if (!stream.ExtractBits(bytes, bits, true))
        return false;
    value = BitStream::fromLittleEndian<std::uint32_t>(bytes);
    // Shifting a 32-bit one by 32 is undefined, so the full width skips the mask.
    if (bits < 32)
        value &= (std::uint32_t(1) << bits) - 1;
    return true;
}

void WireFormat::writeBool(BitStream& stream, bool value) { stream.Write(value); }

void WireFormat::writeInt(BitStream& stream, std::int32_t value) { stream.Write(value); }

void WireFormat::writeFloat(BitStream& stream, float value) { stream.Write(value); }

void WireFormat::writeDouble(BitStream& stream, double value) { stream.Write(value); }

// Types 1 to 3 are their own two-bit code. Any other type, such as the end item 0 or the marker 4,
// is sent as two zero bits followed by the whole number.
void WireFormat::writeItemType(BitStream& stream, std::uint32_t type) {
    if (type >= 1 && type <= 3) {
        writeBits(stream, type, 2);
        return;
    }
    writeBits(stream, 0, 2);
    stream.Write(type);
}

bool WireFormat::readItemType(BitStream& stream, std::uint32_t& type) {
    if (!readBits(stream, type, 2))
        return false;
    // The long form can hold any number, so the caller has to cope with types it does not know.
    return type != 0 || stream.Read(type);
}

bool WireFormat::readBool(BitStream& stream) {
    bool value = false;
    if (!stream.Read(value))
        fail("BitStream >> bool failed");
    return value;
}

std::uint8_t WireFormat::readByte(BitStream& stream) {
    std::uint8_t value = 0;
    if (!stream.Read(value))
        fail("BitStream >> unsigned char failed");
    return value;
}

std::int32_t WireFormat::readInt(BitStream& stream) {
    std::int32_t value = 0;
    if (!stream.Read(value))
        fail("BitStream >> int failed");
    return value;
}

// Reads the same field as readInt; only the error text differs.
std::int32_t WireFormat::readLong(BitStream& stream) {
    std::int32_t value = 0;
    if (!stream.Read(value))
        fail("BitStream >> long failed");
    return value;
}

std::uint32_t WireFormat::readSizeT(BitStream& stream) {
    std::uint32_t value = 0;
    if (!stream.Read(value))
        fail("BitStream >> size_t failed");
    return value;
}

float WireFormat::readFloat(BitStream& stream) {
    float value = 0;
    if (!stream.Read(value))
        fail("BitStream >> float failed");
    return value;
}

double WireFormat::readDouble(BitStream& stream) {
    double value = 0;
    if (!stream.Read(value))
        fail("BitStream >> double failed");
    return value;
}

void WireFormat::writeString(BitStream& stream, const std::string& text) {
    // Checked before the first write, so a refused text leaves the stream untouched.
    if (text.size() > maximumTextLength)
        fail("BitStream string write: String too long");
    const std::uint32_t length = static_cast<std::uint32_t>(text.size());
    stream.Write(length);
    // The extra character is the terminating zero; the length sent before it does not count it.
    textCompressor().EncodeText(text.c_str(), int(length) + 1, stream, 0);
}

std::string WireFormat::readString(BitStream& stream) {
    std::uint32_t length = 0;
    if (!stream.Read(length))
        fail("BitStream >> std::string: failed to read length");
    // The length comes from the remote process, so it is bounded before it sizes the allocation.
    if (length > maximumTextLength)
        fail("BitStream >> std::string: Bad string length");
    std::unique_ptr<char[]> buffer(new char[length + 1]());
    if (!textCompressor().DecodeText(buffer.get(), int(length) + 1, stream, 0))
        fail("BitStream >> std::string: failed to read length");
    // The text ends at the first zero character, whatever length was announced.
    return std::string(buffer.get());
}

bool WireFormat::isBrickVector(const V3D::Vector3& v) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too. The
    // open bounds keep the scaled values within 11 bits: x and z stay within -1023 to 1023, y
    // within 0 to 2047.
    if (!(v.x > -512.0f && v.x < 512.0f && v.z > -512.0f && v.z < 512.0f && v.y >= 0.0f && v.y < 204.8f))
        return false;
    const float x2 = v.x * 2.0f;
    const float z2 = v.z * 2.0f;
    if (x2 != std::trunc(x2) || z2 != std::trunc(z2))
        return false;
    // In double precision: a float just below a tenth (0.7f) is not on the
    // grid, whatever a float product would round to.
    const double y10 = double(v.y) * 10.0;
    // Only a small excess above a tenth is forgiven: 1.2f is slightly more than 1.2 and gives
    // about 12.0000005, which passes.
    return y10 - std::trunc(y10) <= 0.0005;
}

// On the grid, x and z travel as halves and y as tenths: (-1.5, 1.2, 4) becomes -3, 12 and 8. That
// is one flag bit and 33 bits instead of three floats.
void WireFormat::writeBrickVector(BitStream& stream, const V3D::Vector3& v) {
    if (isBrickVector(v)) {
        stream.WriteOneBit();
        writeSigned11(stream, int(v.x * 2.0f));
        writeSigned11(stream, int(std::trunc(double(v.y) * 10.0)));
        writeSigned11(stream, int(v.z * 2.0f));
    } else {
        stream.WriteZeroBit();
        writeVector3(stream, v);
    }
}

V3D::Vector3 WireFormat::readBrickVector(BitStream& stream) {
    if (!readBool(stream))
        return readVector3(stream);
    const int x = readField11(stream, true, "readBrickVector x failed");
    // Height is never negative on the grid, so its field is unsigned and reaches twice as far.
    const int y = readField11(stream, false, "readBrickVector y failed");
    const int z = readField11(stream, true, "readBrickVector z failed");
    return V3D::Vector3(float(x) * 0.5f, float(y) * 0.1f, float(z) * 0.5f);
}

void WireFormat::writeVector3(BitStream& stream, const V3D::Vector3& v) {
    stream.Write(v.x);
    stream.Write(v.y);
    stream.Write(v.z);
}

V3D::Vector3 WireFormat::readVector3(BitStream& stream) {
    // Read into locals one by one: C++ leaves the evaluation order of function arguments open, and
    // the components must come off the stream as x, y, z.
    const float x = readFloat(stream);
    const float y = readFloat(stream);
    const float z = readFloat(stream);
    return V3D::Vector3(x, y, z);
}

// The three floats of a vector.
void WireFormat::writeColor3(BitStream& stream, const V3D::Color3& c) {
    writeVector3(stream, V3D::Vector3(c.r, c.g, c.b));
}

V3D::Color3 WireFormat::readColor3(BitStream& stream) {
    const V3D::Vector3 v = readVector3(stream);
    return V3D::Color3(v.x, v.y, v.z);
}

// Numbers an axis-aligned rotation by the faces its first two columns point to; the third column
// of a rotation is their cross product. The identity has faces 0 and 1, giving 6 * 0 + 1 = 1. The
// comparison is exact, so a matrix with rounding errors gives -1 and is sent as a quaternion.
int WireFormat::orientationId(const V3D::Matrix3& rotation) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const float e = rotation[r][c];
            if (e != 0.0f && e != 1.0f && e != -1.0f)
                return -1;
        }
    const int first = faceOf(rotation.getColumn(0));
    const int second = faceOf(rotation.getColumn(1));
    if (first < 0 || second < 0)
        return -1;
    return 6 * first + second;
}

void WireFormat::writeCoordinateFrame(BitStream& stream, const V3D::CoordinateFrame& frame) {
    V3D::Vector3 t = frame.translation;
    // One component that is infinite or NaN replaces the whole translation by a point far below
    // the origin; finite ones are limited to a million either way.
    if (std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) {
        auto clamp = [](float c) { return c < -1000000.0f ? -1000000.0f : (c > 1000000.0f ? 1000000.0f : c); };
        t = V3D::Vector3(clamp(t.x), clamp(t.y), clamp(t.z));
    } else {
        t = V3D::Vector3(0.0f, -1000000.0f, 0.0f);
    }
    writeBrickVector(stream, t);

    const int id = orientationId(frame.rotation);
    if (id >= 0) {
        stream.WriteOneBit();
        writeBits(stream, std::uint32_t(id), 6);
        return;
    }
    stream.WriteZeroBit();
    writeQuaternion(stream, frame.rotation);
}

V3D::CoordinateFrame WireFormat::readCoordinateFrame(BitStream& stream) {
    V3D::CoordinateFrame frame;
    frame.translation = readBrickVector(stream);
    if (readBool(stream)) {
        std::uint32_t id = 0;
        if (!readBits(stream, id, 6))
            fail("BitStream >> CoordinateFrame orientId failed");
        // Only pairs of perpendicular faces name a rotation.
        const int first = int(id) / 6;
        const int second = int(id) % 6;
        // Six bits reach 63, so the first face can come out as high as 10. Equal remainders mean
        // the same axis: 7 splits into 1 and 1, 3 into the opposite faces 0 and 3.
        if (first >= 6 || first % 3 == second % 3)
            fail("BitStream >> CoordinateFrame orientId failed");
        const V3D::Vector3 a = faceVector(first);
        const V3D::Vector3 b = faceVector(second);
        frame.rotation.setColumn(0, a);
        frame.rotation.setColumn(1, b);
        // Rebuilds the column that was not sent: for id 1, +X cross +Y gives +Z, the identity.
        frame.rotation.setColumn(2, a.cross(b));
        return frame;
    }
    frame.rotation = readQuaternion(stream, "BitStream >> CoordinateFrame ReadNormQuat failed");
    // The 16-bit components are rounded, so the matrix may have drifted from a true rotation.
    if (!frame.rotation.isOrthonormal())
        frame.rotation.orthonormalize();
    return frame;
}

// Sends four signs, in the order w, x, y, z, and the sizes of x, y and z in 16 bits each. The size
// of w is left out because a unit quaternion determines it, which is why the length is normalised
// first. A zero or non-finite length falls back to the default quaternion.
void WireFormat::writeQuaternion(BitStream& stream, const V3D::Matrix3& rotation) {
    V3D::Quat q(rotation);
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0.0f && std::isfinite(length))
        q = V3D::Quat(q.x / length, q.y / length, q.z / length, q.w / length);
    else
        q = V3D::Quat();
    stream.Write(q.w < 0.0f);
    stream.Write(q.x < 0.0f);
    stream.Write(q.y < 0.0f);
    stream.Write(q.z < 0.0f);
    for (float c : {q.x, q.y, q.z}) {
        float scaled = std::fabs(c) * 65535.0f;
        // The negated comparison also catches NaN and sizes rounded past 1, keeping the field
        // within 16 bits.
        if (!(scaled < 65535.0f))
            scaled = 65535.0f;
        writeBits(stream, std::uint32_t(scaled), 16);
    }
}

V3D::Matrix3 WireFormat::readQuaternion(BitStream& stream, const char* failure) {
    bool negative[4];
    for (bool& n : negative)
        if (!stream.Read(n))
            fail(failure);
    float c[3];
    for (float& v : c) {
        std::uint32_t field = 0;
        if (!readBits(stream, field, 16))
            fail(failure);
        v = float(field) / 65535.0f;
    }
    const float x = negative[1] ? -c[0] : c[0];
    const float y = negative[2] ? -c[1] : c[1];
    const float z = negative[3] ? -c[2] : c[2];
    const float rest = 1.0f - x * x - y * y - z * z;
    // Rounding can push the sum of squares just above 1; w is then 0 instead of the root of a
    // negative number.
    float w = rest > 0.0f ? std::sqrt(rest) : 0.0f;
    if (negative[0])
        w = -w;
    return V3D::Quat(x, y, z, w).toRotationMatrix();
}

// Near the origin the position takes 44 bits in steps of a sixteenth: x = 10.3 is coded as 16548
// and reads back as 10.25. Elsewhere, or when full precision is asked for, it is sent as a
// magnitude and a direction.
void WireFormat::writePosition(BitStream& stream, const V3D::Vector3& p, bool fullPrecision) {
    const bool compact = !fullPrecision && p.x >= -1024.0f && p.x <= 1024.0f && p.y >= -512.0f && p.y <= 512.0f &&
                         p.z >= -1024.0f && p.z <= 1024.0f;
    if (compact) {
        stream.WriteOneBit();
        writeBits(stream, compactCode(p.x, 1024.0f, 32767), 15);
        writeBits(stream, compactCode(p.y, 512.0f, 16383), 14);
        writeBits(stream, compactCode(p.z, 1024.0f, 32767), 15);
        return;
    }
    stream.WriteZeroBit();
    const float m = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    stream.Write(m);
    // The zero vector has no direction and would divide by zero; the reader stops at the same
    // point.
    if (m == 0.0f)
        return;
    for (float c : {p.x / m, p.y / m, p.z / m}) {
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        // Maps -1..1 onto 0..65535. The reader multiplies the direction by the magnitude, so the
        // step grows with distance: at 2000 it is about 2000 / 32767.5 = 0.06.
        const float scaled = (c + 1.0f) * 32767.5f;
        writeBits(stream, scaled > 0.0f ? std::uint32_t(scaled) : 0u, 16);
    }
}

// The position is assigned only after its fields have been read, so a failure leaves the caller's
// value unchanged.
void WireFormat::readPosition(BitStream& stream, V3D::Vector3& position) {
    if (readBool(stream)) {
        std::uint32_t x = 0, y = 0, z = 0;
        if (!readBits(stream, x, 15))
            fail("IPhysicsSender::readPosition failed reading x");
        if (!readBits(stream, y, 14))
            fail("IPhysicsSender::readPosition failed reading y");
        if (!readBits(stream, z, 15))
            fail("IPhysicsSender::readPosition failed reading z");
        position =
            V3D::Vector3(float(x) * 0.0625f - 1024.0f, float(y) * 0.0625f - 512.0f, float(z) * 0.0625f - 1024.0f);
        return;
    }
    float m = 0.0f;
    // A magnitude that is no number would put the part nowhere.
    if (!stream.Read(m) || !std::isfinite(m))
        fail("IPhysicsSender::readPosition failed reading vector");
    if (m == 0.0f) {
        position = V3D::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    std::uint32_t code[3] = {0, 0, 0};
    bool ok = true;
    for (std::uint32_t& c : code)
        ok = readBits(stream, c, 16) && ok;
    if (!ok)
        fail("IPhysicsSender::readPosition failed reading vector");
    position = V3D::Vector3((float(code[0]) / 32767.5f - 1.0f) * m, (float(code[1]) / 32767.5f - 1.0f) * m,
                            (float(code[2]) / 32767.5f - 1.0f) * m);
}

// Rounds an angle to one of 256 steps after bringing it into -pi to pi: 3 pi / 2 wraps to -pi / 2
// and gives 64. A non-finite angle counts as 0, which gives 128.
std::uint8_t WireFormat::encodeMotorAngle(float angle) {
    float a = std::isfinite(angle) ? angle : 0.0f;
    if (a < -floatPi || a >= floatPi)
        a -= std::floor((a + floatPi) / floatTwoPi) * floatTwoPi;
    const float code = std::floor((a + floatPi) / angleStep + 0.5f);
    // An angle just below pi rounds to 256 and is held at 255 instead of wrapping to 0.
    return std::uint8_t(code < 0.0f ? 0.0f : (code > 255.0f ? 255.0f : code));
}

// byte x step - pi, written about the middle byte so that 128 gives 0.
float WireFormat::decodeMotorAngle(std::uint8_t code) { return float(int(code) - 128) * angleStep; }

void WireFormat::writeMotors(BitStream& stream, const std::vector<float>& angles) {
    // The count is a single byte, so a longer list is sent as an empty one.
    if (angles.size() > 255) {
        stream.Write(std::uint8_t(0));
        return;
    }
    stream.Write(std::uint8_t(angles.size()));
    for (float a : angles)
        stream.Write(encodeMotorAngle(a));
}

// Must be followed by readMotorAngles with this count, or the angle bytes stay in the stream.
std::uint8_t WireFormat::readMotorCount(BitStream& stream) { return readByte(stream); }

void WireFormat::readMotorAngles(BitStream& stream, int count, std::vector<float>& angles) {
    // Replaces the previous contents; a negative count gives an empty list.
    angles.resize(std::size_t(count < 0 ? 0 : count));
    for (float& a : angles)
        a = decodeMotorAngle(readByte(stream));
}

void WireFormat::writeBrickColor(BitStream& stream, BrickColor color) {
    // Sends the palette position, not the colour's number; five bits cover positions 0 to 31.
    writeBits(stream, std::uint32_t(color.paletteIndex()) & 0x1F, 5);
}

BrickColor WireFormat::readBrickColor(BitStream& stream) {
    std::uint32_t index = 0;
    if (!readBits(stream, index, 5))
        fail("BitStream >> BrickColor failed");
    const auto& palette = BrickColor::colorPalette();
    // Five bits can name a position beyond the palette's end, so the index is checked before use.
    if (index >= palette.size())
        fail("BitStream >> BrickColor failed");
    return palette[index];
}

// A negative index is sent as all ones. Since the width fits itemCount itself, that code is never
// a valid index: 5 items take 3 bits, indices 0 to 4, and 7 stands for none. Both sides must use
// the same itemCount.
void WireFormat::writeEnumIndex(BitStream& stream, int index, unsigned itemCount) {
    const int bits = bitLength(itemCount);
    const std::uint32_t all = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits) - 1;
    writeBits(stream, index < 0 ? all : std::uint32_t(index), bits);
}

std::uint32_t WireFormat::readEnumIndex(BitStream& stream, unsigned itemCount) {
    std::uint32_t index = 0;
    if (!readBits(stream, index, bitLength(itemCount)))
        fail("deserializeEnum failed");
    // Returned unchecked: the all-ones code and other values from itemCount up reach the caller,
    // who must test for them.
    return index;
}

}  // namespace Network
}  // namespace VNT
