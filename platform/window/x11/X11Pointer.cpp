#include "platform/window/x11/X11BackendDetail.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/WindowSystem.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

namespace win::x11detail {

namespace {

// The pixels of a bitmap as 32-bit top-down rows (empty when unreadable).
std::vector<std::uint32_t> bitmapRows(HBITMAP bitmap, int* width, int* height) {
    std::vector<std::uint32_t> rows;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info;
    if (dc && bitmap && GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) && info.bmiHeader.biWidth > 0 &&
        info.bmiHeader.biWidth <= 256 && info.bmiHeader.biHeight != 0 && std::abs(info.bmiHeader.biHeight) <= 512) {
        *width = info.bmiHeader.biWidth;
        *height = std::abs(info.bmiHeader.biHeight);
        BITMAPINFO want;
        want.bmiHeader.biWidth = *width;
        want.bmiHeader.biHeight = -*height;
        want.bmiHeader.biBitCount = 32;
        rows.assign(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height), 0);
        if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(*height), rows.data(), &want, DIB_RGB_COLORS) != *height)
            rows.clear();
    }
    if (dc)
        DeleteDC(dc);
    return rows;
}

}  // namespace

// A cursor from a resource (an icon handle of the drawing layer) as an
// ARGB X cursor with the same hot spot: the colour image with its alpha,
// or, when the colour carries none, the AND mask's holes made transparent;
// a monochrome cursor's mask holds the AND half over the XOR half.
::Cursor X11Backend::imageCursor(HCURSOR cursor) {
    auto it = imageCursors_.find(cursor);
    if (it != imageCursors_.end())
        return it->second;
    ICONINFO info;
    if (!GetIconInfo(static_cast<HICON>(static_cast<void*>(cursor)), &info))
        return 0;
    int mw = 0, mh = 0, cw = 0, ch = 0;
    const std::vector<std::uint32_t> mask = bitmapRows(info.hbmMask, &mw, &mh);
    std::vector<std::uint32_t> colour =
        info.hbmColor ? bitmapRows(info.hbmColor, &cw, &ch) : std::vector<std::uint32_t>{};
    const bool mono = !info.hbmColor;
    const int w = mono ? mw : cw, h = mono ? mh / 2 : ch;
    ::Cursor made = 0;
    if (w > 0 && h > 0 && (mono ? !mask.empty() : !colour.empty())) {
        XcursorImage* image = XcursorImageCreate(w, h);
        if (image) {
            bool anyAlpha = false;
            for (std::uint32_t p : colour)
                anyAlpha = anyAlpha || (p >> 24) != 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
                    const bool hole = !mask.empty() && x < mw && y < mh &&
                                      (mask[static_cast<std::size_t>(y) * mw + x] & 0xFFFFFF) != 0;
                    std::uint32_t out;
                    if (mono) {
                        const bool inked = (mask[static_cast<std::size_t>(y + h) * mw + x] & 0xFFFFFF) != 0;
                        out = hole ? (inked ? 0xFF000000u : 0u) : (inked ? 0xFFFFFFFFu : 0xFF000000u);
                    } else if (anyAlpha) {
                        // Premultiplied, as the extension wants it.
                        const std::uint32_t p = colour[i], a = p >> 24;
                        const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                        out = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
                    } else {
                        out = hole ? 0u : (0xFF000000u | (colour[i] & 0xFFFFFF));
                    }
                    image->pixels[i] = out;
                }
            image->xhot = std::min<XcursorDim>(info.xHotspot, static_cast<XcursorDim>(w - 1));
            image->yhot = std::min<XcursorDim>(info.yHotspot, static_cast<XcursorDim>(h - 1));
            made = XcursorImageLoadCursor(display_, image);
            XcursorImageDestroy(image);
        }
    }
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (made)
        imageCursors_[cursor] = made;
    return made;
}

::Cursor X11Backend::cursorFor(HCURSOR cursor) {
    if (!cursor) {
        if (!blankCursor_) {
            const char bits[1] = {0};
            Pixmap p = XCreateBitmapFromData(display_, root_, bits, 1, 1);
            XColor black{};
            blankCursor_ = XCreatePixmapCursor(display_, p, p, &black, &black, 0, 0);
            XFreePixmap(display_, p);
        }
        return blankCursor_;
    }
    int shape = XC_left_ptr;
    switch (reinterpret_cast<std::uintptr_t>(cursor)) {
    case 32513: shape = XC_xterm; break;
    case 32514: shape = XC_watch; break;
    case 32515: shape = XC_crosshair; break;
    case 32642: shape = XC_bottom_right_corner; break;
    case 32643: shape = XC_bottom_left_corner; break;
    case 32644: shape = XC_sb_h_double_arrow; break;
    case 32645: shape = XC_sb_v_double_arrow; break;
    case 32646: shape = XC_fleur; break;
    case 32648: shape = XC_X_cursor; break;
    case 32649: shape = XC_hand2; break;
    default:
        // Not a system cursor: one from a resource.
        if (reinterpret_cast<std::uintptr_t>(cursor) > 0xFFFF)
            if (const ::Cursor made = imageCursor(cursor))
                return made;
        break;
    }
    auto it = fontCursors_.find(shape);
    if (it != fontCursors_.end())
        return it->second;
    const ::Cursor c = XCreateFontCursor(display_, static_cast<unsigned>(shape));
    fontCursors_[shape] = c;
    return c;
}

void X11Backend::setCursor(HCURSOR cursor) {
    cursor_ = cursor;
    const ::Cursor c = cursorFor(cursor);
    for (auto& entry : surfaces_)
        XDefineCursor(display_, entry.second.xid, c);
    for (auto& entry : islands_)
        if (entry.second.xid)
            XDefineCursor(display_, entry.second.xid, c);
    XFlush(display_);
}

void X11Backend::warpPointer(POINT screen) {
    XWarpPointer(display_, 0, root_, 0, 0, 0, 0, screen.x, screen.y);
    XFlush(display_);
}

void X11Backend::grabPointer(bool grab) {
    if (!grab) {
        if (grabbed_)
            XUngrabPointer(display_, CurrentTime);
        grabbed_ = false;
        XFlush(display_);
        return;
    }
    // The capture's top-level holds the grab; events over our other windows
    // still report to them (owner events).
    Window* w = lookup(currentQueue().capture);
    const ::Window x = w ? surfaceWindow(topLevelOf(w)->handle) : 0;
    if (!x)
        return;
    grabbed_ = XGrabPointer(display_, x, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                            GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
    XFlush(display_);
}

}  // namespace win::x11detail
