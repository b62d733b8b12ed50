// Icons and cursors: made from a mask and an optional colour bitmap, drawn
// with their mask (AND then XOR) or, when the colour bitmap carries alpha,
// blended by it.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <vector>

namespace win {

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr UINT DI_NOMIRROR = 0x0010;

// Copies the bitmaps of `info` (hbmMask required; hbmColor may be null for
// a monochrome icon whose mask holds the AND and XOR halves).
HICON CreateIconIndirect(const ICONINFO* info);
// New copies of the icon's bitmaps; the caller deletes them.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// An icon of `width` x `height` from an AND mask and an XOR image, both
// given row by row top-down: the mask 1 bit per pixel, the image with
// `bitsPixel` 1 (rows padded to 16 bits) or 32.
HICON CreateIcon(void* instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits);
// An icon or cursor from the bytes of an icon resource (a cursor's start
// with its hot spot, two 16-bit values): a BITMAPINFOHEADER of a height
// covering both halves, a colour table for 1, 4 and 8 bits per pixel, the
// bottom-up XOR image (1, 4, 8, 24 or 32 bits per pixel) and the AND mask.
// `width` and `height`, when not 0, scale the icon (nearest pixel). Null
// for anything that is not such a resource or does not fit in `size`
// bytes; images are at most 1024 pixels on a side.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int width, int height,
                               UINT flags);
HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL icon, DWORD version);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HICON cursor);
// The icon's width and height; false for a handle that is not an icon.
BOOL GetIconSize(HICON icon, SIZE* size);
// The icon's pixels as words 0xAARRGGBB with straight alpha, top row
// first, for a desktop that shows window icons: a colour icon's own alpha
// when any of its pixels has some, else opaque where the mask is clear (a
// monochrome icon: its XOR half, black or white). False for a handle that
// is not an icon.
bool iconPixels(HICON icon, int* width, int* height, std::vector<std::uint32_t>* argb);
// `width` and `height` 0 draw at the icon's size; the frame step and the
// flicker-free brush are not used (the caller's DC is already a buffer).
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

}  // namespace win
