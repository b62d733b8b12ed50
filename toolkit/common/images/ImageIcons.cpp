// Icon sizes and scaling, bitmap and icon files, bitmap and tool bar
// resources.
#include "toolkit/common/images/ImageHelpers.h"

#include "platform/gdi/Gdi.h"
#include "platform/res/ImageResources.h"
#include "toolkit/common/images/GraphicBitmapPng.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace VNT {

using namespace win;

namespace {

WORD word16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
// Puts the value together byte by byte, so `p` needs no alignment. Each byte is widened before its
// shift to keep the top one out of a sign bit.
DWORD word32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Accepts longer headers too, since the later bitmap header versions begin with the same 40 bytes.
// Callers must read the real header length from the first field to find the pixels.
bool readHeader(const BYTE* p, std::size_t size, BITMAPINFOHEADER& header) {
    if (size < 40 || word32(p) < 40)
        return false;
    header.biWidth = LONG(word32(p + 4));
    header.biHeight = LONG(word32(p + 8));
    header.biPlanes = word16(p + 12);
    header.biBitCount = word16(p + 14);
    header.biCompression = word32(p + 16);
    return true;
}

// A DIB section of width x height filled from bottom-up 32-bit pixels.
HBITMAP dibFromBytes(const BYTE* pixels, int width, int height) {
    BYTE* bits = nullptr;
    HBITMAP bitmap = STKCreateDIBSection32(nullptr, width, height, &bits);
    if (bitmap)
        std::memcpy(bits, pixels, std::size_t(width) * height * 4);
    return bitmap;
}

// Returns an empty vector for a missing, empty, oversized or partly read file. The size is checked
// before any memory is taken.
std::vector<BYTE> readFile(const char* path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> bytes;
    if (!in)
        return bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || std::size_t(size) > limit)
        return bytes;
    in.seekg(0);
    bytes.resize(std::size_t(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        bytes.clear();
    return bytes;
}

}  // namespace

// GetIconInfo makes new bitmaps for the caller, so both are deleted here whether or not the size
// could be read.
SIZE STKGetIconSize(HICON icon) {
    SIZE size;
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info))
        return size;
    BITMAP bm;
    if (info.hbmMask && GetObject(info.hbmMask, sizeof bm, &bm)) {
        size.cx = bm.bmWidth;
        // An icon without a colour bitmap keeps two masks stacked in one bitmap, so a mask 64 high
        // means an icon 32 high.
        size.cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return size;
}

HICON STKScaleIcon(HICON icon, int width, int height, int newWidth) {
    if (newWidth <= 0 || width <= 0 || height <= 0 || !icon)
        return nullptr;
    if (newWidth == width)
        return CopyIcon(icon);
    // A 48 x 32 icon scaled to width 24 gets height 16. The product is taken in 64 bits so that it
    // cannot overflow.
    const int newHeight = int((long long)height * newWidth / width);
    HIMAGELIST list = ImageList_Create(newWidth, newHeight, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (!list)
        return nullptr;
    HICON scaled = nullptr;
    // The first icon added to a new list has index 0; any other answer means failure.
    // ImageList_GetIcon makes an icon of its own, which outlives the list and has to be destroyed
    // by the caller.
    if (ImageList_AddIcon(list, icon) == 0)
        scaled = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
    return scaled;
}

BOOL STKIsPngFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char sig[4] = {};
    return in.read(sig, 4) && std::memcmp(sig, "\x89PNG", 4) == 0;
}

BOOL STKIsAlphaBitmapFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    BYTE head[54] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[0] != 'B' || head[1] != 'M')
        return FALSE;
    // The 54 bytes are a file header of 14 and an info header of 40. The bit count stands 14 bytes
    // into the info header.
    return word32(head + 14) >= 40 && word16(head + 14 + 14) == 32;
}

// Chooses the loader by the file's first bytes, not by its extension. `alpha` may already be TRUE
// when a bitmap file then fails to load, so test the handle first.
HBITMAP STKLoadBitmapFile(const char* path, BOOL* alpha) {
    if (alpha)
        *alpha = FALSE;
    if (STKIsPngFile(path)) {
        CSTKGraphicBitmapPng png;
        if (!png.LoadFromFile(path))
            return nullptr;
        if (alpha)
            *alpha = png.IsAlphaPng();
        return static_cast<HBITMAP>(png.Detach());
    }
    const BOOL isAlpha = STKIsAlphaBitmapFile(path);
    if (alpha)
        *alpha = isAlpha;
    // Asking for a DIB section keeps the 32-bit pixels, alpha included, instead of converting them
    // to the display's format.
    return static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0,
                                          LR_LOADFROMFILE | LR_DEFAULTSIZE | (isAlpha ? LR_CREATEDIBSECTION : 0)));
}

// The first entry that matches decides the result: if its data is malformed the call fails without
// trying later entries.
HBITMAP STKLoadAlphaIconData(const BYTE* data, std::size_t size, int width) {
    if (!data || size < 6 || word16(data + 2) != 1)
        return nullptr;
    const std::size_t count = word16(data + 4);
    // An icon file is a header of 6 bytes followed by 16 for each entry, so 3 entries need at
    // least 54 bytes.
    if (count == 0 || 6 + count * 16 > size)
        return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* entry = data + 6 + i * 16;
        if (word16(entry + 6) != 32 || (width != 0 && entry[0] != width))
            continue;
        const std::size_t bytes = word32(entry + 8);
        const std::size_t offset = word32(entry + 12);
        // Comparing with `size - offset` after checking the offset avoids a sum that could wrap.
        if (offset > size || bytes > size - offset)
            return nullptr;
        BITMAPINFOHEADER header;
        if (!readHeader(data + offset, bytes, header) || header.biBitCount != 32)
            return nullptr;
        // The height stored in an icon counts the colour rows and the mask rows together: a 32 x
        // 32 image says 64.
        const long long w = header.biWidth, h = header.biHeight / 2;
        const std::size_t headerSize = word32(data + offset);
        // Only the header and colour rows must fit into the entry. The mask behind them is neither
        // read nor required.
        if (w <= 0 || h <= 0 || w * h > kSTKMaxBitmapPixels || headerSize + std::size_t(w * h * 4) > bytes)
            return nullptr;
        return dibFromBytes(data + offset + headerSize, int(w), int(h));
    }
    return nullptr;
}

HBITMAP STKLoadAlphaIconFile(const char* path, int width) {
    const std::vector<BYTE> bytes = readFile(path, std::size_t(kSTKMaxBitmapPixels) * 8);
    // A file that could not be read arrives as size 0, which the first check there turns into
    // null.
    return STKLoadAlphaIconData(bytes.data(), bytes.size(), width);
}

HBITMAP STKLoadAlphaResourceBitmap(HINSTANCE module, const char* name) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!findResourceBytes(module, name, RT_BITMAP, &data, &size))
        return nullptr;
    BITMAPINFOHEADER header;
    if (!readHeader(data, size, header) || header.biBitCount != 32)
        return nullptr;
    const long long w = header.biWidth, h = header.biHeight < 0 ? -(long long)header.biHeight : header.biHeight;
    const std::size_t headerSize = word32(data);
    // A 16 x 16 bitmap with a 40-byte header needs 40 + 1024 = 1064 bytes; a shorter resource is
    // refused before anything is copied.
    if (w <= 0 || h <= 0 || w * h > kSTKMaxBitmapPixels || headerSize + std::size_t(w * h * 4) > size)
        return nullptr;
    return dibFromBytes(data + headerSize, int(w), int(h));
}

// A PNG resource wins over a bitmap of the same name. Once one with the right signature is found,
// a failure to decode it ends the call with no fallback to the bitmap.
HBITMAP STKLoadBitmapResource(HINSTANCE module, const char* name, BOOL* alpha) {
    if (alpha)
        *alpha = FALSE;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (findResourceBytes(module, name, "PNG", &data, &size) && size >= 4 && std::memcmp(data, "\x89PNG", 4) == 0) {
        // The resource may be held by another module than the one asked, and FindResource needs
        // the module that really has it.
        HINSTANCE holder = resourceModuleFor(module, name, "PNG");
        CSTKGraphicBitmapPng png;
        if (!png.LoadFromResource(holder, FindResource(holder, name, "PNG")))
            return nullptr;
        if (alpha)
            *alpha = png.IsAlphaPng();
        return static_cast<HBITMAP>(png.Detach());
    }
    if (!findResourceBytes(module, name, RT_BITMAP, &data, &size))
        return nullptr;
    BITMAPINFOHEADER header;
    if (readHeader(data, size, header) && header.biBitCount == 32) {
        // Set before the pixels are loaded, so it can be TRUE next to a null result.
        if (alpha)
            *alpha = TRUE;
        return STKLoadAlphaResourceBitmap(module, name);
    }
    return static_cast<HBITMAP>(
        LoadImage(resourceModuleFor(module, name, RT_BITMAP), name, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
}

BOOL STKParseToolBarResource(const BYTE* data, std::size_t size, std::vector<UINT>& ids, SIZE& itemSize) {
    ids.clear();
    if (!data || size < 8)
        return FALSE;
    const std::size_t count = word16(data + 6);
    // Four 16-bit words come before the ids, so 5 ids need 18 bytes in all.
    if (8 + count * 2 > size)
        return FALSE;
    itemSize = SIZE{LONG(word16(data + 2)), LONG(word16(data + 4))};
    // Zero ids are separators and have no picture. Leaving them out keeps the ids in step with the
    // pictures of the tool bar's bitmap.
    for (std::size_t i = 0; i < count; ++i)
        if (const UINT id = word16(data + 8 + i * 2))
            ids.push_back(id);
    return TRUE;
}

BOOL STKLoadToolBarResource(HINSTANCE module, UINT id, std::vector<UINT>& ids, SIZE& size) {
    ids.clear();
    const BYTE* data = nullptr;
    DWORD bytes = 0;
    // Id 0 is refused before the lookup. `ids` has been emptied by then, so a failed call leaves
    // no old ids behind.
    if (id == 0 || !findResourceBytes(module, MAKEINTRESOURCE(id), RT_TOOLBAR, &data, &bytes))
        return FALSE;
    return STKParseToolBarResource(data, bytes, ids, size);
}

}  // namespace VNT
