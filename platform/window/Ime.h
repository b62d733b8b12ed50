// Input-method contexts, as far as the windows of this layer take part in
// a composition: the composition messages and where a window asks its
// composition window to be (ImmSetCompositionWindow). Each window has its
// context (the handle stands for the window); a form set for a window is
// kept until another replaces it or the window goes. No input method
// feeds compositions to the windows yet: the forms are kept for one.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;

// Where the composition window goes: at a point (CFS_POINT), within a
// rectangle (CFS_RECT) or where the input method likes (CFS_DEFAULT);
// client coordinates of the context's window.
constexpr DWORD CFS_DEFAULT = 0x0000;
constexpr DWORD CFS_RECT = 0x0001;
constexpr DWORD CFS_POINT = 0x0002;

struct COMPOSITIONFORM {
    DWORD dwStyle = CFS_DEFAULT;
    POINT ptCurrentPos{0, 0};
    RECT rcArea{0, 0, 0, 0};
};

struct HIMC__;
using HIMC = HIMC__*;

// Null for a window that is not there.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// FALSE for a null form or a context whose window is gone.
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
// The form last set (CFS_DEFAULT when none was).
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);

}  // namespace win
