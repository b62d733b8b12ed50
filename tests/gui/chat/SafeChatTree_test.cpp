/*
 * Tests the tree of safe chat phrases: read builds the nodes from XML, install hands them to a
 * tree, and phrase follows a list of tokens down to a text. Bad input fails in two ways: an index
 * that leads nowhere gives an empty phrase, while a token that is no number, or a file that cannot
 * be accepted, throws.
 */
#include "gui/chat/SafeChatTree.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace VNT;

namespace {

// Returns the root alone, which the caller owns and may inspect or install.
std::unique_ptr<SafeChatNode> parse(const std::string& text) {
    std::istringstream in(text);
    return SafeChatTree::read(in);
}

const char example[] = "<phrases>"
                       "<utterance>A<utterance>A0</utterance><utterance>A1</utterance></utterance>"
                       "<utterance>B</utterance>"
                       "</phrases>";

}  // namespace

TEST(SafeChatTree, PathsOfIndexesLeadToPhrases) {
    SafeChatTree tree;
    tree.install(parse(example));
    // The first token is the command and is skipped. {"sc", "0", "1"} goes to A and then to its
    // second child, A1. B has no children, so a further index gives an empty phrase, as do
    // negative ones, while "+1" reads as 1.
    struct Case {
        std::vector<std::string> tokens;
        std::string phrase;
    } cases[] = {
        {{"sc", "0", "1"}, "A1"}, {{"sc", "0", "0"}, "A0"}, {{"sc", "0"}, "A"}, {{"sc", "1"}, "B"},
        {{"sc", "1", "0"}, ""},   {{"sc", "2"}, ""},        {{"sc"}, "ROOT"},   {{"sc", "-1"}, ""},
        {{"sc", "0", "-1"}, ""},  {{"sc", "+1"}, "B"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& t : c.tokens)
            joined += t + " ";
        EXPECT_EQ(c.phrase, tree.phrase(c.tokens)) << joined;
    }
}

TEST(SafeChatTree, ATokenThatIsNoNumberFails) {
    SafeChatTree tree;
    tree.install(parse(example));
    // The last token consists of digits but is too large for a 32-bit int, so it fails like text
    // does instead of counting as an index out of range.
    for (const char* bad : {"x", "1x", "", "99999999999"})
        EXPECT_THROW(tree.phrase({"sc", bad}), boost::bad_lexical_cast) << bad;
}

TEST(SafeChatTree, TextIsTrimmedAndForeignElementsAreSkipped) {
    const auto root = parse("<anything>\n"
                            "  <utterance>\n\t  Hello  there \r\n </utterance>\n"
                            "  <note>ignored<utterance>hidden</utterance></note>\n"
                            "  <utterance>Second<other/><utterance> Deep </utterance></utterance>\n"
                            "  <utterance></utterance>\n"
                            "</anything>");
    EXPECT_EQ("ROOT", root->text);
    ASSERT_EQ(3u, root->children.size());
    // Only the ends are trimmed; the two spaces inside stay. The root may have any name and its
    // text is still "ROOT".
    EXPECT_EQ("Hello  there", root->children[0]->text);
    EXPECT_EQ("Second", root->children[1]->text);
    ASSERT_EQ(1u, root->children[1]->children.size());
    EXPECT_EQ("Deep", root->children[1]->children[0]->text);
    // The empty utterance keeps its place as the third child, while the one inside the skipped
    // note is not counted.
    EXPECT_EQ("", root->children[2]->text);
}

TEST(SafeChatTree, BrokenOrHugeFilesAreRefused) {
    std::string deep;
    // The loop runs to maximumDepth inclusive, which nests one element more than that number.
    for (int i = 0; i <= SafeChatTree::maximumDepth; ++i)
        deep += "<utterance>x";
    for (int i = 0; i <= SafeChatTree::maximumDepth; ++i)
        deep += "</utterance>";
    // The padding alone fills the size limit, and the tags take the text seven bytes over it.
    const std::string huge = "<a>" + std::string(SafeChatTree::maximumFileBytes, ' ') + "</a>";
    for (const std::string& text : {std::string("<a><utterance>x</a>"), std::string(""), "<r>" + deep + "</r>", huge})
        EXPECT_THROW(parse(text), std::runtime_error) << text.substr(0, 40);
}

TEST(SafeChatTree, TheShippedPhrasesRead) {
    std::ifstream file(std::string(VANTOR_FIXTURES) + "/../../content/fonts/safechat.xml", std::ios::binary);
    ASSERT_TRUE(file);
    SafeChatTree tree;
    tree.install(SafeChatTree::read(file));
    // These paths check the phrase file at one, two and three levels, so reordering its entries
    // would break them.
    EXPECT_EQ("Hello", tree.phrase({"sc", "0"}));
    EXPECT_EQ("Hi there!", tree.phrase({"sc", "0", "0"}));
    EXPECT_EQ("a house", tree.phrase({"sc", "2", "1", "0"}));
    EXPECT_EQ("Follow me!", tree.phrase({"sc", "2", "2"}));
}
