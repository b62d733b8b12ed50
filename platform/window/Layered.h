// Layered top-levels: a constant alpha or colour key over what the window
// paints (SetLayeredWindowAttributes), or a picture with per-pixel alpha
// given whole (UpdateLayeredWindow). The screen composes them only when a
// compositor runs; callers look the two calls up by name and take a null
// answer as "not on this system", as on a desktop without composition.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>

namespace win {

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;

// Only for a top-level with WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Moves and sizes the window to dst and size (when given) and copies its
// picture from the source context at srcPoint; with ULW_ALPHA and
// AC_SRC_ALPHA the source's top bytes are premultiplied alpha. Fails for a
// window whose attributes were set with SetLayeredWindowAttributes.
BOOL UpdateLayeredWindow(HWND hwnd, HDC screen, const POINT* dst, const SIZE* size, HDC source, const POINT* srcPoint,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags);

// The entry points "SetLayeredWindowAttributes" and "UpdateLayeredWindow"
// by name; null for other names and while no compositor runs.
void* layeredWindowEntryPoint(const char* name);

// How the screen shows one pixel of a layered top-level over what lies
// below it (both 0x00RRGGBB, the source with its alpha byte for per-pixel
// windows); false when the pixel lets everything below through.
bool composeLayeredPixel(HWND hwnd, std::uint32_t source, std::uint32_t below, std::uint32_t* out);

}  // namespace win
