/*
 * Pins down how an XML document is parsed, searched, edited and saved, mostly by comparing exact
 * text. A tree comes from loadText() or load(), or is built by passing created nodes to
 * appendChild() or insertBefore(); saveText() and save() turn it back into bytes. Nodes are
 * handled by plain pointer until removeChild() returns one as a unique_ptr. The tests share no
 * state, since each makes its own documents.
 */
#include "platform/xml/XmlDocument.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace win;
using testing_support::readBytes;
using testing_support::TempFolder;

namespace {

TEST(XmlDocumentTest, SavesTheDocumentedTextByteForByte) {
    XmlDocument doc;
    doc.root().appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    XmlNode* ide = doc.root().appendChild(doc.createElement("IDE"));
    ide->setAttribute("CompactMode", "1");
    // Tab, line feed and carriage return must be saved as character references in an attribute,
    // because a parser turns the bare characters into spaces.
    ide->setAttribute("Text", "a\"b<c>&\t\n\r");
    XmlNode* bars = ide->appendChild(doc.createElement("Bars"));
    // In element text the quotes stay as they are, but the carriage return still needs a
    // reference: a bare one is read back as a line feed.
    bars->setText("x < y & \"z\"\r");
    ide->appendChild(doc.createElement("Empty"));
    // Line breaks stand only after the declaration and after the root element. One inside the root
    // would become part of its text on the next load.
    EXPECT_EQ(doc.saveText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "<IDE CompactMode=\"1\" Text=\"a&quot;b&lt;c&gt;&amp;&#9;&#10;&#13;\">"
                              "<Bars>x &lt; y &amp; \"z\"&#13;</Bars><Empty/></IDE>\r\n");
    XmlDocument again;
    ASSERT_TRUE(again.loadText(doc.saveText()));
    EXPECT_EQ(again.documentElement()->attribute("Text")->value(), "a\"b<c>&\t\n\r");
    EXPECT_EQ(again.documentElement()->firstChildElement("Bars")->text(), "x < y & \"z\"\r");
    // Saving what was loaded gives the same bytes, so the line breaks outside the root do not pile
    // up.
    EXPECT_EQ(again.saveText(), doc.saveText());
}

TEST(XmlDocumentTest, KeepsWhiteSpaceAndFindsNodes) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadText("<?xml version=\"1.0\"?>\n<r>\n\t<i n='0'/> <j/><i n=\"1\">  v &#x263A; </i></r>"));
    ASSERT_NE(doc.firstNode(), nullptr);
    EXPECT_EQ(doc.firstNode()->name(), "xml");
    EXPECT_EQ(doc.firstNode()->value(), "version=\"1.0\"");
    XmlNode* r = doc.documentElement();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->children().size(), 5u);  // white space, i, space, j, i
    // The index counts from 0 among the matching elements only. There are two "i", so 1 is the
    // last and 2 gives null; "*" matches every element, so its 1 is "j".
    EXPECT_EQ(r->childElement("i", 1)->attribute("n")->value(), "1");
    EXPECT_EQ(r->childElement("i", 2), nullptr);
    EXPECT_EQ(r->childElement("*", 1)->name(), "j");
    EXPECT_EQ(r->childElement("i", 1)->text(), "  v \xE2\x98\xBA ");
    // The text of all descendants in document order: line feed and tab, the single space between
    // the elements, then the last element's text with its own two leading spaces, hence three
    // spaces.
    EXPECT_EQ(r->text(), "\n\t   v \xE2\x98\xBA ");
}

TEST(XmlDocumentTest, InsertsAppendsAndRemoves) {
    XmlDocument doc;
    XmlNode* a = doc.root().appendChild(doc.createElement("a"));
    XmlNode* c = a->appendChild(doc.createElement("c"));
    a->insertBefore(doc.createElement("b"), c);
    // The declaration goes in last but must come out first, so it is placed before the node that
    // is first at this point.
    doc.root().insertBefore(doc.createProcessingInstruction("xml", "version=\"1.0\""), doc.firstNode());
    EXPECT_EQ(doc.saveText(), "<?xml version=\"1.0\"?>\r\n<a><b/><c/></a>\r\n");
    std::unique_ptr<XmlNode> taken = a->removeChild(c);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->parent(), nullptr);
    // The node is still alive, held by taken, so the pointer is valid; it is just no longer a
    // child, and that gives null.
    EXPECT_EQ(a->removeChild(c), nullptr);
    EXPECT_EQ(doc.saveText(), "<?xml version=\"1.0\"?>\r\n<a><b/></a>\r\n");
}

TEST(XmlDocumentTest, RefusesMalformedTextAndKeepsTheOldDocument) {
    // Each entry breaks one rule. Among the references, 0 and the surrogate D800 are not allowed
    // characters, and 1114112 is hex 110000, one past the last code point. An entity declared in
    // the DOCTYPE is refused as well.
    const char* const bad[] = {
        "",
        "text",
        "<a>",
        "<a></b>",
        "<a/><b/>",
        "<a x=1/>",
        "<a x='1' x='2'/>",
        "<a x='1'y='2'/>",
        "<a>&unknown;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#1114112;</a>",
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
        "<a><!-- open </a>",
        "<a><![CDATA[ open </a>",
        "<?xml version='1.0'",
        "<a x='<'/>",
        "</a>",
    };
    XmlDocument doc;
    // The same document takes every bad text, so "keep" has to survive each failure in turn.
    ASSERT_TRUE(doc.loadText("<keep/>"));
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(doc.loadText(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(doc.documentElement()->name(), "keep") << text;
    }
}

// A repeated attribute name is refused wherever it stands among the tag's
// attributes; distinct names are kept in the order written.
TEST(XmlDocumentTest, RefusesARepeatedAttributeAmongMany) {
    // With 20000 names, a repeat of a0 or a19999 can stand at the far end of the tag from its
    // twin, so comparing neighbours alone would not find it.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    const struct {
        const char* what;
        std::string text;
        const char* error;  // empty: loads
    } cases[] = {
        {"distinct", "<e" + many + "/>", ""},
        {"a repeat first", "<e a0='x'" + many + "/>", "attribute a0 given twice"},
        {"a repeat last", "<e" + many + " a19999='x'/>", "attribute a19999 given twice"},
        {"side by side", "<e b='1' b='1'/>", "attribute b given twice"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        std::string error;
        EXPECT_EQ(doc.loadText(c.text, &error), !*c.error) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        if (*c.error)
            continue;
        const auto& attributes = doc.documentElement()->attributes();
        ASSERT_EQ(attributes.size(), 20000u) << c.what;
        EXPECT_EQ(attributes[12345]->name(), "a12345");
        EXPECT_EQ(doc.documentElement()->attribute("a19999")->value(), "19999");
    }
}

TEST(XmlDocumentTest, BoundsNesting) {
    std::string deep;
    for (std::size_t i = 0; i <= XmlDocument::kMaxDepth; ++i)
        deep += "<a>";
    XmlDocument doc;
    EXPECT_FALSE(doc.loadText(deep));
    // Exactly kMaxDepth elements, all closed, must load: the limit itself is still allowed.
    std::string ok;
    for (std::size_t i = 0; i < XmlDocument::kMaxDepth; ++i)
        ok += "<a>";
    for (std::size_t i = 0; i < XmlDocument::kMaxDepth; ++i)
        ok += "</a>";
    EXPECT_TRUE(doc.loadText(ok));
}

TEST(XmlDocumentTest, SavesFilesWholeAndLoadsThem) {
    TempFolder folder;
    const std::string path = folder.path + "/doc.xml";
    XmlDocument doc;
    doc.root().appendChild(doc.createElement("r"))->setAttribute("v", "1");
    ASSERT_TRUE(doc.save(path));
    EXPECT_EQ(readBytes(path), "<r v=\"1\"/>\r\n");
    XmlDocument loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.documentElement()->attribute("v")->value(), "1");
    // A missing file, a folder in place of a file and a missing target folder are each reported by
    // a false result.
    EXPECT_FALSE(loaded.load(folder.path + "/missing.xml"));
    EXPECT_FALSE(loaded.load(folder.path));
    EXPECT_FALSE(doc.save(folder.path + "/no/such/folder/doc.xml"));
}

}  // namespace
