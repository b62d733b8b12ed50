#include "platform/window/x11/X11BackendDetail.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/Windows.h"

namespace win::x11detail {

// The keyboard focus went from one of our top-levels to a window of another
// client: the application is no longer the active one, as when another
// program is activated (WM_ACTIVATE and WM_ACTIVATEAPP with FALSE). Focus
// that moves among our own windows, into a plug or to nobody (a window that
// went) leaves activation alone; focus taken by a plug or given to the
// top-level itself goes back where the core holds it.
void X11Backend::onFocusOut(const XFocusChangeEvent& event) {
    if (event.mode != NotifyNormal || event.detail == NotifyPointer)
        return;
    ::Window now = 0;
    int revert = 0;
    XGetInputFocus(display_, &now, &revert);
    if (event.detail == NotifyInferior) {
        // Into a window inside ours: a plug may have taken it by itself.
        takeFocusBackFromPlug(now);
        return;
    }
    // The window manager gave the focus to the top-level itself (on a
    // click, on activation): keys would then go to whichever of its
    // windows lies under the pointer, a page's plug among them. The focus
    // goes back to where the core holds it.
    for (const auto& entry : surfaces_)
        if (entry.second.focus == event.window && entry.second.xid == now) {
            refocusTopLevel(entry.first);
            return;
        }
    bool fromOurs = false;
    for (const auto& entry : surfaces_)
        fromOurs = fromOurs || entry.second.focus == event.window || entry.second.xid == event.window;
    if (!fromOurs)
        return;
    if (now == None || now == PointerRoot || now == root_)
        return;
    if (ownsWindow(now)) {
        takeFocusBackFromPlug(now);
        return;
    }
    if (GetActiveWindow())
        SetActiveWindow(nullptr);
}

// The window manager gave one of our top-levels the focus (on mapping it,
// on a click, on activation). Given to the top-level's own window, X then
// sends keys to whichever of its windows lies under the pointer, a plug
// among them, past the core: the focus goes where the core holds it.
//
// When no window of ours is active (the focus had gone to a window of
// another client, the window manager's own among them, as it does for a
// moment while it moves the focus between windows), the program becomes
// active again there, as a click would make it: without that, the core
// would hold no focus and every key would be dropped until a click. That
// holds wherever inside the top-level the focus now is (its focus window or
// a plug, where it may have moved on before this event is read). A
// top-level that a modal dialog disables passes the activation on to that
// dialog. While a window of ours is active, focus that the window manager
// moves among our top-levels leaves activation alone: its late answer to an
// earlier click must not take a dialog that just opened out of the keys'
// way.
void X11Backend::onFocusIn(const XFocusChangeEvent& event) {
    if (event.mode != NotifyNormal || event.detail == NotifyInferior || event.detail == NotifyPointer ||
        event.detail == NotifyPointerRoot || event.detail == NotifyDetailNone)
        return;
    for (const auto& entry : surfaces_)
        if (entry.second.xid == event.window) {
            ::Window now = 0;
            int revert = 0;
            XGetInputFocus(display_, &now, &revert);
            if (!isInside(now, event.window))
                return;
            const HWND top = entry.first;
            if (!GetActiveWindow())
                if (const HWND target = keyboardTopLevelFor(top))
                    SetActiveWindow(target);
            if (now == event.window)
                refocusTopLevel(top);
            return;
        }
}

// Whether the X window is `ancestor` or lies inside it.
bool X11Backend::isInside(::Window xid, ::Window ancestor) {
    for (int depth = 0; xid && xid != PointerRoot && xid != root_ && depth < 64; ++depth, xid = parentOf(xid))
        if (xid == ancestor)
            return true;
    return false;
}

// The X window's parent; 0 when the server no longer knows the window.
::Window X11Backend::parentOf(::Window xid) {
    ::Window rootWindow = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, xid, &rootWindow, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// The top-level that takes the keyboard when the window manager focuses
// `top`: `top` itself, or while it is disabled, the visible enabled
// top-level it owns (its modal dialog, or that dialog's own); none when
// nothing in that chain can take it.
HWND X11Backend::keyboardTopLevelFor(HWND top) const {
    for (int depth = 0; top && depth < 16; ++depth) {
        if (!IsWindowVisible(top))
            return nullptr;
        if (IsWindowEnabled(top))
            return top;
        HWND owned = nullptr;
        for (const auto& entry : surfaces_)
            if (!entry.second.overrideRedirect && GetWindow(entry.first, GW_OWNER) == top &&
                IsWindowVisible(entry.first) && (!owned || IsWindowEnabled(entry.first)))
                owned = entry.first;
        top = owned;
    }
    return nullptr;
}

// Puts the X focus of the top-level back where the core holds the focus:
// its focus window, or the plug of the island that has the focus.
void X11Backend::refocusTopLevel(HWND top) {
    for (auto& entry : islands_)
        if (entry.second.topLevel == top)
            entry.second.plugFocused = false;
    lastFocus_ = nullptr;
    lastFocusTop_ = nullptr;
    followFocus();
}

// A plug that took the X focus by itself (a click into a page) while its
// island does not hold the focus gives it back to its top-level's focus
// window, so that keys reach the window that holds the focus (a toolbox
// page hands the focus on to the game at once). A plug whose island holds
// the focus keeps it.
void X11Backend::takeFocusBackFromPlug(::Window xfocus) {
    const HWND focus = lookup(currentQueue().focus) ? currentQueue().focus : nullptr;
    for (auto& entry : islands_) {
        const Island& i = entry.second;
        // The plug's own window or one inside it.
        if (!i.plug || !isInside(xfocus, i.plug))
            continue;
        if (entry.first == focus)
            return;
        auto top = surfaces_.find(i.topLevel);
        if (top != surfaces_.end())
            XSetInputFocus(display_, top->second.focus, RevertToParent, CurrentTime);
        return;
    }
}

// Whether the window or one of its ancestors is a surface, an island, a
// plug or the desktop overlay of ours.
bool X11Backend::ownsWindow(::Window xid) {
    for (int depth = 0; xid && xid != root_ && depth < 64; ++depth) {
        if (xid == overlay_)
            return true;
        for (const auto& entry : surfaces_)
            if (entry.second.xid == xid || entry.second.focus == xid)
                return true;
        for (const auto& entry : islands_)
            if (entry.second.xid == xid || (entry.second.plug && entry.second.plug == xid))
                return true;
        xid = parentOf(xid);
    }
    return false;
}

// Without a window manager the server gives keys to the window under the
// pointer until a client asks for the focus: the top-level that our focus
// moves into (as it shows, on a click) asks for it, so the keyboard stays
// with it wherever the pointer goes. Popups the core never focuses (menus,
// tips) never take it.
void X11Backend::followFocusTopLevel(HWND focus) {
    const HWND top = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    if (top == lastFocusTop_)
        return;
    auto it = top ? surfaces_.find(top) : surfaces_.end();
    if (it == surfaces_.end()) {
        lastFocusTop_ = top;
        inputMethod_->focus(nullptr);
        return;
    }
    // Focus on a window that is not viewable is refused; asked again once
    // it shows.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, it->second.xid, &attributes) || attributes.map_state != IsViewable)
        return;
    lastFocusTop_ = top;
    inputMethod_->focus(top);
    ::Window current = 0;
    int revert = 0;
    XGetInputFocus(display_, &current, &revert);
    if (current == it->second.focus)
        return;
    // A plug inside the top-level keeps the focus it was given.
    for (const auto& entry : islands_)
        if (entry.second.topLevel == top && entry.second.plugTakesKeys && entry.second.plug == current)
            return;
    XSetInputFocus(display_, it->second.focus, RevertToParent, CurrentTime);
}

void X11Backend::followFocus() {
    // X focus moves only into a plug: the core keeps focus itself and the
    // back end follows it in and out of plugged islands.
    const HWND focus = lookup(currentQueue().focus) ? currentQueue().focus : nullptr;
    followFocusTopLevel(focus);
    if (focus == lastFocus_)
        return;
    lastFocus_ = focus;
    // The top-level that took the X focus for the window with our focus (it
    // shows); a plug that loses the focus gives the X focus back to its own
    // top-level only when no other one took it.
    const HWND focusTop = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    const HWND xFocusTop = focusTop && focusTop == lastFocusTop_ && surfaces_.count(focusTop) ? focusTop : nullptr;
    for (auto& entry : islands_) {
        Island& i = entry.second;
        const bool in = entry.first == focus && i.plug && i.plugTakesKeys;
        if (in == i.plugFocused)
            continue;
        i.plugFocused = in;
        if (in) {
            XSetInputFocus(display_, i.plug, RevertToParent, CurrentTime);
            sendXEmbed(i.plug, XEMBED_FOCUS_IN, XEMBED_FOCUS_CURRENT, 0, 0);
        } else if (i.plug) {
            sendXEmbed(i.plug, XEMBED_FOCUS_OUT, 0, 0, 0);
            auto top = surfaces_.find(i.topLevel);
            if (top != surfaces_.end() && (!xFocusTop || xFocusTop == i.topLevel))
                XSetInputFocus(display_, top->second.focus, RevertToParent, CurrentTime);
        }
    }
    XFlush(display_);
}

}  // namespace win::x11detail
