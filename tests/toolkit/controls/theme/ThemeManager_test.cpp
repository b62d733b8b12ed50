/*
 * Tests how a theme number set on the shared manager reaches the styles that hosts hold, and how
 * the shared colours, metrics and fonts follow the system's. A small factory stamps each style
 * with the number it was made for, and a host counts the changes it is told of, so a test reads
 * the outcome from the host alone. The manager, the colour table and the shared data outlive a
 * single test, so the fixture puts the theme back to 0 and the tests that change system colours
 * set the saved ones again before they end.
 */
#include "toolkit/controls/theme/AuxData.h"
#include "toolkit/controls/theme/ThemeManager.h"

#include "toolkit/common/color/ColorManager.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Messaging.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/SystemTables.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

// A family whose themes record the number they were made for; number 7
// has no theme (the factory answers null).
struct KindStyle : CSTThemeManagerStyle {
    // The base version is not called, so counting is all a refresh does here.
    void RefreshMetrics() override { ++refreshed; }
    int refreshed = 0;
};

// Host names this class by RUNTIME_CLASS instead of passing an object, so it has to be dynamically
// creatable.
class KindFactory : public CSTThemeManagerStyleFactory {
    DECLARE_DYNCREATE(KindFactory)
public:
    CSTThemeManagerStyle* CreateTheme(int theme) override {
        if (theme == 7)
            return nullptr;
        auto* style = new KindStyle;
        style->m_nThemeKind = theme;
        return style;
    }
};
IMPLEMENT_DYNCREATE(KindFactory, CSTThemeManagerStyleFactory)

struct Host : CSTThemeManagerStyleHost {
    Host() : CSTThemeManagerStyleHost(RUNTIME_CLASS(KindFactory)) {}
    void OnThemeChanged() override { ++changed; }
    // -1 stands for no style at all, which keeps it apart from theme 0.
    int kind() { return GetStyle() ? GetStyle()->m_nThemeKind : -1; }
    int changed = 0;
};

struct ThemeFixture : ::testing::Test {
    // The body runs while the screen member still exists and after the test's own hosts are gone.
    ~ThemeFixture() override { CSTThemeManager::Instance().SetTheme(0); }
    uitest::Screen screen;
};

TEST_F(ThemeFixture, ThemesFollowTheManagerExceptPrivateAndMissingOnes) {
    const struct {
        const char* name;
        bool privateStyle;
        int theme;
        int expectedKind;
    } cases[] = {
        {"shared host follows", false, 2, 2},
        {"private style kept", true, 2, 1},
        {"factory answering null keeps the old style", false, 7, 0},
    };
    for (const auto& c : cases) {
        // Each host has to start from theme 0; otherwise the second case would begin with the 2
        // that the first one left.
        CSTThemeManager::Instance().SetTheme(0);
        Host host;
        ASSERT_EQ(host.kind(), 0) << c.name;
        if (c.privateStyle) {
            auto* own = new KindStyle;
            // Kind 1 is neither the starting 0 nor the 2 asked for later, so reading 1 at the end
            // can only mean the private style stayed.
            own->m_nThemeKind = 1;
            host.SetTheme(own);
        }
        CSTThemeManager::Instance().SetTheme(c.theme);
        EXPECT_EQ(host.kind(), c.expectedKind) << c.name;
    }
}

TEST_F(ThemeFixture, TheSameThemeTwiceDoesNothing) {
    Host host;
    CSTThemeManager::Instance().SetTheme(1);
    const int changed = host.changed;
    // A colour change the table has not seen: only a refresh would show it.
    const int index = 15;
    const COLORREF before = CSTKColorManager::Instance().GetColor(15);
    // The mask flips bits in all three channels, so the custom colour differs from the old one
    // whatever that was.
    const COLORREF custom = before ^ 0x00102030;
    SetSysColors(1, &index, &custom);
    CSTThemeManager::Instance().SetTheme(1);
    EXPECT_EQ(host.changed, changed);
    EXPECT_EQ(CSTKColorManager::Instance().GetColor(15), before);
    // A different number does refresh the table, which shows that the unchanged colour above came
    // from the skipped call.
    CSTThemeManager::Instance().SetTheme(2);
    EXPECT_EQ(CSTKColorManager::Instance().GetColor(15), custom);
    SetSysColors(1, &index, &before);
    // Setting the system colour back does not by itself correct the table, so it is refreshed for
    // the tests that follow.
    CSTKColorManager::RefreshGlobalColors();
}

TEST_F(ThemeFixture, AuxDataColoursAreTheTablesAfterCustomSysColors) {
    const int indexes[] = {15, 16, 13, 8};
    const COLORREF custom[] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    COLORREF saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = GetSysColor(indexes[i]);
    SetSysColors(4, indexes, custom);
    CSTAuxData& data = CSTAuxData::Instance();
    data.LoadSysColors();
    const CSTKColorManager& table = CSTKColorManager::Instance();
    for (int i = 0; i < CSTAuxData::kColorCount; ++i)
        EXPECT_EQ(data.m_colors[i], table.GetColor(static_cast<COLORREF>(CSTAuxData::kColorIndexes[i])))
            << "colour " << i;
    // The slots follow the order of kColorIndexes, not the system's numbers: slot 0 holds colour
    // 15, set from custom[0], and slot 7 holds colour 13, set from custom[2].
    EXPECT_EQ(data.m_colors[0], custom[0]);  // button face
    EXPECT_EQ(data.m_colors[7], custom[2]);  // highlight
    SetSysColors(4, indexes, saved);
    data.LoadSysColors();
}

TEST(ThemeManagerStyle, TransparentWindowsShowTheirParentsPixels) {
    for (bool transparent : {true, false}) {
        uitest::Screen screen;
        CWnd parent;
        parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, CreateSolidBrush(RGB(40, 200, 40))), "parent",
                        WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
        UpdateWindow(parent.GetSafeHwnd());
        CWnd child;
        // The child is created without WS_VISIBLE, so it does not paint over the parent's green.
        child.CreateEx(transparent ? WS_EX_TRANSPARENT : 0, AfxRegisterWndClass(0), "child", WS_CHILD, 10, 10, 20, 20,
                       parent.GetSafeHwnd(), nullptr);
        CSTThemeManagerStyle style;
        CDC target;
        target.Attach(GetDC(child.GetSafeHwnd()));
        CDC memory;
        memory.CreateCompatibleDC(&target);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&target, 20, 20);
        CBitmap* old = memory.SelectObject(&bitmap);
        const RECT all{0, 0, 20, 20};
        // Black differs from the parent's green, so a bitmap that was left alone can be told from
        // one that was drawn on.
        memory.FillSolidRect(&all, RGB(0, 0, 0));
        EXPECT_EQ(style.DrawTransparentBack(&memory, &child), transparent ? TRUE : FALSE);
        EXPECT_EQ(GetPixel(memory.GetSafeHdc(), 5, 5), transparent ? RGB(40, 200, 40) : RGB(0, 0, 0)) << transparent;
        // The bitmap must be out of the memory DC before it is destroyed, and a DC from GetDC must
        // be released, so it is detached before the CDC's destructor could delete it.
        memory.SelectObject(old);
        ReleaseDC(child.GetSafeHwnd(), target.Detach());
    }
}

TEST(AuxFontRecord, CopiesTheFontAndClearsTheTail) {
    LOGFONT lf;
    lf.lfHeight = -11;
    lf.lfFaceName[0] = 'X';
    const STAuxFontRecord copied(lf);
    EXPECT_EQ(copied.lf.lfHeight, -11);
    EXPECT_EQ(copied.lf.lfFaceName[0], 'X');
    EXPECT_EQ(copied.dwReserved, 0u);
    const STAuxFontRecord empty;
    EXPECT_EQ(empty.lf.lfHeight, 0);
    EXPECT_EQ(empty.dwReserved, 0u);
}

TEST(AuxData, MetricsAndFonts) {
    uitest::Screen screen;
    CSTAuxData& data = CSTAuxData::Instance();
    data.LoadSysMetrics();
    EXPECT_EQ(data.m_cxSize, 18);
    EXPECT_EQ(data.m_cySize, 18);
    EXPECT_EQ(data.m_cyMenuItem, GetSystemMetrics(SM_CYMENU));
    data.UpdateSysFonts();
    EXPECT_NE(data.m_font.GetSafeHandle(), nullptr);
    EXPECT_NE(data.m_fontVertBold.GetSafeHandle(), nullptr);
    EXPECT_NE(data.m_hcurVSplitBar, nullptr);
}

// The system's colour change reaches only top-level windows; the shared
// data follows it by itself and the families' controls are told.
TEST_F(ThemeFixture, SystemColourChangeReloadsTheSharedColoursAndTellsTheControls) {
    CSTAuxData& data = CSTAuxData::Instance();
    Host host;
    ASSERT_NE(host.GetStyle(), nullptr);
    // The style may have been refreshed already, so only growth from this count matters.
    const int refreshedBefore = static_cast<KindStyle*>(host.GetStyle())->refreshed;
    CWnd top;
    top.CreateEx(0, AfxRegisterWndClass(0), "top", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr);
    CWnd child;
    child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD, 0, 0, 10, 10, top.GetSafeHwnd(), nullptr);

    int indexes[30];
    COLORREF saved[30];
    COLORREF custom[30];
    for (int i = 0; i < 30; ++i) {
        indexes[i] = i;
        saved[i] = GetSysColor(i);
        // Each channel stays within a byte up to the last index: 29 gives RGB(88, 110, 203).
        custom[i] = RGB(3 * i + 1, 255 - 5 * i, 7 * i);
    }
    ASSERT_TRUE(SetSysColors(30, indexes, custom));  // tells the top-levels
    uitest::Screen::pump();
    const CSTKColorManager& table = CSTKColorManager::Instance();
    for (int i = 0; i < CSTAuxData::kColorCount; ++i)
        EXPECT_EQ(data.m_colors[i], table.GetColor(static_cast<COLORREF>(CSTAuxData::kColorIndexes[i]))) << i;
    EXPECT_EQ(data.m_colors[0], custom[15]);  // COLOR_3DFACE comes first
    EXPECT_GT(static_cast<KindStyle*>(host.GetStyle())->refreshed, refreshedBefore);
    EXPECT_GT(host.changed, 0);

    // A child hearing the message does not reload anything.
    const int told = host.changed;
    SendMessage(child.GetSafeHwnd(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(host.changed, told);
    SendMessage(top.GetSafeHwnd(), WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(host.changed, told + 1);
    EXPECT_NE(data.m_font.GetSafeHandle(), nullptr);

    SetSysColors(30, indexes, saved);
    // The shared colours reload when the change message is delivered, so the queue is pumped
    // before the restored value is checked.
    uitest::Screen::pump();
    EXPECT_EQ(data.m_colors[0], saved[15]);
}

}  // namespace
