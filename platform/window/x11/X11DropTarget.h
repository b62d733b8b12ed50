// The receiving side of the X drag-and-drop protocol (XDND, version 5) for
// our top-levels: each managed top-level says it takes drops; a drag that
// offers "text/uri-list" is accepted over a window that accepts files
// (DropFiles.h), and at the drop the list is fetched from the source, read
// (UriList.h) and posted to that window as WM_DROPFILES; the source then
// hears whether the drop was taken. Everything another program sends is
// bounded: the type list it offers, the list's size, the names in it. One
// drag at a time, as the protocol has it. Internal to the X11 back end;
// Xlib's types are only declared here.
#pragma once

#include "platform/window/WinTypes.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace win {

class X11DropTarget {
public:
    explicit X11DropTarget(Display* display);
    X11DropTarget(const X11DropTarget&) = delete;
    X11DropTarget& operator=(const X11DropTarget&) = delete;

    // Marks a top-level X window as one that takes drops.
    void advertise(unsigned long window);
    // Takes the protocol's messages and the fetched list: true for the
    // events it took.
    bool handle(XEvent& event);

private:
    struct Drag {
        unsigned long source = 0;
        unsigned long window = 0;  // our top-level the drag is over
        bool uriList = false;
        HWND target = nullptr;
        POINT point{};
        bool fetching = false;
    };

    void onEnter(const XEvent& event);
    void onPosition(const XEvent& event);
    void onDrop(const XEvent& event);
    bool onSelectionNotify(const XEvent& event);
    bool offersUriList(const XEvent& enter);
    void send(unsigned long type, long l1, long l2, long l3, long l4);
    void finish(bool taken);

    Display* display_;
    unsigned long aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_, actionCopy_,
        uriList_, property_, incr_;
    Drag drag_;
};

}  // namespace win
