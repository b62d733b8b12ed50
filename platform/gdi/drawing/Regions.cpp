/*
 * Keeps regions as objects in the handle table and uses them for combining, clipping and filling.
 * Calls that take a handle resolve it to a Region first and fail on a wrong or stale one. A clip
 * change builds a new Region, stores it in the DC's state and then has the DC work out its clip
 * rectangles again; the result code is counted from those. Filling goes the other way: the
 * region's rectangles are taken as logical, converted to device points and painted with a ternary
 * raster code.
 */
#include "platform/gdi/drawing/Regions.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/Region.h"

#include <cstdint>
#include <cstring>

namespace win {

namespace {
Region* regionOf(HRGN h) { return HandleTable::instance().as<Region>(h, OBJ_REGION); }

HRGN add(std::unique_ptr<Region> r) { return static_cast<HRGN>(HandleTable::instance().add(std::move(r))); }

// The clip region as it stands: the DC's own, or everything it may draw.
void currentClip(const DeviceContext& dc, Region& r) {
    for (const RECT& c : dc.clipRects()) {
        Region part(c);
        r.combine(r, &part, RGN_OR);
    }
}

// Combines the DC's clip region (or, without one, what it may draw) with
// `r` into a new clip region.
int combineClip(DeviceContext& dc, const Region& r, int mode) {
    // Starting from what the DC may draw gives RGN_DIFF something to subtract from when no clip
    // region has been set.
    Region current;
    if (dc.state.clip)
        current.copyFrom(*dc.state.clip);
    else
        currentClip(dc, current);
    // The result goes into a fresh region that replaces the old one after combine succeeds, so a
    // failure leaves the DC's clip as it was.
    auto clip = std::make_shared<Region>();
    if (!clip->combine(current, &r, mode))
        return ERROR;
    dc.state.clip = std::move(clip);
    // Callers compare the result with ERROR alone; -1 just has to differ from it, and the real
    // complexity comes from clipResult.
    return -1;
}

// Must follow a change to state.clip: updateClip refreshes the rectangles first, since the count
// would otherwise describe the previous clip.
int clipResult(DeviceContext& dc) {
    dc.updateClip();
    const std::size_t n = dc.clipRects().size();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Each rectangle is converted by itself, so the region is read in logical units here, unlike a
// clip region.
void fillRegion(DeviceContext& dc, const Region& r, const Pattern& p, std::uint8_t rop) {
    for (const RECT& c : r.rects())
        dc.fillRect(dc.toDevice(c), p, rop);
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return add(std::make_unique<Region>(RECT{left, top, right, bottom}));
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD count, const RGNDATA* data) {
    if (transform || !data || count < sizeof(RGNDATAHEADER))
        return nullptr;
    const RGNDATAHEADER& h = data->rdh;
    if (h.iType != RDH_RECTANGLES || h.dwSize < sizeof(RGNDATAHEADER) || h.dwSize > count)
        return nullptr;
    // The product is taken in 64 bits because 0x10000000 rectangles of 16 bytes would wrap to 0 in
    // 32. The subtraction cannot wrap, as dwSize was checked against count above.
    if (std::uint64_t(h.nCount) * sizeof(RECT) > std::uint64_t(count) - h.dwSize)
        return nullptr;
    // The rectangles start at dwSize, not at Buffer, so a header longer than RGNDATAHEADER is
    // accepted.
    const auto* bytes = reinterpret_cast<const char*>(data) + h.dwSize;
    std::vector<RECT> rects(h.nCount);
    if (h.nCount)
        std::memcpy(rects.data(), bytes, std::size_t(h.nCount) * sizeof(RECT));
    return CreateRectsRgn(rects.data(), int(rects.size()));
}

DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data) {
    Region* r = regionOf(region);
    if (!r)
        return 0;
    const std::vector<RECT> rects = r->rects();
    // With a 32-byte header and 16-byte rectangles, a region of two rectangles needs 64 bytes.
    const DWORD needed = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    if (!data)
        return needed;
    if (count < needed)
        return 0;
    // The fresh header supplies dwSize and iType from its defaults; the counts and the bounding
    // box are filled in after it.
    data->rdh = RGNDATAHEADER{};
    data->rdh.nCount = DWORD(rects.size());
    data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    data->rdh.rcBound = r->box();
    if (!rects.empty())
        std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return needed;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

// Unites the rectangles one at a time, so they may overlap, repeat or come in any order. A count
// of 0 gives an empty region, not a failure.
HRGN CreateRectsRgn(const RECT* rects, int count) {
    if (count < 0 || count > (1 << 20) || (count > 0 && !rects))
        return nullptr;
    auto r = std::make_unique<Region>();
    for (int i = 0; i < count; ++i) {
        Region part(rects[i]);
        // The region is both operand and result here, which relies on combine accepting its own
        // object as the first operand.
        r->combine(*r, &part, RGN_OR);
    }
    return add(std::move(r));
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    Region* r = regionOf(region);
    if (!r)
        return FALSE;
    r->setRect(RECT{left, top, right, bottom});
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
    Region* d = regionOf(destination);
    Region* a = regionOf(source1);
    // RGN_COPY takes one source, so source2 is not looked up and may be null.
    Region* b = mode == RGN_COPY ? nullptr : regionOf(source2);
    if (!d || !a || (mode != RGN_COPY && !b))
        return ERROR;
    if (!d->combine(*a, b, mode))
        return ERROR;
    return d->complexity();
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Region* r = regionOf(region);
    if (!r)
        return ERROR;
    r->offset(dx, dy);
    return r->complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
    Region* r = regionOf(region);
    return r && r->contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    Region* r = regionOf(region);
    return r && rect && r->overlaps(*rect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = regionOf(a);
    Region* rb = regionOf(b);
    return ra && rb && ra->equals(*rb) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
    Region* r = regionOf(region);
    if (!r || !box)
        return ERROR;
    *box = r->box();
    return r->complexity();
}

std::vector<RECT> GetRgnRects(HRGN region) {
    Region* r = regionOf(region);
    return r ? r->rects() : std::vector<RECT>{};
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    // A null region with RGN_COPY removes the clip region; with another mode there is nothing to
    // combine and the call fails.
    if (!region) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->state.clip.reset();
        return clipResult(*dc);
    }
    Region* r = regionOf(region);
    if (!r)
        return ERROR;
    if (mode == RGN_COPY) {
        // The DC gets its own copy, so the caller may change or delete the region afterwards
        // without affecting the clip.
        auto clip = std::make_shared<Region>();
        clip->copyFrom(*r);
        dc->state.clip = std::move(clip);
    } else if (combineClip(*dc, *r, mode) == ERROR) {
        return ERROR;
    }
    return clipResult(*dc);
}

// Answers -1 for a bad handle and 0 when no clip region is set, leaving the caller's region
// untouched in both cases.
int GetClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = dcOf(hdc);
    Region* r = regionOf(region);
    if (!dc || !r)
        return -1;
    if (!dc->state.clip)
        return 0;
    r->copyFrom(*dc->state.clip);
    return 1;
}

int GetClipBox(HDC hdc, RECT* box) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !box)
        return ERROR;
    *box = dc->toLogical(dc->clipBounds());
    const std::size_t n = dc->clipRects().size();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    // The clip region is in device points, so the logical rectangle is converted before it is
    // combined.
    Region r(dc->toDevice(RECT{left, top, right, bottom}));
    if (combineClip(*dc, r, RGN_AND) == ERROR)
        return ERROR;
    return clipResult(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return ERROR;
    Region r(dc->toDevice(RECT{left, top, right, bottom}));
    if (combineClip(*dc, r, RGN_DIFF) == ERROR)
        return ERROR;
    return clipResult(*dc);
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const POINT p = dc->toDevice(x, y);
    return dc->visible(p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    const RECT d = dc->toDevice(*rect);
    // Tests the separate rectangles, not their bounding box, so a rectangle lying in a gap of the
    // clip is not visible. Edges that merely touch do not count: 10..20 against 20..30 fails on 20
    // < 20.
    for (const RECT& c : dc->clipRects())
        if (d.left < c.right && c.left < d.right && d.top < c.bottom && c.top < d.bottom)
            return TRUE;
    return FALSE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    DeviceContext* dc = dcOf(hdc);
    Region* r = regionOf(region);
    Brush* b = HandleTable::instance().as<Brush>(brush, OBJ_BRUSH);
    if (!dc || !r || !b)
        return FALSE;
    // Code 0xF0 yields the pattern alone, so the DC's mix mode plays no part.
    fillRegion(*dc, *r, dc->brushPattern(b), 0xF0);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = dcOf(hdc);
    Region* r = regionOf(region);
    if (!dc || !r)
        return FALSE;
    // Uses the DC's selected brush and its mix mode. Mode 13 (R2_COPYPEN) becomes 0xF0: mode - 1
    // is 1100 in binary, which sets the result bits where the pen bit is 1.
    fillRegion(*dc, *r, dc->brushPattern(dc->brush()), raster::rop3OfMix(dc->state.rop2));
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = dcOf(hdc);
    Region* r = regionOf(region);
    if (!dc || !r)
        return FALSE;
    // Code 0x55 inverts the destination and ignores the pattern, so an empty one will do.
    fillRegion(*dc, *r, Pattern{}, 0x55);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    DeviceContext* dc = dcOf(hdc);
    Region* r = regionOf(region);
    Brush* b = HandleTable::instance().as<Brush>(brush, OBJ_BRUSH);
    if (!dc || !r || !b || width < 0 || height < 0)
        return FALSE;
    // The frame is the region less the region shrunk by the widths: the
    // region intersected with its copies moved by +-width and +-height.
    Region inner;
    inner.copyFrom(*r);
    // For a span 0..10 and width 2 the copies cover 2..12 and -2..8, which leaves 2..8 inside and
    // frames 0..2 and 8..10. A width of 0 gives no side edges; with both 0 the frame is empty.
    const int moves[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
    for (const auto& m : moves) {
        Region moved;
        // Each copy starts from the original region, so the moves do not add up.
        moved.copyFrom(*r);
        moved.offset(m[0], m[1]);
        inner.combine(inner, &moved, RGN_AND);
    }
    Region frame;
    frame.combine(*r, &inner, RGN_DIFF);
    fillRegion(*dc, frame, dc->brushPattern(b), 0xF0);
    return TRUE;
}

}  // namespace win
