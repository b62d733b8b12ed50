// The window layer's record of a device context it handed out (BeginPaint,
// GetDC, GetDCEx, GetWindowDC, the erase of WM_ERASEBKGND): a drawing-layer
// DC over a 32-bit buffer with logical (0, 0) at `origin` and drawing kept
// inside `clip` (buffer coordinates), and the window it belongs to. The
// handle is an ordinary drawing-layer DC; this record only remembers what
// the window layer needs when the DC comes back (which buffer to present,
// which part changed) and offers two conveniences for tests and the core.
#pragma once

#include "platform/window/BandRegion.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/WinTypes.h"

namespace win {

class PaintContext {
public:
    // A DC drawing into surface with logical (0, 0) at origin and clipped
    // to clip (buffer coordinates). The surface must outlive the context or
    // be handed again through retarget after it changed size.
    PaintContext(PixelBuffer* surface, POINT origin, BandRegion clip, HWND window);
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    HDC dc() const { return dc_; }
    PixelBuffer* surface() const { return surface_; }
    POINT origin() const { return origin_; }
    const BandRegion& clip() const { return clip_; }
    HWND window() const { return window_; }
    // The buffer's memory moved (it was resized): the DC follows it.
    void retarget();
    // The buffer is going: the DC keeps its state but draws nothing.
    void detach();

    // Fills the rectangle (logical coordinates) where the clip allows.
    void fillSolid(const RECT& rect, COLORREF color);
    // The pixel's colour; kNoColor outside the clip.
    COLORREF pixel(int x, int y) const;
    static constexpr COLORREF kNoColor = 0xFFFFFFFF;

private:
    PixelBuffer* surface_;
    POINT origin_;
    BandRegion clip_;
    HWND window_;
    HDC dc_ = nullptr;
};

// The record of a DC the window layer handed out (or made as a
// PaintContext); null for any other DC.
PaintContext* paintContext(HDC dc);
inline HDC handleOf(PaintContext* context) { return context ? context->dc() : nullptr; }

// Every window-layer DC over the buffer follows it after a resize.
void retargetContexts(const PixelBuffer* buffer);
// The buffer is about to go (its window is destroyed): DCs still held over
// it draw nothing from now on, instead of into freed memory.
void detachContexts(const PixelBuffer* buffer);

// How a class background brush is painted. By default the drawing layer
// fills with it (a COLOR_ index + 1 stands for that system colour); a
// painter installed here is asked first, and answering false falls back
// to the default.
using BrushPainter = bool (*)(HDC dc, const RECT& rect, HBRUSH brush);
void setBrushPainter(BrushPainter painter);
// Paints the class brush into the DC; false when it is no usable brush.
bool paintClassBrush(HDC dc, const RECT& rect, HBRUSH brush);

}  // namespace win
