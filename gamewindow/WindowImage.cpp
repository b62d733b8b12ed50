/*
 * Converts an RGB picture to a 24-bit DIB in memory and puts it on the clipboard. rgbToDib answers
 * unusable input with an empty vector, which putDibOnClipboard refuses, so the two can be chained
 * without a check between them.
 */
#include "gamewindow/WindowImage.h"

#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"

#include <cstring>

namespace VNT {

namespace {

// At this limit the pixels take 49152 * 16384 = 805306368 bytes, which still fits the header's
// 32-bit size field.
constexpr int kDibLargestSide = 16384;
constexpr std::size_t kDibHeader = 40;

void writeDibInt(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> rgbToDib(int width, int height, const std::vector<std::uint8_t>& rgb, bool bottomUp) {
    if (width <= 0 || height <= 0 || width > kDibLargestSide || height > kDibLargestSide)
        return {};
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    if (rgb.size() < w * h * 3)
        return {};
    // DIB rows are padded to a multiple of 4 bytes: width 5 gives 15, and (15 + 3) / 4 * 4 = 16.
    // The padding keeps the vector's zero fill.
    const std::size_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> dib(kDibHeader + stride * h, 0);
    std::uint8_t* header = dib.data();
    writeDibInt(header, std::uint32_t(kDibHeader));
    writeDibInt(header + 4, std::uint32_t(width));
    writeDibInt(header + 8, std::uint32_t(height));  // positive: bottom row first
    header[12] = 1;                                  // planes
    header[14] = 24;                                 // bits per pixel
    writeDibInt(header + 20, std::uint32_t(stride * h));
    for (std::size_t row = 0; row < h; ++row) {
        // bottomUp describes the input. The DIB wants its bottom row first, so top-first input is
        // read from its last row upwards.
        const std::uint8_t* from = rgb.data() + (bottomUp ? row : h - 1 - row) * w * 3;
        std::uint8_t* to = dib.data() + kDibHeader + row * stride;
        for (std::size_t x = 0; x < w; ++x) {
            // DIB pixels are stored blue, green, red, so the outer two bytes change places.
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return dib;
}

bool putDibOnClipboard(win::HWND owner, const std::vector<std::uint8_t>& dib) {
    if (dib.empty())
        return false;
    // The clipboard needs a movable block. Until SetClipboardData succeeds, every way out has to
    // free it; afterwards the system owns it and it must not be freed here.
    win::HANDLE block = win::GlobalAlloc(win::GMEM_MOVEABLE, dib.size());
    if (!block)
        return false;
    if (void* bytes = win::GlobalLock(block)) {
        std::memcpy(bytes, dib.data(), dib.size());
        win::GlobalUnlock(block);
    } else {
        win::GlobalFree(block);
        return false;
    }
    if (!win::OpenClipboard(owner)) {
        win::GlobalFree(block);
        return false;
    }
    win::EmptyClipboard();
    const bool taken = win::SetClipboardData(win::CF_DIB, block) != nullptr;
    win::CloseClipboard();
    if (!taken)
        win::GlobalFree(block);
    return taken;
}

}  // namespace VNT
