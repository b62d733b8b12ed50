/*
 * Pins the byte format of CArchive and the way it fails on bad input, all in memory. A test writes
 * through stored(), which returns the bytes, and compares them with literal ones or passes them to
 * loaded(), which runs a reader and turns an archive exception into its cause, or -1 for none.
 * Malformed input is built by hand and goes straight to loaded(). Two small serializable classes
 * supply the objects; tests that read objects first create a Registered, so that a class named in
 * the bytes can be found.
 */
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/files/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace win;

namespace archive_test {

std::vector<BYTE> stored(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    {
        // The inner scope ends the archive before the length is taken: its destructor flushes what
        // is still buffered, and without that the file could look too short.
        CArchive ar(&file, CArchive::store);
        write(ar);
    }
    const std::size_t n = static_cast<std::size_t>(file.GetLength());
    // Detach hands the buffer to the caller, who has to free it; the length is read beforehand,
    // while the file still has its contents.
    BYTE* bytes = file.Detach();
    std::vector<BYTE> out(bytes, bytes + n);
    std::free(bytes);
    return out;
}

// Runs `read` on a loading archive over the bytes; answers the cause of
// the archive exception it threw, or -1.
int loaded(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& read) {
    // The file works directly on the parameter's storage, which outlives both the file and the
    // archive.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (CArchiveException* e) {
        // Copied out first, because Delete() ends the exception object. Exceptions of other types
        // are not caught here and fail the test.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

class TestNode : public CObject {
    DECLARE_SERIAL(TestNode)
public:
    LONG value = 0;
    // Not owned: a test that reads nodes back deletes each object itself, once.
    TestNode* link = nullptr;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << value << link;
        } else {
            ar >> value;
            ar >> link;
        }
    }
};
// Schema 3 without VERSIONABLE_SCHEMA: stored schemas 2 and 4 are both refused further down.
IMPLEMENT_SERIAL(TestNode, CObject, 3)

class TestVersioned : public CObject {
    DECLARE_SERIAL(TestVersioned)
public:
    UINT schemaSeen = 0;
    void Serialize(CArchive& ar) override {
        if (ar.IsLoading())
            schemaSeen = ar.GetObjectSchema();
    }
};
IMPLEMENT_SERIAL(TestVersioned, CObject, VERSIONABLE_SCHEMA | 2)

struct Registered {
    // Runs in several tests and nothing removes the classes afterwards, so add() meets the same
    // class repeatedly.
    Registered() {
        RuntimeClassModule::application().add(RUNTIME_CLASS(TestNode));
        RuntimeClassModule::application().add(RUNTIME_CLASS(TestVersioned));
    }
};

}  // namespace archive_test

using namespace archive_test;

// A count below 0xFFFF takes two bytes. 0xFFFF is the mark for a longer form, so the value 0xFFFF
// itself already needs the 32-bit one. 70000 is 0x11170, stored low byte first as 70 11 01 00.
TEST(CArchive, CountsHaveTheirPinnedBytes) {
    struct Case {
        std::uint64_t count;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {5, {0x05, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        const auto bytes = stored([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, c.bytes) << c.count;
        std::uint64_t back = 0;
        EXPECT_EQ(loaded(bytes, [&](CArchive& ar) { back = ar.ReadCount(); }), -1);
        EXPECT_EQ(back, c.count);
    }
}

TEST(CArchive, StringsRoundTripWithTheirLengthPrefixes) {
    const CString empty, longText(CString('x', 300));
    const auto bytes = stored([&](CArchive& ar) { ar << longText << empty; });
    // 300 does not fit the one-byte length, so 0xFF leads to a 16-bit one: 0x012C, stored as 2C
    // 01. The empty string is a single zero byte.
    ASSERT_EQ(bytes.size(), 3u + 300u + 1u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x2C);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes.back(), 0x00);
    // Filled beforehand to show that reading replaces the old text, even with an empty string.
    CString a("junk"), b("junk");
    EXPECT_EQ(loaded(bytes, [&](CArchive& ar) { ar >> a >> b; }), -1);
    EXPECT_EQ(a, longText);
    EXPECT_EQ(b, empty);
}

TEST(CArchive, WideStringsReadBackAsUtf8) {
    const CString text("Grüße, 世界");
    const auto bytes = stored([&](CArchive& ar) { ar.WriteWideString(text); });
    ASSERT_GE(bytes.size(), 4u);
    // The first three bytes mark a wide string and the fourth is its length in UTF-16 units: 9
    // here, though the same text takes 15 bytes in UTF-8.
    EXPECT_EQ((std::vector<BYTE>(bytes.begin(), bytes.begin() + 4)), (std::vector<BYTE>{0xFF, 0xFE, 0xFF, 9}));
    CString back;
    EXPECT_EQ(loaded(bytes, [&](CArchive& ar) { ar >> back; }), -1);
    EXPECT_EQ(back, text);
}

TEST(CArchive, WritesAClassOnceAndRepeatedObjectsAsReferences) {
    Registered registered;
    TestNode first, second;
    first.value = 11;
    second.value = 22;
    second.link = &first;  // the same object a second time
    const auto bytes = stored([&](CArchive& ar) { ar << &first << &second; });
    // Classes and objects share one numbering from 1 in order of appearance, with 0 for null. A
    // set high bit marks a class, so 0x8001 is class 1 and 0x0002 is object 2.
    const std::vector<BYTE> expected = {
        0xFF, 0xFF, 0x03, 0x00, 0x08, 0x00, 'T', 'e', 's', 't', 'N', 'o', 'd', 'e',  // new class, index 1
        0x0B, 0x00, 0x00, 0x00,                                                      // first.value (first is index 2)
        0x00, 0x00,                                                                  // first.link: null
        0x01, 0x80,                                                                  // second: class 1 again
        0x16, 0x00, 0x00, 0x00,                                                      // second.value (second is index 3)
        0x02, 0x00,                                                                  // second.link: object 2
    };
    EXPECT_EQ(bytes, expected);

    CObject* a = nullptr;
    CObject* b = nullptr;
    EXPECT_EQ(loaded(bytes, [&](CArchive& ar) { ar >> a >> b; }), -1);
    auto* readFirst = dynamic_cast<TestNode*>(a);
    auto* readSecond = dynamic_cast<TestNode*>(b);
    ASSERT_TRUE(readFirst && readSecond);
    EXPECT_EQ(readFirst->value, 11);
    EXPECT_EQ(readSecond->value, 22);
    EXPECT_EQ(readSecond->link, readFirst) << "the repeated object is one object again";
    // These two deletes free everything: the second node's link is a itself, and deleting it too
    // would free it twice.
    delete a;
    delete b;
}

TEST(CArchive, RefusesNewerSchemasUnknownClassesAndBadReferences) {
    Registered registered;
    // Builds a new-class tag, the schema, the name's length and the name. The six zero bytes are a
    // whole TestNode body, a 4-byte value and a 2-byte null link, so a refusal comes from the
    // header and not from missing data. The name must be shorter than 256 characters, as only the
    // low length byte is filled.
    auto withSchema = [](WORD schema, const char* name) {
        std::vector<BYTE> bytes = {0xFF, 0xFF, BYTE(schema), BYTE(schema >> 8), BYTE(std::strlen(name)), 0};
        bytes.insert(bytes.end(), name, name + std::strlen(name));
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
        return bytes;
    };
    auto readObject = [](CArchive& ar) { delete ar.ReadObject(nullptr); };
    EXPECT_EQ(loaded(withSchema(3, "TestNode"), readObject), -1);
    EXPECT_EQ(loaded(withSchema(4, "TestNode"), readObject), CArchiveException::badSchema);
    EXPECT_EQ(loaded(withSchema(2, "TestNode"), readObject), CArchiveException::badSchema);
    EXPECT_EQ(loaded(withSchema(1, "TestNoSuch"), readObject), CArchiveException::badClass);
    // In a fresh archive nothing is numbered yet, so neither object 5 nor class 1 exists.
    EXPECT_EQ(loaded({0x05, 0x00}, readObject), CArchiveException::badIndex);
    EXPECT_EQ(loaded({0x01, 0x80}, readObject), CArchiveException::badIndex);
    // A class that is not the one asked for.
    EXPECT_EQ(loaded(withSchema(3, "TestNode"), [](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(TestVersioned)); }),
              CArchiveException::badClass);

    // A versionable class reads its older schemas and learns which one.
    UINT seen = 0;
    EXPECT_EQ(loaded(withSchema(1, "TestVersioned"),
                     [&](CArchive& ar) {
                         CObject* o = ar.ReadObject(nullptr);
                         seen = static_cast<TestVersioned*>(o)->schemaSeen;
                         delete o;
                     }),
              -1);
    EXPECT_EQ(seen, 1u);
    // Versionable covers older schemas only; 3 is newer than the class's 2.
    EXPECT_EQ(loaded(withSchema(3, "TestVersioned"), readObject), CArchiveException::badSchema);
}

TEST(CArchive, TruncatedDataEndsWithEndOfFileNeverBeyond) {
    Registered registered;
    TestNode node;
    node.value = 7;
    const auto whole = stored([&](CArchive& ar) { ar << &node << CString("abc"); });
    // Tries every proper prefix, the empty one included. The whole is 24 bytes: 14 of class
    // header, 6 of node and 4 of string. From cut 20 on the object loads and the string is what
    // runs out.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<BYTE> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_EQ(loaded(part,
                         [](CArchive& ar) {
                             delete ar.ReadObject(nullptr);
                             CString s;
                             ar >> s;
                         }),
                  CArchiveException::endOfFile)
            << "cut at " << cut;
    }
}

TEST(CArchive, HostileLengthsFailBeforeAllocating) {
    // A string claiming 4 GB - 2 bytes and a count of 2^40 elements, each
    // followed by almost nothing.
    EXPECT_EQ(loaded({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a'},
                     [](CArchive& ar) {
                         CString s;
                         ar >> s;
                     }),
              CArchiveException::endOfFile);
    // After the wide mark, the length escapes from 8 to 16 to 32 bits and claims 0x010000FF units,
    // with one byte left to read.
    EXPECT_EQ(loaded({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00},
                     [](CArchive& ar) {
                         CString s;
                         ar >> s;
                     }),
              CArchiveException::endOfFile);
    // Two escapes, 0xFFFF and 0xFFFFFFFF, lead to the 64-bit form, which holds 2^32 here. Reading
    // a count checks nothing about the data behind it; RequireBytes compares it with what is left.
    EXPECT_EQ(loaded({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 'x'},
                     [](CArchive& ar) { ar.RequireBytes(ar.ReadCount()); }),
              CArchiveException::endOfFile);
}

TEST(CArchive, WritingToALoadingArchiveIsReadOnly) {
    // Two bytes are there to read, so the failure comes from the archive's direction and not from
    // an empty file.
    EXPECT_EQ(loaded({1, 2}, [](CArchive& ar) { ar << static_cast<BYTE>(1); }), CArchiveException::readOnly);
}

TEST(CArchive, LargeMapIndexesTakeTheLongForm) {
    Registered registered;
    // Sized once, so the nodes' addresses, by which the archive recognises a repeated object, do
    // not move.
    std::vector<TestNode> nodes(0x8000);
    const auto bytes = stored([&](CArchive& ar) {
        for (TestNode& n : nodes)
            ar << &n;
        ar << &nodes.back();
    });
    // The last node is map index 0x8001 (the class is 1): its reference is
    // 0x7FFF followed by the 32-bit index.
    const std::vector<BYTE> tail(bytes.end() - 6, bytes.end());
    // An index from 0x7FFF up does not fit the short form, because 0x8000 is the class bit and
    // 0x7FFF the mark for the long form.
    EXPECT_EQ(tail, (std::vector<BYTE>{0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00}));
    std::vector<CObject*> read;
    EXPECT_EQ(loaded(bytes,
                     [&](CArchive& ar) {
                         // One read more than there are nodes: the last one takes the repeated
                         // reference.
                         for (std::size_t i = 0; i <= nodes.size(); ++i)
                             read.push_back(ar.ReadObject(RUNTIME_CLASS(TestNode)));
                     }),
              -1);
    ASSERT_EQ(read.size(), nodes.size() + 1);
    EXPECT_EQ(read.back(), read[read.size() - 2]);
    // The last two entries are the same object, so one is dropped before the deletes.
    read.pop_back();
    for (CObject* o : read)
        delete o;
}

TEST(CArchive, MappedObjectsAreReferencedLikeWrittenOnes) {
    Registered registered;
    TestNode node;
    const auto bytes = stored([&](CArchive& ar) {
        // The class takes index 1 and MapObject gives the node index 2 without writing its
        // contents, so the node is then stored as a bare reference, 02 00.
        ar.WriteClass(RUNTIME_CLASS(TestNode));
        ar.MapObject(&node);
        ar << &node;
    });
    EXPECT_EQ((std::vector<BYTE>(bytes.end() - 2, bytes.end())), (std::vector<BYTE>{0x02, 0x00}));
    TestNode mine;
    CObject* back = nullptr;
    UINT schema = 0;
    EXPECT_EQ(loaded(bytes,
                     [&](CArchive& ar) {
                         // Loading has to repeat the calls in the order of storing: index 2 then
                         // names mine, and ReadObject returns it without creating an object, so
                         // nothing is deleted here.
                         ar.ReadClass(RUNTIME_CLASS(TestNode), &schema);
                         ar.MapObject(&mine);
                         back = ar.ReadObject(RUNTIME_CLASS(TestNode));
                     }),
              -1);
    EXPECT_EQ(schema, 3u);
    EXPECT_EQ(back, &mine);
}
