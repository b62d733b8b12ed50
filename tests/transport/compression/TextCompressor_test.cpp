/*
 * Checks the shared text compressor, from its reference-counted lifetime to the layout and limits
 * of coded texts. A text travels as a packed bit count followed by its Huffman codes, and the
 * count lets a reader consume all of it even when its buffer is too small. Instance() is null
 * outside a matching Acquire and Release, so the fixture wraps each of its tests in that pair.
 */
#include "transport/compression/TextCompressor.h"

#include "transport/BitStream.h"

#include <gtest/gtest.h>

#include <string>

using VNT::BitStream;
using VNT::TextCompressor;

namespace {

struct Compressor : ::testing::Test {
    void SetUp() override { TextCompressor::Acquire(); }
    void TearDown() override { TextCompressor::Release(); }
    TextCompressor& c() { return *TextCompressor::Instance(); }
};

}  // namespace

TEST(TextCompressorLifetime, ExistsWhileReferenced) {
    // Holds only if whatever ran earlier in this process has released all it acquired.
    EXPECT_EQ(TextCompressor::Instance(), nullptr);
    TextCompressor::Acquire();
    TextCompressor* first = TextCompressor::Instance();
    ASSERT_NE(first, nullptr);
    TextCompressor::Acquire();
    EXPECT_EQ(TextCompressor::Instance(), first);
    TextCompressor::Release();
    EXPECT_EQ(TextCompressor::Instance(), first);
    TextCompressor::Release();
    EXPECT_EQ(TextCompressor::Instance(), nullptr);
    TextCompressor::Release();  // an extra release changes nothing
    EXPECT_EQ(TextCompressor::Instance(), nullptr);
}

TEST_F(Compressor, CodedTextIsItsBitCountThenCodes) {
    BitStream s;
    c().EncodeText("abc", 0, s, 0);
    // Packed 16 (unsigned 32-bit): 1 1 1, then 0, then 0x10; then 0x63 0xE8.
    ASSERT_EQ(s.GetWriteOffset(), 3 + 1 + 8 + 16);
    std::uint32_t count;
    ASSERT_TRUE(s.ReadPacked(count));
    EXPECT_EQ(count, 16u);
    std::uint8_t codes[2];
    // The codes start at bit 12, so these two bytes are read from the middle of a byte.
    ASSERT_TRUE(s.ReadBytes(codes, 2));
    EXPECT_EQ(codes[0], 0x63);
    EXPECT_EQ(codes[1], 0xE8);
}

TEST_F(Compressor, TextsRoundTrip) {
    struct Case {
        const char* text;
        int maximum;
        const char* expected;
    };
    // A maximum counts the terminator, so 3 leaves room for "ab"; 0 sets no limit. A null text is
    // coded like an empty one.
    const Case cases[] = {
        {"Hello, world! 0123456789", 0, "Hello, world! 0123456789"},
        {"Stud brick colour", 100, "Stud brick colour"},
        {"abcdef", 6, "abcde"},  // a maximum not above the length codes maximum - 1
        {"abcdef", 3, "ab"},
        {"", 0, ""},
        {nullptr, 0, ""},
    };
    for (const Case& k : cases) {
        BitStream s;
        s.WriteOneBit();  // coded texts need no byte alignment
        c().EncodeText(k.text, k.maximum, s, 0);
        // Serves as a marker: it is read back correctly only if decoding takes exactly the bits of
        // the text.
        s.WriteOneBit();
        bool b;
        s.Read(b);
        char buffer[64];
        ASSERT_TRUE(c().DecodeText(buffer, sizeof buffer, s, 0)) << (k.text ? k.text : "null");
        EXPECT_STREQ(buffer, k.expected);
        ASSERT_TRUE(s.Read(b));
        EXPECT_TRUE(b) << "stream in step after " << (k.text ? k.text : "null");
    }
}

TEST_F(Compressor, LongTextIsCutButFullyConsumed) {
    BitStream s;
    c().EncodeText("ten chars!", 0, s, 0);
    s.Write(std::uint8_t(0x5A));
    char buffer[4];
    ASSERT_TRUE(c().DecodeText(buffer, 4, s, 0));
    // Three characters and the terminator fill the buffer; the other seven are decoded but
    // dropped, so that 0x5A comes next.
    EXPECT_STREQ(buffer, "ten");
    std::uint8_t after;
    ASSERT_TRUE(s.Read(after));
    EXPECT_EQ(after, 0x5A);
}

TEST_F(Compressor, UnknownLanguageAndShortStreamsFail) {
    BitStream s;
    c().EncodeText("abc", 0, s, 7);
    EXPECT_EQ(s.GetWriteOffset(), 0);
    char buffer[8] = "xxxxxxx";
    EXPECT_FALSE(c().DecodeText(buffer, 8, s, 7));
    // An unknown language leaves the buffer as it was, whereas the failed read below turns it into
    // an empty string.
    EXPECT_EQ(buffer[0], 'x');

    // A bit count larger than what follows.
    BitStream lying;
    // Announces 5000 bits where only 32 follow.
    lying.WritePacked(std::uint32_t(5000));
    lying.Write(std::uint32_t(0));
    EXPECT_FALSE(c().DecodeText(buffer, 8, lying, 0));
    EXPECT_EQ(buffer[0], '\0');
    BitStream empty;
    EXPECT_FALSE(c().DecodeText(buffer, 8, empty, 0));
}
