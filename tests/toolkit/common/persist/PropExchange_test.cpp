/*
 * Tests the static rules that the exchange uses for comparing, copying and sizing a value known
 * only by a type number and an untyped pointer. The comparison tells whether a value equals its
 * default, and the copy puts a default in place of a value. The last test covers the PX_ helpers
 * when they are given no exchange.
 */
#include "toolkit/common/persist/PropExchange.h"

#include "platform/mfc/ole/COleDateTime.h"
#include "platform/mfc/ole/COleVariant.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

TEST(PropExchangeTest, ComparesWithDefaults) {
    const float zero = 0.0f, minusZero = -0.0f;
    EXPECT_FALSE(CSTKPropExchange::IsSamePropValue(STKPropFloat, &minusZero, &zero));
    EXPECT_TRUE(CSTKPropExchange::IsSamePropValue(STKPropFloat, &zero, &zero));
    const int a = 3, b = 3;
    EXPECT_TRUE(CSTKPropExchange::IsSamePropValue(STKPropInt, &a, &b));
    // Without a default nothing counts as the same, and neither does a value of an unknown type.
    EXPECT_FALSE(CSTKPropExchange::IsSamePropValue(STKPropInt, &a, nullptr));
    EXPECT_FALSE(CSTKPropExchange::IsSamePropValue(99, &a, &b));
    const CString text("Abc");
    // The default of a string is passed as a plain character pointer, not as a CString. Case
    // matters.
    EXPECT_TRUE(CSTKPropExchange::IsSamePropValue(STKPropString, &text, "Abc"));
    EXPECT_FALSE(CSTKPropExchange::IsSamePropValue(STKPropString, &text, "abc"));

    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    COleDateTime nullDate;
    nullDate.SetStatus(COleDateTime::null);
    COleDateTime nullDate2(5.0);
    nullDate2.SetStatus(COleDateTime::null);
    COleDateTime day(5.0), day2(5.0);
    const COleDateTime invalid2(invalid);
    // An invalid date differs even from its own copy. Null dates are equal whatever number they
    // hold: nullDate2 was built from 5.0 and still matches.
    EXPECT_FALSE(CSTKPropExchange::IsSamePropValue(STKPropDateTime, &invalid, &invalid2));
    EXPECT_TRUE(CSTKPropExchange::IsSamePropValue(STKPropDateTime, &nullDate, &nullDate2));
    EXPECT_TRUE(CSTKPropExchange::IsSamePropValue(STKPropDateTime, &day, &day2));

    BSTR wide = SysAllocString(u"abc");
    EXPECT_TRUE(CSTKPropExchange::IsSamePropValue(STKPropWideString, &wide, u"abc"));
    // The shorter text "ab" is a prefix of "abc" and must not match.
    EXPECT_FALSE(CSTKPropExchange::IsSamePropValue(STKPropWideString, &wide, u"ab"));
    SysFreeString(wide);
}

TEST(PropExchangeTest, CopiesDefaults) {
    int value = 1;
    const int def = 7;
    EXPECT_TRUE(CSTKPropExchange::CopyPropValue(STKPropInt, &value, &def));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(CSTKPropExchange::CopyPropValue(STKPropInt, &value, nullptr));
    EXPECT_FALSE(CSTKPropExchange::CopyPropValue(STKPropCurrency + 50, &value, &def));
    CString text("old");
    EXPECT_TRUE(CSTKPropExchange::CopyPropValue(STKPropString, &text, "new"));
    EXPECT_STREQ(text, "new");
    BSTR wide = SysAllocString(u"old");
    // The copy may put another string into wide, so the address is passed and the caller frees
    // whatever wide holds afterwards.
    EXPECT_TRUE(CSTKPropExchange::CopyPropValue(STKPropWideString, &wide, u"new"));
    EXPECT_EQ(std::u16string(wide), u"new");
    SysFreeString(wide);
    COleVariant variant;
    COleVariant source(LONG(12));
    EXPECT_TRUE(CSTKPropExchange::CopyPropValue(STKPropVariant, &variant, static_cast<const VARIANT*>(&source)));
    EXPECT_TRUE(variant == source);
}

TEST(PropExchangeTest, TypeSizes) {
    // The types are written as bare numbers, so this also fails if a type constant is renumbered.
    // Types 30 and 9 answer 0.
    const struct {
        int type;
        int size;
    } cases[] = {{2, 2},  {3, 4},   {4, 4},  {5, 8},  {6, 8},    {7, 12},  {8, 4},
                 {11, 4}, {12, 16}, {17, 1}, {30, 0}, {100, 16}, {101, 8}, {9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CSTKPropExchange::GetTypeSize(c.type), c.size) << c.type;
}

TEST(PropExchangeTest, HelpersFailWithoutAnExchange) {
    int value = 0;
    CString text;
    // A null exchange gives FALSE from the helpers.
    EXPECT_FALSE(PX_Int(nullptr, "A", value, 0));
    EXPECT_FALSE(PX_String(nullptr, "A", text, ""));
    EXPECT_FALSE(PX_Serialize(nullptr, "A", nullptr));
}

}  // namespace
