/*
 * Builds element trees in memory, serializes them into string streams and compares the result with
 * exact expected text, covering layout, escaping, referents, content forms and typed values. The
 * plain writer and the one that embeds content are both driven through serialize, and a few checks
 * call escape or writeValue directly. Two tests feed the output back through TextXmlParser to show
 * that bytes and content ids survive the trip. State that lives in a writer, such as referent
 * numbers and what has already been embedded, matters here: a test that depends on it keeps one
 * writer for all its output.
 */
#include "core/content/ContentId.h"
#include "core/content/IContentProvider.h"
#include "core/content/MD5Hasher.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/TextXmlWriterWithEmbeddedContent.h"
#include "core/xml/XmlElement.h"

#include "core/xml/MemoryContent.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace text_xml_writer_test {

using namespace VNT;

namespace {

// Declaring a text again yields the same Name object, which is why the tests can compare Names by
// address.
const Name& name(const char* text) { return Name::declare(text); }

// Each call makes a fresh writer, so referent numbering starts again at VNT0 for every tree
// written this way.
std::string write(XmlElement& root) {
    std::ostringstream out;
    TextXmlWriter writer(out);
    writer.serialize(root);
    return out.str();
}

// An element without children closes on its own line, even when it is empty; one with children
// puts its closing tag on a new line at its own depth. Attributes come out in the order they were
// added.
TEST(TextXmlWriter, LayoutOfATree) {
    auto referenced = Creatable<Instance>::createInstance<Instance>();
    XmlElement root(name("root"));
    root.addAttribute(name("version"), 4);
    root.addAttribute(name("text"), "a \"quoted\" <text>");
    XmlElement* a = root.addChild(name("a"));
    a->value.setValue(0.600000024f);
    XmlElement* b = root.addChild(name("b"));
    XmlElement* c = b->addChild(name("c"));
    c->value.setValue("  spaced  ");
    b->addChild(name("d"));
    // The first instance a writer meets becomes VNT0, while a null reference is written as the
    // word null and takes no number.
    root.addChild(std::make_unique<XmlElement>(name("ref"), referenced));
    root.addChild(std::make_unique<XmlElement>(name("ref"), std::shared_ptr<Instance>()));
    EXPECT_EQ("<root version=\"4\" text=\"a &quot;quoted&quot; &lt;text&gt;\">\n"
              "\t<a>0.600000024</a>\n"
              "\t<b>\n"
              "\t\t<c>  spaced  </c>\n"
              "\t\t<d></d>\n"
              "\t</b>\n"
              "\t<ref>VNT0</ref>\n"
              "\t<ref>null</ref>\n"
              "</root>",
              write(root));
}

// Tab, line feed and carriage return pass through as they are. Other control bytes, 127 and bytes
// from 128 up become decimal references, one per byte rather than per character: the two bytes C3
// A9 give &#195;&#169;. The last row passes its length of 9 so that the zero byte is inside the
// string; writing ends there.
TEST(TextXmlWriter, Escapes) {
    const struct {
        std::string text;
        const char* written;
    } rows[] = {
        {"<>&\"'", "&lt;&gt;&amp;&quot;&apos;"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"\x01\x1f", "&#1;&#31;"},
        {"~\x7f", "~&#127;"},
        {"\xC3\xA9", "&#195;&#169;"},
        {std::string("stop\0here", 9), "stop"},
    };
    for (const auto& row : rows) {
        std::ostringstream out;
        TextXmlWriter writer(out);
        writer.escape(row.text);
        EXPECT_EQ(row.written, out.str()) << row.written;
    }
}

TEST(TextXmlWriter, EscapedTextReadsBackByteForByte) {
    std::string all;
    // Zero is left out because the writer ends a text at the first zero byte.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    // Making the elements declares "r" and "a" before the parse; the parser only looks names up,
    // so an undeclared attribute name would not be found afterwards.
    XmlElement root(name("r"));
    root.value.setValue("x" + all);
    root.addAttribute(name("a"), all);
    std::istringstream in(write(root));
    TextXmlParser parser(in.rdbuf());
    auto back = parser.parse();
    std::string text;
    ASSERT_TRUE(back->value.getString(text));
    EXPECT_EQ("x" + all, text);
    ASSERT_TRUE(back->findAttribute(name("a"))->value.getString(text));
    EXPECT_EQ(all, text);
}

// The plain writer puts any non-null id in a hash element, even one that looks like a URL. It
// leaves the ampersand unescaped and drops the MIME type.
TEST(TextXmlWriter, PlainWriterWritesContentAsHash) {
    XmlElement root(name("r"));
    XmlElement* c = root.addChild(name("Content"));
    c->value.setValue(ContentId("vntasset://a&b.png", name("image/png")));
    root.addChild(name("Content"))->value.setValue(ContentId());
    EXPECT_EQ("<r>\n"
              "\t<Content><hash>vntasset://a&b.png</hash></Content>\n"
              "\t<Content><null></null></Content>\n"
              "</r>",
              write(root));
}

// Numbers follow the order of first writing, not of creation: y is written first and gets VNT0, x
// gets VNT1, and y keeps VNT0 when the second tree refers to it.
TEST(TextXmlWriter, ReferentNumbersPersistAcrossTrees) {
    auto x = Creatable<Instance>::createInstance<Instance>();
    auto y = Creatable<Instance>::createInstance<Instance>();
    std::ostringstream out;
    TextXmlWriter writer(out);
    XmlElement first(name("r"), y);
    writer.serialize(first);
    XmlElement second(name("r"), x);
    second.addChild(std::make_unique<XmlElement>(name("r"), y));
    writer.serialize(second);
    EXPECT_EQ("<r>VNT0</r><r>VNT1\n\t<r>VNT0</r>\n</r>", out.str());
}

// The caller owns the hasher that create returns, so it goes straight into a unique_ptr.
std::string digestOf(const std::string& bytes) {
    std::unique_ptr<MD5Hasher> hasher(MD5Hasher::create());
    hasher->addData(bytes);
    return hasher->digest();
}

TEST(TextXmlWriterWithEmbeddedContent, ContentForms) {
    // Reading the embedded binary back stores it in the content cache, so the user folders are
    // redirected to temporary ones for the whole test.
    testing_support::TempUserFolders folders;
    MemoryContent store;
    const std::string bytes = "part";
    const std::string digest = digestOf(bytes);
    store.contents[digest] = bytes;
    const std::string missing = "0123456789abcdef0123456789abcdef";

    XmlElement root(name("r"));
    auto content = [&](const ContentId& id) { root.addChild(name("Content"))->value.setValue(id); };
    // The same id twice: the first occurrence carries the bytes as Base64, the second only the
    // hash.
    content(ContentId(digest, name("text/plain")));
    content(ContentId(digest, name("text/plain")));
    content(ContentId("vntasset://fonts\\a&b.mesh"));
    content(ContentId("http://example.com/x?a=1&b=2"));
    // No "://" is needed for a text starting with "http" to be written as a url.
    content(ContentId("httpish"));
    content(ContentId());
    // The store has no bytes for this address, so the writer falls back to the hash form instead
    // of failing.
    content(ContentId(missing));
    XmlElement* nil = root.addChild(name("Content"));
    nil->addAttribute(name("xsi:nil"), "true");
    // With xsi:nil set the value is not written at all, although the element holds an id.
    nil->value.setValue(ContentId(missing));
    root.addChild(name("other"))->value.setValue("text");

    std::ostringstream out;
    TextXmlWriterWithEmbeddedContent writer(store, out);
    writer.serialize(root);
    EXPECT_EQ(
        "<r>\n"
        "\t<Content mimeType=\"text/plain\"><binary xmime:contentType=\"text/plain\">cGFydA==</binary></Content>\n"
        "\t<Content mimeType=\"text/plain\"><hash>" +
            digest +
            "</hash></Content>\n"
            "\t<Content><url>vntasset://fonts\\a&amp;b.mesh</url></Content>\n"
            "\t<Content><url>http://example.com/x?a=1&amp;b=2</url></Content>\n"
            "\t<Content><url>httpish</url></Content>\n"
            "\t<Content><null></null></Content>\n"
            "\t<Content><hash>" +
            missing +
            "</hash></Content>\n"
            "\t<Content xsi:nil=\"true\"></Content>\n"
            "\t<other>text</other>\n"
            "</r>",
        out.str());
    // The digest once, the missing address once.
    EXPECT_EQ(2, store.fetches);

    // Read back, every occurrence names the same content.
    std::istringstream in(out.str());
    // The binary element comes first in the document, and its id is computed from the decoded
    // bytes; the hash element after it must give that same id.
    TextXmlParser parser(in.rdbuf());
    auto back = parser.parse();
    XmlElement* e = back->getFirstChild();
    for (int i = 0; i < 2; ++i, e = e->getNextSibling()) {
        ContentId id;
        ASSERT_TRUE(e->value.getValue(id));
        EXPECT_EQ(digest, id.toString());
        EXPECT_EQ(&name("text/plain"), &id.getMimeType());
    }
}

// 120 bytes make 40 groups of three, each "xxx" encoding to "eHh4", so 160 characters. They split
// into lines of 72, 72 and 16, joined by CR LF with no break after the last. Without a MIME type,
// neither type attribute is written.
TEST(TextXmlWriterWithEmbeddedContent, LongContentBreaksLines) {
    MemoryContent store;
    const std::string bytes(120, 'x');  // 160 characters of Base64
    store.contents["0123456789abcdef0123456789abcdef"] = bytes;
    XmlElement root(name("Content"));
    root.value.setValue(ContentId("0123456789abcdef0123456789abcdef"));
    std::ostringstream out;
    TextXmlWriterWithEmbeddedContent writer(store, out);
    writer.serialize(root);
    const std::string line(72, 'e');
    std::string base64;
    for (int i = 0; i < 40; ++i)
        base64 += "eHh4";
    EXPECT_EQ("<Content><binary>" + base64.substr(0, 72) + "\r\n" + base64.substr(72, 72) + "\r\n" +
                  base64.substr(144) + "</binary></Content>",
              out.str());
}

}  // namespace

// The writer gathers bytes before handing them to the stream: texts shorter
// than, as long as and far longer than what it gathers, and many small
// elements in a row, all arrive whole and in order, and each public call
// leaves everything it wrote in the stream when it returns.
TEST(TextXmlWriter, LongOutputsArriveWholeAndInOrder) {
    for (std::size_t length : {std::size_t(1), std::size_t(16 * 1024 - 7), std::size_t(16 * 1024),
                               std::size_t(16 * 1024 + 1), std::size_t(100000)}) {
        XmlElement root(name("root"));
        std::string expected = "<root>";
        for (int i = 0; i < 3; ++i) {
            std::string text(length, static_cast<char>('a' + i));
            // The escape falls in the middle of the text, at index 50000 for the longest one. With
            // length 1 the index is 0 and the text is just the ampersand.
            text[length / 2] = '&';
            root.addChild(name("t"))->value.setValue(text);
            std::string escaped = text;
            escaped.replace(length / 2, 1, "&amp;");
            expected += "\n\t<t>" + escaped + "</t>";
        }
        // These elements add 24,890 bytes in short pieces (9 of markup each plus 6,890 digits),
        // more than 16 KiB whatever the text length.
        for (int i = 0; i < 2000; ++i) {
            root.addChild(name("n"))->value.setValue(i);
            expected += "\n\t<n>" + std::to_string(i) + "</n>";
        }
        expected += "\n</root>";
        EXPECT_EQ(expected, write(root)) << length;
    }

    std::ostringstream out;
    TextXmlWriter writer(out);
    XmlElement a(name("a"));
    a.value.setValue(7);
    // writeValue indents by the given depth and writes the start tag and value but no closing tag.
    // The stream is checked after each call, while the writer is still alive, so its destructor
    // cannot be what delivers the bytes.
    writer.writeValue(a, 2);
    EXPECT_EQ("\t\t<a>7", out.str());
    writer.escape("<");
    EXPECT_EQ("\t\t<a>7&lt;", out.str());
}

// Typed values are written in their text forms, the special reals included.
TEST(TextXmlWriter, TypedValues) {
    // Each row calls setValue with its own argument type, so the lambda picks the overload. Floats
    // are written with up to nine significant digits and doubles with up to twenty, which is why
    // 0.1 shows the digits of its nearest double. The smallest int is spelled as a subtraction
    // because 2147483648 does not fit an int.
    const struct {
        std::function<void(XmlNameValuePair&)> set;
        const char* text;
    } cases[] = {
        {[](XmlNameValuePair& v) { v.setValue(true); }, "true"},
        {[](XmlNameValuePair& v) { v.setValue(false); }, "false"},
        {[](XmlNameValuePair& v) { v.setValue(-2147483647 - 1); }, "-2147483648"},
        {[](XmlNameValuePair& v) { v.setValue(4294967295u); }, "4294967295"},
        {[](XmlNameValuePair& v) { v.setValue(-1.5e-7f); }, "-1.50000005e-07"},
        {[](XmlNameValuePair& v) { v.setValue(std::numeric_limits<float>::infinity()); }, "INF"},
        {[](XmlNameValuePair& v) { v.setValue(-std::numeric_limits<float>::infinity()); }, "-INF"},
        {[](XmlNameValuePair& v) { v.setValue(std::numeric_limits<float>::quiet_NaN()); }, "NAN"},
        {[](XmlNameValuePair& v) { v.setValue(0.1); }, "0.10000000000000000555"},
        {[](XmlNameValuePair& v) { v.setValue(1e300); }, "1.0000000000000000525e+300"},
        {[](XmlNameValuePair& v) { v.setValue("<&>"); }, "&lt;&amp;&gt;"},
    };
    for (const auto& c : cases) {
        XmlElement e(name("v"));
        c.set(e.value);
        EXPECT_EQ(std::string("<v>") + c.text + "</v>", write(e)) << c.text;
    }
}

}  // namespace text_xml_writer_test
