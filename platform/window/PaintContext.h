// The least device context the window layer needs: a target buffer, the
// offset of logical (0, 0) in it, and a clip region in buffer coordinates.
// It draws solid fills and plain copies; the drawing layer builds the rest
// on the same three facts (a buffer, an origin, a visible region).
#pragma once

#include "platform/window/BandRegion.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/WinTypes.h"

namespace win {

class PaintContext {
public:
    // A context drawing into surface with logical (0, 0) at origin and
    // clipped to clip (buffer coordinates). The surface must outlive it.
    PaintContext(PixelBuffer* surface, POINT origin, BandRegion clip, HWND window);

    PixelBuffer* surface() const { return surface_; }
    POINT origin() const { return origin_; }
    const BandRegion& clip() const { return clip_; }
    HWND window() const { return window_; }

    // Fills the rectangle (logical coordinates) where the clip allows.
    void fillSolid(const RECT& rect, COLORREF color);
    // Copies width x height pixels from (sx, sy) of source to (x, y), both
    // logical; pixels outside the source's buffer are not copied.
    void copyFrom(int x, int y, int width, int height, const PaintContext& source, int sx, int sy);
    // The pixel's colour; kNoColor outside the clip.
    COLORREF pixel(int x, int y) const;
    static constexpr COLORREF kNoColor = 0xFFFFFFFF;

private:
    PixelBuffer* surface_;
    POINT origin_;
    BandRegion clip_;
    HWND window_;
};

// A context handle and the context it stands for. The drawing layer keeps
// its own contexts; until it draws into window buffers, these are the
// window layer's handles.
inline PaintContext* paintContext(HDC dc) { return reinterpret_cast<PaintContext*>(dc); }
inline HDC handleOf(PaintContext* context) { return reinterpret_cast<HDC>(context); }

// How a class background brush is painted: the drawing layer, which owns
// brushes, installs this once at start-up; without it WM_ERASEBKGND leaves
// the background alone and answers 0.
using BrushPainter = bool (*)(HDC dc, const RECT& rect, HBRUSH brush);
void setBrushPainter(BrushPainter painter);
BrushPainter brushPainter();

}  // namespace win
