// The one keyboard layout (US): virtual keys, set-1 scan codes, key names
// and the characters keys type. Internal to platform/window; Keyboard.h
// offers the Win32 calls built on it.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {

// The key's set-1 scan code and whether it is an extended key; 0 for keys
// without one.
int scanCodeOfKey(int vk, bool* extended);
// The virtual key of a scan code; 0 for none.
int keyOfScanCode(int scan, bool extended);
// The character a key types with the modifiers (Ctrl gives control
// characters); 0 for none.
UINT characterOfKey(int vk, bool shift, bool ctrl, bool caps);
// The key's name as GetKeyNameText gives it; null for none.
const char* nameOfScanCode(int scan, bool extended);

}  // namespace win
