/*
 * Tests how the word list is read from a stream and how messages are matched against it. Both
 * sides ignore letter case, and a message is cut at separators so that only whole pieces count.
 */
#include "gui/chat/ChatWordList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace VNT;

// The carriage return is trimmed with the spaces. A blank line adds an empty word, whereas an
// empty stream adds nothing.
TEST(ChatWordList, LinesAreLowerCasedAndTrimmed) {
    std::istringstream in("  Badword \r\nOTHER\n\nlast");
    EXPECT_EQ((std::set<std::string>{"badword", "other", "", "last"}), ChatWordList::read(in));
    std::istringstream empty("");
    EXPECT_TRUE(ChatWordList::read(empty).empty());
}

TEST(ChatWordList, ReadingStopsAtTheLimit) {
    // The first line alone uses up the whole byte limit, so "after" is never reached.
    std::istringstream in(std::string(ChatWordList::maximumFileBytes, 'a') + "\nafter\n");
    const auto words = ChatWordList::read(in);
    EXPECT_EQ(1u, words.size());
    EXPECT_FALSE(words.count("after"));
}

TEST(ChatWordList, AnyPieceBetweenSeparatorsMatches) {
    // The empty word is in the set on purpose: neither "" nor "!!!" may match it, or punctuation
    // alone would be filtered.
    const std::set<std::string> words{"zork", "", "two"};
    struct Case {
        const char* message;
        bool filtered;
    } cases[] = {
        {"zork", true},     {"ZoRk!", true},   {"hi,zork.", true}, {"\"zork\"", true},     {"a_zork-b", true},
        {"x@zork#y", true}, {"zorks", false},  {"zo rk", false},   {"hello there", false}, {"", false},
        {"!!!", false},     {"one two", true}, {"{[zork]}", true}, {"a\\zork/b", true},    {"z\tork", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filtered, ChatWordList::isFiltered(words, c.message)) << c.message;
}

TEST(ChatWordList, TheShippedListIsLowerCaseWords) {
    std::ifstream file(std::string(VANTOR_FIXTURES) + "/../../content/fonts/diogenes.fnt", std::ios::binary);
    ASSERT_TRUE(file);
    const auto words = ChatWordList::read(file);
    EXPECT_TRUE(words.count("stupid"));
    EXPECT_TRUE(ChatWordList::isFiltered(words, "You are STUPID!"));
    EXPECT_FALSE(ChatWordList::isFiltered(words, "Hello there"));
}
