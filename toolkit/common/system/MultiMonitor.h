// Screen and work-area rectangles of the monitor under a window, point,
// rectangle or the cursor, through the monitor functions of USER32 looked
// up at run time; without them, or outside every monitor, the primary
// screen and the system work area.
#pragma once

#include "platform/window/Monitors.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/system/ModuleHandle.h"

namespace win {
class CWnd;
}

namespace VNT {

class CSTKMultiMonitor {
public:
    // The process-wide helper, built on first use.
    static CSTKMultiMonitor& Instance();
    // Resolves the five entry points from "User32.dll": all or none.
    CSTKMultiMonitor();
    CSTKMultiMonitor(const CSTKMultiMonitor&) = delete;
    CSTKMultiMonitor& operator=(const CSTKMultiMonitor&) = delete;

    win::RECT GetScreenArea(win::HWND hwnd);
    win::RECT GetScreenArea(const win::CWnd* wnd);
    win::RECT GetScreenArea(win::POINT point);
    win::RECT GetScreenArea(const win::RECT& rect);

    win::RECT GetWorkArea(win::HWND hwnd);
    win::RECT GetWorkArea(const win::CWnd* wnd);
    win::RECT GetWorkArea(win::POINT point);
    win::RECT GetWorkArea(const win::RECT& rect);
    win::RECT GetWorkAreaAtCursor();

    bool HasMonitorFunctions() const { return m_pfnGetMonitorInfo != nullptr; }

private:
    // The monitor holding the window, point or rectangle; null outside
    // every monitor or without the monitor functions.
    win::HMONITOR monitorOf(win::HWND hwnd) const;
    win::HMONITOR monitorOf(win::POINT point) const;
    win::HMONITOR monitorOf(const win::RECT& rect) const;
    win::RECT area(win::HMONITOR monitor, bool work);

    CSTKModuleHandle m_modUser32;
    int (*m_pfnGetSystemMetrics)(int) = nullptr;
    win::HMONITOR (*m_pfnMonitorFromWindow)(win::HWND, win::DWORD) = nullptr;
    win::HMONITOR (*m_pfnMonitorFromRect)(const win::RECT*, win::DWORD) = nullptr;
    win::HMONITOR (*m_pfnMonitorFromPoint)(win::POINT, win::DWORD) = nullptr;
    win::BOOL (*m_pfnGetMonitorInfo)(win::HMONITOR, win::MONITORINFO*) = nullptr;
};

}  // namespace VNT
