// An RT_STRING block: the strings of ids (block - 1) * 16 to
// (block - 1) * 16 + 15, each a 16-bit count of UTF-16 units and the units.
#pragma once

#include "platform/window/WinTypes.h"

#include <array>
#include <string>

namespace win {

constexpr unsigned stringBlockOf(unsigned id) { return id / 16 + 1; }
constexpr unsigned stringIndexOf(unsigned id) { return id % 16; }

// False when the block holds fewer than 16 complete strings.
bool readStringBlock(const BYTE* data, DWORD size, std::array<std::string, 16>* strings);

}  // namespace win
