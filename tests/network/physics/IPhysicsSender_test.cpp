/*
 * Pins the bit layout that physics positions, rotations, motor angles and message headers have on
 * the wire. Most tests write a value into a BitStream, compare its length and raw codes, then
 * rewind and decode it. Others cut a stream short or build one by hand, to show that a reader
 * throws a named error instead of returning a partial value. Writer and reader share no state but
 * the stream, so the field order and widths checked here must change on both sides together.
 */
#include "network/physics/IPhysicsSender.h"

#include "network/replication/WireFormat.h"
#include "transport/BitStream.h"

#include "V3D/Quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using VNT::Network::IPhysicsSender;
using VNT::Network::WireFormat;

namespace {

// Moves the stream's read position, so callers rewind to 0 before they decode the whole value.
std::uint32_t bitsAt(BitStream& s, int offset, int bits) {
    s.SetReadOffset(offset);
    std::uint32_t v = 0;
    EXPECT_TRUE(WireFormat::readBits(s, v, bits));
    return v;
}

// Gives the text of the error, or an empty string when the position was read without one.
std::string readError(BitStream& s) {
    try {
        V3D::Vector3 p;
        IPhysicsSender::readPosition(s, p);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// A set first bit marks the compact form: 1 + 15 + 14 + 15 = 45 bits. Codes count sixteenths from
// the low end of the range, -1024 for x and z and -512 for y. So x = 1.03 gives 1025.03 * 16 =
// 16400.48, stored as 16400 and decoded as 1.0. The upper end does not fit: 1024 would be 32768,
// so it is held at 32767 and comes back as 1023.9375.
TEST(PhysicsPosition, CompactCodesAndTheirDecoding) {
    struct Case {
        V3D::Vector3 in;
        std::uint32_t x, y, z;
        V3D::Vector3 out;
    } cases[] = {
        {{1024.0f, 0.0f, -1024.0f}, 32767, 8192, 0, {1023.9375f, 0.0f, -1024.0f}},
        {{0.0f, 512.0f, 0.0f}, 16384, 16383, 16384, {0.0f, 511.9375f, 0.0f}},
        {{1.03f, -512.0f, 0.5f}, 16400, 0, 16392, {1.0f, -512.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        BitStream s;
        IPhysicsSender::writePosition(s, c.in, false);
        ASSERT_EQ(s.GetWriteOffset(), 45);
        EXPECT_EQ(bitsAt(s, 0, 1), 1u);
        EXPECT_EQ(bitsAt(s, 1, 15), c.x);
        EXPECT_EQ(bitsAt(s, 16, 14), c.y);
        EXPECT_EQ(bitsAt(s, 30, 15), c.z);
        s.SetReadOffset(0);
        V3D::Vector3 p;
        IPhysicsSender::readPosition(s, p);
        EXPECT_EQ(p, c.out);
    }
}

// The full form is a clear bit, a 32-bit magnitude and three 16-bit direction codes, 81 bits in
// all. A zero vector has no direction and stops after the magnitude, at 33 bits. One component out
// of range is enough to choose this form for the whole vector.
TEST(PhysicsPosition, FullFormOutOfRangeOrOnRequest) {
    struct Case {
        V3D::Vector3 in;
        bool full;
        int bits;
    } cases[] = {
        {{3.0f, 600.0f, -4.0f}, false, 81},
        {{1025.0f, 0.0f, 0.0f}, false, 81},
        {{3.0f, 4.0f, 0.0f}, true, 81},
        {{0.0f, 0.0f, 0.0f}, true, 33},
    };
    for (const Case& c : cases) {
        BitStream s;
        IPhysicsSender::writePosition(s, c.in, c.full);
        ASSERT_EQ(s.GetWriteOffset(), c.bits);
        EXPECT_EQ(bitsAt(s, 0, 1), 0u);
        s.SetReadOffset(0);
        V3D::Vector3 p;
        IPhysicsSender::readPosition(s, p);
        // Each direction code is within 1/32767.5 of the true component.
        const float step = c.in.length() / 32767.5f + 1e-6f;
        // The tolerance grows with the vector's length: for (3, 600, -4) it is about 600.03 /
        // 32767.5 = 0.018 on each axis.
        EXPECT_NEAR(p.x, c.in.x, step);
        EXPECT_NEAR(p.y, c.in.y, step);
        EXPECT_NEAR(p.z, c.in.z, step);
        EXPECT_EQ(s.GetReadOffset(), c.bits);
    }
}

// The cuts fall inside different fields. In the compact form x ends at bit 16, y at 30 and z at
// 45, so 10, 20 and 44 bits each lose a different one. In the full form 20 bits break the
// magnitude, and 80 are one short of the last direction code.
TEST(PhysicsPosition, TruncatedFieldsNameWhatFailed) {
    BitStream compact;
    IPhysicsSender::writePosition(compact, V3D::Vector3(1, 2, 3), false);
    BitStream full;
    IPhysicsSender::writePosition(full, V3D::Vector3(1, 600, 3), false);
    struct Case {
        BitStream* source;
        int keep;
        const char* error;
    } cases[] = {
        {&compact, 0, "BitStream >> bool failed"},
        {&compact, 10, "IPhysicsSender::readPosition failed reading x"},
        {&compact, 20, "IPhysicsSender::readPosition failed reading y"},
        {&compact, 44, "IPhysicsSender::readPosition failed reading z"},
        {&full, 20, "IPhysicsSender::readPosition failed reading vector"},
        {&full, 80, "IPhysicsSender::readPosition failed reading vector"},
    };
    for (const Case& c : cases) {
        BitStream cut;
        c.source->SetReadOffset(0);
        cut.WriteFrom(*c.source, c.keep);
        EXPECT_EQ(readError(cut), c.error) << c.keep;
    }
    // A magnitude that is no number is refused, never applied.
    BitStream nan;
    // Built by hand in the order of the full form: the clear bit, the magnitude, then three
    // direction codes. The length is complete, so only the value can cause the error.
    nan.WriteZeroBit();
    nan.Write(std::nanf(""));
    WireFormat::writeBits(nan, 0, 16);
    WireFormat::writeBits(nan, 0, 16);
    WireFormat::writeBits(nan, 0, 16);
    EXPECT_EQ(readError(nan), "IPhysicsSender::readPosition failed reading vector");
}

TEST(PhysicsRotation, SignBitsCodesAndRebuiltW) {
    BitStream identity;
    IPhysicsSender::writeRotation(identity, V3D::Matrix3::identity());
    ASSERT_EQ(identity.GetWriteOffset(), 52);
    // Four sign bits and three 16-bit codes make 52 bits. For the identity x, y and z are 0 and no
    // sign is set, so all thirteen groups of four are zero.
    for (int offset = 0; offset < 52; offset += 4)
        EXPECT_EQ(bitsAt(identity, offset, 4), 0u);
    identity.SetReadOffset(0);
    EXPECT_EQ(IPhysicsSender::readRotation(identity), V3D::Matrix3::identity());

    // A half turn about (1, 1, 1)/sqrt 3: w = 0 even though the rounded
    // codes make 1 - x^2 - y^2 - z^2 a little negative.
    BitStream half;
    half.Write(false);
    half.Write(false);
    half.Write(false);
    half.Write(false);
    // 37838 / 65535 is about 0.57737, and three times its square is 1.00007. That leaves about
    // -0.00007 under the root for w, which would turn the matrix into NaN if it were not held at
    // 0.
    for (int i = 0; i < 3; ++i)
        WireFormat::writeBits(half, 37838, 16);  // just above 65535 / sqrt 3
    const V3D::Matrix3 m = IPhysicsSender::readRotation(half);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(std::isfinite(m[r][c]));
    // With w = 0 and x = y = z, the first diagonal entry is 1 - 2(y^2 + z^2) = 1 - 4/3.
    EXPECT_NEAR(m[0][0], -1.0f / 3.0f, 0.001f);

    // A turn about y round-trips within the 16-bit steps.
    const V3D::Matrix3 turn = V3D::Quat(0.0f, std::sin(-1.2f), 0.0f, std::cos(-1.2f)).toRotationMatrix();
    BitStream s;
    IPhysicsSender::writeRotation(s, turn);
    EXPECT_EQ(bitsAt(s, 0, 4), 0x2u);  // only y is negative
    s.SetReadOffset(0);
    const V3D::Matrix3 back = IPhysicsSender::readRotation(s);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back[r][c], turn[r][c], 0.0002f);

    BitStream cut;
    s.SetReadOffset(0);
    // The signs and two codes take 36 bits, so 40 end four bits into the third code.
    cut.WriteFrom(s, 40);
    EXPECT_THROW(
        {
            try {
                IPhysicsSender::readRotation(cut);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Failed to read Quaternion");
                // Thrown again so that the enclosing EXPECT_THROW still sees it after the text has
                // been compared.
                throw;
            }
        },
        std::runtime_error);
}

// A full turn has 256 codes and 128 stands for zero. Angles outside one turn are wrapped first: 3
// pi / 2 is the same as -pi / 2, so its code is 128 - 64 = 64. Just below pi the code must stay
// 255, since 256 would wrap to 0, the code of -pi.
TEST(PhysicsMotors, AngleBytes) {
    const float pi = 3.14159265f;
    struct Case {
        float angle;
        std::uint8_t code;
    } cases[] = {{0.0f, 128}, {-pi, 0}, {pi - 0.001f, 255}, {3.0f * pi / 2.0f, 64}, {-3.0f * pi / 2.0f, 192}};
    for (const Case& c : cases)
        EXPECT_EQ(int(IPhysicsSender::encodeMotorAngle(c.angle)), int(c.code)) << c.angle;
    EXPECT_EQ(IPhysicsSender::decodeMotorAngle(128), 0.0f);
    EXPECT_FLOAT_EQ(IPhysicsSender::decodeMotorAngle(0), -pi);
    EXPECT_FLOAT_EQ(IPhysicsSender::decodeMotorAngle(64), -pi / 2.0f);
}

// The list of 300 is written as a count of 0 with no angles. Cut to a byte, 300 would read as 44,
// and the reader would take the remaining angle bytes for the next fields. The bytes are therefore
// 1 + 2, then 1, then 1 + 1.
TEST(PhysicsMotors, CountAndBytesAlwaysAgree) {
    BitStream s;
    IPhysicsSender::writeMotors(s, {0.0f, 1.0f});
    IPhysicsSender::writeMotors(s, std::vector<float>(300, 0.5f));  // too many to count in a byte
    IPhysicsSender::writeMotors(s, {-1.0f});
    EXPECT_EQ(s.GetWriteOffset(), 8 * (1 + 2 + 1 + 1 + 1));
    std::vector<float> angles;
    s.SetReadOffset(0);
    IPhysicsSender::readMotorAngles(s, IPhysicsSender::readMotorCount(s), angles);
    EXPECT_EQ(angles.size(), 2u);
    IPhysicsSender::readMotorAngles(s, IPhysicsSender::readMotorCount(s), angles);
    EXPECT_TRUE(angles.empty());
    IPhysicsSender::readMotorAngles(s, IPhysicsSender::readMotorCount(s), angles);
    ASSERT_EQ(angles.size(), 1u);
    // 0.0123 is half a step of 2 pi / 256.
    EXPECT_NEAR(angles[0], -1.0f, 0.0123f);
    EXPECT_THROW(IPhysicsSender::readMotorCount(s), std::runtime_error);
}

TEST(PhysicsMessage, EmptyMessageIsHeaderAndNullId) {
    BitStream s;
    s.Write(std::uint8_t(99));
    IPhysicsSender::openMessage(s, 0x01020304u);
    IPhysicsSender::closeMessage(s);
    ASSERT_EQ(s.GetWriteOffset(), 56);
    const std::vector<std::uint8_t> bytes(s.GetData(), s.GetData() + s.GetByteLength());
    // The 99 written beforehand is gone, so openMessage starts the stream afresh. The 32-bit
    // argument follows the first byte with its low byte first.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{24, 4, 3, 2, 1, 80, 0}));
}
