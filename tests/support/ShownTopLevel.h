// The top-level windows of the X display, as a user at it sees them.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace testing_support {

// Calls `each` with every top-level window that shows and its title, until
// `each` answers true; the window it stopped at, or 0.
template <class Each>
::Window forEachShownTopLevel(Display* display, Each each) {
    ::Window root = 0, parent = 0, found = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!display || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (!XFetchName(display, children[i], &name) || !name)
            continue;
        const std::string title = name;
        XFree(name);
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && each(children[i], title))
            found = children[i];
    }
    XFree(children);
    return found;
}

// A top-level window that shows and whose title holds `part`; 0 when none
// does.
inline ::Window shownTopLevel(Display* display, const std::string& part) {
    return forEachShownTopLevel(
        display, [&](::Window, const std::string& title) { return title.find(part) != std::string::npos; });
}

}  // namespace testing_support
