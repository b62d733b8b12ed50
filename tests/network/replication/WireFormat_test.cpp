/*
 * Checks how single values are packed into a BitStream and unpacked again, bit by bit. Besides
 * round trips it pins exact bit counts and bytes, since a round trip alone would still pass if
 * writer and reader changed together. Fields follow one another without byte alignment, so reads
 * must come in the order of the writes. Failure cases cut a valid stream short or write raw bits
 * by hand, then compare the text of the exception; item types instead report failure through a
 * return value.
 */
#include "network/replication/WireFormat.h"

#include "transport/BitStream.h"

#include "V3D/Matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using VNT::BitStream;
using VNT::BrickColor;
using VNT::Network::WireFormat;
using V3D::CoordinateFrame;
using V3D::Matrix3;
using V3D::Vector3;

namespace {

// Copies whole bytes from the start of the stream, whatever its read offset. A partly filled last
// byte is included: 34 bits give 5 bytes.
std::vector<std::uint8_t> bytesOf(const BitStream& stream) {
    return std::vector<std::uint8_t>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// The first bits of a stream, as a stream of their own.
void truncateInto(BitStream& source, int bits, BitStream& out) {
    // Rewinding makes the count start at the first bit even if the source was read before. The
    // copy leaves the source's read offset moved.
    source.SetReadOffset(0);
    out.WriteFrom(source, bits);
}

// Turns the outcome of a read into text, so a read that wrongly succeeds shows up as "no error" in
// the failed comparison. Exceptions other than std::runtime_error pass through and fail the test
// by themselves.
std::string errorOf(BitStream& stream, const std::function<void(BitStream&)>& read) {
    try {
        read(stream);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// The result is the position of the highest set bit, counted from 1, and 0 for 0. For example 1000
// lies between 512 and 1023, so it needs 10 bits.
TEST(WireFormat, BitLengthOfCounts) {
    const std::pair<std::uint32_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {1000, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(WireFormat::bitLength(c.first), c.second) << c.first;
}

TEST(WireFormat, PlainValuesRoundTrip) {
    BitStream s;
    // The single bit comes first so that every later value starts off a byte boundary.
    s.Write(true);
    s.Write(std::int32_t(-123456));
    s.Write(std::uint8_t(200));
    s.Write(3.25f);
    s.Write(-1.0e100);
    EXPECT_TRUE(WireFormat::readBool(s));
    EXPECT_EQ(WireFormat::readInt(s), -123456);
    EXPECT_EQ(WireFormat::readByte(s), 200);
    EXPECT_EQ(WireFormat::readFloat(s), 3.25f);
    EXPECT_EQ(WireFormat::readDouble(s), -1.0e100);
}

TEST(WireFormat, TextsRoundTrip) {
    const std::string texts[] = {"", "Part", "Workspace.Baseplate", std::string(5000, 'x'), "\xff\x01 odd bytes"};
    for (const std::string& text : texts) {
        BitStream s;
        WireFormat::writeString(s, text);
        EXPECT_EQ(WireFormat::readString(s), text);
        // No bits may be left over, or the next field in a real message would be read from the
        // wrong place.
        EXPECT_EQ(s.GetUnreadBits(), 0);
    }
}

TEST(WireFormat, TextWithZeroArrivesCutAtTheZero) {
    BitStream s;
    // The explicit size 5 keeps the zero and the letters after it in the string; without it the
    // constructor would stop at "ab".
    WireFormat::writeString(s, std::string("ab\0cd", 5));
    std::uint32_t length = 0;
    ASSERT_TRUE(s.Read(length));
    EXPECT_EQ(length, 5u);
    // Reading the length directly consumed 32 bits, so the stream is rewound before the whole text
    // is read.
    s.SetReadOffset(0);
    EXPECT_EQ(WireFormat::readString(s), "ab");
}

TEST(WireFormat, TextLengthLimits) {
    BitStream s;
    EXPECT_THROW(WireFormat::writeString(s, std::string(200001, 'a')), std::runtime_error);
    // The limit is checked before the length goes out, so a refused text leaves no partial field
    // behind.
    EXPECT_EQ(s.GetWriteOffset(), 0);

    BitStream bad;
    // The length is written by hand because writeString refuses it. No characters follow, so the
    // error shows that the length is judged before any text is read.
    bad.Write(std::uint32_t(200001));
    EXPECT_EQ(errorOf(bad, [](BitStream& b) { WireFormat::readString(b); }),
              "BitStream >> std::string: Bad string length");
    BitStream shortLength;
    // Only 16 of the 32 length bits are present, which gives a different message from a length
    // that is complete but too large.
    shortLength.Write(std::uint16_t(3));
    EXPECT_EQ(errorOf(shortLength, [](BitStream& b) { WireFormat::readString(b); }),
              "BitStream >> std::string: failed to read length");
}

// The compact form stores x and z in halves and y in tenths: 1.5 becomes 3, 1.2 becomes 12 and -3
// becomes -6. With the leading form bit that makes 1 + 3 * 11 = 34 bits.
TEST(WireFormat, BrickVectorPinnedBytes) {
    BitStream s;
    WireFormat::writeBrickVector(s, Vector3(1.5f, 1.2f, -3.0f));
    EXPECT_EQ(s.GetWriteOffset(), 34);
    // 1, then 3, 12 and -6 (0x7FA) in 11 bits each, low byte first.
    EXPECT_EQ(bytesOf(s), (std::vector<std::uint8_t>{0x81, 0x80, 0xC1, 0xF5, 0xC0}));
    const Vector3 back = WireFormat::readBrickVector(s);
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.y, 12 * 0.1f);
    EXPECT_EQ(back.z, -3.0f);
}

TEST(WireFormat, BrickVectorForms) {
    struct Case {
        Vector3 v;
        int bits;
    };
    // The full form takes 1 + 3 * 32 = 97 bits and is used when a component does not fit the
    // compact steps. 0.25 is no multiple of a half, 512 would be 1024 halves and overflow signed
    // 11 bits, while 511.5 is 1023 and still fits. A negative y goes in full as well. 204.7 and
    // 0.7 look like whole tenths but are also expected in full, so the choice cannot be predicted
    // from the decimal value alone.
    const Case cases[] = {
        {Vector3(1, 2.4f, -3), 34},  {Vector3(0.25f, 1, 0), 97},  {Vector3(0.25f, 0, 0), 97},
        {Vector3(0, 204.8f, 0), 97}, {Vector3(0, -0.1f, 0), 97},  {Vector3(-511.5f, 0, 511.5f), 34},
        {Vector3(512, 0, 0), 97},    {Vector3(0, 204.7f, 0), 97}, {Vector3(0, 0.5f, 0), 34},
        {Vector3(0, 0.7f, 0), 97},   {Vector3(0, 0.1f, 0), 34},
    };
    for (const Case& c : cases) {
        BitStream s;
        WireFormat::writeBrickVector(s, c.v);
        EXPECT_EQ(s.GetWriteOffset(), c.bits) << c.v.x << " " << c.v.y << " " << c.v.z;
        const Vector3 back = WireFormat::readBrickVector(s);
        // The full form carries the floats unchanged and must match exactly. In the compact form y
        // is rebuilt from tenths, so only y gets a tolerance; halves are exact in binary.
        if (c.bits == 97) {
            EXPECT_EQ(back, c.v);
        } else {
            EXPECT_EQ(back.x, c.v.x);
            EXPECT_NEAR(back.y, c.v.y, 1e-5f);
            EXPECT_EQ(back.z, c.v.z);
        }
    }
}

TEST(WireFormat, AxisAlignedFramesTravelAsOrientationIds) {
    BitStream s;
    WireFormat::writeCoordinateFrame(s, CoordinateFrame());
    // Compact zero translation (34 bits), the flag and id 1.
    EXPECT_EQ(s.GetWriteOffset(), 41);
    EXPECT_EQ(bytesOf(s), (std::vector<std::uint8_t>{0x80, 0x00, 0x00, 0x00, 0x20, 0x80}));
    EXPECT_EQ(WireFormat::readCoordinateFrame(s), CoordinateFrame());

    Matrix3 m(0, 0, 1,  //
              0, 1, 0,  //
              -1, 0, 0);
    // An id is 6 * a + b, where a and b are the faces that the first two columns point along; 0 to
    // 2 are the positive axes and 3 to 5 the negative ones. Here the first column is -z (5) and
    // the second is +y (1), giving 31. The identity gives 6 * 0 + 1 = 1.
    EXPECT_EQ(WireFormat::orientationId(m), 31);
    BitStream t;
    const CoordinateFrame frame(m, Vector3(2, 3, 4));
    WireFormat::writeCoordinateFrame(t, frame);
    EXPECT_EQ(WireFormat::readCoordinateFrame(t), frame);
}

TEST(WireFormat, EveryOrientationIdRoundTrips) {
    int ids = 0;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            // Faces that differ by 3 are opposite, so equal remainders mean parallel axes. That
            // drops 12 of the 36 pairs and leaves the 24 counted at the end.
            if (a % 3 == b % 3)
                continue;
            BitStream s;
            // The frame is assembled by hand so that the reader is tested on every id without help
            // from the writer: the compact form bit, 33 zero bits of translation, the axis-aligned
            // flag, then the id.
            s.WriteOneBit();
            for (int i = 0; i < 33; ++i)
                s.WriteZeroBit();
            s.WriteOneBit();
            WireFormat::writeBits(s, std::uint32_t(6 * a + b), 6);
            const CoordinateFrame f = WireFormat::readCoordinateFrame(s);
            EXPECT_EQ(WireFormat::orientationId(f.rotation), 6 * a + b);
            EXPECT_TRUE(f.rotation.isOrthonormal());
            ++ids;
        }
    EXPECT_EQ(ids, 24);
}

TEST(WireFormat, RotationsOffTheAxesTravelAsQuaternions) {
    Matrix3 nearly;
    // The test for axis alignment allows no tolerance: even this tiny entry rules out an id, so
    // such a rotation takes the quaternion path.
    nearly[0][1] = 0.0000001f;
    EXPECT_EQ(WireFormat::orientationId(nearly), -1);

    const Matrix3 turned = Matrix3::fromEulerAngles(0.3f, -1.1f, 2.0f);
    BitStream s;
    WireFormat::writeCoordinateFrame(s, CoordinateFrame(turned, Vector3(0.1f, 0.7f, 9.3f)));
    // The translation needs the full form because 0.1 is no multiple of a half. Then come the
    // cleared axis-aligned flag and 52 bits of quaternion.
    EXPECT_EQ(s.GetWriteOffset(), 97 + 1 + 52);
    const CoordinateFrame back = WireFormat::readCoordinateFrame(s);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.rotation[r][c], turned[r][c], 1e-3f);
    EXPECT_EQ(back.translation, Vector3(0.1f, 0.7f, 9.3f));
}

TEST(WireFormat, TranslationsAreClampedOrReplaced) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite components are limited to a million either way, each on its own. A NaN or an infinity
    // instead replaces the whole translation with (0, -1000000, 0), so positive infinity does not
    // end up at the upper limit.
    const std::pair<Vector3, Vector3> cases[] = {
        {Vector3(1e9f, 0, 0), Vector3(1000000, 0, 0)},
        {Vector3(2000000, 0, -3e7f), Vector3(1000000, 0, -1000000)},
        {Vector3(nan, 0, 0), Vector3(0, -1000000, 0)},
        {Vector3(0, std::numeric_limits<float>::infinity(), 0), Vector3(0, -1000000, 0)},
    };
    for (const auto& c : cases) {
        BitStream s;
        WireFormat::writeCoordinateFrame(s, CoordinateFrame(c.first));
        EXPECT_EQ(WireFormat::readCoordinateFrame(s).translation, c.second);
    }
}

TEST(WireFormat, BrickColorsTravelAsPaletteColours) {
    for (const BrickColor& colour : BrickColor::colorPalette()) {
        BitStream s;
        WireFormat::writeBrickColor(s, colour);
        // Five bits can tell at most 32 colours apart, so a larger palette would need a wider
        // field on both sides.
        EXPECT_EQ(s.GetWriteOffset(), 5);
        EXPECT_EQ(WireFormat::readBrickColor(s), colour);
    }
    const BrickColor off = BrickColor::closest(V3D::Color3(0.9f, 0.1f, 0.85f));
    BitStream s;
    WireFormat::writeBrickColor(s, off);
    // Only the palette index travels, so what arrives is the palette's entry at that index rather
    // than the colour that was written.
    EXPECT_EQ(WireFormat::readBrickColor(s), BrickColor::colorPalette()[std::size_t(off.paletteIndex())]);
}

TEST(WireFormat, EnumPositionsUseTheBitLengthOfTheItemCount) {
    // The width comes from the item count, not from the highest index: 4 items take 3 bits
    // although index 3 would fit in 2. Reader and writer must therefore agree on the count.
    const std::pair<unsigned, int> cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {17, 5}};
    for (const auto& c : cases) {
        BitStream s;
        WireFormat::writeEnumIndex(s, int(c.first) - 1, c.first);
        EXPECT_EQ(s.GetWriteOffset(), c.second);
        EXPECT_EQ(WireFormat::readEnumIndex(s, c.first), c.first - 1);
    }
    BitStream s;
    // Index -1 is cut to its low 2 bits, both set, and comes back as 3. That lies past the 2
    // items, and the reader returns it without throwing.
    WireFormat::writeEnumIndex(s, -1, 2);
    EXPECT_EQ(WireFormat::readEnumIndex(s, 2), 3u);
}

TEST(WireFormat, TruncatedFieldsGiveTheirReaderTexts) {
    struct Case {
        const char* what;
        std::function<void(BitStream&)> write;
        // Counted from the start of the stream, so it includes the fields ahead of the one being
        // cut.
        int keepBits;
        std::function<void(BitStream&)> read;
        const char* error;
    };
    auto frameWith = [](bool axisAligned) {
        // The flag is captured by value because the returned writer runs after frameWith has
        // ended.
        return [axisAligned](BitStream& s) {
            WireFormat::writeCoordinateFrame(
                s, CoordinateFrame(axisAligned ? Matrix3() : Matrix3::fromEulerAngles(0.1f, 0.2f, 0.3f), Vector3()));
        };
    };
    // Each cut falls inside, or right before, the field named in the error. With a compact vector,
    // 6 bits are the form bit and part of x, 17 reach into y (1 + 11 + 5) and 33 lack the last bit
    // of z. A frame with zero translation has its flag after 34 bits and its id or quaternion
    // after 35, so 38 leaves 3 of 6 id bits. Cuts at 37 and 80 hit the quaternion near its start
    // and further on, and both must give the same text.
    const Case cases[] = {
        {"bool", [](BitStream&) {}, 0, [](BitStream& s) { WireFormat::readBool(s); }, "BitStream >> bool failed"},
        {"byte", [](BitStream& s) { s.Write(true); }, 1, [](BitStream& s) { WireFormat::readByte(s); },
         "BitStream >> unsigned char failed"},
        {"int", [](BitStream& s) { s.Write(std::int32_t(5)); }, 31, [](BitStream& s) { WireFormat::readInt(s); },
         "BitStream >> int failed"},
        {"long", [](BitStream& s) { s.Write(std::int32_t(5)); }, 31, [](BitStream& s) { WireFormat::readLong(s); },
         "BitStream >> long failed"},
        {"size_t", [](BitStream& s) { s.Write(std::int32_t(5)); }, 31, [](BitStream& s) { WireFormat::readSizeT(s); },
         "BitStream >> size_t failed"},
        {"float", [](BitStream& s) { s.Write(1.0f); }, 20, [](BitStream& s) { WireFormat::readFloat(s); },
         "BitStream >> float failed"},
        {"double", [](BitStream& s) { s.Write(1.0); }, 63, [](BitStream& s) { WireFormat::readDouble(s); },
         "BitStream >> double failed"},
        {"brick x", [](BitStream& s) { WireFormat::writeBrickVector(s, Vector3(1, 1, 1)); }, 6,
         [](BitStream& s) { WireFormat::readBrickVector(s); }, "readBrickVector x failed"},
        {"brick y", [](BitStream& s) { WireFormat::writeBrickVector(s, Vector3(1, 1, 1)); }, 17,
         [](BitStream& s) { WireFormat::readBrickVector(s); }, "readBrickVector y failed"},
        {"brick z", [](BitStream& s) { WireFormat::writeBrickVector(s, Vector3(1, 1, 1)); }, 33,
         [](BitStream& s) { WireFormat::readBrickVector(s); }, "readBrickVector z failed"},
        {"float vector", [](BitStream& s) { WireFormat::writeBrickVector(s, Vector3(0.3f, 1, 1)); }, 40,
         [](BitStream& s) { WireFormat::readBrickVector(s); }, "BitStream >> float failed"},
        {"frame flag", frameWith(true), 34, [](BitStream& s) { WireFormat::readCoordinateFrame(s); },
         "BitStream >> bool failed"},
        {"orientation id", frameWith(true), 38, [](BitStream& s) { WireFormat::readCoordinateFrame(s); },
         "BitStream >> CoordinateFrame orientId failed"},
        {"quaternion signs", frameWith(false), 37, [](BitStream& s) { WireFormat::readCoordinateFrame(s); },
         "BitStream >> CoordinateFrame ReadNormQuat failed"},
        {"quaternion fields", frameWith(false), 80, [](BitStream& s) { WireFormat::readCoordinateFrame(s); },
         "BitStream >> CoordinateFrame ReadNormQuat failed"},
        {"brick colour", [](BitStream& s) { WireFormat::writeBrickColor(s, BrickColor()); }, 4,
         [](BitStream& s) { WireFormat::readBrickColor(s); }, "BitStream >> BrickColor failed"},
        {"enum", [](BitStream& s) { WireFormat::writeEnumIndex(s, 3, 4); }, 2,
         [](BitStream& s) { WireFormat::readEnumIndex(s, 4); }, "deserializeEnum failed"},
    };
    for (const Case& c : cases) {
        BitStream full;
        c.write(full);
        BitStream cut;
        truncateInto(full, c.keepBits, cut);
        EXPECT_EQ(errorOf(cut, c.read), c.error) << c.what;
    }
}

TEST(WireFormat, OrientationIdsThatNameNoRotationAreRefused) {
    // 36 and above lie past the face table; equal or opposite faces are
    // parallel and make no rotation.
    for (std::uint32_t id : {36u, 63u, 0u, 3u, 7u, 10u, 35u}) {
        BitStream s;
        WireFormat::writeBrickVector(s, Vector3());
        s.WriteOneBit();
        WireFormat::writeBits(s, id, 6);
        EXPECT_EQ(errorOf(s, [](BitStream& b) { WireFormat::readCoordinateFrame(b); }),
                  "BitStream >> CoordinateFrame orientId failed")
            << id;
    }
}

// Frames and physics records share one quaternion writer: the rotation's
// quaternion is normalised, and one without a finite length travels as the
// identity, in both.
TEST(WireFormat, QuaternionsAreNormalisedAndNonFiniteRotationsAreTheIdentity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Matrix3 turned = Matrix3::fromEulerAngles(0.3f, -1.1f, 2.0f);
    Matrix3 all(nan, nan, nan, nan, nan, nan, nan, nan, nan);
    Matrix3 oneInfinite = turned;
    // One infinite entry in an otherwise valid rotation is enough to make the whole rotation
    // travel as the identity.
    oneInfinite[1][2] = inf;
    const struct {
        const char* name;
        Matrix3 written;
        Matrix3 expected;
    } cases[] = {
        {"unit", turned, turned},
        {"not a number", all, Matrix3::identity()},
        {"an infinite entry", oneInfinite, Matrix3::identity()},
    };
    for (const auto& c : cases) {
        BitStream frame;
        WireFormat::writeCoordinateFrame(frame, CoordinateFrame(c.written, Vector3(0, 0, 0)));
        const Matrix3 fromFrame = WireFormat::readCoordinateFrame(frame).rotation;
        BitStream record;
        WireFormat::writeQuaternion(record, c.written);
        const Matrix3 fromRecord = WireFormat::readQuaternion(record, "record");
        // The frame's last 52 bits are the record's.
        BitStream tail;
        // Copying from 52 bits before the end moves the quaternion to bit 0 of its own stream.
        // Inside the frame it starts in the middle of a byte and could not be compared bytewise.
        frame.SetReadOffset(frame.GetWriteOffset() - 52);
        tail.WriteFrom(frame, 52);
        record.SetReadOffset(0);
        EXPECT_EQ(bytesOf(tail), bytesOf(record)) << c.name;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(fromFrame[r][k], c.expected[r][k], 1e-3f) << c.name << " frame " << r << k;
                EXPECT_NEAR(fromRecord[r][k], c.expected[r][k], 1e-3f) << c.name << " record " << r << k;
            }
    }
}

TEST(WireFormat, ColoursTravelAsThreeFloats) {
    BitStream s;
    WireFormat::writeColor3(s, V3D::Color3(0.25f, 1.0f, 0.0f));
    EXPECT_EQ(s.GetWriteOffset(), 96);
    EXPECT_EQ(WireFormat::readColor3(s), V3D::Color3(0.25f, 1.0f, 0.0f));
    // The first read used up all 96 bits, so a second one fails on its first float and reports the
    // float reader's text.
    EXPECT_EQ(errorOf(s, [](BitStream& b) { WireFormat::readColor3(b); }), "BitStream >> float failed");
}

// One table names every message id: the transport's, then the engine's,
// where the dictionaries message has no name.
TEST(WireFormat, NamesMessageIds) {
    using namespace VNT::Network;
    // The null entries probe the gap inside the engine's range, the first id past the last name,
    // and values far outside on both sides, including a negative one.
    const std::pair<int, const char*> cases[] = {
        {VNT::ID_PING, "ID_PING"},
        {VNT::ID_TIMESTAMP, "ID_TIMESTAMP"},
        {ID_SET_GLOBALS, "ID_SET_GLOBALS"},
        {ID_REQUEST_CHARACTER, "ID_REQUEST_CHARACTER"},
        {ID_DICTIONARIES, nullptr},
        {ID_DATA, "ID_DATA"},
        {ID_REQUEST_MARKER, "ID_REQUEST_MARKER"},
        {ID_PHYSICS, "ID_PHYSICS"},
        {ID_CHAT_ALL, "ID_CHAT_ALL"},
        {ID_REPORT_ABUSE, "ID_REPORT_ABUSE"},
        {ID_REPORT_ABUSE + 1, nullptr},
        {255, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        const char* name = WireFormat::messageName(c.first);
        if (c.second)
            EXPECT_STREQ(name, c.second) << c.first;
        else
            EXPECT_EQ(name, nullptr) << c.first;
    }
}

// Item types 1 to 3 take 2 bits; the end mark and the marker item escape
// to 32 bits behind 2 zero bits.
TEST(WireFormat, ItemTypes) {
    const std::pair<std::uint32_t, int> cases[] = {{0, 34}, {1, 2}, {2, 2}, {3, 2}, {4, 34}, {70000, 34}};
    for (const auto& c : cases) {
        BitStream s;
        WireFormat::writeItemType(s, c.first);
        EXPECT_EQ(s.GetWriteOffset(), c.second) << c.first;
        // Starts at a value that no case uses, so the comparison fails if the reader reports
        // success without storing a type.
        std::uint32_t back = 99;
        EXPECT_TRUE(WireFormat::readItemType(s, back)) << c.first;
        EXPECT_EQ(back, c.first);
        BitStream cut;
        // Dropping the last bit leaves 1 bit of a short type, or the 2 zero bits and 31 of the 32
        // that follow. Either way the reader must return false instead of throwing.
        truncateInto(s, c.second - 1, cut);
        EXPECT_FALSE(WireFormat::readItemType(cut, back)) << c.first;
    }
}
