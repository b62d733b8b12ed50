/*
 * Creates, describes and deletes the objects behind drawing handles. The creators check their
 * arguments, build an object and pass its ownership to HandleTable, whose handle they return; the
 * other calls turn a handle back into an object and answer null, 0 or FALSE when it is unknown.
 * Stock objects live in the same table, flagged so that deletion leaves them alone, and are built
 * together the first time one is asked for. Deletion also looks at the object's selection count,
 * so a selected object stays alive.
 */
#include "platform/gdi/objects/Objects.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/objects/Bitmap.h"
#include "platform/gdi/objects/Brush.h"
#include "platform/gdi/objects/Font.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/Pen.h"
#include "platform/gdi/objects/Region.h"
#include "platform/gdi/objects/StockObjects.h"
#include "platform/gdi/text/Text.h"

#include <cstring>

namespace win {

namespace {

// The flag is set before the object enters the table, so no handle to a stock object exists
// without it.
HGDIOBJ addStock(std::unique_ptr<GdiObject> o) {
    o->stock = true;
    return HandleTable::instance().add(std::move(o));
}

HGDIOBJ stockFont(LONG height, LONG weight, const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The last element is left out of the copy, because strncpy adds no terminator when a name
    // fills the count.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return addStock(std::make_unique<Font>(lf));
}

// Reads a monochrome or 32-bit bitmap's pixels into a pattern.
void copyPattern(const Bitmap& b, Brush& brush) {
    // Reading through the surface gives the top row first, even for a bottom-up DIB section.
    const Surface s = b.surface();
    brush.patternWidth = b.width;
    brush.patternHeight = b.height;
    brush.monochrome = s.monochrome;
    brush.pattern.resize(std::size_t(b.width) * std::size_t(b.height));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::uint32_t v = s.at(x, y);
            brush.pattern[std::size_t(y) * std::size_t(b.width) + std::size_t(x)] = s.monochrome ? (v ? 1u : 0u) : v;
        }
}

}  // namespace

StockObjects& StockObjects::instance() {
    // C++ initialises a function-local static once, even when several threads make the first call
    // together.
    static StockObjects stock;
    return stock;
}

// Entries not assigned here keep the null of their initialiser, and get passes that null on just
// as it answers null for an index outside the array.
StockObjects::StockObjects() {
    objects_[WHITE_BRUSH] = addStock(std::make_unique<Brush>(BS_SOLID, RGB(255, 255, 255)));
    objects_[LTGRAY_BRUSH] = addStock(std::make_unique<Brush>(BS_SOLID, RGB(192, 192, 192)));
    objects_[GRAY_BRUSH] = addStock(std::make_unique<Brush>(BS_SOLID, RGB(128, 128, 128)));
    objects_[DKGRAY_BRUSH] = addStock(std::make_unique<Brush>(BS_SOLID, RGB(64, 64, 64)));
    objects_[BLACK_BRUSH] = addStock(std::make_unique<Brush>(BS_SOLID, RGB(0, 0, 0)));
    objects_[NULL_BRUSH] = addStock(std::make_unique<Brush>(BS_NULL));
    objects_[WHITE_PEN] = addStock(std::make_unique<Pen>(PS_SOLID, 1, RGB(255, 255, 255)));
    objects_[BLACK_PEN] = addStock(std::make_unique<Pen>(PS_SOLID, 1, RGB(0, 0, 0)));
    objects_[NULL_PEN] = addStock(std::make_unique<Pen>(PS_NULL, 1, 0));
    objects_[OEM_FIXED_FONT] = stockFont(12, FW_NORMAL, "Terminal");
    objects_[ANSI_FIXED_FONT] = stockFont(12, FW_NORMAL, "Courier");
    objects_[ANSI_VAR_FONT] = stockFont(13, FW_NORMAL, "MS Sans Serif");
    objects_[SYSTEM_FONT] = stockFont(16, FW_BOLD, "System");
    objects_[DEVICE_DEFAULT_FONT] = stockFont(16, FW_BOLD, "System");
    objects_[SYSTEM_FIXED_FONT] = stockFont(15, FW_NORMAL, "Fixedsys");
    objects_[DEFAULT_GUI_FONT] = stockFont(-11, FW_NORMAL, "MS Shell Dlg");
    auto dcBrush = std::make_unique<Brush>(BS_SOLID, RGB(255, 255, 255));
    dcBrush->dcBrush = true;
    objects_[DC_BRUSH] = addStock(std::move(dcBrush));
    auto dcPen = std::make_unique<Pen>(PS_SOLID, 1, RGB(0, 0, 0));
    dcPen->dcPen = true;
    objects_[DC_PEN] = addStock(std::move(dcPen));
    defaultBitmap_ = static_cast<HBITMAP>(addStock(Bitmap::create(1, 1, 1, false, false)));
    auto halftone = std::make_unique<Brush>(BS_PATTERN);
    halftone->patternWidth = 8;
    halftone->patternHeight = 8;
    halftone->monochrome = true;
    // Even rows use 0x55 and odd rows 0x55 << 1 = 0xAA, read from bit 7 down: row 0 comes out as 0
    // 1 0 1 0 1 0 1 and row 1 as 1 0 1 0 1 0 1 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            halftone->pattern.push_back(((0x55u << (y & 1)) >> (7 - x)) & 1);
    halftone_ = static_cast<HBRUSH>(addStock(std::move(halftone)));
}

HGDIOBJ StockObjects::get(int index) const {
    return index >= 0 && index < int(sizeof(objects_) / sizeof(objects_[0])) ? objects_[index] : nullptr;
}

HGDIOBJ GetStockObject(int index) { return StockObjects::instance().get(index); }
HBRUSH GetHalftoneBrush() { return StockObjects::instance().halftoneBrush(); }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? dc->select(object) : nullptr;
}

// The order of the checks decides the answer: device contexts are refused by type, then a stock
// object gives TRUE even while it is selected, and only then does a selection count above 0 give
// FALSE. A second call with the same handle fails, since the table no longer knows it.
BOOL DeleteObject(HGDIOBJ object) {
    HandleTable& table = HandleTable::instance();
    GdiObject* o = table.get(object);
    if (!o || o->type() == OBJ_DC || o->type() == OBJ_MEMDC)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selections > 0)
        return FALSE;
    return table.remove(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
    GdiObject* o = HandleTable::instance().get(object);
    if (!o)
        return 0;
    const DWORD t = o->type();
    // An object whose type number lies above OBJ_MEMDC is live in the table but is answered with
    // 0, the same as an unknown handle.
    return t <= OBJ_MEMDC ? t : 0;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

int GetObject(HGDIOBJ object, int size, void* out) {
    GdiObject* o = HandleTable::instance().get(object);
    if (!o || size < 0)
        return 0;
    // A null `out` is handled before the size is compared, so a query with size 0 still gets the
    // byte count. A buffer that is too small receives nothing, not a part of the description.
    auto give = [&](const void* data, int bytes) {
        if (!out)
            return bytes;
        if (size < bytes)
            return 0;
        std::memcpy(out, data, std::size_t(bytes));
        return bytes;
    };
    switch (o->type()) {
    case OBJ_PEN: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp;
        lp.lopnStyle = UINT(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->color;
        return give(&lp, int(sizeof lp));
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->color;
        return give(&lb, int(sizeof lb));
    }
    case OBJ_FONT: return give(&static_cast<Font*>(o)->logFont, int(sizeof(LOGFONT)));
    case OBJ_BITMAP: {
        auto* b = static_cast<Bitmap*>(o);
        DIBSECTION ds;
        ds.dsBm.bmWidth = b->width;
        ds.dsBm.bmHeight = b->height;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = WORD(b->bitsPixel);
        // This is the row size of the packed 1-bit format, padded to 16 bits, not of the 32-bit
        // words held in memory: width 17 gives (32 / 16) * 2 = 4 bytes.
        ds.dsBm.bmWidthBytes = b->bitsPixel == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
        ds.dsBm.bmBits = b->dibSection ? b->bits() : nullptr;
        // A null `out` on a DIB section asks for the larger structure; a buffer with room for
        // BITMAP but not for DIBSECTION gets the short form below.
        if (b->dibSection && (!out || size >= int(sizeof(DIBSECTION)))) {
            ds.dsBmih.biWidth = b->width;
            ds.dsBmih.biHeight = b->bottomUp ? b->height : -b->height;
            ds.dsBmih.biBitCount = 32;
            // The product fits a DWORD, because Bitmap::create allows at most 67,108,864 pixels,
            // which is 268,435,456 bytes.
            ds.dsBmih.biSizeImage = DWORD(b->width) * DWORD(b->height) * 4;
            return give(&ds, int(sizeof ds));
        }
        return give(&ds.dsBm, int(sizeof(BITMAP)));
    }
    default: return 0;
    }
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Bits outside PS_STYLE_MASK are dropped before the check, so they neither fail the call nor
    // reach the pen.
    const int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME)
        return nullptr;
    // A width of 0 or less is stored as 1, and the colour's top byte is cleared: 0x02112233
    // becomes 0x00112233.
    return static_cast<HPEN>(
        HandleTable::instance().add(std::make_unique<Pen>(s, width < 1 ? 1 : width, color & 0x00FFFFFF)));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(HandleTable::instance().add(std::make_unique<Brush>(BS_SOLID, color & 0x00FFFFFF)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return nullptr;
    if (lb->lbStyle == BS_SOLID)
        return CreateSolidBrush(lb->lbColor);
    if (lb->lbStyle == BS_NULL)
        return static_cast<HBRUSH>(HandleTable::instance().add(std::make_unique<Brush>(BS_NULL)));
    // For a pattern, lbHatch carries the bitmap's handle; if it names no bitmap, the result is
    // null, as it is for the styles not handled here.
    if (lb->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    return nullptr;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* b = HandleTable::instance().as<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b)
        return nullptr;
    auto brush = std::make_unique<Brush>(BS_PATTERN);
    copyPattern(*b, *brush);
    return static_cast<HBRUSH>(HandleTable::instance().add(std::move(brush)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
    if (planes != 1 || (bitsPixel != 1 && bitsPixel != 32))
        return nullptr;
    std::unique_ptr<Bitmap> b = Bitmap::create(width, height, int(bitsPixel), false, false);
    // A failed creation must stop here: add would store the null in a slot and still return a
    // nonzero handle.
    if (!b)
        return nullptr;
    if (bits) {
        const Surface s = b->surface();
        const auto* src = static_cast<const std::uint8_t*>(bits);
        if (bitsPixel == 1) {
            // The leftmost pixel is the top bit of its byte. With width 17 a row takes 4 bytes,
            // and pixel 9 is bit 6 of the row's byte 1. Each bit is widened to a whole word, the
            // form in which monochrome surfaces are kept.
            const std::size_t rowBytes = std::size_t((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool bit = (src[std::size_t(y) * rowBytes + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
                    s.at(x, y) = bit ? 0x00FFFFFFu : 0u;
                }
        } else {
            // Source rows of 32-bit pixels follow each other without padding, so row y starts at y
            // * width * 4.
            for (int y = 0; y < height; ++y)
                std::memcpy(s.row(y), src + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
        }
    }
    return static_cast<HBITMAP>(HandleTable::instance().add(std::move(b)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return nullptr;
    std::unique_ptr<Bitmap> b = Bitmap::create(width, height, dc->surface.monochrome ? 1 : 32, false, false);
    return b ? static_cast<HBITMAP>(HandleTable::instance().add(std::move(b))) : nullptr;
}

// Stock objects are counted too once they have been built, so a leak check compares two counts
// instead of expecting zero.
unsigned long liveGdiHandles() { return static_cast<unsigned long>(HandleTable::instance().liveCount()); }

}  // namespace win
