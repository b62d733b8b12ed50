/*
 * Checks the traffic between automation VARIANTs and reflection Values in both directions.
 * Incoming arguments go through VariantToValue one at a time; each call appends to a vector the
 * caller keeps, so that vector also carries the count used in error messages. Outgoing values go
 * through ValuesToSafeArray as a whole list and come back as one array, which the caller must
 * destroy. The two directions are not mirror images: a double is narrowed to float on the way in
 * but stays a double on the way out.
 */
#include "web/VariantValue.h"

#include "core/content/ContentId.h"
#include "core/reflection/Type.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace VNT {
namespace {

using Reflection::Value;
using Reflection::ValueArray;

// Sets only the type tag. The caller must fill the union member that belongs to the tag before the
// payload is read; the refusal cases leave it alone because the tag decides there.
win::VARIANT variantOf(win::VARTYPE vt) {
    win::VARIANT v;
    win::VariantInit(&v);
    v.vt = vt;
    return v;
}

TEST(VariantToValue, ConvertsEachArgumentTypeAsTheTableSays) {
    win::VARIANT i2 = variantOf(win::VT_I2);
    i2.iVal = -2;
    win::VARIANT i4 = variantOf(win::VT_I4);
    // 70000 does not fit in 16 bits, so a conversion by way of a short would show.
    i4.lVal = 70000;
    win::VARIANT r4 = variantOf(win::VT_R4);
    r4.fltVal = 2.5f;
    win::VARIANT r8 = variantOf(win::VT_R8);
    r8.dblVal = 0.1;
    win::VARIANT yes = variantOf(win::VT_BOOL);
    yes.boolVal = win::VARIANT_TRUE;
    win::VARIANT one = variantOf(win::VT_BOOL);
    one.boolVal = 1;  // not VARIANT_TRUE: false
    win::VARIANT text = variantOf(win::VT_BSTR);
    // The two bytes after the h are one character in UTF-8, so the comparison below also checks
    // the way through UTF-16. The string is allocated here and freed by VariantClear at the end.
    text.bstrVal = win::SysAllocStringUtf8("h\xC3\xA9");
    win::VARIANT null = variantOf(win::VT_NULL);

    std::vector<Value> values;
    for (const win::VARIANT* v : {&i2, &i4, &r4, &r8, &yes, &one, &text, &null})
        VariantToValue(values, *v);
    // Fatal on a mismatch, because the indexes below rely on one value per argument, VT_NULL
    // included.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(&values[0].getType(), &Reflection::Type::singleton<int>());
    EXPECT_EQ(*values[0].tryGet<int>(), -2);
    EXPECT_EQ(*values[1].tryGet<int>(), 70000);
    EXPECT_EQ(*values[2].tryGet<float>(), 2.5f);
    // A double is narrowed: the nearest float, never a "double" value.
    ASSERT_NE(values[3].tryGet<float>(), nullptr);
    EXPECT_EQ(*values[3].tryGet<float>(), 0.1f);
    EXPECT_TRUE(*values[4].tryGet<bool>());
    EXPECT_FALSE(*values[5].tryGet<bool>());
    EXPECT_EQ(*values[6].tryGet<std::string>(), "h\xC3\xA9");
    EXPECT_TRUE(values[7].isVoid());
    win::VariantClear(&text);
}

// An omitted argument adds no value, and a refusal names its argument as the number of values so
// far plus one. In the third case the object is passed second but reported as argument 1, since
// the omitted one before it left the vector empty.
TEST(VariantToValue, OmittedArgumentsCloseUpAndRefusalsCountTheValuesSoFar) {
    win::VARIANT one = variantOf(win::VT_I4);
    one.lVal = 1;
    win::VARIANT omitted = variantOf(win::VT_ERROR);
    // Automation marks an omitted optional argument by a VT_ERROR variant with this code; the tag
    // alone does not say it.
    omitted.scode = win::DISP_E_PARAMNOTFOUND;
    win::VARIANT object = variantOf(win::VT_DISPATCH);
    win::VARIANT date = variantOf(win::VT_DATE);
    struct Case {
        std::vector<const win::VARIANT*> args;
        const char* error;  // null: no failure
        std::size_t values;
    };
    // VT_TYPE in the message is the tag in decimal: 9 is VT_DISPATCH and 7 is VT_DATE.
    const Case cases[] = {
        {{&one, &omitted, &one}, nullptr, 2},
        {{&one, &object}, "Invalid argument 2 VT_TYPE=9", 1},
        {{&omitted, &object}, "Invalid argument 1 VT_TYPE=9", 0},
        {{&date}, "Invalid argument 1 VT_TYPE=7", 0},
    };
    for (const Case& c : cases) {
        std::vector<Value> values;
        std::string error;
        // The throw ends the loop, and the values converted before it stay in the vector, which is
        // why the second case still expects one.
        try {
            for (const win::VARIANT* v : c.args)
                VariantToValue(values, *v);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(values.size(), c.values);
    }
}

TEST(ValueToVariant, GivesEachReflectionTypeItsVariantAndNestsTables) {
    // Three different number types, so the nested array must choose a variant for each element by
    // itself.
    const ValueArray inner{Value(1), Value(2.5f), Value(0.25)};
    const std::vector<Value> values{
        Value(),
        Value(7),
        Value(true),
        Value(1.5f),
        Value(1.0 / 3.0),
        Value(std::string("a\0b", 3)),
        Value(ContentId("http://x/y")),
        Value(inner),
        Value(Reflection::Type::singleton<std::shared_ptr<Instance>>(), std::shared_ptr<Instance>())};
    win::SAFEARRAY* array = ValuesToSafeArray(values);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->cElements, values.size());
    EXPECT_EQ(array->lLbound, 0);
    // The lower bound is 0, so v[i] is the variant made from values[i].
    const win::VARIANT* v = array->pvData;
    EXPECT_EQ(v[0].vt, win::VT_NULL);
    EXPECT_EQ(v[1].vt, win::VT_I4);
    EXPECT_EQ(v[1].lVal, 7);
    EXPECT_EQ(v[2].vt, win::VT_BOOL);
    EXPECT_EQ(v[2].boolVal, win::VARIANT_TRUE);
    EXPECT_EQ(v[3].vt, win::VT_R4);
    // A double result keeps its precision on the way out.
    EXPECT_EQ(v[4].vt, win::VT_R8);
    // Compared exactly: a third that had passed through a float would differ here.
    EXPECT_EQ(v[4].dblVal, 1.0 / 3.0);
    EXPECT_EQ(v[5].vt, win::VT_BSTR);
    EXPECT_EQ(win::Utf8FromBstr(v[5].bstrVal), "a");  // ends at the first NUL
    EXPECT_EQ(win::Utf8FromBstr(v[6].bstrVal), "http://x/y");
    ASSERT_EQ(v[7].vt, win::VT_ARRAY | win::VT_VARIANT);
    ASSERT_EQ(v[7].parray->cElements, 3u);
    EXPECT_EQ(v[7].parray->pvData[0].vt, win::VT_I4);
    EXPECT_EQ(v[7].parray->pvData[1].vt, win::VT_R4);
    EXPECT_EQ(v[7].parray->pvData[2].vt, win::VT_R8);
    EXPECT_EQ(v[8].vt, win::VT_EMPTY);  // objects never cross
    // Destroying the outer array also releases the strings and the nested array its variants hold.
    EXPECT_EQ(win::SafeArrayDestroy(array), win::S_OK);

    // An empty list still gives an array, with no elements, rather than null.
    win::SAFEARRAY* none = ValuesToSafeArray({});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->cElements, 0u);
    win::SafeArrayDestroy(none);
}

}  // namespace
}  // namespace VNT
