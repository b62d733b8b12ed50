#include "platform/window/x11/X11Backend.h"
#include "platform/window/x11/X11DisplayModes.h"
#include "platform/window/x11/X11InputMethod.h"
#include "platform/window/x11/X11DropTarget.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/text/FontEngine.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/x11/X11Keys.h"
#include "platform/window/x11/X11Selections.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <glib.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace win {

namespace {

constexpr long kSurfaceEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
// Exposure: what a closed popup uncovered of an island (the GL view) is
// blank on the server until the island's owner draws it again.
constexpr long kIslandEvents =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | SubstructureNotifyMask;

// XEmbed messages and flags the embedder uses.
constexpr long XEMBED_EMBEDDED_NOTIFY = 0;
constexpr long XEMBED_WINDOW_ACTIVATE = 1;
constexpr long XEMBED_REQUEST_FOCUS = 3;
constexpr long XEMBED_FOCUS_IN = 4;
constexpr long XEMBED_FOCUS_OUT = 5;
constexpr long XEMBED_FOCUS_CURRENT = 0;
constexpr unsigned long XEMBED_MAPPED = 1;

struct Surface {
    ::Window xid = 0;
    // The window that holds the X keyboard focus for this top-level: a
    // 1x1 input-only child outside the visible area. With the focus on the
    // top-level itself the server would send keys (and focus-by-pointer
    // events) to whatever descendant the pointer is over, a plug in an
    // island among them; with the focus on this leaf keys always come here.
    ::Window focus = 0;
    Visual* visual = nullptr;
    int depth = 24;
    bool overrideRedirect = false;
    bool argb = false;
    int width = 1;
    int height = 1;
    // The presenting image: shared memory when the server offers it.
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmAttached = false;
    BandRegion shape;
    bool shaped = false;
    bool inputEmpty = false;
    BYTE alpha = 255;
    bool keyed = false;
    COLORREF key = 0;
    bool perPixel = false;
    // The screen rectangles this side asked the server for and has not
    // seen answered yet, oldest first: a configure event showing one of
    // them is our own request coming back, not a change from outside.
    std::vector<RECT> requested;
};

struct Island {
    HWND topLevel = nullptr;
    ::Window xid = 0;
    unsigned long visualId = 0;
    RECT rect{0, 0, 1, 1};
    bool visible = false;
    BandRegion shape;
    bool shapeKnown = false;
    bool input = true;    // false: an empty input shape
    bool orphan = false;  // destroyed by the core; goes unless made again at once
    ::Window plug = 0;
    // Whether the plug speaks XEmbed (it set _XEMBED_INFO) and so handles
    // the keys it is given, passing back what it leaves. A renderer's own
    // window filling the island is a plug too (sized and shown with it)
    // but reads no keys through us: the keyboard never moves into it.
    bool plugTakesKeys = false;
    bool plugFocused = false;
};

class X11Backend;
X11Backend* current = nullptr;

struct XSource {
    GSource base;
    X11Backend* owner;
    GPollFD fd;
};

class X11Backend : public Backend {
public:
    explicit X11Backend(Display* display);
    ~X11Backend() override;

    DWORD tickCount() override { return static_cast<DWORD>((g_get_monotonic_time() - start_) / 1000); }
    void wait(const WaitRequest& request) override;
    void sleep(DWORD milliseconds) override {
        XFlush(display_);
        g_usleep(static_cast<gulong>(milliseconds) * 1000);
    }
    SIZE screenSize() override { return SIZE{DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)}; }
    RECT workArea() override;
    bool monitor(int index, RECT* area, RECT* work) override;
    bool hasCompositor() override { return compositor_; }
    void createSurface(HWND window, const RECT& rect) override;
    void destroySurface(HWND window) override;
    void moveSurface(HWND window, const RECT& rect) override;
    void showSurface(HWND window, bool visible) override;
    void restackSurfaces(const HWND* topFirst, int count) override;
    void setLayer(HWND window, BYTE alpha, bool keyed, COLORREF key, bool perPixel) override;
    void present(HWND window, const PixelBuffer& pixels, const BandRegion& dirty) override;
    void createIsland(HWND island, HWND topLevel) override;
    void destroyIsland(HWND island) override;
    void setIslandGeometry(HWND island, const RECT& rectInTop, bool visible) override;
    void setIslandShape(HWND island, const BandRegion& shape) override;
    void setIslandInput(HWND island, bool accepts) override;
    PixelBuffer* beginDesktopDrawing() override;
    void endDesktopDrawing(const BandRegion& dirty) override;
    // The root window's pixels into `screen` (already sized).
    void readScreen(PixelBuffer& screen);
    void setCursor(HCURSOR cursor) override;
    void ringBell() override {
        XBell(display_, 0);
        XFlush(display_);
    }
    void setSurfaceTitle(HWND window, const std::string& text) override;
    void setSurfaceIcons(HWND window, const std::vector<IconImage>& icons) override;
    void warpPointer(POINT screen) override;
    void grabPointer(bool grab) override;
    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    void clipboardChanged() override { selections_->clipboardChanged(); }
    std::vector<UINT> foreignClipboardFormats() override { return selections_->foreignFormats(); }
    HANDLE readForeignClipboard(UINT format) override { return selections_->readForeign(format); }

    Display* display() { return display_; }
    ::Window root() const { return root_; }
    ::Window surfaceWindow(HWND h) const {
        auto it = surfaces_.find(h);
        return it == surfaces_.end() ? 0 : it->second.xid;
    }
    ::Window islandWindow(HWND h) const {
        auto it = islands_.find(h);
        return it == islands_.end() || it->second.orphan ? 0 : it->second.xid;
    }
    ::Window overlay() const { return overlayMapped_ ? overlay_ : 0; }
    bool readBack(HWND hwnd, PixelBuffer* out);
    X11InputMethod& inputMethod() { return *inputMethod_; }
    void requestVisual(HWND island, unsigned long visualId) { requestedVisuals_[island] = visualId; }

    // Runs before each wait and each iteration of the main context: the
    // deferred work that must not run inside the core's calls.
    void housekeeping();
    void processEvents();

private:
    void handle(XEvent& event);
    void handleKey(XEvent& keyEvent);
    void onExpose(const XExposeEvent& event);
    void onMotion(XEvent& event);
    void onButton(const XButtonEvent& event);
    void onMap(const XMapEvent& event);
    void onFocusOut(const XFocusChangeEvent& event);
    void takeFocusBackFromPlug(::Window xfocus);
    void refocusTopLevel(HWND top);
    void onFocusIn(const XFocusChangeEvent& event);
    bool ownsWindow(::Window xid);
    void onClientMessage(const XClientMessageEvent& event);
    void onCreate(const XCreateWindowEvent& event);
    void onReparent(const XReparentEvent& event);
    void onPropertyNotify(const XPropertyEvent& event);
    void onConfigure(const XConfigureEvent& event);
    void adoptOutsideGeometry(HWND h, const XConfigureEvent& event);
    static void rememberRequest(Surface& s, const RECT& rect);
    void forgetPlug(::Window plug);
    void exposed(HWND hwnd, const RECT& area);
    HWND islandShowing(::Window xid) const;
    void putPixels(Surface& s, const PixelBuffer& pixels, const BandRegion& dirty);
    bool makeImage(Surface& s, int width, int height);
    void dropImage(Surface& s);
    void applyShapes(HWND hwnd, Surface& s);
    void makeIslandWindow(HWND hwnd, Island& island);
    void embedPlug(HWND hwnd, Island& island, ::Window plug);
    void followPlugInfo(::Window plug);
    void sendXEmbed(::Window to, long message, long detail, long data1, long data2);
    void followFocus();
    void followFocusTopLevel(HWND focus);
    ::Cursor cursorFor(HCURSOR cursor);
    ::Cursor imageCursor(HCURSOR cursor);
    void storeTitle(::Window xid, const std::string& text);
    HWND surfaceOf(::Window xid) const;
    HWND islandOf(::Window xid) const;

    Display* display_;
    int screen_;
    ::Window root_;
    Visual* visual_;
    int depth_;
    XVisualInfo argbVisual_{};
    bool haveArgb_ = false;
    Colormap argbColormap_ = 0;
    bool shm_ = false;
    bool shape_ = false;
    bool randr_ = false;
    bool compositor_ = false;
    gint64 start_;
    GSource* source_ = nullptr;
    std::map<HWND, Surface> surfaces_;
    std::map<HWND, Island> islands_;
    std::map<HWND, unsigned long> requestedVisuals_;
    ::Window overlay_ = 0;
    bool overlayMapped_ = false;
    PixelBuffer desktop_;   // the screen with the desktop drawing
    PixelBuffer captured_;  // the screen before it
    BandRegion drawnArea_;  // where the two may differ
    int desktopDrawers_ = 0;
    Surface overlaySurface_;
    HCURSOR cursor_ = nullptr;
    std::map<int, ::Cursor> fontCursors_;
    std::map<HCURSOR, ::Cursor> imageCursors_;  // cursors from resources (shared handles)
    ::Cursor blankCursor_ = 0;
    bool grabbed_ = false;
    HWND lastFocus_ = nullptr;
    HWND lastFocusTop_ = nullptr;
    std::unique_ptr<X11Selections> selections_;
    std::unique_ptr<X11DropTarget> dropTarget_;
    std::unique_ptr<X11InputMethod> inputMethod_;

    Atom netWmIcon_ = 0;
    Atom wmProtocols_, wmDelete_, wmState_, motifHints_, netWmName_, utf8String_, netWorkArea_, netWmOpacity_, xembed_,
        xembedInfo_, netWmWindowType_, typeDialog_, typeNormal_;
};

// Errors come from requests on windows other clients (or the server) let
// go: they are reported and the request is forgotten; the process goes on.
int onXError(Display* display, XErrorEvent* e) {
    char text[160] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "x11: %s (request %d.%d, resource 0x%lx); ignored\n", text, e->request_code, e->minor_code,
                 e->resourceid);
    return 0;
}

gboolean sourcePrepare(GSource* source, gint* timeout) {
    auto* s = reinterpret_cast<XSource*>(source);
    *timeout = -1;
    s->owner->housekeeping();
    return XPending(s->owner->display()) > 0;
}

gboolean sourceCheck(GSource* source) {
    auto* s = reinterpret_cast<XSource*>(source);
    return (s->fd.revents & G_IO_IN) || XPending(s->owner->display()) > 0;
}

gboolean sourceDispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<XSource*>(source)->owner->processEvents();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs sourceFuncs = {sourcePrepare, sourceCheck, sourceDispatch, nullptr, nullptr, nullptr};

std::vector<XRectangle> xRects(const BandRegion& region) {
    std::vector<XRectangle> out;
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
    const std::string cm = "_NET_WM_CM_S" + std::to_string(screen_);
    compositor_ = XGetSelectionOwner(display_, atom(cm.c_str())) != 0;
    if (compositor_ && XMatchVisualInfo(display_, screen_, 32, TrueColor, &argbVisual_)) {
        haveArgb_ = true;
        argbColormap_ = XCreateColormap(display_, root_, argbVisual_.visual, AllocNone);
    }
    selections_ = std::make_unique<X11Selections>(display_, root_);
    dropTarget_ = std::make_unique<X11DropTarget>(display_);
    inputMethod_ = std::make_unique<X11InputMethod>(display_);

    auto* s = reinterpret_cast<XSource*>(g_source_new(&sourceFuncs, sizeof(XSource)));
    s->owner = this;
    s->fd.fd = ConnectionNumber(display_);
    s->fd.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
    g_source_add_poll(&s->base, &s->fd);
    source_ = &s->base;
    g_source_attach(source_, currentQueue().context);
    current = this;
}

X11Backend::~X11Backend() {
    if (current == this)
        current = nullptr;
    g_source_destroy(source_);
    g_source_unref(source_);
    selections_.reset();
    inputMethod_.reset();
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
    XCloseDisplay(display_);
}

void X11Backend::wait(const WaitRequest& request) {
    int timeout = -1;
    if (request.hasDeadline) {
        const auto left = static_cast<std::int32_t>(request.deadline - tickCount());
        timeout = left < 0 ? 0 : left;
    }
    housekeeping();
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
        const auto* v = reinterpret_cast<const long*>(data);
        const RECT r{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                     static_cast<LONG>(v[1] + v[3])};
        const RECT inside = intersectRects(r, area);
        if (!isRectEmpty(inside))
            area = inside;
    }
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
            if (info[i].primary)
                monitors.insert(monitors.begin(), r);
            else
                monitors.push_back(r);
        }
        if (info)
            XRRFreeMonitors(info);
    }
    if (monitors.empty())
        monitors.push_back(RECT{0, 0, size.cx, size.cy});
    if (static_cast<std::size_t>(index) >= monitors.size())
        return false;
    if (area)
        *area = monitors[static_cast<std::size_t>(index)];
    if (work) {
        const RECT w = intersectRects(monitors[static_cast<std::size_t>(index)], workArea());
        *work = isRectEmpty(w) ? monitors[static_cast<std::size_t>(index)] : w;
    }
    return true;
}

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

void X11Backend::rememberRequest(Surface& s, const RECT& rect) {
    constexpr std::size_t kRemembered = 16;
    if (s.requested.size() == kRemembered)
        s.requested.erase(s.requested.begin());
    s.requested.push_back(rect);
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

namespace {

// The image's pixels as 0x00RRGGBB words. The common 32-bit layout with
// the red, green and blue masks of a true-colour visual is read a row at a
// time (a screen's worth of XGetPixel calls is slow enough to be felt
// wherever the screen is captured); any other layout pixel by pixel.
void x11CopyImageRows(XImage* image, PixelBuffer* out, int width, int height) {
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst && image->width >= width &&
                        image->height >= height;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = out->row(y);
        if (direct) {
            const auto* source = reinterpret_cast<const unsigned char*>(image->data) +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(image->bytes_per_line);
            for (int x = 0; x < width; ++x, source += 4)
                row[x] = std::uint32_t(source[0]) | std::uint32_t(source[1]) << 8 | std::uint32_t(source[2]) << 16;
        } else {
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
    }
}

}  // namespace

PixelBuffer* X11Backend::beginDesktopDrawing() {
    ++desktopDrawers_;
    // While earlier drawing still shows (a tracker between its steps) the
    // next drawing goes on over it.
    if (overlayMapped_ || desktopDrawers_ > 1)
        return &desktop_;
    const SIZE size = screenSize();
    // What the screen shows, read from the server only when the drawing
    // first touches a pixel (most screen DCs only measure text); the
    // overlay is not mapped, so it is the windows' own pixels.
    desktop_.resizeDeferred(size.cx, size.cy, [this](PixelBuffer& screen) {
        readScreen(screen);
        captured_ = screen;
    });
    drawnArea_.clear();
    if (!overlay_) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = ExposureMask;
        overlay_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy),
                                 0, depth_, InputOutput, visual_, CWOverrideRedirect | CWEventMask, &a);
        // Clicks pass through to the windows below.
        if (shape_)
            XShapeCombineRectangles(display_, overlay_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, YXBanded);
        overlaySurface_.xid = overlay_;
        overlaySurface_.visual = visual_;
        overlaySurface_.depth = depth_;
    }
    return &desktop_;
}

void X11Backend::readScreen(PixelBuffer& screen) {
    XImage* shot = XGetImage(display_, root_, 0, 0, static_cast<unsigned>(screen.width()),
                             static_cast<unsigned>(screen.height()), AllPlanes, ZPixmap);
    // Every pixel is written: the deferred buffer's storage holds no
    // cleared pixels of its own. What the server cannot give shows black.
    if (!shot || shot->width < screen.width() || shot->height < screen.height())
        screen.fill(screen.bounds(), 0);
    if (!shot)
        return;
    x11CopyImageRows(shot, &screen, std::min(screen.width(), shot->width), std::min(screen.height(), shot->height));
    XDestroyImage(shot);
}

void X11Backend::endDesktopDrawing(const BandRegion& dirty) {
    if (desktopDrawers_ <= 0)
        return;
    --desktopDrawers_;
    // No pixel was read or written: nothing drawn, nothing to show.
    if (desktop_.deferred())
        return;
    drawnArea_.unite(dirty);
    drawnArea_.intersect(desktop_.bounds());
    // The overlay shows exactly the pixels the drawing changed; drawing
    // undone (a tracker erasing itself) takes it away, and the windows
    // below show live again.
    BandRegion changed;
    for (const RECT& r : drawnArea_.rects())
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* now = desktop_.row(y);
            const std::uint32_t* before = captured_.row(y);
            for (int x = r.left; x < r.right;) {
                if (now[x] == before[x]) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < r.right && now[x] != before[x])
                    ++x;
                changed.unite(RECT{from, y, x, y + 1});
            }
        }
    drawnArea_ = changed;
    if (changed.empty()) {
        if (overlayMapped_)
            XUnmapWindow(display_, overlay_);
        overlayMapped_ = false;
        XFlush(display_);
        return;
    }
    if (shape_) {
        std::vector<XRectangle> rects = xRects(changed);
        XShapeCombineRectangles(display_, overlay_, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                ShapeSet, YXBanded);
    }
    if (!overlayMapped_) {
        XMapRaised(display_, overlay_);
        overlayMapped_ = true;
    }
    putPixels(overlaySurface_, desktop_, dirty);
}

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

int X11Backend::messageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    // No drawn message box on this screen yet: the box is reported and
    // answered with its default button.
    const int answer = defaultMessageBoxAnswer(type);
    std::fprintf(stderr, "message box \"%s\": %s (answered %d)\n", caption.c_str(), text.c_str(), answer);
    return answer;
}

bool X11Backend::readBack(HWND hwnd, PixelBuffer* out) {
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end())
        return false;
    XSync(display_, False);
    XImage* image = XGetImage(display_, it->second.xid, 0, 0, static_cast<unsigned>(it->second.width),
                              static_cast<unsigned>(it->second.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out->resize(it->second.width, it->second.height);
    x11CopyImageRows(image, out, it->second.width, it->second.height);
    XDestroyImage(image);
    return true;
}

HWND X11Backend::surfaceOf(::Window xid) const {
    for (const auto& entry : surfaces_)
        if (entry.second.xid == xid)
            return entry.first;
    return nullptr;
}

HWND X11Backend::islandOf(::Window xid) const {
    for (const auto& entry : islands_)
        if (entry.second.xid == xid && !entry.second.orphan)
            return entry.first;
    return nullptr;
}

void X11Backend::exposed(HWND hwnd, const RECT& area) {
    auto it = surfaces_.find(hwnd);
    const PixelBuffer* pixels = topLevelSurface(hwnd);
    if (it != surfaces_.end() && pixels)
        putPixels(it->second, *pixels, BandRegion(area));
}

void X11Backend::processEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (!inputMethod_->filter(event))
            handle(event);
    }
}

void X11Backend::handleKey(XEvent& keyEvent) {
    XKeyEvent& event = keyEvent.xkey;
    HWND top = surfaceOf(event.window);
    for (const auto& entry : surfaces_)
        if (!top && entry.second.focus == event.window)
            top = entry.first;
    RawInput in;
    if (event.type == KeyPress && event.keycode == 0) {
        // Text the input method committed: a finished composition.
        unsigned long keysym = 0;
        const std::u32string text = decodeUtf8(inputMethod_->lookup(top, keyEvent, &keysym));
        if (text.empty())
            return;
        in.kind = RawInput::Kind::CompositionStart;
        injectInput(in);
        in.kind = RawInput::Kind::CompositionResult;
        in.text = text;
        injectInput(in);
        in.kind = RawInput::Kind::CompositionEnd;
        in.text.clear();
        injectInput(in);
        return;
    }
    const KeySym sym = XLookupKeysym(&event, 0);
    const X11Key key = keyOfKeysym(sym);
    if (key.vk) {
        in.kind = event.type == KeyPress ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
        in.vk = key.vk;
        in.scanCode = key.scanCode;
        in.extended = key.extended;
        injectInput(in);
        return;
    }
    if (event.type != KeyPress)
        return;
    // A key outside the layout that types a character comes as the
    // character alone, in the units a narrow window takes.
    unsigned long typed = 0;
    const std::u32string text = decodeUtf8(inputMethod_->lookup(top, keyEvent, &typed));
    in.kind = RawInput::Kind::Char;
    for (char32_t c : text)
        for (UINT unit : narrowCharacterUnits(c)) {
            in.character = unit;
            injectInput(in);
        }
}

void X11Backend::onExpose(const XExposeEvent& event) {
    const RECT area{event.x, event.y, event.x + event.width, event.y + event.height};
    if (event.window == overlay_ && overlayMapped_)
        putPixels(overlaySurface_, desktop_, BandRegion(area));
    else if (const HWND h = surfaceOf(event.window))
        exposed(h, area);
    else if (const HWND island = islandShowing(event.window))
        InvalidateRect(island, nullptr, FALSE);  // a GL view draws whole frames
}

// The island whose window, or whose plug (a renderer's own window filling
// it), is the X window.
HWND X11Backend::islandShowing(::Window xid) const {
    for (const auto& entry : islands_)
        if (!entry.second.orphan && (entry.second.xid == xid || entry.second.plug == xid))
            return entry.first;
    return nullptr;
}

// Only the latest position of a run of motion counts.
void X11Backend::onMotion(XEvent& event) {
    XEvent next;
    while (XCheckTypedEvent(display_, MotionNotify, &next))
        event = next;
    RawInput in;
    in.kind = RawInput::Kind::MouseMove;
    in.point = POINT{event.xmotion.x_root, event.xmotion.y_root};
    injectInput(in);
}

// Buttons 1 to 3 are the left, middle and right buttons; 4 and 5 a notch
// of the wheel each way, counted on the press.
void X11Backend::onButton(const XButtonEvent& event) {
    RawInput in;
    in.point = POINT{event.x_root, event.y_root};
    const unsigned b = event.button;
    if (b == Button4 || b == Button5) {
        if (event.type == ButtonRelease)
            return;
        in.kind = RawInput::Kind::Wheel;
        in.wheelDelta = b == Button4 ? 120 : -120;
    } else if (b >= Button1 && b <= Button3) {
        in.kind = event.type == ButtonPress ? RawInput::Kind::ButtonDown : RawInput::Kind::ButtonUp;
        in.button = b == Button1 ? 0 : b == Button3 ? 1 : 2;
    } else {
        return;
    }
    // A click gives the keyboard to the window that then holds our focus
    // (followFocus), also when another client took it meanwhile.
    if (in.kind == RawInput::Kind::ButtonDown)
        lastFocusTop_ = nullptr;
    injectInput(in);
}

// A managed frame that shows takes the keyboard, so keys reach us without
// a window manager too.
void X11Backend::onMap(const XMapEvent& event) {
    auto it = surfaces_.find(surfaceOf(event.window));
    if (it != surfaces_.end() && !it->second.overrideRedirect)
        XSetInputFocus(display_, it->second.focus, RevertToParent, CurrentTime);
}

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
// on a click, on activation): X then sends keys to whichever of its
// windows lies under the pointer, a plug among them, past the core. The
// focus goes where the core holds it.
void X11Backend::onFocusIn(const XFocusChangeEvent& event) {
    if (event.mode != NotifyNormal || event.detail == NotifyInferior || event.detail == NotifyPointer ||
        event.detail == NotifyPointerRoot || event.detail == NotifyDetailNone)
        return;
    for (const auto& entry : surfaces_)
        if (entry.second.xid == event.window) {
            ::Window now = 0;
            int revert = 0;
            XGetInputFocus(display_, &now, &revert);
            if (now == event.window)
                refocusTopLevel(entry.first);
            return;
        }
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
    // The plug's own window or one inside it.
    std::vector<::Window> chain;
    for (::Window xid = xfocus; xid && xid != root_ && chain.size() < 64;) {
        chain.push_back(xid);
        ::Window rootWindow = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, xid, &rootWindow, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        xid = parent;
    }
    for (auto& entry : islands_) {
        const Island& i = entry.second;
        if (!i.plug || std::find(chain.begin(), chain.end(), i.plug) == chain.end())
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
        ::Window rootWindow = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, xid, &rootWindow, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        xid = parent;
    }
    return false;
}

void X11Backend::onClientMessage(const XClientMessageEvent& event) {
    if (event.message_type == wmProtocols_ && static_cast<Atom>(event.data.l[0]) == wmDelete_) {
        if (const HWND h = surfaceOf(event.window))
            PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (event.message_type == xembed_ && event.data.l[1] == XEMBED_REQUEST_FOCUS) {
        // A plug asks through the embedder window it lives in.
        if (const HWND island = islandOf(event.window))
            SetFocus(island);
    }
}

// A window made inside an island's embedder is the island's plug.
void X11Backend::onCreate(const XCreateWindowEvent& event) {
    if (const HWND h = islandOf(event.parent))
        embedPlug(h, islands_[h], event.window);
}

void X11Backend::onReparent(const XReparentEvent& event) {
    if (const HWND h = islandOf(event.parent)) {
        if (islands_[h].plug != event.window)
            embedPlug(h, islands_[h], event.window);
    } else {
        forgetPlug(event.window);  // the plug left
    }
}

void X11Backend::onPropertyNotify(const XPropertyEvent& event) {
    if (event.atom != xembedInfo_)
        return;
    for (auto& entry : islands_)
        if (entry.second.plug && entry.second.plug == event.window)
            followPlugInfo(entry.second.plug);
}

// The embedder sizes a plug: it always fills its island.
void X11Backend::onConfigure(const XConfigureEvent& event) {
    if (const HWND h = surfaceOf(event.window))
        adoptOutsideGeometry(h, event);
    for (auto& entry : islands_) {
        Island& i = entry.second;
        if (!i.plug || i.plug != event.window)
            continue;
        const int w = std::max<int>(1, i.rect.right - i.rect.left);
        const int h = std::max<int>(1, i.rect.bottom - i.rect.top);
        if (event.x != 0 || event.y != 0 || event.width != w || event.height != h)
            XMoveResizeWindow(display_, i.plug, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
}

// A top-level window moved or sized from outside (the window manager, the
// user dragging its border) takes that rectangle in the window layer too,
// which sends it WM_SIZE: its contents, and where clicks land in them,
// follow the new size. Our own requests coming back change nothing.
void X11Backend::adoptOutsideGeometry(HWND h, const XConfigureEvent& event) {
    auto it = surfaces_.find(h);
    if (it == surfaces_.end() || it->second.overrideRedirect)
        return;
    Surface& s = it->second;
    // Under a window manager the window may sit in a frame of its own: the
    // event's position is then in the frame, so the root position is asked
    // for. Synthetic events and windows right on the root give root
    // positions already.
    int x = event.x, y = event.y;
    if (!event.send_event) {
        ::Window rootOf = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, s.xid, &rootOf, &parent, &children, &count))
            return;
        if (children)
            XFree(children);
        ::Window child = 0;
        if (parent != root_ && !XTranslateCoordinates(display_, s.xid, root_, 0, 0, &x, &y, &child))
            return;
    }
    const RECT seen{x, y, x + std::max(1, event.width), y + std::max(1, event.height)};
    const auto same = [&](const RECT& r) {
        return r.left == seen.left && r.top == seen.top && r.right == seen.right && r.bottom == seen.bottom;
    };
    // The server answers requests in order: one answered leaves only the
    // later ones outstanding.
    const auto answered = std::find_if(s.requested.begin(), s.requested.end(), same);
    if (answered != s.requested.end()) {
        s.requested.erase(s.requested.begin(), answered + 1);
        return;
    }
    RECT now{};
    if (!GetWindowRect(h, &now) || same(now))
        return;
    SetWindowPos(h, nullptr, seen.left, seen.top, seen.right - seen.left, seen.bottom - seen.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void X11Backend::forgetPlug(::Window plug) {
    for (auto& entry : islands_)
        if (entry.second.plug == plug) {
            entry.second.plug = 0;
            entry.second.plugTakesKeys = false;
        }
}

// One line an event.
void X11Backend::handle(XEvent& event) {
    if (selections_->handle(event) || dropTarget_->handle(event))
        return;
    switch (event.type) {
    case Expose: onExpose(event.xexpose); break;
    case MotionNotify: onMotion(event); break;
    case ButtonPress: onButton(event.xbutton); break;
    case ButtonRelease: onButton(event.xbutton); break;
    case KeyPress: handleKey(event); break;
    case KeyRelease: handleKey(event); break;
    case MapNotify: onMap(event.xmap); break;
    case ClientMessage: onClientMessage(event.xclient); break;
    case CreateNotify: onCreate(event.xcreatewindow); break;
    case ReparentNotify: onReparent(event.xreparent); break;
    case PropertyNotify: onPropertyNotify(event.xproperty); break;
    case ConfigureNotify: onConfigure(event.xconfigure); break;
    case DestroyNotify: forgetPlug(event.xdestroywindow.window); break;
    case FocusIn: onFocusIn(event.xfocus); break;
    case FocusOut: onFocusOut(event.xfocus); break;
    case MappingNotify: XRefreshKeyboardMapping(&event.xmapping); break;
    default: break;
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
            if (top != surfaces_.end())
                XSetInputFocus(display_, top->second.focus, RevertToParent, CurrentTime);
        }
    }
    XFlush(display_);
}

}  // namespace

std::unique_ptr<Backend> makeX11Backend(const BackendOptions&, std::string* error) {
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
        XCloseDisplay(display);
        if (error)
            *error = "the X screen is not 24-bit true colour (Xvfb: -screen 0 1280x1024x24)";
        return nullptr;
    }
    return std::make_unique<X11Backend>(display);
}

unsigned long x11SurfaceWindow(HWND topLevel) { return current ? current->surfaceWindow(topLevel) : 0; }

unsigned long x11IslandWindow(HWND island) { return current ? current->islandWindow(island) : 0; }
bool x11Installed() { return current != nullptr; }

void x11RequestIslandVisual(HWND island, unsigned long visualId) {
    if (current)
        current->requestVisual(island, visualId);
}

bool x11ReadBack(HWND topLevel, PixelBuffer* out) { return current && out && current->readBack(topLevel, out); }

bool x11InputMethodOpened() { return current && current->inputMethod().opened(); }

bool x11CompositionSpot(HWND topLevel, POINT* spot) {
    return current && current->inputMethod().spotFor(topLevel, spot);
}

unsigned long x11DesktopOverlay() { return current ? current->overlay() : 0; }

bool x11BackendInstalled() { return current != nullptr; }

}  // namespace win
