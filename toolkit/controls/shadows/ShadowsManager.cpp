/*
 * Places shadow windows beside a popup and keeps them in step with it. SetShadow has CreateShadow
 * take a window from the free list or make one, choose how it is drawn, place it and hook the
 * popup. From then on the hook posts messages to the shadow window, which moves itself in
 * OnReposition or is handed back through ReleaseShadow. A screen-copy shadow is shown late, by a
 * timer, and copies the screen at its first paint. Align walks the manager's active list, so only
 * shadows on that list are met by others.
 */
#include "toolkit/controls/shadows/ShadowsManager.h"

#include "toolkit/controls/shadows/MemDC.h"
#include "toolkit/controls/theme/AuxData.h"
#include "toolkit/controls/theme/ThemeManager.h"
#include "toolkit/common/color/ColorManager.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Layered.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace VNT {

namespace {

constexpr win::UINT_PTR kShowTimer = 1;

win::HWND mainWindow() {
    win::CWinApp* app = win::AfxGetApp();
    win::CWnd* main = app ? app->GetMainWnd() : nullptr;
    return main ? main->GetSafeHwnd() : nullptr;
}

win::RECT windowRect(win::HWND hwnd) {
    win::RECT rect{};
    win::GetWindowRect(hwnd, &rect);
    return rect;
}

// Inverted rectangles count as empty too, which lets CutExcluded test an intersection that came
// out negative.
bool emptyRect(const win::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool sameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// SetWindowPos sends WM_SIZE before it returns when the size changes, so for a layered shadow this
// call also rebuilds the picture.
void moveTo(win::HWND hwnd, const win::RECT& r) {
    win::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOREDRAW);
}

// The darkening of a screen-copy shadow pixel and the alpha of a layered
// one share the same ramp: 60, 45, 30, 15 away from the owner's edge, and
// corners of 3 * (d + 1) * (4 - r) over the first four pixels.
int ramp(int across, int along, int length) {
    // d is the distance to the nearer end. With length 20, along 1 and across 0 it is 1, giving 3
    // * 2 * 4 = 24; along 10 gives the full 60. Across must stay within 0 to 3, the thickness of
    // the shadows that use the ramp.
    const int d = std::min(along, length - 1 - along);
    if (d < 4)
        return 3 * (d + 1) * (4 - across);
    return 60 - 15 * across;
}

}  // namespace

win::LRESULT CSTShadowHook::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Copied to a local because the hook's own members must not be needed once the base call has
    // returned.
    CSTShadowWnd* shadow = m_pShadow;
    const win::LRESULT result = CSTWndHook::WindowProc(message, wParam, lParam);
    if (!shadow->GetSafeHwnd())
        return result;
    if (message == win::WM_DESTROY) {
        // Posted, not called directly: ReleaseShadow deletes this hook, which must not happen
        // while its WindowProc is still running.
        win::PostMessage(shadow->GetSafeHwnd(), SHADOW_RELEASE, 0, 0);
    } else if (message == win::WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const win::WINDOWPOS*>(lParam);
        // Only a change with both flags set is ignored, since then neither the popup's place nor
        // its size has changed; a pure move or a pure resize still counts.
        const win::UINT both = win::SWP_NOSIZE | win::SWP_NOMOVE;
        if (pos && (pos->flags & both) != both)
            win::PostMessage(shadow->GetSafeHwnd(), SHADOW_REPOSITION, 0, 0);
    }
    return result;
}

CSTShadowWnd::~CSTShadowWnd() {
    delete m_pHook;
    delete m_pSnapshot;
    if (GetSafeHwnd())
        DestroyWindow();
}

// For an owner of (100,100,300,200) and thickness 4 the bottom shadow is (104,200,304,204) and the
// right one (300,104,304,200). They touch without overlapping, and the bottom one covers the
// shared corner.
win::RECT CSTShadowWnd::ShadowRect(const win::RECT& owner) const {
    const int t = m_nThickness;
    if (emptyRect(owner))
        return win::RECT{};
    if (m_bHorizontal)
        return win::RECT{owner.left + t, owner.bottom, owner.right + t, owner.bottom + t};
    return win::RECT{owner.right, owner.top + t, owner.right + t, owner.bottom};
}

void CSTShadowWnd::Align() {
    win::RECT mine = windowRect(m_hWnd);
    const win::RECT before = mine;
    // Compares window rectangles as they are on screen, so the shadow must have been moved to its
    // own place first. Changes to mine build up over the loop, and later neighbours are tested
    // against the widened rectangle.
    for (CSTShadowWnd* other : CSTShadowsManager::Instance().Active()) {
        if (other == this || other->m_bHorizontal == m_bHorizontal || !other->GetSafeHwnd())
            continue;
        const win::RECT theirs = windowRect(other->m_hWnd);
        if (m_bHorizontal) {
            // The neighbour has to overlap this shadow's left edge by exactly one pixel. With a
            // neighbour from 101 to 105 and a left edge at 104, the edge moves by 2 * 4 + 1 to 95,
            // while the right edge stays.
            if (theirs.right == mine.left + 1 && mine.top > theirs.top && mine.top < theirs.bottom)
                mine.left -= 2 * (theirs.right - theirs.left) + 1;
        } else {
            if (theirs.bottom == mine.top + 1 && mine.right > theirs.left && mine.right < theirs.right)
                mine.top -= 2 * (theirs.bottom - theirs.top);
        }
    }
    if (!sameRect(mine, before))
        moveTo(m_hWnd, mine);
}

void CSTShadowWnd::CutExcluded() {
    // Works from the window's current rectangle, so it has to run after moveTo and Align; a later
    // move makes the region stale.
    const win::RECT mine = windowRect(m_hWnd);
    win::RECT cut{std::max(mine.left, m_rcExclude.left), std::max(mine.top, m_rcExclude.top),
                  std::min(mine.right, m_rcExclude.right), std::min(mine.bottom, m_rcExclude.bottom)};
    if (emptyRect(cut)) {
        // A null region makes the whole window visible again, removing a cut left from an earlier
        // position.
        win::SetWindowRgn(m_hWnd, nullptr, win::FALSE);
        return;
    }
    win::BandRegion region(win::RECT{0, 0, mine.right - mine.left, mine.bottom - mine.top});
    // Window regions use coordinates relative to the window: with the window's left at 104, a cut
    // from 110 to 130 becomes 6 to 26.
    region.subtract(win::RECT{cut.left - mine.left, cut.top - mine.top, cut.right - mine.left, cut.bottom - mine.top});
    win::SetWindowRgn(m_hWnd, &region, win::FALSE);
}

void CSTShadowWnd::OnReposition() {
    // A shadow with no owner has nothing to follow, so it only looks for neighbours.
    if (!m_bTracking || !m_hOwner) {
        Align();
        return;
    }
    const win::RECT target = ShadowRect(windowRect(m_hOwner));
    const win::RECT current = windowRect(m_hWnd);
    // Several posted messages may arrive for one place; those that find the window already there
    // end here and spare the snapshot.
    if (sameRect(target, current))
        return;
    moveTo(m_hWnd, target);
    Align();
    CutExcluded();
    if (m_bScreenCopy) {
        // The shadow is hidden and its old picture dropped, because the copy must show what lies
        // under the new position. The timer shows it again and the next paint takes a new copy. A
        // null insert-after handle means the top of the z-order, so outside theme 0 this call also
        // raises the window.
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE |
                              (CSTThemeManager::Instance().GetTheme() == 0 ? win::SWP_NOZORDER : 0));
        delete m_pSnapshot;
        m_pSnapshot = nullptr;
        win::SetTimer(m_hWnd, kShowTimer, 1, nullptr);
    }
}

void CSTShadowWnd::TakeSnapshot() {
    delete m_pSnapshot;
    m_pSnapshot = nullptr;
    const win::RECT mine = windowRect(m_hWnd);
    win::CDC screen;
    screen.Attach(win::GetWindowDC(nullptr));
    m_pSnapshot = new CSTMemDC(&screen, mine);
    // Without this the snapshot's destructor would copy the darkened pixels back to its target.
    // That target is the local screen context, which is gone once this method returns, so
    // FromTarget must not be called on the snapshot later either.
    m_pSnapshot->Discard();
    m_pSnapshot->FromTarget();
    const int w = mine.right - mine.left;
    const int h = mine.bottom - mine.top;
    // Darken each pixel by the ramp, clamping at 0.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The right shadow passes h + 8 so that its lower end is at least 8 pixels from the
            // assumed end and never enters the corner branch of ramp.
            const int n = m_bHorizontal ? ramp(y, x, w) : ramp(x, y, h + 8);
            const win::COLORREF c = win::GetPixel(m_pSnapshot->GetSafeHdc(), x, y);
            // With n = 60 a channel of 200 becomes 140 and one of 40 becomes 0.
            const auto dark = [n](int v) { return static_cast<win::BYTE>(std::max(0, v - n)); };
            win::SetPixel(m_pSnapshot->GetSafeHdc(), x, y,
                          win::RGB(dark(win::GetRValue(c)), dark(win::GetGValue(c)), dark(win::GetBValue(c))));
        }
    }
    // Detached first, so that the CDC destructor does not delete a handle that has to be given
    // back with ReleaseDC.
    win::ReleaseDC(nullptr, screen.Detach());
}

void CSTShadowWnd::OnPaint() {
    win::PAINTSTRUCT ps;
    const win::HDC dc = win::BeginPaint(m_hWnd, &ps);
    win::RECT client{};
    win::GetClientRect(m_hWnd, &client);
    if (m_bScreenCopy) {
        // Taken once and reused by later paints, until a move or a new owner drops it.
        if (!m_pSnapshot)
            TakeSnapshot();
        if (m_pSnapshot && m_pSnapshot->GetSafeHdc())
            win::BitBlt(dc, 0, 0, client.right, client.bottom, m_pSnapshot->GetSafeHdc(), 0, 0, win::SRCCOPY);
    } else {
        const win::COLORREF color = m_bAlpha ? win::RGB(0, 0, 0) : CSTKColorManager::Instance().GetColor(16);
        const win::HBRUSH brush = win::CreateSolidBrush(color);
        win::FillRect(dc, &client, brush);
        win::DeleteObject(brush);
    }
    win::EndPaint(m_hWnd, &ps);
}

void CSTShadowWnd::ApplyAlphaImage() {
    const win::RECT mine = windowRect(m_hWnd);
    const int w = mine.right - mine.left;
    const int h = mine.bottom - mine.top;
    if (w <= 0 || h <= 0 || !CSTShadowsManager::Instance().m_pfnUpdateLayeredWindow)
        return;
    win::BITMAPINFO info;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::CDC memory;
    memory.CreateCompatibleDC(nullptr);
    const win::HBITMAP bitmap =
        win::CreateDIBSection(memory.GetSafeHdc(), &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return;
    const win::COLORREF s = CSTKColorManager::Instance().GetColor(59);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int across = m_bHorizontal ? y : x;
            const int along = m_bHorizontal ? x : y;
            // The right shadow's rounded corner is at its top only.
            const int alpha = m_bHorizontal ? ramp(across, along, w) : ramp(across, along, h + 8);
            const float f = static_cast<float>(alpha) / 60.0f;
            const auto channel = [f](int v) { return static_cast<std::uint32_t>(static_cast<float>(v) * f); };
            // The bitmap is stored bottom-up, so the rows are flipped: with h = 4, y = 0 lands in
            // stored row 3. Alpha takes the top byte, then red, green and blue.
            pixels[(h - 1 - y) * w + x] = (static_cast<std::uint32_t>(alpha) << 24) |
                                          (channel(win::GetRValue(s)) << 16) | (channel(win::GetGValue(s)) << 8) |
                                          channel(win::GetBValue(s));
        }
    }
    const win::HGDIOBJ old = win::SelectObject(memory.GetSafeHdc(), bitmap);
    win::BLENDFUNCTION blend;
    blend.AlphaFormat = win::AC_SRC_ALPHA;
    const win::SIZE size{w, h};
    const win::POINT origin{0, 0};
    // The null position leaves the window where it is; size and picture are replaced together.
    win::UpdateLayeredWindow(m_hWnd, nullptr, nullptr, &size, memory.GetSafeHdc(), &origin, 0, &blend, win::ULW_ALPHA);
    win::SelectObject(memory.GetSafeHdc(), old);
    win::DeleteObject(bitmap);
}

win::LRESULT CSTShadowWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_TIMER:
        if (wParam != kShowTimer)
            break;
        win::KillTimer(m_hWnd, kShowTimer);
        // ReleaseShadow clears the owner, so a timer still pending at that moment cannot show a
        // window on the free list.
        if (m_hOwner)
            win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                              win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOZORDER | win::SWP_NOMOVE |
                                  win::SWP_NOSIZE);
        return 0;
    case SHADOW_REPOSITION: OnReposition(); return 0;
    case SHADOW_RELEASE: CSTShadowsManager::Instance().ReleaseShadow(this); return 0;
    // Lets the mouse through to the window below, so the shadow never takes a click.
    case win::WM_NCHITTEST: return win::HTTRANSPARENT;
    // Claims the background is erased without touching it, so the pixels under a newly shown
    // screen-copy shadow are still there for TakeSnapshot to read.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_PAINT: OnPaint(); return 0;
    case win::WM_SIZE:
        // A zero lParam is a 0 by 0 size, for which there is no picture to build.
        if (m_bAlpha && lParam != 0)
            ApplyAlphaImage();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CSTShadowsManager& CSTShadowsManager::Instance() {
    static CSTShadowsManager manager;
    return manager;
}

CSTShadowsManager::CSTShadowsManager()
    : m_pfnUpdateLayeredWindow(win::layeredWindowEntryPoint("UpdateLayeredWindow")) {}

CSTShadowsManager::~CSTShadowsManager() { DestroyAll(); }

// The two lists own the shadow windows: CreateShadow puts a finished shadow on the active list,
// and ReleaseShadow moves it to the free one.
void CSTShadowsManager::DestroyAll() {
    for (CSTShadowWnd* shadow : m_active)
        delete shadow;
    for (CSTShadowWnd* shadow : m_free)
        delete shadow;
    m_active.clear();
    m_free.clear();
}

// The bottom shadow is already on the active list when the right one is created, so the second
// Align can see the first.
void CSTShadowsManager::SetShadow(win::HWND owner, const win::RECT& exclude) {
    if (!win::IsWindow(owner))
        return;
    const win::RECT rect = windowRect(owner);
    CreateShadow(win::TRUE, rect, exclude, owner);
    CreateShadow(win::FALSE, rect, exclude, owner);
}

CSTShadowWnd* CSTShadowsManager::CreateShadow(win::BOOL horizontal, const win::RECT& owner, const win::RECT& exclude,
                                              win::HWND ownerWindow) {
    CSTShadowWnd* shadow = nullptr;
    // A recycled shadow keeps its window handle, so the creation below is skipped; the fields that
    // depend on the owner are written anew.
    if (!m_free.empty()) {
        shadow = m_free.front();
        m_free.pop_front();
    } else {
        shadow = new CSTShadowWnd;
    }
    shadow->m_hOwner = ownerWindow;
    shadow->m_rcExclude = exclude;
    shadow->m_bAlpha = m_pfnUpdateLayeredWindow != nullptr;
    // The drawing mode falls through in order: layered if the entry point was found, else a screen
    // copy unless the auxiliary data forbids it, else solid.
    shadow->m_bScreenCopy = !shadow->m_bAlpha && !CSTAuxData::Instance().m_bNoScreenCopyShadows;
    if (!shadow->GetSafeHwnd()) {
        const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
        const win::DWORD exStyle = win::WS_EX_TOOLWINDOW | (shadow->m_bAlpha ? win::WS_EX_LAYERED : 0);
        if (!shadow->CreateEx(exStyle, cls, "", win::WS_POPUP, 0, 0, 0, 0, mainWindow(), nullptr)) {
            // A shadow that cannot be made is skipped.
            delete shadow;
            return nullptr;
        }
    }
    // A recycled window may still carry the region cut for its previous owner.
    win::SetWindowRgn(shadow->GetSafeHwnd(), nullptr, win::FALSE);
    // Thickness and orientation must be set before moveTo: ShadowRect reads both, and the WM_SIZE
    // sent during the move makes ApplyAlphaImage read the orientation.
    shadow->m_nThickness = shadow->m_bAlpha || shadow->m_bScreenCopy ? 4 : 2;
    shadow->m_bHorizontal = horizontal;
    moveTo(shadow->GetSafeHwnd(), shadow->ShadowRect(owner));
    shadow->m_bTracking = win::TRUE;
    delete shadow->m_pHook;
    shadow->m_pHook = new CSTShadowHook(shadow);
    shadow->m_pHook->HookWindow(ownerWindow);
    shadow->Align();
    m_active.push_back(shadow);
    shadow->CutExcluded();
    const win::HWND hwnd = shadow->GetSafeHwnd();
    // With the owner window cleared, raising the shadow does not involve the main window; the link
    // is restored at the end.
    win::SetWindowLongPtr(hwnd, win::GWLP_HWNDPARENT, 0);
    // This shadow is only raised here and stays hidden until the timer fires, while the other
    // kinds are shown at once.
    if (shadow->m_bScreenCopy) {
        win::SetWindowPos(hwnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
        delete shadow->m_pSnapshot;
        shadow->m_pSnapshot = nullptr;
        win::SetTimer(hwnd, kShowTimer, 1, nullptr);
    } else {
        win::SetWindowPos(hwnd, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE);
    }
    win::SetWindowLongPtr(hwnd, win::GWLP_HWNDPARENT, reinterpret_cast<win::LONG_PTR>(mainWindow()));
    return shadow;
}

void CSTShadowsManager::ReleaseShadow(CSTShadowWnd* shadow) {
    auto it = std::find(m_active.begin(), m_active.end(), shadow);
    if (it == m_active.end())
        return;  // released already (a second release message)
    delete shadow->m_pHook;
    shadow->m_pHook = nullptr;
    delete shadow->m_pSnapshot;
    shadow->m_pSnapshot = nullptr;
    // With tracking off and no owner, a reposition message still in the queue can no longer move
    // the window back to the old popup.
    shadow->m_bTracking = win::FALSE;
    shadow->m_hOwner = nullptr;
    if (shadow->GetSafeHwnd())
        shadow->ShowWindow(win::SW_HIDE);
    m_active.erase(it);
    m_free.push_back(shadow);
}

}  // namespace VNT
