/*
 * Implements image lists behind handles: creating, adding, replacing, removing, extracting and
 * drawing images. Image `index` occupies columns index * cx up to (index + 1) * cx of the colour
 * strip and, if there is one, of the mask strip. `count` says how many cells are in use, and the
 * strips may be wider than that. Functions that add images call reserve first, take the strips'
 * surfaces afterwards because reserve may replace the bitmaps, and raise `count` last. Drawing
 * describes the cell to drawCell, which does the pixel work.
 */
#include "platform/gdi/images/ImageLists.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/images/Icon.h"
#include "platform/gdi/images/ImageDrawing.h"
#include "platform/gdi/images/ImageList.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/SysColors.h"

namespace win {

namespace {

ImageList* listOf(HIMAGELIST h) { return HandleTable::instance().as<ImageList>(h, ImageList::OBJ_IMAGELIST); }
Bitmap* bitmapOf(HBITMAP h) { return HandleTable::instance().as<Bitmap>(h, OBJ_BITMAP); }

// Stores one image (and its mask: 1 = transparent) at `index`.
void store(ImageList& list, int index, const Surface& image, int ix, int iy, const Surface* mask, int mx, int my,
           const std::uint32_t* maskColor) {
    // The caller must have reserved the cell, since `index` is not checked here.
    const Surface to = list.images->surface();
    const Surface toMask = list.masks ? list.masks->surface() : Surface{};
    for (int y = 0; y < list.cy; ++y)
        for (int x = 0; x < list.cx; ++x) {
            // A source smaller than the cell is padded with zero pixels, which are not marked
            // transparent.
            const bool inside = ix + x < image.width && iy + y < image.height;
            std::uint32_t v = inside ? image.at(ix + x, iy + y) : 0;
            // Keeps a monochrome source's top byte from being taken for alpha.
            if (image.monochrome)
                v &= raster::rgbMask;
            bool transparent = false;
            // A colour key takes precedence over a mask and is compared without the alpha byte.
            // Mask pixels beyond the mask bitmap's edge count as opaque.
            if (maskColor)
                transparent = inside && (v & raster::rgbMask) == *maskColor;
            else if (mask)
                transparent =
                    mx + x < mask->width && my + y < mask->height && (mask->at(mx + x, my + y) & raster::rgbMask);
            // A transparent pixel must be black for the XOR step to leave the destination alone.
            // Without a mask strip the colour is kept, as nothing else would record the pixel.
            if (transparent && list.masks)
                v = 0;
            to.at(index * list.cx + x, y) = v;
            if (list.masks)
                toMask.at(index * list.cx + x, y) = transparent ? raster::rgbMask : 0u;
        }
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096 || initial < 0)
        return nullptr;
    auto list = std::make_unique<ImageList>(cx, cy, flags, grow);
    // At least one cell is reserved, so `images` is set for the functions that use it without a
    // test. An initial count too large for the strip is cut down instead of failing.
    if (!list->reserve(std::max(1, std::min(initial, Bitmap::maxSide / cx))))
        return nullptr;
    return static_cast<HIMAGELIST>(HandleTable::instance().add(std::move(list)));
}

BOOL ImageList_Destroy(HIMAGELIST h) {
    // Checking the type first keeps this from removing an object that is not an image list.
    if (!listOf(h))
        return FALSE;
    return HandleTable::instance().remove(h) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST h) {
    ImageList* l = listOf(h);
    return l ? l->count : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
    ImageList* l = listOf(h);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST h, int index, IMAGEINFO* info) {
    ImageList* l = listOf(h);
    if (!l || !info || index < 0 || index >= l->count)
        return FALSE;
    // For 16-pixel images, index 2 gives columns 32 to 48, the right edge excluded.
    info->rcImage = RECT{index * l->cx, 0, (index + 1) * l->cx, l->cy};
    return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
    ImageList* l = listOf(h);
    Bitmap* b = bitmapOf(image);
    Bitmap* m = mask ? bitmapOf(mask) : nullptr;
    if (!l || !b || (mask && !m))
        return -1;
    // The bitmap is cut into cells from the left: 70 columns at 16 each make 4 images and the last
    // 6 columns are dropped. One narrower than a cell still counts as one image.
    const int n = std::max(1, b->width / l->cx);
    if (!l->reserve(l->count + n))
        return -1;
    const Surface s = b->surface();
    const Surface ms = m ? m->surface() : Surface{};
    const int first = l->count;
    for (int i = 0; i < n; ++i)
        store(*l, first + i, s, i * l->cx, 0, m ? &ms : nullptr, i * l->cx, 0, nullptr);
    l->count += n;
    return first;
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF maskColor) {
    ImageList* l = listOf(h);
    Bitmap* b = bitmapOf(image);
    if (!l || !b)
        return -1;
    const int n = std::max(1, b->width / l->cx);
    if (!l->reserve(l->count + n))
        return -1;
    const Surface s = b->surface();
    // The key must be in the form the source's pixels have, so for a monochrome bitmap it is first
    // reduced to one of the two values.
    const std::uint32_t key = s.monochrome ? raster::monoOf(maskColor) : raster::pixelOf(maskColor);
    const int first = l->count;
    for (int i = 0; i < n; ++i)
        store(*l, first + i, s, i * l->cx, 0, nullptr, 0, 0, &key);
    l->count += n;
    return first;
}

int ImageList_ReplaceIcon(HIMAGELIST h, int index, HICON hicon) {
    ImageList* l = listOf(h);
    Icon* icon = HandleTable::instance().as<Icon>(hicon, Icon::OBJ_ICON);
    if (!l || !icon || index < -1 || index >= l->count)
        return -1;
    // An index of -1 appends; any other index overwrites the cell in place and leaves `count`
    // unchanged.
    const int at = index == -1 ? l->count : index;
    if (!l->reserve(at + 1))
        return -1;
    // The icon is drawn into the cell at the list's size.
    const Surface to = l->images->surface();
    const Surface toMask = l->masks ? l->masks->surface() : Surface{};
    const Surface mask = icon->mask->surface();
    const Surface color = icon->color ? icon->color->surface() : Surface{};
    const int iw = icon->width(), ih = icon->height();
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x) {
            // Nearest-pixel scaling: a 32-pixel icon in a 16-pixel list reads column 10 for x = 5.
            const int sx = x * iw / l->cx, sy = y * ih / l->cy;
            const std::uint32_t m = mask.at(sx, sy) & raster::rgbMask;
            // A monochrome icon's image is the XOR half, `ih` rows further down its mask.
            std::uint32_t v = icon->color ? color.at(sx, sy) : (mask.at(sx, ih + sy) & raster::rgbMask);
            // Masked pixels are blacked out for the AND and XOR drawing, but one with alpha keeps
            // its colour because blending will use it.
            if (l->masks && m && !(v >> 24))
                v = 0;
            to.at(at * l->cx + x, y) = v;
            if (l->masks)
                toMask.at(at * l->cx + x, y) = m;
        }
    if (index == -1)
        ++l->count;
    return at;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }

BOOL ImageList_Remove(HIMAGELIST h, int index) {
    ImageList* l = listOf(h);
    if (!l || index < -1 || index >= l->count)
        return FALSE;
    // Removing everything only resets the count; the strips stay allocated for later images.
    if (index == -1) {
        l->count = 0;
        return TRUE;
    }
    // Moves the cells after `index` one place left. Columns are copied in ascending order so that
    // each is read before it is overwritten: with 5 images of 16 columns, removing index 1 fills
    // columns 16 to 63 from 32 to 79.
    auto shift = [&](Bitmap* b) {
        if (!b)
            return;
        const Surface s = b->surface();
        for (int y = 0; y < l->cy; ++y)
            for (int x = index * l->cx; x < (l->count - 1) * l->cx; ++x)
                s.at(x, y) = s.at(x + l->cx, y);
    };
    shift(l->images.get());
    shift(l->masks.get());
    // Must come after the shifts, whose loop bound uses the old count.
    --l->count;
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST h, int index, UINT flags) {
    ImageList* l = listOf(h);
    if (!l || index < 0 || index >= l->count)
        return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->hotX = l->cx / 2;
    icon->hotY = l->cy / 2;
    icon->mask = Bitmap::create(l->cx, l->cy, 1, false, false);
    icon->color = Bitmap::create(l->cx, l->cy, 32, false, false);
    if (!icon->mask || !icon->color)
        return nullptr;
    const Surface img = l->images->surface(), cm = icon->color->surface(), mm = icon->mask->surface();
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x) {
            cm.at(x, y) = img.at(index * l->cx + x, y);
            // Without a mask strip the icon gets a clear mask, which makes it opaque unless its
            // pixels carry alpha.
            mm.at(x, y) = l->masks ? l->masks->surface().at(index * l->cx + x, y) : 0u;
        }
    return static_cast<HICON>(HandleTable::instance().add(std::move(icon)));
}

COLORREF ImageList_SetBkColor(HIMAGELIST h, COLORREF color) {
    ImageList* l = listOf(h);
    // CLR_NONE is also the background of a new list, so the result alone does not tell a bad
    // handle from an unset colour.
    if (!l)
        return CLR_NONE;
    const COLORREF old = l->background;
    l->background = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST h) {
    ImageList* l = listOf(h);
    return l ? l->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
    // Zero sizes draw the full cell, and the CLR_DEFAULT values select the list's own background
    // and the system highlight colour.
    return ImageList_DrawEx(list, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST h, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, UINT style) {
    ImageList* l = listOf(h);
    DeviceContext* dc = dcOf(hdc);
    if (!l || !dc || index < 0 || index >= l->count)
        return FALSE;
    ImageCell cell;
    cell.color = l->images.get();
    cell.mask = l->masks.get();
    cell.x = index * l->cx;
    cell.width = l->cx;
    cell.height = l->cy;
    // dx and dy can only crop the image from its right and bottom. The cell is given the same size
    // as the destination, so nothing is scaled.
    const int w = dx > 0 ? std::min(dx, l->cx) : l->cx, hgt = dy > 0 ? std::min(dy, l->cy) : l->cy;
    cell.width = w;
    cell.height = hgt;
    COLORREF bk = background == CLR_DEFAULT ? l->background : background;
    // The style overrides both the list's background and the one passed in.
    if (style & ILD_TRANSPARENT)
        bk = CLR_NONE;
    const COLORREF blend =
        foreground == CLR_DEFAULT || foreground == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : foreground;
    // The 50 percent style wins when both blend styles are set.
    const int percent = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
    // The mask style is tested before the image style. Transparent needs a mask strip and no
    // background; with a background, Normal fills the masked pixels with it.
    CellMode mode = CellMode::Normal;
    if (style & ILD_MASK)
        mode = CellMode::MaskOnly;
    else if (style & ILD_IMAGE)
        mode = CellMode::ImageOnly;
    else if (l->masks && bk == CLR_NONE)
        mode = CellMode::Transparent;
    // A mirrored DC mirrors the cell's place and turns its pixels over.
    const RECT box = dc->toDevice(RECT{x, y, DeviceContext::clampCoordinate(std::int64_t(x) + w),
                                       DeviceContext::clampCoordinate(std::int64_t(y) + hgt)});
    drawCell(*dc, cell, box.left, box.top, w, hgt, mode, bk, blend, percent, dc->mirrored());
    return TRUE;
}

}  // namespace win
