// The system libraries the toolkit looks up by name, and the fixed system
// version it reads. LoadLibrary and GetModuleHandle know USER32, COMCTL32,
// MSIMG32 and GDI32 (names compared without case, ".DLL" optional), and
// those the layers above add (addSystemLibrary: the controls' RICHED20,
// whose CreateTextServices makes windowless rich text, and RICHED32); any
// other name answers null, so callers take their fall-backs
// (no visual styles, no composition manager, no accessibility). Each
// library answers GetProcAddress from its own table of entry points:
//   USER32    GetSystemMetrics, MonitorFromPoint, MonitorFromRect, MonitorFromWindow,
//             GetMonitorInfoA, EnumDisplayMonitors, NotifyWinEvent (see
//             setWinEventSink), and the layered-window calls while a compositor runs
//   COMCTL32  DllGetVersion (6.0)
//   MSIMG32   AlphaBlend, TransparentBlt, GradientFill
//   GDI32     GetLayout, SetLayout
// GetVersionEx answers 5.1 build 2600 on the NT platform whatever the
// kernel is, so the user interface looks the same on every machine; the
// machine's own kernel version is platform/win's machineKernelVersion.
#pragma once

#include "platform/win/SystemInfo.h"
#include "platform/window/WinTypes.h"

namespace win {

struct HMODULE__;
using HMODULE = HMODULE__*;
using FARPROC = void (*)();
using HRESULT = std::int32_t;

HMODULE LoadLibrary(const char* name);
// Null name: the program itself.
HMODULE GetModuleHandle(const char* name);
BOOL FreeLibrary(HMODULE module);
// Adds a library the layers above provide (the controls' rich-edit
// libraries): each LoadLibrary of it calls `onLoad` first, and
// GetProcAddress asks `lookup` (null: no entry points). Adding a name
// already in the table changes nothing.
void addSystemLibrary(const char* name, void (*onLoad)(), FARPROC (*lookup)(const char* name) = nullptr);
FARPROC GetProcAddress(HMODULE module, const char* name);

struct DLLVERSIONINFO {
    DWORD cbSize = sizeof(DLLVERSIONINFO);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformID = 0;
};
constexpr DWORD DLLVER_PLATFORM_NT = 2;
// COMCTL32's version: 6.0 (E_INVALIDARG for a null record or wrong size).
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO* info);

// USER32's NotifyWinEvent goes to the accessibility bridge once one runs
// (its sink); a test may set a watcher that sees every call too (null:
// none).
using WinEventWatcher = void (*)(DWORD event, HWND hwnd, LONG objectId, LONG childId);
void setWinEventWatcher(WinEventWatcher watcher);
void setWinEventSink(WinEventWatcher sink);
// The events the window core raises itself (the focus moving to a window's
// client area): only the sink hears them.
void raiseSystemWinEvent(DWORD event, HWND hwnd, LONG objectId, LONG childId);

// The size field must be sizeof(OSVERSIONINFOA).
BOOL GetVersionEx(OSVERSIONINFOA* info);

}  // namespace win
