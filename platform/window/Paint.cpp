// Update regions, paint contexts, visible regions and island shapes.
#include "platform/window/Painting.h"

#include "platform/window/Input.h"
#include "platform/window/PaintContext.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/images/Icons.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace win {

namespace {

// Owns each paint context between its creation and its release. keep() adds the context and hands
// out its DC, and ReleaseDC takes it out again through takeBack(). Until then callers hold nothing
// but the HDC, so a DC that is not released stays in the list. The mutex guards the list alone,
// not the contexts or their drawing.
struct OpenContexts {
    std::mutex lock;
    std::vector<std::unique_ptr<PaintContext>> list;
};

// Allocated once and not deleted, so a DC released while static objects are being destroyed still
// finds its list and its mutex.
OpenContexts& openContexts() {
    static OpenContexts* o = new OpenContexts;
    return *o;
}

HDC keep(std::unique_ptr<PaintContext> dc) {
    OpenContexts& o = openContexts();
    std::lock_guard<std::mutex> guard(o.lock);
    o.list.push_back(std::move(dc));
    return o.list.back()->dc();
}

// A DC of a mirrored window's client area draws right to left across the
// client width.
HDC clientLayout(HDC dc, const Window* w) {
    if (isMirrored(w) && dc) {
        SetLayout(dc, LAYOUT_RTL);
        if (DeviceContext* d = dcOf(dc))
            d->layoutWidth = w->client.right - w->client.left;
    }
    return dc;
}

// Moves the context out of the list, so the caller can present it and destroy it after the lock is
// gone. Returns null when the DC is not in the list, for instance on a second release.
std::unique_ptr<PaintContext> takeBack(HDC dc) {
    OpenContexts& o = openContexts();
    std::lock_guard<std::mutex> guard(o.lock);
    for (auto it = o.list.begin(); it != o.list.end(); ++it)
        if ((*it)->dc() == dc) {
            std::unique_ptr<PaintContext> owned = std::move(*it);
            o.list.erase(it);
            return owned;
        }
    return nullptr;
}

// Copies into each pixel of `target` (buffer coordinates) the pixel (dx, dy)
// before it. Every source pixel is read before any is written, so the
// pieces of an overlapping move see the old pixels.
void movePixels(PixelBuffer& buffer, const BandRegion& target, int dx, int dy) {
    // `target` must already lie inside the buffer. Just the source side is cut to the bounds here;
    // the destination rows are written unchecked. ScrollWindowEx intersects its region with the
    // surface bounds first.
    const RECT bounds = buffer.bounds();
    // The sources are copied aside first, into one buffer kept between
    // calls: scrolling a large window would otherwise map fresh pages at
    // every step.
    static thread_local std::vector<std::uint32_t> scratch;
    // clear() keeps the capacity, which is what makes the buffer worth keeping between calls.
    scratch.clear();
    struct Piece {
        RECT to;
        std::size_t offset;
    };
    std::vector<Piece> pieces;
    for (const RECT& r : target.rects()) {
        // For a move up by 10 (dy = -10), the target (0,0)-(100,70) reads from (0,10)-(100,80).
        // Where the source would fall outside the buffer, the piece shrinks and those target
        // pixels keep their old content.
        const RECT from = intersectRects(offsetRect(r, -dx, -dy), bounds);
        if (isRectEmpty(from))
            continue;
        // The piece remembers its start as an index and not as an iterator, because later inserts
        // may reallocate the scratch buffer.
        pieces.push_back(Piece{offsetRect(from, dx, dy), scratch.size()});
        for (int y = from.top; y < from.bottom; ++y)
            scratch.insert(scratch.end(), buffer.row(y) + from.left, buffer.row(y) + from.right);
    }
    for (const Piece& p : pieces) {
        const std::ptrdiff_t width = p.to.right - p.to.left;
        for (int y = p.to.top; y < p.to.bottom; ++y) {
            auto first = scratch.begin() + static_cast<std::ptrdiff_t>(p.offset) + (y - p.to.top) * width;
            std::copy(first, first + width, buffer.row(y) + p.to.left);
        }
    }
}

// Climbs to the ancestor directly under the desktop. The "InTop" rectangles and the regions built
// from them are measured against this window's surface.
const Window* topOf(const Window* w) {
    while (w->parent && !w->parent->isDesktop)
        w = w->parent;
    return w;
}

// The window's outline in top-level coordinates: its rectangle, cut by its window region if it has
// one. The region is stored relative to the window's own corner, so a copy is shifted and the
// stored one stays as it is.
BandRegion shapeInTop(const Window* x) {
    const RECT r = windowRectInTop(x);
    BandRegion shape(r);
    if (x->windowRegion) {
        BandRegion own = *x->windowRegion;
        own.offset(r.left, r.top);
        shape.intersect(own);
    }
    return shape;
}

// Hands the changed part of the top-level buffer to the backend. Does nothing until both the pixel
// buffer and the native surface exist, so a window can be drawn into before it is first shown.
void present(Window* top, const BandRegion& dirty) {
    WindowSystem& s = sys();
    if (s.backend && top->surfaceMade && top->surface && !dirty.empty())
        s.backend.load()->present(top->handle, *top->surface, dirty);
}

// Sends WM_PAINT straight to the window and then, if asked, to its descendants, parents before
// children. The update region is not cleared here; that is left to BeginPaint or a validation in
// the handler. A window that is not really visible is skipped along with its whole subtree.
void updateNow(HWND h, bool children) {
    Window* w = lookup(h);
    if (!w || !reallyVisible(w))
        return;
    if (!w->update.empty() || w->internalPaint)
        sendTo(h, WM_PAINT, 0, 0);
    // The WM_PAINT handler may have destroyed the window, so the pointer is looked up again before
    // its children are read.
    if (!children || !(w = lookup(h)))
        return;
    // Handles are copied because painting one child can destroy or reorder its siblings, which
    // would invalidate an iteration over the live list. Each handle is checked again on entry to
    // the recursive call.
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND c : kids)
        updateNow(c, true);
}

// Frames and backgrounds that wait are drawn now; the update regions stay
// for WM_PAINT.
void eraseNow(HWND h, bool children) {
    Window* w = lookup(h);
    if (!w || !reallyVisible(w))
        return;
    if (w->frameDirty) {
        // Cleared before sending, so a frame invalidated again inside the handler is not lost.
        // BeginPaint does the same.
        w->frameDirty = false;
        sendTo(h, WM_NCPAINT, 1, 0);
        if (!(w = lookup(h)))
            return;
    }
    if (w->erase && !w->update.empty()) {
        // With the flag gone, a later BeginPaint does not send WM_ERASEBKGND a second time for
        // this region, unless something asks for an erase in between.
        w->erase = false;
        Window* top = topLevelOf(w);
        ensureSurface(top);
        const RECT c = clientRectInTop(w);
        BandRegion clip = visibleRegion(w, true, false);
        BandRegion update = w->update;
        // The update region is kept in client coordinates and the clip in top-level ones. With the
        // client area at (8,30), an update of (0,0)-(50,20) becomes (8,30)-(58,50).
        update.offset(c.left, c.top);
        clip.intersect(update);
        HDC dc = clientLayout(
            keep(std::make_unique<PaintContext>(top->surface.get(), POINT{c.left, c.top}, std::move(clip), h)), w);
        sendTo(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // Releasing the DC is also what presents the erased pixels.
        ReleaseDC(h, dc);
        if (!(w = lookup(h)))
            return;
    }
    if (!children)
        return;
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND c : kids)
        eraseNow(c, true);
}

}  // namespace

// Computes what shows of a window, in top-level coordinates, by starting from its rectangle and
// cutting away: its children if the style asks for it, then at each ancestor the parent's client
// area and the siblings above. The result is empty for null, for the desktop and for windows that
// are not really visible. `forIsland` leaves the window's own children in and cuts siblings out
// regardless of style.
BandRegion visibleRegion(const Window* w, bool clientArea, bool forIsland) {
    if (!w || w->isDesktop || !reallyVisible(w))
        return BandRegion();
    const Window* top = topOf(w);
    BandRegion rgn(clientArea ? clientRectInTop(w) : windowRectInTop(w));
    if (w->windowRegion)
        rgn.intersect(shapeInTop(w));
    if (!forIsland && (w->style & WS_CLIPCHILDREN)) {
        // A child shows only inside this window's client area: one reaching
        // past it (a maximized document window's frame) leaves this
        // window's own frame and edge to this window.
        const RECT client = clientRectInTop(w);
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE) {
                BandRegion shape = shapeInTop(c);
                shape.intersect(client);
                rgn.subtract(shape);
            }
    }
    for (const Window* a = w; a != top; a = a->parent) {
        const Window* p = a->parent;
        rgn.intersect(clientRectInTop(p));
        if (p->windowRegion)
            rgn.intersect(shapeInTop(p));
        // An island is a native window: everything above it must be cut
        // out of it, whatever the clipping styles say.
        if (forIsland || (a->style & WS_CLIPSIBLINGS))
            for (const Window* sib : p->children) {
                // The child list runs from topmost to bottommost, so the siblings before `a` are
                // the ones covering it and the loop can stop there.
                if (sib == a)
                    break;
                if (sib->style & WS_VISIBLE)
                    rgn.subtract(shapeInTop(sib));
            }
    }
    // The loop above ends before looking at the top-level window's own outline, so its rectangle
    // and region are applied last.
    rgn.intersect(shapeInTop(top));
    return rgn;
}

// Creates the two halves of a top-level window's drawing target separately: the pixel buffer on
// first need, the native surface once the window has WS_VISIBLE and a backend exists. Returns true
// just on the call that creates the native surface, not when one is already there.
bool ensureSurface(Window* w) {
    if (!isTopLevel(w))
        return false;
    if (!w->surface)
        w->surface = std::make_unique<PixelBuffer>(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    WindowSystem& s = sys();
    if (!w->surfaceMade && s.backend && (w->style & WS_VISIBLE)) {
        // Set before the calls below because publishSurfaceIcons returns early without it.
        w->surfaceMade = true;
        s.backend.load()->createSurface(w->handle, w->rect);
        publishSurfaceIcons(w);
        return true;
    }
    return false;
}

void publishSurfaceIcons(const Window* w) {
    Backend* b = sys().backend;
    if (!b || !w->surfaceMade)
        return;
    // The window's own icon wins over its class icon, separately for each size.
    const HICON big = w->bigIcon ? w->bigIcon : (w->cls ? w->cls->icon : nullptr);
    const HICON small = w->smallIcon ? w->smallIcon : (w->cls ? w->cls->smallIcon : nullptr);
    std::vector<Backend::IconImage> images;
    for (HICON icon : {big, small}) {
        Backend::IconImage image;
        // When both sizes resolve to the same icon it is sent once: the second pass is skipped if
        // the first already added an image.
        if (icon && (images.empty() || icon != big) && iconPixels(icon, &image.width, &image.height, &image.argb))
            images.push_back(std::move(image));
    }
    b->setSurfaceIcons(w->handle, images);
}

// Brings the native side of each island up to date with the window tree. Geometry, shape and input
// state are each compared with the values last stored in the window, so the backend is called for
// real changes and not on every refresh.
void refreshIslands() {
    WindowSystem& s = sys();
    for (HWND h : s.islands) {
        Window* w = lookup(h);
        if (!w)
            continue;
        const bool visible = reallyVisible(w);
        const RECT rect = windowRectInTop(w);
        BandRegion shape;
        if (visible) {
            shape = visibleRegion(w, false, true);
            // The backend gets the shape relative to the island's own corner, so moving an island
            // without changing what covers it alters its geometry but not its shape. A hidden
            // island has an empty shape.
            shape.offset(-rect.left, -rect.top);
        }
        if (visible != w->islandVisible || rect != w->islandRect) {
            w->islandVisible = visible;
            w->islandRect = rect;
            if (s.backend)
                s.backend.load()->setIslandGeometry(h, rect, visible);
        }
        if (shape != w->islandShape) {
            w->islandShape = shape;
            if (s.backend)
                s.backend.load()->setIslandShape(h, shape);
        }
        bool input = true;
        // An island takes input if neither it nor an ancestor is disabled. The walk follows
        // WS_CHILD links, so it stops at the first window that is not a child and ignores that
        // window's parent.
        for (const Window* a = w; a && !a->isDesktop && input; a = (a->style & WS_CHILD) ? a->parent : nullptr)
            input = (a->style & WS_DISABLED) == 0;
        if (input != w->islandInput) {
            w->islandInput = input;
            if (s.backend)
                s.backend.load()->setIslandInput(h, input);
        }
    }
}

// The one place where redraw flags change a window's pending state; nothing is painted here. The
// region is in unmirrored client coordinates, and null means the whole client area. Must run on
// the thread that owns the window, which RedrawWindow arranges by queueing requests from other
// threads.
void invalidateWindow(Window* w, const BandRegion* clientRgn, UINT flags) {
    if (!w || w->isDesktop)
        return;
    // A layered window given its picture whole is never painted.
    if (topLevelOf(w)->layer.picture && (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)))
        return;
    const RECT box{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    BandRegion area(box);
    if (clientRgn)
        area.intersect(*clientRgn);
    if (flags & RDW_INVALIDATE) {
        w->update.unite(area);
        if ((flags & RDW_ERASE) && !area.empty())
            w->erase = true;
        if (flags & RDW_FRAME)
            w->frameDirty = true;
    }
    if (flags & RDW_INTERNALPAINT)
        w->internalPaint = true;
    // Runs after the invalidation, so if both flags are given the area ends up valid. The pending
    // erase is dropped once nothing is left to paint, even without RDW_NOERASE.
    if (flags & RDW_VALIDATE) {
        w->update.subtract(area);
        if (w->update.empty() || (flags & RDW_NOERASE))
            w->erase = false;
        if (flags & RDW_NOFRAME)
            w->frameDirty = false;
    }
    if (flags & RDW_NOINTERNALPAINT)
        w->internalPaint = false;
    // RDW_ALLCHILDREN wins over the other conditions. With neither child flag given, the window's
    // WS_CLIPCHILDREN decides: a parent that does not draw over its children leaves them alone.
    const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children || area.empty())
        return;
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        BandRegion part = area;
        // Shifts the area into the child's client coordinates. For a child whose client area
        // starts at (10,20), (0,0)-(50,50) becomes (-10,-20)-(40,30), and the recursive call cuts
        // that to the child's own box, giving (0,0)-(40,30).
        part.offset(-c->client.left, -c->client.top);
        // The child's non-client area lies outside its client region; it is
        // repainted with the frame flag.
        UINT childFlags = flags & ~RDW_INTERNALPAINT;
        // Tested against the child's full rectangle, so a change that touches just its border
        // still marks the frame. A child whose client area equals its rectangle has no frame to
        // repaint.
        if ((flags & RDW_INVALIDATE) && area.intersects(c->rect))
            c->frameDirty = c->frameDirty || (c->rect != c->client);
        invalidateWindow(c, &part, childFlags);
    }
}

// The receiving end of RedrawWindow calls made from other threads, run by the thread that owns the
// queue.
void applyRemoteInvalidations(ThreadQueue& q) {
    std::vector<ThreadQueue::RemoteRedraw> pending;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.remoteInvalid.empty())
            return;
        // Swapping the list out keeps the lock short, and requests that arrive during the loop
        // wait for the next call.
        pending.swap(q.remoteInvalid);
    }
    for (auto& r : pending) {
        Window* w = lookup(r.hwnd);
        // The window may have gone since the request was queued, so the handle is resolved now and
        // its queue compared.
        if (w && w->queue.get() == &q) {
            if (r.region)
                *r.region = mirrorRegion(w, *r.region);
            invalidateWindow(w, r.region.get(), r.flags);
        }
    }
}

namespace {

// Whether drawing into the window is discarded by LockWindowUpdate.
bool lockedOut(Window* w) {
    WindowSystem& s = sys();
    Window* locked = lookup(s.lockedWindow);
    if (!locked || !(locked->isDesktop || isDescendant(locked, w)))
        return false;
    // Remembers that output was lost, so LockWindowUpdate knows on unlocking that a repaint is
    // due.
    s.lockDiscarded = true;
    return true;
}

}  // namespace

// Turns the pending update region into a clipped DC. The region, the erase flag and the internal
// paint flag are taken before messages go out, so what a handler invalidates meanwhile collects
// for the next WM_PAINT. Pair it with EndPaint, which presents the pixels and restores the caret.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop || !ps)
        return nullptr;
    HideCaret(hwnd);
    BandRegion update = std::move(w->update);
    w->update = BandRegion();
    w->internalPaint = false;
    const bool erase = w->erase;
    w->erase = false;
    if (w->frameDirty) {
        w->frameDirty = false;
        sendTo(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = lookup(hwnd)))
            return nullptr;
    }
    Window* top = topLevelOf(w);
    ensureSurface(top);
    const RECT clientTop = clientRectInTop(w);
    BandRegion clip = visibleRegion(w, true, false);
    BandRegion updateTop = update;
    updateTop.offset(clientTop.left, clientTop.top);
    clip.intersect(updateTop);
    if (lockedOut(w))
        clip.clear();
    HDC dc = clientLayout(keep(std::make_unique<PaintContext>(top->surface.get(), POINT{clientTop.left, clientTop.top},
                                                              std::move(clip), hwnd)),
                          w);
    ps->hdc = dc;
    // This is the bounding box of the update region in client coordinates, not of the clip, so it
    // can include parts covered by other windows.
    ps->rcPaint = mirrorRect(w, intersectRects(update.box(), RECT{0, 0, w->client.right - w->client.left,
                                                                  w->client.bottom - w->client.top}));
    ps->fErase = FALSE;
    // A handler that returns zero has not erased the background, and fErase then tells the
    // painting code to do it.
    if (erase)
        ps->fErase = sendTo(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    // The release presents the pixels, so it comes before the caret is shown again.
    ReleaseDC(hwnd, ps->hdc);
    ShowCaret(hwnd);
    return TRUE;
}

// Common path of the invalidate and validate calls. A window of the calling thread is changed at
// once; for a window of another thread the request is queued and its owner woken. `region` takes
// precedence over `rect`, and with neither the whole client area is meant.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, const BandRegion* region, UINT flags) {
    // A null handle stands for the calling thread's top-level windows with all their children; the
    // rectangle and region are ignored.
    if (!hwnd) {
        ThreadQueue& q = currentQueue();
        std::vector<HWND> tops;
        for (Window* t : desktopWindow()->children)
            if (t->queue.get() == &q)
                tops.push_back(t->handle);
        for (HWND t : tops)
            RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    std::unique_ptr<BandRegion> area;
    if (region)
        area = std::make_unique<BandRegion>(*region);
    else if (rect)
        area = std::make_unique<BandRegion>(*rect);
    std::shared_ptr<ThreadQueue> owner = queueOf(hwnd);
    if (!owner)
        return FALSE;
    if (owner.get() != &currentQueue()) {
        {
            std::lock_guard<std::mutex> guard(owner->lock);
            ThreadQueue::RemoteRedraw r;
            r.hwnd = hwnd;
            r.region = std::move(area);
            // The immediate flags are dropped, so the caller does not wait for another thread to
            // paint. The region travels unmirrored and is mirrored by the owner in
            // applyRemoteInvalidations.
            r.flags = flags & ~(RDW_UPDATENOW | RDW_ERASENOW);
            owner->remoteInvalid.push_back(std::move(r));
        }
        owner->wake();
        return TRUE;
    }
    Window* w = lookup(hwnd);
    if (area)
        *area = mirrorRegion(w, *area);
    invalidateWindow(w, area.get(), flags);
    const bool children = (flags & RDW_ALLCHILDREN) || !(flags & RDW_NOCHILDREN);
    if (flags & RDW_UPDATENOW)
        updateNow(hwnd, children);
    else if (flags & RDW_ERASENOW)
        eraseNow(hwnd, children);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL InvalidateRgn(HWND hwnd, const BandRegion* region, BOOL erase) {
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
    if (!lookup(hwnd))
        return FALSE;
    updateNow(hwnd, true);
    return TRUE;
}

// Reports the bounding box in the caller's mirrored coordinates and leaves the update region
// untouched. The return value says whether anything is pending, so `rect` may be null.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = mirrorRect(w, w->update.box());
    return w->update.empty() ? FALSE : TRUE;
}

bool getUpdateRegion(HWND hwnd, BandRegion* out) {
    Window* w = lookup(hwnd);
    if (!w || !out)
        return false;
    *out = mirrorRegion(w, w->update);
    return true;
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_CACHE); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE); }

// Builds a DC for the desktop, a whole window or a client area. Its origin is the corner of that
// area and its clip is what shows of it, narrowed by the flags. A null handle means the desktop.
// The result must go back through ReleaseDC, which presents the drawing.
HDC GetDCEx(HWND hwnd, const BandRegion* region, DWORD flags) {
    WindowSystem& s = sys();
    Window* desktop = desktopWindow();
    Window* w = hwnd ? lookup(hwnd) : desktop;
    if (!w)
        return nullptr;
    if (w->isDesktop) {
        // Desktop drawing is bracketed by the backend: ReleaseDC recognises the desktop's handle
        // in the context and calls endDesktopDrawing.
        PixelBuffer* screen = s.backend ? s.backend.load()->beginDesktopDrawing() : nullptr;
        if (!screen)
            return nullptr;
        BandRegion clip(screen->bounds());
        if (region && (flags & DCX_INTERSECTRGN))
            clip.intersect(*region);
        if (region && (flags & DCX_EXCLUDERGN))
            clip.subtract(*region);
        return keep(std::make_unique<PaintContext>(screen, POINT{0, 0}, std::move(clip), desktop->handle));
    }
    Window* top = topLevelOf(w);
    ensureSurface(top);
    const bool whole = (flags & DCX_WINDOW) != 0;
    const RECT area = whole ? windowRectInTop(w) : clientRectInTop(w);
    BandRegion clip = visibleRegion(w, !whole, false);
    if (flags & DCX_CLIPCHILDREN)
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE)
                clip.subtract(windowRectInTop(c));
    if (region) {
        // A region for a whole-window DC is taken as given, while one for a client area is
        // mirrored, matching the right-to-left layout that clientLayout sets on client DCs alone.
        BandRegion r = whole ? *region : mirrorRegion(w, *region);
        r.offset(area.left, area.top);
        if (flags & DCX_INTERSECTRGN)
            clip.intersect(r);
        if (flags & DCX_EXCLUDERGN)
            clip.subtract(r);
    }
    if (!(flags & DCX_LOCKWINDOWUPDATE) && lockedOut(w))
        clip.clear();
    HDC dc = keep(
        std::make_unique<PaintContext>(top->surface.get(), POINT{area.left, area.top}, std::move(clip), w->handle));
    return whole ? dc : clientLayout(dc, w);
}

// One window can hold the lock at a time. Locking fails while the current holder still exists, but
// a destroyed holder does not block a new one. A null handle unlocks, and repaints the locked
// window and its children if lockedOut() saw drawing discarded meanwhile.
BOOL LockWindowUpdate(HWND hwnd) {
    WindowSystem& s = sys();
    if (hwnd) {
        if (lookup(s.lockedWindow) || !lookup(hwnd))
            return FALSE;
        s.lockedWindow = hwnd;
        s.lockDiscarded = false;
        return TRUE;
    }
    Window* locked = lookup(s.lockedWindow);
    s.lockedWindow = nullptr;
    if (locked && s.lockDiscarded) {
        if (locked->isDesktop)
            RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        else
            invalidateWindow(locked, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    s.lockDiscarded = false;
    return TRUE;
}

// The window comes from the context, not from the argument. The whole clip is presented, whether
// or not every part was drawn on. Returns 0 for a DC that is not open; a DC whose window has been
// destroyed is still freed.
int ReleaseDC(HWND, HDC dc) {
    std::unique_ptr<PaintContext> owned = takeBack(dc);
    if (!owned)
        return 0;
    Window* w = lookup(owned->window());
    if (w && w->isDesktop) {
        if (sys().backend)
            sys().backend.load()->endDesktopDrawing(owned->clip());
    } else if (w) {
        present(topLevelOf(w), owned->clip());
    }
    return 1;
}

// Scrolls in three parts: visible pixels are copied inside the top-level buffer, the pending
// update region moves with them, and what could not be filled is reported and, on request,
// invalidated. Rectangles come in and go out in the caller's mirrored coordinates; in between
// everything is unmirrored.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, BandRegion* update,
                   RECT* updateRect, UINT flags) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return ERROR;
    // A move past the whole client area uncovers all of it; larger ones
    // change nothing more.
    dx = std::clamp(dx, -65536, 65536);
    dy = std::clamp(dy, -65536, 65536);
    // A mirrored window scrolls the other way in the core's coordinates.
    if (isMirrored(w))
        dx = -dx;
    const RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    const RECT area = scroll ? intersectRects(mirrorRect(w, *scroll), client) : client;
    const RECT limit = clip ? intersectRects(mirrorRect(w, *clip), client) : client;
    HideCaret(hwnd);

    // Pixels: what shows of the area moves to where it lands inside the
    // limit and inside what shows.
    Window* top = topLevelOf(w);
    ensureSurface(top);
    const RECT c = clientRectInTop(w);
    // Pixels covered by other windows belong to those windows in the shared buffer, so both the
    // source and the landing place are limited to what shows.
    BandRegion visible = visibleRegion(w, true, false);
    visible.offset(-c.left, -c.top);
    BandRegion source(area);
    source.intersect(visible);
    BandRegion moved = source;
    moved.offset(dx, dy);
    moved.intersect(limit);
    moved.intersect(visible);
    if (!moved.empty() && !lockedOut(w)) {
        BandRegion clipTop = moved;
        clipTop.offset(c.left, c.top);
        clipTop.intersect(top->surface->bounds());
        movePixels(*top->surface, clipTop, dx, dy);
        present(top, clipTop);
    }

    // The pending update region inside the area moves along.
    BandRegion pendingInside = w->update;
    pendingInside.intersect(area);
    if (!pendingInside.empty()) {
        // The old place must be removed before the shifted region is added, or the overlap of the
        // two would be lost.
        w->update.subtract(area);
        pendingInside.offset(dx, dy);
        pendingInside.intersect(limit);
        w->update.unite(pendingInside);
    }

    // Holds every spot of the area that received no pixels, including those whose source was
    // hidden. In a fully visible 100 by 80 client scrolled by dy = -10, `moved` is (0,0)-(100,70),
    // leaving (0,70)-(100,80): one rectangle, so SIMPLEREGION.
    BandRegion uncovered(area);
    uncovered.intersect(limit);
    uncovered.subtract(moved);
    if (flags & SW_INVALIDATE)
        invalidateWindow(w, &uncovered, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0u) | RDW_ALLCHILDREN);
    if (flags & SW_SCROLLCHILDREN) {
        std::vector<HWND> kids;
        // With a scroll rectangle, just the children touching it move along. Handles are collected
        // first because repositioning can change the child list.
        for (Window* k : w->children)
            if (!scroll || !isRectEmpty(intersectRects(k->rect, area)))
                kids.push_back(k->handle);
        for (HWND k : kids)
            if (Window* kid = lookup(k))
                // Children keep no pixels of their own: each repaints where
                // it lands, and what it uncovers is repainted too.
                setWindowPosition(k, nullptr, kid->rect.left + dx, kid->rect.top + dy, 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowCaret(hwnd);
    if (update)
        *update = mirrorRegion(w, uncovered);
    if (updateRect)
        *updateRect = mirrorRect(w, uncovered.box());
    const std::size_t bands = uncovered.rects().size();
    return bands == 0 ? NULLREGION : bands == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    // Children move just when the whole client area scrolls; with a scroll rectangle they stay in
    // place.
    const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR ? TRUE : FALSE;
}

bool getVisibleRegion(HWND hwnd, BandRegion* out) {
    Window* w = lookup(hwnd);
    if (!w || !out)
        return false;
    *out = visibleRegion(w, true, false);
    const RECT c = clientRectInTop(w);
    out->offset(-c.left, -c.top);
    return true;
}

// Gives the shape stored by the last refreshIslands call, without computing it anew.
bool getIslandShape(HWND hwnd, BandRegion* out) {
    Window* w = lookup(hwnd);
    if (!w || !w->island || !out)
        return false;
    *out = w->islandShape;
    return true;
}

// The buffer stays owned by the top-level window, and the result is null until ensureSurface has
// created it.
const PixelBuffer* topLevelSurface(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    return topLevelOf(w)->surface.get();
}

}  // namespace win
