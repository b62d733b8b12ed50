// A device context: the drawing state (selected objects, colours, modes,
// origins, clipping) over a 32-bit surface, and the pixel primitives every
// drawing call ends in. Coordinates: logical points become device points by
// the window and viewport origins and, outside MM_TEXT, the ratio of the
// viewport extent to the window extent (rounded to the nearest point);
// device point (0, 0) is the surface pixel `surfaceOrigin`. Under
// LAYOUT_RTL the result is then mirrored about the DC's layout width W: a
// point (a pixel) goes to W - 1 - x and a rectangle's edges to W - right and
// W - left, so a right-to-left DC draws the mirror image of what a
// left-to-right one draws; text and images placed in it keep their reading
// direction (their boxes are mirrored, not their pixels). Clip regions are
// in device points. Lengths (pen widths, font sizes, text extents) are
// logical too and scale by the magnitude of each axis's ratio. A DC with a
// DeviceTarget (printers) sends its primitives there instead of into a
// surface.
#pragma once

#include "platform/gdi/drawing/DeviceTarget.h"
#include "platform/gdi/objects/Bitmap.h"
#include "platform/gdi/objects/Brush.h"
#include "platform/gdi/objects/Pen.h"
#include "platform/gdi/objects/Region.h"
#include "platform/gdi/text/FontEngine.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win {

// Brush pixels at device points, the pattern repeating from the brush
// origin; colours already converted for the surface.
struct Pattern {
    bool solid = true;
    bool none = false;  // the null brush: nothing is drawn
    std::uint32_t color = 0;
    std::vector<std::uint32_t> pixels;
    int width = 1;
    int height = 1;
    int originX = 0;
    int originY = 0;

    std::uint32_t at(int x, int y) const {
        if (solid)
            return color;
        int px = (x - originX) % width;
        int py = (y - originY) % height;
        if (px < 0)
            px += width;
        if (py < 0)
            py += height;
        return pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)];
    }
};

class DeviceContext : public GdiObject {
public:
    explicit DeviceContext(bool memory);
    ~DeviceContext() override;

    struct State {
        HPEN pen = nullptr;
        HBRUSH brush = nullptr;
        HFONT font = nullptr;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int fillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        UINT textAlign = TA_LEFT | TA_TOP;
        POINT brushOrg;
        POINT position;
        POINT windowOrg;
        POINT viewportOrg;
        int mapMode = 1;  // MM_TEXT
        SIZE windowExt{1, 1};
        SIZE viewportExt{1, 1};
        DWORD layout = 0;
        COLORREF dcBrushColor = RGB(255, 255, 255);
        COLORREF dcPenColor = RGB(0, 0, 0);
        std::shared_ptr<Region> clip;  // null: no clip region
    };

    bool memory;
    State state;
    std::vector<State> saved;
    Surface surface;
    POINT surfaceOrigin;
    HBITMAP bitmap = nullptr;              // memory DCs: the selected bitmap
    std::unique_ptr<Region> systemRegion;  // window DCs: the visible region
    std::unique_ptr<DeviceTarget> target;  // printer DCs: where drawing goes
    // The width LAYOUT_RTL mirrors about: window DCs get their area's width
    // from the window layer; -1 takes the surface's (a memory DC's bitmap).
    int layoutWidth = -1;

    // Selection helpers (they keep the objects' selection counts).
    HGDIOBJ select(HGDIOBJ object);
    void restoreState(const State& s);

    Pen* pen() const;
    Brush* brush() const;
    FontFace* font() const;

    // Coordinates and sizes are limited to +-2^26 before any arithmetic, so
    // no sum or difference of them can overflow; drawing that far out is
    // clipped away anyway.
    static constexpr int coordinateLimit = 1 << 26;
    static int clampCoordinate(std::int64_t v) {
        return int(v < -coordinateLimit ? -coordinateLimit : v > coordinateLimit ? coordinateLimit : v);
    }
    static RECT clamped(const RECT& r) {
        return RECT{clampCoordinate(r.left), clampCoordinate(r.top), clampCoordinate(r.right),
                    clampCoordinate(r.bottom)};
    }

    bool mirrored() const { return (state.layout & 1) != 0; }
    int mirrorWidth() const { return layoutWidth >= 0 ? layoutWidth : surface.width; }
    POINT toDevice(int x, int y) const {
        POINT p = transformed(x, y);
        if (mirrored())
            p.x = clampCoordinate(std::int64_t(mirrorWidth()) - 1 - p.x);
        return p;
    }
    // The window and viewport mapping without the mirroring.
    POINT transformed(int x, int y) const {
        if (state.mapMode == 1)
            return POINT{clampCoordinate(std::int64_t(x) - state.windowOrg.x + state.viewportOrg.x),
                         clampCoordinate(std::int64_t(y) - state.windowOrg.y + state.viewportOrg.y)};
        return POINT{
            clampCoordinate(scaled(std::int64_t(x) - state.windowOrg.x, state.viewportExt.cx, state.windowExt.cx) +
                            state.viewportOrg.x),
            clampCoordinate(scaled(std::int64_t(y) - state.windowOrg.y, state.viewportExt.cy, state.windowExt.cy) +
                            state.viewportOrg.y)};
    }
    POINT toLogical(int x, int y) const;
    POINT untransformed(int x, int y) const;
    // Rectangles come out with left <= right and top <= bottom when the
    // mapping turns an axis over.
    RECT toDevice(const RECT& r) const;
    RECT toLogical(const RECT& r) const;
    // Lengths along an axis, logical to device and back (magnitudes,
    // rounded to the nearest unit).
    int deviceLengthX(int v) const { return lengthOf(v, state.viewportExt.cx, state.windowExt.cx); }
    int deviceLengthY(int v) const { return lengthOf(v, state.viewportExt.cy, state.windowExt.cy); }
    int logicalLengthX(int v) const { return lengthOf(v, state.windowExt.cx, state.viewportExt.cx); }
    int logicalLengthY(int v) const { return lengthOf(v, state.windowExt.cy, state.viewportExt.cy); }
    // A pen's width in device pixels: zero (one pixel whatever the mapping)
    // stays zero, a logical width never falls below one pixel.
    int penWidth(const Pen& p) const {
        if (state.mapMode == 1 || p.width <= 0)
            return p.width;
        return std::max(1, deviceLengthX(p.width));
    }
    // v * num / den rounded to the nearest integer (halves away from zero).
    int lengthOf(int v, std::int64_t num, std::int64_t den) const {
        if (state.mapMode == 1)
            return v;
        return clampCoordinate(scaled(v, num < 0 ? -num : num, den < 0 ? -den : den));
    }
    static std::int64_t scaled(std::int64_t v, std::int64_t num, std::int64_t den) {
        if (den == 0)
            return 0;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        const std::int64_t p = v * num;
        return p >= 0 ? (2 * p + den) / (2 * den) : -((-2 * p + den) / (2 * den));
    }

    // Recomputes the clip rectangles after a change of surface, system
    // region or clip region.
    void updateClip();
    const std::vector<RECT>& clipRects() const { return clipRects_; }
    const RECT& clipBounds() const { return clipBounds_; }
    bool visible(int x, int y) const;

    std::uint32_t colorPixel(COLORREF c) const;
    Pattern brushPattern(const Brush* b) const;
    Pattern solidPattern(COLORREF c) const;

    // Pixel primitives in device points, clipped.
    template <class F>
    void spans(int y, int x0, int x1, F&& f) const {
        if (y < clipBounds_.top || y >= clipBounds_.bottom || x0 >= x1)
            return;
        for (const RECT& r : clipRects_) {
            if (y < r.top || y >= r.bottom)
                continue;
            const int a = x0 > r.left ? x0 : r.left;
            const int b = x1 < r.right ? x1 : r.right;
            if (a < b)
                f(surface.row(y + surfaceOrigin.y) + surfaceOrigin.x, a, b, y);
        }
    }
    void fillSpan(int y, int x0, int x1, const Pattern& p, std::uint8_t rop) const;
    void fillRect(const RECT& device, const Pattern& p, std::uint8_t rop) const;
    void plot(int x, int y, const Pattern& p, std::uint8_t rop) const;
    void drawLine(POINT a, POINT b, bool includeLast);
    // Draws text with the selected font; (x, y) is the device point of the
    // text box's top-left corner (before rotation).
    void drawTextLine(int x, int y, const std::string& utf8, const std::vector<UnderlineSpan>& underlines,
                      const RECT* clip, bool opaque);

    // Position in the pen's dash pattern: runs on over connected segments
    // and starts again at each MoveToEx and each new figure.
    int styleStep = 0;

private:
    std::vector<RECT> clipRects_;
    RECT clipBounds_;
};

// The device context of a handle, or null.
DeviceContext* dcOf(HDC hdc);

}  // namespace win
