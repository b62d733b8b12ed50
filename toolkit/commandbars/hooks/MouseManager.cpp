/*
 * Routes a thread's mouse messages to the popup bars on its tracking list. MouseProc takes them
 * from the hook, swallows some, records the position and, while bars are tracked, calls preview,
 * which decides by the point whether to leave the popups alone, pass them the move or close them.
 * Closing goes through OnTrackLost, which may change the list, so code that calls into bars works
 * on a copy or starts again from the front, and holds a reference across the call. Mouse-leave
 * tracking runs apart from this, with a timer that polls the one watched window.
 */
#include "toolkit/commandbars/hooks/MouseManager.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/common/drawing/DrawHelpers.h"

#include <algorithm>

namespace VNT {

namespace {

// The last mouse position the hook saw (process-wide).
win::POINT g_lastMouse{-1, -1};

bool isMove(win::UINT message) { return message == win::WM_MOUSEMOVE || message == win::WM_NCMOUSEMOVE; }

bool isPress(win::UINT message) {
    switch (message) {
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
    case win::WM_NCLBUTTONDOWN:
    case win::WM_NCRBUTTONDOWN:
    case win::WM_NCMBUTTONDOWN: return true;
    default: return false;
    }
}

// The right and bottom edges lie outside: with left 0 and right 10, x = 9 is in and x = 10 is not.
bool isInsideRect(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// Each calling thread gets its own list, hot bar and hook, so a bar must be removed on the thread
// that added it.
CSTKMouseManager& CSTKMouseManager::Instance() {
    static thread_local CSTKMouseManager manager;
    return manager;
}

CSTKMouseManager::CSTKMouseManager() { m_hMouseHook = win::SetWindowsHookEx(win::WH_MOUSE, &MouseProc, nullptr, 0); }

CSTKMouseManager::~CSTKMouseManager() {
    if (m_hMouseHook)
        win::UnhookWindowsHookEx(m_hMouseHook);
}

void CSTKMouseManager::AddTrackedBar(CSTKCommandBar* bar) {
    // The first popup takes over from a different hot bar. The member is cleared before OnHotLost,
    // so code reached from there no longer finds the old bar hot.
    if (m_arrTracked.empty() && m_pHotBar && m_pHotBar != bar) {
        CSTKCommandBar* hot = m_pHotBar;
        m_pHotBar = nullptr;
        hot->OnHotLost();
    }
    // A bar is listed once at most, so the single erase in RemoveTrackedBar takes it off
    // completely. The list itself takes no reference.
    if (!IsTracked(bar))
        m_arrTracked.push_back(bar);
}

void CSTKMouseManager::RemoveTrackedBar(CSTKCommandBar* bar) {
    auto it = std::find(m_arrTracked.begin(), m_arrTracked.end(), bar);
    // A bar that is already off the list changes nothing, which lets the closing loops call this
    // after OnTrackLost has removed the bar itself.
    if (it == m_arrTracked.end())
        return;
    m_arrTracked.erase(it);
    if (m_arrTracked.empty()) {
        RefreshTracking();
        m_bMenuExpanded = win::FALSE;
    }
    m_bIgnoreNextRelease = win::FALSE;
}

win::BOOL CSTKMouseManager::IsTracked(const CSTKCommandBar* bar) const {
    return std::find(m_arrTracked.begin(), m_arrTracked.end(), bar) != m_arrTracked.end();
}

void CSTKMouseManager::RefreshTracking() {
    // The move that follows carries the same point as the last one, and MouseProc would drop it as
    // a repeat while bars are tracked.
    g_lastMouse = win::POINT{-1, -1};
    win::POINT at{0, 0};
    if (win::GetCursorPos(&at))
        win::SetCursorPos(at.x, at.y);
}

void CSTKMouseManager::SendTrackLostAll() {
    // The front is read afresh on each turn because closing one popup may take others with it.
    while (!m_arrTracked.empty()) {
        // The bar may be released by its own closing: it is held until the
        // call returns, and taken off the list when its closing did not.
        CSTKCommandBar* bar = m_arrTracked.front();
        bar->InternalAddRef();
        bar->OnTrackLost();
        if (!m_arrTracked.empty() && m_arrTracked.front() == bar)
            RemoveTrackedBar(bar);
        bar->InternalRelease();
    }
}

// Works from the lock counts: with the first bar at 1 and a submenu added later at 0, the submenu
// closes and the first bar stays.
void CSTKMouseManager::SendTrackLostUnlocked() {
    if (m_arrTracked.empty() || m_arrTracked.front()->GetTrackingLock() <= 0)
        return;
    const std::vector<CSTKCommandBar*> bars = m_arrTracked;
    for (CSTKCommandBar* bar : bars) {
        // The copy may name bars that an earlier OnTrackLost removed, so the list is asked before
        // the pointer is used.
        if (!IsTracked(bar) || bar->GetTrackingLock() != 0)
            continue;
        bar->InternalAddRef();
        bar->OnTrackLost();
        RemoveTrackedBar(bar);
        bar->InternalRelease();
    }
}

// Locks are counted, so each locking call needs its unlocking one. Bars added between the two did
// not get the increment.
void CSTKMouseManager::LockTrackedBars(win::BOOL lock) {
    for (CSTKCommandBar* bar : m_arrTracked)
        bar->SetTrackingLock(bar->GetTrackingLock() + (lock ? 1 : -1));
}

win::BOOL CSTKMouseManager::IsTrackedLock(const CSTKCommandBar* bar) const {
    if (m_arrTracked.empty())
        return win::FALSE;
    return !bar || bar->GetTrackingLock() > 0 || !IsTracked(bar);
}

void CSTKMouseManager::AddTrustedWindow(win::HWND hwnd) {
    if (std::find(m_arrTrusted.begin(), m_arrTrusted.end(), hwnd) == m_arrTrusted.end())
        m_arrTrusted.push_back(hwnd);
}

void CSTKMouseManager::RemoveTrustedWindow(win::HWND hwnd) {
    m_arrTrusted.erase(std::remove(m_arrTrusted.begin(), m_arrTrusted.end(), hwnd), m_arrTrusted.end());
}

void CSTKMouseManager::TrackMouseLeave(win::HWND hwnd) {
    if (hwnd == m_hwndLeave)
        return;
    // The previous window is told at once, by a sent message, before the new one is recorded; its
    // timer goes first so that it is not told twice.
    if (m_hwndLeave && win::IsWindow(m_hwndLeave)) {
        win::KillTimer(m_hwndLeave, kMouseLeaveTimer);
        win::SendMessage(m_hwndLeave, win::WM_MOUSELEAVE, 0, 0);
    }
    m_hwndLeave = hwnd;
    if (hwnd)
        win::SetTimer(hwnd, kMouseLeaveTimer, kMouseLeaveInterval, &LeaveTimerProc);
}

void CSTKMouseManager::LeaveTimerProc(win::HWND hwnd, win::UINT, win::UINT_PTR, win::DWORD) {
    CSTKMouseManager& self = Instance();
    // A window destroyed while watched is only forgotten, as it can take no message.
    if (!win::IsWindow(hwnd)) {
        if (self.m_hwndLeave == hwnd)
            self.m_hwndLeave = nullptr;
        return;
    }
    win::POINT cursor{0, 0};
    win::GetCursorPos(&cursor);
    win::RECT rect;
    win::GetWindowRect(hwnd, &rect);
    const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(hwnd, win::GWL_STYLE));
    const bool topLevel = win::GetParent(hwnd) == nullptr || (style & win::WS_POPUP) != 0;
    // A child window also counts as left when its top parent is no longer active, even with the
    // cursor still over it; a popup or parentless window goes by the rectangle alone.
    if (isInsideRect(rect, cursor) && (topLevel || CSTKDrawHelpers::IsTopParentActive(hwnd)))
        return;
    win::KillTimer(hwnd, kMouseLeaveTimer);
    if (self.m_hwndLeave == hwnd)
        self.m_hwndLeave = nullptr;
    win::PostMessage(hwnd, win::WM_MOUSELEAVE, 0, 0);
}

win::LRESULT CSTKMouseManager::MouseProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    CSTKMouseManager& self = Instance();
    const auto* info = reinterpret_cast<const win::MOUSEHOOKSTRUCT*>(lParam);
    if (code == win::HC_ACTION && info) {
        const auto message = static_cast<win::UINT>(wParam);
        if (message == win::WM_LBUTTONDOWN || message == win::WM_RBUTTONDOWN)
            self.m_bIgnoreNextRelease = win::FALSE;
        // Returning 1 swallows the message. The flag is cleared first, so one release is lost and
        // the next one counts.
        if ((message == win::WM_LBUTTONUP || message == win::WM_NCLBUTTONUP) && self.m_bIgnoreNextRelease) {
            self.m_bIgnoreNextRelease = win::FALSE;
            return 1;
        }
        // A move to the point already seen is no real movement and must not reach the bars, for
        // instance when a popup opens under a resting cursor.
        if (!self.m_arrTracked.empty() && isMove(message) && info->pt.x == g_lastMouse.x && info->pt.y == g_lastMouse.y)
            return 1;
        g_lastMouse = info->pt;
        if (!self.m_arrTracked.empty())
            self.preview(message, info->pt);
    }
    return win::CallNextHookEx(self.m_hMouseHook, code, wParam, lParam);
}

void CSTKMouseManager::preview(win::UINT message, win::POINT screen) {
    const win::HWND under = win::WindowFromPoint(screen);
    // Walks from the bar added last, so a submenu is asked before the popup that opened it.
    for (auto it = m_arrTracked.rbegin(); it != m_arrTracked.rend(); ++it) {
        CSTKCommandBar* bar = *it;
        const win::HWND hwnd = bar->GetSafeHwnd();
        if (!hwnd)
            continue;
        const int inBar = bar->IsPointInBar(screen);
        // -2: only the bar's own part counts, not the windows it hosts.
        if (inBar == 1 || (inBar != -2 && under && (under == hwnd || win::IsChild(hwnd, under)))) {
            // A click inside a locked bar closes the unlocked popups, while moves leave them open.
            if (bar->GetTrackingLock() > 0 && !isMove(message) && !m_bIgnoreNextRelease) {
                SendTrackLostUnlocked();
                g_lastMouse = win::POINT{0, 0};
            }
            return;
        }
    }
    for (win::HWND trusted : m_arrTrusted) {
        if (!win::IsWindow(trusted) || !win::IsWindowVisible(trusted))
            continue;
        win::RECT rect;
        win::GetWindowRect(trusted, &rect);
        if (isInsideRect(rect, screen))
            return;
    }
    // Input method windows belong to the typing in progress, so using one does not close the
    // popups.
    if (under && (win::GetClassLongPtr(under, win::GCL_STYLE) & win::CS_IME) != 0)
        return;
    if (isMove(message)) {
        // Each bar is held while it handles the move: a move may close
        // popups further down the list.
        const std::vector<CSTKCommandBar*> bars = m_arrTracked;
        for (CSTKCommandBar* bar : bars) {
            // Checked again for each bar, since an earlier bar's move handler may have closed this
            // one.
            if (!IsTracked(bar) || !bar->GetSafeHwnd() || bar->GetTrackingLock() > 0)
                continue;
            win::POINT client = screen;
            win::ScreenToClient(bar->GetSafeHwnd(), &client);
            bar->InternalAddRef();
            bar->OnMouseMove(client);
            bar->InternalRelease();
        }
        return;
    }
    // A left release outside closes the popups unless m_nLock is positive; a press below closes
    // them whatever m_nLock holds.
    if ((message == win::WM_LBUTTONUP || message == win::WM_NCLBUTTONUP) && m_nLock <= 0) {
        SendTrackLostAll();
        return;
    }
    if (isPress(message))
        SendTrackLostAll();
}

}  // namespace VNT
