// Pictures on the clipboard for tests: a small packed DIB of one row and
// a clipboard holding given blocks.
#pragma once

#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace testing_support {

inline void putLittle32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DIB with a 40-byte header of `width` x 1 pixels (words 0xAARRGGBB),
// 24 or 32 bits per pixel.
inline std::vector<std::uint8_t> oneRowDib(int width, int bits, const std::vector<std::uint32_t>& pixels) {
    const std::size_t row = ((std::size_t(width) * std::size_t(bits) / 8) + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> dib(40 + row, 0);
    putLittle32(dib, 0, 40);
    putLittle32(dib, 4, static_cast<std::uint32_t>(width));
    putLittle32(dib, 8, 1);
    dib[12] = 1;
    dib[14] = static_cast<std::uint8_t>(bits);
    for (std::size_t x = 0; x < pixels.size() && x < std::size_t(width); ++x)
        for (int b = 0; b < bits / 8; ++b)
            dib[40 + x * std::size_t(bits / 8) + std::size_t(b)] = static_cast<std::uint8_t>(pixels[x] >> (8 * b));
    return dib;
}

// Empties the clipboard and leaves these blocks on it.
inline bool ownClipboard(const std::vector<std::pair<win::UINT, std::vector<std::uint8_t>>>& blocks) {
    if (!win::OpenClipboard(nullptr))
        return false;
    win::EmptyClipboard();
    for (const auto& entry : blocks) {
        win::HANDLE block = win::GlobalAlloc(win::GMEM_MOVEABLE, entry.second.size());
        std::memcpy(win::GlobalLock(block), entry.second.data(), entry.second.size());
        win::GlobalUnlock(block);
        win::SetClipboardData(entry.first, block);
    }
    win::CloseClipboard();
    return true;
}

}  // namespace testing_support
