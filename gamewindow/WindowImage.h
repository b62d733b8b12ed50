// The game window's picture on the clipboard: a frame read back from the
// drawing surface, as the device-independent bitmap (CF_DIB) that the
// clipboard offers other programs as image/png as well.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstdint>
#include <vector>

namespace VNT {

// A 24-bit bottom-up DIB (40-byte header, then rows of blue, green, red
// padded to four bytes) of width x height RGB pixels given three bytes a
// pixel, rows bottom first when bottomUp (as the GL reads them back), top
// first otherwise. Empty for a size that is not positive or larger than
// 16384 on a side, or pixels too short for the size.
std::vector<std::uint8_t> rgbToDib(int width, int height, const std::vector<std::uint8_t>& rgb, bool bottomUp);

// Empties the clipboard for `owner` and puts the DIB on it; false when the
// clipboard cannot be opened or the block cannot be made.
bool putDibOnClipboard(win::HWND owner, const std::vector<std::uint8_t>& dib);

}  // namespace VNT
