// Making, copying, premultiplying, mirroring, cutting and recolouring
// 32-bit bitmaps.
#include "toolkit/common/images/ImageHelpers.h"

#include "platform/gdi/Gdi.h"

#include <cmath>
#include <cstring>

namespace VNT {

using namespace win;

namespace {

// Fills in only the size and bit count and leaves the other fields at what BITMAPINFO starts with.
// The height is passed as given, and a positive one means bottom-up rows, which the row arithmetic
// in STKGetBitmapPixel depends on.
BITMAPINFO header32(int width, int height) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    return info;
}

}  // namespace

// When a size is refused, `bits` is not written, so callers set their pointer to null first. On
// success the pointer refers to memory owned by the bitmap and ends with DeleteObject.
HBITMAP STKCreateDIBSection32(HDC dc, int width, int height, BYTE** bits) {
    // The product is taken in 64 bits so that it cannot wrap before the comparison: 4096 x 4096
    // still passes, 4097 x 4096 is refused.
    if (width <= 0 || height <= 0 || (long long)width * height > kSTKMaxBitmapPixels)
        return nullptr;
    BITMAPINFO info = header32(width, height);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits)
        *bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

BOOL STKGetDIBits32(HBITMAP bitmap, BITMAPINFOHEADER& header, std::vector<BYTE>& pixels) {
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmBitsPixel != 32 || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return FALSE;
    // A negative height marks top-down rows. Asking GetDIBits for the positive height gives
    // bottom-up rows whichever way the bitmap stores them.
    const int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO info = header32(bm.bmWidth, height);
    pixels.assign(std::size_t(bm.bmWidth) * height * 4, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial read counts as failure. `header` is written only on success, while `pixels` may
    // already have been replaced by then.
    if (lines != height)
        return FALSE;
    header = info.bmiHeader;
    header.biHeight = height;
    header.biSizeImage = DWORD(pixels.size());
    return TRUE;
}

namespace {

// Expects the header and pixels as STKGetDIBits32 leaves them, with exactly width * height * 4
// bytes, because the copy length comes from the vector and the room for it from the header.
HBITMAP dibFromPixels(const BITMAPINFOHEADER& header, const std::vector<BYTE>& pixels, BYTE** bits) {
    BYTE* out = nullptr;
    HBITMAP copy = STKCreateDIBSection32(nullptr, header.biWidth, header.biHeight, &out);
    if (!copy)
        return nullptr;
    std::memcpy(out, pixels.data(), pixels.size());
    if (bits)
        *bits = out;
    return copy;
}

}  // namespace

HBITMAP STKCopyAlphaBitmap(HBITMAP bitmap, BYTE** bits) {
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!STKGetDIBits32(bitmap, header, pixels))
        return nullptr;
    return dibFromPixels(header, pixels, bits);
}

// Works on a second copy of the pixels, since the alpha test gives its answer only after the last
// pixel and may call for the untouched ones. Without `alphaTest` the multiplied pixels are
// returned in every case.
HBITMAP STKPreMultiplyBitmap(HBITMAP bitmap, int* alphaTest, BYTE** bits) {
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!STKGetDIBits32(bitmap, header, pixels))
        return nullptr;
    std::vector<BYTE> multiplied = pixels;
    int test = alphaTest ? *alphaTest : 0;
    const bool forced = test == -1;
    bool transparentSeen = false;
    for (std::size_t i = 0; i < multiplied.size(); i += 4) {
        const int alpha = multiplied[i + 3];
        // Integer division rounds down: a colour byte of 200 with alpha 128 becomes 25600 / 255 =
        // 100.
        for (int c = 0; c < 3; ++c)
            multiplied[i + c] = BYTE(multiplied[i + c] * alpha / 255);
        if (alpha == 0) {
            transparentSeen = true;
        } else if (alphaTest && (alpha != 255 || transparentSeen || forced)) {
            test = 1;
        }
    }
    if (alphaTest) {
        *alphaTest = test;
        // A bitmap whose fourth byte is 0 throughout would otherwise come out black, as every
        // colour byte was multiplied by 0.
        if (test == 0)
            multiplied = pixels;  // taken as having no alpha
    }
    return dibFromPixels(header, multiplied, bits);
}

HBITMAP STKMirrorBitmap(HBITMAP bitmap) {
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!STKGetDIBits32(bitmap, header, pixels))
        return nullptr;
    // Handling each pixel as one 32-bit value moves its alpha along with its colours.
    auto* px = reinterpret_cast<std::uint32_t*>(pixels.data());
    for (int y = 0; y < header.biHeight; ++y) {
        std::uint32_t* row = px + std::size_t(y) * header.biWidth;
        // The indexes meet in the middle, so with 5 columns 0 and 4 then 1 and 3 change places and
        // column 2 stays.
        for (int a = 0, b = header.biWidth - 1; a < b; ++a, --b)
            std::swap(row[a], row[b]);
    }
    return dibFromPixels(header, pixels, nullptr);
}

// On success the caller owns the pieces. The list is emptied at the start without deleting handles
// it already held, and it is empty again after any failure.
BOOL STKSplitBitmap(HBITMAP bitmap, int count, std::vector<HBITMAP>& pieces) {
    pieces.clear();
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (count <= 0 || !STKGetDIBits32(bitmap, header, pixels) || header.biWidth / count <= 0)
        return FALSE;
    // Columns left over by the division belong to no piece: 50 columns cut in 3 give pieces of 16,
    // and the last 2 are dropped.
    const int width = header.biWidth / count;
    for (int i = 0; i < count; ++i) {
        BYTE* bits = nullptr;
        HBITMAP piece = STKCreateDIBSection32(nullptr, width, header.biHeight, &bits);
        if (!piece) {
            for (HBITMAP made : pieces)
                DeleteObject(made);
            pieces.clear();
            return FALSE;
        }
        // Source rows are as long as the whole bitmap and target rows as long as one piece, hence
        // the two different strides. Both sides are bottom-up, so `y` needs no flipping.
        for (int y = 0; y < header.biHeight; ++y)
            std::memcpy(bits + std::size_t(y) * width * 4,
                        pixels.data() + (std::size_t(y) * header.biWidth + std::size_t(i) * width) * 4,
                        std::size_t(width) * 4);
        pieces.push_back(piece);
    }
    return TRUE;
}

// Reads the whole bitmap to answer for one pixel, so the cost of a call grows with the size of the
// bitmap.
COLORREF STKGetBitmapPixel(HBITMAP bitmap, int x, int y) {
    BITMAPINFOHEADER header;
    std::vector<BYTE> pixels;
    if (!STKGetDIBits32(bitmap, header, pixels) || x < 0 || y < 0 || x >= header.biWidth || y >= header.biHeight)
        return CLR_INVALID;
    // Row 0 in memory is the bottom one: with a height of 16, y = 0 reads row 15.
    const BYTE* p = pixels.data() + (std::size_t(header.biHeight - 1 - y) * header.biWidth + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Factor 0 keeps the colour and 1 gives white; at 0.5 a channel of 100 becomes 177. Nothing is
// clamped, so the factor has to lie between 0 and 1.
COLORREF STKLightenColor(COLORREF color, double factor) {
    auto channel = [&](BYTE c) { return int(255 * factor + (1 - factor) * c); };
    return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

void STKRecolorPixels(BYTE* pixels, std::size_t count, COLORREF light, COLORREF dark, int factor) {
    // The ramp needs both colours. If either is -1 the pixels turn gray as `factor` directs.
    const bool ramp = light != COLORREF(-1) && dark != COLORREF(-1);
    for (std::size_t i = 0; i < count; ++i) {
        BYTE* p = pixels + i * 4;
        const int blue = p[0], green = p[1], red = p[2];
        if (ramp) {
            // Black gives t = 0 and takes the dark colour, white gives t = 1 and takes the light
            // one.
            const double t = (0.299 * red + 0.587 * green + 0.114 * blue) / 255;
            p[0] = BYTE(GetBValue(dark) * (1 - t) + GetBValue(light) * t);
            p[1] = BYTE(GetGValue(dark) * (1 - t) + GetGValue(light) * t);
            p[2] = BYTE(GetRValue(dark) * (1 - t) + GetRValue(light) * t);
        } else if (factor == -1) {
            const double t = (0.299 * red + 0.587 * green + 0.114 * blue) / 255;
            // The root brightens the middle tones and keeps both ends: a luminance of 64 becomes
            // 127.
            p[0] = p[1] = p[2] = BYTE(std::pow(t, 0.5) * 255);
        } else {
            int g = (green * 587 + blue * 114 + red * 299) / 1000;
            // Moves the gray towards white by factor/255 of the remaining distance: 100 with
            // factor 51 gains 155 * 51 / 255 = 31 and becomes 131. The clamp below catches factors
            // outside 0 to 255.
            g = g + (255 - g) * factor / 255;
            p[0] = p[1] = p[2] = BYTE(g > 255 ? 255 : (g < 0 ? 0 : g));
        }
    }
}

BOOL STKRecolorBitmap32(HBITMAP bitmap, COLORREF light, COLORREF dark, int factor) {
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a DIB section. For other bitmaps it returns a
    // smaller size, and they have no pixels to edit in place.
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != int(sizeof ds) || ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits)
        return FALSE;
    const int height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    auto* bits = static_cast<BYTE*>(ds.dsBm.bmBits);
    // Steps by the stored row length. Row order does not matter because each pixel is recoloured
    // by itself.
    for (int y = 0; y < height; ++y)
        STKRecolorPixels(bits + std::size_t(y) * ds.dsBm.bmWidthBytes, std::size_t(ds.dsBm.bmWidth), light, dark,
                         factor);
    return TRUE;
}

}  // namespace VNT
