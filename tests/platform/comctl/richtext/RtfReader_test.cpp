// The bounded RTF reader: what text and which run formats a document gives,
// what it skips, and where its bounds cut.
#include "platform/comctl/richtext/RtfReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;

namespace {

std::string faceOf(const CHARFORMATW& f) {
    std::string s;
    for (const char16_t* c = f.szFaceName; *c && c < f.szFaceName + 32; ++c)
        s.push_back(static_cast<char>(*c));
    return s;
}

// A run as "text|b|i|u|face|twips|RRGGBB": fields the run does not set
// are empty.
std::string describe(const RichRun& run) {
    const CHARFORMATW& f = run.format;
    std::string s = run.text + "|";
    s += (f.dwMask & CFM_BOLD) ? ((f.dwEffects & CFE_BOLD) ? "b" : "-") : "";
    s += "|";
    s += (f.dwMask & CFM_ITALIC) ? ((f.dwEffects & CFE_ITALIC) ? "i" : "-") : "";
    s += "|";
    s += (f.dwMask & CFM_UNDERLINE) ? ((f.dwEffects & CFE_UNDERLINE) ? "u" : "-") : "";
    s += "|" + ((f.dwMask & CFM_FACE) ? faceOf(f) : std::string());
    s += "|" + ((f.dwMask & CFM_SIZE) ? std::to_string(f.yHeight) : std::string());
    char color[8] = "";
    if (f.dwMask & CFM_COLOR)
        std::snprintf(color, sizeof color, "%02X%02X%02X", GetRValue(f.crTextColor), GetGValue(f.crTextColor),
                      GetBValue(f.crTextColor));
    return s + "|" + color;
}

std::vector<std::string> runsOf(const RichDocument& doc) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < doc.paragraphs.size(); ++p) {
        if (p > 0)
            out.push_back("<par>");
        for (const RichRun& r : doc.paragraphs[p].runs)
            out.push_back(describe(r));
    }
    return out;
}

}  // namespace

TEST(RtfReader, TextParagraphsAndCharacterFormats) {
    struct Case {
        const char* rtf;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        // Font and colour tables, size, bold, italic, colour, paragraphs.
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
         "\\fs24 Hello \\b bold\\b0  and \\i\\cf1 red\\par\n\\f1\\cf2 next}",
         {"Hello |-|-|-|Arial|240|", "bold|b|-|-|Arial|240|", " and |-|-|-|Arial|240|", "red|-|i|-|Arial|240|FF0000",
          "<par>", "next|-|i|-|Courier New|240|0000FF"}},
        // Groups keep their formats; \plain and \ulnone reset.
        {"{\\rtf1 a{\\b b{\\ul c}d}e\\ul f\\ulnone g\\b\\i h\\plain i}",
         {"a|-|-|-|||", "b|b|-|-|||", "c|b|-|u|||", "d|b|-|-|||", "e|-|-|-|||", "f|-|-|u|||", "g|-|-|-|||",
          "h|b|i|-|||", "i|-|-|-|||"}},
        // Destinations that are not shown are skipped whole.
        {"{\\rtf1{\\*\\generator Writer 1.0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
         "{\\*\\unknown{x}y}{\\pict 0123abcd}Body}",
         {"Body|-|-|-|||"}},
        // Escapes, code-page bytes, Unicode with its stand-in skipped, an
        // unknown control word ignored, line ends in the file ignored.
        {"{\\rtf1 a\\{b\\}c\\\\d\\'e9\\'80\\u8364?\\uc2\\u-3913??x\\zzz y\r\nz\\tab t}",
         {"a{b}c\\d\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC\xEF\x82\xB7xyz\tt|-|-|-|||"}},
        // \line breaks like \par; empty paragraphs are kept.
        {"{\\rtf1 one\\line two\\par\\par}", {"one|-|-|-|||", "<par>", "two|-|-|-|||", "<par>", "<par>"}},
        // A surrogate pair written as two \u words is one character.
        {"{\\rtf1\\uc0\\u-10179\\u-8704}", {"\xF0\x9F\x98\x80|-|-|-|||"}},
        // A colour index past the table and a font number not in it leave
        // the default.
        {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf9\\f7 q}", {"q|-|-|-|||"}},
    };
    for (const Case& c : cases) {
        RichDocument doc;
        ASSERT_TRUE(readRtf(c.rtf, std::strlen(c.rtf), 1000, &doc)) << c.rtf;
        EXPECT_EQ(runsOf(doc), c.runs) << c.rtf;
    }
}

TEST(RtfReader, OnlyRtfIsReadAndPlainTextBreaksParagraphs) {
    RichDocument doc;
    doc.characters = 99;
    for (const char* notRtf : {"", "plain", "{\\rt", "{\\rtx}", "rtf1{\\rtf1}"}) {
        EXPECT_FALSE(readRtf(notRtf, std::strlen(notRtf), 1000, &doc)) << notRtf;
        EXPECT_EQ(doc.characters, 99u);
    }
    EXPECT_TRUE(readRtf("  \r\n{\\rtf1 x}", 12, 1000, &doc));
    EXPECT_EQ(richDocumentText(doc), "x");

    const char plain[] = "one\r\ntwo\rthree\nfour{\\b}";
    readPlainText(plain, sizeof plain - 1, 1000, &doc);
    EXPECT_EQ(richDocumentText(doc), "one\r\ntwo\r\nthree\r\nfour{\\b}");
    EXPECT_EQ(doc.paragraphs.size(), 4u);
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.dwMask, 0u);  // the default format throughout
}

TEST(RtfReader, BoundsCutDepthAndLength) {
    // Groups nested past the bound are skipped whole; the text around them
    // stays, and a close brace inside an escape does not end them early.
    std::string deep = "{\\rtf1 a";
    for (int i = 0; i < kRtfMaxDepth + 10; ++i)
        deep += "{x";
    deep += "\\}";
    for (int i = 0; i < kRtfMaxDepth + 10; ++i)
        deep += "}";
    deep += "b}";
    RichDocument doc;
    ASSERT_TRUE(readRtf(deep.data(), deep.size(), 1000, &doc));
    EXPECT_EQ(richDocumentText(doc), "a" + std::string(kRtfMaxDepth - 1, 'x') + "b");

    // The character bound counts paragraph breaks.
    const char longer[] = "{\\rtf1 abc\\par defgh}";
    ASSERT_TRUE(readRtf(longer, sizeof longer - 1, 6, &doc));
    EXPECT_EQ(richDocumentText(doc), "abc\r\nde");
    EXPECT_EQ(doc.characters, 6u);
    readPlainText("abcdef", 6, 4, &doc);
    EXPECT_EQ(richDocumentText(doc), "abcd");

    // An unterminated document keeps what it read; a font table past its
    // bound keeps its first entries.
    ASSERT_TRUE(readRtf("{\\rtf1 {\\b abc", 14, 1000, &doc));
    EXPECT_EQ(richDocumentText(doc), "abc");
    std::string fonts = "{\\rtf1{\\fonttbl";
    for (std::size_t i = 0; i < kRtfMaxTableEntries + 5; ++i)
        fonts += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
    fonts += "}\\f" + std::to_string(kRtfMaxTableEntries + 2) + " p\\f3 q}";
    ASSERT_TRUE(readRtf(fonts.data(), fonts.size(), 1000, &doc));
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
    EXPECT_FALSE(doc.paragraphs[0].runs[0].format.dwMask & CFM_FACE);
    EXPECT_EQ(faceOf(doc.paragraphs[0].runs[1].format), "F3");
}
