// The game window's key codes: the scan codes of the keyboard device
// (extended keys add 0x80) to key codes and back, key codes to virtual
// keys for when the keyboard layout cannot map a scan code, and the
// modifier mask of a keyboard state. The tables are built once per process
// on first use.
#pragma once

#include <cstdint>

namespace VNT {

// Modifier bits of input events.
enum KeyModifier : std::int32_t {
    MOD_LEFT_SHIFT = 0x001,
    MOD_RIGHT_SHIFT = 0x002,
    MOD_LEFT_CTRL = 0x040,
    MOD_RIGHT_CTRL = 0x080,
    MOD_LEFT_ALT = 0x100,
    MOD_RIGHT_ALT = 0x200,
    MOD_SHIFT = MOD_LEFT_SHIFT | MOD_RIGHT_SHIFT,
    MOD_CTRL = MOD_LEFT_CTRL | MOD_RIGHT_CTRL,
    MOD_ALT = MOD_LEFT_ALT | MOD_RIGHT_ALT
};

// The number of key codes the key-code tables cover (0 to 322).
constexpr int kKeyCodeCount = 323;

// The key code of a scan code; 0 for none (and outside 0-255).
int keyCodeOfScanCode(int scan);
// The scan code of a key code; 0 for none. Key code 92 answers 86.
int scanCodeOfKeyCode(int key);
// The virtual key of a key code; 0 for none.
int virtualKeyOfKeyCode(int key);
// The modifier mask of a 256-byte keyboard state (bit 7: held).
std::int32_t modifierMask(const std::uint8_t* keyState);

}  // namespace VNT
