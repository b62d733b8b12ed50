// An RT_BITMAP resource: a BITMAPINFOHEADER (40 bytes or more), a colour
// table for 1, 4 and 8 bits per pixel, then the rows (bottom-up for a
// positive height), each padded to 4 bytes; BI_RGB only.
#pragma once

#include "platform/window/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win {

constexpr int kDibResourceMaxSide = 4096;

struct DibResource {
    int width = 0;
    int height = 0;  // positive
    int bitCount = 0;
    // Top-down, 0xAARRGGBB; the alpha byte is the image's for 32 bits per
    // pixel and 0 otherwise.
    std::vector<std::uint32_t> pixels;
};

// False for another compression, a size beyond the limit, or a table or
// rows past the end.
bool readDibResource(const BYTE* data, DWORD size, DibResource* out);
// A bitmap file: a 14-byte file header ("BM", size, reserved, and the
// offset of the rows from the file's start), then the same layout with the
// rows at that offset.
bool readBitmapFile(const BYTE* data, std::size_t size, DibResource* out);

}  // namespace win
