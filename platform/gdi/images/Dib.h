// Device-independent bitmaps: DIB sections whose pixels the caller reads and
// writes directly, and copies between bitmaps and DIB memory.
//
// Formats: DIB sections are 32 bits per pixel, BI_RGB, bottom-up for a
// positive height and top-down for a negative one. GetDIBits and SetDIBits
// read and write 32, 24 and 1 bits per pixel (rows padded to 4 bytes; the
// 1-bit format with a two-entry colour table).
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {

// Null for another format, a size out of bounds, or a file-mapping section
// (`section` must be null).
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// With null `bits`, fills `info`'s header with the bitmap's format and
// answers non-zero. Otherwise copies scan lines start..start+lines-1
// (counted from the bottom for a bottom-up format) and answers their number.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Draws part of DIB memory (a format SetDIBits reads) scaled to a rectangle
// of the DC, as StretchBlt does; `sy` counts from the image's bottom row
// for a bottom-up image. Answers the number of scan lines copied, 0 on
// failure.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);

}  // namespace win
