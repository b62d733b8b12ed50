/*
 * Checks the Huffman codes built from a table of 256 byte weights, and coding through a BitStream
 * with them. Encoding appends the codes of the bytes and fills up to a whole byte; decoding is
 * given a number of bits, padding included, and returns how many characters they hold. Codes are
 * therefore compared bit by bit as well as through round trips.
 */
#include "transport/compression/HuffmanTree.h"

#include "transport/BitStream.h"
#include "transport/compression/TextCompressor.h"

#include <gtest/gtest.h>

#include <string>

using VNT::BitStream;
using VNT::HuffmanTree;

namespace {

// Codes are stored from the top bit of their first byte on, so a code longer than 8 bits continues
// in the next byte.
std::string codeOf(const HuffmanTree& t, char c) {
    std::string s;
    const auto& bits = t.Code(std::uint8_t(c));
    for (int i = 0; i < t.CodeLength(std::uint8_t(c)); ++i)
        s += (bits[i / 8] & (0x80 >> (i % 8))) ? '1' : '0';
    return s;
}

struct EnglishTree : ::testing::Test {
    HuffmanTree tree;
    void SetUp() override { tree.BuildFromFrequencies(VNT::TextCompressor::englishFrequencies); }
};

}  // namespace

TEST_F(EnglishTree, CommonCharactersHaveShortCodes) {
    struct Case {
        char c;
        const char* code;
    };
    const Case cases[] = {{' ', "111"}, {'e', "000"}, {'a', "0110"}, {'t', "1011"}};
    for (const Case& c : cases)
        EXPECT_EQ(codeOf(tree, c.c), c.code) << "'" << c.c << "'";
    int longest = 0;
    for (int v = 0; v < 256; ++v)
        longest = std::max<int>(longest, tree.CodeLength(std::uint8_t(v)));
    EXPECT_EQ(longest, 16);
}

TEST_F(EnglishTree, EncodesAbcWithoutPadding) {
    BitStream out;
    tree.EncodeBytes(reinterpret_cast<const std::uint8_t*>("abc"), 3, out);
    // The code of 'a' has 4 bits and those of 'b' and 'c' share 12, which makes two full bytes.
    ASSERT_EQ(out.GetWriteOffset(), 16);
    EXPECT_EQ(out.GetData()[0], 0x63);
    EXPECT_EQ(out.GetData()[1], 0xE8);
}

TEST_F(EnglishTree, PaddingIsAnIncompleteCodePrefix) {
    // Find a text whose codes take 13 bits: padded with 3 bits of the code of
    // byte value 0, which is longer than 3 bits.
    const char* text = nullptr;
    std::string candidate;
    for (char a = 'a'; a <= 'z' && !text; ++a)
        for (char b = 'a'; b <= 'z' && !text; ++b)
            for (char c = 'a'; c <= 'z' && !text; ++c)
                if (tree.CodeLength(a) + tree.CodeLength(b) + tree.CodeLength(c) == 13) {
                    // The loops stop as soon as text is set, so candidate is not changed again and
                    // the pointer stays valid.
                    candidate = std::string() + a + b + c;
                    text = candidate.c_str();
                }
    ASSERT_NE(text, nullptr);
    BitStream out;
    tree.EncodeBytes(reinterpret_cast<const std::uint8_t*>(text), 3, out);
    ASSERT_EQ(out.GetWriteOffset(), 16);
    ASSERT_GT(tree.CodeLength(0), 3);
    const std::uint8_t pad = out.GetData()[1] & 0x07;
    // The three padding bits must be the first three of a longer code, so that no character is
    // completed. Zero bits would not do: 000 is the code of 'e', and the decoder would return a
    // fourth character.
    EXPECT_EQ(pad, tree.Code(0)[0] >> 5);
    std::uint8_t decoded[8];
    EXPECT_EQ(tree.DecodeBytes(out, 16, sizeof decoded, decoded), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), 3), candidate);
}

TEST_F(EnglishTree, DecodesEveryByteValue) {
    std::uint8_t all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = std::uint8_t(i);
    BitStream out;
    tree.EncodeBytes(all, 256, out);
    std::uint8_t back[256];
    // The bit count includes any padding, which must not add a 257th character.
    EXPECT_EQ(tree.DecodeBytes(out, std::uint32_t(out.GetWriteOffset()), 256, back), 256u);
    EXPECT_EQ(std::memcmp(all, back, 256), 0);

    BitStream whole;
    tree.DecodeToStream(out.GetData(), std::uint32_t(out.GetWriteOffset()), whole);
    ASSERT_EQ(whole.GetWriteOffset(), 256 * 8);
    EXPECT_EQ(std::memcmp(all, whole.GetData(), 256), 0);
}

TEST_F(EnglishTree, CountsAllCharactersButStoresOnlyTheMaximum) {
    BitStream out;
    tree.EncodeBytes(reinterpret_cast<const std::uint8_t*>("hello world"), 11, out);
    std::uint8_t small[4] = {0, 0, 0, 0x77};
    // With room for 3 bytes, the result still counts all 11 characters and every bit is consumed.
    // The 0x77 behind the third byte shows that nothing is stored past the maximum.
    EXPECT_EQ(tree.DecodeBytes(out, std::uint32_t(out.GetWriteOffset()), 3, small), 11u);
    EXPECT_EQ(small[3], 0x77);
    EXPECT_EQ(out.GetUnreadBits(), 0);
    // More bits than the stream holds: nothing is read.
    BitStream again;
    tree.EncodeBytes(reinterpret_cast<const std::uint8_t*>("hi"), 2, again);
    EXPECT_EQ(tree.DecodeBytes(again, 1000, 4, small), 0u);
    EXPECT_EQ(again.GetReadOffset(), 0);
}

TEST(HuffmanTree, SameWeightsGiveTheSameTreeIncludingTies) {
    std::uint32_t weights[256];
    // Weights 0 to 4 are each shared by 51 or 52 byte values. Coded data carries no tree, so two
    // trees built from the same weights must break ties alike or they would decode each other's
    // data wrongly.
    for (int i = 0; i < 256; ++i)
        weights[i] = std::uint32_t(i % 5);  // many equal weights
    HuffmanTree a, b;
    a.BuildFromFrequencies(weights);
    b.BuildFromFrequencies(weights);
    b.BuildFromFrequencies(weights);  // rebuilding replaces the old tree
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(a.CodeLength(std::uint8_t(v)), b.CodeLength(std::uint8_t(v)));
        EXPECT_EQ(a.Code(std::uint8_t(v)), b.Code(std::uint8_t(v)));
    }
}
