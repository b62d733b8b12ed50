#include "platform/window/x11/X11BackendDetail.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace win::x11detail {

void X11Backend::createSurface(HWND window, const RECT& rect) {
    if (surfaces_.count(window))
        return;
    const auto style = static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtr(window, GWL_EXSTYLE));
    Surface s;
    // A popup without a caption (menu, tip, shadow, guide) is placed by us
    // alone; frames and floating bars stay under the window manager,
    // undecorated.
    s.overrideRedirect = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME);
    s.argb = haveArgb_ && (exStyle & WS_EX_LAYERED);
    s.visual = s.argb ? argbVisual_.visual : visual_;
    s.depth = s.argb ? 32 : depth_;
    s.width = std::max<int>(1, rect.right - rect.left);
    s.height = std::max<int>(1, rect.bottom - rect.top);
    s.shown = RECT{rect.left, rect.top, rect.left + s.width, rect.top + s.height};
    XSetWindowAttributes a{};
    unsigned long mask = CWEventMask | CWOverrideRedirect | CWBitGravity | CWBackPixel | CWBorderPixel;
    a.event_mask = kSurfaceEvents;
    a.override_redirect = s.overrideRedirect ? True : False;
    a.bit_gravity = NorthWestGravity;
    a.background_pixel = 0;
    a.border_pixel = 0;
    if (s.argb) {
        a.colormap = argbColormap_;
        mask |= CWColormap;
    }
    if (cursor_ || blankCursor_) {
        a.cursor = cursorFor(cursor_);
        mask |= CWCursor;
    }
    s.xid = XCreateWindow(display_, root_, rect.left, rect.top, static_cast<unsigned>(s.width),
                          static_cast<unsigned>(s.height), 0, s.depth, InputOutput, s.visual, mask, &a);
    s.focus = XCreateWindow(display_, s.xid, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XMapWindow(display_, s.focus);
    storeTitle(s.xid, windowText(window));
    if (!s.overrideRedirect) {
        XSetWMProtocols(display_, s.xid, &wmDelete_, 1);
        // No decoration: we draw the frame ourselves.
        const long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display_, s.xid, motifHints_, motifHints_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 5);
        XSizeHints size{};
        size.flags = USPosition | USSize | PPosition | PSize;
        size.x = rect.left;
        size.y = rect.top;
        size.width = s.width;
        size.height = s.height;
        XSetWMNormalHints(display_, s.xid, &size);
        const HWND owner = GetWindow(window, GW_OWNER);
        const ::Window ownerX = surfaceWindow(owner);
        if (ownerX)
            XSetTransientForHint(display_, s.xid, ownerX);
        const Atom type = ownerX ? typeDialog_ : typeNormal_;
        XChangeProperty(display_, s.xid, netWmWindowType_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        dropTarget_->advertise(s.xid);
    }
    auto& stored = surfaces_[window] = s;
    // Every top-level may take the keyboard (a popup without a caption
    // too), so each gets its input context.
    const long methodEvents = inputMethod_->createContext(window, s.xid, s.focus);
    XSelectInput(display_, s.focus, KeyPressMask | KeyReleaseMask | FocusChangeMask | methodEvents);
    applyShapes(window, stored);
    // Islands made before their top-level showed get their windows now.
    for (auto& entry : islands_)
        if (entry.second.topLevel == window && !entry.second.orphan)
            makeIslandWindow(entry.first, entry.second);
}

void X11Backend::destroySurface(HWND window) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    // Islands still inside go to the root until the core places them again.
    for (auto& entry : islands_)
        if (entry.second.topLevel == window && entry.second.xid) {
            XUnmapWindow(display_, entry.second.xid);
            XReparentWindow(display_, entry.second.xid, root_, 0, 0);
        }
    inputMethod_->destroyContext(window);
    dropImage(it->second);
    XDestroyWindow(display_, it->second.xid);
    surfaces_.erase(it);
    XFlush(display_);
}

void X11Backend::moveSurface(HWND window, const RECT& rect) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    Surface& s = it->second;
    s.width = std::max<int>(1, rect.right - rect.left);
    s.height = std::max<int>(1, rect.bottom - rect.top);
    rememberRequest(s, RECT{rect.left, rect.top, rect.left + s.width, rect.top + s.height});
    XMoveResizeWindow(display_, s.xid, rect.left, rect.top, static_cast<unsigned>(s.width),
                      static_cast<unsigned>(s.height));
    applyShapes(window, s);
}

// A request for the rectangle the server will hold anyway gets no answer
// (the server sends nothing when nothing changes): remembered, it would wait
// for ever and swallow a later change from outside to that rectangle.
void X11Backend::rememberRequest(Surface& s, const RECT& rect) {
    const bool pending = !s.requested.empty() && !s.requested.back().answered;
    const RECT& held = pending ? s.requested.back().rect : s.shown;
    if (held.left == rect.left && held.top == rect.top && held.right == rect.right && held.bottom == rect.bottom)
        return;
    constexpr std::size_t kRemembered = 16;
    if (s.requested.size() == kRemembered)
        s.requested.erase(s.requested.begin());
    s.requested.push_back(Surface::Request{rect, false});
}

void X11Backend::showSurface(HWND window, bool visible) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    if (visible) {
        applyShapes(window, it->second);
        XMapWindow(display_, it->second.xid);
    } else {
        XUnmapWindow(display_, it->second.xid);
    }
    XFlush(display_);
}

void X11Backend::restackSurfaces(const HWND* topFirst, int count) {
    std::vector<::Window> order;
    if (overlayMapped_)
        order.push_back(overlay_);
    for (int i = 0; i < count; ++i)
        if (const ::Window x = surfaceWindow(topFirst[i]))
            order.push_back(x);
    if (order.size() > 1)
        XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
}

void X11Backend::setLayer(HWND window, BYTE alpha, bool keyed, COLORREF key, bool perPixel) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    Surface& s = it->second;
    s.alpha = alpha;
    s.keyed = keyed;
    s.key = key;
    s.perPixel = perPixel;
    if (alpha == 255 || perPixel) {
        XDeleteProperty(display_, s.xid, netWmOpacity_);
    } else {
        const unsigned long opacity = static_cast<unsigned long>(alpha) * 0x01010101UL;
        XChangeProperty(display_, s.xid, netWmOpacity_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&opacity), 1);
    }
    if (const PixelBuffer* pixels = topLevelSurface(window))
        present(window, *pixels, BandRegion(pixels->bounds()));
}

bool X11Backend::makeImage(Surface& s, int width, int height) {
    if (s.image && s.image->width == width && s.image->height == height)
        return true;
    dropImage(s);
    if (width <= 0 || height <= 0)
        return false;
    if (shm_) {
        s.image = XShmCreateImage(display_, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr, &s.shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (s.image) {
            s.shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(s.image->bytes_per_line) * s.image->height,
                                 IPC_CREAT | 0600);
            s.shm.shmaddr = s.image->data =
                s.shm.shmid >= 0 ? static_cast<char*>(shmat(s.shm.shmid, nullptr, 0)) : reinterpret_cast<char*>(-1);
            if (s.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                s.shm.readOnly = False;
                XSync(display_, False);
                s.shmAttached = XShmAttach(display_, &s.shm) == True;
                XSync(display_, False);
                // Marked for removal at once: it goes when both sides detach.
                shmctl(s.shm.shmid, IPC_RMID, nullptr);
            }
            if (!s.shmAttached) {
                // A remote server or a refused segment: plain XPutImage.
                if (s.shm.shmaddr != reinterpret_cast<char*>(-1))
                    shmdt(s.shm.shmaddr);
                else if (s.shm.shmid >= 0)
                    shmctl(s.shm.shmid, IPC_RMID, nullptr);
                s.image->data = nullptr;
                XDestroyImage(s.image);
                s.image = nullptr;
                shm_ = false;
            }
        }
    }
    if (!s.image) {
        char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
        if (!data)
            return false;
        s.image = XCreateImage(display_, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, data,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        if (!s.image) {
            std::free(data);
            return false;
        }
    }
    // Our words are 0xAARRGGBB in the host's order.
    const std::uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    s.image->byte_order = first ? LSBFirst : MSBFirst;
    return true;
}

void X11Backend::dropImage(Surface& s) {
    if (!s.image)
        return;
    if (s.shmAttached) {
        XShmDetach(display_, &s.shm);
        XSync(display_, False);
        shmdt(s.shm.shmaddr);
        s.image->data = nullptr;
        s.shmAttached = false;
    }
    XDestroyImage(s.image);
    s.image = nullptr;
}

void X11Backend::putPixels(Surface& s, const PixelBuffer& pixels, const BandRegion& dirty) {
    if (!makeImage(s, pixels.width(), pixels.height()))
        return;
    BandRegion area = dirty;
    area.intersect(pixels.bounds());
    GC gc = DefaultGC(display_, screen_);
    GC own = nullptr;
    if (s.depth != depth_) {
        own = XCreateGC(display_, s.xid, 0, nullptr);
        gc = own;
    }
    const std::uint32_t keyPixel = pixelFromColor(s.key);
    for (const RECT& r : area.rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* from = pixels.row(y) + r.left;
            auto* to = reinterpret_cast<std::uint32_t*>(s.image->data +
                                                        static_cast<std::size_t>(y) * s.image->bytes_per_line) +
                       r.left;
            if (!s.argb) {
                std::copy(from, from + (r.right - r.left), to);
                continue;
            }
            // Translucent visual: per-pixel alpha as given (premultiplied),
            // otherwise opaque except the colour key.
            for (int x = 0; x < r.right - r.left; ++x) {
                const std::uint32_t p = from[x];
                if (s.perPixel)
                    to[x] = p;
                else if (s.keyed && (p & 0xFFFFFF) == keyPixel)
                    to[x] = 0;
                else
                    to[x] = p | 0xFF000000u;
            }
        }
        const auto w = static_cast<unsigned>(r.right - r.left), h = static_cast<unsigned>(r.bottom - r.top);
        if (s.shmAttached)
            XShmPutImage(display_, s.xid, gc, s.image, r.left, r.top, r.left, r.top, w, h, False);
        else
            XPutImage(display_, s.xid, gc, s.image, r.left, r.top, r.left, r.top, w, h);
    }
    if (own)
        XFreeGC(display_, own);
    // The shared image is reused by the next present: wait until the server
    // has read it.
    if (s.shmAttached)
        XSync(display_, False);
    else
        XFlush(display_);
}

void X11Backend::present(HWND window, const PixelBuffer& pixels, const BandRegion& dirty) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    applyShapes(window, it->second);
    putPixels(it->second, pixels, dirty);
}

void X11Backend::applyShapes(HWND hwnd, Surface& s) {
    if (!shape_)
        return;
    BandRegion region;
    const bool shaped = getWindowRegion(hwnd, &region);
    if (shaped != s.shaped || (shaped && region != s.shape)) {
        if (shaped) {
            std::vector<XRectangle> rects = xRects(region);
            XShapeCombineRectangles(display_, s.xid, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                    ShapeSet, YXBanded);
        } else {
            XShapeCombineMask(display_, s.xid, ShapeBounding, 0, 0, 0, ShapeSet);
        }
        s.shaped = shaped;
        s.shape = region;
    }
    // A transparent top-level (a shadow) lets clicks through to what lies
    // below it, ours or another program's.
    const bool inputEmpty = (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
    if (inputEmpty != s.inputEmpty) {
        if (inputEmpty)
            XShapeCombineRectangles(display_, s.xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
        else
            XShapeCombineMask(display_, s.xid, ShapeInput, 0, 0, 0, ShapeSet);
        s.inputEmpty = inputEmpty;
    }
}

void X11Backend::storeTitle(::Window xid, const std::string& text) {
    XStoreName(display_, xid, text.c_str());
    XChangeProperty(display_, xid, netWmName_, utf8String_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

void X11Backend::setSurfaceTitle(HWND window, const std::string& text) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    storeTitle(it->second.xid, text);
    XFlush(display_);
}

void X11Backend::setSurfaceIcons(HWND window, const std::vector<IconImage>& icons) {
    auto it = surfaces_.find(window);
    if (it == surfaces_.end())
        return;
    // _NET_WM_ICON: width, height and the ARGB rows of each icon in turn,
    // as a format-32 property (which Xlib hands over as longs).
    std::vector<long> data;
    for (const IconImage& icon : icons) {
        if (icon.width <= 0 || icon.height <= 0 ||
            icon.argb.size() != std::size_t(icon.width) * std::size_t(icon.height))
            continue;
        data.push_back(icon.width);
        data.push_back(icon.height);
        for (std::uint32_t pixel : icon.argb)
            data.push_back(static_cast<long>(pixel));
    }
    if (data.empty())
        XDeleteProperty(display_, it->second.xid, netWmIcon_);
    else
        XChangeProperty(display_, it->second.xid, netWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display_);
}

}  // namespace win::x11detail
