/*
 * Draws lines, shapes, pixels, rectangle fills and gradients on a device context. The functions
 * look up the DC, convert logical coordinates to device points and pass the result to the DC's own
 * primitives, which take a pattern and a raster operation code. Ellipse and RoundRect describe
 * their shape as one span per row and meet in drawShape; Polygon fills through fillPolygon and
 * then draws its edges as lines. Pen and brush shapes follow the DC's mix mode, while FillRect,
 * FrameRect, InvertRect and PatBlt bring their own operation. MoveToEx and LineTo share the
 * current position kept in the state.
 */
#include "platform/gdi/drawing/Drawing.h"

#include "platform/gdi/drawing/DeviceContext.h"
#include "platform/gdi/drawing/Raster.h"
#include "platform/gdi/objects/HandleTable.h"
#include "platform/gdi/objects/SysColors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace win {

namespace {

// Columns count from the shape's left edge, not from the device origin. Equal ends mean an empty
// row.
struct Span {
    int x0;  // first pixel
    int x1;  // last pixel + 1
};

// Mapping can swap corners, for example when y grows upwards, and callers may pass them in either
// order; sorting lets later code rely on left <= right and top <= bottom.
RECT ordered(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The rows of an ellipse inscribed in the pixels left..right-1 and
// top..bottom-1: for each row the first and past-the-last pixel.
std::vector<Span> ellipseRows(int width, int height) {
    std::vector<Span> rows(std::size_t(std::max(height, 0)));
    // Radii are half the size, and the centre is given in pixel indexes, so it falls between two
    // pixels for an even size. For 4 by 4 the radii are 2 and the centre 1.5: row 0 has a half
    // width of about 1.32 and gives the span 1..3, row 1 about 1.94 and gives 0..4.
    const double a = (width - 1) / 2.0 + 0.5, b = (height - 1) / 2.0 + 0.5;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int y = 0; y < height; ++y) {
        const double dy = (y - cy) / b;
        const double t = 1.0 - dy * dy;
        if (t < 0) {
            rows[std::size_t(y)] = Span{0, 0};
            continue;
        }
        const double hw = a * std::sqrt(t);
        // The small slack keeps a pixel whose centre lies exactly on the edge from being lost to
        // rounding, on both sides alike.
        int x0 = int(std::ceil(cx - hw - 1e-9));
        int x1 = int(std::floor(cx + hw + 1e-9)) + 1;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width);
        rows[std::size_t(y)] = x0 < x1 ? Span{x0, x1} : Span{0, 0};
    }
    return rows;
}

// Fills rows of a convex shape with the brush and outlines it with the pen:
// the outline is every shape pixel with a 4-neighbour outside the shape.
void drawShape(DeviceContext& dc, int left, int top, const std::vector<Span>& rows) {
    Pen* pen = dc.pen();
    // A missing pen and a PS_NULL pen are treated alike: only the fill is drawn.
    const bool outline = pen && (pen->style & PS_STYLE_MASK) != PS_NULL;
    const std::uint8_t rop = raster::rop3OfMix(dc.state.rop2);
    const Pattern fill = dc.brushPattern(dc.brush());
    // Built only with an outline, since `pen` may be null otherwise. A dcPen pen takes its colour
    // from the DC's state at drawing time, so SetDCPenColor affects it while it stays selected.
    const Pattern ink = outline ? dc.solidPattern(pen->dcPen ? dc.state.dcPenColor : pen->color) : Pattern{};
    const int n = int(rows.size());
    const int w = outline ? std::max(1, dc.penWidth(*pen)) : 0;
    // Works on the unclipped rows, so the border of the clip is not mistaken for the edge of the
    // shape and gets no outline.
    auto inside = [&](int x, int y) {
        if (y < 0 || y >= n)
            return false;
        return x >= rows[std::size_t(y)].x0 && x < rows[std::size_t(y)].x1;
    };
    // Only the rows and columns the clip lets through are visited, so a
    // shape far larger than the surface costs what shows of it.
    const RECT& clip = dc.clipBounds();
    const int firstRow = std::max(0, clip.top - top), endRow = std::min(n, clip.bottom - top);
    for (int y = firstRow; y < endRow; ++y) {
        Span s = rows[std::size_t(y)];
        s.x0 = std::max(s.x0, clip.left - left);
        s.x1 = std::min(s.x1, clip.right - left);
        if (s.x0 >= s.x1)
            continue;
        if (!outline) {
            dc.fillSpan(top + y, left + s.x0, left + s.x1, fill, rop);
            continue;
        }
        // Pixels within w of the outside belong to the outline.
        int x = s.x0;
        // Cuts the row into runs of outline and fill pixels, one fillSpan each. With a one-pixel
        // pen, a middle row ten pixels wide gives 0..1 ink, 1..9 fill and 9..10 ink. The runs do
        // not overlap, so mix modes touch each pixel once.
        while (x < s.x1) {
            bool edge = false;
            for (int k = 1; k <= w && !edge; ++k)
                edge = !inside(x - k, y) || !inside(x + k, y) || !inside(x, y - k) || !inside(x, y + k);
            const int start = x;
            while (x < s.x1) {
                bool e = false;
                // Must stay the same test as the one for `edge` above. At the first pixel of a run
                // both then agree, x advances by at least one, and the outer loop ends.
                for (int k = 1; k <= w && !e; ++k)
                    e = !inside(x - k, y) || !inside(x + k, y) || !inside(x, y - k) || !inside(x, y + k);
                if (e != edge)
                    break;
                ++x;
            }
            dc.fillSpan(top + y, left + start, left + x, edge ? ink : fill, rop);
        }
    }
}

// Fills a polygon of device points with the fill mode: rows are sampled at
// whole y from the top vertex (inclusive) to the bottom one (exclusive), and
// a row's span takes the pixels from ceil(x_in) up to ceil(x_out).
void fillPolygon(DeviceContext& dc, const std::vector<POINT>& pts, const Pattern& p, std::uint8_t rop) {
    // Polygon lets two points through; they enclose no area, so only its lines show. A pattern
    // marked none paints nothing.
    if (pts.size() < 3 || p.none)
        return;
    int y0 = pts[0].y, y1 = pts[0].y;
    for (const POINT& q : pts) {
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // Rows outside the clip are skipped up front, so a very tall polygon costs only its visible
    // rows.
    y0 = std::max(y0, dc.clipBounds().top);
    y1 = std::min(y1, dc.clipBounds().bottom);
    // Where an edge meets the current row, and its direction: 1 for an edge running down, -1 for
    // one running up.
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> xs;
    for (int y = y0; y < y1; ++y) {
        xs.clear();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const POINT a = pts[i], b = pts[(i + 1) % pts.size()];
            // Level edges bound no row and would divide by zero below.
            if (a.y == b.y)
                continue;
            const bool down = a.y < b.y;
            const POINT lo = down ? a : b, hi = down ? b : a;
            // The upper end counts and the lower one does not, so a vertex joining two edges that
            // run on in the same direction is counted once. This keeps the number of crossings in
            // a row even.
            if (y < lo.y || y >= hi.y)
                continue;
            // Measured from the upper end whichever way the edge runs, so two polygons sharing an
            // edge get the same x and meet without gap or overlap.
            const double x = lo.x + double(y - lo.y) * double(hi.x - lo.x) / double(hi.y - lo.y);
            xs.push_back(Cross{x, down ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
        if (dc.state.fillMode == ALTERNATE) {
            // Crossings are taken in pairs. For the triangle (0,0), (4,4), (0,4), row 2 is crossed
            // at 0 and 2, which fills pixels 0 and 1.
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                dc.fillSpan(y, int(std::ceil(xs[i].x)), int(std::ceil(xs[i + 1].x)), p, rop);
        } else {
            // Each gap between neighbouring crossings is filled while the running sum is not zero.
            // Two nested squares drawn the same way round cross a row with 1, 1, -1, -1, giving
            // sums 1, 2, 1, so the inner square is filled too; ALTERNATE would leave it open.
            int winding = 0;
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += xs[i].dir;
                if (winding != 0)
                    dc.fillSpan(y, int(std::ceil(xs[i].x)), int(std::ceil(xs[i + 1].x)), p, rop);
            }
        }
    }
}

// Keeps the high byte of each 16-bit channel, so 0xff00 becomes 0xff, and packs them as alpha,
// red, green, blue from the top. Channels must lie in 0..0xffff, or they would spill into their
// neighbours.
std::uint32_t gradientPixel(int r, int g, int b, int a) {
    return (std::uint32_t(a >> 8) << 24) | (std::uint32_t(r >> 8) << 16) | (std::uint32_t(g >> 8) << 8) |
           std::uint32_t(b >> 8);
}

// The box a shape's outline is drawn inside: a pen wider than one pixel is
// centred on the outline, so the box grows by half the width (the extra
// pixel of an even width going left and up); PS_INSIDEFRAME keeps it
// inside the box given.
RECT penBox(const DeviceContext& dc, const RECT& r) {
    const Pen* pen = dc.pen();
    if (!pen || dc.penWidth(*pen) <= 1 || (pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME ||
        (pen->style & PS_STYLE_MASK) == PS_NULL)
        return r;
    // Width 4 moves the left and top edges out by 2 and the right and bottom ones by 1; width 3
    // moves all four by 1. The width is limited before the arithmetic and the resulting box is
    // clamped again.
    const int w = std::min(dc.penWidth(*pen), DeviceContext::coordinateLimit);
    return DeviceContext::clamped(RECT{r.left - w / 2, r.top - w / 2, r.right + (w - 1) / 2, r.bottom + (w - 1) / 2});
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    // Reset here but not in LineTo, so a chain of LineTo calls carries the style step on from one
    // segment to the next.
    dc->styleStep = 0;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const POINT from = dc->state.position;
    // The position is stored in logical units and mapped only now, so a change of origin or
    // mapping since MoveToEx moves the start of the line too.
    dc->drawLine(dc->toDevice(from.x, from.y), dc->toDevice(x, y), false);
    dc->state.position = POINT{x, y};
    return TRUE;
}

// Uses its own points only: the current position is neither read nor moved.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || count < 2 || !points)
        return FALSE;
    dc->styleStep = 0;
    for (int i = 0; i + 1 < count; ++i)
        dc->drawLine(dc->toDevice(points[i].x, points[i].y), dc->toDevice(points[i + 1].x, points[i + 1].y), false);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || count < 2 || !points || count > (1 << 20))
        return FALSE;
    std::vector<POINT> pts(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        pts[std::size_t(i)] = dc->toDevice(points[i].x, points[i].y);
    // The fill comes first so that the edges drawn below lie on top of it. Both work from the same
    // converted points, and the last edge wraps round to the first point to close the figure.
    fillPolygon(*dc, pts, dc->brushPattern(dc->brush()), raster::rop3OfMix(dc->state.rop2));
    dc->styleStep = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        dc->drawLine(pts[i], pts[(i + 1) % pts.size()], false);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const RECT d = dc->toDevice(RECT{left, top, right, bottom});
    const RECT r = penBox(*dc, ordered(d.left, d.top, d.right, d.bottom));
    Pen* pen = dc->pen();
    const std::uint8_t rop = raster::rop3OfMix(dc->state.rop2);
    const Pattern fill = dc->brushPattern(dc->brush());
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) {
        // Without a pen the shape is one pixel smaller at the right and bottom: a box from 0 to 10
        // fills pixels 0 to 8.
        dc->fillRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill, rop);
        return TRUE;
    }
    const int w = std::max(1, dc->penWidth(*pen));
    // With no room left between the bands, the whole box is ink. This also guarantees that the
    // four bands below cannot overlap: a pen of width 3 needs a box of at least 7 pixels each way.
    if (r.right - r.left <= 2 * w || r.bottom - r.top <= 2 * w) {
        dc->fillRect(r, dc->solidPattern(pen->dcPen ? dc->state.dcPenColor : pen->color), rop);
        return TRUE;
    }
    const Pattern ink = dc->solidPattern(pen->dcPen ? dc->state.dcPenColor : pen->color);
    // Four bands that do not overlap, so mix modes like R2_XORPEN touch
    // each outline pixel once.
    dc->fillRect(RECT{r.left, r.top, r.right, r.top + w}, ink, rop);
    dc->fillRect(RECT{r.left, r.bottom - w, r.right, r.bottom}, ink, rop);
    dc->fillRect(RECT{r.left, r.top + w, r.left + w, r.bottom - w}, ink, rop);
    dc->fillRect(RECT{r.right - w, r.top + w, r.right, r.bottom - w}, ink, rop);
    dc->fillRect(RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, fill, rop);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const RECT d = dc->toDevice(RECT{left, top, right, bottom});
    const RECT r = penBox(*dc, ordered(d.left, d.top, d.right, d.bottom));
    // Bounds the row table that ellipseRows allocates and walks, which has one entry per pixel of
    // height whether visible or not.
    if (r.right - r.left > 32767 || r.bottom - r.top > 32767)
        return FALSE;
    drawShape(*dc, r.left, r.top, ellipseRows(r.right - r.left, r.bottom - r.top));
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    const RECT d = dc->toDevice(RECT{left, top, right, bottom});
    const RECT r = penBox(*dc, ordered(d.left, d.top, d.right, d.bottom));
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w > 32767 || h > 32767)
        return FALSE;
    // The corner ellipse is cut to the size of the box; at full size in both directions the result
    // is a plain ellipse.
    const int ew = std::min(std::abs(DeviceContext::clampCoordinate(width)), w);
    const int eh = std::min(std::abs(DeviceContext::clampCoordinate(height)), h);
    const std::vector<Span> corner = ellipseRows(ew, eh);
    std::vector<Span> rows(std::size_t(std::max(h, 0)));
    // The upper half of the corner ellipse shapes the top rows, the lower half the bottom ones,
    // and rows between run the full width. With h 20 and eh 6, rows 0 to 2 use ellipse rows 0 to 2
    // and rows 17 to 19 use 3 to 5. An odd height gives its middle row to the bottom.
    for (int y = 0; y < h; ++y) {
        int ey = -1;
        if (y < eh / 2)
            ey = y;
        else if (y >= h - (eh - eh / 2))
            ey = y - (h - eh);
        if (ey < 0 || eh == 0 || ew == 0) {
            rows[std::size_t(y)] = Span{0, w};
        } else {
            const Span c = corner[std::size_t(ey)];
            // The right end keeps the inset it has in the ellipse. For w 30, ew 4 and a corner row
            // 1..3, the row becomes 1..29.
            rows[std::size_t(y)] = c.x0 < c.x1 ? Span{c.x0, w - (ew - c.x1)} : Span{0, 0};
        }
    }
    drawShape(*dc, r.left, r.top, rows);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    const POINT p = dc->toDevice(x, y);
    if (!dc->visible(p.x, p.y))
        return CLR_INVALID;
    // 0xF0 copies the pattern as it is, so the DC's mix mode plays no part.
    dc->plot(p.x, p.y, dc->solidPattern(color), 0xF0);
    // Reports the colour as the surface can hold it: on a monochrome one that is white or black,
    // whichever raster::monoOf picks.
    return dc->surface.monochrome ? (raster::monoOf(color) ? RGB(255, 255, 255) : 0) : (color & 0x00FFFFFF);
}

// SetPixel masks the top byte of its result, so CLR_INVALID can only mean a bad DC or a point that
// is not visible.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    const POINT p = dc->toDevice(x, y);
    if (!dc->visible(p.x, p.y))
        return CLR_INVALID;
    // The surface origin turns the device point into a pixel of the surface. The visibility test
    // above has to come first, as `at` is given the position directly.
    return raster::colorOf(dc->surface.at(p.x + dc->surfaceOrigin.x, p.y + dc->surfaceOrigin.y));
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return 0;
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // A small number in place of a handle means a system colour plus one: 6 selects colour 5. It
    // must be replaced before the table lookup, which expects a real brush handle.
    if (value >= 1 && value <= std::uintptr_t(sysColorCount))
        brush = GetSysColorBrush(int(value) - 1);
    Brush* b = HandleTable::instance().as<Brush>(brush, OBJ_BRUSH);
    if (!b)
        return 0;
    dc->fillRect(dc->toDevice(*rect), dc->brushPattern(b), 0xF0);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return 0;
    Brush* b = HandleTable::instance().as<Brush>(brush, OBJ_BRUSH);
    if (!b)
        return 0;
    const RECT r = dc->toDevice(*rect);
    // An empty rectangle counts as success, with nothing drawn.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    const Pattern p = dc->brushPattern(b);
    // The frame is one device pixel thick under any mapping. The side bands leave out the top and
    // bottom rows, so corners are not painted twice.
    dc->fillRect(RECT{r.left, r.top, r.right, r.top + 1}, p, 0xF0);
    dc->fillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, p, 0xF0);
    dc->fillRect(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, p, 0xF0);
    dc->fillRect(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, p, 0xF0);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !rect)
        return FALSE;
    // 0x55 inverts the destination and reads no pattern, hence the empty one. A second call with
    // the same rectangle restores the pixels.
    dc->fillRect(dc->toDevice(*rect), Pattern{}, 0x55);
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = dcOf(hdc);
    // The operation is the third byte of the code: PATCOPY, 0x00F00021, gives 0xF0. Operations
    // that read a source are refused because there is no source DC here.
    const auto code = std::uint8_t((rop >> 16) & 0xff);
    if (!dc || raster::usesSource(code))
        return FALSE;
    const POINT p = dc->toDevice(x, y);
    // In MM_TEXT the size is added in device units, and a negative one extends the other way: x 10
    // with width -4 covers 6 to 10.
    RECT r =
        ordered(p.x, p.y, p.x + DeviceContext::clampCoordinate(width), p.y + DeviceContext::clampCoordinate(height));
    // With scaling or mirroring the size must be mapped as well, so the whole logical rectangle is
    // converted. The far corner is summed in 64 bits before it is clamped.
    if (dc->state.mapMode != MM_TEXT || dc->mirrored())
        r = dc->toDevice(RECT{x, y, DeviceContext::clampCoordinate(std::int64_t(x) + width),
                              DeviceContext::clampCoordinate(std::int64_t(y) + height)});
    // The brush is consulted only when the operation reads a pattern, so DSTINVERT does not depend
    // on the selected brush. With a null brush, a pattern operation succeeds without drawing.
    Pattern pat = raster::usesPattern(code) ? dc->brushPattern(dc->brush()) : Pattern{};
    if (pat.none)
        return TRUE;
    dc->fillRect(r, pat, code);
    return TRUE;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, UINT vertexCount, const void* mesh, UINT meshCount, DWORD mode) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !v || !mesh || vertexCount > (1u << 20) || meshCount > (1u << 20))
        return FALSE;
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
        for (UINT i = 0; i < meshCount; ++i) {
            // Indexes are checked as each rectangle is reached, so those before a bad one have
            // been drawn by the time FALSE is returned.
            if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
                return FALSE;
            const TRIVERTEX& a = v[rects[i].UpperLeft];
            const TRIVERTEX& b = v[rects[i].LowerRight];
            const POINT pa = dc->toDevice(a.x, a.y), pb = dc->toDevice(b.x, b.y);
            const RECT r = ordered(pa.x, pa.y, pb.x, pb.y);
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            const int span = horizontal ? r.right - r.left : r.bottom - r.top;
            if (span <= 0 || r.right <= r.left || r.bottom <= r.top)
                continue;
            // Colour at step k of n: a + (b - a) * k / n, per 16-bit channel.
            auto channel = [&](int ca, int cb, int k) { return ca + (cb - ca) * k / span; };
            // The gradient starts at the left or top edge on the device, so the vertices swap
            // roles when mapping or the caller's order puts `b` first.
            const TRIVERTEX& first = (horizontal ? pa.x <= pb.x : pa.y <= pb.y) ? a : b;
            const TRIVERTEX& last = &first == &a ? b : a;
            for (int y = r.top; y < r.bottom; ++y) {
                dc->spans(y, r.left, r.right, [&](std::uint32_t* row, int x0, int x1, int yy) {
                    for (int x = x0; x < x1; ++x) {
                        // Counted from the rectangle's edge rather than from x0, so clipping does
                        // not shift the colours. A channel going from 0 to 0xff00 over 4 pixels
                        // yields the bytes 0, 63, 127 and 191; the end colour itself lies one step
                        // past the last pixel.
                        const int k = horizontal ? x - r.left : yy - r.top;
                        row[x] = gradientPixel(channel(first.Red, last.Red, k), channel(first.Green, last.Green, k),
                                               channel(first.Blue, last.Blue, k), channel(first.Alpha, last.Alpha, k));
                    }
                });
            }
        }
        return TRUE;
    }
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        for (UINT i = 0; i < meshCount; ++i) {
            const std::uint32_t ids[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
            if (ids[0] >= vertexCount || ids[1] >= vertexCount || ids[2] >= vertexCount)
                return FALSE;
            const TRIVERTEX& a = v[ids[0]];
            const TRIVERTEX& b = v[ids[1]];
            const TRIVERTEX& c = v[ids[2]];
            const POINT pa = dc->toDevice(a.x, a.y), pb = dc->toDevice(b.x, b.y), pc = dc->toDevice(c.x, c.y);
            // Twice the signed area of the triangle. Zero means the corners lie on one line, and
            // it is also the divisor of the weights below; its sign cancels there, so either
            // vertex order works.
            const double det = double(pb.x - pa.x) * (pc.y - pa.y) - double(pc.x - pa.x) * (pb.y - pa.y);
            if (det == 0)
                continue;
            const std::vector<POINT> pts{pa, pb, pc};
            const int y0 = std::min({pa.y, pb.y, pc.y}), y1 = std::max({pa.y, pb.y, pc.y});
            for (int y = y0; y < y1; ++y) {
                // Start values that make a row without crossings fail the lo < hi test. A triangle
                // is convex, so the smallest and largest crossing bound its single span.
                double lo = 1e30, hi = -1e30;
                for (int e = 0; e < 3; ++e) {
                    const POINT p = pts[std::size_t(e)], q = pts[std::size_t((e + 1) % 3)];
                    // Rows are half open, as in fillPolygon, so triangles stacked in a mesh do not
                    // both paint the row where they meet.
                    if (p.y == q.y || y < std::min(p.y, q.y) || y >= std::max(p.y, q.y))
                        continue;
                    const double x = p.x + double(y - p.y) * (q.x - p.x) / double(q.y - p.y);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
                if (lo >= hi)
                    continue;
                dc->spans(y, int(std::ceil(lo)), int(std::ceil(hi)), [&](std::uint32_t* row, int x0, int x1, int yy) {
                    for (int x = x0; x < x1; ++x) {
                        // Weights of the three corners at this pixel, adding up to 1: at pb, wb is
                        // 1 and wc is 0, so the colour is that of `b`.
                        const double wb = (double(x - pa.x) * (pc.y - pa.y) - double(pc.x - pa.x) * (yy - pa.y)) / det;
                        const double wc = (double(pb.x - pa.x) * (yy - pa.y) - double(x - pa.x) * (pb.y - pa.y)) / det;
                        const double wa = 1.0 - wb - wc;
                        auto mix = [&](int ca, int cb, int cc) {
                            // Rounding can push a weight slightly outside 0..1 near an edge; the
                            // clamp keeps the channel in the range gradientPixel needs.
                            return std::clamp(int(wa * ca + wb * cb + wc * cc), 0, 0xffff);
                        };
                        row[x] = gradientPixel(mix(a.Red, b.Red, c.Red), mix(a.Green, b.Green, c.Green),
                                               mix(a.Blue, b.Blue, c.Blue), mix(a.Alpha, b.Alpha, c.Alpha));
                    }
                });
            }
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace win
