// The X11 back end's state and its one class, shared by the sources that
// implement it: the connection and its main-context source
// (X11Backend.cpp), top-level windows and their pixels (X11Surfaces.cpp),
// islands and their embedded plugs (X11Islands.cpp), drawing on the
// desktop and reading pixels back (X11DesktopDrawing.cpp), the pointer and
// its cursors (X11Pointer.cpp), the event dispatch (X11Events.cpp) and the
// keyboard focus (X11Focus.cpp). Internal to the back end: only its own
// sources include this header.
#pragma once

#include "platform/window/BandRegion.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/x11/X11Backend.h"
#include "platform/window/x11/X11DropTarget.h"
#include "platform/window/x11/X11InputMethod.h"
#include "platform/window/x11/X11Selections.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <glib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win::x11detail {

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
    // The screen rectangles this side asked the server for, oldest first:
    // a configure event showing one of them is our own request coming
    // back, not a change from outside. The server answers in order, so one
    // answered drops those before it; it stays (marked) while a window
    // manager may still echo it a second time, until a later answer or a
    // change from outside.
    struct Request {
        RECT rect{};
        bool answered = false;
    };
    std::vector<Request> requested;
    // The rectangle the server last showed (root position and size).
    RECT shown{};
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
// The installed back end; null while none is.
extern X11Backend* current;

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
    bool islandKey(HWND island, bool press, unsigned keycode, unsigned state);

    // Runs before each wait and each iteration of the main context: the
    // deferred work that must not run inside the core's calls.
    void housekeeping();
    void processEvents();

private:
    void handle(XEvent& event);
    void handleKey(XEvent& keyEvent);
    bool modifierEventChangesNothing(BYTE vk, bool press);
    void matchModifiers(unsigned state);
    void onExpose(const XExposeEvent& event);
    void onMotion(XEvent& event);
    void onButton(const XButtonEvent& event);
    void onMap(const XMapEvent& event);
    void onFocusOut(const XFocusChangeEvent& event);
    void takeFocusBackFromPlug(::Window xfocus);
    void refocusTopLevel(HWND top);
    HWND keyboardTopLevelFor(HWND top) const;
    void onFocusIn(const XFocusChangeEvent& event);
    bool ownsWindow(::Window xid);
    bool isInside(::Window xid, ::Window ancestor);
    ::Window parentOf(::Window xid);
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
    // Shift and Control as the keys given to the core hold them, and
    // whether an event of each that changes nothing is still to come late
    // (matchModifiers).
    struct HeldModifier {
        bool down = false;
        bool lateEventDue = false;
    };
    HeldModifier shift_, control_;
    std::unique_ptr<X11Selections> selections_;
    std::unique_ptr<X11DropTarget> dropTarget_;
    std::unique_ptr<X11InputMethod> inputMethod_;

    Atom netWmIcon_ = 0;
    Atom wmProtocols_, wmDelete_, wmState_, motifHints_, netWmName_, utf8String_, netWorkArea_, netWmOpacity_, xembed_,
        xembedInfo_, netWmWindowType_, typeDialog_, typeNormal_;
};

// The region as X rectangles, for shapes.
std::vector<XRectangle> xRects(const BandRegion& region);

}  // namespace win::x11detail
