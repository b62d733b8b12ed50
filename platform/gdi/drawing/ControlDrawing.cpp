/*
 * Paints the standard look of controls straight onto a device context: bevelled edges, button
 * faces, check and radio marks, scroll and caption glyphs, items in special states, and the focus
 * frame. Small helpers reduce shapes to one-pixel-wide rectangles or single points in logical
 * coordinates and convert them to device space as they draw. DrawFrameControl builds on DrawEdge,
 * directly for check boxes and through buttonFace for push buttons, scroll buttons and caption
 * buttons. DrawState first renders its item into a temporary memory DC, turns that into a map of
 * ink pixels, and then either colours the map or draws the item itself. DrawFocusRect bypasses
 * patterns and flips surface pixels in place.
 */
#include "platform/gdi/drawing/ControlDrawing.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Bitmap.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace win {

namespace {

// Emptiness is judged on the logical rectangle, before conversion, so an inverted rectangle draws
// nothing.
void fill(DeviceContext& dc, const RECT& logical, COLORREF c) {
    if (logical.right <= logical.left || logical.bottom <= logical.top)
        return;
    dc.fillRect(dc.toDevice(logical), dc.solidPattern(c), 0xF0);
}

void pixel(DeviceContext& dc, int x, int y, COLORREF c) {
    const POINT p = dc.toDevice(x, y);
    dc.plot(p.x, p.y, dc.solidPattern(c), 0xF0);
}

// One layer of an edge: top and left in `tl`, then bottom and right in
// `br` (so the top-right and bottom-left corners take `br`).
void edgeLayer(DeviceContext& dc, const RECT& r, UINT sides, COLORREF tl, COLORREF br) {
    if (sides & BF_TOP)
        fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
    if (sides & BF_LEFT)
        fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
    if (sides & BF_BOTTOM)
        fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
    if (sides & BF_RIGHT)
        fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

// Shrinks the rectangle by one pixel on the sides that were drawn and leaves the others alone.
// With only BF_BOTTOM set, the next layer and the middle still reach the full left, top and right
// limits.
void inset(RECT& r, UINT sides) {
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_BOTTOM)
        --r.bottom;
    if (sides & BF_RIGHT)
        --r.right;
}

// A filled triangle pointing in a direction (0 up, 1 down, 2 left, 3
// right), centred in the rectangle; rows 1, 3, 5, ... pixels long.
void arrow(DeviceContext& dc, const RECT& r, int direction, COLORREF c) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int size = std::min(w, h);
    // A quarter of the smaller side, but at least one row: a 13-pixel square gives (13 + 1) / 4 =
    // 3 rows, of 1, 3 and 5 pixels.
    const int n = std::max(1, (size + 1) / 4);  // rows of the triangle
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    // Row k from the tip is 2k + 1 pixels long.
    for (int k = 0; k < n; ++k) {
        // Each case places the tip (k = 0) at the end it points to and grows the rows away from
        // it. Opposite directions cover the same band: with n = 3, both up and down use the rows
        // cy - 1 to cy + 1.
        switch (direction) {
        case 0: fill(dc, RECT{cx - k, cy - n / 2 + k, cx + k + 1, cy - n / 2 + k + 1}, c); break;
        case 1: fill(dc, RECT{cx - k, cy + (n - 1) / 2 - k, cx + k + 1, cy + (n - 1) / 2 - k + 1}, c); break;
        case 2: fill(dc, RECT{cx - n / 2 + k, cy - k, cx - n / 2 + k + 1, cy + k + 1}, c); break;
        default: fill(dc, RECT{cx + (n - 1) / 2 - k, cy - k, cx + (n - 1) / 2 - k + 1, cy + k + 1}, c); break;
        }
    }
}

// A check mark 7 pixels wide and 3 high per column, centred at (cx, cy).
void checkMark(DeviceContext& dc, int cx, int cy, COLORREF c) {
    // Offset of each column's top from cy - 3. The largest value, 4 in the third column, is the
    // low corner of the tick; the strokes rise to both sides, so the mark spans the rows cy - 3 to
    // cy + 3.
    static const int tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        fill(dc, RECT{cx - 3 + i, cy - 3 + tops[i], cx - 2 + i, cy + tops[i]}, c);
}

// Pixels of a disc of diameter d with top-left (x, y): calls f(px, py, edge)
// where `edge` tells the outermost ring.
template <class F>
void disc(int x, int y, int d, F&& f) {
    // The centre lies between pixels for an even diameter. For d = 12 the limit is 36 - 0.25 =
    // 35.75 around (5.5, 5.5): pixel (0, 4) gives 32.5 and is in, (0, 3) gives 36.5 and is out.
    // The 0.25 still admits the single pixel of d = 1, where both sides are 0. A diameter of zero
    // or less calls nothing.
    const double r = d / 2.0, c = (d - 1) / 2.0;
    auto inside = [&](int px, int py) {
        const double dx = px - c, dy = py - c;
        return dx * dx + dy * dy <= r * r - 0.25;
    };
    for (int py = 0; py < d; ++py)
        for (int px = 0; px < d; ++px)
            if (inside(px, py)) {
                // A pixel belongs to the ring when at least one of its four direct neighbours
                // falls outside; diagonal neighbours do not count.
                const bool edge =
                    !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
                // The fourth argument is true above the diagonal from bottom-left to top-right,
                // which lets a caller light the two halves of the ring differently. Coordinates
                // are passed with (x, y) already added.
                f(x + px, y + py, edge, px + py < d - 1);
            }
}

void captionGlyph(DeviceContext& dc, const RECT& r, UINT kind, COLORREF c) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The glyph square keeps about 3 pixels of margin on each side and does not go below 4 pixels,
    // even when the rectangle is smaller than that.
    const int s = std::max(4, std::min(w, h) - 6);
    const int x = r.left + (w - s) / 2, y = r.top + (h - s) / 2;
    switch (kind) {
    case DFCS_CAPTIONCLOSE:
        // Two strokes, each 2 pixels wide, run down together and mirror each other; row i moves
        // one right and the other left by i.
        for (int i = 0; i < s; ++i) {
            fill(dc, RECT{x + i, y + i, x + i + 2, y + i + 1}, c);
            fill(dc, RECT{x + s - 2 - i, y + i, x + s - i, y + i + 1}, c);
        }
        break;
    case DFCS_CAPTIONMIN: fill(dc, RECT{x + 1, y + s - 2, x + s - 2, y + s}, c); break;
    case DFCS_CAPTIONMAX:
        fill(dc, RECT{x, y, x + s, y + 2}, c);
        fill(dc, RECT{x, y + s - 1, x + s, y + s}, c);
        fill(dc, RECT{x, y, x + 1, y + s}, c);
        fill(dc, RECT{x + s - 1, y, x + s, y + s}, c);
        break;
    case DFCS_CAPTIONRESTORE: {
        // Each window outline is two thirds of the glyph: with s = 9 they are 6 pixels square, the
        // rear one offset 3 right and the front one 3 down.
        const int b = s * 2 / 3;
        auto box = [&](int bx, int by) {
            fill(dc, RECT{bx, by, bx + b, by + 2}, c);
            fill(dc, RECT{bx, by + b - 1, bx + b, by + b}, c);
            fill(dc, RECT{bx, by, bx + 1, by + b}, c);
            fill(dc, RECT{bx + b - 1, by, bx + b, by + b}, c);
        };
        box(x + s - b, y);
        // The front window's area is cleared to the face colour between the two outlines,
        // otherwise the rear outline would show through it. The order of the three steps matters.
        fill(dc, RECT{x, y + s - b, x + b, y + s}, GetSysColor(COLOR_BTNFACE));
        box(x, y + s - b);
        break;
    }
    // Kinds without a case of their own also end up here.
    default: {  // help: a question mark of the glyph set
        fill(dc, RECT{x + s / 4, y, x + s * 3 / 4, y + 2}, c);
        fill(dc, RECT{x + s * 3 / 4 - 2, y, x + s * 3 / 4, y + s / 2}, c);
        fill(dc, RECT{x + s / 2 - 1, y + s / 2 - 1, x + s * 3 / 4, y + s / 2 + 1}, c);
        fill(dc, RECT{x + s / 2 - 1, y + s / 2, x + s / 2 + 1, y + s * 3 / 4}, c);
        fill(dc, RECT{x + s / 2 - 1, y + s - 2, x + s / 2 + 1, y + s}, c);
    }
    }
}

// Draws the edge and the face, and changes the caller's rectangle only when DFCS_ADJUSTRECT is
// set. The DC is used without a null test, so callers must have checked the handle first.
void buttonFace(HDC hdc, RECT& r, UINT state) {
    const bool down = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
    UINT flags = BF_RECT | BF_MIDDLE | (down ? 0 : BF_SOFT);
    if (state & DFCS_FLAT)
        flags |= BF_FLAT;
    if (state & DFCS_MONO)
        flags |= BF_MONO;
    // BF_ADJUST is passed regardless of the state so that `inner` becomes the area inside the
    // edge; the halftone below must not cover the edge.
    RECT inner = r;
    DrawEdge(hdc, &inner, down ? EDGE_SUNKEN : EDGE_RAISED, flags | BF_ADJUST);
    // A button that is both checked and pushed keeps the plain face, so pressing a checked button
    // is visible.
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) {
        // A checked button shows the halftone of face and highlight.
        DeviceContext* dc = dcOf(hdc);
        Pattern p;
        p.solid = false;
        p.width = p.height = 2;
        const std::uint32_t face = dc->colorPixel(GetSysColor(COLOR_BTNFACE)),
                            light = dc->colorPixel(GetSysColor(COLOR_BTNHIGHLIGHT));
        // The 2 by 2 tile is row by row light, face / face, light, a checkerboard. It is anchored
        // at the DC's brush origin, so it lines up with other patterns that use that origin.
        p.pixels = {light, face, face, light};
        p.originX = dc->state.brushOrg.x;
        p.originY = dc->state.brushOrg.y;
        dc->fillRect(dc->toDevice(inner), p, 0xF0);
    }
    if (state & DFCS_ADJUSTRECT)
        r = inner;
}

}  // namespace

// Draws up to two one-pixel layers from the outside in, moving the working rectangle inwards after
// each. The caller's rectangle is written only with BF_ADJUST, and then holds the area left inside
// the layers that were drawn.
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = DeviceContext::clamped(*rect);
    const bool soft = (flags & BF_SOFT) != 0;
    const UINT sides = flags & BF_RECT;
    for (int layer = 0; layer < 2; ++layer) {
        // The inner bits are shifted down so both layers use the same test: 1 is raised, 2 is
        // sunken. EDGE_ETCHED is 0x2 | 0x4, giving 2 for the outer layer and 4 >> 2 = 1 for the
        // inner one.
        const UINT bits = layer == 0 ? (edge & BDR_OUTER) : ((edge & BDR_INNER) >> 2);
        // A layer without bits is skipped before the inset, so a single-layer edge takes up one
        // pixel per side, not two.
        if (!bits)
            continue;
        const bool raised = (bits & 1) != 0;
        COLORREF tl, br;
        // BF_MONO wins over BF_FLAT, and both ignore raised and sunken: the whole layer gets one
        // colour.
        if (flags & BF_MONO) {
            tl = br = GetSysColor(layer == 0 ? COLOR_WINDOWFRAME : COLOR_WINDOW);
        } else if (flags & BF_FLAT) {
            tl = br = GetSysColor(layer == 0 ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        } else if (layer == 0) {
            // BF_SOFT exchanges the top-left tones of the two layers: a raised edge swaps
            // 3DHILIGHT with 3DLIGHT, a sunken one 3DDKSHADOW with 3DSHADOW. The bottom-right
            // colours do not depend on it.
            tl = GetSysColor(raised ? (soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT)
                                    : (soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW));
            br = GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_3DHILIGHT);
        } else {
            tl = GetSysColor(raised ? (soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT)
                                    : (soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW));
            br = GetSysColor(raised ? COLOR_3DSHADOW : COLOR_3DLIGHT);
        }
        edgeLayer(*dc, r, sides, tl, br);
        inset(r, sides);
    }
    // The middle is filled after the insets, so it covers just what the layers left and never
    // paints over them.
    if (flags & BF_MIDDLE)
        fill(*dc, r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Chooses the drawing by `type`, with the low byte of `state` as the kind and the higher bits as
// modifiers. An unknown type returns FALSE without drawing.
BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    *rect = DeviceContext::clamped(*rect);
    RECT r = *rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The size limit bounds the per-pixel loops below. The caller's rectangle has already been
    // clamped when this refuses.
    if (w > 4096 || h > 4096)
        return FALSE;
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    switch (type) {
    case DFC_BUTTON: {
        const UINT kind = state & 0xff;
        // Button kinds are tested as bits, push first and then radio; DFCS_BUTTONCHECK is 0 and
        // cannot be tested, so the check box is what remains.
        if (kind & DFCS_BUTTONPUSH) {
            // The caller's own rectangle is passed here, so DFCS_ADJUSTRECT reports the push
            // button's interior back.
            buttonFace(hdc, *rect, state);
            return TRUE;
        }
        if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            const int d = std::min({w, h, 12});
            const int x = r.left + (w - d) / 2, y = r.top + (h - d) / 2;
            // The mask is a black disc on white that ignores the checked, pushed and inactive
            // states.
            if (kind & DFCS_BUTTONRADIOMASK) {
                fill(*dc, r, RGB(255, 255, 255));
                disc(x, y, d, [&](int px, int py, bool, bool) { pixel(*dc, px, py, RGB(0, 0, 0)); });
                return TRUE;
            }
            const COLORREF inside = GetSysColor((inactive || (state & DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
            // The ring is dark at the upper left and light at the lower right, which makes the
            // button look sunken.
            disc(x, y, d, [&](int px, int py, bool edge, bool upperLeft) {
                pixel(*dc, px, py, edge ? GetSysColor(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT) : inside);
            });
            if (state & DFCS_CHECKED) {
                // The dot is a third of the diameter, at least 2 pixels: d = 12 gives a 4-pixel
                // dot starting 4 pixels in.
                const int dd = std::max(2, d / 3);
                disc(x + (d - dd) / 2, y + (d - dd) / 2, dd, [&](int px, int py, bool, bool) {
                    pixel(*dc, px, py, GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
                });
            }
            return TRUE;
        }
        // Check box (and three-state box): a sunken square with a mark.
        const int s = std::min({w, h, 13});
        RECT box{r.left + (w - s) / 2, r.top + (h - s) / 2, r.left + (w - s) / 2 + s, r.top + (h - s) / 2 + s};
        // BF_ADJUST leaves `box` as the interior for the fill and the mark. A 13-pixel box loses 2
        // pixels per side and becomes 9 wide, so the 7-pixel mark keeps one free pixel on each
        // side.
        UINT flags = BF_RECT | BF_ADJUST;
        if (state & DFCS_FLAT)
            flags |= BF_FLAT;
        if (state & DFCS_MONO)
            flags |= BF_MONO;
        DrawEdge(hdc, &box, EDGE_SUNKEN, flags);
        fill(*dc, box, GetSysColor((inactive || (state & DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
        if (state & DFCS_CHECKED) {
            // A checked three-state box takes the same grey mark as an inactive one.
            const COLORREF c =
                GetSysColor((inactive || (kind & DFCS_BUTTON3STATE)) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
            checkMark(*dc, (box.left + box.right) / 2, (box.top + box.bottom) / 2, c);
        }
        return TRUE;
    }
    case DFC_SCROLL:
    case DFC_CAPTION: {
        const UINT kind = state & 0xff;
        if (type == DFC_SCROLL && kind == DFCS_SCROLLSIZEGRIP) {
            fill(*dc, r, GetSysColor(COLOR_BTNFACE));
            const int n = std::min(w, h);
            // Diagonal ridges repeat every 4 pixels from the bottom-right corner: one highlight
            // line, two shadow lines, then a gap of face colour. A 13-pixel grip has three, at k =
            // 0, 4 and 8.
            for (int k = 0; k + 3 < n; k += 4)
                for (int i = 0; i <= k + 2 && i < n; ++i) {
                    pixel(*dc, r.right - 1 - (k + 2) + i, r.bottom - 1 - i, GetSysColor(COLOR_BTNHIGHLIGHT));
                    pixel(*dc, r.right - 1 - (k + 1) + i, r.bottom - 1 - i, GetSysColor(COLOR_BTNSHADOW));
                    pixel(*dc, r.right - 1 - k + i, r.bottom - 1 - i, GetSysColor(COLOR_BTNSHADOW));
                }
            return TRUE;
        }
        RECT face = r;
        // DFCS_ADJUSTRECT is forced so `face` shrinks to the interior the glyph is centred in. It
        // is a local copy, so the caller's rectangle does not shrink.
        UINT faceState = state | DFCS_ADJUSTRECT;
        if (state & DFCS_PUSHED)
            faceState |= DFCS_FLAT;
        // DFCS_CHECKED is removed, because buttonFace would otherwise draw the button sunken with
        // a halftone face.
        buttonFace(hdc, face, faceState & ~DFCS_CHECKED);
        // The glyph of a pushed button moves one pixel right and down with the face.
        if (state & DFCS_PUSHED) {
            ++face.left;
            ++face.top;
            ++face.right;
            ++face.bottom;
        }
        auto glyph = [&](const RECT& at, COLORREF c) {
            if (type == DFC_CAPTION) {
                captionGlyph(*dc, at, kind, c);
                return;
            }
            // The low two bits of the scroll kinds match the direction numbers of arrow: 0 up, 1
            // down, 2 left, 3 right.
            const int dir = kind == DFCS_SCROLLCOMBOBOX ? 1 : int(kind & 3);
            arrow(*dc, at, dir, c);
        };
        // The highlight copy goes first, one pixel right and down, and the shadow copy over it. In
        // the reverse order the highlight would cut into the glyph.
        if (inactive) {
            glyph(RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
            glyph(face, GetSysColor(COLOR_BTNSHADOW));
        } else {
            glyph(face, text);
        }
        return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
        // Menu glyphs are masks: black on white.
        fill(*dc, r, RGB(255, 255, 255));
        const UINT kind = state & 0xff;
        const COLORREF black = RGB(0, 0, 0);
        if (kind == DFCS_MENUCHECK)
            checkMark(*dc, r.left + w / 2, r.top + h / 2, black);
        else if (kind == DFCS_MENUBULLET) {
            const int d = std::max(2, std::min(w, h) / 3);
            disc(r.left + (w - d) / 2, r.top + (h - d) / 2, d,
                 [&](int px, int py, bool, bool) { pixel(*dc, px, py, black); });
        } else {
            // DFCS_MENUARROWRIGHT gives the arrow that points left (direction 2); the remaining
            // kinds get the one that points right.
            arrow(*dc, r, kind == DFCS_MENUARROWRIGHT ? 2 : 3, black);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// Checks the item, settles its size, renders it black on white into a buffer, derives the ink map,
// then paints. The checks on the item and size come before the DC and bitmap are created, so those
// early returns have nothing to release.
BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC output, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
               UINT flags) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const UINT kind = flags & 0x000F;
    HandleTable& table = HandleTable::instance();
    const char* text = reinterpret_cast<const char*>(data);
    // A non-zero `wdata` is taken as the length as it stands; the text is measured up to its zero
    // byte only when `wdata` is 0.
    const int textLength =
        kind == DST_TEXT || kind == DST_PREFIXTEXT ? (wdata ? int(wdata) : int(text ? std::strlen(text) : 0)) : 0;
    Bitmap* bitmap = kind == DST_BITMAP ? table.as<Bitmap>(reinterpret_cast<void*>(data), OBJ_BITMAP) : nullptr;
    HICON icon = kind == DST_ICON ? reinterpret_cast<HICON>(data) : nullptr;
    if ((kind == DST_TEXT || kind == DST_PREFIXTEXT) && !text)
        return FALSE;
    if (kind == DST_BITMAP && !bitmap)
        return FALSE;
    if (kind == DST_COMPLEX && !output)
        return FALSE;
    // Only a dimension given as 0 is replaced: text measuring 40 by 13 with cx = 0 and cy = 20
    // becomes 40 by 20. A complex image has no size of its own, so its zero remains and is refused
    // below.
    if (cx == 0 || cy == 0) {
        SIZE size;
        if (kind == DST_TEXT || kind == DST_PREFIXTEXT) {
            RECT calc{0, 0, 0, 0};
            DrawText(hdc, text, textLength, &calc, DT_CALCRECT | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0));
            size = SIZE{calc.right, calc.bottom};
        } else if (kind == DST_BITMAP) {
            size = SIZE{bitmap->width, bitmap->height};
        } else if (kind == DST_ICON) {
            if (!GetIconSize(icon, &size))
                return FALSE;
        } else {
            size = SIZE{};
        }
        if (cx == 0)
            cx = size.cx;
        if (cy == 0)
            cy = size.cy;
    }
    if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384)
        return FALSE;
    const UINT textFormat = DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0) |
                            ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0);

    // The item drawn black on white into a buffer of its size.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP buffer = CreateBitmap(cx, cy, 1, 32, nullptr);
    // Either creation may fail alone, so whichever succeeded is released before returning.
    if (!mem || !buffer) {
        if (mem)
            DeleteDC(mem);
        if (buffer)
            DeleteObject(buffer);
        return FALSE;
    }
    HGDIOBJ oldBitmap = SelectObject(mem, buffer);
    DeviceContext* m = dcOf(mem);
    // White stands for "no ink", so the buffer must be white before anything is drawn into it.
    m->fillRect(RECT{0, 0, cx, cy}, m->solidPattern(RGB(255, 255, 255)), 0xF0);
    switch (kind) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        // The memory DC starts with its own font; the target's font is borrowed so the glyphs
        // match the measured size, and put back before the DC is deleted.
        HGDIOBJ oldFont = SelectObject(mem, dc->state.font);
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, RGB(0, 0, 0));
        RECT at{0, 0, cx, cy};
        DrawText(mem, text, textLength, &at, textFormat);
        SelectObject(mem, oldFont);
        break;
    }
    case DST_BITMAP: {
        const Surface s = bitmap->surface();
        // Bitmaps are not scaled: a larger box leaves the rest of the buffer white, a smaller one
        // cuts the bitmap off.
        for (int yy = 0; yy < std::min(cy, bitmap->height); ++yy)
            for (int xx = 0; xx < std::min(cx, bitmap->width); ++xx)
                m->surface.at(xx, yy) = s.at(xx, yy) & raster::rgbMask;
        break;
    }
    case DST_ICON: DrawIconEx(mem, 0, 0, icon, cx, cy, 0, nullptr, DI_MASK); break;
    // The procedure's result is not looked at; whatever it left in the buffer is used.
    default: output(mem, data, wdata, cx, cy); break;
    }
    std::vector<std::uint8_t> ink(std::size_t(cx) * std::size_t(cy));
    for (int yy = 0; yy < cy; ++yy)
        for (int xx = 0; xx < cx; ++xx) {
            // Text is first reduced to two levels by monoOf, while for the other kinds any colour
            // but pure white counts as ink. Masking drops the bits outside the colour before the
            // comparison.
            const std::uint32_t v = m->surface.at(xx, yy) & raster::rgbMask;
            const bool on = (kind == DST_TEXT || kind == DST_PREFIXTEXT) ? raster::monoOf(raster::colorOf(v)) == 0
                                                                         : v != raster::rgbMask;
            ink[std::size_t(yy) * std::size_t(cx) + std::size_t(xx)] = on ? 1 : 0;
        }
    // The box is mirrored in a mirrored DC; what it shows reads as it is.
    const RECT box = dc->toDevice(RECT{x, y, DeviceContext::clampCoordinate(std::int64_t(x) + cx),
                                       DeviceContext::clampCoordinate(std::int64_t(y) + cy)});
    const POINT origin{box.left, box.top};
    // Plots the ink in device pixels from the box's top-left corner, shifted by (dx, dy).
    // Dithering keeps pixels with an even device x + y, so its checkerboard does not move with the
    // item.
    auto paintInk = [&](int dx, int dy, const Pattern& p, bool dither) {
        for (int yy = 0; yy < cy; ++yy)
            for (int xx = 0; xx < cx; ++xx) {
                if (!ink[std::size_t(yy) * std::size_t(cx) + std::size_t(xx)])
                    continue;
                const int px = origin.x + xx + dx, py = origin.y + yy + dy;
                if (dither && ((px + py) & 1))
                    continue;
                dc->plot(px, py, p, 0xF0);
            }
    };
    // DSS_MONO takes precedence over DSS_DISABLED, and DSS_UNION has an effect only when neither
    // is set.
    if (flags & DSS_MONO) {
        Brush* b = table.as<Brush>(brush, OBJ_BRUSH);
        paintInk(0, 0, b ? dc->brushPattern(b) : dc->solidPattern(dc->state.textColor), false);
    } else if (flags & DSS_DISABLED) {
        // The highlight is offset and painted first, so the shadow copy stays whole and the
        // highlight shows only along its lower right.
        paintInk(1, 1, dc->solidPattern(GetSysColor(COLOR_3DHILIGHT)), false);
        paintInk(0, 0, dc->solidPattern(GetSysColor(COLOR_3DSHADOW)), false);
    } else {
        // The item itself, drawn straight into the target.
        switch (kind) {
        case DST_TEXT:
        case DST_PREFIXTEXT: {
            // The item must not paint a background box; the caller's background mode is restored
            // afterwards.
            const int mode = SetBkMode(hdc, TRANSPARENT);
            RECT at{x, y, x + cx, y + cy};
            DrawText(hdc, text, textLength, &at, textFormat);
            SetBkMode(hdc, mode);
            break;
        }
        case DST_BITMAP: {
            const Surface s = bitmap->surface();
            for (int yy = 0; yy < std::min(cy, bitmap->height); ++yy)
                dc->spans(origin.y + yy, origin.x, origin.x + std::min(cx, bitmap->width),
                          [&](std::uint32_t* row, int a, int b, int) {
                              // The source column is worked out from px itself rather than from
                              // the start of the run, so a run that begins part-way along the row
                              // still reads the right pixels.
                              for (int px = a; px < b; ++px)
                                  row[px] = s.at(px - origin.x, yy);
                          });
            break;
        }
        case DST_ICON: DrawIconEx(hdc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL); break;
        default: {
            // A complex image is drawn by its procedure into the buffer,
            // whose non-white pixels are copied.
            for (int yy = 0; yy < cy; ++yy)
                for (int xx = 0; xx < cx; ++xx)
                    if (ink[std::size_t(yy) * std::size_t(cx) + std::size_t(xx)]) {
                        Pattern p;
                        p.color = m->surface.at(xx, yy) & raster::rgbMask;
                        dc->plot(origin.x + xx, origin.y + yy, p, 0xF0);
                    }
        }
        }
        // The tint comes after the item and covers about half of its ink, leaving the item visible
        // between the dots.
        if (flags & DSS_UNION)
            paintInk(0, 0, dc->solidPattern(GetSysColor(COLOR_HIGHLIGHT)), true);
    }
    // The buffer has to be deselected before it is deleted, since GDI does not delete a bitmap
    // that is selected into a DC.
    SelectObject(mem, oldBitmap);
    DeleteObject(buffer);
    DeleteDC(mem);
    return TRUE;
}

// Walks the frame in device pixels, so the dots stay one pixel in size. An empty rectangle counts
// as success and draws nothing.
BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    const RECT r = dc->toDevice(*rect);
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    auto flip = [&](int x, int y) {
        // Pixels the DC does not show are skipped before the surface is touched. The visibility
        // test takes device coordinates; the surface is addressed with its origin added.
        if (((x + y) & 1) || !dc->visible(x, y))
            return;
        std::uint32_t& d = dc->surface.at(x + dc->surfaceOrigin.x, y + dc->surfaceOrigin.y);
        // Exclusive-or with the colour mask inverts the colour bits and leaves the other bits as
        // they were.
        d ^= raster::rgbMask;
    };
    for (int x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // Each pixel may be flipped only once, or it would return to its old colour. In a
        // rectangle one pixel high the bottom row is the top row, so it is skipped.
        if (r.bottom - 1 > r.top)
            flip(x, r.bottom - 1);
    }
    // The sides leave out the first and last rows, whose corners are already flipped; the test on
    // the right column does the same for a rectangle one pixel wide.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left)
            flip(r.right - 1, y);
    }
    return TRUE;
}

}  // namespace win
