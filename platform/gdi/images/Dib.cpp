/*
 * Converts between device-independent bitmap memory and the 32-bit words of a Bitmap. GetDIBits
 * and SetDIBits walk scan lines, map each to a bitmap row by the sign of biHeight and step through
 * the caller's buffer in rows padded to four bytes. StretchDIBits builds on the others: it makes a
 * temporary section, fills it with SetDIBits, selects it into a memory DC and lets StretchBlt do
 * the scaling and the raster operation.
 */
#include "platform/gdi/images/Dib.h"

#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/objects/Bitmap.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/Objects.h"

#include <cstdlib>
#include <cstring>

namespace win {

namespace {

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The 64-bit product keeps wide rows from overflowing.
std::size_t rowBytesOf(int width, int bitCount) { return std::size_t((std::int64_t(width) * bitCount + 31) / 32) * 4; }

bool supported(const BITMAPINFOHEADER& h) {
    return h.biCompression == BI_RGB && (h.biBitCount == 1 || h.biBitCount == 24 || h.biBitCount == 32);
}

// SetDIBits also reads the palette formats.
bool readable(const BITMAPINFOHEADER& h) {
    // The palette formats need biSize of at least 40 because SetDIBits finds the colour table at
    // that offset.
    return supported(h) || (h.biCompression == BI_RGB && (h.biBitCount == 4 || h.biBitCount == 8) && h.biSize >= 40);
}

// The bitmap row of scan line `line` of a DIB of the bitmap's height.
int rowOfScan(const Bitmap& b, const BITMAPINFOHEADER& h, UINT line) {
    return h.biHeight < 0 ? int(line) : b.height - 1 - int(line);
}

}  // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset) {
    // Cleared before the checks, so a failed call leaves the caller a null pointer.
    if (bits)
        *bits = nullptr;
    if (!info || section || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biHeight == 0)
        return nullptr;
    // INT32_MIN has no positive counterpart, so std::abs below could not represent it.
    if (h.biHeight == INT32_MIN)
        return nullptr;
    std::unique_ptr<Bitmap> b = Bitmap::create(h.biWidth, std::abs(h.biHeight), 32, true, h.biHeight > 0);
    if (!b)
        return nullptr;
    // Read before the move below gives the bitmap to the handle table and empties b.
    if (bits)
        *bits = b->bits();
    return static_cast<HBITMAP>(HandleTable::instance().add(std::move(b)));
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    Bitmap* b = HandleTable::instance().as<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        // Read before the header is overwritten. A caller that filled in a bit count and a
        // negative height keeps top-down order; a bit count of 0 gets a positive height.
        const bool keepDirection = h.biBitCount != 0 && h.biHeight < 0;
        h.biSize = 40;
        h.biWidth = b->width;
        h.biHeight = keepDirection ? -b->height : b->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(b->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(rowBytesOf(b->width, b->bitsPixel) * std::size_t(b->height));
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    if (!supported(h) || start >= UINT(b->height))
        return 0;
    // start is below the height here, so the subtraction cannot wrap: height 10, start 8 and 5
    // lines asked for give 2.
    const UINT count = lines < UINT(b->height) - start ? lines : UINT(b->height) - start;
    const Surface s = b->surface();
    const std::size_t rowBytes = rowBytesOf(b->width, h.biBitCount);
    auto* out = static_cast<std::uint8_t*>(bits);
    if (h.biBitCount == 1) {
        // A 1-bit result writes black and white into the colour table, so info must have room for
        // two entries.
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    }
    for (UINT i = 0; i < count; ++i) {
        const std::uint32_t* row = s.row(rowOfScan(*b, h, start + i));
        std::uint8_t* o = out + std::size_t(i) * rowBytes;
        // Zeroes the padding, and the 1-bit case needs it because it only sets bits.
        std::memset(o, 0, rowBytes);
        for (int x = 0; x < b->width; ++x) {
            const std::uint32_t v = row[x];
            switch (h.biBitCount) {
            case 32: std::memcpy(o + std::size_t(x) * 4, &v, 4); break;
            case 24:
                o[x * 3] = std::uint8_t(v);
                o[x * 3 + 1] = std::uint8_t(v >> 8);
                o[x * 3 + 2] = std::uint8_t(v >> 16);
                break;
            default: {
                // On a colour bitmap the pixel is weighed by brightness: pure green gives 255 * 59
                // = 15045, above 12750, so its bit is set; pure red gives 7650 and stays 0. The
                // leftmost pixel takes the high bit.
                const bool one = s.monochrome ? v != 0 : raster::monoOf(raster::colorOf(v)) != 0;
                if (one)
                    o[x / 8] = std::uint8_t(o[x / 8] | (0x80 >> (x % 8)));
            }
            }
        }
    }
    h.biWidth = b->width;
    // The size covers the whole bitmap even when fewer lines were copied.
    h.biSizeImage = DWORD(rowBytes * std::size_t(b->height));
    return int(count);
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    Bitmap* b = HandleTable::instance().as<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b || !info || !bits || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // No scaling happens here: the DIB must have the bitmap's exact width and height, in either
    // direction.
    if (!readable(h) || h.biWidth != b->width || std::abs(h.biHeight) != b->height)
        return 0;
    if (start >= UINT(b->height))
        return 0;
    const UINT count = lines < UINT(b->height) - start ? lines : UINT(b->height) - start;
    const Surface s = b->surface();
    const std::size_t rowBytes = rowBytesOf(b->width, h.biBitCount);
    const auto* in = static_cast<const std::uint8_t*>(bits);
    // The colour table follows the header (biSize bytes from the start of
    // `info`): biClrUsed entries, or all 2^bits when 0.
    std::uint32_t table[256] = {0, 0x00FFFFFF};
    if (h.biBitCount <= 8) {
        const std::uint32_t full = 1u << h.biBitCount;
        // A biClrUsed of 0 or beyond the format's range means the full table, which keeps the
        // writes within 256 entries.
        const std::uint32_t entries = h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
        const auto* quads = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
        for (std::uint32_t k = 0; k < entries; ++k)
            table[k] = (std::uint32_t(quads[k * 4 + 2]) << 16) | (std::uint32_t(quads[k * 4 + 1]) << 8) | quads[k * 4];
    }
    for (UINT i = 0; i < count; ++i) {
        std::uint32_t* row = s.row(rowOfScan(*b, h, start + i));
        const std::uint8_t* p = in + std::size_t(i) * rowBytes;
        for (int x = 0; x < b->width; ++x) {
            std::uint32_t v;
            switch (h.biBitCount) {
            case 32: std::memcpy(&v, p + std::size_t(x) * 4, 4); break;
            case 24:
                v = std::uint32_t(p[x * 3]) | (std::uint32_t(p[x * 3 + 1]) << 8) | (std::uint32_t(p[x * 3 + 2]) << 16);
                break;
            case 8: v = table[p[x]]; break;
            // The left pixel of a pair is the high half of the byte: 0x3A gives index 3, then 10.
            case 4: v = table[(p[x / 2] >> ((x & 1) ? 0 : 4)) & 15]; break;
            default: v = table[(p[x / 8] >> (7 - x % 8)) & 1];
            }
            // A monochrome surface holds just black or white words, so colours are reduced before
            // storing.
            if (s.monochrome)
                v = raster::monoOf(raster::colorOf(v));
            row[x] = v;
        }
    }
    return int(count);
}

}  // namespace win

namespace win {

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!dcOf(hdc) || !info || !bits || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!readable(h) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return 0;
    // The image goes through a top-down 32-bit bitmap of its own size.
    BITMAPINFO top;
    // The fields not set here must default to one plane and BI_RGB, or CreateDIBSection refuses
    // the header.
    top.bmiHeader.biWidth = h.biWidth;
    top.bmiHeader.biHeight = -std::abs(h.biHeight);
    top.bmiHeader.biBitCount = 32;
    HBITMAP image = CreateDIBSection(nullptr, &top, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!image)
        return 0;
    const int rows = std::abs(h.biHeight);
    int result = 0;
    if (SetDIBits(nullptr, image, 0, UINT(rows), bits, info, DIB_RGB_COLORS) == rows) {
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, image);
        // In a bottom-up DIB sy counts from the bottom, while the temporary bitmap is top-down:
        // with 100 rows, sy 10 and sh 20 the source starts at row 70.
        const int top0 = h.biHeight > 0 ? rows - sy - sh : sy;
        if (StretchBlt(hdc, x, y, width, height, source, sx, top0, sw, sh, rop))
            result = std::abs(sh);
        // The image is deselected before the DC and then the image are deleted, as GDI does not
        // delete a bitmap still selected into a DC.
        SelectObject(source, old);
        DeleteDC(source);
    }
    DeleteObject(image);
    return result;
}

}  // namespace win
