/*
 * Pins down how VARIANT values compare and convert: VarCmp on strings, numbers and VT_NULL, and
 * VariantChangeTypeEx from text to numbers and from values to text. Sources are built by two small
 * helpers or by hand, and the result code of a conversion is checked before the member that the
 * type tag selects. A variant that received a BSTR is cleared before the next value is stored in
 * it.
 */
#include "platform/com/VarCmp.h"
#include "platform/com/VariantConversion.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// A string variant that clears itself.
struct Text {
    // Owns its BSTR. Pass a Text by reference, since a copy would hold the same pointer and clear
    // it a second time.
    VARIANT v;
    explicit Text(const char* s) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringUtf8(s);
    }
    ~Text() { VariantClear(&v); }
};

// A VT_I4 holds no allocation, so the result needs no VariantClear.
VARIANT number(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

}  // namespace

TEST(VarCmp, ComparesStringsIgnoringCaseOnlyWhenAsked) {
    Text a("a"), b("B"), upperA("A");
    EXPECT_EQ(VarCmp(&a.v, &b.v, LOCALE_USER_DEFAULT, NORM_IGNORECASE), VARCMP_LT);
    EXPECT_EQ(VarCmp(&b.v, &a.v, LOCALE_USER_DEFAULT, NORM_IGNORECASE), VARCMP_GT);
    EXPECT_EQ(VarCmp(&a.v, &upperA.v, LOCALE_USER_DEFAULT, NORM_IGNORECASE), VARCMP_EQ);
    // Case-sensitive: letters still sort alphabetically, lower case first.
    EXPECT_EQ(VarCmp(&a.v, &b.v, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
    EXPECT_EQ(VarCmp(&a.v, &upperA.v, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
}

TEST(VarCmp, NumbersByValueAndNullAsItsOwnAnswer) {
    VARIANT two = number(2), ten = number(10), null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // As text "10" sorts before "2", so this answer needs a comparison by value.
    EXPECT_EQ(VarCmp(&two, &ten, 0, 0), VARCMP_LT);
    EXPECT_EQ(VarCmp(&two, &null, 0, 0), VARCMP_NULL);
    Text twelve("12");
    EXPECT_EQ(VarCmp(&twelve.v, &ten, 0, 0), VARCMP_GT);
}

TEST(VariantChangeTypeEx, StringsToNumbers) {
    struct Case {
        const char* text;
        VARTYPE vt;
        HRESULT hr;
        long long value;
    };
    // 40000 is above VT_I2's limit of 32767 and -1 is below VT_UI1's 0. Both parse as numbers, so
    // they overflow where "x" is a mismatch.
    const Case cases[] = {
        {"12", VT_I4, S_OK, 12},
        {" -7 ", VT_I4, S_OK, -7},
        {"2.5", VT_I4, S_OK, 2},  // half to even
        {"3.5", VT_I4, S_OK, 4},
        {"1,000", VT_I4, S_OK, 1000},
        {"x", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"40000", VT_I2, DISP_E_OVERFLOW, 0},
        {"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {"True", VT_BOOL, S_OK, -1},
    };
    for (const Case& c : cases) {
        Text src(c.text);
        VARIANT out;
        VariantInit(&out);
        const HRESULT hr = VariantChangeTypeEx(&out, &src.v, LOCALE_USER_DEFAULT, 0, c.vt);
        EXPECT_EQ(hr, c.hr) << c.text;
        if (hr == S_OK) {
            EXPECT_EQ(out.vt, c.vt) << c.text;
            const long long got = c.vt == VT_I4 ? out.lVal : c.vt == VT_BOOL ? out.boolVal : out.iVal;
            EXPECT_EQ(got, c.value) << c.text;
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << c.text << ": a failed conversion leaves the target alone";
        }
        VariantClear(&out);
    }
}

TEST(VariantChangeTypeEx, ValuesToText) {
    VARIANT v = number(-42);
    // Source and target are the same variant, so the number must be read before the string
    // replaces it.
    ASSERT_EQ(VariantChangeTypeEx(&v, &v, 0, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Utf8FromBstr(v.bstrVal), "-42");
    VariantClear(&v);

    v.vt = VT_DATE;
    // Day 40172 is 25 December 2009 and .5 is half a day, hence noon.
    v.date = 40172.5;
    ASSERT_EQ(VariantChangeTypeEx(&v, &v, 0, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Utf8FromBstr(v.bstrVal), "12/25/2009 12:00:00 PM");
    VariantClear(&v);

    v.vt = VT_R8;
    v.dblVal = 0.1;
    ASSERT_EQ(VariantChangeTypeEx(&v, &v, 0, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Utf8FromBstr(v.bstrVal), "0.1");
    VariantClear(&v);

    // VARIANT_TRUE is -1, and that number is the text unless VARIANT_ALPHABOOL asks for the word.
    for (USHORT flags : {USHORT(0), VARIANT_ALPHABOOL}) {
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_TRUE;
        ASSERT_EQ(VariantChangeTypeEx(&v, &v, 0, flags, VT_BSTR), S_OK);
        EXPECT_EQ(Utf8FromBstr(v.bstrVal), flags ? "True" : "-1");
        VariantClear(&v);
    }

    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    EXPECT_EQ(VariantChangeTypeEx(&v, &null, 0, 0, VT_I4), DISP_E_TYPEMISMATCH);
}
