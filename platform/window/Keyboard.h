// Key names, key translation and keyboard state for the one layout (US,
// 0x04090409): virtual keys to set-1 scan codes and back, key names as the
// key-name lookup gives them, the characters keys type under a key state.
// Names are bounded: a short buffer gets as much as fits, zero-terminated.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

using WCHAR = char16_t;
struct HKL__;
using HKL = HKL__*;

constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;
constexpr UINT MAPVK_VSC_TO_VK_EX = 3;
// 0 when there is no mapping. MAPVK_VK_TO_CHAR gives the unshifted
// character (letters in capitals).
UINT MapVirtualKey(UINT code, UINT mapType);
UINT MapVirtualKeyEx(UINT code, UINT mapType, HKL layout);
// The name of the key in the lParam of a key message (scan code in bits
// 16-23, extended bit 24); answers the bytes copied, 0 for an unknown key.
int GetKeyNameText(LPARAM lParam, char* buffer, int size);

// The character the key types under the key state (256 bytes, high bit
// down, low bit of VK_CAPITAL toggled; null: nothing down). A scan code
// with bit 15 set is a release and types nothing. Answers the number of
// characters written (0 or 1).
int ToAscii(UINT vk, UINT scanCode, const BYTE* keyState, WORD* out, UINT flags);
int ToAsciiEx(UINT vk, UINT scanCode, const BYTE* keyState, WORD* out, UINT flags, HKL layout);
int ToUnicode(UINT vk, UINT scanCode, const BYTE* keyState, WCHAR* out, int size, UINT flags);
int ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* keyState, WCHAR* out, int size, UINT flags, HKL layout);

HKL GetKeyboardLayout(DWORD threadId);
// Fills at most count layouts; with count 0 answers how many there are.
int GetKeyboardLayoutList(int count, HKL* layouts);
// The state of the 256 keys as the calling thread's messages left it.
BOOL GetKeyboardState(BYTE* state);
BOOL SetKeyboardState(const BYTE* state);

// Keyboard cues (WM_CHANGEUISTATE and friends).
constexpr WORD UIS_SET = 1;
constexpr WORD UIS_CLEAR = 2;
constexpr WORD UIS_INITIALIZE = 3;
constexpr WORD UISF_HIDEFOCUS = 0x1;
constexpr WORD UISF_HIDEACCEL = 0x2;

}  // namespace win
