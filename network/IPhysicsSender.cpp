/*
 * Packs positions, rotations and motor angles into a bit stream with few bits, and reads them
 * back. Each of these writers has a reader that takes the same fields in the same order and
 * widths, so a change to one side must be made on the other too. The readers throw when a read
 * fails. openMessage comes first because it resets the stream, and closeMessage comes last.
 */
#include "network/IPhysicsSender.h"

#include "network/Replicator.h"
#include "network/WireFormat.h"
#include "transport/BitStream.h"

#include "physics/assembly/Clump.h"
#include "physics/joints/MotorJoint.h"
#include "physics/Primitive.h"
#include "world/parts/PartInstance.h"

#include "V3D/Quat.h"

#include <cmath>
#include <stdexcept>

namespace VNT {
namespace Network {

namespace {

const float floatPi = 3.14159265f;
const float floatTwoPi = 6.28318531f;
const float angleStep = 0.024543691f;  // 2 pi / 256

bool read(BitStream& stream, std::uint32_t& value, int bits) { return WireFormat::readBits(stream, value, bits); }

// Counts steps of 1/16 from -offset and cuts the fraction. With offset 1024, 10.3 gives 1034.3 x
// 16 = 16548.8, sent as 16548 and read back as 10.25. The cap matters at the upper edge: 1024
// gives 32768, one more than 15 bits hold, so 32767 is sent and reads back as 1023.9375.
std::uint32_t compactCode(float c, float offset, std::uint32_t largest) {
    const float scaled = (c + offset) * 16.0f;
    const std::uint32_t code = scaled <= 0.0f ? 0u : std::uint32_t(scaled);
    return code > largest ? largest : code;
}

}  // namespace

void IPhysicsSender::writePosition(BitStream& stream, const V3D::Vector3& p, bool fullPrecision) {
    // The compact form takes 1 + 15 + 14 + 15 = 45 bits against 1 + 32 + 3 x 16 = 81 for the long
    // one, but covers just this box. A NaN coordinate fails the comparisons and takes the long
    // form.
    const bool compact = !fullPrecision && p.x >= -1024.0f && p.x <= 1024.0f && p.y >= -512.0f && p.y <= 512.0f &&
                         p.z >= -1024.0f && p.z <= 1024.0f;
    if (compact) {
        stream.WriteOneBit();
        WireFormat::writeBits(stream, compactCode(p.x, 1024.0f, 32767), 15);
        WireFormat::writeBits(stream, compactCode(p.y, 512.0f, 16383), 14);
        WireFormat::writeBits(stream, compactCode(p.z, 1024.0f, 32767), 15);
        return;
    }
    stream.WriteZeroBit();
    const float m = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    stream.Write(m);
    // A zero vector has no direction, and dividing by m would give NaN; the reader stops at the
    // same point.
    if (m == 0.0f)
        return;
    for (float c : {p.x / m, p.y / m, p.z / m}) {
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        // Maps -1..1 to 0..65535 and cuts the fraction. One step is worth m / 32767.5, so the
        // error grows with the distance from the origin: about 0.06 at 2000.
        const float scaled = (c + 1.0f) * 32767.5f;
        // NaN fails this test and is sent as 0, which avoids converting it to an integer.
        WireFormat::writeBits(stream, scaled > 0.0f ? std::uint32_t(scaled) : 0u, 16);
    }
}

void IPhysicsSender::readPosition(BitStream& stream, V3D::Vector3& position) {
    bool compact = false;
    if (!stream.Read(compact))
        throw std::runtime_error("BitStream >> bool failed");
    if (compact) {
        std::uint32_t x = 0, y = 0, z = 0;
        if (!read(stream, x, 15))
            throw std::runtime_error("IPhysicsSender::readPosition failed reading x");
        if (!read(stream, y, 14))
            throw std::runtime_error("IPhysicsSender::readPosition failed reading y");
        if (!read(stream, z, 15))
            throw std::runtime_error("IPhysicsSender::readPosition failed reading z");
        position = V3D::Vector3(float(x) * 0.0625f - 1024.0f, float(y) * 0.0625f - 512.0f,
                                float(z) * 0.0625f - 1024.0f);
        return;
    }
    float m = 0.0f;
    // A magnitude that is no number would put the part nowhere.
    if (!stream.Read(m) || !std::isfinite(m))
        throw std::runtime_error("IPhysicsSender::readPosition failed reading vector");
    if (m == 0.0f) {
        position = V3D::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    std::uint32_t code[3] = {0, 0, 0};
    bool ok = true;
    for (std::uint32_t& c : code)
        ok = read(stream, c, 16) && ok;
    if (!ok)
        throw std::runtime_error("IPhysicsSender::readPosition failed reading vector");
    position = V3D::Vector3((float(code[0]) / 32767.5f - 1.0f) * m, (float(code[1]) / 32767.5f - 1.0f) * m,
                            (float(code[2]) / 32767.5f - 1.0f) * m);
}

void IPhysicsSender::writeRotation(BitStream& stream, const V3D::Matrix3& rotation) {
    V3D::Quat q(rotation);
    // Unit length is needed because the size of w is not sent: the reader works it out from x, y
    // and z. A quaternion of zero or non-finite length is replaced by a default one.
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0.0f && std::isfinite(length))
        q = V3D::Quat(q.x / length, q.y / length, q.z / length, q.w / length);
    else
        q = V3D::Quat();
    // The signs go first, w leading, and then the three sizes; readRotation relies on this order
    // for negative[0] to negative[3].
    stream.Write(q.w < 0.0f);
    stream.Write(q.x < 0.0f);
    stream.Write(q.y < 0.0f);
    stream.Write(q.z < 0.0f);
    for (float c : {q.x, q.y, q.z}) {
        float scaled = std::fabs(c) * 65535.0f;
        // Keeps the code within 16 bits when rounding leaves a component at or just above 1. The
        // negated test would catch a NaN as well.
        if (!(scaled < 65535.0f))
            scaled = 65535.0f;
        WireFormat::writeBits(stream, std::uint32_t(scaled), 16);
    }
}

V3D::Matrix3 IPhysicsSender::readRotation(BitStream& stream) {
    bool negative[4] = {false, false, false, false};
    std::uint32_t code[3] = {0, 0, 0};
    bool ok = true;
    for (bool& n : negative)
        ok = ok && stream.Read(n);
    for (std::uint32_t& c : code)
        ok = ok && read(stream, c, 16);
    if (!ok)
        throw std::runtime_error("Failed to read Quaternion");
    const float x = (negative[1] ? -1.0f : 1.0f) * (float(code[0]) / 65535.0f);
    const float y = (negative[2] ? -1.0f : 1.0f) * (float(code[1]) / 65535.0f);
    const float z = (negative[3] ? -1.0f : 1.0f) * (float(code[2]) / 65535.0f);
    // Recovers w from the unit length: x = 0.6 with y = z = 0 leaves 0.64, so w is 0.8. Rounding
    // can bring the squares to slightly more than 1, and w is then 0 instead of the root of a
    // negative number.
    const float rest = 1.0f - x * x - y * y - z * z;
    float w = rest > 0.0f ? std::sqrt(rest) : 0.0f;
    if (negative[0])
        w = -w;
    return V3D::Quat(x, y, z, w).toRotationMatrix();
}

std::uint8_t IPhysicsSender::encodeMotorAngle(float angle) {
    float a = std::isfinite(angle) ? angle : 0.0f;
    // Wraps the angle into -pi..pi by whole turns: 4 is one turn too far and becomes about -2.283.
    if (a < -floatPi || a >= floatPi)
        a -= std::floor((a + floatPi) / floatTwoPi) * floatTwoPi;
    // Rounds to the nearest step: 0 gives 128 and pi / 2 gives 192. An angle less than half a step
    // below pi rounds to 256, which does not fit the byte, and is held at 255.
    const float code = std::floor((a + floatPi) / angleStep + 0.5f);
    return std::uint8_t(code < 0.0f ? 0.0f : (code > 255.0f ? 255.0f : code));
}

// byte x step - pi, written about the middle byte so that 128 gives 0.
float IPhysicsSender::decodeMotorAngle(std::uint8_t code) { return float(int(code) - 128) * angleStep; }

void IPhysicsSender::writeMotors(BitStream& stream, const std::vector<float>& angles) {
    // The count is a single byte. A longer list is sent as empty, because a wrapped count (256
    // becomes 0) would leave angles in the stream that the reader does not expect.
    if (angles.size() > 255) {
        stream.Write(std::uint8_t(0));
        return;
    }
    stream.Write(std::uint8_t(angles.size()));
    for (float a : angles)
        stream.Write(encodeMotorAngle(a));
}

std::uint8_t IPhysicsSender::readMotorCount(BitStream& stream) {
    std::uint8_t count = 0;
    if (!stream.Read(count))
        throw std::runtime_error("BitStream >> unsigned char failed");
    return count;
}

// Expects the count that readMotorCount has just taken from the stream; a negative one gives an
// empty list. When a read fails, the angles decoded so far stay in the vector.
void IPhysicsSender::readMotorAngles(BitStream& stream, int count, std::vector<float>& angles) {
    angles.resize(std::size_t(count < 0 ? 0 : count));
    for (float& a : angles) {
        std::uint8_t code = 0;
        if (!stream.Read(code))
            throw std::runtime_error("BitStream >> unsigned char failed");
        a = decodeMotorAngle(code);
    }
}

std::vector<float> IPhysicsSender::motorAngles(PartInstance* part) {
    std::vector<float> angles;
    // The list covers the motors of the whole clump, not just those at this part. The part and its
    // primitive must exist; without a clump the list is empty.
    Clump* assembly = part->getPrimitive()->getClump();
    if (!assembly)
        return angles;
    const std::int32_t count = assembly->countMotors();
    for (std::int32_t i = 0; i < count; ++i) {
        auto* motor = dynamic_cast<MotorJoint*>(assembly->getMotor(i));
        // A motor of another type still adds a 0, so that an angle's place in the list stays equal
        // to its motor's index.
        angles.push_back(motor ? motor->getCurrentAngle() : 0.0f);
    }
    return angles;
}

void IPhysicsSender::openMessage(BitStream& stream, std::uint32_t time) {
    // Drops whatever the stream held, so the header must be written before any other data.
    stream.Reset();
    stream.Write(std::uint8_t(24));
    stream.Write(time);
    stream.Write(std::uint8_t(Replicator::ID_PHYSICS));
}

void IPhysicsSender::closeMessage(BitStream& stream) { stream.Write(std::uint8_t(0)); }

}  // namespace Network
}  // namespace VNT
