// Regions and clipping. Clip regions are in device points; the rectangles
// of IntersectClipRect and ExcludeClipRect are logical.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <vector>

namespace win {

constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
    DWORD dwSize = 32;
    DWORD iType = RDH_RECTANGLES;
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    RECT rcBound;
};
// The header followed by nCount RECTs (16 bytes each) in Buffer.
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
struct XFORM;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A region of the rectangles of `data`, `count` bytes long; null for a
// transform (not supported), a header that does not fit or rectangles
// past the end.
HRGN ExtCreateRegion(const XFORM* transform, DWORD count, const RGNDATA* data);
// Fills `data` (of `count` bytes) and answers the bytes used; with null
// `data` answers the bytes needed; 0 when `count` is too small.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data);
HRGN CreateRectRgnIndirect(const RECT* rect);
// A region of rectangles; `rects` of `count` entries (at most 1 << 20).
HRGN CreateRectsRgn(const RECT* rects, int count);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN region, RECT* box);
// The region's rectangles in y-x band order (what GetRegionData lists).
std::vector<RECT> GetRgnRects(HRGN region);

int SelectClipRgn(HDC hdc, HRGN region);
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
// A copy of the DC's clip region into `region`: 1, or 0 when the DC has none.
int GetClipRgn(HDC hdc, HRGN region);
int GetClipBox(HDC hdc, RECT* box);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN region);
BOOL InvertRgn(HDC hdc, HRGN region);
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);

}  // namespace win
