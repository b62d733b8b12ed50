// One theme handle of the system's visual styles, reached through UxTheme
// entry points looked up by name on first use, and two calls of the
// desktop window manager reached the same way. UxTheme is the desktop's
// theme where the program adds it (platform/uxtheme, on the X11 screen);
// there is no desktop window manager. A missing library or entry point
// answers its failure value and draws nothing, and callers take their own
// classic drawing.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/window/Modules.h"
#include "platform/window/WinTypes.h"

namespace VNT {

using HTHEME = void*;
using HPAINTBUFFER = void*;

class CSTKWinThemeWrapper {
public:
    // With `refreshModule`, the wrapper notices a UxTheme loaded or
    // replaced after its entry points were looked up.
    explicit CSTKWinThemeWrapper(win::BOOL refreshModule = win::TRUE);
    virtual ~CSTKWinThemeWrapper();
    CSTKWinThemeWrapper(const CSTKWinThemeWrapper&) = delete;
    CSTKWinThemeWrapper& operator=(const CSTKWinThemeWrapper&) = delete;

    // Closes any handle held, then stores the new one (null on failure).
    HTHEME OpenThemeData(win::HWND hwnd, const char* classList);
    void CloseThemeData();
    win::BOOL IsThemeOpen() const { return m_hTheme != nullptr; }
    // FALSE whenever no handle is held.
    win::BOOL IsAppThemed();
    win::BOOL IsThemeActive();
    // Themes active with common controls 6 or later.
    win::BOOL IsVistaThemeActive();
    win::HRESULT DrawThemeBackground(win::HDC dc, int part, int state, const win::RECT* rect, const win::RECT* clip);
    win::HRESULT DrawThemeTextEx(win::HDC dc, int part, int state, const char* text, int length, win::DWORD flags,
                                 win::RECT* rect, const void* options);
    win::HRESULT GetThemeColor(int part, int state, int property, win::COLORREF* color);
    win::HRESULT GetThemePartSize(win::HDC dc, int part, int state, const win::RECT* rect, int sizeKind,
                                  win::SIZE* size);
    win::BOOL GetThemeSysBool(int id);
    win::HRESULT GetCurrentThemeName(char* fileName, int fileLength, char* colorName, int colorLength, char* sizeName,
                                     int sizeLength);
    HPAINTBUFFER BeginBufferedPaint(win::HDC target, const win::RECT* rect, int format, void* parameters,
                                    win::HDC* paintDC);
    void EndBufferedPaint(HPAINTBUFFER buffer, win::BOOL updateTarget);

    HTHEME GetThemeHandle() const { return m_hTheme; }

    // The entry points of the one UxTheme operation, by position.
    enum Entry {
        entryOpenThemeData,
        entryCloseThemeData,
        entryIsAppThemed,
        entryIsThemeActive,
        entryDrawThemeBackground,
        entryDrawThemeTextEx,
        entryGetThemeColor,
        entryGetThemePartSize,
        entryGetThemeSysBool,
        entryGetCurrentThemeName,
        entryBeginBufferedPaint,
        entryEndBufferedPaint,
        entryCount
    };

private:
    struct Table;
    Table& table() const;
    void refreshModule() const;
    win::FARPROC entry(Entry which) const;

    HTHEME m_hTheme = nullptr;
    win::BOOL m_bRefreshModule;
};

// The desktop window manager's calls, from "dwmapi.dll"; E_FAIL without it.
win::HRESULT STKDwmDefWindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                 win::LRESULT* result);
win::HRESULT STKDwmExtendFrameIntoClientArea(win::HWND hwnd, int left, int right, int top, int bottom);

}  // namespace VNT
