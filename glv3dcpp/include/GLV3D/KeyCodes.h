// The key codes of key events: letters give their lower-case characters,
// shift, control and alt their left or right codes by the extended bit, every
// other virtual key goes through one table.
#pragma once

#include <cstdint>

namespace V3D {

// The key code of a virtual key; `extended` is bit 24 of the key message.
int keyCodeOfVirtualKey(unsigned int virtualKey, bool extended);
// The modifier bits of a 256-byte keyboard state; a generic shift, control
// or alt key down without either side down counts as the left one.
std::uint32_t modifiersOfKeyboardState(const std::uint8_t* state);

}  // namespace V3D
