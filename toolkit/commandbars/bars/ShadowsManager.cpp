/*
 * Gives popup bars, and the controls that open them, shadows made of two strip windows, one below
 * and one to the right. SetShadow and SetControlShadow test the theme and pass a screen rectangle
 * to CreateShadow once per strip; that call places the strip, stretches it to strips already
 * there, cuts out owners' rectangles, shows it and hooks the owner's window. Sizing a strip sends
 * WM_SIZE, which builds the layered gradient, while a plain strip is filled on WM_PAINT. The
 * manager's list holds the live strips; they end in RemoveShadow, reached from RemoveShadows or
 * the owner's WM_DESTROY.
 */
#include "toolkit/commandbars/bars/ShadowsManager.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Layered.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageHelpers.h"

#include <algorithm>
#include <cstdint>

namespace VNT {

namespace {

// A null handle yields the all-zero rectangle, so callers get defined numbers without a check of
// their own.
win::RECT shadowWindowRect(win::HWND hwnd) {
    win::RECT r{0, 0, 0, 0};
    if (hwnd)
        win::GetWindowRect(hwnd, &r);
    return r;
}

// The comparisons are strict, so rectangles that merely share an edge do not meet: a strip whose
// top is 220 does not meet a bar whose bottom is 220.
bool shadowRectsMeet(const win::RECT& a, const win::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Z-order and activation stay as they are, so moving a strip does not take the focus from an open
// menu. A changed size still arrives as WM_SIZE, which rebuilds a layered strip's picture.
void shadowMove(win::HWND hwnd, const win::RECT& r) {
    win::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOREDRAW | win::SWP_NOOWNERZORDER);
}

// The system shows drop shadows under menus.
bool systemDropShadows() {
    win::BOOL on = win::FALSE;
    return win::SystemParametersInfo(win::SPI_GETDROPSHADOW, 0, &on, 0) && on;
}

}  // namespace

CSTKShadowsManager::CShadowWnd::CShadowWnd(win::DWORD options, CSTKCommandBar* owner, win::BOOL controlShadow,
                                           win::BOOL alpha)
    : m_dwOptions(options), m_pOwner(owner), m_bControlShadow(controlShadow), m_bAlpha(alpha) {}

win::BOOL CSTKShadowsManager::CShadowWnd::Create(win::BOOL horizontal, const win::RECT& barRect) {
    if (!m_hWnd) {
        CSTKCommandBars* bars = m_pOwner ? m_pOwner->GetCommandBars() : nullptr;
        // CS_SAVEBITS lets the system restore what the strip covered without repainting the
        // windows below. It is also used when there are no command bars to ask.
        const win::UINT style = !bars || bars->GetOptions().bPopupsSaveBits ? win::CS_SAVEBITS | win::CS_OWNDC : 0;
        const char* cls = win::AfxRegisterWndClass(style, win::LoadCursor(nullptr, win::IDC_ARROW));
        win::CWnd* site = m_pOwner ? m_pOwner->GetSite() : nullptr;
        const win::DWORD ex = win::WS_EX_TOOLWINDOW | (m_bAlpha ? win::WS_EX_LAYERED : 0);
        // The window starts with no size; shadowMove below gives it one. The site becomes the
        // owner window of this popup, which keeps the strip above it.
        if (!CreateEx(ex, cls, "", win::WS_POPUP, 0, 0, 0, 0, site ? site->GetSafeHwnd() : nullptr, nullptr))
            return win::FALSE;
    }
    ClearRegion();
    // Set before the move, because WM_SIZE arrives during the move and buildPicture reads the
    // orientation to choose its gradient.
    m_bHorizontal = horizontal;
    // Each strip starts d pixels in from the bar's corner, and the bottom right corner belongs to
    // the horizontal one. For a bar {10,20,110,220} and d = 4 the strip below is {14,220,114,224}
    // and the one to the right is {110,24,114,220}, so they touch without overlapping.
    const int d = m_bAlpha ? 4 : 2;
    const win::RECT r = horizontal ? win::RECT{barRect.left + d, barRect.bottom, barRect.right + d, barRect.bottom + d}
                                   : win::RECT{barRect.right, barRect.top + d, barRect.right + d, barRect.bottom};
    shadowMove(m_hWnd, r);
    return win::TRUE;
}

// Removing the region makes the whole strip visible again. The cuts go with it, since otherwise
// the next ExcludeRect would apply the old ones once more.
void CSTKShadowsManager::CShadowWnd::ClearRegion() {
    m_cuts.clear();
    if (m_hWnd && m_bHasRegion)
        win::SetWindowRgn(m_hWnd, nullptr, win::FALSE);
    m_bHasRegion = win::FALSE;
}

// The window region is rebuilt from the full strip with all remembered cuts subtracted. A
// rectangle that misses the strip where it stands now is not remembered, so the strip has to be in
// its final place before cuts are made.
void CSTKShadowsManager::CShadowWnd::ExcludeRect(const win::RECT& screenRect) {
    const win::RECT mine = shadowWindowRect(m_hWnd);
    if (!shadowRectsMeet(mine, screenRect))
        return;
    // Every cut so far stays out: a second owner's rectangle adds to the
    // first instead of replacing it.
    m_cuts.push_back(screenRect);
    // A window region counts from the window's own corner, so each cut is clamped to the strip and
    // then shifted. Strip {14,220,114,224} with cut {50,200,80,300} loses {36,0,66,4}.
    win::BandRegion region(win::RECT{0, 0, mine.right - mine.left, mine.bottom - mine.top});
    for (const win::RECT& cut : m_cuts)
        region.subtract(win::RECT{std::max(mine.left, cut.left) - mine.left, std::max(mine.top, cut.top) - mine.top,
                                  std::min(mine.right, cut.right) - mine.left,
                                  std::min(mine.bottom, cut.bottom) - mine.top});
    win::SetWindowRgn(m_hWnd, &region, win::FALSE);
    m_bHasRegion = win::TRUE;
}

// Looks for a strip of the other orientation whose far edge overlaps this one's near edge by
// exactly one pixel and which spans it crosswise. The loop works on a copy of the rectangle, so a
// later neighbour is compared with the edge already moved, and the window itself moves at most
// once.
void CSTKShadowsManager::CShadowWnd::AdjustToNeighbours(const std::vector<CShadowWnd*>& shadows) {
    win::RECT mine = shadowWindowRect(m_hWnd);
    const win::RECT before = mine;
    for (CShadowWnd* other : shadows) {
        if (other == this || other->m_bHorizontal == m_bHorizontal || !other->GetSafeHwnd())
            continue;
        const win::RECT theirs = shadowWindowRect(other->m_hWnd);
        if (m_bHorizontal) {
            // Example: a vertical strip {110,24,114,220} and this strip at {113,100,213,104}
            // match, because 114 is 113 + 1. The left edge moves by 2 * 4 + 1 to 104.
            if (theirs.right == mine.left + 1 && theirs.top < mine.top && theirs.bottom > mine.bottom)
                mine.left -= 2 * (theirs.right - theirs.left) + 1;
        } else if (theirs.bottom == mine.top + 1 && theirs.left < mine.right && theirs.right > mine.right) {
            // Example: a horizontal strip {14,220,114,224} above this one at {60,223,64,300} moves
            // the top from 223 to 215, twice the other's depth of 4.
            mine.top -= 2 * (theirs.bottom - theirs.top);
        }
    }
    if (mine.left != before.left || mine.top != before.top)
        shadowMove(m_hWnd, mine);
}

// Receives the messages of the owner's window, not of the strip. It returns 0 in all cases and
// leaves the message's parameters unchanged.
int CSTKShadowsManager::CShadowWnd::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM&,
                                                  win::LRESULT&) {
    // A nonzero wParam means the owner is being shown. SW_SHOWNA shows the strip without
    // activating it, so the owner's activation is not disturbed.
    if (message == win::WM_SHOWWINDOW && m_hWnd) {
        if (wParam)
            ShowWindow(win::SW_SHOWNA);
        else
            ShowWindow(win::SW_HIDE);
    } else if (message == win::WM_DESTROY) {
        // RemoveShadow deletes this object when it is in the manager's list, so nothing after that
        // call may touch a member.
        CSTKHookManager::Instance().RemoveHook(hwnd, this);
        CSTKShadowsManager::Instance().RemoveShadow(this);
    }
    return 0;
}

void CSTKShadowsManager::CShadowWnd::paintSolid() {
    win::PAINTSTRUCT ps;
    win::HDC hdc = win::BeginPaint(m_hWnd, &ps);
    win::RECT client;
    GetClientRect(&client);
    win::CDC dc;
    dc.Attach(hdc);
    const win::COLORREF color =
        m_bAlpha ? win::RGB(0, 0, 0)
                 : CSTKColorManager::Instance().GetColor(static_cast<win::COLORREF>(win::COLOR_BTNSHADOW));
    dc.FillSolidRect(&client, color);
    // The DC belongs to BeginPaint and EndPaint. Detaching it keeps the CDC destructor from
    // deleting it.
    dc.Detach();
    win::EndPaint(m_hWnd, &ps);
}

// Fills a 32-bit bitmap of the window's size and hands it to the system as the strip's content.
// Plain strips, strips whose owner was cleared and empty sizes return early; the owner is needed
// for its theme's shadow colour.
void CSTKShadowsManager::CShadowWnd::buildPicture() {
    if (!m_bAlpha || !m_pOwner || !win::layeredWindowEntryPoint("UpdateLayeredWindow"))
        return;
    win::RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0)
        return;
    win::HDC screen = win::GetDC(nullptr);
    win::HDC memory = win::CreateCompatibleDC(screen);
    win::BYTE* bits = nullptr;
    win::HBITMAP dib = STKCreateDIBSection32(screen, w, h, &bits);
    if (dib && bits) {
        const win::COLORREF shadow = m_pOwner->GetPaintManager()->m_clrPopupShadow;
        const int R = win::GetRValue(shadow), G = win::GetGValue(shadow), B = win::GetBValue(shadow);
        // Option bit 0 halves the strength: the row touching the bar reaches an alpha of 15 * 4 =
        // 60 out of 255, against 30 * 4 = 120 without the bit.
        const bool light = (m_dwOptions & 1) != 0;
        const int k = light ? 3 : 6, s = light ? 15 : 30;
        auto* pixels = reinterpret_cast<std::uint32_t*>(bits);
        // Strength and colour fraction (numerator over 20) of a pixel.
        const auto put = [&](int x, int y, int alpha, int twentieths) {
            const std::uint32_t value =
                static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(R * twentieths / 20) << 16 |
                static_cast<std::uint32_t>(G * twentieths / 20) << 8 | static_cast<std::uint32_t>(B * twentieths / 20);
            // Bottom-up rows.
            pixels[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                value;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (m_bHorizontal) {
                    // Row j = 4 touches the bar, 1 is the farthest.
                    const int j = std::clamp(4 - y, 1, 4);
                    // Both ends fade over four pixels. In the row touching the bar, at full
                    // strength, alpha runs 24, 48, 72, 96 from the left end and then stays at 120;
                    // the right end mirrors this.
                    const int fromLeft = x + 1, fromRight = w - x;
                    if (fromLeft <= 4)
                        put(x, y, k * fromLeft * j, fromLeft * j);
                    else if (fromRight <= 4)
                        put(x, y, k * fromRight * j, fromRight * j);
                    else
                        put(x, y, s * j, j * 5);
                } else {
                    // The column next to the bar has c = 4 and is the strongest. The fade is at
                    // the top end alone, because the bottom end runs on into the horizontal strip.
                    const int c = std::clamp(4 - x, 1, 4);
                    const int t = y + 1;
                    if (t <= 4)
                        put(x, y, k * c * t, c * t);
                    else
                        put(x, y, s * c, c * 5);
                }
            }
        win::HGDIOBJ old = win::SelectObject(memory, dib);
        win::POINT source{0, 0};
        win::SIZE size{w, h};
        win::BLENDFUNCTION blend;
        blend.BlendOp = win::AC_SRC_OVER;
        blend.SourceConstantAlpha = 255;
        blend.AlphaFormat = win::AC_SRC_ALPHA;
        // The null position leaves the window where it is; size and pixels come from the bitmap.
        win::UpdateLayeredWindow(m_hWnd, screen, nullptr, &size, memory, &source, 0, &blend, win::ULW_ALPHA);
        // The bitmap must leave the memory DC first, as GDI does not delete a bitmap that is still
        // selected.
        win::SelectObject(memory, old);
    }
    if (dib)
        win::DeleteObject(dib);
    win::DeleteDC(memory);
    win::ReleaseDC(nullptr, screen);
}

win::LRESULT CSTKShadowsManager::CShadowWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    // Claims the background is erased, so no default brush flashes before the strip is painted.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_PAINT: paintSolid(); return 0;
    case win::WM_SIZE:
        // The low word is the width and the high word the height. If either is zero there is
        // nothing to build a bitmap from.
        if ((lParam & 0xFFFF) && ((lParam >> 16) & 0xFFFF))
            buildPicture();
        break;
    case win::WM_NCHITTEST:
        // The mouse passes through to the window below.
        return win::HTTRANSPARENT;
    default: break;
    }
    return win::CWnd::WindowProc(message, wParam, lParam);
}

CSTKShadowsManager& CSTKShadowsManager::Instance() {
    // Never destroyed: shadows of bars destroyed at exit still find it.
    static auto* instance = new CSTKShadowsManager;
    return *instance;
}

win::BOOL CSTKShadowsManager::IsAlphaShadowsSupported() const {
    return !CSTKColorManager::Instance().IsLowResolution(nullptr) &&
                   win::layeredWindowEntryPoint("UpdateLayeredWindow") != nullptr
               ? win::TRUE
               : win::FALSE;
}

void CSTKShadowsManager::SetShadow(CSTKCommandBar* bar, const win::RECT& exclude) {
    if (!bar || !bar->GetSafeHwnd() || bar->IsCustomizeMode())
        return;
    // Option bit 0 brings shadows regardless of the system setting. Without it both layered
    // windows and the system's own drop shadow setting are required.
    if (!(bar->GetPaintManager()->m_nPopupBarShadowOptions & 1) && (!IsAlphaShadowsSupported() || !systemDropShadows()))
        return;
    const win::RECT r = shadowWindowRect(bar->GetSafeHwnd());
    CreateShadow(win::TRUE, r, exclude, bar, win::FALSE);
    CreateShadow(win::FALSE, r, exclude, bar, win::FALSE);
}

// The control's rectangle comes from the parent bar, but the popup is passed as owner, so the
// strips follow the popup's showing and destruction. Both low option bits must be set, and
// CreateShadow needs the popup's window to exist already.
void CSTKShadowsManager::SetControlShadow(CSTKControl* control) {
    CSTKCommandBar* parent = control ? control->GetParent() : nullptr;
    CSTKCommandBar* popup = control ? control->GetCommandBar() : nullptr;
    if (!parent || !popup || !parent->GetSafeHwnd() || parent->IsCustomizeMode() ||
        (parent->GetPaintManager()->m_nPopupBarShadowOptions & 3) != 3)
        return;
    win::RECT r = control->GetRect();
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::ClientToScreen(parent->GetSafeHwnd(), &a);
    win::ClientToScreen(parent->GetSafeHwnd(), &b);
    r = win::RECT{a.x, a.y, b.x, b.y};
    // An empty rectangle cuts nothing out.
    const win::RECT none{0, 0, 0, 0};
    CreateShadow(win::TRUE, r, none, popup, win::TRUE);
    CreateShadow(win::FALSE, r, none, popup, win::TRUE);
}

// The result belongs to the manager's list, so callers must not delete it. Null comes back without
// a paint manager, with shadows switched off, without an owner window, or when the strip's window
// cannot be made.
CSTKShadowsManager::CShadowWnd* CSTKShadowsManager::CreateShadow(win::BOOL horizontal, const win::RECT& barRect,
                                                                 const win::RECT& exclude, CSTKCommandBar* owner,
                                                                 win::BOOL controlShadow) {
    CSTKPaintManager* pm = owner ? owner->GetPaintManager() : nullptr;
    if (!pm || !pm->m_bShowShadow || !owner->GetSafeHwnd())
        return nullptr;
    const auto options = static_cast<win::DWORD>(pm->m_nPopupBarShadowOptions);
    auto* shadow = new CShadowWnd(options, owner, controlShadow, IsAlphaShadowsSupported());
    if (!shadow->Create(horizontal, barRect)) {
        delete shadow;
        return nullptr;
    }
    // Stretching comes before the cuts, since they are computed from the strip's position and
    // would travel with a later move. The strip is not in the list yet, so it meets just the
    // earlier ones.
    shadow->AdjustToNeighbours(m_shadows);
    m_shadows.push_back(shadow);
    if (options & 2)
        shadow->ExcludeRect(exclude);
    // No shadow covers a bar that casts shadows, its own included; the
    // shadows already there keep clear of the new owner as well (a parent
    // menu's shadow never covers its submenu).
    const win::RECT ownerRect = shadowWindowRect(owner->GetSafeHwnd());
    for (CShadowWnd* other : m_shadows) {
        if (CSTKCommandBar* bar = other->GetOwner(); bar && bar->GetSafeHwnd())
            shadow->ExcludeRect(shadowWindowRect(bar->GetSafeHwnd()));
        if (other != shadow && other->GetOwner() != owner)
            other->ExcludeRect(ownerRect);
    }
    // Shown after the cuts are in place, so the strip does not flash over a bar, and without
    // activation.
    win::SetWindowPos(shadow->GetSafeHwnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW |
                          win::SWP_NOOWNERZORDER);
    CSTKHookManager::Instance().SetHook(owner->GetSafeHwnd(), shadow);
    return shadow;
}

// The search compares pointers, so a call for a strip already taken off the list ends without
// touching the object.
void CSTKShadowsManager::RemoveShadow(CShadowWnd* shadow) {
    const auto it = std::find(m_shadows.begin(), m_shadows.end(), shadow);
    if (it == m_shadows.end())
        return;
    // Leaves the list first: a nested call for the same strip, set off by the messages below, then
    // finds nothing and cannot delete it twice.
    m_shadows.erase(it);
    if (shadow->GetSafeHwnd())
        shadow->ShowWindow(win::SW_HIDE);
    shadow->ClearOwner();
    // Hooks go before the object does, or the owner's next message would reach freed memory.
    CSTKHookManager::Instance().RemoveAll(shadow);
    if (shadow->GetSafeHwnd())
        shadow->DestroyWindow();
    delete shadow;
}

void CSTKShadowsManager::RemoveShadows(win::CWnd* bar) {
    if (!bar)
        return;
    // A copy, because RemoveShadow erases from the member list while this loop runs.
    const std::vector<CShadowWnd*> all = m_shadows;
    for (CShadowWnd* shadow : all)
        if (shadow->GetOwner() && static_cast<win::CWnd*>(shadow->GetOwner()) == bar) {
            if (bar->GetSafeHwnd())
                CSTKHookManager::Instance().RemoveHook(bar->GetSafeHwnd(), shadow);
            RemoveShadow(shadow);
        }
}

// Moves the strips as Create would place them for the grown bar. With dx = 20 and dy = 30,
// {14,220,114,224} becomes {14,250,134,254} and {110,24,114,220} becomes {130,24,134,250}. Control
// shadows are skipped, since the opening control has not grown.
void CSTKShadowsManager::OffsetShadows(CSTKPopupBar* bar, int dx, int dy) {
    for (CShadowWnd* shadow : m_shadows) {
        if (static_cast<CSTKCommandBar*>(bar) != shadow->GetOwner() || !shadow->GetSafeHwnd() ||
            shadow->IsControlShadow())
            continue;
        shadow->ClearRegion();
        win::RECT r = shadowWindowRect(shadow->GetSafeHwnd());
        if (shadow->IsHorizontal()) {
            r.top += dy;
            r.bottom += dy;
            r.right += dx;
        } else {
            r.left += dx;
            r.right += dx;
            r.bottom += dy;
        }
        win::SetWindowPos(shadow->GetSafeHwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
    }
}

}  // namespace VNT
