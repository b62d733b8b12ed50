/*
 * Checks CString's searching, cutting, case changes, comparison, formatting, editing in place and
 * loading from the string resources, with the expected text written out beside each call.
 */
#include "platform/mfc/strings/CString.h"

#include "resources/studio_resources.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;

TEST(CString, FindsAndCutsByBytePositions) {
    const CString s("Hello, World");
    EXPECT_EQ(s.Find('o'), 4);
    // The search starts at position 5, just past the first match at 4.
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find("world"), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    EXPECT_EQ(s.Mid(7), "World");
    EXPECT_EQ(s.Mid(7, 100), "World");
    // A negative start counts as 0, and a length past the end is cut to what is there.
    EXPECT_EQ(s.Mid(-3, 2), "He");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Right(50), s);
}

TEST(CString, CaseAndComparison) {
    CString s("straße ÀÉ ωя");
    s.MakeUpper();
    // ß has no single capital letter in the simple case mapping and stays as it is.
    EXPECT_EQ(s, "STRAßE ÀÉ ΩЯ");
    s.MakeLower();
    EXPECT_EQ(s, "straße àé ωя");
    EXPECT_LT(CString("B").Compare("a"), 0) << "Compare is byte-wise";
    EXPECT_GT(CString("B").CompareNoCase("a"), 0);
    EXPECT_EQ(CString("ÄBC").CompareNoCase("äbc"), 0);
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE("abd" > CString("abc"));
}

TEST(CString, FormatsAndEdits) {
    CString s;
    s.Format("%s%i", "Icon", 3);
    EXPECT_EQ(s, "Icon3");
    s.AppendFormat(" %05.1f", 2.25);
    // 2.25 lies exactly between two tenths and goes to the even one, 2.2; %05.1f then pads it with
    // zeros to five characters.
    EXPECT_EQ(s, "Icon3 002.2");
    EXPECT_EQ(s.Replace("Icon", "Item"), 1);
    s.Delete(0, 4);
    s.Insert(0, "#");
    EXPECT_EQ(s, "#3 002.2");
    CString padded("  x \t");
    EXPECT_EQ(padded.Trim(), "x");
    char* buffer = s.GetBuffer(20);
    std::strcpy(buffer, "fresh");
    // Without a length, ReleaseBuffer measures up to the closing zero, so the new length is 5 and
    // not the 20 asked for.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
}

TEST(CString, LoadsStringResourcesOfTheApplication) {
    registerStudioResources();
    CString undo("kept");
    ASSERT_TRUE(undo.LoadString(130));
    EXPECT_STREQ(undo.GetString(), "&Undo %s\tCtrl+Z");
    CString missing("kept");
    EXPECT_FALSE(missing.LoadString(64999));
    EXPECT_STREQ(missing.GetString(), "kept") << "an absent string leaves the text";
}
