// Input-method contexts, as far as the windows of this layer take part in
// a composition: the composition messages, the result string of the last
// composition and where a window asks its composition window to be
// (ImmSetCompositionWindow). Each window has its context (the handle stands
// for the window); a form set for a window is kept until another replaces
// it or the window goes.
//
// A composition the screen's input method finishes reaches the focus window
// as WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (GCS_RESULTSTR, wParam the
// first character) and WM_IME_ENDCOMPOSITION, in the order of the other
// input. The default procedure answers WM_IME_COMPOSITION by sending one
// WM_IME_CHAR per character of the result (wParam the code point) and
// WM_IME_CHAR by sending the character's WM_CHAR messages (narrowCharacter
// units below). Strings are UTF-8.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {

constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_IME_CHAR = 0x0286;

// What WM_IME_COMPOSITION's lParam says changed, and what
// ImmGetCompositionString reads.
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_RESULTSTR = 0x0800;
constexpr LONG IMM_ERROR_NODATA = -1;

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
// GCS_RESULTSTR: the last finished composition's text as UTF-8 bytes. With
// bytes 0 answers the length; otherwise copies at most `bytes` without
// splitting a character and answers how many it copied. GCS_COMPSTR answers
// 0 (the input method shows the composition itself); any other index
// IMM_ERROR_NODATA.
LONG ImmGetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bytes);

// The screen's input method finished a composition in the window: its text
// (code points) is the context's result string from now on.
void setCompositionResult(HWND hwnd, const std::u32string& text);
std::u32string compositionResult(HWND hwnd);

// The WM_CHAR units a character reaches a window as: windows here are
// narrow, so a code point from 0x80 to 0xFF comes as its UTF-8 bytes (the
// edit's rule: those values are bytes of a UTF-8 sequence); below that and
// above it the code point itself. Nothing for 0 or a value past 0x10FFFF.
std::vector<UINT> narrowCharacterUnits(char32_t character);

}  // namespace win
