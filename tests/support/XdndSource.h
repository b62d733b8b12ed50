// A program dragging files onto a window through the X drag-and-drop
// protocol (XDND), as a desktop's file manager does: it owns XdndSelection
// and serves "text/uri-list", sends Enter, Position and, once the target's
// Status accepts, Drop, and waits for Finished. Driven by step(), which
// reads its own connection without blocking, so a test runs it beside the
// program under test (in its own process or on a second connection).
#pragma once

// clang-format off
#include "support/ShownTopLevel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#include <string>
#include <vector>

namespace testing_support {

class XdndSource {
public:
    enum class State { Idle, Positioned, Dropped, Finished };

    explicit XdndSource(Display* display) : display_(display) {
        auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
        aware_ = atom("XdndAware");
        enter_ = atom("XdndEnter");
        position_ = atom("XdndPosition");
        status_ = atom("XdndStatus");
        drop_ = atom("XdndDrop");
        finished_ = atom("XdndFinished");
        selection_ = atom("XdndSelection");
        actionCopy_ = atom("XdndActionCopy");
        uriList_ = atom("text/uri-list");
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
    ~XdndSource() { XDestroyWindow(display_, window_); }

    // The topmost shown top-level at the root point that says it takes
    // drops, as a file manager finds where it drags over (the program's own
    // window, in a window manager's frame); 0 when none does.
    Window awareWindowAt(int rootX, int rootY) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            // Bottom to top: the last one that holds the point is on top.
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && rootX >= a.x &&
                    rootY >= a.y && rootX < a.x + a.width && rootY < a.y + a.height) {
                    const Window client = clientOfTopLevel(display_, children[i]);
                    found = awareVersion(client) > 0 ? client : 0;
                }
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    // The protocol version the window says it speaks; 0 for none.
    long awareVersion(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long version = 0;
        if (XGetWindowProperty(display_, window, aware_, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data && count == 1)
            version = static_cast<long>(*reinterpret_cast<Atom*>(data));
        if (data)
            XFree(data);
        return version;
    }

    // Starts a drag of the list (`offered` the type it offers) over the
    // target at the root point.
    void start(Window target, int rootX, int rootY, const std::string& uriList, Atom offered = 0) {
        target_ = target;
        list_ = uriList;
        state_ = State::Idle;
        accepted_ = taken_ = false;
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
        send(enter_, 5L << 24, static_cast<long>(offered ? offered : uriList_), 0, 0);
        send(position_, 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime, static_cast<long>(actionCopy_));
        XFlush(display_);
    }

    // Reads what came: answers the target's Status with Drop, serves the
    // list, notes Finished. The state reached.
    State step() {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == status_ && state_ == State::Idle) {
                accepted_ = (e.xclient.data.l[1] & 1) != 0;
                state_ = State::Positioned;
                send(drop_, 0, CurrentTime, 0, 0);
                state_ = State::Dropped;
            } else if (e.type == ClientMessage && e.xclient.message_type == finished_) {
                taken_ = (e.xclient.data.l[1] & 1) != 0;
                state_ = State::Finished;
            } else if (e.type == SelectionRequest) {
                serve(e.xselectionrequest);
            }
        }
        XFlush(display_);
        return state_;
    }

    bool accepted() const { return accepted_; }
    bool taken() const { return taken_; }
    int listsServed() const { return served_; }

private:
    void send(Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target_;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(window_);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(display_, target_, False, NoEventMask, &e);
    }
    void serve(const XSelectionRequestEvent& r) {
        XEvent answer{};
        answer.xselection.type = SelectionNotify;
        answer.xselection.requestor = r.requestor;
        answer.xselection.selection = r.selection;
        answer.xselection.target = r.target;
        answer.xselection.time = r.time;
        answer.xselection.property = 0;
        if (r.target == uriList_ && r.property) {
            XChangeProperty(display_, r.requestor, r.property, uriList_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list_.data()), static_cast<int>(list_.size()));
            answer.xselection.property = r.property;
            ++served_;
        }
        XSendEvent(display_, r.requestor, False, NoEventMask, &answer);
    }

    Display* display_;
    Window window_ = 0;
    Window target_ = 0;
    std::string list_;
    State state_ = State::Idle;
    bool accepted_ = false;
    bool taken_ = false;
    int served_ = 0;
    Atom aware_, enter_, position_, status_, drop_, finished_, selection_, actionCopy_, uriList_;
};

}  // namespace testing_support
