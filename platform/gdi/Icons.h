// Icons and cursors: made from a mask and an optional colour bitmap, drawn
// with their mask (AND then XOR) or, when the colour bitmap carries alpha,
// blended by it.
#pragma once

#include "platform/gdi/GdiTypes.h"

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
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HICON cursor);
// The icon's width and height; false for a handle that is not an icon.
BOOL GetIconSize(HICON icon, SIZE* size);
// `width` and `height` 0 draw at the icon's size; the frame step and the
// flicker-free brush are not used (the caller's DC is already a buffer).
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

}  // namespace win
