/*
 * Checks how the property exchange maps values and sections to XML, both through the node tree in
 * memory and through files on disk. Saving tests fill an exchange and inspect the attributes or
 * the text it produces; loading tests write literal XML to a temporary folder and read it back
 * through Loaded. In contrast to the archive form, values are found by name, those equal to their
 * default are left out, and a missing or unreadable value falls back to the default. Further tests
 * cover the text conversions, list enumeration, and formatting of the saved file.
 */
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include "toolkit/common/persist/PropExchangeText.h"

#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace win;
using namespace VNT;
using testing_support::readBytes;
using testing_support::TempFolder;

// Has no data: it only needs to be creatable at run time, so that an exchange can make one from
// its class.
class LayoutThing : public CObject {
    DECLARE_DYNCREATE(LayoutThing)
};
IMPLEMENT_DYNCREATE(LayoutThing, CObject)

namespace {

// Binary mode keeps line ends exactly as given. The temporary stream is closed at the end of the
// statement, so the file is complete before anyone reads it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A loading exchange over the text, root section "IDE".
struct Loaded {
    // TRUE makes the exchange a loading one. A failed load is kept in ok, which each test asserts
    // before it reads values.
    explicit Loaded(const std::string& text, const char* root = "IDE") : px(TRUE, nullptr, root) {
        writeFile(folder.path + "/in.xml", text);
        ok = px.LoadFromFile((folder.path + "/in.xml").c_str());
    }
    // Declared first, so the folder exists before the constructor body writes into it and is
    // destroyed after the exchange.
    TempFolder folder;
    CSTKPropExchangeXMLNode px;
    BOOL ok = FALSE;
};

TEST(PropExchangeXMLNodeTest, ValueTextForms) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    short s = -1;
    BOOL b = TRUE;
    // Four characters: a, backslash, n, b. Saving doubles the backslash, since otherwise loading
    // would turn the pair into a line feed.
    CString text("a\\nb");
    RECT r{1, 2, 3, 4};
    SIZE z{5, -6};
    float f = -0.0f;
    int unchanged = 7;
    PX_Short(&px, "S", s, 0);
    PX_Bool(&px, "B", b, FALSE);
    PX_String(&px, "T", text, "");
    PX_Rect(&px, "R", r, RECT{});
    PX_Size(&px, "Z", z, SIZE{});
    // Zero and minus zero are equal under ==, yet F must still be written as "-0", so the
    // comparison with the default has to tell them apart.
    const float zero = 0.0f;
    px.ExchangeProp("F", STKPropFloat, &f, &zero);
    PX_Int(&px, "Same", unchanged, 7);
    XmlNode* root = px.GetSectionNode();
    ASSERT_NE(root, nullptr);
    // A short is written as its unsigned 16-bit pattern, so -1 becomes 65535; loading below turns
    // 65535 back into -1.
    EXPECT_EQ(root->attribute("S")->value(), "65535");
    EXPECT_EQ(root->attribute("B")->value(), "1");
    EXPECT_EQ(root->attribute("T")->value(), "a\\\\nb");
    EXPECT_EQ(root->attribute("R")->value(), "1, 2, 3, 4");
    EXPECT_EQ(root->attribute("Z")->value(), "5, -6");
    EXPECT_EQ(root->attribute("F")->value(), "-0");
    // The value 7 equals its default, so no attribute is made. A reader has to pass the same
    // default to get 7 back.
    EXPECT_EQ(root->attribute("Same"), nullptr);
    EXPECT_EQ(root->attribute("CompactMode")->value(), "1");

    Loaded in("<IDE CompactMode=\"1\" S=\"65535\" T=\"a\\\\nb\" Plain=\"c:\\x\" R=\"1, 2, 3\" Z=\"5, -6\"/>");
    ASSERT_TRUE(in.ok);
    short s2 = 0;
    CString t2, plain;
    RECT r2{};
    PX_Short(&in.px, "S", s2, 0);
    PX_String(&in.px, "T", t2, "");
    PX_String(&in.px, "Plain", plain, "");
    EXPECT_EQ(s2, -1);
    EXPECT_STREQ(t2, "a\\nb");
    // A backslash that starts no known escape stays as it is, so an unescaped path can still be
    // read.
    EXPECT_STREQ(plain, "c:\\x");
    EXPECT_TRUE(PX_Rect(&in.px, "R", r2, RECT{9, 9, 9, 9}));  // three numbers: the default
    EXPECT_EQ(r2.left, 9);
    // The same malformed text without a default to fall back on is a failure.
    EXPECT_FALSE(in.px.ExchangeProp("R", STKPropRect, &r2, nullptr));
}

TEST(PropExchangeXMLNodeTest, StringEscapesRoundTrip) {
    // The third case is a backslash and an n, the fourth a real line feed; the two must stay
    // distinct after a round trip.
    const char* const cases[] = {"plain", "back\\slash", "\\n", "line\nfeed\r\ttab", "\\\\", ""};
    for (const char* text : cases)
        EXPECT_EQ(STKUnescapeText(STKEscapeText(text)), text) << text;
    EXPECT_EQ(STKEscapeText("\\n"), "\\\\n");
}

TEST(PropExchangeXMLNodeTest, DateText) {
    COleDateTime date;
    // The order is year, day, month: 2009-25-12 is 25 December. The usual order 2009-12-25 would
    // mean month 25 and is refused, as is 31 February.
    ASSERT_TRUE(STKParseDateText("2009-25-12", date));
    EXPECT_EQ(date.GetYear(), 2009);
    EXPECT_EQ(date.GetMonth(), 12);
    EXPECT_EQ(date.GetDay(), 25);
    EXPECT_FALSE(STKParseDateText("2009-12-25", date));
    EXPECT_FALSE(STKParseDateText("2009-31-02", date));
    EXPECT_FALSE(STKParseDateText("5", date));
    ASSERT_TRUE(STKParseDateText("2009-25-12T14:30:05", date));
    EXPECT_EQ(STKFormatDateText(date), "2009-25-12T14:30:05");
    // A time of midnight is left out of the text. The zero date is the exception: it is written as
    // a time alone, and a null date as empty text.
    EXPECT_EQ(STKFormatDateText(COleDateTime(2009, 12, 25, 0, 0, 0)), "2009-25-12");
    EXPECT_EQ(STKFormatDateText(COleDateTime(0.0)), "00:00:00");
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    EXPECT_EQ(STKFormatDateText(nullDate), "");

    COleVariant time;
    // A variant carries no type in the text, so the form decides: 12:30 is taken as a date whose
    // fraction of a day is 12.5 / 24.
    ASSERT_TRUE(STKTextToValue(STKPropVariant, "12:30", &time, nullptr));
    EXPECT_EQ(time.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(time.date * 24, 12.5);
    COleVariant five;
    ASSERT_TRUE(STKTextToValue(STKPropVariant, "5", &five, nullptr));
    // A single number is no date, so it stays a string and is not turned into a number.
    EXPECT_EQ(five.vt, VT_BSTR);
}

TEST(PropExchangeXMLNodeTest, ListsAsRepeatedElementsAndNumberedSections) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    {
        CSTKPropExchangeSection list(px.GetSection("List"));
        CSTKPropExchangeEnumerator* e = list->GetEnumerator("Item");
        // When storing, the position is made from the number of items to come; GetNext then moves
        // it on and hands out one new section per call.
        std::uintptr_t pos = e->GetPosition(3);
        for (int i = 0; i < 3 && pos; ++i) {
            CSTKPropExchangeSection item(e->GetNext(pos));
            PX_IntNoDefault(item.get(), "N", i);
        }
        // GetEnumerator hands over ownership, so the caller deletes the enumerator.
        delete e;
    }
    XmlNode* list = px.GetSectionNode()->firstChildElement("List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->children().size(), 3u);
    // The written form is plain repeated elements without a count; the numbered form with Count is
    // only read here.
    EXPECT_EQ(list->attribute("Count"), nullptr);
    EXPECT_EQ(list->childElement("Item", 2)->attribute("N")->value(), "2");

    Loaded in(
        "<IDE CompactMode=\"1\"><Icons Count=\"2\"><Icon1 W=\"24\"/><Icon0 W=\"16\"/></Icons>"
        "<More><Item W=\"1\"/><Other/><Item W=\"2\"/></More><Huge Count=\"2000000000\"><Icon0 W=\"1\"/></Huge></IDE>");
    ASSERT_TRUE(in.ok);
    // Icons is read by number, so Icon0 with 16 comes before Icon1 with 24 despite the file order.
    // More has no Count, so its Item elements are taken in file order and Other is skipped. Huge
    // claims two billion items but ends after the one that exists. Absent yields nothing.
    const struct {
        const char* section;
        const char* item;
        std::vector<int> widths;
    } cases[] = {{"Icons", "Icon", {16, 24}}, {"More", "Item", {1, 2}}, {"Huge", "Icon", {1}}, {"Absent", "Icon", {}}};
    for (const auto& c : cases) {
        CSTKPropExchangeSection section(in.px.GetSection(c.section));
        CSTKPropExchangeEnumerator* e = section->GetEnumerator(c.item);
        std::vector<int> widths;
        // GetNext changes pos, and zero ends the loop; an empty or missing list starts at zero.
        for (std::uintptr_t pos = e->GetPosition(); pos;) {
            CSTKPropExchangeSection item(e->GetNext(pos));
            int w = 0;
            PX_Int(item.get(), "W", w, 0);
            widths.push_back(w);
        }
        delete e;
        EXPECT_EQ(widths, c.widths) << c.section;
    }
}

TEST(PropExchangeXMLNodeTest, CountsBlobsAndClasses) {
    // Each byte is two letters from A for 0 upward, low half first: M is 12 and D is 3, giving
    // 0x3C. "MDA" has a letter left over and is refused.
    Loaded in("<IDE CompactMode=\"1\" Blob=\"MD\" Odd=\"MDA\" Class=\"NoSuchClass\"/>");
    ASSERT_TRUE(in.ok);
    // A missing Count reads as zero and is no error.
    EXPECT_EQ(in.px.ReadCount(), 0u);
    BYTE* p = nullptr;
    DWORD n = 0;
    ASSERT_TRUE(PX_Blob(&in.px, "Blob", p, n));
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(p[0], 0x3C);
    std::free(p);
    p = nullptr;
    EXPECT_FALSE(PX_Blob(&in.px, "Odd", p, n));
    EXPECT_EQ(p, nullptr);
    BYTE given = 0x11;
    BYTE* g = &given;
    DWORD gn = 1;
    // A missing blob leaves the caller's buffer untouched.
    EXPECT_FALSE(PX_Blob(&in.px, "Missing", g, gn));
    EXPECT_EQ(given, 0x11);
    CObject* object = nullptr;
    // A class name that cannot be found fails, and the class passed in is not used as a
    // substitute.
    EXPECT_FALSE(in.px.ExchangeObjectInstance(object, RUNTIME_CLASS(CObject)));

    Loaded noClass("<IDE CompactMode=\"1\"/>");
    CObject* made = nullptr;
    // With no class recorded, the class passed in is the one created. The caller owns the object.
    ASSERT_TRUE(noClass.px.ExchangeObjectInstance(made, RUNTIME_CLASS(LayoutThing)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(LayoutThing)));
    delete made;
    made = nullptr;
    EXPECT_FALSE(noClass.px.ExchangeObjectInstance(made, RUNTIME_CLASS(CCmdTarget)));  // not creatable

    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    BYTE bytes[2] = {0x3C, 0x00};
    BYTE* b = bytes;
    DWORD count = 2;
    PX_Blob(&out, "Blob", b, count);
    DWORD none = 0;
    // An empty blob and a zero count leave no attribute, which matches how missing ones are read.
    PX_Blob(&out, "Empty", b, none);
    out.WriteCount(0);
    EXPECT_EQ(out.GetSectionNode()->attribute("Blob")->value(), "MDAA");
    EXPECT_EQ(out.GetSectionNode()->attribute("Empty"), nullptr);
    EXPECT_EQ(out.GetSectionNode()->attribute("Count"), nullptr);
}

TEST(PropExchangeXMLNodeTest, RootRulesOfTheLayoutFile) {
    // A file whose root element has another name gives only defaults.
    Loaded other("<Other CompactMode=\"1\" Value=\"5\"/>");
    ASSERT_TRUE(other.ok);
    // Starts at neither 3 nor 5, so the check shows that the default was assigned and that the
    // foreign root's value was not read.
    int value = 1;
    EXPECT_TRUE(PX_Int(&other.px, "Value", value, 3));
    EXPECT_EQ(value, 3);
    // Compact mode comes from the file; absent, values are child elements.
    Loaded elements("<IDE><Value>8</Value></IDE>");
    ASSERT_TRUE(elements.ok);
    PX_Int(&elements.px, "Value", value, 0);
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(elements.px.GetCompactMode());

    TempFolder folder;
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    EXPECT_FALSE(px.LoadFromFile((folder.path + "/missing.xml").c_str()));
    EXPECT_FALSE(px.LoadFromFile(folder.path.c_str()));
}

TEST(PropExchangeXMLNodeTest, SavesWithOneDeclarationAndFormats) {
    TempFolder folder;
    const std::string path = folder.path + "/IDESettings.xml";
    {
        CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
        CSTKPropExchangeSection bars(px.GetSection("CommandBars"));
        int v = 2;
        PX_Int(bars.get(), "Visible", v, 0);
        CSTKPropExchangeSection inner(bars->GetSection("Bar"));
        CString title("Standard");
        PX_String(inner.get(), "Title", title, "");
        ASSERT_EQ(px.SaveToFile(path.c_str(), TRUE), S_OK);
        ASSERT_EQ(px.SaveToFile(path.c_str(), TRUE), S_OK);  // a second save keeps one declaration
    }
    // Lines end in CR LF, each level is indented by one tab, and elements without children close
    // themselves.
    EXPECT_EQ(readBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<IDE CompactMode=\"1\">\r\n"
                               "\t<CommandBars Visible=\"2\">\r\n"
                               "\t\t<Bar Title=\"Standard\"/>\r\n"
                               "\t</CommandBars>\r\n"
                               "</IDE>\r\n");
    // A loaded file that already has a declaration is not given another.
    CSTKPropExchangeXMLNode again(TRUE, nullptr, "IDE");
    ASSERT_TRUE(again.LoadFromFile(path.c_str()));
    ASSERT_EQ(again.SaveToFile(path.c_str(), FALSE), S_OK);
    const std::string text = readBytes(path);
    EXPECT_EQ(text.find("<?xml"), 0u);
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos);
    // A write that cannot happen is reported.
    EXPECT_EQ(again.SaveToFile((folder.path + "/no/such/IDESettings.xml").c_str(), TRUE), E_FAIL);
}

TEST(PropExchangeXMLNodeTest, FormatFile) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Nested elements get lines of their own, an element holding only text stays on one line so
    // that its text is unchanged, and input that is not XML comes back as it was.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {decl + "\r\n<a><b/></a>\r\n", decl + "\r\n<a>\r\n\t<b/>\r\n</a>\r\n"},
        {decl + "\r\n<a><b>text</b></a>\r\n", decl + "\r\n<a>\r\n\t<b>text</b>\r\n</a>\r\n"},
        {"ab", "ab"},
    };
    for (const auto& c : cases) {
        const std::string once = CSTKPropExchangeXMLNode::FormatText(c.in);
        EXPECT_EQ(once, c.out) << c.in;
        // Formatting its own result must change nothing, or each save would alter the file
        // further.
        EXPECT_EQ(CSTKPropExchangeXMLNode::FormatText(once), once) << c.in;
    }
    TempFolder folder;
    const std::string path = folder.path + "/f.xml";
    writeFile(path, cases[0].in);
    ASSERT_TRUE(CSTKPropExchangeXMLNode::FormatFile(path.c_str()));
    EXPECT_EQ(readBytes(path), cases[0].out);
    EXPECT_FALSE(CSTKPropExchangeXMLNode::FormatFile((folder.path + "/missing.xml").c_str()));
}

TEST(PropExchangeXMLNodeTest, EmptySectionStartsAFreshElementAndKeepsChildrenValid) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "IDE");
    CSTKPropExchangeSection a(px.GetSection("A"));
    int v = 1;
    PX_Int(a.get(), "V", v, 0);
    CSTKPropExchangeSection b(px.GetSection("B"));
    PX_Int(b.get(), "V", v, 0);
    CSTKPropExchangeSection inner(a->GetSection("Inner"));
    PX_Int(inner.get(), "V", v, 0);
    // Section a now stands for a new element, added at the end of the root. That is why B comes
    // before A below and why the old V is gone.
    a->EmptySection();
    // The section inner still points into the element just removed, so that element has to outlive
    // its removal from the tree.
    PX_Int(inner.get(), "W", v, 0);  // the detached element is still there to write into
    int w = 2;
    PX_Int(a.get(), "W", w, 0);
    XmlNode* root = px.GetSectionNode();
    EXPECT_EQ(root->childElement("*", 0)->name(), "B");
    EXPECT_EQ(root->childElement("*", 1)->name(), "A");
    EXPECT_EQ(root->childElement("*", 1)->attribute("V"), nullptr);
    EXPECT_EQ(root->childElement("*", 1)->attribute("W")->value(), "2");
}

TEST(PropExchangeXMLNodeTest, ElementModeAndInvalidNames) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "App");
    px.SetCompactMode(FALSE);
    int v = 4;
    PX_Int(&px, "Value", v, 0);
    // Spaces are not allowed in an XML name, so the call fails and, as the saved text shows, adds
    // nothing.
    EXPECT_FALSE(PX_Int(&px, "not a name", v, 0));
    // With compact mode off the value is a child element, and the root carries no CompactMode
    // attribute.
    EXPECT_EQ(px.GetDocument()->document.saveText(), "<App><Value>4</Value></App>\r\n");
}

}  // namespace
