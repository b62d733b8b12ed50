// The top-level windows of the X display, as a user at it sees them.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace testing_support {

namespace detail {

inline XErrorHandler& handlerBeforeGoneWindows() {
    static XErrorHandler handler = nullptr;
    return handler;
}

inline int toleratingGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        return 0;
    const XErrorHandler earlier = handlerBeforeGoneWindows();
    return earlier ? earlier(display, error) : 0;
}

}  // namespace detail

// While it lives, an error about a window that went away while it was
// looked at is no failure: the program's windows come and go as the test
// walks them, and Xlib's default handler would end the test's process.
// Other errors go to the handler before it.
class GoneWindowsTolerated {
public:
    GoneWindowsTolerated() : earlier_(XSetErrorHandler(detail::toleratingGoneWindows)) {
        if (earlier_ != detail::toleratingGoneWindows)
            detail::handlerBeforeGoneWindows() = earlier_;
    }
    ~GoneWindowsTolerated() { XSetErrorHandler(earlier_); }
    GoneWindowsTolerated(const GoneWindowsTolerated&) = delete;
    GoneWindowsTolerated& operator=(const GoneWindowsTolerated&) = delete;

private:
    XErrorHandler earlier_;
};

// The program's own window in a child of the root: the child itself, or,
// where a window manager framed it, the window in the frame that carries
// the state a window manager gives its clients (WM_STATE); 0 for a frame
// that holds none.
inline ::Window clientOfTopLevel(Display* display, ::Window top) {
    const GoneWindowsTolerated tolerated;
    const Atom state = XInternAtom(display, "WM_STATE", True);
    std::vector<::Window> pending{top};
    while (state != None && !pending.empty()) {
        const ::Window w = pending.back();
        pending.pop_back();
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, state, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data)
            XFree(data);
        if (type != None)
            return w;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, w, &root, &parent, &children, &count) && children) {
            pending.insert(pending.end(), children, children + count);
            XFree(children);
        }
    }
    return top;
}

// Calls `each` with every top-level window that shows and its title, until
// `each` answers true; the window it stopped at, or 0. Under a window
// manager the window is the program's own, in the manager's frame.
template <class Each>
::Window forEachShownTopLevel(Display* display, Each each) {
    const GoneWindowsTolerated tolerated;
    ::Window root = 0, parent = 0, found = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        const ::Window client = clientOfTopLevel(display, children[i]);
        char* name = nullptr;
        XWindowAttributes a{};
        if (!XFetchName(display, client, &name) || !name)
            continue;
        const std::string title = name;
        XFree(name);
        if (XGetWindowAttributes(display, client, &a) && a.map_state == IsViewable && each(client, title))
            found = client;
    }
    XFree(children);
    return found;
}

// The title of the top-level window that holds the X keyboard focus (the
// program's own window, in a window manager's frame); "" while the focus
// is on no window (none, the root, wherever the pointer is) or on one
// without a title.
inline std::string keyboardTopLevelTitle(Display* display) {
    const GoneWindowsTolerated tolerated;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const ::Window rootWindow = DefaultRootWindow(display);
    if (focus == None || focus == PointerRoot || focus == rootWindow)
        return std::string();
    // Up to the child of the root: the window or its frame.
    for (;;) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count))
            return std::string();
        if (children)
            XFree(children);
        if (parent == rootWindow || parent == 0)
            break;
        focus = parent;
    }
    char* name = nullptr;
    if (!XFetchName(display, clientOfTopLevel(display, focus), &name) || !name)
        return std::string();
    const std::string title = name;
    XFree(name);
    return title;
}

// A top-level window that shows and whose title holds `part`; 0 when none
// does.
inline ::Window shownTopLevel(Display* display, const std::string& part) {
    return forEachShownTopLevel(
        display, [&](::Window, const std::string& title) { return title.find(part) != std::string::npos; });
}

}  // namespace testing_support
