// Lines, shapes, fills and gradients. Pixel rules: a line leaves out its
// end point; a rectangle's outline covers left..right-1 and top..bottom-1;
// shapes are filled with the brush and outlined with the pen under the
// DC's mix mode (SetROP2); FillRect, FrameRect and PatBlt are raster
// operations with the brush, aligned to the brush origin.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
// CLR_INVALID outside the clip region.
COLORREF GetPixel(HDC hdc, int x, int y);

// A brush, or a system colour index plus one in its place.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
// Raster operations that use no source: pattern and destination only.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Rectangles (GRADIENT_FILL_RECT_H, _V) or triangles; the colour of a pixel
// is interpolated from the vertices' 16-bit channels and stored with the
// vertices' alpha.
BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, UINT vertexCount, const void* mesh, UINT meshCount, DWORD mode);

}  // namespace win
