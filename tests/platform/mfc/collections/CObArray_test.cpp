/*
 * Sends an object array holding a repeated pointer and a null through an archive and checks that
 * both survive. The archive records each object once and refers back to it afterwards, so sharing
 * is restored on loading.
 */
#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/mfc/collections/TypedCollections.h"
#include "platform/mfc/files/CMemFile.h"

#include <gtest/gtest.h>

using namespace win;

namespace obarray_test {

class Leaf : public CObject {
    DECLARE_SERIAL(Leaf)
public:
    BYTE tag = 0;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << tag;
        else
            ar >> tag;
    }
};
IMPLEMENT_SERIAL(Leaf, CObject, 1)

}  // namespace obarray_test

using namespace obarray_test;

TEST(CObArray, WritesItsObjectsAndReadsBackSharedOnesOnce) {
    // Loading creates each object from the class name in the stream, so Leaf must be registered
    // before the read.
    RuntimeClassModule::application().add(RUNTIME_CLASS(Leaf));
    Leaf a, b;
    a.tag = 1;
    b.tag = 2;
    CObArray array;
    array.Add(&a);
    array.Add(&b);
    array.Add(&a);
    array.Add(nullptr);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << &array;
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CObject* read = ar.ReadObject(RUNTIME_CLASS(CObArray));
    auto* back = dynamic_cast<CObArray*>(read);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetSize(), 4);
    EXPECT_EQ(back->GetAt(0), back->GetAt(2));
    EXPECT_EQ(back->GetAt(3), nullptr);
    EXPECT_EQ(static_cast<Leaf*>(back->GetAt(1))->tag, 2);
    // The array does not own its elements. Slots 0 and 2 hold the same object, so it is deleted
    // once, through slot 0, and the array goes last.
    delete back->GetAt(0);
    delete back->GetAt(1);
    delete back;
}
