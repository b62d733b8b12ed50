// The thread's mouse manager: keeps the popup bars being tracked, closes
// them when the user presses a button elsewhere, hands them mouse moves
// over other windows, and tells a window when the mouse left it. Its
// thread mouse hook lives as long as the manager.
#pragma once

#include "platform/window/WinTypes.h"

#include <vector>

namespace VNT {

class CSTKCommandBar;

// The timer that watches the window under mouse-leave tracking.
constexpr win::UINT_PTR kMouseLeaveTimer = 113341;
constexpr win::UINT kMouseLeaveInterval = 50;

class CSTKMouseManager {
public:
    // The calling thread's manager (its hook is installed on first use).
    static CSTKMouseManager& Instance();
    ~CSTKMouseManager();
    CSTKMouseManager(const CSTKMouseManager&) = delete;
    CSTKMouseManager& operator=(const CSTKMouseManager&) = delete;

    void AddTrackedBar(CSTKCommandBar* bar);
    // With the last one gone the cursor is set where it is, so that a
    // fresh mouse move arrives.
    void RemoveTrackedBar(CSTKCommandBar* bar);
    win::BOOL IsTracked(const CSTKCommandBar* bar) const;
    int GetTrackedCount() const { return static_cast<int>(m_arrTracked.size()); }
    CSTKCommandBar* GetTrackedAt(int index) const { return m_arrTracked[static_cast<std::size_t>(index)]; }
    // Closes every tracked popup.
    void SendTrackLostAll();
    // When the first popup is locked, closes the unlocked ones.
    void SendTrackLostUnlocked();
    void LockTrackedBars(win::BOOL lock);
    // TRUE while popups are tracked and the bar is null, locked or none of them.
    win::BOOL IsTrackedLock(const CSTKCommandBar* bar) const;
    // Refreshes the controls under the cursor after a modal loop: the last
    // position is forgotten and the cursor set where it is.
    void RefreshTracking();

    void AddTrustedWindow(win::HWND hwnd);
    void RemoveTrustedWindow(win::HWND hwnd);
    void AllowWindow(win::HWND hwnd) { AddTrustedWindow(hwnd); }
    void DisallowWindow(win::HWND hwnd) { RemoveTrustedWindow(hwnd); }

    // Posts WM_MOUSELEAVE to the previous window and watches this one.
    void TrackMouseLeave(win::HWND hwnd);
    win::HWND GetMouseLeaveWindow() const { return m_hwndLeave; }

    CSTKCommandBar* GetHotBar() const { return m_pHotBar; }
    void SetHotBar(CSTKCommandBar* bar) { m_pHotBar = bar; }
    // The current menu chain was expanded: further popups open expanded.
    win::BOOL IsMenuExpanded() const { return m_bMenuExpanded; }
    void SetMenuExpanded(win::BOOL expanded) { m_bMenuExpanded = expanded; }

    // While positive, releases outside popups do not close them and Alt
    // keeps them open.
    int m_nLock = 0;
    // The release of the click that opened a popup is swallowed.
    win::BOOL m_bIgnoreNextRelease = win::FALSE;

private:
    CSTKMouseManager();
    static win::LRESULT MouseProc(int code, win::WPARAM wParam, win::LPARAM lParam);
    static void LeaveTimerProc(win::HWND hwnd, win::UINT message, win::UINT_PTR id, win::DWORD time);
    void preview(win::UINT message, win::POINT screen);

    std::vector<CSTKCommandBar*> m_arrTracked;
    std::vector<win::HWND> m_arrTrusted;
    win::HHOOK m_hMouseHook = nullptr;
    CSTKCommandBar* m_pHotBar = nullptr;
    win::HWND m_hwndLeave = nullptr;
    win::BOOL m_bMenuExpanded = win::FALSE;
};

}  // namespace VNT
