/*
 * Finds screen and work-area rectangles in two steps: a monitorOf overload turns the window, point
 * or rectangle into a monitor handle, and area turns the handle into a rectangle. The lookups ask
 * for MONITOR_DEFAULTTONULL, so a place outside every monitor gives null, and that null sends area
 * to its fallback. The function pointers are settled once, in the constructor, and only read
 * afterwards.
 */
#include "toolkit/common/system/MultiMonitor.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/SystemTables.h"

namespace VNT {

using namespace win;

CSTKMultiMonitor& CSTKMultiMonitor::Instance() {
    static CSTKMultiMonitor instance;
    return instance;
}

CSTKMultiMonitor::CSTKMultiMonitor() : m_modUser32("User32.dll") {
    // The chain stops at the first name that fails, when earlier pointers may already be set.
    // Clearing all five below lets a test of one pointer, as in HasMonitorFunctions, speak for the
    // whole set.
    const bool all = m_modUser32.GetProcAddress(&m_pfnGetSystemMetrics, "GetSystemMetrics") &&
                     m_modUser32.GetProcAddress(&m_pfnMonitorFromWindow, "MonitorFromWindow") &&
                     m_modUser32.GetProcAddress(&m_pfnMonitorFromRect, "MonitorFromRect") &&
                     m_modUser32.GetProcAddress(&m_pfnMonitorFromPoint, "MonitorFromPoint") &&
                     m_modUser32.GetProcAddress(&m_pfnGetMonitorInfo, "GetMonitorInfoA");
    if (!all) {
        m_pfnGetSystemMetrics = nullptr;
        m_pfnMonitorFromWindow = nullptr;
        m_pfnMonitorFromRect = nullptr;
        m_pfnMonitorFromPoint = nullptr;
        m_pfnGetMonitorInfo = nullptr;
    }
}

RECT CSTKMultiMonitor::area(HMONITOR monitor, bool work) {
    MONITORINFO info;
    // GetMonitorInfo checks the size, so it must be set before the call.
    info.cbSize = sizeof info;
    if (monitor && m_pfnGetMonitorInfo && m_pfnGetMonitorInfo(monitor, &info))
        return work ? info.rcWork : info.rcMonitor;
    if (work) {
        RECT rect;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &rect, 0);
        return rect;
    }
    // The primary screen starts at 0,0, so its width and height are also its right and bottom
    // edges.
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

HMONITOR CSTKMultiMonitor::monitorOf(HWND hwnd) const {
    return m_pfnMonitorFromWindow ? m_pfnMonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL) : nullptr;
}

HMONITOR CSTKMultiMonitor::monitorOf(POINT point) const {
    return m_pfnMonitorFromPoint ? m_pfnMonitorFromPoint(point, MONITOR_DEFAULTTONULL) : nullptr;
}

HMONITOR CSTKMultiMonitor::monitorOf(const RECT& rect) const {
    return m_pfnMonitorFromRect ? m_pfnMonitorFromRect(&rect, MONITOR_DEFAULTTONULL) : nullptr;
}

RECT CSTKMultiMonitor::GetScreenArea(HWND hwnd) { return area(monitorOf(hwnd), false); }
// A null CWnd is passed on as a null window handle instead of being dereferenced.
RECT CSTKMultiMonitor::GetScreenArea(const CWnd* wnd) { return GetScreenArea(wnd ? wnd->m_hWnd : nullptr); }
RECT CSTKMultiMonitor::GetScreenArea(POINT point) { return area(monitorOf(point), false); }
RECT CSTKMultiMonitor::GetScreenArea(const RECT& rect) { return area(monitorOf(rect), false); }
RECT CSTKMultiMonitor::GetWorkArea(HWND hwnd) { return area(monitorOf(hwnd), true); }
RECT CSTKMultiMonitor::GetWorkArea(const CWnd* wnd) { return GetWorkArea(wnd ? wnd->m_hWnd : nullptr); }
RECT CSTKMultiMonitor::GetWorkArea(POINT point) { return area(monitorOf(point), true); }
RECT CSTKMultiMonitor::GetWorkArea(const RECT& rect) { return area(monitorOf(rect), true); }

RECT CSTKMultiMonitor::GetWorkAreaAtCursor() {
    POINT cursor;
    GetCursorPos(&cursor);
    return GetWorkArea(cursor);
}

}  // namespace VNT
