/*
 * Round-trips values through the binary archive form of the property exchange and pins the exact
 * bytes where the layout matters. Each test builds a byte vector with store, or writes one by
 * hand, and passes it to load, whose callback must ask for the values in the order they were
 * written, because the stream holds no names to search by. Hand-made streams cover what store does
 * not produce here: data without a schema signature, lengths larger than the data, and objects
 * that are cut short.
 */
#include "toolkit/common/persist/PropExchangeArchive.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace win;
using namespace VNT;

// Saves its one value as a four-byte LONG, so the stored size does not depend on the width of int.
// The class sits outside the unnamed namespace and is found again by its runtime class when an
// object is loaded.
class PersistedThing : public CObject {
    DECLARE_SERIAL(PersistedThing)
public:
    int value = 0;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << LONG(value);
        else {
            LONG v = 0;
            ar >> v;
            value = v;
        }
    }
};
// The schema number 3 given here is what GetSchema answers after an instance has been loaded, so
// the two must change together.
IMPLEMENT_SERIAL(PersistedThing, CObject, 3)

namespace {

using Bytes = std::vector<BYTE>;

Bytes store(const std::function<void(CSTKPropExchange&)>& exchange) { return archivetest::store(exchange); }

// Takes the bytes by value, so a caller can load the same vector several times and start at its
// first byte each time.
void load(Bytes bytes, const std::function<void(CSTKPropExchange&)>& exchange) {
    archivetest::load(std::move(bytes), exchange);
}

TEST(PropExchangeArchiveTest, WritesEveryValueInOrderAndReadsItBack) {
    RECT rect{1, -2, 3, 4};
    SIZE size{7, -8};
    const Bytes bytes = store([&](CSTKPropExchange& px) {
        short s = -1;
        int i = 5;  // equal to its default: still written
        BOOL b = TRUE;
        BYTE by = 200;
        CString text("h\xC3\xA9llo");
        double d = 2.5;
        PX_Short(&px, "S", s, 0);
        PX_Int(&px, "I", i, 5);
        PX_Bool(&px, "B", b, FALSE);
        PX_Byte(&px, "Y", by, 0);
        PX_String(&px, "T", text, "");
        PX_Double(&px, "D", d);
        PX_Rect(&px, "R", rect, RECT{});
        PX_Size(&px, "Z", size, SIZE{});
        std::uint64_t big = 0x123456789ABCDEF0ull;
        PX_UInt64(&px, "U", big, 0);
    });
    ASSERT_GE(bytes.size(), 8u);
    // The short -1 gives FF FF, the int 5 gives 05 00 00 00, and 01 00 begins the BOOL. The names
    // "S", "I" and "B" leave no trace, and a value equal to its default still takes its place,
    // otherwise later reads would shift.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0xFF, 0xFF, 5, 0, 0, 0, 1, 0}));
    load(bytes, [&](CSTKPropExchange& px) {
        short s = 0;
        int i = 0;
        BOOL b = FALSE;
        BYTE by = 0;
        CString text;
        double d = 0;
        RECT r{};
        SIZE z{};
        std::uint64_t big = 0;
        EXPECT_TRUE(PX_Short(&px, "S", s, 0));
        PX_Int(&px, "I", i, 0);
        PX_Bool(&px, "B", b, FALSE);
        PX_Byte(&px, "Y", by, 0);
        PX_String(&px, "T", text, "");
        PX_Double(&px, "D", d);
        PX_Rect(&px, "R", r, RECT{});
        PX_Size(&px, "Z", z, SIZE{});
        PX_UInt64(&px, "U", big, 0);
        EXPECT_EQ(s, -1);
        EXPECT_EQ(i, 5);
        EXPECT_EQ(b, TRUE);
        EXPECT_EQ(by, 200);
        EXPECT_STREQ(text, "h\xC3\xA9llo");
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(std::memcmp(&r, &rect, sizeof r), 0);
        EXPECT_EQ(z.cx, 7);
        EXPECT_EQ(z.cy, -8);
        EXPECT_EQ(big, 0x123456789ABCDEF0ull);
    });
}

TEST(PropExchangeArchiveTest, SchemaSignatureAndStreamsWithoutIt) {
    const Bytes withSignature = store([](CSTKPropExchange& px) {
        px.SetSchema(24);
        px.ExchangeSchema();
    });
    // The signature 0x0FF0ADBF comes low byte first, followed by the schema 24 as four bytes.
    EXPECT_EQ(withSignature, (Bytes{0xBF, 0xAD, 0xF0, 0x0F, 24, 0, 0, 0}));
    load(withSignature, [](CSTKPropExchange& px) {
        px.ExchangeSchema();
        EXPECT_EQ(px.GetSchema(), 24);
    });
    // An old stream: the schema is 17 and the first four bytes stay data.
    load(Bytes{0x2A, 0, 0, 0}, [](CSTKPropExchange& px) {
        // The four bytes 2A 00 00 00 are not the signature, so they must be given back to the
        // stream; the PX_Int below then reads them as 0x2A, which is 42.
        px.ExchangeSchema();
        EXPECT_EQ(px.GetSchema(), 17);
        int value = 0;
        PX_Int(&px, "Value", value, 0);
        EXPECT_EQ(value, 42);
        // A child section reports the schema of the exchange it came from.
        CSTKPropExchangeSection section(px.GetSection("Child"));
        EXPECT_EQ(section->GetSchema(), 17);
    });
    // Shorter than the signature: still schema 17, nothing consumed.
    load(Bytes{9}, [](CSTKPropExchange& px) {
        px.ExchangeSchema();
        EXPECT_EQ(px.GetSchema(), 17);
        BYTE b = 0;
        PX_Byte(&px, "B", b, 0);
        EXPECT_EQ(b, 9);
    });
}

TEST(PropExchangeArchiveTest, BlobsCountsAndTheirBounds) {
    const Bytes bytes = store([](CSTKPropExchange& px) {
        BYTE data[3] = {1, 2, 3};
        BYTE* p = data;
        DWORD n = 3;
        PX_Blob(&px, "Blob", p, n);
        px.WriteCount(2);
    });
    // The length 3 is a two-byte count, then come the three data bytes, then the separate count 2,
    // again in two bytes.
    EXPECT_EQ(bytes, (Bytes{3, 0, 1, 2, 3, 2, 0}));
    load(bytes, [](CSTKPropExchange& px) {
        // A null pointer asks the exchange to allocate the buffer. The caller owns it and releases
        // it with free, not delete.
        BYTE* p = nullptr;
        DWORD n = 0;
        ASSERT_TRUE(PX_Blob(&px, "Blob", p, n));
        EXPECT_EQ(n, 3u);
        EXPECT_EQ(Bytes(p, p + n), (Bytes{1, 2, 3}));
        std::free(p);
    });
    load(bytes, [](CSTKPropExchange& px) {
        // With a buffer supplied, n is its capacity on entry: three stored bytes do not fit into
        // two, so the call fails.
        BYTE small[2];
        BYTE* p = small;
        DWORD n = 2;
        EXPECT_FALSE(PX_Blob(&px, "Blob", p, n));
    });
    // A stored length beyond the stream fails before anything is allocated.
    load(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, [](CSTKPropExchange& px) {
        // FF FF announces a longer count in the next four bytes, here 0x7FFFFFFF, and no data
        // follows it.
        BYTE* p = nullptr;
        DWORD n = 0;
        try {
            px.ExchangeBlob("Blob", p, n);
            ADD_FAILURE() << "no exception";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
            e->Delete();
        }
        EXPECT_EQ(p, nullptr);
    });
    // The count is 0x2710, or 10000, with nothing behind it, so ReadCount throws instead of
    // returning a number that a caller might loop over or allocate for.
    load(Bytes{0x10, 0x27}, [](CSTKPropExchange& px) {
        try {
            px.ReadCount();
            ADD_FAILURE() << "no exception";
        } catch (CArchiveException* e) {
            e->Delete();
        }
    });
}

TEST(PropExchangeArchiveTest, ObjectInstancesByClass) {
    // Loading creates the object from the class recorded in the stream, so the class must be
    // registered with the application module first.
    RuntimeClassModule::application().add(RUNTIME_CLASS(PersistedThing));
    PersistedThing original;
    original.value = 9;
    const Bytes bytes = store([&](CSTKPropExchange& px) {
        CObject* object = &original;
        // RUNTIME_CLASS(CObject) only names the required base. The class of the object itself is
        // what gets recorded, which is why loading yields a PersistedThing.
        EXPECT_TRUE(px.ExchangeObjectInstance(object, RUNTIME_CLASS(CObject)));
        // The instance call covers the class alone; the contents need this second call, in the
        // same order on loading.
        EXPECT_TRUE(PX_Serialize(&px, "Data", object));
    });
    load(bytes, [](CSTKPropExchange& px) {
        CObject* object = nullptr;
        ASSERT_TRUE(px.ExchangeObjectInstance(object, RUNTIME_CLASS(CObject)));
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(PersistedThing)));
        EXPECT_EQ(px.GetSchema(), 3);
        EXPECT_TRUE(PX_Serialize(&px, "Data", object));
        EXPECT_EQ(static_cast<PersistedThing*>(object)->value, 9);
        delete object;
    });
    // Data that ends too early makes PX_Serialize answer FALSE.
    load(Bytes{1, 0}, [](CSTKPropExchange& px) {
        // Serialize wants four bytes for its LONG and the stream has two. The failure comes back
        // as a return value here, not as an exception.
        PersistedThing thing;
        EXPECT_FALSE(PX_Serialize(&px, "Data", &thing));
    });
}

}  // namespace
