/*
 * Builds icon and cursor objects from bitmaps, keeps them in the handle table and draws them.
 * Creating, querying and copying all go through copyBitmap, so an icon has bitmaps of its own and
 * shares no pixels with its caller or its copies. The mask is held at 1 bit per pixel and the
 * optional colour bitmap at 32. Drawing describes both as one ImageCell and leaves the pixel work
 * to drawCell.
 */
#include "platform/gdi/Icons.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/HandleTable.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/ImageDrawing.h"
#include "platform/gdi/Raster.h"

#include <cstring>

namespace win {

namespace {

Icon* iconOf(HICON h) { return HandleTable::instance().as<Icon>(h, Icon::OBJ_ICON); }

// A copy of a bitmap in the wanted format (1 or 32 bits per pixel).
std::unique_ptr<Bitmap> copyBitmap(const Bitmap& b, int bitsPixel) {
    std::unique_ptr<Bitmap> c = Bitmap::create(b.width, b.height, bitsPixel, false, false);
    if (!c) return nullptr;
    const Surface from = b.surface(), to = c->surface();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t v = from.at(x, y);
            // Only colour pixels need reducing. A monochrome source already holds 0x00000000 or
            // 0x00FFFFFF, which pass unchanged into a 32-bit copy as black and white with alpha 0.
            to.at(x, y) = bitsPixel == 1 && !from.monochrome ? raster::monoOf(raster::colorOf(v)) : v;
        }
    return c;
}

HBITMAP addBitmap(std::unique_ptr<Bitmap> b) {
    return b ? static_cast<HBITMAP>(HandleTable::instance().add(std::move(b))) : nullptr;
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) return nullptr;
    HandleTable& table = HandleTable::instance();
    Bitmap* mask = table.as<Bitmap>(info->hbmMask, OBJ_BITMAP);
    Bitmap* color = info->hbmColor ? table.as<Bitmap>(info->hbmColor, OBJ_BITMAP) : nullptr;
    if (!mask || (info->hbmColor && !color)) return nullptr;
    if (color && (color->width != mask->width || color->height != mask->height)) return nullptr;
    // Without a colour bitmap the mask stacks the AND half above the XOR half, so each needs at
    // least one row.
    if (!color && mask->height < 2) return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->isIcon = info->fIcon != 0;
    // An icon's hot spot is its centre, whatever the caller passed; a cursor keeps the given one.
    // A 32 x 64 mask without colour gives y = 64 / 2 / 2 = 16, and a 32 x 32 mask with colour
    // gives 32 / 2 = 16.
    icon->hotX = info->fIcon ? mask->width / 2 : int(info->xHotspot);
    icon->hotY = info->fIcon ? (color ? mask->height : mask->height / 2) / 2 : int(info->yHotspot);
    icon->mask = copyBitmap(*mask, 1);
    if (color) icon->color = copyBitmap(*color, 32);
    if (!icon->mask || (color && !icon->color)) return nullptr;
    return static_cast<HICON>(table.add(std::move(icon)));
}

BOOL GetIconInfo(HICON h, ICONINFO* info) {
    Icon* icon = iconOf(h);
    if (!icon || !info) return FALSE;
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = DWORD(icon->hotX);
    info->yHotspot = DWORD(icon->hotY);
    info->hbmMask = addBitmap(copyBitmap(*icon->mask, 1));
    info->hbmColor = icon->color ? addBitmap(copyBitmap(*icon->color, 32)) : nullptr;
    return info->hbmMask ? TRUE : FALSE;
}

HICON CopyIcon(HICON h) {
    Icon* icon = iconOf(h);
    if (!icon) return nullptr;
    auto copy = std::make_unique<Icon>();
    copy->isIcon = icon->isIcon;
    copy->hotX = icon->hotX;
    copy->hotY = icon->hotY;
    copy->mask = copyBitmap(*icon->mask, 1);
    if (icon->color) copy->color = copyBitmap(*icon->color, 32);
    if (!copy->mask || (icon->color && !copy->color)) return nullptr;
    return static_cast<HICON>(HandleTable::instance().add(std::move(copy)));
}

BOOL DestroyIcon(HICON h) {
    // The type check comes first so that a handle to another kind of object is not removed here.
    if (!iconOf(h)) return FALSE;
    return HandleTable::instance().remove(h) ? TRUE : FALSE;
}

BOOL DestroyCursor(HICON h) { return DestroyIcon(h); }

BOOL GetIconSize(HICON h, SIZE* size) {
    Icon* icon = iconOf(h);
    if (!icon || !size) return FALSE;
    size->cx = icon->width();
    size->cy = icon->height();
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int width, int height, UINT step, HBRUSH flickerFree, UINT flags) {
    DeviceContext* dc = dcOf(hdc);
    Icon* icon = iconOf(h);
    if (!dc || !icon || (flags & DI_NORMAL) == 0) return FALSE;
    ImageCell cell;
    cell.color = icon->color.get();
    cell.mask = icon->mask.get();
    cell.width = icon->width();
    cell.height = icon->height();
    // The XOR rows then come from the mask bitmap itself, starting one cell height down.
    if (!icon->color) cell.xorY = cell.height;
    // Each size falls back on its own: 48 x 0 for a 32 x 32 icon draws 48 x 32. Negative sizes
    // also fall back and do not mirror.
    const int w = width > 0 ? width : cell.width, hgt = height > 0 ? height : cell.height;
    const POINT p = dc->toDevice(x, y);
    const CellMode mode = (flags & DI_NORMAL) == DI_MASK ? CellMode::MaskOnly
                          : (flags & DI_NORMAL) == DI_IMAGE ? CellMode::ImageOnly
                                                            : CellMode::Normal;
    drawCell(*dc, cell, p.x, p.y, w, hgt, mode, CLR_NONE, 0, 0);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

}  // namespace win
