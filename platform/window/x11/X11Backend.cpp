/*
 * Ties the core to an X server: sets up the connection, feeds its events into the GLib main
 * context, and answers questions about the work area and monitors. makeX11Backend checks the
 * screen's pixel layout before it builds an X11Backend, which then owns the display and closes it
 * last. The constructor attaches an event source to the current queue's context, so X events are
 * handled as that context runs. The free functions at the end go through current, and without a
 * backend they do nothing or answer zero or false.
 */
#include "platform/window/x11/X11BackendDetail.h"
#include "platform/window/x11/X11DisplayModes.h"
#include "platform/window/WindowSystem.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>

namespace win::x11detail {

namespace {

// Errors come from requests on windows other clients (or the server) let
// go: they are reported and the request is forgotten; the process goes on.
int onXError(Display* display, XErrorEvent* e) {
    char text[160] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "x11: %s (request %d.%d, resource 0x%lx); ignored\n", text, e->request_code, e->minor_code,
                 e->resourceid);
    // Xlib ignores this value. Replacing its default handler, which exits the process, is what
    // lets the program continue.
    return 0;
}

gboolean sourcePrepare(GSource* source, gint* timeout) {
    auto* s = reinterpret_cast<XSource*>(source);
    *timeout = -1;
    // Runs before the queue is examined, on each pass of the main loop, so it has to stay quick.
    s->owner->housekeeping();
    // Xlib may already have read events from the socket into its own queue, where polling the
    // descriptor would not show them. XPending looks there and also flushes pending requests.
    return XPending(s->owner->display()) > 0;
}

gboolean sourceCheck(GSource* source) {
    auto* s = reinterpret_cast<XSource*>(source);
    return (s->fd.revents & G_IO_IN) || XPending(s->owner->display()) > 0;
}

gboolean sourceDispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<XSource*>(source)->owner->processEvents();
    // Any other answer would detach the source and end event handling.
    return G_SOURCE_CONTINUE;
}

GSourceFuncs sourceFuncs = {sourcePrepare, sourceCheck, sourceDispatch, nullptr, nullptr, nullptr};

}  // namespace

// The backend the free functions use. A later constructor replaces it, and a destructor clears it
// only when it still points to itself.
X11Backend* current = nullptr;

std::vector<XRectangle> xRects(const BandRegion& region) {
    std::vector<XRectangle> out;
    // X rectangles hold 16-bit values and the casts do not clamp, so positions must lie within
    // -32768 to 32767 and sizes within 65535.
    for (const RECT& r : region.rects())
        out.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                 static_cast<unsigned short>(r.right - r.left),
                                 static_cast<unsigned short>(r.bottom - r.top)});
    return out;
}

X11Backend::X11Backend(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      visual_(DefaultVisual(display, screen_)),
      depth_(DefaultDepth(display, screen_)),
      start_(g_get_monotonic_time()) {
    XSetErrorHandler(onXError);
    // Held keys repeat as presses alone, as the core expects (bit 30).
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) == True;
    int eventBase = 0, errorBase = 0;
    shape_ = XShapeQueryExtension(display_, &eventBase, &errorBase) == True;
    randr_ = XRRQueryExtension(display_, &eventBase, &errorBase) == True;
    // False creates a missing atom, so a name no other client has used yet still gets a value.
    auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
    wmProtocols_ = atom("WM_PROTOCOLS");
    wmDelete_ = atom("WM_DELETE_WINDOW");
    wmState_ = atom("_NET_WM_STATE");
    motifHints_ = atom("_MOTIF_WM_HINTS");
    netWmName_ = atom("_NET_WM_NAME");
    utf8String_ = atom("UTF8_STRING");
    netWmIcon_ = atom("_NET_WM_ICON");
    netWorkArea_ = atom("_NET_WORKAREA");
    netWmOpacity_ = atom("_NET_WM_WINDOW_OPACITY");
    xembed_ = atom("_XEMBED");
    xembedInfo_ = atom("_XEMBED_INFO");
    netWmWindowType_ = atom("_NET_WM_WINDOW_TYPE");
    typeDialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    typeNormal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    // A compositing manager owns one selection per screen: for screen 0 its name is _NET_WM_CM_S0.
    const std::string cm = "_NET_WM_CM_S" + std::to_string(screen_);
    compositor_ = XGetSelectionOwner(display_, atom(cm.c_str())) != 0;
    if (compositor_ && XMatchVisualInfo(display_, screen_, 32, TrueColor, &argbVisual_)) {
        haveArgb_ = true;
        // A window whose visual differs from the root's needs a colormap made for that visual, or
        // the server refuses it with BadMatch.
        argbColormap_ = XCreateColormap(display_, root_, argbVisual_.visual, AllocNone);
    }
    selections_ = std::make_unique<X11Selections>(display_, root_);
    dropTarget_ = std::make_unique<X11DropTarget>(display_);
    inputMethod_ = std::make_unique<X11InputMethod>(display_);

    // Allocated at the size of XSource, which leaves room after the GSource for the owner and the
    // poll record.
    auto* s = reinterpret_cast<XSource*>(g_source_new(&sourceFuncs, sizeof(XSource)));
    s->owner = this;
    s->fd.fd = ConnectionNumber(display_);
    s->fd.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
    g_source_add_poll(&s->base, &s->fd);
    // The reference from g_source_new is kept for the destructor; attaching gives the context its
    // own.
    source_ = &s->base;
    g_source_attach(source_, currentQueue().context);
    current = this;
}

X11Backend::~X11Backend() {
    if (current == this)
        current = nullptr;
    // The source goes first, so no event is dispatched into a backend that is being taken apart.
    // Destroying detaches it, and the unref drops our own reference.
    g_source_destroy(source_);
    g_source_unref(source_);
    selections_.reset();
    inputMethod_.reset();
    // Islands are native children of the top-levels. Destroying a top-level first would take them
    // along on the server, and these calls would then name dead windows.
    for (auto& entry : islands_)
        if (entry.second.xid)
            XDestroyWindow(display_, entry.second.xid);
    for (auto& entry : surfaces_) {
        dropImage(entry.second);
        XDestroyWindow(display_, entry.second.xid);
    }
    if (overlay_) {
        dropImage(overlaySurface_);
        XDestroyWindow(display_, overlay_);
    }
    for (auto& c : fontCursors_)
        XFreeCursor(display_, c.second);
    for (auto& c : imageCursors_)
        XFreeCursor(display_, c.second);
    if (blankCursor_)
        XFreeCursor(display_, blankCursor_);
    if (argbColormap_)
        XFreeColormap(display_, argbColormap_);
    // Last, because the releases above are requests on this connection.
    XCloseDisplay(display_);
}

void X11Backend::wait(const WaitRequest& request) {
    int timeout = -1;
    if (request.hasDeadline) {
        // Read as signed, so a late deadline shows as negative: 1000 at tick 1030 gives -30 and a
        // wait of 0. Without a deadline the wait stays at -1.
        const auto left = static_cast<std::int32_t>(request.deadline - tickCount());
        timeout = left < 0 ? 0 : left;
    }
    housekeeping();
    // Flushed after housekeeping, so requests it makes also leave the buffer before the thread
    // blocks.
    XFlush(display_);
    waitOnMainContext(timeout);
}

RECT X11Backend::workArea() {
    const SIZE size = screenSize();
    RECT area{0, 0, size.cx, size.cy};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, netWorkArea_, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 4) {
        // Xlib hands over format 32 data as an array of long, even where long has 64 bits. The
        // values are x, y, width and height: 0, 27, 1920, 1053 gives a bottom of 1080.
        const auto* v = reinterpret_cast<const long*>(data);
        const RECT r{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                     static_cast<LONG>(v[1] + v[3])};
        // Cut to the screen; an area wholly outside it is dropped in favour of the whole screen.
        const RECT inside = intersectRects(r, area);
        if (!isRectEmpty(inside))
            area = inside;
    }
    // Freed on its own condition, since a property of the wrong format or length still comes with
    // memory.
    if (data)
        XFree(data);
    return area;
}

bool X11Backend::monitor(int index, RECT* area, RECT* work) {
    if (index < 0)
        return false;
    const SIZE size = screenSize();
    std::vector<RECT> monitors;
    if (randr_) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(display_, root_, True, &count);
        for (int i = 0; info && i < count; ++i) {
            const RECT r{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
            // The primary monitor moves to the front and so gets index 0; the others keep the
            // server's order.
            if (info[i].primary)
                monitors.insert(monitors.begin(), r);
            else
                monitors.push_back(r);
        }
        if (info)
            XRRFreeMonitors(info);
    }
    // Without RandR, or with an empty list from it, the whole screen counts as one monitor.
    if (monitors.empty())
        monitors.push_back(RECT{0, 0, size.cx, size.cy});
    if (static_cast<std::size_t>(index) >= monitors.size())
        return false;
    if (area)
        *area = monitors[static_cast<std::size_t>(index)];
    if (work) {
        // One work area covers the whole screen, so each monitor takes its share: area (0,
        // 30)-(3840, 1080) gives a monitor at (1920, 0)-(3840, 1080) the part from (1920, 30).
        // With no overlap the full monitor is used.
        const RECT w = intersectRects(monitors[static_cast<std::size_t>(index)], workArea());
        *work = isRectEmpty(w) ? monitors[static_cast<std::size_t>(index)] : w;
    }
    return true;
}

int X11Backend::messageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    // No drawn message box on this screen yet: the box is reported and
    // answered with its default button.
    const int answer = defaultMessageBoxAnswer(type);
    std::fprintf(stderr, "message box \"%s\": %s (answered %d)\n", caption.c_str(), text.c_str(), answer);
    return answer;
}

}  // namespace win::x11detail

namespace win {

using x11detail::current;
using x11detail::X11Backend;

std::unique_ptr<Backend> makeX11Backend(const BackendOptions&, std::string* error) {
    // A null name makes Xlib use the DISPLAY variable, which is why the error text quotes it.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (error) {
            const char* name = std::getenv("DISPLAY");
            *error = std::string("cannot open the X display '") + (name ? name : "") + "'";
        }
        return nullptr;
    }
    // Our buffers are 32-bit xRGB words, presented as they are.
    const int screen = DefaultScreen(display);
    const Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF) {
        // The display still belongs to this function here, so it is closed before failing; past
        // this point the backend closes it.
        XCloseDisplay(display);
        if (error)
            *error = "the X screen is not 24-bit true colour (Xvfb: -screen 0 1280x1024x24)";
        return nullptr;
    }
    return std::make_unique<X11Backend>(display);
}

unsigned long x11SurfaceWindow(HWND topLevel) { return current ? current->surfaceWindow(topLevel) : 0; }

unsigned long x11IslandWindow(HWND island) { return current ? current->islandWindow(island) : 0; }
bool x11IslandKey(HWND island, bool press, unsigned keycode, unsigned state) {
    return current && current->islandKey(island, press, keycode, state);
}
bool x11Installed() { return current != nullptr; }

// Without a backend the request is dropped, not kept for a later one.
void x11RequestIslandVisual(HWND island, unsigned long visualId) {
    if (current)
        current->requestVisual(island, visualId);
}

bool x11ReadBack(HWND topLevel, PixelBuffer* out) { return current && out && current->readBack(topLevel, out); }

bool x11InputMethodOpened() { return current && current->inputMethod().opened(); }

// When no backend is installed, spot is left untouched.
bool x11CompositionSpot(HWND topLevel, POINT* spot) {
    return current && current->inputMethod().spotFor(topLevel, spot);
}

unsigned long x11DesktopOverlay() { return current ? current->overlay() : 0; }

bool x11BackendInstalled() { return current != nullptr; }

}  // namespace win
