/*
 * Translates between virtual keys, scan codes, key names and typed characters for one fixed US
 * layout, and copies the shared key state in and out. The translation calls keep no state: they
 * ask lookup functions and add the rules for extended keys, the two Shift keys and key releases.
 * The text calls meet in typedCharacter, which reads the key state its caller passes, not the
 * shared one. GetKeyboardState and SetKeyboardState copy WindowSystem's keyState whole while
 * holding inputLock. Layout arguments are ignored.
 */
#include "platform/window/Keyboard.h"

#include "platform/window/KeyLayout.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace win {

namespace {

const HKL kUnitedStates = reinterpret_cast<HKL>(static_cast<std::uintptr_t>(0x04090409));

UINT typedCharacter(UINT vk, UINT scanCode, const BYTE* keyState) {
    if (scanCode & 0x8000)
        return 0;  // a release
    // A null keyState reads as nothing down and caps off. Bit 7 of a key's byte means held, bit 0
    // of VK_CAPITAL's byte means toggled on.
    const auto down = [&](int key) { return keyState && (keyState[key] & 0x80) != 0; };
    const bool caps = keyState && (keyState[VK_CAPITAL] & 0x01) != 0;
    // Ctrl with Alt types nothing on this layout.
    if (down(VK_CONTROL) && down(VK_MENU))
        return 0;
    return characterOfKey(static_cast<int>(vk & 0xFF), down(VK_SHIFT), down(VK_CONTROL), caps);
}

}  // namespace

UINT MapVirtualKey(UINT code, UINT mapType) {
    bool extended = false;
    switch (mapType) {
    case MAPVK_VK_TO_VSC: return static_cast<UINT>(scanCodeOfKey(static_cast<int>(code), &extended));
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
        // An extended scan code comes as 0xE0nn.
        const bool ext = (code & 0xFF00) == 0xE000;
        int vk = keyOfScanCode(static_cast<int>(code & 0xFF), ext);
        // A plain code that matches no ordinary key is tried again as an extended one, so a caller
        // that dropped the 0xE0 prefix still gets a key.
        if (!vk && !ext)
            vk = keyOfScanCode(static_cast<int>(code & 0xFF), true);
        if (mapType == MAPVK_VSC_TO_VK_EX && (code & 0xFF) == 0x36)
            return 0xA1;  // the right Shift keeps its own key
        if (mapType == MAPVK_VSC_TO_VK && vk == 0xA1)
            return static_cast<UINT>(VK_SHIFT);
        return static_cast<UINT>(vk);
    }
    case MAPVK_VK_TO_CHAR: {
        const UINT c = characterOfKey(static_cast<int>(code), false, false, false);
        // The lookup is asked without Shift, so letters arrive small and are raised here: 'a' (97)
        // becomes 'A' (65).
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    default: return 0;
    }
}

UINT MapVirtualKeyEx(UINT code, UINT mapType, HKL) { return MapVirtualKey(code, mapType); }

int GetKeyNameText(LPARAM lParam, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    const auto bits = static_cast<std::uint32_t>(lParam);
    const char* name = nameOfScanCode(static_cast<int>((bits >> 16) & 0xFF), (bits & (1u << 24)) != 0);
    if (!name) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is held back for the zero: an 11-byte name in a 6-byte buffer copies min(11, 5) = 5
    // bytes.
    const std::size_t n = std::min<std::size_t>(std::strlen(name), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, name, n);  // names are ASCII: any cut is between characters
    buffer[n] = 0;
    return static_cast<int>(n);
}

int ToAscii(UINT vk, UINT scanCode, const BYTE* keyState, WORD* out, UINT) {
    const UINT c = typedCharacter(vk, scanCode, keyState);
    if (!c || !out)
        return 0;
    *out = static_cast<WORD>(c);
    return 1;
}

int ToAsciiEx(UINT vk, UINT scanCode, const BYTE* keyState, WORD* out, UINT flags, HKL) {
    return ToAscii(vk, scanCode, keyState, out, flags);
}

int ToUnicode(UINT vk, UINT scanCode, const BYTE* keyState, WCHAR* out, int size, UINT) {
    const UINT c = typedCharacter(vk, scanCode, keyState);
    if (!c || !out || size <= 0)
        return 0;
    out[0] = static_cast<WCHAR>(c);
    // The zero is extra and not counted in the result; a buffer of one unit gets the character
    // alone.
    if (size > 1)
        out[1] = 0;
    return 1;
}

int ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* keyState, WCHAR* out, int size, UINT flags, HKL) {
    return ToUnicode(vk, scanCode, keyState, out, size, flags);
}

HKL GetKeyboardLayout(DWORD) { return kUnitedStates; }

int GetKeyboardLayoutList(int count, HKL* layouts) {
    if (count <= 0)
        return 1;
    if (!layouts)
        return 0;
    layouts[0] = kUnitedStates;
    return 1;
}

BOOL GetKeyboardState(BYTE* state) {
    if (!state)
        return FALSE;
    WindowSystem& s = sys();
    std::lock_guard<std::mutex> guard(s.inputLock);
    std::memcpy(state, s.keyState, sizeof s.keyState);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state) {
    if (!state)
        return FALSE;
    WindowSystem& s = sys();
    std::lock_guard<std::mutex> guard(s.inputLock);
    std::memcpy(s.keyState, state, sizeof s.keyState);
    return TRUE;
}

}  // namespace win
