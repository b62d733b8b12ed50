/*
 * Wraps a drawing-layer DC around a pixel buffer and keeps one mutex-guarded list of the live
 * wrappers, so that a bare HDC can be traced back to its record. Construction trims the clip to
 * the buffer, creates the DC, gives it origin and clip, then joins the list; destruction leaves
 * the list before the DC is deleted. When a buffer is resized or goes away, the list is walked and
 * the contexts over it are repointed or emptied. Class brushes go to an installed painter first
 * and to FillRect otherwise.
 */
#include "platform/window/PaintContext.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/objects/Objects.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace win {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<PaintContext*> list;
};

Registry& registry() {
    static Registry* r = new Registry;  // DCs may be released during static destruction
    return *r;
}

Surface surfaceOf(PixelBuffer* buffer) {
    Surface s;
    if (!buffer || buffer->width() <= 0 || buffer->height() <= 0)
        return s;
    // storage() is used because row() would produce deferred pixels at once; with the buffer named
    // as source below, the surface can ask for them later.
    s.top = reinterpret_cast<std::uint8_t*>(buffer->storage());
    if (buffer->deferred())
        s.source = buffer;
    s.width = buffer->width();
    s.height = buffer->height();
    s.stride = static_cast<std::ptrdiff_t>(buffer->width()) * 4;
    return s;
}

// The clip as a drawing-layer region in device points (relative to origin).
void applyClip(HDC dc, const BandRegion& clip, POINT origin) {
    // Starts empty and gains one rectangle at a time, so an empty clip leaves nothing visible.
    // With origin (10, 20), a clip corner at (15, 25) becomes (5, 5).
    HRGN visible = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : clip.rects()) {
        HRGN part = CreateRectRgn(r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y);
        CombineRgn(visible, visible, part, RGN_OR);
        DeleteObject(part);
    }
    SetSurfaceDCVisibleRegion(dc, visible);
    DeleteObject(visible);
}

std::atomic<BrushPainter> installedPainter{nullptr};

}  // namespace

PaintContext::PaintContext(PixelBuffer* surface, POINT origin, BandRegion clip, HWND window)
    : surface_(surface), origin_(origin), clip_(std::move(clip)), window_(window) {
    if (surface_)
        clip_.intersect(surface_->bounds());
    else
        clip_.clear();
    dc_ = CreateSurfaceDC(surfaceOf(surface_));
    SetSurfaceDCOrigin(dc_, origin_);
    applyClip(dc_, clip_, origin_);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.list.push_back(this);
}

PaintContext::~PaintContext() {
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        r.list.erase(std::remove(r.list.begin(), r.list.end(), this), r.list.end());
    }
    DeleteDC(dc_);
}

void PaintContext::retarget() {
    // Intersecting can only shrink the clip: after the buffer grows, the context still draws only
    // inside its old area.
    clip_.intersect(surface_ ? surface_->bounds() : RECT{});
    SetSurfaceDCSurface(dc_, surfaceOf(surface_));
    applyClip(dc_, clip_, origin_);
}

void PaintContext::detach() {
    surface_ = nullptr;
    clip_.clear();
    SetSurfaceDCSurface(dc_, Surface());
}

void PaintContext::fillSolid(const RECT& rect, COLORREF color) {
    const COLORREF old = SetDCBrushColor(dc_, color);
    FillRect(dc_, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc_, old);
}

COLORREF PaintContext::pixel(int x, int y) const {
    const COLORREF c = GetPixel(dc_, x, y);
    return c == CLR_INVALID ? kNoColor : c;
}

PaintContext* paintContext(HDC dc) {
    if (!dc)
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (PaintContext* c : r.list)
        if (c->dc() == dc)
            return c;
    return nullptr;
}

void retargetContexts(const PixelBuffer* buffer) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The lock is held across retarget() and std::mutex is not recursive, so nothing reached from
    // there may look up, create or destroy a context.
    for (PaintContext* c : r.list)
        if (c->surface() == buffer)
            c->retarget();
}

void detachContexts(const PixelBuffer* buffer) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (PaintContext* c : r.list)
        if (c->surface() == buffer)
            c->detach();
}

void setBrushPainter(BrushPainter painter) { installedPainter = painter; }

bool paintClassBrush(HDC dc, const RECT& rect, HBRUSH brush) {
    // Loaded once, so the pointer tested is the pointer called even if another thread swaps the
    // painter.
    if (BrushPainter painter = installedPainter.load())
        if (painter(dc, rect, brush))
            return true;
    return brush && FillRect(dc, &rect, brush) != 0;
}

}  // namespace win
