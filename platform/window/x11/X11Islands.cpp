#include "platform/window/x11/X11BackendDetail.h"
#include "platform/window/Windows.h"

#include <X11/extensions/shape.h>

namespace win::x11detail {

void X11Backend::makeIslandWindow(HWND hwnd, Island& island) {
    const ::Window parent = surfaceWindow(island.topLevel);
    if (!parent)
        return;
    if (island.xid) {
        // Moved across top-levels: the same X window, so the renderer's
        // context and a plug inside survive.
        XReparentWindow(display_, island.xid, parent, island.rect.left, island.rect.top);
        if (island.visible)
            XMapWindow(display_, island.xid);
        return;
    }
    Visual* visual = surfaces_[island.topLevel].visual;
    int depth = surfaces_[island.topLevel].depth;
    XSetWindowAttributes a{};
    unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixel;
    a.event_mask = kIslandEvents;
    if (island.visualId) {
        XVisualInfo want{};
        want.visualid = island.visualId;
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(display_, VisualIDMask, &want, &count);
        if (found && count > 0) {
            visual = found[0].visual;
            depth = found[0].depth;
            a.colormap = XCreateColormap(display_, root_, visual, AllocNone);
            mask |= CWColormap;
        } else {
            std::fprintf(stderr, "x11: island visual 0x%lx unknown; the top-level's is used\n", island.visualId);
        }
        if (found)
            XFree(found);
    }
    const int w = std::max<int>(1, island.rect.right - island.rect.left);
    const int h = std::max<int>(1, island.rect.bottom - island.rect.top);
    island.xid = XCreateWindow(display_, parent, island.rect.left, island.rect.top, static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 0, depth, InputOutput, visual, mask, &a);
    if (island.shapeKnown)
        setIslandShape(hwnd, island.shape);
    if (!island.input)
        setIslandInput(hwnd, false);
    if (island.visible)
        XMapWindow(display_, island.xid);
    // A renderer on a connection of its own (the scene graph's GL render
    // system) looks the window up as soon as it gets its id: the server
    // must have made it by then.
    XSync(display_, False);
}

void X11Backend::createIsland(HWND island, HWND topLevel) {
    Island& i = islands_[island];
    i.topLevel = topLevel;
    if (i.orphan) {
        i.orphan = false;  // moved, not destroyed
    } else {
        auto v = requestedVisuals_.find(island);
        i.visualId = v == requestedVisuals_.end() ? 0 : v->second;
    }
    makeIslandWindow(island, i);
}

void X11Backend::destroyIsland(HWND island) {
    auto it = islands_.find(island);
    if (it == islands_.end())
        return;
    // The core destroys and makes an island again when it changes
    // top-levels; the window goes only if no new one follows.
    it->second.orphan = true;
}

void X11Backend::housekeeping() {
    for (auto it = islands_.begin(); it != islands_.end();) {
        if (it->second.orphan && !IsWindow(it->first)) {
            if (it->second.xid)
                XDestroyWindow(display_, it->second.xid);
            requestedVisuals_.erase(it->first);
            it = islands_.erase(it);
        } else {
            ++it;
        }
    }
    followFocus();
}

void X11Backend::setIslandGeometry(HWND island, const RECT& rectInTop, bool visible) {
    auto it = islands_.find(island);
    if (it == islands_.end())
        return;
    Island& i = it->second;
    i.rect = rectInTop;
    i.visible = visible;
    if (!i.xid)
        return;
    const int w = std::max<int>(1, rectInTop.right - rectInTop.left);
    const int h = std::max<int>(1, rectInTop.bottom - rectInTop.top);
    XMoveResizeWindow(display_, i.xid, rectInTop.left, rectInTop.top, static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
    if (i.plug)
        XMoveResizeWindow(display_, i.plug, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (visible)
        XMapWindow(display_, i.xid);
    else
        XUnmapWindow(display_, i.xid);
    XFlush(display_);
}

void X11Backend::setIslandShape(HWND island, const BandRegion& shape) {
    auto it = islands_.find(island);
    if (it == islands_.end())
        return;
    it->second.shape = shape;
    it->second.shapeKnown = true;
    if (!it->second.xid || !shape_)
        return;
    std::vector<XRectangle> rects = xRects(shape);
    XShapeCombineRectangles(display_, it->second.xid, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
    XFlush(display_);
}

void X11Backend::setIslandInput(HWND island, bool accepts) {
    auto it = islands_.find(island);
    if (it == islands_.end())
        return;
    it->second.input = accepts;
    if (!it->second.xid || !shape_)
        return;
    // The input shape of the island clips the renderer's windows inside it.
    if (accepts)
        XShapeCombineMask(display_, it->second.xid, ShapeInput, 0, 0, 0, ShapeSet);
    else
        XShapeCombineRectangles(display_, it->second.xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    XFlush(display_);
}

void X11Backend::forgetPlug(::Window plug) {
    for (auto& entry : islands_)
        if (entry.second.plug == plug) {
            entry.second.plug = 0;
            entry.second.plugTakesKeys = false;
        }
}

void X11Backend::sendXEmbed(::Window to, long message, long detail, long data1, long data2) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = xembed_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = message;
    e.xclient.data.l[2] = detail;
    e.xclient.data.l[3] = data1;
    e.xclient.data.l[4] = data2;
    XSendEvent(display_, to, False, NoEventMask, &e);
}

void X11Backend::embedPlug(HWND hwnd, Island& island, ::Window plug) {
    if (island.plug == plug)
        return;
    island.plug = plug;
    XSelectInput(display_, plug, PropertyChangeMask | StructureNotifyMask | ExposureMask);
    const int w = std::max<int>(1, island.rect.right - island.rect.left);
    const int h = std::max<int>(1, island.rect.bottom - island.rect.top);
    XMoveResizeWindow(display_, plug, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    sendXEmbed(plug, XEMBED_EMBEDDED_NOTIFY, 0, static_cast<long>(island.xid), 0);
    sendXEmbed(plug, XEMBED_WINDOW_ACTIVATE, 0, 0, 0);
    followPlugInfo(plug);
    (void)hwnd;
}

void X11Backend::followPlugInfo(::Window plug) {
    // The plug says in _XEMBED_INFO whether it wants to show (and may
    // change its mind); without the property it shows.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool mapped = true;
    bool speaksXEmbed = false;
    if (XGetWindowProperty(display_, plug, xembedInfo_, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 2) {
        mapped = (reinterpret_cast<const unsigned long*>(data)[1] & XEMBED_MAPPED) != 0;
        speaksXEmbed = true;
    }
    if (data)
        XFree(data);
    // A plug that says so only after its island took the focus is given
    // the keyboard at the next look at the focus.
    for (auto& entry : islands_)
        if (entry.second.plug == plug && entry.second.plugTakesKeys != speaksXEmbed) {
            entry.second.plugTakesKeys = speaksXEmbed;
            lastFocus_ = nullptr;
        }
    if (mapped)
        XMapWindow(display_, plug);
    else
        XUnmapWindow(display_, plug);
    // The server refuses the focus to a plug not shown yet: it is given
    // again once the plug shows.
    for (const auto& entry : islands_)
        if (mapped && entry.second.plug == plug && entry.second.plugFocused)
            XSetInputFocus(display_, plug, RevertToParent, CurrentTime);
    XFlush(display_);
}

}  // namespace win::x11detail
