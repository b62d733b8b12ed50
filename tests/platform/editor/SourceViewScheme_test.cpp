// The source view's language definition and style scheme made from the
// editor's rules, keyword sets and styles: each scheme style takes the
// colours of the editor style of the same number.
#include "platform/editor/SourceViewScheme.h"
#include "platform/editor/SourceViewLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace win {
namespace editor {
namespace {

// The line of one scheme style.
std::string styleLine(const std::string& xml, const std::string& name) {
    const std::size_t at = xml.find("<style name=\"" + name + "\"");
    return at == std::string::npos ? std::string() : xml.substr(at, xml.find('\n', at) - at);
}

TEST(SourceViewScheme, SchemeStylesTakeTheEditorStylesOfTheirNumbers) {
    CodeDocument doc;
    doc.style(32).fore = 0x000000;
    doc.style(32).back = 0xFFFFFF;
    doc.clearAllStyles();
    doc.style(kLuaCommentLine).fore = 0x008000;
    doc.style(kLuaNumber).fore = 0x808000;    // 0x00BBGGRR: teal
    doc.style(kLuaOperator).fore = 0x008080;  // olive
    doc.style(kLuaWord).fore = 0x800000;      // dark blue
    doc.style(kLuaWord).bold = true;
    doc.style(13).fore = 0x0000FF;
    const std::string xml = sourceViewSchemeXml(doc, "scheme-1");
    EXPECT_NE(xml.find("<style-scheme id=\"scheme-1\""), std::string::npos);
    struct Case {
        const char* style;
        const char* expected;
    };
    const Case cases[] = {
        {"text", "foreground=\"#000000\" background=\"#ffffff\" bold=\"false\""},
        {"vantor-lua:style-2", "foreground=\"#008000\" bold=\"false\""},
        {"vantor-lua:style-4", "foreground=\"#008080\" bold=\"false\""},
        {"vantor-lua:style-10", "foreground=\"#808000\" bold=\"false\""},
        {"vantor-lua:style-5", "foreground=\"#000080\" bold=\"true\""},
        {"vantor-lua:style-13", "foreground=\"#ff0000\" bold=\"false\""},
    };
    for (const Case& c : cases)
        EXPECT_NE(styleLine(xml, c.style).find(c.expected), std::string::npos)
            << c.style << ": " << styleLine(xml, c.style);
    EXPECT_FALSE(styleLine(xml, "line-numbers").empty());
    // A style's own background shows; one equal to the text's stays unset.
    doc.style(kLuaString).back = 0x00FFFF;
    EXPECT_NE(styleLine(sourceViewSchemeXml(doc, "scheme-2"), "vantor-lua:style-6").find("background=\"#ffff00\""),
              std::string::npos);
    EXPECT_EQ(styleLine(sourceViewSchemeXml(doc, "scheme-2"), "vantor-lua:style-2").find("background"),
              std::string::npos);
}

TEST(SourceViewScheme, SchemeStyleNamesGiveEditorStyleNumbers) {
    const std::pair<const char*, int> cases[] = {
        {"text", 32},
        {"vantor-lua:style-4", 4},
        {"vantor-lua:style-19", 19},
        {"vantor-lua:style-", -1},
        {"vantor-lua:style-4x", -1},
        {"vantor-lua:style-9999", -1},
        {"lua:string", -1},
        {"def:number", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editorStyleOfSchemeStyle(c.first), c.second) << c.first;
}

// The language definition holds a keyword context per keyword set given,
// with the words that can be words; every style it names is one the
// scheme colours.
TEST(SourceViewLanguage, KeywordSetsBecomeKeywordContexts) {
    CodeDocument doc;
    doc.setKeywords(0, "and end local nil");
    doc.setKeywords(2, "print a<b 9lives _G");
    const std::string xml = sourceViewLanguageXml(doc);
    EXPECT_NE(xml.find("<language id=\"vantor-lua\""), std::string::npos);
    EXPECT_NE(xml.find("<context id=\"keywords-0\" style-ref=\"style-5\">"), std::string::npos);
    EXPECT_EQ(xml.find("keywords-1"), std::string::npos) << "an empty set has no context";
    EXPECT_NE(xml.find("<context id=\"keywords-2\" style-ref=\"style-14\">"), std::string::npos);
    for (const char* word : {"and", "end", "local", "nil", "print", "_G"})
        EXPECT_NE(xml.find(std::string("<keyword>") + word + "</keyword>"), std::string::npos) << word;
    EXPECT_EQ(xml.find("a<b"), std::string::npos);
    EXPECT_EQ(xml.find("9lives"), std::string::npos);
    const std::string scheme = sourceViewSchemeXml(doc, "s");
    for (std::size_t at = 0; (at = xml.find("style-ref=\"", at)) != std::string::npos; ++at) {
        const std::size_t from = at + 11;
        const std::string style = xml.substr(from, xml.find('"', from) - from);
        EXPECT_FALSE(styleLine(scheme, "vantor-lua:" + style).empty()) << style;
    }
}

}  // namespace
}  // namespace editor
}  // namespace win
