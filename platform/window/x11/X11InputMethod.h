// The X input method of the X11 back end. It is opened once per display
// after the locale's modifiers (XMODIFIERS names a method server; without
// one, or when it does not answer, the local method composes dead keys and
// Multi_key sequences from the locale's table). Each top-level surface gets
// an input context: preedit at a spot with no status area when the method
// offers that, else nothing/nothing. The spot follows the focus window's
// composition form (ImmSetCompositionWindow), else its caret. Every event
// passes the method's filter first; text the method commits arrives as a key
// press with keycode 0 and is read with Xutf8LookupString. A method server
// that goes away takes its contexts with it; when one starts later it is
// opened again and every surface gets its context back. Internal to the X11
// back end; Xlib's types are only declared here.
#pragma once

#include "platform/window/WinTypes.h"

#include <map>
#include <string>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
typedef struct _XIM* XIM;
typedef struct _XIC* XIC;

namespace win {

class X11InputMethod {
public:
    explicit X11InputMethod(Display* display);
    ~X11InputMethod();
    X11InputMethod(const X11InputMethod&) = delete;
    X11InputMethod& operator=(const X11InputMethod&) = delete;

    bool opened() const { return im_ != nullptr; }
    // Whether contexts place their preedit at a spot (else nothing/nothing).
    bool positionStyle() const { return positionStyle_; }

    // The context of a top-level whose X window is `client` and whose keys
    // arrive at `focus`. Answers the events the method needs on `focus`
    // beyond the key events (0 without a method).
    long createContext(HWND top, unsigned long client, unsigned long focus);
    void destroyContext(HWND top);
    // The keyboard moved to this top-level's surface (null: to none of ours).
    void focus(HWND top);
    // XFilterEvent: true when the method took the event. A key press first
    // places the spot of the top-level it goes to.
    bool filter(XEvent& event);
    // The text a key press types (UTF-8) and its keysym, read through the
    // top-level's context when it has one (Xutf8LookupString), else by
    // XLookupString in Latin-1.
    std::string lookup(HWND top, XEvent& keyPress, unsigned long* keysym);

    // Where the top-level's composition goes now, in the coordinates of its
    // focus window: the focus window's composition form when it set a point
    // or a rectangle, else the bottom of its caret (the spot is on the
    // text's baseline); false when the focus is elsewhere or neither is set.
    bool spotFor(HWND top, POINT* out) const;

private:
    struct Context {
        XIC ic = nullptr;
        unsigned long client = 0;
        unsigned long focus = 0;
        bool spotSet = false;  // given to the context
        POINT spot{0, 0};
    };

    void open();
    void makeContext(HWND top, Context& context);
    void placeSpot(HWND top, Context& context);
    HWND topOfFocusWindow(unsigned long xid) const;
    static void destroyed(XIM im, char* clientData, char* callData);
    static void instantiated(Display* display, char* clientData, char* callData);

    Display* display_;
    XIM im_ = nullptr;
    bool positionStyle_ = false;
    bool waitingForServer_ = false;
    HWND focused_ = nullptr;
    std::map<HWND, Context> contexts_;
};

}  // namespace win
