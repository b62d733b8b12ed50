// The source view's style scheme made from the editor's styles: each scheme
// style takes the colours of the editor style for the same kind of text,
// and keyword set 0 decides whether nil, true and false are keywords.
#include "platform/editor/SourceViewScheme.h"

#include <gtest/gtest.h>

#include <string>

namespace win {
namespace editor {
namespace {

// The line of one scheme style.
std::string styleLine(const std::string& xml, const std::string& name) {
    const std::size_t at = xml.find("<style name=\"" + name + "\"");
    return at == std::string::npos ? std::string() : xml.substr(at, xml.find('\n', at) - at);
}

TEST(SourceViewScheme, SchemeStylesTakeTheEditorStylesOfTheirKind) {
    CodeDocument doc;
    doc.style(32).fore = 0x000000;
    doc.style(32).back = 0xFFFFFF;
    doc.clearAllStyles();
    doc.style(kLuaCommentLine).fore = 0x008000;
    doc.style(kLuaString).fore = 0x800080;
    doc.style(kLuaWord).fore = 0x800000;  // 0x00BBGGRR: dark blue
    doc.style(kLuaWord).bold = true;
    doc.style(kLuaIdentifier).fore = 0x101010;
    doc.setKeywords(0, "and end local nil");
    const std::string xml = sourceViewSchemeXml(doc, "scheme-1");
    EXPECT_NE(xml.find("<style-scheme id=\"scheme-1\""), std::string::npos);
    struct Case {
        const char* style;
        const char* expected;
    };
    const Case cases[] = {
        {"text", "foreground=\"#000000\" background=\"#ffffff\" bold=\"false\""},
        {"lua:comment", "foreground=\"#008000\" bold=\"false\""},
        {"lua:string", "foreground=\"#800080\" bold=\"false\""},
        {"lua:escape", "foreground=\"#800080\" bold=\"false\""},
        {"lua:keyword", "foreground=\"#000080\" bold=\"true\""},
        {"def:keyword", "foreground=\"#000080\" bold=\"true\""},
        // nil is in keyword set 0, true and false are not.
        {"lua:nil-value", "foreground=\"#000080\" bold=\"true\""},
        {"lua:boolean", "foreground=\"#101010\" bold=\"false\""},
        // No second keyword set: library functions are plain names.
        {"lua:function", "foreground=\"#101010\" bold=\"false\""},
    };
    for (const Case& c : cases)
        EXPECT_NE(styleLine(xml, c.style).find(c.expected), std::string::npos)
            << c.style << ": " << styleLine(xml, c.style);
    EXPECT_FALSE(styleLine(xml, "line-numbers").empty());

    // A second keyword set colours the library functions with style 13.
    doc.setKeywords(1, "print pairs");
    doc.style(13).fore = 0x0000FF;
    EXPECT_NE(styleLine(sourceViewSchemeXml(doc, "scheme-2"), "lua:function").find("foreground=\"#ff0000\""),
              std::string::npos);
    // A style's own background shows; one equal to the text's stays unset.
    doc.style(kLuaString).back = 0x00FFFF;
    EXPECT_NE(styleLine(sourceViewSchemeXml(doc, "scheme-3"), "lua:string").find("background=\"#ffff00\""),
              std::string::npos);
    EXPECT_EQ(styleLine(sourceViewSchemeXml(doc, "scheme-3"), "lua:comment").find("background"), std::string::npos);
}

}  // namespace
}  // namespace editor
}  // namespace win
