// Drawing objects: stock objects, pens, brushes, bitmaps, selection and
// deletion, and object descriptions.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {

HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Refuses (FALSE) an object that is selected into a device context; stock
// objects are never deleted (TRUE).
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// Copies the description into `out`: LOGPEN, LOGBRUSH, LOGFONT, BITMAP or,
// for a DIB section with room for it, DIBSECTION. Answers the bytes
// written, or with a null `out` the bytes needed; 0 on failure.
int GetObject(HGDIOBJ object, int size, void* out);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* logPen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);
// A brush of the bitmap's pixels (a monochrome bitmap takes the colours of
// the DC it draws in); the brush keeps its own copy.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// The 50 % checkerboard brush of tracking rectangles (an 8 x 8 monochrome
// pattern, rows alternating 0x55 and 0xAA); one process-wide stock brush.
HBRUSH GetHalftoneBrush();

// A bitmap of 1 or 32 bits per pixel; `bits` (rows padded to 16 bits for
// the monochrome format, 32 bits for the other) may be null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
// A bitmap with the format of the DC's surface: monochrome for a memory DC
// that still holds its initial 1 x 1 monochrome bitmap, else 32 bits.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);

// The number of live drawing handles (for leak checks in tests).
unsigned long liveGdiHandles();

}  // namespace win
