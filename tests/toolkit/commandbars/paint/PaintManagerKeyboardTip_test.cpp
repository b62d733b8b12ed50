// Keyboard tips as the paint manager makes them: the face (background,
// frame, text in the enabled or disabled colour), the size in the status
// font, and the window style and translucency of disabled tips, which stay
// opaque where layered windows are missing.
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Layered.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/commandbars/paint/PaintCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace paint_manager_keyboard_tip_test {

using namespace win;
using namespace VNT;
using paint_test::Canvas;

namespace {

constexpr COLORREF kPaper = 0x00123456;
constexpr int kTipW = 30, kTipH = 18;

class KeyboardTipPainting : public ::testing::Test {
protected:
    void SetUp() override {
        pm.RefreshMetrics();
        // Colours apart from each other, so each pixel tells its source.
        pm.SetColor(16, RGB(10, 10, 10));
        pm.SetColor(17, RGB(150, 0, 0));
        pm.SetColor(23, RGB(0, 0, 200));
        pm.SetColor(24, RGB(250, 250, 200));
    }
    // A tip window of the given extended style.
    void create(DWORD exStyle) {
        tip.CreateEx(exStyle, AfxRegisterWndClass(0), "", WS_POPUP, 40, 40, kTipW, kTipH, nullptr, nullptr);
        ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    }
    void TearDown() override {
        if (tip.GetSafeHwnd())
            tip.DestroyWindow();
    }
    DWORD exStyle() { return static_cast<DWORD>(GetWindowLongPtr(tip.GetSafeHwnd(), GWL_EXSTYLE)); }

    uitest::Screen screen;
    STKPaintThemes::CSTKDefaultTheme pm;
    CWnd tip;
};

}  // namespace

TEST_F(KeyboardTipPainting, TheFaceIsFramedInfoColourWithTheTextInItsStateColour) {
    create(WS_EX_TOOLWINDOW);
    Canvas canvas(kTipW, kTipH, kPaper);
    const RECT inside{1, 1, kTipW - 1, kTipH - 1};
    struct Case {
        BOOL enabled;
        COLORREF text, other;
    };
    for (const Case& c : {Case{TRUE, RGB(0, 0, 200), RGB(150, 0, 0)}, Case{FALSE, RGB(150, 0, 0), RGB(0, 0, 200)}}) {
        canvas.clear(kPaper);
        pm.DrawKeyboardTip(&canvas.dc, &tip, "FA", c.enabled, FALSE);
        for (const POINT p : {POINT{0, 0}, POINT{kTipW - 1, 0}, POINT{0, kTipH - 1}, POINT{kTipW - 1, kTipH - 1}})
            EXPECT_EQ(canvas.at(p.x, p.y), RGB(10, 10, 10)) << c.enabled << " frame at " << p.x << "," << p.y;
        EXPECT_EQ(canvas.at(1, 1), RGB(250, 250, 200)) << c.enabled;
        EXPECT_GT(canvas.countInk(inside, c.text), 0) << c.enabled;
        EXPECT_EQ(canvas.countInk(inside, c.other), 0) << c.enabled;
        EXPECT_EQ(canvas.count(RECT{0, 0, kTipW, kTipH}, kPaper), 0) << c.enabled;
        // Centred: as much room on the left of the text as on its right.
        const int left = canvas.firstInkColumn(inside, c.text);
        int right = -1;
        for (int x = kTipW - 2; x > 0 && right < 0; --x)
            if (canvas.countInk(RECT{x, 1, x + 1, kTipH - 1}, c.text) > 0)
                right = x;
        EXPECT_LE(std::abs((left - 1) - (kTipW - 2 - right)), 1) << c.enabled;
    }
    // Only the region asked for, or a tip without its window: nothing drawn.
    canvas.clear(kPaper);
    pm.DrawKeyboardTip(&canvas.dc, &tip, "FA", TRUE, TRUE);
    CWnd unmade;
    pm.DrawKeyboardTip(&canvas.dc, &unmade, "FA", TRUE, FALSE);
    EXPECT_FALSE(pm.PrepareKeyboardTip(&unmade, FALSE));
    EXPECT_EQ(canvas.count(RECT{0, 0, kTipW, kTipH}, kPaper), kTipW * kTipH);
}

TEST_F(KeyboardTipPainting, TheSizeIsTheStatusFontsExtentWithRoomAndAMinimum) {
    LOGFONT big;
    ASSERT_GT(GetObject(static_cast<HFONT>(pm.m_fontStatus), sizeof big, &big), 0);
    big.lfHeight = -30;
    pm.m_fontStatus.DeleteObject();
    pm.m_fontStatus.CreateFontIndirect(&big);
    Canvas canvas(4, 4, kPaper);
    const HGDIOBJ dcFont = GetCurrentObject(canvas.dc.GetSafeHdc(), OBJ_FONT);
    CFont* old = canvas.dc.SelectObject(&pm.m_fontStatus);
    const SIZE wide = canvas.dc.GetTextExtent("WWW", 3);
    canvas.dc.SelectObject(old);
    ASSERT_GT(wide.cy, 20);

    const CSize size = pm.GetKeyboardTipSize(&canvas.dc, "WWW");
    EXPECT_EQ(size.cx, wide.cx + 6);
    EXPECT_EQ(size.cy, wide.cy + 2);

    // A small font keeps the minimum 16 x 15.
    LOGFONT small = big;
    small.lfHeight = -6;
    pm.m_fontStatus.DeleteObject();
    pm.m_fontStatus.CreateFontIndirect(&small);
    const CSize tiny = pm.GetKeyboardTipSize(&canvas.dc, "i");
    EXPECT_EQ(tiny.cx, 16);
    EXPECT_EQ(tiny.cy, 15);
    // The DC's own font is left as it was.
    EXPECT_EQ(GetCurrentObject(canvas.dc.GetSafeHdc(), OBJ_FONT), dcFont);
}

namespace {

int g_calls = 0;
BYTE g_alpha = 0;
BOOL refusingLayered(HWND, COLORREF, BYTE, DWORD) { return FALSE; }
BOOL recordingLayered(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    ++g_calls;
    g_alpha = alpha;
    return SetLayeredWindowAttributes(hwnd, key, alpha, flags);
}

}  // namespace

TEST_F(KeyboardTipPainting, DisabledTipsAreTranslucentOnlyWhereLayeredWindowsWork) {
    struct Case {
        const char* name;
        FARPROC layered;
        BOOL enabled;
        bool layeredStyle;  // asked for at creation
        bool translucent;
    };
    const Case cases[] = {
        {"disabled with layered windows", reinterpret_cast<FARPROC>(&recordingLayered), FALSE, true, true},
        {"enabled with layered windows", reinterpret_cast<FARPROC>(&recordingLayered), TRUE, false, false},
        {"disabled without layered windows", nullptr, FALSE, false, false},
        {"disabled, the attributes refused", reinterpret_cast<FARPROC>(&refusingLayered), FALSE, true, false},
    };
    for (const Case& c : cases) {
        g_calls = 0;
        pm.m_pfnSetLayeredWindowAttributes = c.layered;
        const DWORD style = pm.GetKeyboardTipExStyle(c.enabled);
        EXPECT_TRUE(style & WS_EX_TOOLWINDOW) << c.name;
        EXPECT_EQ((style & WS_EX_LAYERED) != 0, c.layeredStyle) << c.name;
        create(style);
        EXPECT_EQ(pm.PrepareKeyboardTip(&tip, c.enabled) != FALSE, c.translucent) << c.name;
        // A tip that is not translucent is a plain window: never a layered
        // one without attributes, which would show nothing.
        EXPECT_EQ((exStyle() & WS_EX_LAYERED) != 0, c.translucent) << c.name;
        if (c.translucent) {
            EXPECT_EQ(g_calls, 1) << c.name;
            EXPECT_EQ(g_alpha, CSTKPaintManager::KeyboardTipDisabledAlpha) << c.name;
            BYTE alpha = 0;
            DWORD flags = 0;
            ASSERT_TRUE(GetLayeredWindowAttributes(tip.GetSafeHwnd(), nullptr, &alpha, &flags)) << c.name;
            EXPECT_EQ(alpha, 150) << c.name;
            EXPECT_EQ(flags, LWA_ALPHA) << c.name;
        }
        tip.DestroyWindow();
    }
    // A window made layered by a caller that could not make it translucent
    // becomes opaque too.
    pm.m_pfnSetLayeredWindowAttributes = nullptr;
    create(WS_EX_TOOLWINDOW | WS_EX_LAYERED);
    EXPECT_FALSE(pm.PrepareKeyboardTip(&tip, FALSE));
    EXPECT_EQ(exStyle() & WS_EX_LAYERED, 0u);
}

}  // namespace paint_manager_keyboard_tip_test
