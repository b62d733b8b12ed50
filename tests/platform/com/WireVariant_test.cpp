/*
 * Takes arrays of variants through their GVariant form, a(qv), in which an element is a type
 * number paired with a value. Wire values are written as GVariant text, parsed, decoded into a
 * SAFEARRAY under a WireBudget, and then compared member by member or encoded again. Refused
 * types, exceeded limits and raw bytes are checked by their result code and by whether an array
 * came back.
 */
#include "platform/com/WireVariant.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace win {
namespace {

// A mistake in a test's text is reported here with the parser's message and comes back as null.
GVariant* parse(const char* text) {
    GError* error = nullptr;
    GVariant* value = g_variant_parse(G_VARIANT_TYPE("a(qv)"), text, nullptr, nullptr, &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    if (error)
        g_error_free(error);
    return value ? g_variant_ref_sink(value) : nullptr;
}

// Frees the array even when a failed ASSERT ends the test early.
struct Decoded {
    HRESULT hr;
    SAFEARRAY* array = nullptr;
    std::string why;
    ~Decoded() { SafeArrayDestroy(array); }
};

// The result goes through a parameter because ASSERT_NE needs a function that returns void. Each
// call starts a fresh budget.
void decode(const char* text, Decoded& out, const WireLimits& limits = WireLimits()) {
    GVariant* wire = parse(text);
    ASSERT_NE(wire, nullptr);
    WireBudget budget(limits);
    out.hr = DecodeWireArray(wire, &out.array, budget, nullptr, &out.why);
    g_variant_unref(wire);
}

TEST(WireVariant, EveryTypeThatTravelsComesBackAsItWent) {
    Decoded in;
    decode(
        "[(0, <()>), (1, <()>), (2, <int16 -3>), (3, <70000>), (4, <2.5>), (5, <0.1>), (7, <45000.5>),"
        " (8, <'h\xC3\xA9'>), (11, <true>), (10, <-2147352572>), (0x200c, <[(uint16 3, <1>), (0x200c, <@a(qv) []>)]>)]",
        in);
    ASSERT_EQ(in.hr, S_OK) << in.why;
    ASSERT_EQ(in.array->cElements, 11u);
    const VARIANT* v = in.array->pvData;
    // Indices follow the order in the text, not the type numbers: v[9] is type 10, whose
    // -2147352572 is 0x80020004. The date in v[6] is read as dblVal, which shares its storage.
    EXPECT_EQ(v[2].iVal, -3);
    EXPECT_EQ(v[3].lVal, 70000);
    EXPECT_EQ(v[4].fltVal, 2.5f);
    EXPECT_EQ(v[5].dblVal, 0.1);
    EXPECT_EQ(v[6].dblVal, 45000.5);
    EXPECT_EQ(Utf8FromBstr(v[7].bstrVal), "h\xC3\xA9");
    EXPECT_EQ(v[8].boolVal, VARIANT_TRUE);
    EXPECT_EQ(v[9].scode, DISP_E_PARAMNOTFOUND);
    ASSERT_EQ(v[10].vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(v[10].parray->cElements, 2u);

    // Out again and back in: the same text.
    GVariant* out = g_variant_ref_sink(EncodeWireArray(in.array, nullptr));
    // TRUE adds type annotations, so an int16 that came back as an int32 would change the text.
    gchar* first = g_variant_print(out, TRUE);
    WireBudget budget;
    SAFEARRAY* again = nullptr;
    ASSERT_EQ(DecodeWireArray(out, &again, budget, nullptr), S_OK);
    GVariant* back = g_variant_ref_sink(EncodeWireArray(again, nullptr));
    gchar* second = g_variant_print(back, TRUE);
    EXPECT_STREQ(first, second);
    g_free(first);
    g_free(second);
    g_variant_unref(out);
    g_variant_unref(back);
    SafeArrayDestroy(again);
}

TEST(WireVariant, RefusesWhatDoesNotTravelAndWhatPassesTheBounds) {
    // The bounds are inclusive and text is summed over the whole array: 'abcde' uses exactly 5
    // bytes and passes, while 'abc' and 'def' make 6. The nested case has three arrays against a
    // depth of 2 and stays under the element limit, so the depth refuses it.
    WireLimits small;
    small.maxDepth = 2;
    small.maxElements = 4;
    small.maxTextBytes = 5;
    struct Case {
        const char* wire;
        HRESULT hr;
    };
    const Case cases[] = {
        {"[(3, <'1'>)]", DISP_E_TYPEMISMATCH},     // a VT_I4 carrying text
        {"[(20, <int64 1>)]", DISP_E_BADVARTYPE},  // VT_I8 does not travel
        {"[(9, <objectpath '/nowhere'>)]", E_INVALIDARG},
        {"[(0x200c, <[(uint16 0x200c, <[(uint16 0x200c, <@a(qv) []>)]>)]>)]", E_OUTOFMEMORY},  // too deep
        {"[(3, <1>), (3, <1>), (3, <1>), (3, <1>), (3, <1>)]", E_OUTOFMEMORY},                 // too many
        {"[(8, <'abc'>), (8, <'def'>)]", E_OUTOFMEMORY},                                       // too much text
        {"[(8, <'abcde'>), (3, <1>)]", S_OK},
    };
    for (const Case& c : cases) {
        Decoded out;
        decode(c.wire, out, small);
        EXPECT_EQ(out.hr, c.hr) << c.wire << ": " << out.why;
        EXPECT_EQ(out.array != nullptr, c.hr == S_OK);
    }
}

TEST(WireVariant, ArbitraryBytesDecodeOrAreRefusedWithoutHarm) {
    // The explicit lengths keep zero bytes, at which a plain C string would end.
    const std::string inputs[] = {std::string(), std::string("\xff\xff\xff\xff", 4), std::string(64, '\0'),
                                  std::string("\x03\x00\x00\x00\x2a\x00\x00\x00\x00i\x00\x08", 12)};
    for (const std::string& bytes : inputs) {
        SAFEARRAY* array = nullptr;
        const HRESULT hr = DecodeWireBytes(bytes.data(), bytes.size(), &array, WireLimits());
        // Either outcome is accepted, provided that an array exists exactly when the call
        // succeeded.
        EXPECT_EQ(SUCCEEDED(hr), array != nullptr);
        SafeArrayDestroy(array);
    }
}

}  // namespace
}  // namespace win
