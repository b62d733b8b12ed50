// An RT_ACCELERATOR resource: entries of 8 bytes (flags, key, command, and
// two bytes of padding, 16 bits each); the entry whose flags have 0x80 is
// the last.
#pragma once

#include "platform/window/Input.h"

#include <vector>

namespace win {

// False when the entries end before one marked last.
bool readAcceleratorTable(const BYTE* data, DWORD size, std::vector<ACCEL>* entries);

}  // namespace win
