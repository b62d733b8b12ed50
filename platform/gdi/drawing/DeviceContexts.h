// Device contexts and their state: memory DCs, DCs over the surfaces the
// window layer owns, colours, modes, origins and saved states.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"

namespace win {

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// A DC that draws into a buffer owned by the caller (the window layer's
// top-level buffers). Device point (0, 0) is the buffer's pixel `origin`,
// and drawing stays inside `visible` (device points; null for all of the
// buffer). The buffer must outlive the DC or be replaced first.
HDC CreateSurfaceDC(const Surface& surface);
BOOL SetSurfaceDCOrigin(HDC hdc, POINT origin);
BOOL SetSurfaceDCVisibleRegion(HDC hdc, HRGN visible);
BOOL SetSurfaceDCSurface(HDC hdc, const Surface& surface);
// The pixels a DC draws into (a memory DC's selected bitmap, a surface DC's
// buffer) and the surface pixel of device point (0, 0).
BOOL GetDCSurface(HDC hdc, Surface* surface, POINT* origin);

int SaveDC(HDC hdc);
// A negative level counts back from the last save (-1 the last one).
BOOL RestoreDC(HDC hdc, int level);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetBrushOrgEx(HDC hdc, POINT* origin);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC hdc, POINT* origin);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC hdc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous);
// Mapping modes: the fixed ones set both extents from the device's
// LOGPIXELSX/Y (y upwards); extents are set only in MM_ANISOTROPIC, and a
// zero extent is refused. MM_ISOTROPIC is not offered.
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC hdc, SIZE* extent);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC hdc, SIZE* extent);
BOOL LPtoDP(HDC hdc, POINT* points, int count);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
// The layout is kept and answered; drawing is not mirrored (see the notes
// of the library).
DWORD SetLayout(HDC hdc, DWORD layout);
DWORD GetLayout(HDC hdc);
// HORZRES, VERTRES (the surface's size), BITSPIXEL (32, or 1 for a
// monochrome surface), PLANES 1, NUMCOLORS -1, LOGPIXELSX and LOGPIXELSY 96,
// HORZSIZE and VERTSIZE (millimetres at 96 points per inch). Printer DCs
// answer their paper's values (Printing.h).
int GetDeviceCaps(HDC hdc, int index);

}  // namespace win
