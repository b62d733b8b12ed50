// The text a source view holds for the editor's bytes, and the positions
// between the two: one shown character per UTF-8 sequence or bad byte.
#include "platform/editor/ShownText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace editor {
namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::string shown;
    // Byte positions and the characters before each.
    std::vector<std::pair<std::size_t, std::size_t>> positions;
};

TEST(ShownText, BadBytesShowAsReplacementsAndPositionsMapBothWays) {
    const std::string r = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"plain text", "ab\ncd", "ab\ncd", {{0, 0}, {2, 2}, {3, 3}, {5, 5}}},
        {"two- and three-byte sequences", "\xC3\xA9x\xE2\x82\xAC", "\xC3\xA9x\xE2\x82\xAC", {{2, 1}, {3, 2}, {6, 3}}},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a" + r + "b",
         {{1, 1}, {2, 2}, {3, 3}}},
        {"a lead byte cut short", "\xE2\x82z", r + r + "z", {{1, 1}, {2, 2}, {3, 3}}},
        {"an overlong form and a surrogate", "\xC0\xAF\xED\xA0\x80", r + r + r + r + r, {{2, 2}, {5, 5}}},
        {"a zero byte", std::string("a\0b", 3), "a" + r + "b", {{2, 2}, {3, 3}}},
        {"a four-byte sequence and a lead past U+10FFFF",
         "\xF0\x9F\x98\x80\xF5",
         "\xF0\x9F\x98\x80" + r,
         {{4, 1}, {5, 2}}},
        {"a paragraph separator, which would break the view's line",
         "a\xE2\x80\xA9"
         "b",
         "a" + r + "b",
         {{1, 1}, {4, 2}, {5, 3}}},
        {"carriage returns stay as they are", "a\rb\r\n", "a\rb\r\n", {{2, 2}, {5, 5}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownText(c.bytes), c.shown) << c.what;
        std::vector<std::size_t> bytes;
        for (const auto& p : c.positions) {
            EXPECT_EQ(characterOfByte(c.bytes, p.first), p.second) << c.what << " at byte " << p.first;
            EXPECT_EQ(byteOfCharacter(c.bytes, p.second), p.first) << c.what << " at character " << p.second;
            bytes.push_back(p.first);
        }
        std::vector<std::size_t> characters = bytes;
        charactersOfBytes(c.bytes, characters);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ(characters[i], c.positions[i].second) << c.what << " in one pass";
    }
    // Inside a sequence counts the sequence as before; past the end is the end.
    EXPECT_EQ(characterOfByte("\xC3\xA9", 1), 1u);
    EXPECT_EQ(byteOfCharacter("ab", 9), 2u);
}

}  // namespace
}  // namespace editor
}  // namespace win
