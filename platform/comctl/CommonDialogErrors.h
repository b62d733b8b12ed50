// The last error of a common dialog (file, find and replace, print, page
// setup) on this thread, as CommDlgExtendedError answers it: 0 after a
// success or a cancel, else one of the codes below or a dialog's own.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHOOK = 0x000B;

DWORD CommDlgExtendedError();
void SetCommDlgExtendedError(DWORD code);

}  // namespace win
