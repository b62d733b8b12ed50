// The theme wrapper over an absent UxTheme answers failure everywhere; over
// a stand-in library it keeps one handle and asks for IsAppThemed only
// while it holds one.
#include "toolkit/common/FakeLibraries.h"

#include "toolkit/common/theme/WinThemeWrapper.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

// The same calls run for both constructor arguments, because refreshing the entry points must make
// no difference when there is no library to find.
TEST(WinThemeWrapper, WithoutUxThemeEveryOperationAnswersItsFailureValue) {
    for (BOOL refresh : {TRUE, FALSE}) {
        CSTKWinThemeWrapper theme(refresh);
        EXPECT_FALSE(theme.IsAppThemed());
        EXPECT_EQ(theme.OpenThemeData(nullptr, "TREEVIEW"), nullptr);
        EXPECT_FALSE(theme.IsThemeOpen());
        // Asked again after the failed open: a null result must not count as a held handle.
        EXPECT_FALSE(theme.IsAppThemed());
        EXPECT_FALSE(theme.IsThemeActive());
        EXPECT_FALSE(theme.IsVistaThemeActive());
        RECT r{0, 0, 10, 10};
        EXPECT_EQ(theme.DrawThemeBackground(nullptr, 1, 1, &r, nullptr), E_FAIL);
        EXPECT_EQ(theme.DrawThemeTextEx(nullptr, 1, 1, "text", 4, 0, &r, nullptr), E_FAIL);
        // The starting value is neither black nor zero, so a wrapper that cleared the output on
        // failure would be caught as well as one that filled it.
        COLORREF color = RGB(1, 2, 3);
        EXPECT_EQ(theme.GetThemeColor(0, 0, 3801, &color), E_FAIL);
        EXPECT_EQ(color, RGB(1, 2, 3)) << "nothing written";
        SIZE size{0, 0};
        EXPECT_EQ(theme.GetThemePartSize(nullptr, 1, 1, &r, 1, &size), E_FAIL);
        EXPECT_FALSE(theme.GetThemeSysBool(1));
        char file[260], colors[260], sizes[260];
        EXPECT_EQ(theme.GetCurrentThemeName(file, 260, colors, 260, sizes, 260), E_FAIL);
        HDC paint = nullptr;
        EXPECT_EQ(theme.BeginBufferedPaint(nullptr, &r, 0, nullptr, &paint), nullptr);
        // Ending a paint that never began and closing a theme that never opened must both be
        // harmless, so callers can clean up without checking first.
        theme.EndBufferedPaint(nullptr, TRUE);
        theme.CloseThemeData();
        EXPECT_FALSE(theme.IsThemeOpen());
    }
    // These two are free functions, so their failure value is checked once, outside the loop over
    // wrappers.
    LRESULT result = 0;
    EXPECT_EQ(STKDwmDefWindowProc(nullptr, 0, 0, 0, &result), E_FAIL);
    EXPECT_EQ(STKDwmExtendFrameIntoClientArea(nullptr, 1, 1, 1, 1), E_FAIL);
}

namespace {

int opened = 0;
std::vector<HTHEME> closed;
int appThemedCalls = 0;

// The counter is raised before use, so the first handle is 1 and the second 2. Starting from 0
// would produce a null handle, which reads as a failed open.
HTHEME openTheme(HWND, const char*) { return reinterpret_cast<HTHEME>(static_cast<std::uintptr_t>(++opened)); }
HRESULT closeTheme(HTHEME theme) {
    closed.push_back(theme);
    return 0;
}
BOOL appThemed() {
    ++appThemedCalls;
    return TRUE;
}

}  // namespace

TEST(WinThemeWrapper, AStandInUxThemeIsUsedOneHandleAtATime) {
    tk::FakeLibraries fake;
    fake.add("uxtheme.dll", "OpenThemeData", &openTheme);
    fake.add("uxtheme.dll", "CloseThemeData", &closeTheme);
    fake.add("uxtheme.dll", "IsAppThemed", &appThemed);
    fake.add("uxtheme.dll");
    // The counters are globals and keep their values between runs of the test in one process, so
    // they start again from zero here.
    opened = 0;
    closed.clear();
    appThemedCalls = 0;
    {
        // The module refresh notices the library that was loaded after the
        // entry-point table was built.
        CSTKWinThemeWrapper theme(TRUE);
        EXPECT_FALSE(theme.IsAppThemed()) << "no handle yet";
        EXPECT_EQ(appThemedCalls, 0);
        const HTHEME first = theme.OpenThemeData(nullptr, "BUTTON");
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(theme.IsAppThemed());
        const HTHEME second = theme.OpenThemeData(nullptr, "TREEVIEW");
        // An ASSERT, because the next line reads closed[0].
        ASSERT_EQ(closed.size(), 1u) << "opening a second class closes the first";
        EXPECT_EQ(closed[0], first);
        EXPECT_EQ(theme.GetThemeHandle(), second);
    }
    // The list now holds handle 1, closed by the second open, and handle 2, closed by the
    // destructor.
    EXPECT_EQ(closed.size(), 2u) << "destruction closes the handle";
    { CSTKWinThemeWrapper never(TRUE); }
    EXPECT_EQ(closed.size(), 2u) << "a wrapper that never opened calls nothing";
}
