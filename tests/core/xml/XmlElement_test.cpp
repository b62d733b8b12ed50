/*
 * Checks how XML name/value pairs convert, print and compare what they hold, and how element trees
 * keep, drop and free their children. The pair tests store a text or a typed value, read it
 * through the typed getValue overloads and judge the outcome by the verdict, the kind left behind
 * and the text printed through a TextXmlWriter. The tree tests build elements by hand or parse
 * them from a string, change them, then walk getFirstChild and getNextSibling to see what remains
 * and in which order. The last ones look at memory: the arena blocks a parsed document holds, and
 * the stack used to free a very deep tree.
 */
#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/StringConverter.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"

#include "core/RealTexts.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace xml_element_test {

using namespace VNT;

namespace {

// The tag plays no part in what these checks look at, so the pairs and the plain elements share
// this one.
const Name& tag() { return Name::declare("value"); }

// Each call makes its own writer, so numbering of references starts over every time. A test that
// follows the numbers across pairs has to keep one writer itself.
std::string text(const XmlNameValuePair& pair) {
    std::ostringstream out;
    TextXmlWriter writer(out);
    return pair.toString(writer);
}

TEST(XmlNameValuePair, TypedReadsOfText) {
    // Each read of a text either converts it for good or leaves it alone.
    enum Target { Int, Unsigned, Bool, Float, Double, Reference, NameTarget, Content };
    // The last column is printed from the kind the pair has after the read, so a converted row
    // shows the normal form and not the input: "+3" comes out as 3, "inf" as INF, and an empty
    // text read as a reference as null. A refused row must print its input unchanged, as " 12"
    // does with its leading space.
    const struct {
        const char* text;
        Target target;
        bool reads;
        XmlNameValuePair::Kind kindAfter;
        const char* textAfter;
    } rows[] = {
        {"12", Int, true, XmlNameValuePair::INT, "12"},
        {"-7", Int, true, XmlNameValuePair::INT, "-7"},
        {"+3", Int, true, XmlNameValuePair::INT, "3"},
        {"", Int, false, XmlNameValuePair::TEXT, ""},
        {" 12", Int, false, XmlNameValuePair::TEXT, " 12"},
        {"12x", Int, false, XmlNameValuePair::TEXT, "12x"},
        {"4294967295", Unsigned, true, XmlNameValuePair::UNSIGNED_INT, "4294967295"},
        {"", Unsigned, false, XmlNameValuePair::TEXT, ""},
        {"1", Bool, false, XmlNameValuePair::TEXT, "1"},
        {"True", Bool, true, XmlNameValuePair::BOOL, "true"},
        {"FALSE", Bool, true, XmlNameValuePair::BOOL, "false"},
        {"tRue", Bool, false, XmlNameValuePair::TEXT, "tRue"},
        {"0.600000024", Float, true, XmlNameValuePair::FLOAT, "0.600000024"},
        {"INF", Float, true, XmlNameValuePair::FLOAT, "INF"},
        {"-INF", Float, true, XmlNameValuePair::FLOAT, "-INF"},
        {"NAN", Float, true, XmlNameValuePair::FLOAT, "NAN"},
        {"inf", Float, true, XmlNameValuePair::FLOAT, "INF"},
        {"-Inf", Float, true, XmlNameValuePair::FLOAT, "-INF"},
        {"nan", Float, true, XmlNameValuePair::FLOAT, "NAN"},
        {"infinity", Float, false, XmlNameValuePair::TEXT, "infinity"},
        {"0.1", Double, true, XmlNameValuePair::DOUBLE, "0.10000000000000000555"},
        {"null", Reference, true, XmlNameValuePair::REFERENCE, "null"},
        {"", Reference, true, XmlNameValuePair::REFERENCE, "null"},
        {"VNT3", Reference, false, XmlNameValuePair::TEXT, "VNT3"},
        {"SomeNewName", NameTarget, true, XmlNameValuePair::NAME, "SomeNewName"},
        {"vntasset://a.png", Content, true, XmlNameValuePair::CONTENT, "vntasset://a.png"},
    };
    for (const auto& row : rows) {
        XmlNameValuePair pair(tag());
        pair.setValue(row.text);
        bool read = false;
        switch (row.target) {
        case Int: {
            // 99 appears in no row, so finding it again after a refused read shows that the read
            // did not write to its argument.
            int v = 99;
            read = pair.getValue(v);
            if (!read) {
                EXPECT_EQ(99, v) << row.text;
            }
            break;
        }
        case Unsigned: {
            unsigned v;
            read = pair.getValue(v);
            break;
        }
        case Bool: {
            bool v;
            read = pair.getValue(v);
            break;
        }
        case Float: {
            float v;
            read = pair.getValue(v);
            break;
        }
        case Double: {
            double v;
            read = pair.getValue(v);
            break;
        }
        case Reference: {
            // Holds for all three rows: "null" and the empty text read as an empty pointer, and
            // the refused "VNT3" leaves the pointer as it was.
            std::shared_ptr<Instance> v;
            read = pair.getValue(v);
            EXPECT_FALSE(v) << row.text;
            break;
        }
        case NameTarget: {
            const Name* v = nullptr;
            read = pair.getValue(v);
            // The comparison is by address: the read must yield the very object the name table
            // holds for this text. The lookup comes after the read, so a name the read has just
            // introduced is found.
            if (read) {
                EXPECT_EQ(&Name::lookup(row.text), v) << row.text;
            }
            break;
        }
        case Content: {
            ContentId v;
            read = pair.getValue(v);
            // The text carries only the id, so the MIME type has to stay the null name.
            EXPECT_EQ(row.text, v.toString());
            EXPECT_TRUE(v.getMimeType().isNull());
            break;
        }
        }
        EXPECT_EQ(row.reads, read) << row.text;
        EXPECT_EQ(row.kindAfter, pair.getKind()) << row.text;
        EXPECT_EQ(row.textAfter, text(pair)) << row.text;
    }
}

// Reals and bools read from text take the common texts a shorter way: the
// value and the verdict must be the converter's for every text, the edge
// cases of the number rule and random texts of every precision alike.
TEST(XmlNameValuePair, FloatAndBoolReadsAgreeWithTheConverter) {
    std::vector<std::string> texts = {
        "0", "-0", "+0", "00012", "1", "-1", "1.", ".5", "-.5", "-", "1e5", "1E5", "1e+5", "1e-5", "1e", "0x10", "inf",
        "-inf", "nan", "INF", "-INF", "NAN", "-nan", "1e39", "-1e39", "3.4028235e38", "3.40282357e38", "1.17549435e-38",
        "1.4e-45", "7e-46", "1e-46", "1e-400", "-8.74227766e-08", "1.29999995", " 1", "1 ", "", "1..2", "1.5f", "--1",
        "-+1", "9e", "0.600000024", "4.37113883e-08", "-0.0",
        // Halfway between two floats (ties go to the even one), mantissas
        // at and past 2^53, powers of ten at the ends of the exact ones.
        "16777217", "-16777217", "16777219", "33554434", "33554435", "1.00000006", "1.00000018",
        "0.000000059604644775390625", "9007199254740992", "9007199254740993", "1e22", "1e23", "1e-22", "1.5e-23",
        "1234567890123456789", "12345678901234567890", "0.00000000000000000000000001", "1.e5", "1e+0022", "1e00001",
        "2.50000000e-1"};
    // A fixed seed gives the same texts on every run, so a failing one can be reproduced.
    std::mt19937 random(20261213);
    // The second argument cycles from 1 to 12: i = 0 gives 1, i = 11 gives 12, and i = 12 starts
    // again at 1.
    for (int i = 0; i < 20000; ++i)
        texts.push_back(test::floatText(random(), 1 + i % 12));
    for (const std::string& t : texts) {
        // Both start from the same value, and the converter's result serves as the reference for
        // the pair's.
        float expected = 7.0f, got = 7.0f;
        const bool converts = StringConverter<float>::convertToValue(t, expected);
        XmlNameValuePair pair(tag());
        pair.setValue(t);
        EXPECT_EQ(converts, pair.getValue(got)) << t;
        // The bits are compared because == would hide a lost sign on zero (0 equals -0) and would
        // fail for NaN, which equals nothing. They are compared only when the text converts, so
        // what a refused read leaves in the float is not fixed here.
        std::uint32_t a, b;
        std::memcpy(&a, &expected, sizeof a);
        std::memcpy(&b, &got, sizeof b);
        if (converts) {
            EXPECT_EQ(a, b) << t;
        }
    }
    for (const char* t : {"true", "false", "True", "FALSE", "tRue", "true ", "1", "", "truex", "fals"}) {
        bool expected = false, got = false;
        const bool converts = StringConverter<bool>::convertToValue(t, expected);
        XmlNameValuePair pair(tag());
        pair.setValue(t);
        EXPECT_EQ(converts, pair.getValue(got)) << t;
        // Unlike the floats, this is checked for refused texts too: both flags start false and
        // must end equal whatever the verdict.
        EXPECT_EQ(expected, got) << t;
    }
}

// A successful typed read changes the pair itself: the text becomes an INT, so getString refuses
// it afterwards, while toString still prints 12. Code that needs the raw text must take it before
// any typed read.
TEST(XmlNameValuePair, ReadAsIntNoLongerAText) {
    XmlNameValuePair pair(tag());
    pair.setValue("12");
    int v = 0;
    ASSERT_TRUE(pair.getValue(v));
    EXPECT_EQ(12, v);
    std::string s;
    EXPECT_FALSE(pair.getString(s));
    EXPECT_EQ("12", text(pair));
    // An int is no bool and no float.
    bool b;
    float f;
    EXPECT_FALSE(pair.getValue(b));
    EXPECT_FALSE(pair.getValue(f));
}

// Reading a FLOAT as double succeeds and turns the pair into a DOUBLE. From then on a float read
// is refused and leaves its argument at 5, so the order of the reads matters.
TEST(XmlNameValuePair, FloatWidensToDoubleButNotBack) {
    XmlNameValuePair pair(tag());
    pair.setValue(0.1f);
    double d = 0;
    ASSERT_TRUE(pair.getValue(d));
    // The expected value is the widened float, about 0.10000000149, and not the double 0.1, which
    // differs from it.
    EXPECT_EQ(static_cast<double>(0.1f), d);
    EXPECT_EQ(XmlNameValuePair::DOUBLE, pair.getKind());
    float f = 5;
    EXPECT_FALSE(pair.getValue(f));
    EXPECT_EQ(5, f);
}

// One pair is assigned again and again, so each step also shows that a new value replaces both the
// kind and the content of the last one.
TEST(XmlNameValuePair, TextsOfEachKind) {
    XmlNameValuePair pair(tag());
    EXPECT_EQ("", text(pair));
    pair.setValue(Name::declare("nil"));
    EXPECT_EQ("nil", text(pair));
    pair.setValue(true);
    EXPECT_EQ("true", text(pair));
    pair.setValue(-5);
    EXPECT_EQ("-5", text(pair));
    // This value is above the largest int; kept as a signed 32-bit number it would print as
    // -16777216.
    pair.setValue(4278190080u);
    EXPECT_EQ("4278190080", text(pair));
    pair.setValue(1.2f);
    // Nine significant digits are enough to tell any two floats apart, which is why 1.2f prints as
    // 1.20000005.
    EXPECT_EQ("1.20000005", text(pair));
    pair.setValue(-std::numeric_limits<float>::infinity());
    EXPECT_EQ("-INF", text(pair));
    pair.setValue(0.5);
    EXPECT_EQ("0.5", text(pair));
    pair.setValue(std::nan(""));
    EXPECT_EQ("NAN", text(pair));
    // Only the id is printed; the MIME type does not show in the text.
    pair.setValue(ContentId("abc", Name::declare("image/png")));
    EXPECT_EQ("abc", text(pair));
    pair.setValue(std::shared_ptr<Instance>());
    EXPECT_EQ("null", text(pair));
    pair.clearValue();
    EXPECT_EQ(XmlNameValuePair::NONE, pair.getKind());
}

// A number is given when the writer first meets an instance, not when the instance is made: b is
// printed first and gets VNT0, a gets VNT1, and b keeps VNT0 when printed again. Printing
// therefore changes the writer's state, and the order of the toString calls is part of the check.
TEST(XmlNameValuePair, ReferencesAreNumberedByTheWriter) {
    auto a = Creatable<Instance>::createInstance<Instance>();
    auto b = Creatable<Instance>::createInstance<Instance>();
    XmlNameValuePair pa(tag()), pb(tag());
    pa.setValue(a);
    pb.setValue(b);
    std::ostringstream out;
    TextXmlWriter writer(out);
    EXPECT_EQ("VNT0", pb.toString(writer));
    EXPECT_EQ("VNT1", pa.toString(writer));
    EXPECT_EQ("VNT0", pb.toString(writer));
    // A fresh writer starts again from 0.
    TextXmlWriter other(out);
    EXPECT_EQ("VNT0", pa.toString(other));
}

// A pair matches a name when it holds that name or a text with the same spelling. A pair holding
// an int does not match.
TEST(XmlNameValuePair, EqualsNameOrItsText) {
    const Name& nil = Name::declare("nil");
    XmlNameValuePair pair(tag());
    pair.setValue(nil);
    EXPECT_TRUE(pair.equals(nil));
    EXPECT_FALSE(pair.equals(Name::declare("null")));
    pair.setValue("nil");
    EXPECT_TRUE(pair.equals(nil));
    pair.setValue(3);
    EXPECT_FALSE(pair.equals(nil));
}

TEST(XmlElement, ChildrenAndAttributesKeepTheirOrder) {
    const Name& item = Name::declare("Item");
    const Name& other = Name::declare("Other");
    const Name& attr = Name::declare("name");
    XmlElement root(Name::declare("vantor"));
    // An Other stands between the first two Items, so the search for the next sibling with the
    // same tag has to step over it.
    XmlElement* first = root.addChild(item);
    root.addChild(other);
    XmlElement* second = root.addChild(item);
    XmlElement* third = root.addChild(std::make_unique<XmlElement>(item, "built"));
    EXPECT_EQ(first, root.findFirstChildByTag(item));
    EXPECT_EQ(second, root.nextSiblingWithSameTag(first));
    EXPECT_EQ(third, root.nextSiblingWithSameTag(second));
    EXPECT_EQ(nullptr, root.nextSiblingWithSameTag(third));
    EXPECT_EQ(nullptr, root.findFirstChildByTag(Name::getNullName()));

    // Two attributes may carry the same name; the search returns the one added first.
    XmlAttribute* a1 = first->addAttribute(attr, "one");
    first->addAttribute(attr, "two");
    EXPECT_EQ(a1, first->findAttribute(attr));
    EXPECT_EQ(nullptr, first->findAttribute(item));
}

// Removal keeps the order of the others, in parsed trees (whose nodes live
// in the document's arena) and in built ones alike, whichever children go.
TEST(XmlElement, RemoveChildrenIfKeepsTheOthersInOrder) {
    // Each letter names a child to remove. The sets cover no child, the head, the tail,
    // neighbours, separated ones and all five, where the links to the first and last child need
    // different updates.
    const std::vector<std::string> patterns = {"", "a", "b", "e", "ab", "ae", "ace", "abcde", "bd"};
    for (bool parsed : {false, true}) {
        for (const std::string& doomedOnes : patterns) {
            std::unique_ptr<XmlElement> root;
            if (parsed) {
                std::istringstream in(
                    "<vantor><Item>a</Item><Item>b</Item><Item>c</Item><Item>d</Item><Item>e</Item></vantor>");
                root = TextXmlParser(in.rdbuf()).parse();
            } else {
                root = std::make_unique<XmlElement>(Name::declare("vantor"));
                for (const char* t : {"a", "b", "c", "d", "e"})
                    root->addChild(std::make_unique<XmlElement>(Name::declare("Item"), t));
            }
            std::string asked;
            // The predicate also records what it is asked about, so the check below shows that it
            // is called exactly once per child, in order, for the removed ones as well.
            root->removeChildrenIf([&](const XmlElement& child) {
                std::string t;
                child.value.getString(t);
                asked += t;
                return doomedOnes.find(t) != std::string::npos;
            });
            EXPECT_EQ(asked, "abcde");
            std::string left;
            for (XmlElement* c = root->getFirstChild(); c; c = c->getNextSibling()) {
                std::string t;
                c->value.getString(t);
                left += t;
            }
            std::string expected;
            for (char c : std::string("abcde"))
                if (doomedOnes.find(c) == std::string::npos)
                    expected += c;
            EXPECT_EQ(left, expected) << doomedOnes << (parsed ? " parsed" : " built");
            // Appending after a removal goes after the last one kept.
            XmlElement* added = root->addChild(Name::declare("Other"));
            XmlElement* last = root->getFirstChild();
            // Starting at 1 is right even when all five were removed, since Other has just been
            // added and is then the first child. With "ace" removed, b, d and Other make 3.
            std::size_t count = 1;
            for (; last->getNextSibling(); last = last->getNextSibling())
                ++count;
            EXPECT_EQ(last, added);
            EXPECT_EQ(count, expected.size() + 1);
        }
    }
}

// The attribute counts by its bool reading: "True" makes the element nil, while "1" and the empty
// text do not. An element without the attribute is not nil.
TEST(XmlElement, XsiNil) {
    const Name& nil = Name::declare("xsi:nil");
    const struct {
        const char* value;
        bool isNil;
    } rows[] = {{"true", true}, {"True", true}, {"false", false}, {"1", false}, {"", false}};
    for (const auto& row : rows) {
        XmlElement e(tag());
        e.addAttribute(nil, row.value);
        EXPECT_EQ(row.isNil, e.isXsiNil()) << row.value;
    }
    XmlElement plain(tag());
    EXPECT_FALSE(plain.isXsiNil());
}

// Runs `work` on a thread whose stack is only `bytes` long, so that a
// recursion as deep as the data overflows it in every build type.
void runOnSmallStack(std::size_t bytes, void (*work)(void*), void* argument) {
    // A pthread entry takes a single pointer, so the function and its argument travel together in
    // this struct. It lives in this frame, which must outlast the thread.
    struct Call {
        void (*work)(void*);
        void* argument;
    } call{work, argument};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(
                     &thread, &attributes,
                     [](void* c) -> void* {
                         static_cast<Call*>(c)->work(static_cast<Call*>(c)->argument);
                         return nullptr;
                     },
                     &call));
    pthread_attr_destroy(&attributes);
    // Waiting here keeps the struct alive while the thread uses it, and lets the caller read what
    // the work wrote to its argument.
    pthread_join(thread, nullptr);
}

// A loader gives back the items it has read: they leave the tree (with
// their subtrees), the other children keep their order, and the document's
// memory shrinks block by block. A tree that was not parsed keeps all.
TEST(XmlElement, ReadItemsGoBackToTheDocumentsMemory) {
    Name::declare("Item");
    Name::declare("Properties");
    Name::declare("class");
    std::string text = "<r><Properties>p</Properties>";
    const int items = 3000;
    // Each item contains another Item, so a release has to take a whole subtree. The value after
    // item 0 puts a child that is no Item among those to be released.
    for (int i = 0; i < items; ++i) {
        text += "<Item class=\"c\"><Properties><value>" + std::to_string(i) +
                "</value></Properties>"
                "<Item class=\"c\"><value>inner</value></Item></Item>";
        if (i == 0)
            text += "<value>between</value>";
    }
    text += "</r>";
    std::istringstream in(text);
    std::unique_ptr<XmlElement> root = TextXmlParser(in.rdbuf()).parse();
    const std::size_t blocks = root->arenaBlocksHeld();
    // Without a good number of blocks at the start, the small count after the release would prove
    // nothing.
    ASSERT_GT(blocks, 10u);
    const Name& item = Name::lookup("Item");
    XmlElement* last = root->findFirstChildByTag(item);
    // Only direct children of the root are visited, so this ends at item 2999 and not at an inner
    // Item.
    for (XmlElement* next = last; next; next = root->nextSiblingWithSameTag(next))
        last = next;
    root->releaseItemsBefore(*root, last);
    // Blocks with a kept node stay: the first, the last item's, the one in use.
    EXPECT_LE(root->arenaBlocksHeld(), 3u);
    int kept = 0, itemsLeft = 0;
    std::string order;
    for (XmlElement* c = root->getFirstChild(); c; c = c->getNextSibling()) {
        if (&c->getTag() == &item) {
            ++itemsLeft;
            EXPECT_EQ(last, c);
            std::string inner;
            // Reads 2999 from inside the kept item, which shows that its subtree was not given
            // back with its neighbours.
            c->findFirstChildByTag(Name::lookup("Properties"))->getFirstChild()->value.getString(inner);
            EXPECT_EQ(std::to_string(items - 1), inner);
        } else {
            ++kept;
        }
    }
    EXPECT_EQ(1, itemsLeft);
    EXPECT_EQ(2, kept);
    std::string between;
    // With item 0 gone, the value follows Properties directly.
    root->getFirstChild()->getNextSibling()->value.getString(between);
    EXPECT_EQ("between", between);
    // Releasing up to the end empties the rest of the items too.
    root->releaseItemsBefore(*root, nullptr);
    EXPECT_EQ(nullptr, root->findFirstChildByTag(item));

    auto built = std::make_unique<XmlElement>(tag());
    built->addChild(item);
    XmlElement* second = built->addChild(item);
    built->releaseItemsBefore(*built, second);
    EXPECT_EQ(&item, &built->getFirstChild()->getTag());
    EXPECT_EQ(second, built->getFirstChild()->getNextSibling());
}

TEST(XmlElement, DeepTreeIsFreedWithoutRecursion) {
    auto root = std::make_unique<XmlElement>(tag());
    XmlElement* e = root.get();
    const int depth = 200000;
    // Each new element becomes the parent of the next, giving a single chain 200,000 levels deep.
    for (int i = 0; i < depth; ++i)
        e = e->addChild(tag());
    int levels = 0;
    for (const XmlElement* walk = root.get(); walk->getFirstChild(); walk = walk->getFirstChild())
        ++levels;
    ASSERT_EQ(depth, levels);

    // 200,000 nested destructor frames need megabytes of stack; freeing
    // without recursion fits in 256 KB (with room for the sanitizers).
    struct Freeing {
        // The struct owns the tree, so the reset inside the thread runs the destructors on the
        // small stack. The flag is set only once that reset has returned.
        std::unique_ptr<XmlElement> root;
        bool done = false;
    } freeing{std::move(root)};
    runOnSmallStack(
        256 * 1024,
        [](void* f) {
            static_cast<Freeing*>(f)->root.reset();
            static_cast<Freeing*>(f)->done = true;
        },
        &freeing);
    EXPECT_TRUE(freeing.done);
    EXPECT_EQ(nullptr, freeing.root);
}

}  // namespace

}  // namespace xml_element_test
