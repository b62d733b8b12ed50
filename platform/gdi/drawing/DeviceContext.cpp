/*
 * Keeps a device context's selected objects and drawing state, converts between logical and device
 * coordinates, and puts fills, lines and text onto a 32-bit surface or hands them to a printing
 * target. Selecting objects, restoring a state or swapping the bitmap feeds updateClip, which
 * caches the clip rectangles and their bounding box. The surface primitives write only inside that
 * cached clip, so it must be recomputed whenever the surface, its origin, the target or a region
 * changes. Colours and brushes are first turned into a Pattern in surface pixels. Fills, wide
 * lines and dashes then go through fillSpan, fillRect or plot, while text blends glyph coverage
 * row by row.
 */
#include "platform/gdi/drawing/DeviceContext.h"

#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/drawing/RopSpan.h"
#include "platform/gdi/objects/Font.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/StockObjects.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cmath>
#include <cstdlib>

namespace win {

// The type check is what makes the downcast valid: the constructor registers a context under one
// of these two types. A handle that resolves to nothing or to another kind of object gives null,
// so callers have to test the result.
DeviceContext* dcOf(HDC hdc) {
    GdiObject* o = HandleTable::instance().get(hdc);
    return o && (o->type() == OBJ_DC || o->type() == OBJ_MEMDC) ? static_cast<DeviceContext*>(o) : nullptr;
}

// Relies on `memory` being initialised before the body runs, because select refuses a bitmap
// unless it is set. Selecting the stock objects gives the pen, brush and font slots their first
// handles and counts.
DeviceContext::DeviceContext(bool memory) : GdiObject(memory ? OBJ_MEMDC : OBJ_DC), memory(memory) {
    StockObjects& stock = StockObjects::instance();
    select(stock.get(BLACK_PEN));
    select(stock.get(WHITE_BRUSH));
    select(stock.get(SYSTEM_FONT));
    if (memory)
        select(stock.defaultBitmap());
    // A context without a target or a valid surface gets an empty clip here and draws nothing.
    // Whoever attaches a surface, target or system region afterwards must call updateClip again.
    updateClip();
}

DeviceContext::~DeviceContext() {
    HandleTable& table = HandleTable::instance();
    // Gives back the one selection count that select took for each current object. States in
    // `saved` hold bare handles without counts, so they need no release.
    for (HGDIOBJ h : {HGDIOBJ(state.pen), HGDIOBJ(state.brush), HGDIOBJ(state.font), HGDIOBJ(bitmap)}) {
        if (GdiObject* o = table.get(h))
            --o->selections;
    }
    // Frees the bitmap for selection into another context. Stock bitmaps are skipped because
    // select does not set the flag on them.
    if (Bitmap* b = table.as<Bitmap>(bitmap, OBJ_BITMAP); b && !b->stock)
        b->inDC = false;
}

// Returns the handle previously in the slot, or null when the handle is unknown, its type can't be
// selected, or the bitmap is refused; on null nothing has changed. Each successful swap lowers the
// old object's selection count and raises the new one's, which the destructor relies on.
HGDIOBJ DeviceContext::select(HGDIOBJ object) {
    HandleTable& table = HandleTable::instance();
    GdiObject* o = table.get(object);
    if (!o)
        return nullptr;
    // Pens, brushes and fonts only differ in which state field they occupy, so they share the swap
    // after the switch. Bitmaps also change the surface and return from their own case.
    HGDIOBJ* slot = nullptr;
    switch (o->type()) {
    case OBJ_PEN: slot = reinterpret_cast<HGDIOBJ*>(&state.pen); break;
    case OBJ_BRUSH: slot = reinterpret_cast<HGDIOBJ*>(&state.brush); break;
    case OBJ_FONT: slot = reinterpret_cast<HGDIOBJ*>(&state.font); break;
    case OBJ_BITMAP: {
        if (!memory)
            return nullptr;
        auto* b = static_cast<Bitmap*>(o);
        // Has to come before the inDC test: a bitmap already selected here carries that flag
        // because of this very context and would otherwise be refused.
        if (object == bitmap)
            return object;
        // A bitmap is in one DC at a time, except the stock 1 x 1 bitmap
        // every new memory DC starts with: a DC that could not take it
        // back could never give up (and so never free) its own bitmap.
        if (b->inDC && !b->stock)
            return nullptr;
        HGDIOBJ previous = bitmap;
        if (auto* old = table.as<Bitmap>(bitmap, OBJ_BITMAP)) {
            if (!old->stock)
                old->inDC = false;
            --old->selections;
        }
        if (!b->stock)
            b->inDC = true;
        ++b->selections;
        bitmap = static_cast<HBITMAP>(object);
        // The surface now describes the new bitmap, whose size may differ, so the origin is reset
        // and the clip rebuilt before anything draws. With the old clip, rows outside the new
        // bitmap could be addressed.
        surface = b->surface();
        surfaceOrigin = POINT{};
        updateClip();
        return previous;
    }
    default: return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Reselecting the current object leaves the counts alone, so they stay at one per context and
    // slot.
    if (previous == object)
        return previous;
    if (GdiObject* old = table.get(previous))
        --old->selections;
    ++o->selections;
    *slot = object;
    return previous;
}

// Goes through select for the three objects so that their counts follow, then copies everything
// else. The bitmap isn't part of State and stays as it is.
void DeviceContext::restoreState(const State& s) {
    select(s.pen);
    select(s.brush);
    select(s.font);
    // select leaves a slot untouched when a saved handle no longer resolves. The handles really
    // selected are therefore kept aside and put back after the whole-state copy, which would
    // otherwise install an uncounted or dead handle.
    const HPEN pen = state.pen;
    const HBRUSH brush = state.brush;
    const HFONT font = state.font;
    state = s;
    state.pen = pen;
    state.brush = brush;
    state.font = font;
    updateClip();
}

// Looks the handle up on each call instead of caching a pointer, so the result can be null and
// drawLine tests for it.
Pen* DeviceContext::pen() const { return HandleTable::instance().as<Pen>(state.pen, OBJ_PEN); }
Brush* DeviceContext::brush() const { return HandleTable::instance().as<Brush>(state.brush, OBJ_BRUSH); }
// Returns the selected face unchanged when no scaling applies, otherwise asks the engine for a
// face with the height and width converted to device pixels. Null means no usable font, and
// drawTextLine then draws nothing.
FontFace* DeviceContext::font() const {
    Font* f = HandleTable::instance().as<Font>(state.font, OBJ_FONT);
    FontFace* face = f ? f->face() : nullptr;
    // The stock fonts are sized in the screen's pixels: on a device of
    // another resolution (a printer, its preview) they keep their size in
    // points, as a printer's own default font does.
    constexpr int screenDpi = 96;
    int dpi = screenDpi;
    // Only a stock font on a target that reports a positive resolution keeps the target's dpi. In
    // the other cases the value is put back to 96, since deviceCaps may already have overwritten
    // it.
    if (!face || !f->stock || !target || !target->deviceCaps(LOGPIXELSY, &dpi) || dpi <= 0)
        dpi = screenDpi;
    if (!face || (state.mapMode == 1 && dpi == screenDpi))
        return face;
    // The logical font's sizes in device pixels; the engine keeps every
    // face it made, so the pointer stays valid as the font's own does.
    LOGFONT lf = face->logFont;
    // Scales first by resolution, then by the mapping mode, and keeps the sign, which in a LOGFONT
    // height tells character height from cell height. Zero stays zero because it asks for a
    // default size; other sizes don't shrink below 1. For example, height -13 at 600 dpi gives (13
    // * 600 + 48) / 96 = 81, so -81.
    auto deviceSize = [&](LONG v, bool vertical) {
        if (v == 0)
            return LONG(0);
        const int logical = int((std::int64_t(std::labs(v)) * dpi + screenDpi / 2) / screenDpi);
        const int device = state.mapMode == 1 ? logical : vertical ? deviceLengthY(logical) : deviceLengthX(logical);
        return LONG(v < 0 ? -std::max(1, device) : std::max(1, device));
    };
    lf.lfHeight = deviceSize(lf.lfHeight, true);
    lf.lfWidth = deviceSize(lf.lfWidth, false);
    if (lf.lfHeight == face->logFont.lfHeight && lf.lfWidth == face->logFont.lfWidth)
        return face;
    return FontEngine::instance().face(lf).get();
}

namespace {
// Swaps edges only when `order` is set. In MM_TEXT the callers pass false, so a rectangle given
// with reversed edges comes out reversed and the fill code sees it as empty.
RECT dcOrdered(RECT r, bool order) {
    if (order && r.left > r.right)
        std::swap(r.left, r.right);
    if (order && r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}
}  // namespace

// Mirroring uses w - edge, not the w - 1 - x of a point, because right and bottom are exclusive.
// With w = 100, columns 10 to 30 become 70 to 90, and pixel 10 goes to 89, the last pixel inside.
RECT DeviceContext::toDevice(const RECT& r) const {
    const POINT a = transformed(r.left, r.top), b = transformed(r.right, r.bottom);
    if (mirrored()) {
        const std::int64_t w = mirrorWidth();
        return dcOrdered(RECT{clampCoordinate(w - b.x), a.y, clampCoordinate(w - a.x), b.y}, state.mapMode != 1);
    }
    return dcOrdered(RECT{a.x, a.y, b.x, b.y}, state.mapMode != 1);
}

// Undoes the steps of toDevice in reverse order: the mirroring was applied last, so it comes off
// first. The formula w - 1 - x is its own inverse.
POINT DeviceContext::toLogical(int x, int y) const {
    if (mirrored())
        x = clampCoordinate(std::int64_t(mirrorWidth()) - 1 - x);
    return untransformed(x, y);
}

// The inverse of transformed: the viewport origin comes off before scaling, the extents trade
// places, and the window origin is added last. With a window extent of 100, a viewport extent of
// 200 and zero origins, device 51 gives 25.5, rounded to 26. A zero viewport extent makes scaled
// return 0, leaving just the window origin.
POINT DeviceContext::untransformed(int x, int y) const {
    if (state.mapMode == 1)
        return POINT{clampCoordinate(std::int64_t(x) + state.windowOrg.x - state.viewportOrg.x),
                     clampCoordinate(std::int64_t(y) + state.windowOrg.y - state.viewportOrg.y)};
    return POINT{
        clampCoordinate(scaled(std::int64_t(x) - state.viewportOrg.x, state.windowExt.cx, state.viewportExt.cx) +
                        state.windowOrg.x),
        clampCoordinate(scaled(std::int64_t(y) - state.viewportOrg.y, state.windowExt.cy, state.viewportExt.cy) +
                        state.windowOrg.y)};
}

RECT DeviceContext::toLogical(const RECT& r) const {
    RECT d = r;
    if (mirrored()) {
        const std::int64_t w = mirrorWidth();
        d.left = clampCoordinate(w - r.right);
        d.right = clampCoordinate(w - r.left);
    }
    const POINT a = untransformed(d.left, d.top), b = untransformed(d.right, d.bottom);
    return dcOrdered(RECT{a.x, a.y, b.x, b.y}, state.mapMode != 1);
}

// Starts from an empty clip so that the early return leaves a context that draws nothing: visible,
// spans and fillRect all reject against the empty bounds.
void DeviceContext::updateClip() {
    clipRects_.clear();
    clipBounds_ = RECT{};
    if (!target && !surface.valid())
        return;
    // The surface's extent in device points, which is what keeps the primitives inside the pixel
    // memory, as they make no check against the surface size themselves. With surfaceOrigin (10,
    // 20) on a 100 x 80 surface, device x runs from -10 to 90 and y from -20 to 60.
    Region r(target ? target->bounds()
                    : RECT{-surfaceOrigin.x, -surfaceOrigin.y, surface.width - surfaceOrigin.x,
                           surface.height - surfaceOrigin.y});
    if (systemRegion)
        r.combine(r, systemRegion.get(), RGN_AND);
    if (state.clip)
        r.combine(r, state.clip.get(), RGN_AND);
    clipRects_ = r.rects();
    clipBounds_ = r.box();
}

// The bounding box rejects distant points cheaply, but it may cover gaps between clip rectangles,
// so a point inside it still needs the search.
bool DeviceContext::visible(int x, int y) const {
    if (x < clipBounds_.left || x >= clipBounds_.right || y < clipBounds_.top || y >= clipBounds_.bottom)
        return false;
    for (const RECT& r : clipRects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Pixel values depend on the surface's kind, so a converted colour or Pattern should not be
// carried over to a context with a different surface.
std::uint32_t DeviceContext::colorPixel(COLORREF c) const {
    return surface.monochrome ? raster::monoOf(c) : raster::pixelOf(c);
}

Pattern DeviceContext::solidPattern(COLORREF c) const {
    Pattern p;
    p.color = colorPixel(c);
    return p;
}

// Converts a brush for the current surface and colours, so the result goes stale when the text
// colour, background colour, brush origin or surface changes. A missing brush counts as the null
// brush, and a pattern brush without pixels falls back to its solid colour.
Pattern DeviceContext::brushPattern(const Brush* b) const {
    Pattern p;
    if (!b || b->style == BS_NULL) {
        p.none = true;
        return p;
    }
    if (b->style != BS_PATTERN || b->pattern.empty())
        return solidPattern(b->dcBrush ? state.dcBrushColor : b->color);
    p.solid = false;
    p.width = b->patternWidth;
    p.height = b->patternHeight;
    p.originX = state.brushOrg.x;
    p.originY = state.brushOrg.y;
    p.pixels.resize(b->pattern.size());
    // Monochrome patterns take their colours from the context at drawing time: set pixels become
    // the background colour and clear ones the text colour.
    const std::uint32_t one = colorPixel(state.bkColor), zero = colorPixel(state.textColor);
    for (std::size_t i = 0; i < b->pattern.size(); ++i) {
        const std::uint32_t v = b->pattern[i];
        if (b->monochrome)
            p.pixels[i] = v ? one : zero;
        else
            p.pixels[i] = surface.monochrome ? raster::monoOf(raster::colorOf(v)) : (v & raster::rgbMask);
    }
    return p;
}

// Fills x0 up to but not including x1 on one row. A target is served through a rectangle one row
// high; this can't recurse, because fillRect handles a target without calling back here.
void DeviceContext::fillSpan(int y, int x0, int x1, const Pattern& p, std::uint8_t rop) const {
    if (p.none)
        return;
    if (target) {
        fillRect(RECT{x0, y, x1, y + 1}, p, rop);
        return;
    }
    spans(y, x0, x1, [&](std::uint32_t* row, int a, int b, int yy) {
        if (p.solid) {
            raster::ropSpan(rop, row + a, raster::Constant{p.color}, raster::Constant{}, b - a, raster::rgbMask);
            return;
        }
        // Walk the pattern row alongside the span instead of taking a
        // remainder per pixel.
        int py = (yy - p.originY) % p.height;
        if (py < 0)
            py += p.height;
        const std::uint32_t* pat = &p.pixels[std::size_t(py) * std::size_t(p.width)];
        // Measured from the clipped start `a`, so the pattern stays anchored to the brush origin
        // however the clip cuts the span.
        int px = (a - p.originX) % p.width;
        if (px < 0)
            px += p.width;
        for (int x = a; x < b; ++x) {
            row[x] = raster::rop3(rop, pat[px], 0, row[x]) & raster::rgbMask;
            if (++px == p.width)
                px = 0;
        }
    });
}

void DeviceContext::fillRect(const RECT& r, const Pattern& p, std::uint8_t rop) const {
    // Cuts to the clip's bounding box first, so a huge rectangle costs only its visible rows. The
    // individual clip rectangles are applied later, by spans or by the target.
    const int top = std::max(r.top, clipBounds_.top), bottom = std::min(r.bottom, clipBounds_.bottom);
    const int left = std::max(r.left, clipBounds_.left), right = std::min(r.right, clipBounds_.right);
    if (p.none || top >= bottom || left >= right)
        return;
    if (target) {
        // Paper takes the brush's colour: patterns and raster operations
        // have no meaning on it.
        target->fill(RECT{left, top, right, bottom}, p.solid ? p.color : p.pixels.front(), clipRects_);
        return;
    }
    // Laying out pattern rows pays only for wide areas: with an 8-pixel pattern, anything under 32
    // pixels goes span by span. The unclipped edges can be passed on because spans clips them.
    if (p.solid || right - left < 4 * p.width) {
        for (int y = top; y < bottom; ++y)
            fillSpan(y, r.left, r.right, p, rop);
        return;
    }
    // A patterned rectangle lays the brush rows out once, so that each span
    // reads its pattern as one contiguous row.
    const raster::PatternRows rows(p.pixels.data(), p.width, p.height, p.originX, p.originY, right - left);
    for (int y = top; y < bottom; ++y)
        spans(y, left, right, [&](std::uint32_t* row, int a, int b, int yy) {
            raster::ropSpan(rop, row + a, raster::Row{rows.at(a, yy)}, raster::Constant{}, b - a, raster::rgbMask);
        });
}

void DeviceContext::plot(int x, int y, const Pattern& p, std::uint8_t rop) const {
    if (p.none || !visible(x, y))
        return;
    if (target) {
        fillRect(RECT{x, y, x + 1, y + 1}, p, rop);
        return;
    }
    // Device points become surface pixels by adding surfaceOrigin. The visibility test above must
    // come first, since it is what bounds this access.
    std::uint32_t& d = surface.at(x + surfaceOrigin.x, y + surfaceOrigin.y);
    d = raster::rop3(rop, p.at(x, y), 0, d) & raster::rgbMask;
}

namespace {
// Dash patterns of cosmetic pens, in pixels on and off.
const std::vector<int>& dashes(int style) {
    static const std::vector<int> none;
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
    }
}
}  // namespace

// Takes device points and picks one of three routes: a solid line goes whole to the target, a pen
// wider than one pixel becomes a filled band with discs, and the rest is stepped pixel by pixel.
// Only the last route uses includeLast and advances styleStep.
void DeviceContext::drawLine(POINT a, POINT b, bool includeLast) {
    Pen* p = pen();
    if (!p || (p->style & PS_STYLE_MASK) == PS_NULL)
        return;
    const std::uint8_t rop = raster::rop3OfMix(state.rop2);
    const Pattern ink = solidPattern(p->dcPen ? state.dcPenColor : p->color);
    if (target && (p->style & PS_STYLE_MASK) == PS_SOLID) {
        target->line(a, b, penWidth(*p), ink.color, clipRects_);
        return;
    }
    const int width = penWidth(*p);
    if (width > 1) {
        // A wide pen: the segment as a filled band, with round ends.
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double hw = width / 2.0;
        // Fills the pixels whose centres lie within half the pen width of the centre pixel's
        // middle, one span per row. Width 3 at (10, 10) gives hw = 1.5 and rows 9 to 11; on row 9,
        // rx is about 1.118, so columns 9 to 11 are filled.
        auto disc = [&](POINT c) {
            for (int y = int(std::floor(c.y - hw + 0.5)); y < int(std::ceil(c.y + hw + 0.5)); ++y) {
                const double ry = y + 0.5 - (c.y + 0.5);
                if (std::fabs(ry) > hw)
                    continue;
                const double rx = std::sqrt(hw * hw - ry * ry);
                fillSpan(y, int(std::ceil(c.x + 0.5 - rx - 0.5)), int(std::ceil(c.x + 0.5 + rx - 0.5)), ink, rop);
            }
        };
        disc(a);
        // A zero-length line is just the single disc; the test also prevents dividing by zero when
        // the normal is computed.
        if (len > 0) {
            // The line's normal scaled to half the width; adding and subtracting it at both end
            // points gives the band's four corners in order around the outline.
            const double nx = -dy / len * hw, ny = dx / len * hw;
            const double cx[4] = {a.x + 0.5 + nx, b.x + 0.5 + nx, b.x + 0.5 - nx, a.x + 0.5 - nx};
            const double cy[4] = {a.y + 0.5 + ny, b.y + 0.5 + ny, b.y + 0.5 - ny, a.y + 0.5 - ny};
            const int y0 = int(std::floor(*std::min_element(cy, cy + 4))),
                      y1 = int(std::ceil(*std::max_element(cy, cy + 4)));
            for (int y = y0; y <= y1; ++y) {
                const double sy = y + 0.5;
                double lo = 1e30, hi = -1e30;
                for (int i = 0; i < 4; ++i) {
                    const int j = (i + 1) % 4;
                    // Half-open crossing test at the row's centre: a corner shared by two edges
                    // isn't counted twice, and a horizontal edge doesn't qualify, so the division
                    // below has a nonzero divisor. The band is convex, so the least and greatest
                    // crossings bound its span.
                    if ((cy[i] <= sy && cy[j] > sy) || (cy[j] <= sy && cy[i] > sy)) {
                        const double x = cx[i] + (sy - cy[i]) * (cx[j] - cx[i]) / (cy[j] - cy[i]);
                        lo = std::min(lo, x);
                        hi = std::max(hi, x);
                    }
                }
                if (lo < hi)
                    fillSpan(y, int(std::ceil(lo - 0.5)), int(std::ceil(hi - 0.5)), ink, rop);
            }
            disc(b);
        }
        return;
    }
    // A cosmetic line: Bresenham from a towards b; b itself is drawn only
    // when asked (LineTo leaves the end point out).
    const std::vector<int>& dash = dashes(p->style & PS_STYLE_MASK);
    int period = 0;
    for (int d : dash)
        period += d;
    // Gaps are painted in the background colour only in OPAQUE mode; otherwise `none` makes plot
    // skip them.
    Pattern gap = solidPattern(state.bkColor);
    gap.none = state.bkMode != OPAQUE;
    // The pixels are those of the line taken in one canonical direction
    // (rightwards, or downwards for steep lines), so a line covers the same
    // pixels whichever way it is drawn: step i of the major axis has the
    // minor offset floor((2 i |minor| + |major|) / (2 |major|)), a tie going
    // to the far side. Only the steps inside the clip box are visited.
    const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
    const bool reversed = steep ? (b.y < a.y || (b.y == a.y && b.x < a.x)) : (b.x < a.x || (b.x == a.x && b.y < a.y));
    const POINT from = reversed ? b : a, to = reversed ? a : b;
    const std::int64_t major = steep ? std::int64_t(to.y) - from.y : std::int64_t(to.x) - from.x;
    const std::int64_t minor = steep ? std::int64_t(to.x) - from.x : std::int64_t(to.y) - from.y;
    const std::int64_t n = major;  // steps; pixels 0..n
    const int minorSign = minor < 0 ? -1 : 1;
    const std::int64_t minorAbs = minor < 0 ? -minor : minor;
    // The pixel to leave out is b, which is step 0 when the line was reversed and step n when not.
    // A zero-length line without its last pixel ends up with hi = -1, so the loop doesn't run.
    std::int64_t lo = (reversed && !includeLast) ? 1 : 0;
    std::int64_t hi = (!reversed && !includeLast) ? n - 1 : n;
    const std::int64_t start = steep ? from.y : from.x;
    const std::int64_t clipLo = steep ? clipBounds_.top : clipBounds_.left;
    const std::int64_t clipHi = steep ? clipBounds_.bottom - 1 : clipBounds_.right - 1;
    // Counted before clipping, so the dash phase passed to the next segment doesn't depend on how
    // much of this one was visible.
    const std::int64_t drawn = hi - lo + 1;
    lo = std::max(lo, clipLo - start);
    hi = std::min(hi, clipHi - start);
    // An unbroken line under a single clip rectangle skips plot and its search for each pixel,
    // testing that rectangle inline instead.
    const bool direct = period == 0 && clipRects_.size() == 1 && !ink.none;
    for (std::int64_t i = lo; i <= hi; ++i) {
        // From (0, 0) to (4, 2), n is 4 and the offsets for steps 0 to 4 are 0, 1, 1, 2, 2; step 1
        // is a tie at one half and rounds up. The sums are 64-bit because the product of two long
        // distances overflows an int.
        const std::int64_t offset = n == 0 ? 0 : (2 * i * minorAbs + n) / (2 * n);
        const int mj = int(start + i);
        const int mn = int((steep ? from.x : from.y) + minorSign * offset);
        const int x = steep ? mn : mj, y = steep ? mj : mn;
        if (direct) {
            const RECT& c = clipRects_.front();
            if (x < c.left || x >= c.right || y < c.top || y >= c.bottom)
                continue;
            std::uint32_t& d = surface.at(x + surfaceOrigin.x, y + surfaceOrigin.y);
            d = (rop == 0xF0 ? ink.color : raster::rop3(rop, ink.color, 0, d)) & raster::rgbMask;
        } else if (period == 0) {
            plot(x, y, ink, rop);
        } else {
            // The dash pattern counts from the line's first pixel.
            const std::int64_t j = reversed ? n - i : i;
            // Walks the list to find the entry the position falls in. With {18, 6} and position
            // 20, subtracting 18 leaves 2 in entry 1, an odd one, so the pixel belongs to a gap.
            int k = int((styleStep + j) % period), d = 0;
            while (k >= dash[std::size_t(d)])
                k -= dash[std::size_t(d++)];
            plot(x, y, (d % 2 == 0) ? ink : gap, rop);
        }
    }
    // Stored modulo the period, so it stays small over long figures. An unbroken line leaves it at
    // 0.
    if (drawn > 0)
        styleStep = int((styleStep + drawn) % (period > 0 ? period : 1));
}

// Draws one line of text by one of three routes: the target gets the string itself, text whose
// glyphs share no column is blended glyph by glyph, and anything else, underlined text included,
// is rendered to one mask first. The optional `clip` narrows the context's own clip.
void DeviceContext::drawTextLine(int x, int y, const std::string& utf8, const std::vector<UnderlineSpan>& underlines,
                                 const RECT* clip, bool opaque) {
    FontFace* f = font();
    if (!f)
        return;
    if (target) {
        // The target receives the extra clip already intersected with each clip rectangle, empty
        // pieces dropped.
        std::vector<RECT> inside;
        for (const RECT& r : clipRects_) {
            const RECT c = clip ? RECT{std::max(r.left, clip->left), std::max(r.top, clip->top),
                                       std::min(r.right, clip->right), std::min(r.bottom, clip->bottom)}
                                : r;
            if (c.left < c.right && c.top < c.bottom)
                inside.push_back(c);
        }
        if (inside.empty())
            return;
        const std::uint32_t bk = colorPixel(state.bkColor);
        target->text(x, y, utf8, *f, colorPixel(state.textColor), opaque ? &bk : nullptr, inside);
        return;
    }
    const COLORREF tc = state.textColor;
    const int tr = GetRValue(tc), tg = GetGValue(tc), tb = GetBValue(tc);
    const std::uint32_t monoInk = raster::monoOf(tc);
    const std::uint32_t fullInk = (std::uint32_t(tr) << 16) | (std::uint32_t(tg) << 8) | std::uint32_t(tb);
    constexpr std::uint32_t kNoBlend = 0xFFFFFFFFu;  // a blend never sets the top byte
    // This small cache lives outside the lambda so that it lasts across rows and glyphs.
    // `background` is the first colour blended over, and the table holds the result for each
    // coverage value on it. Its entries are uninitialised until backgroundSeen is set.
    bool backgroundSeen = false;
    std::uint32_t background = 0;
    std::uint32_t overBackground[256];
    // Blends coverage `cov` (whose first byte lies at device column
    // `covLeft`) into the row's pixels a to b.
    const bool mono = surface.monochrome;
    auto blendRow = [&, mono](std::uint32_t* row, int a, int b, const std::uint8_t* cov, int covLeft) {
        // Kept in locals: the pixel stores below could otherwise alias them.
        bool seen = backgroundSeen;
        std::uint32_t under = background;
        for (int px = a; px < b; ++px) {
            // Most of a line's coverage is empty: eight clear bytes at a time.
            if (px + 8 <= b) {
                std::uint64_t eight;
                std::memcpy(&eight, cov + (px - covLeft), sizeof eight);
                if (eight == 0) {
                    px += 7;
                    continue;
                }
            }
            const int c = cov[px - covLeft];
            if (c == 0)
                continue;
            std::uint32_t& d = row[px];
            if (mono) {
                // A monochrome surface can't hold blends, so coverage of half or more sets the ink
                // and less leaves the pixel alone.
                if (c >= 128)
                    d = monoInk;
                continue;
            }
            if (c == 255) {  // full coverage blends to the ink itself
                d = fullInk;
                continue;
            }
            // Text mostly lies over one background colour: its blends are
            // kept per coverage value.
            const std::uint32_t below = d;
            // The table must be filled with the marker before the lookup below reads it, which is
            // why this runs on the first partly covered pixel.
            if (!seen) {
                seen = true;
                under = below;
                std::fill(std::begin(overBackground), std::end(overBackground), kNoBlend);
            }
            if (below == under && overBackground[c] != kNoBlend) {
                d = overBackground[c];
                continue;
            }
            // Weighted mean per channel, with 127 added so that the division rounds to the nearest
            // value. Black ink with coverage 128 over white gives (255 * 127 + 127) / 255 = 127.
            const int inv = 255 - c;
            const int r = (tr * c + int((below >> 16) & 0xff) * inv + 127) / 255;
            const int g = (tg * c + int((below >> 8) & 0xff) * inv + 127) / 255;
            const int bl = (tb * c + int(below & 0xff) * inv + 127) / 255;
            const std::uint32_t blended = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(bl);
            d = blended;
            // Only results over the remembered background are stored; another colour underneath
            // would put wrong values in the table.
            if (below == under)
                overBackground[c] = blended;
        }
        backgroundSeen = seen;
        background = under;
    };
    // The text box cut by the clip.
    auto clipped = [clip](RECT box) {
        if (clip) {
            box.left = std::max(box.left, clip->left);
            box.top = std::max(box.top, clip->top);
            box.right = std::min(box.right, clip->right);
            box.bottom = std::min(box.bottom, clip->bottom);
        }
        return box;
    };

    // Glyphs that share no column are blended one by one, straight from the
    // glyph cache: the same pixels as through a mask of the whole line.
    if (underlines.empty() &&
        FontEngine::instance().withSeparateGlyphs(
            *f, utf8, [&](const std::vector<FontEngine::PlacedGlyph>& glyphs, int width, int height) {
                const RECT shown = clipped(RECT{x, y, x + width, y + height});
                // The background has to be filled before the glyphs, since their edges blend with
                // whatever is already in the row.
                if (opaque)
                    fillRect(shown, solidPattern(state.bkColor), 0xF0);
                for (const FontEngine::PlacedGlyph& p : glyphs) {
                    const GlyphMask& g = *p.glyph;
                    const int left = x + p.x + g.x;
                    const int a = std::max(left, shown.left), b = std::min(left + g.width, shown.right);
                    if (a >= b)
                        continue;
                    for (int gy = 0; gy < g.height; ++gy) {
                        const int py = y + g.y + gy;
                        if (py < shown.top || py >= shown.bottom)
                            continue;
                        const std::uint8_t* cov = &g.coverage[std::size_t(gy) * std::size_t(g.width)];
                        // The clip may cut the run to a narrower sa to sb, so blendRow also gets
                        // `left`, the column of the row's first coverage byte, to index from.
                        spans(py, a, b,
                              [&](std::uint32_t* row, int sa, int sb, int) { blendRow(row, sa, sb, cov, left); });
                    }
                }
            }))
        return;

    const TextMask mask = FontEngine::instance().render(*f, utf8, underlines);
    const RECT box{x + mask.originX, y + mask.originY, x + mask.originX + mask.width, y + mask.originY + mask.height};
    const RECT shown = clipped(box);
    if (opaque)
        fillRect(shown, solidPattern(state.bkColor), 0xF0);
    // Tested after the background fill, so opaque text with no visible ink still paints its box,
    // and before the loop, which would index into an empty buffer.
    if (mask.coverage.empty())
        return;
    for (int py = shown.top; py < shown.bottom; ++py) {
        // Indexed from box.top and not shown.top, so rows cut off by the clip are skipped in the
        // mask as well.
        const std::uint8_t* cov = &mask.coverage[std::size_t(py - box.top) * std::size_t(mask.width)];
        spans(py, shown.left, shown.right,
              [&](std::uint32_t* row, int a, int b, int) { blendRow(row, a, b, cov, box.left); });
    }
}

}  // namespace win
