// Monitors, as the back end reports them: the primary one first.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};

// With the monitor's device name, as the display-mode calls take it
// (DisplayModes.h): "\\.\DISPLAY1" for the primary monitor.
struct MONITORINFOEX : MONITORINFO {
    MONITORINFOEX() { cbSize = sizeof(MONITORINFOEX); }
    char szDevice[32] = {};
};

constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
constexpr DWORD MONITOR_DEFAULTTONULL = 0x00000000;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x00000002;

// The monitor holding the point; outside every monitor, the flags choose
// none, the primary one or the nearest one.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// The monitor sharing most of the rectangle with it.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// Fills a MONITORINFOEX's device name too when cbSize says it is one.
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
// Calls proc for each monitor meeting the clip rectangle (screen
// coordinates; null: all), primary first, with the monitor's rectangle
// clipped to it; stops when proc answers FALSE. The DC must be null.
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, RECT* rect, LPARAM data);
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

}  // namespace win
