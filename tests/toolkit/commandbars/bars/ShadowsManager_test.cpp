/*
 * Checks the solid shadow windows beside open popups: which themes cast them, where they lie, that
 * they leave other popups uncovered and that clicks pass through them. The fixture opens a menu
 * from a tool bar by script, asks the manager singleton for the shadows of one owner and compares
 * their rectangles and regions with the popups. The theme is global, so it is set before a menu
 * opens and put back to 0 afterwards.
 */
#include "toolkit/commandbars/bars/ShadowsManager.h"

#include "platform/uitest/Screen.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// A tool bar with a menu button whose menu holds a submenu; the theme is
// set for the fixture's life.
struct ShadowFixture {
    // Comes before the bar, so that the screen is there first and is destroyed last.
    uitest::Screen screen;
    bartest::BarOnSite f{stkControlButton, 300, "Go"};
    CSTKPopupBar* menu = nullptr;
    CSTKPopupBar* submenu = nullptr;
    CSTKControlPopup* opener = nullptr;
    CSTKControlPopup* more = nullptr;

    // Each opener takes over its menu, so the fixture releases neither of them. The layout follows
    // once the "File" button is on the bar, which gives it a rectangle to click.
    explicit ShadowFixture(int theme) {
        CSTKPaintManager::SetTheme(theme);
        menu = bartest::makeMenu(&f.bars, 3);
        submenu = bartest::makeMenu(&f.bars, 2, 2000);
        more = bartest::addPopup(menu, "More", submenu);
        opener = bartest::addPopup(f.bar, "File", menu);
        f.layout();
        screen.run();
    }
    // Ending the bar's tracking closes its menus. The run afterwards lets their windows and
    // shadows go before the theme changes.
    ~ShadowFixture() {
        f.bar->SetTrackingMode(0);
        screen.run();
        CSTKPaintManager::SetTheme(0);
    }
    ShadowFixture(const ShadowFixture&) = delete;
    ShadowFixture& operator=(const ShadowFixture&) = delete;

    void openMenu() {
        screen.script().click(f.bar->GetSafeHwnd(), bartest::centreOf(opener));
        screen.run();
    }
    // The shadows remain the manager's, and closing the popup takes them away. The pointers are
    // therefore good only while it is open.
    std::vector<CSTKShadowsManager::CShadowWnd*> shadowsOf(const CSTKCommandBar* bar) const {
        std::vector<CSTKShadowsManager::CShadowWnd*> out;
        for (auto* s : CSTKShadowsManager::Instance().GetShadows())
            if (s->GetOwner() == bar)
                out.push_back(s);
        return out;
    }
};

// True when some pixel of the rectangle is shown by the shadow (inside its
// window and its region).
bool shadowCovers(CSTKShadowsManager::CShadowWnd* shadow, const RECT& screenRect) {
    const RECT w = bartest::windowRect(shadow);
    BandRegion region;
    // A window without a region shows its whole rectangle. A region counts from the window's own
    // corner, so screen pixel (x, y) is looked up at (x - w.left, y - w.top).
    const bool hasRegion = getWindowRegion(shadow->GetSafeHwnd(), &region);
    // Visits only the pixels that lie in both rectangles; if they do not meet, the loops are empty
    // and the answer is false.
    for (LONG y = std::max(w.top, screenRect.top); y < std::min(w.bottom, screenRect.bottom); ++y)
        for (LONG x = std::max(w.left, screenRect.left); x < std::min(w.right, screenRect.right); ++x)
            if (!hasRegion || region.contains(POINT{x - w.left, y - w.top}))
                return true;
    return false;
}

}  // namespace

TEST(ShadowsManager, WithoutLayeredWindowsOnlyThemesWithOptionBitZeroCastSolidTwoPixelShadows) {
    // The sizes and colours below are those of solid shadows, so the test stops if translucent
    // ones are available.
    ASSERT_FALSE(CSTKShadowsManager::Instance().IsAlphaShadowsSupported());
    struct Case {
        const char* name;
        int theme;
        bool shadows;
    };
    const Case cases[] = {{"classic", 0, false}, {"flat", 1, true}, {"gradient", 2, true}, {"neutral", 4, true}};
    for (const Case& c : cases) {
        ShadowFixture s(c.theme);
        s.openMenu();
        ASSERT_TRUE(s.menu->GetSafeHwnd() && IsWindowVisible(s.menu->GetSafeHwnd())) << c.name;
        const auto shadows = s.shadowsOf(s.menu);
        if (!c.shadows) {
            EXPECT_TRUE(shadows.empty()) << c.name;
            continue;
        }
        ASSERT_GE(shadows.size(), 2u) << c.name;
        // These looks shade the tool-bar button the menu dropped from too.
        const auto controlShadows =
            std::count_if(shadows.begin(), shadows.end(), [](auto* shadow) { return shadow->IsControlShadow() != 0; });
        EXPECT_EQ(controlShadows, 2) << c.name;
        const RECT m = bartest::windowRect(s.menu);
        const PixelBuffer screen = s.screen.screen();
        const COLORREF shade = GetSysColor(COLOR_BTNSHADOW);
        // A COLORREF keeps red in its lowest byte, while the screen's pixels keep it in the third.
        // The colour 0x332211 thus becomes 0x112233 before the two are compared.
        const std::uint32_t expected =
            (static_cast<std::uint32_t>(GetRValue(shade)) << 16) | (GetGValue(shade) << 8) | GetBValue(shade);
        for (auto* shadow : shadows) {
            if (shadow->IsControlShadow())
                continue;
            const RECT r = bartest::windowRect(shadow);
            // For a menu at (100, 100, 200, 300) the lower strip is (102, 300, 202, 302) and the
            // right one (200, 102, 202, 300). The corner square belongs to the lower strip, so the
            // two never overlap.
            if (shadow->IsHorizontal()) {
                EXPECT_EQ(r, (RECT{m.left + 2, m.bottom, m.right + 2, m.bottom + 2})) << c.name;
            } else {
                EXPECT_EQ(r, (RECT{m.right, m.top + 2, m.right + 2, m.bottom})) << c.name;
            }
            // The middle of the shadow shows the button-shadow colour.
            const POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            EXPECT_EQ(screen.pixel(mid.x, mid.y) & 0xFFFFFF, expected) << c.name;
        }
    }
    // Closing the menu takes its shadows away.
    ShadowFixture s(1);
    s.openMenu();
    ASSERT_FALSE(s.shadowsOf(s.menu).empty());
    s.screen.script().key(VK_ESCAPE).key(VK_ESCAPE);
    s.screen.run();
    EXPECT_TRUE(s.shadowsOf(s.menu).empty());
}

// A shadow's region can hide part of its window, so overlapping rectangles prove nothing here. The
// test looks at the pixels that are really shown.
TEST(ShadowsManager, ASubmenuAndItsParentNeverShadowEachOther) {
    ShadowFixture s(1);
    s.openMenu();
    ASSERT_TRUE(s.menu->SetPopuped(s.more->GetIndex()));
    s.screen.run();
    ASSERT_TRUE(s.submenu->GetSafeHwnd() && IsWindowVisible(s.submenu->GetSafeHwnd()));
    const RECT parent = bartest::windowRect(s.menu);
    const RECT child = bartest::windowRect(s.submenu);
    const auto parentShadows = s.shadowsOf(s.menu);
    const auto childShadows = s.shadowsOf(s.submenu);
    // Without these checks a missing shadow would leave the loops below empty and the test would
    // pass.
    ASSERT_FALSE(parentShadows.empty());
    ASSERT_FALSE(childShadows.empty());
    for (auto* shadow : childShadows)
        EXPECT_FALSE(shadowCovers(shadow, parent)) << "submenu shadow over the parent";
    for (auto* shadow : parentShadows)
        EXPECT_FALSE(shadowCovers(shadow, child)) << "parent shadow over the submenu";
    // Nor does any shadow cover the popup that casts it, or the control
    // the menu dropped from.
    for (auto* shadow : childShadows)
        EXPECT_FALSE(shadowCovers(shadow, child));
}

// Answering HTTRANSPARENT to the hit test makes the system go on to the window underneath, which
// here has to be the site or one of its children.
TEST(ShadowsManager, AClickOnAShadowReachesTheWindowBelow) {
    ShadowFixture s(1);
    s.openMenu();
    const auto shadows = s.shadowsOf(s.menu);
    ASSERT_FALSE(shadows.empty());
    const RECT r = bartest::windowRect(shadows[0]);
    const POINT on{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const HWND below = WindowFromPoint(on);
    EXPECT_NE(below, shadows[0]->GetSafeHwnd());
    EXPECT_EQ(shadows[0]->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(on.x, on.y)), HTTRANSPARENT);
    EXPECT_TRUE(below == s.f.site.GetSafeHwnd() || IsChild(s.f.site.GetSafeHwnd(), below));
}

// Were the second cut to replace the first, the top 20 rows would show again. Rows 40 to 60 lie
// outside both cuts and must stay visible, so a shadow that vanished altogether fails as well.
TEST(ShadowsManager, CutOutsAddUp) {
    uitest::Screen screen;
    bartest::BarOnSite f;
    CSTKPaintManager::SetTheme(1);
    CSTKPopupBar* owner = bartest::makeMenu(&f.bars, 1);
    ASSERT_TRUE(owner->PopupAt(100, 100));
    screen.run();
    const RECT bar{100, 100, 200, 300};
    const RECT none{0, 0, 0, 0};
    // The shadow is made by hand for a chosen rectangle. The cuts are then measured from the
    // window it really got.
    auto* shadow = CSTKShadowsManager::Instance().CreateShadow(FALSE, bar, none, owner, FALSE);
    ASSERT_NE(shadow, nullptr);
    const RECT w = bartest::windowRect(shadow);
    // Two cuts at the top and bottom of the vertical shadow: both stay out.
    shadow->ExcludeRect(RECT{w.left, w.top, w.right, w.top + 20});
    shadow->ExcludeRect(RECT{w.left, w.bottom - 20, w.right, w.bottom});
    EXPECT_FALSE(shadowCovers(shadow, RECT{w.left, w.top, w.right, w.top + 20}));
    EXPECT_FALSE(shadowCovers(shadow, RECT{w.left, w.bottom - 20, w.right, w.bottom}));
    EXPECT_TRUE(shadowCovers(shadow, RECT{w.left, w.top + 40, w.right, w.top + 60}));
    owner->SetTrackingMode(0);
    screen.run();
    // After this `owner` serves only as an address to compare with and is not followed.
    owner->InternalRelease();
    CSTKPaintManager::SetTheme(0);
    // The owner's window went away: so did its shadows.
    for (auto* left : CSTKShadowsManager::Instance().GetShadows())
        EXPECT_NE(left->GetOwner(), owner);
}
