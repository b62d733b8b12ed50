#include "core/content/ContentId.h"
#include "core/content/MD5Hasher.h"
#include "core/Name.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace VNT;

namespace {

// The parser only looks names up: the tags and attribute names that the
// tests read are declared first.
const bool namesDeclared = [] {
    for (const char* text : {"r", "a", "b", "c", "one", "vantor", "Item", "class", "version"})
        Name::declare(text);
    return true;
}();

std::unique_ptr<XmlElement> parse(const std::string& text) {
    std::istringstream in(text);
    TextXmlParser parser(in.rdbuf());
    return parser.parse();
}

std::string parseError(const std::string& text) {
    try {
        parse(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

std::string textOf(XmlNameValuePair& pair) {
    std::string s;
    pair.getString(s);
    return s;
}

const Name& name(const char* text) { return Name::declare(text); }

TEST(TextXmlParser, FailuresAndTheirTexts) {
    const struct {
        const char* document;
        const char* message;
    } rows[] = {
        {"", "TextXmlParser::parse empty file"},
        {"   \n", "Expected '<' but got EOF in Xml stream"},
        {"abc", "Expected '<' but got EOF in Xml stream"},
        {"<root", "Expected '>' but got EOF in Xml stream"},
        {"abcde<root></root>", "tag expected after Byte-Order-Mark"},
        {"<root>text", "tag expected"},
        {"<root><a>x</a>y", "tag expected"},
        // An empty-element root does not end the document.
        {"<root/>", "tag expected"},
        {"</root>", "TextXmlParser::parse - Got close tag </root> without open tag."},
        {"<?xml version=\"1.0\"?></x>", "TextXmlParser::parse - Got close tag </x> without open tag."},
        {"<root a=\"&#\"></root>", "bad XML. No character code following #"},
        {"<root a=\"&#;\"></root>", "bad XML. No character code following #"},
        {"<root>&#x41;</root>", "Unable to parse hexidecimal character code"},
        {"<Content name=\"c\"><sha1234567890123456789012345678901234567890>x</sha1>",
         "TextXmlParser::parse - Unknown tag 'sha12345678901234567890123456789'."},
        {"<Content name=\"c\"><url>a<more></Content>", "TextXmlParser::parse - '<more>' should be a closing tag"},
        {"<Content name=\"c\"><url>a</url>", "tag expected"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.message, parseError(row.document)) << row.document;
}

TEST(TextXmlParser, ByteOrderMarkAndWhitespaceBeforeTheRoot) {
    const char* documents[] = {
        "\xEF\xBB\xBF<r>x</r>",
        " \n\t\xEF\xBB\xBF<r>x</r>",
        "abcd<r>x</r>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>x</r>",
    };
    for (const char* document : documents) {
        auto root = parse(document);
        ASSERT_TRUE(root) << document;
        EXPECT_EQ(&name("r"), &root->getTag()) << document;
        EXPECT_EQ("x", textOf(root->value)) << document;
    }
}

TEST(TextXmlParser, ElementsAttributesAndTexts) {
    name("vantor");
    name("Item");
    name("class");
    auto root = parse("<vantor version=\"4\">\n"
                      "\t<Item class=\"Part\" parserTestUndeclaredAttribute=\"a b\">  lead and trail  </Other>\n"
                      "\t<Item/>\n"
                      "\t<ParserTestUndeclaredTag></ParserTestUndeclaredTag>\n"
                      "</vantor> trailing bytes that are never read <<<");
    ASSERT_TRUE(root);
    EXPECT_EQ(&name("vantor"), &root->getTag());
    int version = 0;
    ASSERT_TRUE(root->findAttribute(name("version"))->value.getValue(version));
    EXPECT_EQ(4, version);

    XmlElement* item = root->findFirstChildByTag(name("Item"));
    ASSERT_TRUE(item);
    // Leading whitespace is never part of a text; trailing whitespace is.
    EXPECT_EQ("lead and trail  ", textOf(item->value));
    const Name* cls = nullptr;
    ASSERT_TRUE(item->findAttribute(name("class"))->value.getValue(cls));
    EXPECT_EQ(&name("Part"), cls);
    // An attribute name that no Name has reads as the empty Name.
    XmlAttribute* second = item->getFirstAttribute()->getNext();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->value.getName().isNull());
    EXPECT_EQ("a b", textOf(second->value));

    XmlElement* empty = root->nextSiblingWithSameTag(item);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->value.isString());
    EXPECT_EQ("", textOf(empty->value));
    EXPECT_FALSE(empty->hasChildren());
    XmlElement* unknown = empty->getNextSibling();
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->getTag().isNull());
    EXPECT_EQ(nullptr, unknown->getNextSibling());
}

// The loader asks for property and class names as Names: a declared one
// arrives as that Name (entities decoded first); a text no Name has stays a
// text, so that asking for it declares it as before.
TEST(TextXmlParser, PropertyAndClassNamesArriveAsNames) {
    name("name");
    name("ParserTestProperty");
    name("Pa&rt");
    auto root =
        parse("<r><a name=\"ParserTestProperty\">1</a><a name=\"ParserTestNeverDeclared\">2</a>"
              "<a name=\"Pa&amp;rt\">3</a><Item class=\"ParserTestProperty\"/><b class=\"ParserTestProperty\"/></r>");
    ASSERT_TRUE(root);
    XmlElement* a = root->getFirstChild();
    const XmlNameValuePair& first = a->findAttribute(name("name"))->value;
    EXPECT_EQ(XmlNameValuePair::NAME, first.getKind());
    XmlNameValuePair& second = a->getNextSibling()->findAttribute(name("name"))->value;
    EXPECT_EQ(XmlNameValuePair::TEXT, second.getKind());
    EXPECT_EQ("ParserTestNeverDeclared", textOf(second));
    const Name* declared = nullptr;
    ASSERT_TRUE(second.getValue(declared));
    EXPECT_EQ(&Name::lookup("ParserTestNeverDeclared"), declared);
    const Name* decoded = nullptr;
    ASSERT_TRUE(a->getNextSibling()->getNextSibling()->findAttribute(name("name"))->value.getValue(decoded));
    EXPECT_EQ(&name("Pa&rt"), decoded);
    // The class of an item is a Name; "class" on another tag stays a text.
    XmlElement* item = root->findFirstChildByTag(name("Item"));
    EXPECT_EQ(XmlNameValuePair::NAME, item->findAttribute(name("class"))->value.getKind());
    EXPECT_EQ(XmlNameValuePair::TEXT, item->getNextSibling()->findAttribute(name("class"))->value.getKind());
}

TEST(TextXmlParser, EntitiesInAttributesAndTexts) {
    const struct {
        const char* encoded;
        std::string decoded;
    } rows[] = {
        {"&amp;", "&"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"A&#65;B", "AAB"},
        {"&#321;", "A"},  // the low eight bits: 321 = 256 + 65
        {"&#66x;", "B"},  // digits as far as they go
        {"&#a;", std::string(1, '\0')},
        {"x&nbsp;y", "x y"},
        {"&copy;", "&copy;"},
        {"a&b", "a&b;"},
        {"&#195;&#169;", "\xC3\xA9"},
    };
    for (const auto& row : rows) {
        auto root = parse(std::string("<r a=\"") + row.encoded + "\">" + row.encoded + "</r>");
        EXPECT_EQ(row.decoded, textOf(root->findAttribute(name("a"))->value)) << row.encoded;
        EXPECT_EQ(row.decoded, textOf(root->value)) << row.encoded;
    }
}

TEST(TextXmlParser, ClosingTagNamesAreNotCompared) {
    auto root = parse("<a><b>x</c><b>y</b></zzz>");
    ASSERT_TRUE(root);
    XmlElement* b = root->getFirstChild();
    ASSERT_TRUE(b);
    EXPECT_EQ("x", textOf(b->value));
    ASSERT_TRUE(b->getNextSibling());
    EXPECT_EQ("y", textOf(b->getNextSibling()->value));
}

TEST(TextXmlParser, QuotesToggleTheSplitOfAttributes) {
    auto root = parse("<r one=\"a b\"   two=\"it's\" three=x>z</r>");
    XmlAttribute* a = root->getFirstAttribute();
    ASSERT_TRUE(a);
    EXPECT_EQ("a b", textOf(a->value));
    ASSERT_TRUE(a->getNext());
    EXPECT_EQ("it's", textOf(a->getNext()->value));
    ASSERT_TRUE(a->getNext()->getNext());
    EXPECT_EQ("x", textOf(a->getNext()->getNext()->value));
}

// A quote runs to the next quote, whitespace and all; an attribute whose
// quote never closes takes the rest of the tag, after its "=", as its value.
TEST(TextXmlParser, QuotedRunsInAttributes) {
    const struct {
        const char* document;
        std::vector<std::string> values;
    } cases[] = {
        {"<r one=\"a\"b\"c d\" two=\"e\"></r>", {"a\"b\"c d", "e"}},
        {"<r one=\"a b>x</r>", {"\"a b"}},
        {"<r one=\"\" two=\" \"></r>", {"", " "}},
        {"<r one=\"a\"   two=x\"y z\"></r>", {"a", "y z"}},
    };
    for (const auto& c : cases) {
        auto root = parse(c.document);
        std::vector<std::string> values;
        for (XmlAttribute* a = root->getFirstAttribute(); a; a = a->getNext())
            values.push_back(textOf(a->value));
        EXPECT_EQ(c.values, values) << c.document;
    }
    auto root = parse("<r><a one=\"p q\" two=\"r\">t</a></r>");
    XmlElement* a = root->getFirstChild();
    ASSERT_TRUE(a && a->getFirstAttribute() && a->getFirstAttribute()->getNext());
    EXPECT_EQ("p q", textOf(a->getFirstAttribute()->value));
    EXPECT_EQ("r", textOf(a->getFirstAttribute()->getNext()->value));
}

// Names that share their first bytes, of every length around the sizes
// the parser compares at once, each arrive as their own Name, in any order
// and at the very end of the input.
TEST(TextXmlParser, NamesSharingTheirBeginningsStayApart) {
    const std::string letters = "abcdefghijklmnopqrstuvwx";
    std::vector<std::string> tags;
    for (std::size_t size = 1; size <= 20; ++size)
        tags.push_back("t" + letters.substr(0, size - 1));
    // Differing only in their last byte from one above: 8, 9, 16 and 17 bytes.
    for (const char* tag : {"tabcdefX", "tabcdefgX", "tabcdefghijklmnX", "tabcdefghijklmnoX"})
        tags.push_back(tag);
    for (const std::string& tag : tags)
        Name::declare(tag.c_str());
    std::string document = "<r>";
    for (const std::string& tag : tags)
        document += "<" + tag + "/>";
    for (auto it = tags.rbegin(); it != tags.rend(); ++it)
        document += "<" + *it + " " + *it + "=\"" + *it + "\"/>";
    document += "</r>";
    auto root = parse(document);
    std::vector<std::string> read;
    for (XmlElement* e = root->getFirstChild(); e; e = e->getNextSibling()) {
        read.push_back(e->getTag().toString());
        if (XmlAttribute* a = e->getFirstAttribute())
            EXPECT_EQ(e->getTag().toString(), a->value.getName().toString());
    }
    std::vector<std::string> expected = tags;
    expected.insert(expected.end(), tags.rbegin(), tags.rend());
    EXPECT_EQ(expected, read);
    // A name among the last bytes of the input.
    EXPECT_EQ(&name("tab"), &parse("<r><tab/></r>")->getFirstChild()->getTag());
}

// The attributes of an element as "name=kind:text" lines.
std::string attributesOf(const XmlElement& e) {
    std::string out;
    for (XmlAttribute* a = e.getFirstAttribute(); a; a = a->getNext()) {
        std::string_view text;
        a->value.textOf(text);
        out +=
            a->value.getName().toString() + "=" + std::to_string(a->value.getKind()) + ":" + std::string(text) + "\n";
    }
    return out;
}

// A start tag met again gives the element it gave the first time, in every
// form: the same tag and attributes, names as Names, texts as texts.
TEST(TextXmlParser, RepeatedStartTagsGiveTheSameElements) {
    for (const char* text : {"float", "string", "Elasticity", "other"})
        Name::declare(text);
    const std::string tags[] = {
        "<float name=\"Elasticity\">1</float>",
        "<float name=\"Elasticity\"/>",
        "<float  name=\"Elasticity\" >2</float>",
        "<float name=\"Elast&#105;city\">3</float>",
        "<float name=\"Elasticity\" other=\"x\">4</float>",
        "<string name=\"NeverDeclaredAnywhere\">5</string>",
        "<Item class=\"Part\" referent=\"VNT1\"></Item>",
        "<float name=\"Elasticity\" name=\"other\">6</float>",
        "<undeclaredTag name=\"Elasticity\">7</undeclaredTag>",
    };
    std::string document = "<r>";
    for (int round = 0; round < 3; ++round)
        for (const std::string& tag : tags)
            document += tag;
    auto root = parse(document + "</r>");
    std::size_t index = 0;
    for (XmlElement* e = root->getFirstChild(); e; e = e->getNextSibling(), ++index) {
        const std::string& tag = tags[index % (sizeof tags / sizeof tags[0])];
        const std::unique_ptr<XmlElement> aloneRoot = parse("<r>" + tag + "</r>");
        XmlElement* alone = aloneRoot->getFirstChild();
        ASSERT_TRUE(alone);
        EXPECT_EQ(&alone->getTag(), &e->getTag()) << tag;
        EXPECT_EQ(attributesOf(*alone), attributesOf(*e)) << tag;
        EXPECT_EQ(textOf(alone->value), textOf(e->value)) << tag;
    }
    EXPECT_EQ(3 * (sizeof tags / sizeof tags[0]), index);
}

// Every attribute of a tag is kept in the order written, a repeated name
// too; a lookup by name finds the first. A tag of many attributes reads
// whole (each is linked after the last, not after a walk of the list).
TEST(TextXmlParser, AttributesKeepTheirOrderAndRepeats) {
    std::string many = "<r><a";
    for (int i = 0; i < 20000; ++i)
        many += i % 2 ? " b=\"" + std::to_string(i) + "\"" : " c=\"" + std::to_string(i) + "\"";
    many += "/></r>";
    const struct {
        const char* what;
        std::string document;
        std::size_t count;
        const char* firstB;  // the value findAttribute gives for "b"
    } cases[] = {
        {"one of each", "<r><a b=\"1\" c=\"2\"/></r>", 2, "1"},
        {"a repeat", "<r><a b=\"1\" c=\"2\" b=\"3\"/></r>", 3, "1"},
        {"repeats side by side", "<r><a c=\"0\" b=\"1\" b=\"2\" b=\"3\"/></r>", 4, "1"},
        {"the same tag again", "<r><a b=\"1\" b=\"2\"/><a b=\"1\" b=\"2\"/></r>", 2, "1"},
        {"20,000 attributes", many, 20000, "1"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<XmlElement> root = parse(c.document);
        for (XmlElement* e = root->getFirstChild(); e; e = e->getNextSibling()) {
            std::size_t count = 0;
            for (XmlAttribute* a = e->getFirstAttribute(); a; a = a->getNext())
                ++count;
            EXPECT_EQ(count, c.count) << c.what;
            XmlAttribute* b = e->findAttribute(name("b"));
            ASSERT_TRUE(b) << c.what;
            EXPECT_EQ(textOf(b->value), c.firstB) << c.what;
        }
    }
    const std::unique_ptr<XmlElement> repeated = parse(cases[1].document);
    EXPECT_EQ(attributesOf(*repeated->getFirstChild()), "b=2:1\nc=2:2\nb=2:3\n");
}

ContentId contentOf(XmlElement* e) {
    ContentId id;
    EXPECT_TRUE(e->value.isContent());
    e->value.getValue(id);
    return id;
}

TEST(TextXmlParser, ContentForms) {
    auto root =
        parse("<r>"
              "<Content name=\"a\"><url>vntasset://x&amp;y.png</url></Content>"
              "<Content name=\"b\" mimeType=\"image/png\"><hash>0123456789abcdef0123456789abcdef</hash></Content>"
              "<Content name=\"c\"><null></null></Content>"
              "<Content name=\"d\">plain text</Content>"
              "<Content name=\"e\" xsi:nil=\"true\"></Content>"
              "</r>");
    XmlElement* e = root->getFirstChild();
    ContentId a = contentOf(e);
    EXPECT_EQ("vntasset://x&y.png", a.toString());
    EXPECT_TRUE(a.getMimeType().isNull());

    e = e->getNextSibling();
    ContentId b = contentOf(e);
    EXPECT_EQ("0123456789abcdef0123456789abcdef", b.toString());
    EXPECT_EQ(&name("image/png"), &b.getMimeType());

    e = e->getNextSibling();
    EXPECT_TRUE(contentOf(e).isNull());

    e = e->getNextSibling();
    EXPECT_EQ(XmlNameValuePair::NONE, e->value.getKind()) << "a text body gives no value";
    e = e->getNextSibling();
    EXPECT_EQ(XmlNameValuePair::NONE, e->value.getKind()) << "nil gives no value";
    EXPECT_EQ(nullptr, e->getNextSibling());
}

TEST(TextXmlParser, EmbeddedBinaryGoesToTheCacheAndResolvesShortHashes) {
    testing_support::TempUserFolders folders;
    // The digest of these bytes has "0" digits that its short form drops.
    const std::string bytes = "part";
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData(bytes);
    const std::string digest = hasher->digest();
    const std::string shortDigest = shortDigestText(digest);
    ASSERT_NE(digest, shortDigest);

    auto root = parse("<r>"
                      "<Content name=\"a\" mimeType=\"text/plain\"><binary xmime:contentType=\"text/plain\">cGFy\r\n"
                      "dA==</binary></Content>"
                      "<Content name=\"b\"><hash>" +
                      shortDigest +
                      "</hash></Content>"
                      "<Content name=\"c\"><hash>" +
                      digest +
                      "</hash></Content>"
                      "</r>");
    XmlElement* e = root->getFirstChild();
    ContentId a = contentOf(e);
    EXPECT_EQ(digest, a.toString());
    EXPECT_EQ(&name("text/plain"), &a.getMimeType());
    EXPECT_EQ(digest, contentOf(e->getNextSibling()).toString());
    EXPECT_EQ(digest, contentOf(e->getNextSibling()->getNextSibling()).toString());

    const std::string file = folders.root.path + "/cache/Vantor/Cache/" + digest;
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, stored);
}

// A document that fails leaves nothing in the content cache, whether it
// fails inside the content element or after it.
TEST(TextXmlParser, EmbeddedContentOfAFailedDocumentIsNotStored) {
    const std::string content = "<Content name=\"a\"><binary>cGFydA==</binary>";
    const std::string failures[] = {
        "<r>" + content,                                                      // the content element never ends
        "<r>" + content.substr(0, content.size() - 9),                        // nor does the binary element
        "<r>" + content + "</Content><Other>",                                // the document never ends
        "<r>" + content + "</Content><Content><what>x</what></Content></r>",  // unknown content form
    };
    for (const std::string& document : failures) {
        testing_support::TempUserFolders folders;
        EXPECT_THROW(parse(document), std::runtime_error) << document;
        const std::string cache = folders.root.path + "/data/Vantor/Cache";
        const bool empty = !std::filesystem::exists(cache) || std::filesystem::is_empty(cache);
        EXPECT_TRUE(empty) << document;
    }
}

TEST(TextXmlParser, ShortHashWithoutEarlierEmbeddingStaysAsWritten) {
    auto root = parse("<r><Content name=\"b\"><hash>abc</hash></Content></r>");
    EXPECT_EQ("abc", contentOf(root->getFirstChild()).toString());
}

// A stream that hands out a few bytes per call, as pipes and decoding
// streams do, and that cannot tell how much it holds.
class TrickleBuffer : public std::streambuf {
public:
    explicit TrickleBuffer(std::string text) : text(std::move(text)) {}

protected:
    int_type underflow() override {
        if (at >= text.size())
            return traits_type::eof();
        const std::size_t n = std::min<std::size_t>(5, text.size() - at);
        char* begin = &text[at];
        setg(begin, begin, begin + n);
        at += n;
        return traits_type::to_int_type(*begin);
    }
    std::streamsize showmanyc() override { return 0; }
    std::streamsize xsgetn(char* out, std::streamsize n) override {
        // Never more than three bytes at once, even with more to come.
        std::streamsize got = 0;
        while (got < std::min<std::streamsize>(n, 3)) {
            const int_type c = sbumpc();
            if (traits_type::eq_int_type(c, traits_type::eof()))
                break;
            out[got++] = traits_type::to_char_type(c);
        }
        return got;
    }

private:
    std::string text;
    std::size_t at = 0;
};

// Documents far larger than one read of the parser arrive whole from
// streams of every kind: a string, a file, and a trickle of short reads.
TEST(TextXmlParser, LargeDocumentsArriveWholeFromEveryKindOfStream) {
    std::string document = "<vantor version=\"4\">";
    const int items = 6000;
    for (int i = 0; i < items; ++i)
        document += "<Item class=\"c" + std::to_string(i) + "\">text &amp; " + std::to_string(i) + "</Item>";
    document += "</vantor>";
    ASSERT_GT(document.size(), 200000u);

    auto check = [&](std::unique_ptr<XmlElement> root, const char* kind) {
        ASSERT_TRUE(root) << kind;
        int count = 0;
        XmlElement* last = nullptr;
        for (XmlElement* c = root->getFirstChild(); c; c = c->getNextSibling(), ++count)
            last = c;
        EXPECT_EQ(count, items) << kind;
        ASSERT_TRUE(last) << kind;
        EXPECT_EQ(textOf(last->value), "text & " + std::to_string(items - 1)) << kind;
        EXPECT_EQ(textOf(last->findAttribute(name("class"))->value), "c" + std::to_string(items - 1)) << kind;
    };

    check(parse(document), "string");

    testing_support::TempFolder folder;
    const std::filesystem::path file = std::filesystem::path(folder.path) / "large.vntl";
    {
        std::ofstream out(file, std::ios::binary);
        out << document;
    }
    std::ifstream in(file, std::ios::binary);
    check(TextXmlParser(in.rdbuf()).parse(), "file");

    TrickleBuffer trickle(document);
    check(TextXmlParser(&trickle).parse(), "trickle");
}

// Every element, attribute and text of a tree, one line each.
void dump(const XmlElement& e, std::string& out, int depth = 0) {
    out.append(static_cast<std::size_t>(depth), ' ');
    out += e.getTag().toString();
    for (const XmlAttribute* a = e.getFirstAttribute(); a; a = a->getNext())
        out += " " + a->value.getName().toString() + "=" + textOf(const_cast<XmlAttribute*>(a)->value);
    out += " [" + textOf(const_cast<XmlElement&>(e).value) + "]\n";
    for (const XmlElement* c = e.getFirstChild(); c; c = c->getNextSibling())
        dump(*c, out, depth + 1);
}

std::string dumpOf(const XmlElement& e) {
    std::string out;
    dump(e, out);
    return out;
}

// The input is read in windows: whichever byte of a tag, a text, an
// attribute or the whitespace between them falls on a window's end, the
// tree is that of the same document read at once, from a string and from
// a stream of short reads; tokens longer than a window grow it.
TEST(TextXmlParser, TokensAcrossTheInputWindows) {
    const std::string longText(300000, 't');
    const std::string longValue(600000, 'v');
    const std::string body = "<a b=\"one two\" c=\"x&amp;y\">text &lt; here</a>\n\t<b/><c a=\"1\"  b = \"2\">"
                             "<one>1.5</one><one>-8.74227766e-08</one></c>\r\n<a>&#65;&amp;</a>";
    const std::string tail = "<a b=\"" + longValue + "\">" + longText + "</a><b>" + longText + "&amp;</b>";
    const std::string expected = dumpOf(*parse("<r>" + body + "</r>"));
    // The first window holds 256 KiB: the body starts a little before its
    // end and every one of its bytes comes to lie on it.
    const std::size_t window = 256 * 1024;
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
        const std::string document = "<r>" + std::string(window - 3 - cut, ' ') + body + "</r>";
        ASSERT_EQ(expected, dumpOf(*parse(document))) << "cut " << cut;
        if (cut % 32 == 0) {
            TrickleBuffer trickle(document);
            ASSERT_EQ(expected, dumpOf(*TextXmlParser(&trickle).parse())) << "trickle, cut " << cut;
        }
    }
    const std::string longDocument = "<r>" + body + tail + body + "</r>";
    const std::string bodyDump = expected.substr(expected.find('\n') + 1);
    EXPECT_EQ("r []\n" + bodyDump + " a b=" + longValue + " [" + longText + "]\n b [" + longText + "&]\n" + bodyDump,
              dumpOf(*parse(longDocument)));
    // Failures at the end of a later window read as at the end of a short
    // document.
    const std::string filler(window * 2, ' ');
    EXPECT_EQ(parseError("<r>" + filler + "<a b=\"c\""), parseError("<r><a b=\"c\""));
    EXPECT_EQ(parseError("<r>" + filler + "<a>" + filler), parseError("<r><a>"));
    EXPECT_EQ(parseError("<r>" + filler + "x"), parseError("<r>x"));
}

TEST(TextXmlParser, DeepNestingParses) {
    std::string document;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        document += "<a>";
    for (int i = 0; i < depth; ++i)
        document += "</a>";
    auto root = parse(document);
    ASSERT_TRUE(root);
    // Every level is there, each the first child of the one above.
    int levels = 1;
    for (const XmlElement* e = root.get(); e->hasChildren(); e = e->getFirstChild()) {
        ASSERT_EQ(e->getFirstChild()->getTag().toString(), "a") << "level " << levels;
        ++levels;
    }
    EXPECT_EQ(levels, depth);
}

}  // namespace
