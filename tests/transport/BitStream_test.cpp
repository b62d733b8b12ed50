/*
 * Pins down the bit layout of BitStream, the way its reads fail and who owns its buffer. Most
 * cases write values, compare the stream as a string of 0 and 1 or as raw bytes, and then read the
 * values back. The write and read positions are separate, so a test can read from the start
 * without rewinding; SeekWrite and SetReadOffset move them by hand. The later tests follow the
 * buffer as it changes between inline, larger and borrowed memory.
 */
#include "transport/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VNT::BitStream;

namespace {

// Starts at bit 0 wherever the read position is, so it also works on a partly read stream. Bit 10,
// for example, is in byte 1 under the mask 0x80 >> 2 = 0x20.
std::string bitsOf(const BitStream& s) {
    std::string out;
    for (int i = 0; i < s.GetWriteOffset(); ++i)
        out += (s.GetData()[i >> 3] & (0x80 >> (i & 7))) ? '1' : '0';
    return out;
}

// Writes the value at the given bit offset (behind that many one bits) both
// typed and through the byte form, plain and packed, and reads it back.
template <class T>
void expectTypedFormsMatchTheByteForms(T value, int offset, bool isUnsigned) {
    std::uint8_t bytes[sizeof(T)];
    BitStream::toLittleEndian(value, bytes);
    BitStream typed, byBytes;
    for (int i = 0; i < offset; ++i) {
        typed.WriteOneBit();
        byBytes.WriteOneBit();
    }
    typed.Write(value);
    typed.WritePacked(value, isUnsigned);
    byBytes.AppendBits(bytes, std::int32_t(sizeof(T) * 8), true);
    byBytes.WritePacked(bytes, std::int32_t(sizeof(T) * 8), isUnsigned);
    // An ASSERT leaves only this helper and the calling loop goes on, so each message names its
    // value and offset.
    const std::string where = std::to_string(value) + " at bit " + std::to_string(offset);
    ASSERT_EQ(bitsOf(typed), bitsOf(byBytes)) << where;
    ASSERT_EQ(typed.GetByteLength(), byBytes.GetByteLength()) << where;
    EXPECT_EQ(std::string(typed.GetData(), typed.GetData() + typed.GetByteLength()),
              std::string(byBytes.GetData(), byBytes.GetData() + byBytes.GetByteLength()))
        << where << ": the bits past the end are zero in both";
    // Skips the leading one bits; the plain and the packed form then follow in the order they were
    // written.
    typed.SetReadOffset(offset);
    T plain{}, packed{};
    ASSERT_TRUE(typed.Read(plain)) << where;
    ASSERT_TRUE(typed.ReadPacked(packed, isUnsigned)) << where;
    EXPECT_EQ(plain, value) << where;
    EXPECT_EQ(packed, value) << where;
    // Both values are used up by now, so either kind of read has to fail.
    EXPECT_FALSE(typed.Read(plain)) << where;
    EXPECT_FALSE(typed.ReadPacked(packed, isUnsigned)) << where;
}

}  // namespace

TEST(BitStream, TypedValuesAtEveryBitOffsetMatchTheByteForms) {
    for (int offset = 0; offset < 8; ++offset) {
        // The casts give each width its own pattern: 0xFF00FF becomes 0xFF in 8 bits and 0x00FF in
        // 16. 5 fits the half-byte form, while 0x1F needs its whole low byte.
        for (std::uint32_t v : {0u, 5u, 0x1Fu, 0x1234u, 0xFF00FFu, 0x80000000u, 0xFFFFFFFFu}) {
            expectTypedFormsMatchTheByteForms(std::uint8_t(v), offset, true);
            expectTypedFormsMatchTheByteForms(std::uint16_t(v), offset, true);
            expectTypedFormsMatchTheByteForms(v, offset, true);
        }
        // -5 ends in 0xFB, whose upper half is all ones and can be dropped; -17 ends in 0xEF and
        // cannot be halved. The minimum is written as a subtraction because 0x80000000 does not
        // fit a 32-bit int.
        for (std::int32_t v : {0, -1, -5, -17, 17, -0x1234, 0x7FFFFFFF, -0x7FFFFFFF - 1}) {
            expectTypedFormsMatchTheByteForms(std::int8_t(v), offset, false);
            expectTypedFormsMatchTheByteForms(std::int16_t(v), offset, false);
            expectTypedFormsMatchTheByteForms(v, offset, false);
        }
    }
}

TEST(BitStream, TypedValuesTravelLittleEndianMostSignificantBitFirst) {
    BitStream s;
    s.WriteOneBit();
    s.Write(std::uint16_t(0x1234));
    s.Write(-2.5f);
    ASSERT_EQ(s.GetWriteOffset(), 1 + 16 + 32);
    // 0x34 then 0x12, shifted one bit right behind the leading 1.
    EXPECT_EQ(bitsOf(s).substr(0, 17), "1"
                                       "00110100"
                                       "00010010");
    bool one;
    std::uint16_t u;
    float f;
    ASSERT_TRUE(s.Read(one));
    ASSERT_TRUE(s.Read(u));
    ASSERT_TRUE(s.Read(f));
    EXPECT_TRUE(one);
    EXPECT_EQ(u, 0x1234);
    EXPECT_EQ(f, -2.5f);
    EXPECT_FALSE(s.Read(one));
}

// The packed form works from the top byte down. Each leading filler byte (0x00 in the unsigned
// cases, 0xFF in the signed one) becomes a single 1; the first other byte gives a 0, followed by
// the remaining bytes, low byte first. If only the lowest byte is left, a 1 means that just its
// lower half follows, and a 0 that all of it does. A value without filler costs one bit more than
// its plain form: 300 in 16 bits takes 17.
TEST(BitStream, PackedIntegersMatchTheWireTable) {
    struct Case {
        const char* name;
        // The number of bytes also sets the width of the packed value: two for 16 bits, four for
        // 32.
        std::vector<std::uint8_t> littleEndian;
        bool isUnsigned;
        const char* bits;
    };
    const Case cases[] = {
        {"5 unsigned",
         {5, 0, 0, 0},
         true,
         "111"
         "1"
         "0101"},
        {"0x1234 unsigned",
         {0x34, 0x12, 0, 0},
         true,
         "11"
         "0"
         "00110100"
         "00010010"},
        {"-1 signed",
         {0xFF, 0xFF, 0xFF, 0xFF},
         false,
         "111"
         "1"
         "1111"},
        {"0 16-bit",
         {0, 0},
         true,
         "1"
         "1"
         "0000"},
        {"300 16-bit",
         {0x2C, 0x01},
         true,
         "0"
         "00101100"
         "00000001"},
        {"0 32-bit",
         {0, 0, 0, 0},
         true,
         "1111"
         "0000"},
        {"2^31 unsigned",
         {0, 0, 0, 0x80},
         true,
         "0"
         "00000000"
         "00000000"
         "00000000"
         "10000000"},
        {"0x80 unsigned",
         {0x80, 0, 0, 0},
         true,
         "111"
         "0"
         "10000000"},
    };
    for (const Case& c : cases) {
        BitStream s;
        s.WritePacked(c.littleEndian.data(), std::int32_t(c.littleEndian.size() * 8), c.isUnsigned);
        EXPECT_EQ(bitsOf(s), c.bits) << c.name;
        // Filled with 0x55 so that a dropped byte which the reader fails to restore shows up as a
        // difference.
        std::vector<std::uint8_t> back(c.littleEndian.size(), 0x55);
        ASSERT_TRUE(s.ReadPacked(back.data(), std::int32_t(back.size() * 8), c.isUnsigned)) << c.name;
        EXPECT_EQ(back, c.littleEndian) << c.name;
        EXPECT_EQ(s.GetUnreadBits(), 0) << c.name;
    }
}

TEST(BitStream, SignedHalfByteFormRestoresTheUpperHalf) {
    BitStream s;
    // -3 is 0xFFFFFFFD: three 1s for the upper bytes, a 1 for the half-byte form, then 1101, 8
    // bits in all. The reader must put ones above the 1101; with zeros there it would return 13.
    s.WritePacked(std::int32_t(-3), false);
    EXPECT_EQ(s.GetWriteOffset(), 8);
    std::int32_t v = 0;
    ASSERT_TRUE(s.ReadPacked(v, false));
    EXPECT_EQ(v, -3);
}

TEST(BitStream, ReadsPastTheEndFailAndChangeNothing) {
    BitStream s;
    bool b;
    EXPECT_FALSE(s.Read(b));
    EXPECT_FALSE(s.ReadBitUnchecked(b));
    s.WriteOneBit();
    EXPECT_TRUE(s.Read(b));
    EXPECT_FALSE(s.Read(b));

    BitStream t;
    t.Write(std::uint32_t(0xDEADBEEF));
    t.WriteZeroBit();
    std::uint8_t out[8] = {};
    // The stream holds 32 + 1 = 33 bits. Asking for 34 fails as a whole and leaves the position at
    // 0, instead of handing out the 33 that exist. A request for no bits is refused too.
    EXPECT_FALSE(t.ExtractBits(out, 34, true));
    EXPECT_EQ(t.GetReadOffset(), 0);
    EXPECT_FALSE(t.ExtractBits(out, 0, true));
    EXPECT_TRUE(t.ExtractBits(out, 33, true));
    EXPECT_EQ(t.GetUnreadBits(), 0);

    // Skipping past the end leaves nothing to read, and never reads outside.
    BitStream u;
    u.Write(std::uint8_t(7));
    // Only 8 bits are there, so this goes far beyond the end; the single-bit, typed and packed
    // reads must all still refuse.
    u.SkipBits(1 << 30);
    EXPECT_FALSE(u.ReadBitUnchecked(b));
    std::uint32_t x;
    EXPECT_FALSE(u.Read(x));
    std::uint16_t p;
    EXPECT_FALSE(u.ReadPacked(p));
}

TEST(BitStream, TruncatedPackedValueFails) {
    BitStream full;
    // The top byte 0x12 is not filler, so the packed form is one 0 and 32 bits. The cuts run from
    // 0 to 32 bits, each lacking at least the last one.
    full.WritePacked(std::uint32_t(0x12345678));
    for (int cut = 0; cut < full.GetWriteOffset(); ++cut) {
        BitStream s;
        // The last argument is false because a stream keeps the bits of a partial last byte at the
        // high end: a cut of 9 takes byte 0 and the top bit of byte 1.
        s.AppendBits(full.GetData(), cut, false);
        std::uint32_t v;
        EXPECT_FALSE(s.ReadPacked(v)) << "cut at " << cut;
    }
}

TEST(BitStream, GrowsOutOfTheInlineBufferKeepingItsContent) {
    BitStream s;
    for (int i = 0; i < 256; ++i)
        s.Write(std::uint8_t(i));
    // 256 bytes fill the 2048 inline bits exactly; only the next bit forces a move.
    EXPECT_TRUE(s.UsesInlineBuffer());
    EXPECT_EQ(s.GetAllocatedBits(), 2048);
    s.WriteOneBit();
    EXPECT_FALSE(s.UsesInlineBuffer());
    // 2049 bits are needed, and twice that is allocated.
    EXPECT_EQ(s.GetAllocatedBits(), 4098);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(s.GetData()[i], std::uint8_t(i));
    // Further growth doubles the needed size.
    for (int i = 0; i < 1000; ++i)
        s.Write(std::uint32_t(i));
    std::uint8_t first;
    // Growth must keep the read position as well, so the first read still gives the first byte
    // written.
    ASSERT_TRUE(s.Read(first));
    EXPECT_EQ(first, 0);
}

TEST(BitStream, CopiedDataUsesInlineBufferUpTo256Bytes) {
    std::vector<std::uint8_t> bytes(257, 0xAB);
    BitStream small(bytes.data(), 256, true);
    EXPECT_TRUE(small.UsesInlineBuffer());
    EXPECT_EQ(small.GetAllocatedBits(), 2048);
    EXPECT_EQ(small.GetWriteOffset(), 2048);
    BitStream large(bytes.data(), 257, true);
    EXPECT_FALSE(large.UsesInlineBuffer());
    // A copy gets exactly its own length, 2056 bits, without the doubling that growth applies.
    EXPECT_EQ(large.GetAllocatedBits(), 257 * 8);
    // Changing the source after construction shows that the stream holds its own copy.
    bytes[0] = 0;
    EXPECT_EQ(large.GetData()[0], 0xAB);
    BitStream none(bytes.data(), 0, true);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.GetAllocatedBits(), 0);
    none.Write(std::uint32_t(9));  // a stream without a buffer still grows
    std::uint32_t v;
    ASSERT_TRUE(none.Read(v));
    EXPECT_EQ(v, 9u);
}

TEST(BitStream, BorrowedMemoryIsReadAndOverwrittenInPlace) {
    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BitStream s(bytes, 8, false);
    EXPECT_FALSE(s.OwnsData());
    // Bit 8 is the start of byte 1, so the value replaces bytes 1 to 4, low byte first.
    s.SeekWrite(8);
    s.Write(std::uint32_t(0x0A0B0C0D));
    EXPECT_EQ(bytes[1], 0x0D);
    EXPECT_EQ(bytes[4], 0x0A);
    // Growing beyond the borrowed length takes a copy instead of writing past it.
    s.SeekWrite(64);
    s.Write(std::uint32_t(1));
    EXPECT_TRUE(s.OwnsData());
    // The copy brings the old content along: byte 0 is still 1, and byte 8 is the low byte of the
    // new value.
    EXPECT_EQ(s.GetData()[0], 1);
    EXPECT_EQ(s.GetData()[8], 1);

    // An array passed as const must keep its content, so the write may show only in the bytes the
    // stream reports.
    const std::uint8_t constant[2] = {0xFF, 0xFF};
    BitStream r(constant, 2, false);
    r.SeekWrite(0);
    r.Write(std::uint8_t(0));
    EXPECT_EQ(constant[0], 0xFF);
    EXPECT_EQ(r.GetData()[0], 0);
}

TEST(BitStream, ByteAlignedWritesPadWithZeroBits) {
    BitStream s;
    s.WriteOneBit();
    s.WriteOneBit();
    s.WriteOneBit();
    const std::uint8_t payload[2] = {0x81, 0x42};
    s.WriteByteAligned(payload, 2);
    // Three one bits and five zero bits make the first byte, 0xE0; the payload adds 16 bits.
    EXPECT_EQ(s.GetWriteOffset(), 24);
    EXPECT_EQ(s.GetData()[0], 0xE0);
    bool b;
    // Leaves the read position at 1, so the aligned read must first move on to bit 8.
    s.Read(b);
    std::uint8_t back[2];
    ASSERT_TRUE(s.ReadByteAligned(back, 2));
    EXPECT_EQ(back[0], 0x81);
    EXPECT_EQ(back[1], 0x42);
    EXPECT_FALSE(s.ReadByteAligned(back, 1));
    EXPECT_FALSE(s.ReadByteAligned(back, 0));
}

TEST(BitStream, AppendBitsTakesPartialLastByteFromEitherEnd) {
    const std::uint8_t lowEnd[2] = {0xFF, 0x05};   // right-aligned 101
    const std::uint8_t highEnd[2] = {0xFF, 0xA0};  // left-aligned 101
    BitStream a, b;
    a.WriteZeroBit();
    b.WriteZeroBit();
    // 11 bits are one whole byte and three more. The flag tells where those three sit in the last
    // byte: true for the low end, false for the high end. The zero bit written before makes the
    // run cross byte boundaries.
    a.AppendBits(lowEnd, 11, true);
    b.AppendBits(highEnd, 11, false);
    EXPECT_EQ(bitsOf(a), "0"
                         "11111111"
                         "101");
    EXPECT_EQ(bitsOf(b), bitsOf(a));
    std::uint8_t out[2];
    bool skip;
    a.Read(skip);
    // Extraction follows the same flag and clears the unused bits of the last byte, as out starts
    // uninitialised.
    ASSERT_TRUE(a.ExtractBits(out, 11, true));
    EXPECT_EQ(out[1], 0x05);
    b.Read(skip);
    ASSERT_TRUE(b.ExtractBits(out, 11, false));
    EXPECT_EQ(out[1], 0xA0);
}

TEST(BitStream, WriteFromCopiesUnreadBitsAndStopsAtTheEnd) {
    BitStream source;
    source.Write(std::uint16_t(0xBEEF));
    source.WriteOneBit();
    bool b;
    source.Read(b);  // start off a byte boundary
    BitStream target;
    target.WriteZeroBit();
    // 100 bits are asked for, but after the one read only 16 are left; the copy takes those and
    // moves the source to its end.
    target.WriteFrom(source, 100);
    EXPECT_EQ(target.GetWriteOffset(), 1 + 16);
    EXPECT_EQ(source.GetUnreadBits(), 0);
    // Dropped before comparing are the target's own zero bit and the source bit that was already
    // read.
    EXPECT_EQ(bitsOf(target).substr(1), bitsOf(source).substr(1));
}

TEST(BitStream, CopyOutGivesTheWholeBytes) {
    BitStream s;
    s.Write(std::uint8_t(0xC3));
    s.WriteOneBit();
    std::unique_ptr<std::uint8_t[]> out;
    // The result counts bits, 9, although the buffer holds two bytes; the seven bits left over are
    // zero.
    EXPECT_EQ(s.CopyOut(out), 9);
    EXPECT_EQ(out[0], 0xC3);
    EXPECT_EQ(out[1], 0x80);
}
