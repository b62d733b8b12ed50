// Helpers of the drawing tests: the pinned font fixture and a 32-bit DIB
// section selected into a memory DC.
#pragma once

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace gditest {

// Points fontconfig at the fixture listing DejaVu Sans only. Must run before
// the first font is made, so every test calls it first.
inline void useFixtureFonts() {
    static const bool done = [] {
        const std::string file = std::string(VANTOR_FIXTURES) + "/fonts/fonts.conf";
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        return true;
    }();
    (void)done;
}

class Canvas {
public:
    Canvas(int width, int height, bool bottomUp = false, std::uint32_t fill = 0) : width(width), height(height) {
        useFixtureFonts();
        win::BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = bottomUp ? height : -height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<std::uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i)
            pixels[i] = fill;
        dc = win::CreateCompatibleDC(nullptr);
        old = win::SelectObject(dc, bitmap);
        rowsBottomUp = bottomUp;
    }
    ~Canvas() {
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        win::DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pixel word at (x, y) of the image (not of memory order).
    std::uint32_t at(int x, int y) const { return pixels[(rowsBottomUp ? height - 1 - y : y) * width + x]; }
    std::uint32_t rgb(int x, int y) const { return at(x, y) & 0x00FFFFFF; }
    void set(int x, int y, std::uint32_t v) { pixels[(rowsBottomUp ? height - 1 - y : y) * width + x] = v; }

    // The bounding box of the pixels that differ from `background`.
    win::RECT ink(std::uint32_t background) const {
        win::RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rgb(x, y) != (background & 0x00FFFFFF)) {
                    box.left = std::min<win::LONG>(box.left, x);
                    box.top = std::min<win::LONG>(box.top, y);
                    box.right = std::max<win::LONG>(box.right, x + 1);
                    box.bottom = std::max<win::LONG>(box.bottom, y + 1);
                }
        return box;
    }

    int width;
    int height;
    bool rowsBottomUp;
    win::HBITMAP bitmap = nullptr;
    win::HDC dc = nullptr;
    win::HGDIOBJ old = nullptr;
    std::uint32_t* pixels = nullptr;
};

// Pixel words of colours, as the buffer holds them (0x00RRGGBB).
constexpr std::uint32_t px(int r, int g, int b) {
    return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace gditest
