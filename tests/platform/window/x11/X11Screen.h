// A fixture for tests on a real X display (under Xvfb): installs the X11
// back end and a message log, and keeps a second X connection that plays
// another program (XTest input, reading the screen, foreign windows).
#pragma once

#include "platform/uitest/MessageLog.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/Messaging.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

// GoogleTest before Xlib: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xt {

class X11Screen : public ::testing::Test {
protected:
    void SetUp() override {
        // One connection stays open for the whole program: a server with
        // no clients resets, and a test starting during the reset would
        // find no display.
        static Display* keeper = XOpenDisplay(nullptr);
        ASSERT_NE(keeper, nullptr) << "no X display";
        ASSERT_NE(win::installBackend("x11"), nullptr) << "no X display";
        win::setMessageObserver(&log);
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
    }

    void TearDown() override {
        for (win::HWND h : windows)
            if (win::IsWindow(h))
                win::DestroyWindow(h);
        drain();
        win::setMessageObserver(nullptr);
        win::uninstallBackend();
        if (other)
            XCloseDisplay(other);
    }

    win::HWND make(win::DWORD exStyle, const char* cls, const char* text, win::DWORD style, int x, int y, int w, int h,
                   win::HWND parent = nullptr) {
        const win::HWND hwnd =
            win::CreateWindowEx(exStyle, cls, text, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }

    // Lets the server catch up with the second client and dispatches what
    // our queue holds now.
    void drain() {
        if (other)
            XSync(other, False);
        uitest::Screen::pump();
    }

    // Dispatches our messages until the state `reached` tells of is there:
    // false when it never comes within a bound that only a hang reaches.
    bool settleUntil(const std::function<bool()>& reached, int boundMilliseconds = 60000) {
        const win::DWORD start = win::GetTickCount();
        for (;;) {
            drain();
            if (reached())
                return true;
            if (win::GetTickCount() - start >= static_cast<win::DWORD>(boundMilliseconds))
                return false;
            usleep(2000);
        }
    }

    // Whether the X window is mapped and shows on the screen.
    bool viewable(unsigned long xid) {
        XWindowAttributes a;
        return xid && XGetWindowAttributes(other, xid, &a) && a.map_state == IsViewable;
    }

    // Whether the X keyboard focus is on the X window or inside it.
    bool hasXFocus(unsigned long xid) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(other, &focus, &revert);
        while (focus && focus != PointerRoot && focus != xid) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(other, focus, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            focus = parent == root ? 0 : parent;
        }
        return xid && focus == xid;
    }

    // The X window's rectangle on the screen (in a window manager's frame
    // too), as the server holds it now.
    win::RECT rootRect(unsigned long xid) {
        XWindowAttributes a{};
        int x = 0, y = 0;
        Window child = 0;
        if (!XGetWindowAttributes(other, xid, &a) ||
            !XTranslateCoordinates(other, xid, DefaultRootWindow(other), 0, 0, &x, &y, &child))
            return win::RECT{};
        return win::RECT{x, y, x + a.width, y + a.height};
    }

    static std::string describe(const win::RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
               std::to_string(r.bottom - r.top);
    }

    void click(int x, int y) {
        XTestFakeMotionEvent(other, -1, x, y, 0);
        XTestFakeButtonEvent(other, 1, True, 0);
        XTestFakeButtonEvent(other, 1, False, 0);
        XSync(other, False);
    }

    // Types the A key through the server (the log cleared first) and waits
    // until it went down in the window; false at the hang bound.
    bool typedKeyReaches(win::HWND hwnd) {
        log.clear();
        const KeyCode a = XKeysymToKeycode(other, XK_a);
        XTestFakeKeyEvent(other, a, True, 0);
        XTestFakeKeyEvent(other, a, False, 0);
        XSync(other, False);
        return settleUntil([&] {
            const auto entries = log.entries();
            return std::any_of(entries.begin(), entries.end(), [&](const uitest::LoggedMessage& m) {
                return m.hwnd == hwnd && m.message == win::WM_KEYDOWN;
            });
        });
    }

    // The screen's pixel as 0x00RRGGBB.
    std::uint32_t screenPixel(int x, int y) {
        XImage* image = XGetImage(other, DefaultRootWindow(other), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const auto p = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    uitest::MessageLog log;
    Display* other = nullptr;
    std::vector<win::HWND> windows;
};

// A window class of DefWindowProc on a system colour's brush.
inline void registerClass(const char* name, int colorIndex) {
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(colorIndex + 1));
    wc.lpszClassName = name;
    win::RegisterClassEx(&wc);
}

// A window's bounding shape as the server holds it.
inline win::BandRegion boundingShape(Display* display, unsigned long window) {
    int count = 0, order = 0;
    XRectangle* rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &order);
    win::BandRegion region;
    for (int i = 0; i < count; ++i)
        region.unite(win::RECT{rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
    if (rects)
        XFree(rects);
    return region;
}

// Colour distance within tolerance per channel.
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

}  // namespace xt
