// The least device context the window layer needs: a target buffer, the
// offset of logical (0, 0) in it, and a clip region in buffer coordinates.
// It draws solid fills and plain copies; the GDI layer builds the rest of
// drawing on the same three facts.
#pragma once

#include "platform/window/Region.h"
#include "platform/window/Surface.h"
#include "platform/window/WinTypes.h"

namespace win {

class DeviceContext {
public:
    // A context drawing into surface with logical (0, 0) at origin and
    // clipped to clip (buffer coordinates). The surface must outlive it.
    DeviceContext(Surface* surface, POINT origin, Region clip, HWND window);

    Surface* surface() const { return surface_; }
    POINT origin() const { return origin_; }
    const Region& clip() const { return clip_; }
    HWND window() const { return window_; }

    // Fills the rectangle (logical coordinates) where the clip allows.
    void fillSolid(const RECT& rect, COLORREF color);
    // Copies width x height pixels from (sx, sy) of source to (x, y), both
    // logical; pixels outside the source's buffer are not copied.
    void copyFrom(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy);
    COLORREF pixel(int x, int y) const;

private:
    Surface* surface_;
    POINT origin_;
    Region clip_;
    HWND window_;
};

constexpr DWORD SRCCOPY = 0x00CC0020;

// A solid brush; the GDI layer replaces these with its own brush objects.
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HBRUSH brush);
// Fills the rectangle with the brush's colour; false for an unknown brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Plain copy; raster operations other than SRCCOPY answer FALSE.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
COLORREF GetPixel(HDC dc, int x, int y);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

}  // namespace win
