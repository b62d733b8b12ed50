// The accessibility mix-in: child ids of VARIANT arguments, the defaults of
// its operations, and oleacc loaded only on request.
#include "toolkit/common/FakeLibraries.h"

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/system/Accessible.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace win;
using namespace VNT;

TEST(Accessible, ChildIndexOfVariants) {
    // Both values, and the variant after them, are the targets of the by-reference cases below, so
    // they must outlive the loop.
    SHORT shortValue = 7;
    LONG longValue = 11;
    VARIANT i4;
    i4.vt = VT_I4;
    i4.lVal = 3;
    // The pointer is used for by-reference types and the value for the others; -1 is the answer
    // for an argument that names no child.
    struct Case {
        const char* name;
        VARTYPE vt;
        void* pointer;
        LONG value;
        long expected;
    };
    const Case cases[] = {
        {"VT_EMPTY", VT_EMPTY, nullptr, 0, 0},
        {"VT_I2", VT_I2, nullptr, 5, 5},
        {"VT_I4", VT_I4, nullptr, 3, 3},
        {"VT_I2 by reference", VT_I2 | VT_BYREF, &shortValue, 0, 7},
        {"VT_I4 by reference", VT_I4 | VT_BYREF, &longValue, 0, 11},
        {"VT_I4 by null reference", VT_I4 | VT_BYREF, nullptr, 0, -1},
        {"a variant by reference", VT_VARIANT | VT_BYREF, &i4, 0, 3},
        {"a null variant reference", VT_VARIANT | VT_BYREF, nullptr, 0, -1},
        {"VT_BSTR", VT_BSTR, nullptr, 0, -1},
        {"VT_R8", VT_R8, nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        VARIANT v;
        v.vt = c.vt;
        // Clears all 64 bits of the union first. Setting lVal writes only 32 of them, so without
        // this a null-reference case could hold a pointer made of leftover bits.
        v.llVal = 0;
        if (c.pointer)
            v.byref = c.pointer;
        else if (c.vt == VT_I2)
            v.iVal = static_cast<SHORT>(c.value);
        else
            v.lVal = c.value;
        EXPECT_EQ(CSTKAccessible::GetChildIndex(&v), c.expected) << c.name;
    }
    // Following references without a limit would never end here; the look-up has to give up with
    // -1.
    VARIANT loop;
    loop.vt = VT_VARIANT | VT_BYREF;
    loop.pvarVal = &loop;
    EXPECT_EQ(CSTKAccessible::GetChildIndex(&loop), -1) << "a variant referring to itself";
}

TEST(Accessible, OperationsAnswerTheirDefaultsAndOleaccLoadsOnlyWhenAsked) {
    // Must exist before the objects under test, so that their library loads are recorded in it.
    tk::FakeLibraries fake;
    auto askedForOleacc = [&] {
        return std::count_if(fake.loaded.begin(), fake.loaded.end(),
                             [](const std::string& n) { return n == "oleacc.dll"; });
    };
    {
        CSTKAccessible accessible;
        VARIANT self;
        self.vt = VT_EMPTY;
        BSTR name = nullptr;
        EXPECT_EQ(accessible.get_accName(self, &name), E_NOTIMPL);
        EXPECT_EQ(accessible.get_accFocus(&self), S_FALSE);
        EXPECT_EQ(accessible.get_accSelection(&self), S_FALSE);
        EXPECT_EQ(accessible.accDoDefaultAction(self), E_NOTIMPL);
        EXPECT_EQ(accessible.GetAccessibleOwner(), nullptr);
        // Sending a notification must not load the library either; the count after this block
        // covers every call in it.
        accessible.AccessibleNotifyWinEvent(0x8005, nullptr, -4, 0);
    }
    EXPECT_EQ(askedForOleacc(), 0) << "nobody asked";

    CSTKAccessible asked;
    // The request fails with E_FAIL in this set-up, but the attempt to load the library is still
    // recorded. The check below allows more than one attempt.
    EXPECT_EQ(asked.LresultFromObject(IID_IUnknown, 0, nullptr), E_FAIL);
    void* object = nullptr;
    EXPECT_EQ(asked.AccessibleObjectFromWindow(nullptr, 0, IID_IUnknown, &object), E_FAIL);
    EXPECT_GE(askedForOleacc(), 1) << "loaded on request";
}

namespace {

// An object whose reference count is kept by a command target: only the
// child count is answered, to see the face reach the object's operation.
class CountedAccessible : public CCmdTarget, public CSTKAccessible {
    DECLARE_INTERFACE_MAP()
public:
    HRESULT get_accChildCount(long* count) override {
        *count = 7;
        return S_OK;
    }
    // Naming the object itself as owner makes the face pass its reference counting and interface
    // queries to the command target.
    CCmdTarget* GetAccessibleOwner() override { return this; }
    // In MFC the default deletes the object. This one lives on the stack, so the final release is
    // only counted.
    void OnFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// Ties IID_IAccessible to the face, which is how a query through the owner finds it.
BEGIN_INTERFACE_MAP(CountedAccessible, CCmdTarget)
    INTERFACE_PART(CountedAccessible, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

class Ownerless : public CSTKAccessible {
public:
    // GetAccessibleOwner is not overridden here, so the face has no owner, yet operations still
    // reach this object.
    HRESULT get_accChildCount(long* count) override {
        *count = 3;
        return S_OK;
    }
};

}  // namespace

TEST(Accessible, TheFaceCountsOnItsOwnerAndCallsItsOperations) {
    CountedAccessible object;
    IAccessible* face = object.GetAccessibleFace();
    long count = 0;
    EXPECT_EQ(face->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 7);
    VARIANT self;
    self.vt = VT_EMPTY;
    BSTR name = nullptr;
    EXPECT_EQ(face->get_accName(self, &name), E_NOTIMPL);
    EXPECT_EQ(face->get_accFocus(&self), S_FALSE);

    // The object starts with a count of 1. AddRef makes it 2 and the query below 3; the three
    // releases then give 2, 1 and 0, and the last one triggers OnFinalRelease once.
    EXPECT_EQ(face->AddRef(), 2u);
    EXPECT_EQ(object.m_dwRef, 2u);
    void* asked = nullptr;
    ASSERT_EQ(face->QueryInterface(IID_IAccessible, &asked), S_OK);
    EXPECT_EQ(asked, face);
    EXPECT_EQ(object.m_dwRef, 3u);
    const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // A refused query sets the out pointer to null and takes no reference: the next release
    // answers 2, not 3.
    EXPECT_EQ(face->QueryInterface(other, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(face->Release(), 2u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(face->Release(), 0u);
    EXPECT_EQ(object.finalReleases, 1);

    // Without an owner the face has no count and no other interfaces.
    Ownerless alone;
    IAccessible* bare = alone.GetAccessibleFace();
    EXPECT_EQ(bare->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    // The answer is 1 for both AddRef and Release, so callers can balance their calls without
    // ending the object's life.
    EXPECT_EQ(bare->AddRef(), 1u);
    EXPECT_EQ(bare->Release(), 1u);
    // Filled with a non-null pointer so that the null below shows the failed query cleared it.
    asked = &alone;
    EXPECT_EQ(bare->QueryInterface(IID_IAccessible, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    // A null object gives a null face, not a pointer offset from null.
    EXPECT_EQ(CSTKAccessible::AccessibleFaceOf(nullptr), nullptr);
}
