// Block transfers between device contexts. A monochrome source becomes the
// destination's text colour (0 bits) and background colour (1 bits); a
// colour source on a monochrome destination gives 1 where it equals the
// source DC's background colour. Transfers are limited to the source's
// pixels; overlapping transfers within one surface read the source first.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace win {

// Any of the 256 ternary raster operations; the source DC may be null for
// operations that do not read it.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// Nearest-pixel scaling; when shrinking, the source pixels that fall on one
// destination pixel are combined by the DC's stretch mode: AND for
// BLACKONWHITE (the default), OR for WHITEONBLACK, the rounded average for
// HALFTONE, one of them for COLORONCOLOR. Negative sizes mirror.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop);
// Per-pixel and constant alpha over 32-bit surfaces, in integers:
//   with AC_SRC_ALPHA: s = source * constant / 255 (each byte, alpha too),
//                      d = s + d * (255 - s.alpha) / 255 (each byte, alpha too);
//   without:           d = (source * constant + d * (255 - constant)) / 255.
// The source rectangle must lie inside the source.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);
// Copies every source pixel whose colour is not `transparent`.
BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent);

}  // namespace win
