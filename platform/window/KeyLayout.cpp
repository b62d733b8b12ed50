/*
 * Translates between virtual keys, scan codes, key names and typed characters for one fixed
 * layout. Letters, digits and F1 to F10 go through small arrays or arithmetic, and the remaining
 * keys through a linear search of one table, which both scan code directions share. Names are
 * found by first turning the scan code back into a virtual key, while characters are worked out
 * from the virtual key and modifiers alone. The data is constant and no call leaves state behind,
 * so the functions can be called in any order.
 */
#include "platform/window/KeyLayout.h"

#include "platform/window/WindowConstants.h"

namespace win {

namespace {

// Searches stop at the first match, so a row needs a vk of its own and a scan and extended pair of
// its own; a duplicate further down would never be found.
struct KeyEntry {
    int vk;
    int scan;
    bool extended;
    const char* name;
};

// Letters, digits and function keys come from ranges below; this table
// holds the rest. Where a scan code serves two keys (the numeric keypad and
// the extended navigation keys), the extended flag tells them apart.
constexpr KeyEntry kKeys[] = {
    {VK_ESCAPE, 0x01, false, "Esc"},
    {0xBD, 0x0C, false, "-"},
    {0xBB, 0x0D, false, "="},
    {VK_BACK, 0x0E, false, "Backspace"},
    {VK_TAB, 0x0F, false, "Tab"},
    {0xDB, 0x1A, false, "["},
    {0xDD, 0x1B, false, "]"},
    {VK_RETURN, 0x1C, false, "Enter"},
    {VK_CONTROL, 0x1D, false, "Ctrl"},
    {0xBA, 0x27, false, ";"},
    {0xDE, 0x28, false, "'"},
    {0xC0, 0x29, false, "`"},
    {VK_SHIFT, 0x2A, false, "Shift"},
    {0xDC, 0x2B, false, "\\"},
    {0xBC, 0x33, false, ","},
    {0xBE, 0x34, false, "."},
    {0xBF, 0x35, false, "/"},
    {0xA1, 0x36, false, "Right Shift"},
    {0x6A, 0x37, false, "Num *"},
    {VK_MENU, 0x38, false, "Alt"},
    {VK_SPACE, 0x39, false, "Space"},
    {VK_CAPITAL, 0x3A, false, "Caps Lock"},
    {0x90, 0x45, false, "Num Lock"},
    {0x91, 0x46, false, "Scroll Lock"},
    {VK_HOME, 0x47, true, "Home"},
    {VK_UP, 0x48, true, "Up"},
    {VK_PRIOR, 0x49, true, "Page Up"},
    {VK_LEFT, 0x4B, true, "Left"},
    {VK_RIGHT, 0x4D, true, "Right"},
    {VK_END, 0x4F, true, "End"},
    {VK_DOWN, 0x50, true, "Down"},
    {VK_NEXT, 0x51, true, "Page Down"},
    {VK_INSERT, 0x52, true, "Insert"},
    {VK_DELETE, 0x53, true, "Delete"},
    {0x67, 0x47, false, "Num 7"},
    {0x68, 0x48, false, "Num 8"},
    {0x69, 0x49, false, "Num 9"},
    {0x6D, 0x4A, false, "Num -"},
    {0x64, 0x4B, false, "Num 4"},
    {0x65, 0x4C, false, "Num 5"},
    {0x66, 0x4D, false, "Num 6"},
    {0x6B, 0x4E, false, "Num +"},
    {0x61, 0x4F, false, "Num 1"},
    {0x62, 0x50, false, "Num 2"},
    {0x63, 0x51, false, "Num 3"},
    {0x60, 0x52, false, "Num 0"},
    {0x6E, 0x53, false, "Num Del"},
    {0x7A, 0x57, false, "F11"},
    {VK_F12, 0x58, false, "F12"},
    {0x6F, 0x35, true, "Num /"},
    {0x5B, 0x5B, true, "Left Windows"},
    {0x2C, 0x37, true, "Print Screen"},
    {0x5C, 0x5C, true, "Right Windows"},
    {VK_APPS, 0x5D, true, "Application"},
};

// Set-1 scan codes of A to Z.
constexpr unsigned char kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

const char* const kLetterNames[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
const char* const kDigitNames[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Stops at F10 because F11 and F12 have their own rows, with names, in kKeys.
const char* const kFunctionNames[10] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};

}  // namespace

// Writes through extended unconditionally, so the pointer must not be null. The flag stays false
// for the ranges and for unknown keys.
int scanCodeOfKey(int vk, bool* extended) {
    *extended = false;
    if (vk >= 'A' && vk <= 'Z')
        return kLetters[vk - 'A'];
    if (vk >= '1' && vk <= '9')
        return 0x02 + (vk - '1');
    // Zero sits after 9 on the key row, so its code follows 0x0A instead of preceding the code of
    // 1.
    if (vk == '0')
        return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    for (const KeyEntry& k : kKeys)
        if (k.vk == vk) {
            *extended = k.extended;
            return k.scan;
        }
    return 0;
}

// The letter, digit and function key ranges hold plain codes only, so an extended code can match
// nothing but a kKeys row: 0x35 gives 0xBF when plain and 0x6F when extended.
int keyOfScanCode(int scan, bool extended) {
    for (int i = 0; i < 26; ++i)
        if (kLetters[i] == scan && !extended)
            return 'A' + i;
    if (!extended && scan >= 0x02 && scan <= 0x0A)
        return '1' + (scan - 0x02);
    if (!extended && scan == 0x0B)
        return '0';
    if (!extended && scan >= 0x3B && scan <= 0x44)
        return VK_F1 + (scan - 0x3B);
    for (const KeyEntry& k : kKeys)
        if (k.scan == scan && k.extended == extended)
            return k.vk;
    return 0;
}

// The result points to a string literal, so the caller must not free it.
const char* nameOfScanCode(int scan, bool extended) {
    const int vk = keyOfScanCode(scan, extended);
    if (vk >= 'A' && vk <= 'Z')
        return kLetterNames[vk - 'A'];
    if (vk >= '0' && vk <= '9')
        return kDigitNames[vk - '0'];
    if (vk >= VK_F1 && vk <= VK_F10)
        return kFunctionNames[vk - VK_F1];
    // These three have no extended row in kKeys, so vk is 0 here and the search below would find
    // nothing.
    if (extended) {
        // Extended forms of the right-hand modifiers and the keypad's Enter.
        if (scan == 0x1C)
            return "Num Enter";
        if (scan == 0x1D)
            return "Right Ctrl";
        if (scan == 0x38)
            return "Right Alt";
    }
    for (const KeyEntry& k : kKeys)
        if (k.scan == scan && k.extended == extended)
            return k.name;
    return nullptr;
}

UINT characterOfKey(int vk, bool shift, bool ctrl, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl wins over Shift and Caps Lock: Ctrl+C gives 3, whatever their state.
        if (ctrl)
            return static_cast<UINT>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other out. Adding 32 gives the lower case letter, 65 to
        // 97 for A.
        return static_cast<UINT>((shift != caps) ? vk : vk + 32);
    }
    // Must come before the digits and punctuation, or Ctrl+1 would type a 1 instead of nothing.
    if (ctrl) {
        if (vk == VK_RETURN)
            return '\n';
        return vk == VK_BACK ? 0x7F : 0;
    }
    // The string is indexed by digit, starting at 0, so Shift+2 picks '@'. Caps Lock has no effect
    // outside the letters.
    if (vk >= '0' && vk <= '9')
        return shift ? static_cast<UINT>(")!@#$%^&*("[vk - '0']) : static_cast<UINT>(vk);
    if (vk >= 0x60 && vk <= 0x69)
        return static_cast<UINT>('0' + vk - 0x60);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 0x1B;
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    default: return 0;
    }
}

}  // namespace win
