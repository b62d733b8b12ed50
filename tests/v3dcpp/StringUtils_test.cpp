/*
 * Checks the string helpers for prefixes, joining and upper case, and a CRC-32 whose result lacks
 * the usual final inversion.
 */
#include "V3D/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the library's own Array, which stringJoin takes, from a braced list.
V3D::Array<std::string> arrayOf(std::initializer_list<const char*> items) {
    V3D::Array<std::string> a;
    for (const char* s : items)
        a.append(s);
    return a;
}

// The comparison respects letter case, and a prefix longer than the text does not match.
TEST(StringUtils, BeginsWith) {
    struct Case {
        const char* text;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"abc", "abcd", false}, {"abc", "", true}, {"abc", "ab", true}, {"abc", "abc", true},
        {"abc", "b", false},    {"", "", true},    {"", "a", false},    {"Abc", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V3D::beginsWith(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
}

TEST(StringUtils, StringJoin) {
    EXPECT_EQ(V3D::stringJoin(arrayOf({}), '/'), "");
    EXPECT_EQ(V3D::stringJoin(arrayOf({"one"}), '/'), "one");
    // An empty item keeps its place, so two separators meet.
    EXPECT_EQ(V3D::stringJoin(arrayOf({"a", "", "b"}), '/'), "a//b");
    EXPECT_EQ(V3D::stringJoin(arrayOf({"x", "y", "z"}), ','), "x,y,z");
}

TEST(StringUtils, ToUpperChangesOnlyAsciiLetters) {
    EXPECT_EQ(V3D::toUpper("file.jpeg"), "FILE.JPEG");
    // The byte e9 lies outside ASCII and must pass through unchanged.
    EXPECT_EQ(V3D::toUpper("a1_z\xe9"), "A1_Z\xe9");
    EXPECT_EQ(V3D::toUpper(""), "");
}

TEST(StringUtils, Crc32IsTheComplementOfTheStandardChecksum) {
    struct Case {
        // A std::string with its length, so that the single zero byte in the last case is counted.
        std::string bytes;
        std::uint32_t expected;
    };
    // Standard CRC-32 values: "abc" 0x352441C2, "123456789" 0xCBF43926,
    // the pangram 0x414FA339.
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {"abc", 0xCADBBE3Du},
        {"123456789", ~0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", ~0x414FA339u},
        {std::string("\0", 1), ~0xD202EF8Du},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V3D::crc32(c.bytes.data(), c.bytes.size()), c.expected) << '"' << c.bytes << '"';
}

}  // namespace
