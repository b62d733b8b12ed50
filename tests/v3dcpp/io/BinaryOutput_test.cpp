/*
 * Checks which bytes V3D::BinaryOutput builds up in memory and what commit leaves on disk. bytesOf
 * copies the buffer so that a whole result can be compared at once, and fileContents reads a
 * committed file back in binary. The tests that touch the disk work below a TempFolder of their
 * own.
 */
#include "V3D/BinaryOutput.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing_support::TempFolder;

namespace {

std::vector<std::uint8_t> bytesOf(const V3D::BinaryOutput& out) {
    return std::vector<std::uint8_t>(out.getCArray(), out.getCArray() + out.bufferLength());
}

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BinaryOutput, ByteOrders) {
    V3D::BinaryOutput little("<memory>", 1);
    little.writeUInt16(258);
    little.writeUInt32(0x01020304);
    // 258 is 0x0102, so the little-endian bytes are 2, 1. In the big-endian case below, -2 is
    // 0xFFFE and gives FF FE.
    EXPECT_EQ(bytesOf(little), (std::vector<std::uint8_t>{2, 1, 4, 3, 2, 1}));

    V3D::BinaryOutput big("<memory>", 0);
    big.writeUInt16(258);
    big.writeUInt32(0x01020304);
    big.writeInt16(-2);
    EXPECT_EQ(bytesOf(big), (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4, 0xFF, 0xFE}));
}

TEST(BinaryOutput, StringsAndLength) {
    V3D::BinaryOutput out;
    out.writeString("ab");
    out.writeString(std::string("c"));
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{'a', 'b', 0, 'c', 0}));

    // Shortening drops the tail and moves the point of writing, so 'z' lands at index 2. Growing
    // from 3 to 6 fills the new bytes with zeros.
    out.setLength(2);
    EXPECT_EQ(out.length(), 2);
    out.writeUInt8('z');
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{'a', 'b', 'z'}));
    out.setLength(6);
    EXPECT_EQ(bytesOf(out), (std::vector<std::uint8_t>{'a', 'b', 'z', 0, 0, 0}));
    EXPECT_THROW(out.setLength(-1), std::runtime_error);
}

TEST(BinaryOutput, GrowsThroughManyWrites) {
    V3D::BinaryOutput out;
    for (int i = 0; i < 100000; ++i)
        out.writeUInt32(std::uint32_t(i));
    ASSERT_EQ(out.length(), 400000);
    const std::uint8_t* p = out.getCArray();
    // The last value, 99999, is 0x1869F and starts at byte 399996, so its first two bytes are 9F
    // and 86.
    EXPECT_EQ(p[4 * 99999], std::uint8_t(99999 & 0xFF));
    EXPECT_EQ(p[4 * 99999 + 1], std::uint8_t(99999 >> 8));
}

TEST(BinaryOutput, CommitCreatesMissingFoldersAndReplacesTheFileWhole) {
    TempFolder temp;
    const std::string name = temp.path + "/one/two/data.bin";
    {
        V3D::BinaryOutput out(name, 1);
        out.writeString("first version");
        out.commit();
        EXPECT_TRUE(out.committed());
    }
    // The length 14 counts the 13 characters and the zero that writeString adds; without it the
    // expected text would lose that zero.
    EXPECT_EQ(fileContents(name), std::string("first version", 14));
    {
        V3D::BinaryOutput out(name, 1);
        // One byte replaces fourteen, so anything left of the earlier contents would show up in
        // the comparison.
        out.writeUInt8('x');
        out.commit(false);
    }
    EXPECT_EQ(fileContents(name), "x");
    // No temporary file stays behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path + "/one/two")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(BinaryOutput, CommitFailureIsReported) {
    TempFolder temp;
    { std::ofstream(temp.path + "/plainfile") << "x"; }
    // A folder cannot be made below a plain file.
    V3D::BinaryOutput out(temp.path + "/plainfile/below/data.bin", 1);
    out.writeUInt8(1);
    EXPECT_THROW(out.commit(), std::runtime_error);
}

TEST(BinaryOutput, MemoryOutputWritesNoFile) {
    TempFolder temp;
    const std::filesystem::path before = std::filesystem::current_path();
    // A file named after the memory output would be created in the current folder, so the test
    // moves into an empty one to look for it. The former folder is restored at the end because the
    // setting belongs to the whole process and later tests would inherit it.
    std::filesystem::current_path(temp.path);
    {
        V3D::BinaryOutput out;
        out.writeUInt8(1);
        out.commit();
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path + "/<memory>"));
    std::filesystem::current_path(before);
}

}  // namespace
