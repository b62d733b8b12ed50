/*
 * Builds icons from bitmaps, raw bit arrays or resource bytes, and reads back, copies, draws and
 * destroys them through handles. Each creating function fills an Icon held by a unique_ptr and
 * hands it to the handle table as its last step, so a failure on the way frees the bitmaps and
 * leaves no handle behind. Masks are kept as 1-bit bitmaps and images as 32-bit ones, both reached
 * through surfaces of one 32-bit word per pixel. A set mask pixel is 0x00FFFFFF and means the
 * destination stays. An icon without a colour bitmap keeps its XOR half in the lower half of the
 * mask, so readers must add the icon height to reach it.
 */
#include "platform/gdi/images/Icons.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/images/Icon.h"
#include "platform/gdi/images/ImageDrawing.h"
#include "platform/gdi/objects/HandleTable.h"

#include <cstdlib>
#include <cstring>

namespace win {

namespace {

// Yields null for a handle of another type, which the callers rely on as their only handle check.
Icon* iconOf(HICON h) { return HandleTable::instance().as<Icon>(h, Icon::OBJ_ICON); }

// A copy of a bitmap in the wanted format (1 or 32 bits per pixel).
std::unique_ptr<Bitmap> copyBitmap(const Bitmap& b, int bitsPixel) {
    std::unique_ptr<Bitmap> c = Bitmap::create(b.width, b.height, bitsPixel, false, false);
    if (!c)
        return nullptr;
    const Surface from = b.surface(), to = c->surface();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            // The whole word is copied, so the alpha byte of a 32-bit source survives. Only a
            // colour source going to 1 bit needs reducing; a monochrome source already holds
            // two-valued pixels.
            const std::uint32_t v = from.at(x, y);
            to.at(x, y) = bitsPixel == 1 && !from.monochrome ? raster::monoOf(raster::colorOf(v)) : v;
        }
    return c;
}

// Accepts null, so the result of copyBitmap can be passed straight in and a failed copy becomes a
// null handle.
HBITMAP addBitmap(std::unique_ptr<Bitmap> b) {
    return b ? static_cast<HBITMAP>(HandleTable::instance().add(std::move(b))) : nullptr;
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info)
        return nullptr;
    HandleTable& table = HandleTable::instance();
    Bitmap* mask = table.as<Bitmap>(info->hbmMask, OBJ_BITMAP);
    Bitmap* color = info->hbmColor ? table.as<Bitmap>(info->hbmColor, OBJ_BITMAP) : nullptr;
    // A colour handle that does not resolve is an error; it must not be mistaken for a monochrome
    // icon, whose mask is read as two halves.
    if (!mask || (info->hbmColor && !color))
        return nullptr;
    // The mask and the image are later read with the same coordinates, so their sizes must agree.
    if (color && (color->width != mask->width || color->height != mask->height))
        return nullptr;
    // Half of a one-row mask would be an icon of height 0.
    if (!color && mask->height < 2)
        return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->isIcon = info->fIcon != 0;
    // An icon's hot spot is its centre, whatever the caller gave; a cursor keeps the given one.
    // For a monochrome icon with a 32x64 mask the height is 64 / 2 = 32, so hotY is 16.
    icon->hotX = info->fIcon ? mask->width / 2 : int(info->xHotspot);
    icon->hotY = info->fIcon ? (color ? mask->height : mask->height / 2) / 2 : int(info->yHotspot);
    icon->mask = copyBitmap(*mask, 1);
    if (color)
        icon->color = copyBitmap(*color, 32);
    if (!icon->mask || (color && !icon->color))
        return nullptr;
    return static_cast<HICON>(table.add(std::move(icon)));
}

HICON CreateIcon(void* instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits) {
    if (!andBits || !xorBits || planes != 1 || (bitsPixel != 1 && bitsPixel != 32))
        return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->mask = Bitmap::create(width, height, 1, false, false);
    // A colour bitmap is made even for a 1-bit image, so the mask holds the AND half alone and
    // height() does not halve it.
    icon->color = Bitmap::create(width, height, 32, false, false);
    if (!icon->mask || !icon->color)
        return nullptr;
    // Mask rows are padded to 16 bits: a width of 17 gives (17 + 15) / 16 * 2 = 4 bytes.
    const std::size_t maskRow = std::size_t((width + 15) / 16) * 2;
    const Surface m = icon->mask->surface(), c = icon->color->surface();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 7 - 2 =
            // 5.
            m.at(x, y) =
                ((andBits[std::size_t(y) * maskRow + std::size_t(x / 8)] >> (7 - x % 8)) & 1) ? 0x00FFFFFFu : 0u;
            // The expanded 1-bit image has a zero top byte, so it is drawn by its mask. The 32-bit
            // branch copies the word whole and may bring alpha with it; memcpy lets the source be
            // unaligned.
            if (bitsPixel == 1)
                c.at(x, y) =
                    ((xorBits[std::size_t(y) * maskRow + std::size_t(x / 8)] >> (7 - x % 8)) & 1) ? 0x00FFFFFFu : 0u;
            else
                std::memcpy(&c.at(x, y), xorBits + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4, 4);
        }
    icon->hotX = width / 2;
    icon->hotY = height / 2;
    return static_cast<HICON>(HandleTable::instance().add(std::move(icon)));
}

namespace {

// Assembles the value byte by byte, so the resource may lie at any address and the host's byte
// order does not matter.
std::uint32_t le32(const BYTE* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const BYTE* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Scales a bitmap to a new size by nearest pixel.
std::unique_ptr<Bitmap> scaled(const Bitmap& b, int width, int height) {
    std::unique_ptr<Bitmap> out = Bitmap::create(width, height, b.bitsPixel, false, false);
    if (!out)
        return nullptr;
    const Surface from = b.surface(), to = out->surface();
    // Integer division picks the source pixel: shrinking 32 columns to 16, x = 5 reads column 10.
    // The caller holds both sizes to 1024, so the products fit in an int.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            to.at(x, y) = from.at(x * b.width / width, y * b.height / height);
    return out;
}

}  // namespace

HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL isIcon, DWORD version, int width, int height,
                               UINT flags) {
    if (!bits)
        return nullptr;
    // The read position is 64 bits wide so that adding sizes taken from the resource cannot wrap
    // past the checks against `size`.
    std::uint64_t at = 0;
    int hotX = 0, hotY = 0;
    if (!isIcon) {
        if (size < 4)
            return nullptr;
        hotX = le16(bits);
        hotY = le16(bits + 2);
        at = 4;
    }
    if (size < at + 40)
        return nullptr;
    const BYTE* h = bits + at;
    const std::uint32_t headerSize = le32(h);
    const std::int32_t w = std::int32_t(le32(h + 4)), fullHeight = std::int32_t(le32(h + 8));
    const std::uint16_t planes = le16(h + 12), bpp = le16(h + 14);
    const std::uint32_t compression = le32(h + 16), colorsUsed = le32(h + 32);
    // The check above guarantees size >= at + 40, so size - at cannot wrap below zero. A header
    // longer than 40 bytes is accepted and its extra bytes are skipped.
    if (headerSize < 40 || headerSize > size - at || planes != 1 || compression != BI_RGB)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return nullptr;
    // The height counts the XOR and AND halves together, so it must be even, and 2048 here means
    // an image of 1024 rows.
    if (w <= 0 || w > 1024 || fullHeight <= 0 || fullHeight > 2048 || fullHeight % 2)
        return nullptr;
    const int iw = w, ih = fullHeight / 2;
    at += headerSize;
    // A count of 0 or one too large for the depth means a full table: at 4 bits per pixel, 0 gives
    // 16 entries and 10 gives 10.
    const std::uint32_t tableEntries =
        bpp <= 8 ? (colorsUsed && colorsUsed <= (1u << bpp) ? colorsUsed : (1u << bpp)) : 0;
    if (size < at + std::uint64_t(tableEntries) * 4)
        return nullptr;
    const BYTE* table = bits + at;
    at += std::uint64_t(tableEntries) * 4;
    // Rows are padded to 32 bits: 20 pixels at 4 bits give (80 + 31) / 32 * 4 = 12 bytes, and
    // their mask row takes 4.
    const std::uint64_t xorRow = (std::uint64_t(iw) * bpp + 31) / 32 * 4, andRow = (std::uint64_t(iw) + 31) / 32 * 4;
    if (size < at + xorRow * std::uint64_t(ih))
        return nullptr;
    const BYTE* xorBits = bits + at;
    at += xorRow * std::uint64_t(ih);
    // A 32-bit image may come without its mask; it is then all opaque.
    const bool hasMask = size >= at + andRow * std::uint64_t(ih);
    if (!hasMask && bpp != 32)
        return nullptr;
    const BYTE* andBits = bits + at;

    auto icon = std::make_unique<Icon>();
    icon->isIcon = isIcon != 0;
    icon->mask = Bitmap::create(iw, ih, 1, false, false);
    icon->color = Bitmap::create(iw, ih, 32, false, false);
    if (!icon->mask || !icon->color)
        return nullptr;
    const Surface m = icon->mask->surface(), c = icon->color->surface();
    for (int y = 0; y < ih; ++y) {
        // Stored rows run bottom-up, so the top row of the icon is the last one in the data.
        const BYTE* row = xorBits + xorRow * std::uint64_t(ih - 1 - y);
        const BYTE* mrow = andBits + andRow * std::uint64_t(ih - 1 - y);
        for (int x = 0; x < iw; ++x) {
            std::uint32_t v = 0;
            switch (bpp) {
            case 32: v = le32(row + std::size_t(x) * 4); break;
            case 24:
                v = std::uint32_t(row[x * 3]) | (std::uint32_t(row[x * 3 + 1]) << 8) |
                    (std::uint32_t(row[x * 3 + 2]) << 16);
                break;
            default: {
                // Pixels are packed from the high bits down. At 4 bits per pixel, x = 3 is in byte
                // 1 with a shift of 0, the low half.
                const int perByte = 8 / bpp;
                const unsigned index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bpp)) & ((1u << bpp) - 1);
                // An index past a shortened table leaves the pixel black instead of reading into
                // the image data. The entry's fourth byte is cleared so that it cannot pass for
                // alpha.
                if (index < tableEntries)
                    v = le32(table + std::size_t(index) * 4) & 0x00FFFFFFu;
            }
            }
            c.at(x, y) = v;
            // hasMask is tested first because without it the bytes at mrow do not exist.
            m.at(x, y) = hasMask && ((mrow[x / 8] >> (7 - x % 8)) & 1) ? 0x00FFFFFFu : 0u;
        }
    }
    // A size of 0 or less keeps that side of the resource's own size, so one side can be scaled
    // alone.
    if ((width > 0 && width != iw) || (height > 0 && height != ih)) {
        const int tw = width > 0 ? width : iw, th = height > 0 ? height : ih;
        if (tw > 1024 || th > 1024)
            return nullptr;
        icon->mask = scaled(*icon->mask, tw, th);
        icon->color = scaled(*icon->color, tw, th);
        if (!icon->mask || !icon->color)
            return nullptr;
        // The cursor's hot spot moves with the scaling: 10 in a width of 32 becomes 10 * 48 / 32 =
        // 15 in a width of 48.
        hotX = hotX * tw / iw;
        hotY = hotY * th / ih;
    }
    // The centre is taken from the final bitmaps, so this must follow the scaling.
    icon->hotX = isIcon ? icon->width() / 2 : hotX;
    icon->hotY = isIcon ? icon->height() / 2 : hotY;
    return static_cast<HICON>(HandleTable::instance().add(std::move(icon)));
}

HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL icon, DWORD version) {
    return CreateIconFromResourceEx(bits, size, icon, version, 0, 0, 0);
}

BOOL GetIconInfo(HICON h, ICONINFO* info) {
    Icon* icon = iconOf(h);
    if (!icon || !info)
        return FALSE;
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = DWORD(icon->hotX);
    info->yHotspot = DWORD(icon->hotY);
    // A monochrome icon gives back its double-height mask and a null hbmColor, the same form
    // CreateIconIndirect takes.
    info->hbmMask = addBitmap(copyBitmap(*icon->mask, 1));
    info->hbmColor = icon->color ? addBitmap(copyBitmap(*icon->color, 32)) : nullptr;
    return info->hbmMask ? TRUE : FALSE;
}

// Duplicates the bitmaps as well, so either icon can be destroyed without touching the other.
HICON CopyIcon(HICON h) {
    Icon* icon = iconOf(h);
    if (!icon)
        return nullptr;
    auto copy = std::make_unique<Icon>();
    copy->isIcon = icon->isIcon;
    copy->hotX = icon->hotX;
    copy->hotY = icon->hotY;
    copy->mask = copyBitmap(*icon->mask, 1);
    if (icon->color)
        copy->color = copyBitmap(*icon->color, 32);
    if (!copy->mask || (icon->color && !copy->color))
        return nullptr;
    return static_cast<HICON>(HandleTable::instance().add(std::move(copy)));
}

BOOL DestroyIcon(HICON h) {
    // The type is checked before removal, so a handle to some other kind of object is refused
    // rather than removed.
    if (!iconOf(h))
        return FALSE;
    return HandleTable::instance().remove(h) ? TRUE : FALSE;
}

BOOL DestroyCursor(HICON h) { return DestroyIcon(h); }

bool iconPixels(HICON h, int* width, int* height, std::vector<std::uint32_t>* argb) {
    const Icon* icon = iconOf(h);
    if (!icon || !icon->mask || !width || !height || !argb)
        return false;
    const int w = icon->width(), ht = icon->height();
    const Surface mask = icon->mask->surface();
    const Surface color = icon->color ? icon->color->surface() : Surface{};
    // One pixel with a non-zero top byte makes the whole image use its own alpha; the mask is then
    // ignored, and pixels of alpha 0 are transparent.
    bool ownAlpha = false;
    if (icon->color)
        for (int y = 0; y < ht && !ownAlpha; ++y)
            for (int x = 0; x < w && !ownAlpha; ++x)
                ownAlpha = (color.at(x, y) >> 24) != 0;
    argb->assign(std::size_t(w) * std::size_t(ht), 0);
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            // A clear mask bit (0) is where the image shows.
            const bool shows = (mask.at(x, y) & 0x00FFFFFFu) == 0;
            // Without alpha, the mask decides between opaque and fully clear. A monochrome pixel
            // with both mask and XOR bits set, which drawing would invert, comes out clear here.
            std::uint32_t pixel;
            if (ownAlpha)
                pixel = color.at(x, y);
            else if (icon->color)
                pixel = shows ? (color.at(x, y) | 0xFF000000u) : 0u;
            else
                pixel = shows ? ((mask.at(x, y + ht) & 0x00FFFFFFu) | 0xFF000000u) : 0u;
            (*argb)[std::size_t(y) * std::size_t(w) + std::size_t(x)] = pixel;
        }
    *width = w;
    *height = ht;
    return true;
}

BOOL GetIconSize(HICON h, SIZE* size) {
    Icon* icon = iconOf(h);
    if (!icon || !size)
        return FALSE;
    size->cx = icon->width();
    size->cy = icon->height();
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int width, int height, UINT step, HBRUSH flickerFree, UINT flags) {
    DeviceContext* dc = dcOf(hdc);
    Icon* icon = iconOf(h);
    if (!dc || !icon || (flags & DI_NORMAL) == 0)
        return FALSE;
    ImageCell cell;
    cell.color = icon->color.get();
    cell.mask = icon->mask.get();
    cell.width = icon->width();
    cell.height = icon->height();
    // Points drawCell at the XOR half, which begins one icon height down the mask.
    if (!icon->color)
        cell.xorY = cell.height;
    // A negative width draws the icon turned over, ending at x; a mirrored
    // DC turns it over too unless DI_NOMIRROR says otherwise.
    const int w = width != 0 ? std::abs(width) : cell.width, hgt = height > 0 ? height : cell.height;
    // With x = 100 and width = -32 the icon covers columns 68 to 99. The sum is made in 64 bits
    // and clamped so that extreme coordinates do not overflow.
    const int left = width < 0 ? DeviceContext::clampCoordinate(std::int64_t(x) - w) : x;
    bool turned = width < 0;
    // A negative width on a mirrored DC turns the icon twice, which cancels out.
    if (dc->mirrored() && !(flags & DI_NOMIRROR))
        turned = !turned;
    // The whole rectangle is mapped, not just a corner, because mirroring needs the width to find
    // the left edge. Only the position is taken from the result; the size passed on stays w by
    // hgt.
    const RECT box = dc->toDevice(RECT{left, y, DeviceContext::clampCoordinate(std::int64_t(left) + w),
                                       DeviceContext::clampCoordinate(std::int64_t(y) + hgt)});
    const POINT p{box.left, box.top};
    // The mask alone is copied and the image alone is copied; together the
    // mask is ANDed and the image XORed over it.
    const CellMode mode = (flags & DI_NORMAL) == DI_MASK    ? CellMode::MaskCopy
                          : (flags & DI_NORMAL) == DI_IMAGE ? CellMode::ImageOnly
                                                            : CellMode::Normal;
    drawCell(*dc, cell, p.x, p.y, w, hgt, mode, CLR_NONE, 0, 0, turned);
    return TRUE;
}

// Zero sizes select the icon's own width and height.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

}  // namespace win
