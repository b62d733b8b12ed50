// Small images for the image manager's tests: 32-bit bitmaps of one
// colour and icons made of a colour bitmap and a mask.
#pragma once

#include "platform/gdi/Gdi.h"
#include "toolkit/common/images/ImageHelpers.h"

#include <cstring>

namespace image_test {

using namespace win;

// A bottom-up 32-bit bitmap filled with one blue, green, red, alpha value.
inline HBITMAP solidBitmap(int width, int height, BYTE b, BYTE g, BYTE r, BYTE a) {
    BYTE* bits = nullptr;
    HBITMAP bitmap = VNT::STKCreateDIBSection32(nullptr, width, height, &bits);
    for (int i = 0; i < width * height; ++i) {
        bits[i * 4] = b;
        bits[i * 4 + 1] = g;
        bits[i * 4 + 2] = r;
        bits[i * 4 + 3] = a;
    }
    return bitmap;
}

// An opaque icon of one colour (colour alpha bytes 0, mask all 0).
inline HICON solidIcon(int width, int height, COLORREF color) {
    HBITMAP colorBitmap = solidBitmap(width, height, GetBValue(color), GetGValue(color), GetRValue(color), 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    const RECT all{0, 0, width, height};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &all, black);
    DeleteObject(black);
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info;
    info.hbmColor = colorBitmap;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colorBitmap);
    DeleteObject(mask);
    return icon;
}

// The blue, green, red, alpha bytes of the first pixel of a 32-bit bitmap.
inline std::uint32_t firstPixel(HBITMAP bitmap) {
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!VNT::STKGetDIBits32(bitmap, header, pixels))
        return 0xDEADBEEF;
    std::uint32_t v;
    std::memcpy(&v, pixels.data(), 4);
    return v;
}

inline std::uint32_t bgra(BYTE b, BYTE g, BYTE r, BYTE a) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

}  // namespace image_test
