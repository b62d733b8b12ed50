/*
 * Checks that ChangeType converts a COleVariant in place, or throws a COleException with the
 * result code and leaves the value as it was.
 */
#include "platform/mfc/ole/COleException.h"
#include "platform/mfc/ole/COleVariant.h"

#include <gtest/gtest.h>

using namespace win;

TEST(COleVariant, ChangesTypeOrThrowsWithTheResultCode) {
    COleVariant v("12");
    v.ChangeType(VT_I4);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);
    EXPECT_TRUE(v == COleVariant(static_cast<LONG>(12)));
    // Equality looks at the type as well, so 12 as a short differs from 12 as a LONG.
    EXPECT_FALSE(v == COleVariant(static_cast<short>(12)));

    COleVariant text("x");
    try {
        text.ChangeType(VT_I4);
        FAIL() << "no exception";
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
        e->Delete();
    }
    EXPECT_EQ(text.vt, VT_BSTR) << "a failed change leaves the value";
    // As VT_BOOL, 3 and -1 are both simply true and so compare equal.
    EXPECT_TRUE(COleVariant(static_cast<short>(3), VT_BOOL) == COleVariant(static_cast<LONG>(-1), VT_BOOL));
}
