/*
 * Checks where popup shadows lie, how they follow their owner and are reused, and that a memory DC
 * copies back to its target. Shadows come from one shared manager: a test makes popups, asks the
 * manager for shadows and then finds them by owner and direction. Since that manager outlives each
 * test, the fixture destroys its shadows at the end. Expected positions are computed from the
 * shadow's own thickness.
 */
#include "toolkit/controls/shadows/ShadowsManager.h"

#include "toolkit/controls/shadows/MemDC.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <memory>

using namespace win;
using namespace VNT;

namespace {

struct Popups {
    // Runs before the members are destroyed, so the shadows go while their owners and the screen
    // still exist.
    ~Popups() { CSTShadowsManager::Instance().DestroyAll(); }
    // The fixture owns the window. The returned pointer stays good when the vector grows, because
    // only the unique_ptr moves, not the CWnd.
    CWnd* popup(const RECT& r) {
        auto window = std::make_unique<CWnd>();
        window->CreateEx(0, AfxRegisterWndClass(0), "popup", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr);
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    // Searches the active shadows only, so a released one is not found. Gives null when the owner
    // has no shadow in that direction.
    CSTShadowWnd* shadowOf(HWND owner, bool horizontal) {
        for (CSTShadowWnd* s : CSTShadowsManager::Instance().Active())
            if (s->m_hOwner == owner && (s->m_bHorizontal != FALSE) == horizontal)
                return s;
        return nullptr;
    }
    uitest::Screen screen;
    std::vector<std::unique_ptr<CWnd>> windows;
};

RECT rectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

TEST(ShadowsManager, ShadowsLieAlongTheBottomAndTheRight) {
    Popups f;
    CWnd* a = f.popup(RECT{100, 100, 200, 200});
    CSTShadowsManager::Instance().SetShadow(a->GetSafeHwnd(), RECT{});
    CSTShadowWnd* bottom = f.shadowOf(a->GetSafeHwnd(), true);
    CSTShadowWnd* right = f.shadowOf(a->GetSafeHwnd(), false);
    ASSERT_TRUE(bottom && right);
    const int t = bottom->m_nThickness;
    const RECT b = rectOf(bottom->GetSafeHwnd());
    const RECT r = rectOf(right->GetSafeHwnd());
    // Both shadows are set in by the thickness t at their start. The bottom one runs on t past the
    // popup's right edge and so covers the corner; the right one ends at 200, where the bottom one
    // begins, so they do not overlap.
    EXPECT_EQ(b.left, 100 + t);
    EXPECT_EQ(b.top, 200);
    EXPECT_EQ(b.right, 200 + t);
    EXPECT_EQ(b.bottom, 200 + t);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100 + t);
    EXPECT_EQ(r.bottom, 200);
    // This answer passes the mouse on to the window beneath, so the shadow does not catch clicks.
    EXPECT_EQ(SendMessage(bottom->GetSafeHwnd(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST(ShadowsManager, ABottomShadowWidensToMeetAnotherPopupsRightShadow) {
    Popups f;
    CWnd* a = f.popup(RECT{100, 100, 200, 200});
    CSTShadowsManager::Instance().SetShadow(a->GetSafeHwnd(), RECT{});
    const int t = f.shadowOf(a->GetSafeHwnd(), false)->m_nThickness;
    // B's bottom shadow starts one pixel left of A's right shadow's right
    // edge, inside that shadow's height.
    CWnd* b = f.popup(RECT{200 + t - 1 - t, 50, 260, 150});
    // B's left edge is 199, so its bottom shadow would start at 199 + t. A's right shadow ends at
    // 200 + t, and B's bottom edge of 150 lies within its height.
    CSTShadowsManager::Instance().SetShadow(b->GetSafeHwnd(), RECT{});
    const RECT bottom = rectOf(f.shadowOf(b->GetSafeHwnd(), true)->GetSafeHwnd());
    // The start moves left by twice the thickness plus one, to 198 - t. The right end keeps its
    // usual place.
    EXPECT_EQ(bottom.left, 200 + t - 1 - (2 * t + 1));
    EXPECT_EQ(bottom.right, 260 + t);
}

TEST(ShadowsManager, TheExcludedAnchorStaysTransparent) {
    Popups f;
    CWnd* a = f.popup(RECT{100, 100, 200, 200});
    // The anchor overlaps the bottom shadow's 20 leftmost pixels.
    CSTShadowsManager::Instance().SetShadow(a->GetSafeHwnd(), RECT{90, 190, 130, 260});
    CSTShadowWnd* bottom = f.shadowOf(a->GetSafeHwnd(), true);
    const RECT b = rectOf(bottom->GetSafeHwnd());
    BandRegion region;
    ASSERT_TRUE(getWindowRegion(bottom->GetSafeHwnd(), &region));
    // Subtracting b.left turns screen x into window x. The anchor's right edge is exclusive:
    // screen column 129 is cut out and column 130 remains. Row 1 is screen row 201, within the
    // anchor's height.
    EXPECT_FALSE(region.contains(POINT{130 - b.left - 1, 1}));
    EXPECT_TRUE(region.contains(POINT{130 - b.left, 1}));
    BandRegion none;
    // The right shadow starts at x 200, well past the anchor's edge at 130, so it has no region at
    // all.
    EXPECT_FALSE(getWindowRegion(f.shadowOf(a->GetSafeHwnd(), false)->GetSafeHwnd(), &none));
}

TEST(ShadowsManager, ShadowsFollowTheOwnerAndGoBackToTheFreeListWithIt) {
    Popups f;
    CWnd* a = f.popup(RECT{100, 100, 200, 200});
    CSTShadowsManager::Instance().SetShadow(a->GetSafeHwnd(), RECT{});
    CSTShadowWnd* bottom = f.shadowOf(a->GetSafeHwnd(), true);
    const int t = bottom->m_nThickness;
    MoveWindow(a->GetSafeHwnd(), 300, 300, 100, 100, TRUE);
    // Lets pending messages be handled before the positions are read.
    uitest::Screen::pump();
    EXPECT_EQ(rectOf(bottom->GetSafeHwnd()).left, 300 + t);
    EXPECT_EQ(rectOf(bottom->GetSafeHwnd()).top, 400);
    a->DestroyWindow();
    uitest::Screen::pump();
    EXPECT_TRUE(CSTShadowsManager::Instance().Active().empty());
    EXPECT_FALSE(IsWindowVisible(bottom->GetSafeHwnd()));
    // The next popup reuses the released windows.
    CWnd* b = f.popup(RECT{10, 10, 50, 50});
    CSTShadowsManager::Instance().SetShadow(b->GetSafeHwnd(), RECT{});
    // Compares the object itself. A reused shadow may come back in either direction, so both are
    // accepted.
    EXPECT_TRUE(f.shadowOf(b->GetSafeHwnd(), true) == bottom || f.shadowOf(b->GetSafeHwnd(), false) == bottom);
}

TEST(MemDC, CopiesBackUnlessDiscarded) {
    uitest::Screen screen;
    CWnd window;
    window.CreateEx(0, AfxRegisterWndClass(0), "dc", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr);
    CDC target;
    target.Attach(GetDC(window.GetSafeHwnd()));
    SetPixel(target.GetSafeHdc(), 3, 3, RGB(0, 0, 255));
    // Discarding comes first because the pixel must still be blue then. The second round turns it
    // red, and the block after the loop depends on that red.
    for (bool discard : {true, false}) {
        {
            // The inner scope matters: the copy back happens when this object is destroyed, which
            // must be before the pixel is read.
            CSTMemDC memory(&target, RECT{2, 2, 6, 6}, RGB(255, 0, 0));
            ASSERT_TRUE(memory.IsValid());
            if (discard)
                memory.Discard();
        }
        EXPECT_EQ(GetPixel(target.GetSafeHdc(), 3, 3), discard ? RGB(0, 0, 255) : RGB(255, 0, 0)) << discard;
    }
    {
        CSTMemDC memory(&target, RECT{0, 0, 10, 10});
        memory.FromTarget();
        EXPECT_EQ(GetPixel(memory.GetSafeHdc(), 3, 3), RGB(255, 0, 0));
        // Only the copy from the target is under test here, so nothing is written back.
        memory.Discard();
    }
    // Detach comes first so that the CDC's destructor does not delete a DC that was obtained with
    // GetDC and must be released instead.
    ReleaseDC(window.GetSafeHwnd(), target.Detach());
}

}  // namespace
