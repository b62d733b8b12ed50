// Bitmaps, icons and cursors from resources. Bitmaps (layouts/DibResource.h)
// become 32-bit DIB sections (bottom-up; a 32-bit resource keeps its alpha
// bytes, others get alpha 0). Icons and cursors come from their group
// directory (layouts/IconDirectory.h): the best image for the size is
// looked up and made by CreateIconFromResourceEx of the drawing layer.
// Every call looks in the given module, then in the application's.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/images/Icons.h"
#include "platform/window/Input.h"
#include "platform/window/WinTypes.h"

namespace win {

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

// A new bitmap the caller deletes; null when absent or malformed.
HBITMAP LoadBitmap(HINSTANCE module, const char* name);
// Resources, or with LR_LOADFROMFILE a bitmap file named by `name` (icon
// and cursor files are not read). A width or height of 0
// means the image's own size, or the system's icon or cursor size with
// LR_DEFAULTSIZE. With LR_SHARED the same handle is answered every time
// and must not be destroyed.
HANDLE LoadImage(HINSTANCE module, const char* name, UINT type, int cx, int cy, UINT flags);
// Shared handles. A null module loads the system cursors (IDC_ values).
HCURSOR LoadCursor(HINSTANCE module, const char* name);
HICON LoadIcon(HINSTANCE module, const char* name);

// The id of the image of a group directory that best fits the size (0 for
// the system's icon or cursor size with LR_DEFAULTSIZE, or the first
// image's). Without a size the directory must lie in a loaded resource;
// 0 when it is malformed or not such a pointer.
int LookupIconIdFromDirectoryEx(const BYTE* directory, BOOL icon, int cx, int cy, UINT flags);
int LookupIconIdFromDirectoryEx(const BYTE* directory, DWORD size, BOOL icon, int cx, int cy, UINT flags);
int LookupIconIdFromDirectory(const BYTE* directory, BOOL icon);

}  // namespace win
