/*
 * Exercises V3D::BinaryInput over memory buffers and over files. Short byte arrays with values
 * worked out by hand check integer order, strings and the position, while compressedBlock builds
 * compressed input that the tests pass on either intact or damaged. Files are written by writeFile
 * into a TempFolder and then opened by name. The bit test feeds what BinaryOutput wrote back into
 * the reader, so both sides must agree on the bit order. The tests share no state and can run in
 * any order.
 */
#include "V3D/BinaryInput.h"
#include "V3D/BinaryOutput.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using testing_support::TempFolder;

namespace {

constexpr int littleEndian = 1;
constexpr int bigEndian = 0;

// A compressed block: the length in the given order, then a zlib stream.
std::vector<std::uint8_t> compressedBlock(const std::vector<std::uint8_t>& data, bool big = false) {
    // compressBound gives the worst case, so the buffer starts out too large. compress2 replaces
    // packedLength with the real size, and the later resize cuts the block to end exactly where
    // the stream ends.
    uLongf packedLength = compressBound(uLong(data.size()));
    std::vector<std::uint8_t> block(4 + packedLength);
    EXPECT_EQ(compress2(block.data() + 4, &packedLength, data.data(), uLong(data.size()), 9), Z_OK);
    block.resize(4 + packedLength);
    const std::uint32_t n = std::uint32_t(data.size());
    // Byte i of the length goes to place i, or to 3 - i in big-endian order: 1000 is 0x3E8, stored
    // as E8 03 00 00 or as 00 00 03 E8.
    for (int i = 0; i < 4; ++i)
        block[std::size_t(big ? 3 - i : i)] = std::uint8_t(n >> (8 * i));
    return block;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(BinaryInput, ByteOrders) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 1, 2};
    V3D::BinaryInput little(bytes, 6, littleEndian);
    // The first byte counts least: 1 + 2 * 256 + 3 * 65536 + 4 * 16777216 = 67305985. Read the
    // other way round, the same four bytes give 16909060.
    EXPECT_EQ(little.readUInt32(), 67305985u);
    EXPECT_EQ(little.readUInt16(), 0x0201);
    V3D::BinaryInput big(bytes, 6, bigEndian);
    EXPECT_EQ(big.readUInt32(), 16909060u);
    EXPECT_EQ(big.readUInt16(), 0x0102);
    // The order applies to each read and is not fixed at construction, so the same bytes now give
    // the little-endian value.
    big.setPosition(0);
    big.setEndian(littleEndian);
    EXPECT_EQ(big.readUInt32(), 67305985u);

    const std::uint8_t negative[] = {0xFE, 0xFF, 0xFF, 0xFF};
    V3D::BinaryInput signedInput(negative, 4, littleEndian);
    EXPECT_EQ(signedInput.readInt16(), -2);
    signedInput.setPosition(0);
    EXPECT_EQ(signedInput.readInt32(), -2);
}

TEST(BinaryInput, Strings) {
    const std::uint8_t bytes[] = {'a', 'b', 0, 'c'};
    V3D::BinaryInput in(bytes, 4, littleEndian, false, false);
    EXPECT_EQ(in.getFilename(), "<memory>");
    EXPECT_EQ(in.readString(), "ab");
    // The terminating zero is consumed but not returned: two letters and the zero make 3.
    EXPECT_EQ(in.getPosition(), 3);
    EXPECT_EQ(in.readString(), "c");  // ends with the data
    EXPECT_FALSE(in.hasMore());

    in.setPosition(0);
    // A read with a length takes exactly that many bytes, yet the text ends at the first zero
    // inside them. The 'c' is passed over and the position is 4.
    EXPECT_EQ(in.readString(4), "ab");
    EXPECT_EQ(in.getPosition(), 4);
}

TEST(BinaryInput, CompressedBlocksInBothByteOrders) {
    std::vector<std::uint8_t> data(1000);
    // Since 7 is odd, every 256 bytes run through all byte values once, so shifted or lost data
    // shows in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i * 7);
    for (bool big : {false, true}) {
        const std::vector<std::uint8_t> block = compressedBlock(data, big);
        // The reader's byte order also applies to the length field. In the wrong order 1000 would
        // be read as 0xE8030000.
        V3D::BinaryInput in(block.data(), int(block.size()), big ? bigEndian : littleEndian, true);
        ASSERT_EQ(in.getLength(), 1000);
        std::vector<std::uint8_t> back(1000);
        in.readBytes(1000, back.data());
        EXPECT_EQ(back, data);
    }

    TempFolder temp;
    writeFile(temp.path + "/block.bin", compressedBlock(data));
    V3D::BinaryInput file(temp.path + "/block.bin", littleEndian, true);
    EXPECT_EQ(file.getLength(), 1000);
    EXPECT_EQ(file.getCArray()[999], data[999]);
}

TEST(BinaryInput, HostileCompressedBlocksAreRefused) {
    const std::vector<std::uint8_t> good = compressedBlock(std::vector<std::uint8_t>(100, 9));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than its length field", {1, 0, 0}});
    // 2 GiB claimed by a dozen bytes: refused before any allocation.
    std::vector<std::uint8_t> absurd = good;
    // Low byte first this is 0x7FFFFFFF, still a positive 32-bit int, so a test for negative
    // lengths would not catch it.
    absurd[0] = 0xFF, absurd[1] = 0xFF, absurd[2] = 0xFF, absurd[3] = 0x7F;
    cases.push_back({"absurd length", absurd});
    std::vector<std::uint8_t> huge = good;
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0xFF;
    cases.push_back({"length above 2 GiB", huge});
    std::vector<std::uint8_t> small = good;
    small[0] = 50;  // the stream holds 100 bytes
    cases.push_back({"stream longer than stated", small});
    std::vector<std::uint8_t> corrupt = good;
    // Bytes 0 to 3 are the length and 4 to 5 the zlib header, so this damages the start of the
    // compressed data itself.
    corrupt[6] ^= 0x55;
    corrupt[7] ^= 0x55;
    cases.push_back({"corrupt stream", corrupt});
    // A zlib stream ends in a four-byte checksum. Cutting six bytes removes it and two bytes of
    // compressed data.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 6);
    cases.push_back({"truncated stream", truncated});

    for (const Case& c : cases) {
        EXPECT_THROW(V3D::BinaryInput(c.block.data(), int(c.block.size()), littleEndian, true),
                     V3D::BinaryInput::ReadError)
            << c.name;
    }
}

TEST(BinaryInput, ReadsPastTheEndFailCleanly) {
    const std::uint8_t bytes[] = {1, 2, 3};
    V3D::BinaryInput in(bytes, 3, littleEndian);
    EXPECT_THROW(in.readUInt32(), V3D::BinaryInput::ReadError);
    EXPECT_EQ(in.getPosition(), 0);  // nothing was taken
    EXPECT_EQ(in.readUInt16(), 0x0201);
    EXPECT_THROW(in.readUInt16(), V3D::BinaryInput::ReadError);
    std::uint8_t sink[8];
    // The position is 2 here, and 2 + 0x7FFFFFFF overflows a 32-bit int, so a bound check that
    // adds the two would miss it. The throw must also come before any copying, as sink has only 8
    // bytes.
    EXPECT_THROW(in.readBytes(0x7FFFFFFF, sink), V3D::BinaryInput::ReadError);
    EXPECT_THROW(in.readBytes(-1, sink), V3D::BinaryInput::ReadError);
    EXPECT_THROW(in.readString(5), V3D::BinaryInput::ReadError);
    // Moving outside the data is allowed, both past the end and before the start; it is the next
    // read that throws.
    in.skip(1000);
    EXPECT_THROW(in.readUInt8(), V3D::BinaryInput::ReadError);
    in.setPosition(-5);
    EXPECT_THROW(in.readUInt8(), V3D::BinaryInput::ReadError);
    // From position -5 the target would be -2147483652, below the smallest 32-bit int, so here the
    // skip itself has to throw.
    EXPECT_THROW(in.skip(-0x7FFFFFFF), V3D::BinaryInput::ReadError);
    EXPECT_THROW(V3D::BinaryInput(bytes, -1, littleEndian), V3D::BinaryInput::ReadError);
}

TEST(BinaryInput, MissingFileThrowsItsName) {
    TempFolder temp;
    const std::string name = temp.path + "/missing.bin";
    // The exception is a plain std::string, caught by hand so that its text can be compared.
    try {
        V3D::BinaryInput in(name, littleEndian);
        FAIL() << "no exception";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "File not found: \"" + name + "\"");
    }
}

TEST(BinaryInput, BitsRoundTrip) {
    V3D::BinaryOutput out;
    out.beginBits();
    out.writeBits(5, 3);
    out.writeBits(0x3FF, 10);
    out.writeBits(0, 1);
    out.writeBits(0xDEADBEEF, 32);
    out.endBits();
    out.writeUInt8(0x77);
    // 3 + 10 + 1 + 32 = 46 bits are padded to 6 bytes by endBits, and the byte 0x77 makes 7.
    ASSERT_EQ(out.length(), 7);
    EXPECT_EQ(out.getCArray()[0], 0xFD);  // 101 then ones, lowest bit first

    V3D::BinaryInput in(out.getCArray(), out.bufferLength(), littleEndian);
    in.beginBits();
    // The stream holds no field widths, so the reads must repeat the widths of the writes in the
    // same order.
    EXPECT_EQ(in.readBits(3), 5u);
    EXPECT_EQ(in.readBits(10), 0x3FFu);
    EXPECT_EQ(in.readBits(1), 0u);
    EXPECT_EQ(in.readBits(32), 0xDEADBEEFu);
    in.endBits();
    EXPECT_EQ(in.readUInt8(), 0x77);
    EXPECT_THROW(in.readBits(33), V3D::BinaryInput::ReadError);
}

TEST(BinaryInput, LargeFilesAreReadInWindows) {
    TempFolder temp;
    const std::string name = temp.path + "/large.bin";
    const int size = 60000000;
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        // Each group of four bytes holds its own index, so a read at an offset divisible by 4 must
        // give offset / 4. memcpy stores the index in the host's order, which fits the
        // little-endian reader only on a little-endian host.
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint32_t v = std::uint32_t(i / 4);
            std::memcpy(&bytes[i], &v, 4);
        }
        writeFile(name, bytes);
    }
    V3D::BinaryInput in(name, littleEndian);
    EXPECT_EQ(in.getLength(), size);
    // Only a window is held.
    EXPECT_THROW(in.getCArray(), V3D::BinaryInput::ReadError);
    EXPECT_EQ(in.readUInt32(), 0u);
    in.setPosition(55000000);
    EXPECT_EQ(in.readUInt32(), 55000000u / 4);
    in.setPosition(size - 4);
    EXPECT_EQ(in.readUInt32(), std::uint32_t(size / 4 - 1));
    EXPECT_THROW(in.readUInt8(), V3D::BinaryInput::ReadError);
    // A read that straddles the end of the first window.
    in.setPosition(49999998);
    // The two bytes before 50000000 are the upper half of word 12499999 (0xBEBC1F) and become the
    // lower half of the result. The next two are the lower half of word 12500000 (0xBEBC20), so
    // the result is 0xBC2000BE.
    EXPECT_EQ(in.readUInt32(), (std::uint32_t(49999996 / 4) >> 16) | (std::uint32_t(50000000 / 4) << 16));
    // Going back to the start needs data that a later window has replaced.
    in.setPosition(8);
    EXPECT_EQ(in.readUInt32(), 2u);
}

}  // namespace
