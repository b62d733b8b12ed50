/*
 * Checks that a BSTR measures its length in UTF-16 units, and that malformed text converts to
 * U+FFFD in both directions.
 */
#include "platform/com/Bstr.h"
#include "platform/com/Utf16.h"

#include <gtest/gtest.h>

using namespace win;

TEST(Bstr, KeepsItsLengthAndConvertsThroughUtf8) {
    // The literal is split because \x82b would otherwise parse as one hex escape.
    BSTR s = SysAllocStringUtf8("a\xF0\x9F\x99\x82"
                                "b");  // a, U+1F642, b
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 4u) << "the emoji takes a surrogate pair";
    EXPECT_EQ(SysStringByteLen(s), 8u);
    EXPECT_EQ(s[4], 0) << "terminated";
    EXPECT_EQ(Utf8FromBstr(s), "a\xF0\x9F\x99\x82"
                               "b");
    SysFreeString(s);
    // A null BSTR counts as an empty string.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(Utf8FromBstr(nullptr), "");
}

TEST(Utf16, IllFormedInputBecomesReplacementCharacters) {
    EXPECT_EQ(Utf16FromUtf8("\xC3"), u"\uFFFD");
    // All three bytes together give one replacement character, not one each.
    EXPECT_EQ(Utf16FromUtf8("\xE0\x80\x80"), u"\uFFFD") << "an overlong form";
    // No low surrogate follows 0xD800, so it alone is replaced and the x survives; the array has
    // no terminator, hence the explicit length.
    const char16_t lone[] = {0xD800, u'x'};
    EXPECT_EQ(Utf8FromUtf16(lone, 2), "\xEF\xBF\xBDx");
}
