#include "platform/window/x11/X11BackendDetail.h"

#include <X11/extensions/shape.h>

namespace win::x11detail {

namespace {

// The image's pixels as 0x00RRGGBB words. The common 32-bit layout with
// the red, green and blue masks of a true-colour visual is read a row at a
// time (a screen's worth of XGetPixel calls is slow enough to be felt
// wherever the screen is captured); any other layout pixel by pixel.
void x11CopyImageRows(XImage* image, PixelBuffer* out, int width, int height) {
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst && image->width >= width &&
                        image->height >= height;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = out->row(y);
        if (direct) {
            const auto* source = reinterpret_cast<const unsigned char*>(image->data) +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(image->bytes_per_line);
            for (int x = 0; x < width; ++x, source += 4)
                row[x] = std::uint32_t(source[0]) | std::uint32_t(source[1]) << 8 | std::uint32_t(source[2]) << 16;
        } else {
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
    }
}

}  // namespace

PixelBuffer* X11Backend::beginDesktopDrawing() {
    ++desktopDrawers_;
    // While earlier drawing still shows (a tracker between its steps) the
    // next drawing goes on over it.
    if (overlayMapped_ || desktopDrawers_ > 1)
        return &desktop_;
    const SIZE size = screenSize();
    // What the screen shows, read from the server only when the drawing
    // first touches a pixel (most screen DCs only measure text); the
    // overlay is not mapped, so it is the windows' own pixels.
    desktop_.resizeDeferred(size.cx, size.cy, [this](PixelBuffer& screen) {
        readScreen(screen);
        captured_ = screen;
    });
    drawnArea_.clear();
    if (!overlay_) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = ExposureMask;
        overlay_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy),
                                 0, depth_, InputOutput, visual_, CWOverrideRedirect | CWEventMask, &a);
        // Clicks pass through to the windows below.
        if (shape_)
            XShapeCombineRectangles(display_, overlay_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
        overlaySurface_.xid = overlay_;
        overlaySurface_.visual = visual_;
        overlaySurface_.depth = depth_;
    }
    return &desktop_;
}

void X11Backend::readScreen(PixelBuffer& screen) {
    XImage* shot = XGetImage(display_, root_, 0, 0, static_cast<unsigned>(screen.width()),
                             static_cast<unsigned>(screen.height()), AllPlanes, ZPixmap);
    // Every pixel is written: the deferred buffer's storage holds no
    // cleared pixels of its own. What the server cannot give shows black.
    if (!shot || shot->width < screen.width() || shot->height < screen.height())
        screen.fill(screen.bounds(), 0);
    if (!shot)
        return;
    x11CopyImageRows(shot, &screen, std::min(screen.width(), shot->width), std::min(screen.height(), shot->height));
    XDestroyImage(shot);
}

void X11Backend::endDesktopDrawing(const BandRegion& dirty) {
    if (desktopDrawers_ <= 0)
        return;
    --desktopDrawers_;
    // No pixel was read or written: nothing drawn, nothing to show.
    if (desktop_.deferred())
        return;
    drawnArea_.unite(dirty);
    drawnArea_.intersect(desktop_.bounds());
    // The overlay shows exactly the pixels the drawing changed; drawing
    // undone (a tracker erasing itself) takes it away, and the windows
    // below show live again.
    BandRegion changed;
    for (const RECT& r : drawnArea_.rects())
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* now = desktop_.row(y);
            const std::uint32_t* before = captured_.row(y);
            for (int x = r.left; x < r.right;) {
                if (now[x] == before[x]) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < r.right && now[x] != before[x])
                    ++x;
                changed.unite(RECT{from, y, x, y + 1});
            }
        }
    drawnArea_ = changed;
    if (changed.empty()) {
        if (overlayMapped_)
            XUnmapWindow(display_, overlay_);
        overlayMapped_ = false;
        XFlush(display_);
        return;
    }
    if (shape_) {
        std::vector<XRectangle> rects = xRects(changed);
        XShapeCombineRectangles(display_, overlay_, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                ShapeSet, YXBanded);
    }
    if (!overlayMapped_) {
        XMapRaised(display_, overlay_);
        overlayMapped_ = true;
    }
    putPixels(overlaySurface_, desktop_, dirty);
}

bool X11Backend::readBack(HWND hwnd, PixelBuffer* out) {
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end())
        return false;
    XSync(display_, False);
    XImage* image = XGetImage(display_, it->second.xid, 0, 0, static_cast<unsigned>(it->second.width),
                              static_cast<unsigned>(it->second.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out->resize(it->second.width, it->second.height);
    x11CopyImageRows(image, out, it->second.width, it->second.height);
    XDestroyImage(image);
    return true;
}

}  // namespace win::x11detail
