// The X11 back end on a real display: clicks and keys from the server,
// island shapes against lightweight windows above them, click-through
// top-levels. Runs under Xvfb (label ui-x11).
#include "X11Screen.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/uitest/HelloScene.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>

// Mesa's drivers keep allocations to the end of the process, as fontconfig
// does; the leak checker reads this list in this program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libgallium\n";
}

namespace {

using xt::X11Screen;

TEST_F(X11Screen, ClickOnTheCloseButtonClosesTheFrameAndItsXWindow) {
    uitest::HelloScene scene;
    const win::HWND frame = scene.frame();
    ASSERT_TRUE(settleUntil([&] { return viewable(win::x11SurfaceWindow(frame)); }));
    const unsigned long xid = win::x11SurfaceWindow(frame);
    win::RECT r;
    win::GetWindowRect(frame, &r);
    // The close button: the first point from the right of the caption's
    // middle row that hit-tests as HTCLOSE.
    const int y = r.top + win::GetSystemMetrics(win::SM_CYCAPTION) / 2 + 3;
    int x = r.right - 1;
    while (x > r.left && win::SendMessage(frame, win::WM_NCHITTEST, 0, win::MAKELPARAM(x, y)) != win::HTCLOSE)
        --x;
    ASSERT_GT(x, r.left) << "no close button on the caption";
    log.clear();
    click(x - 2, y);
    EXPECT_TRUE(settleUntil([&] { return !win::IsWindow(frame); })) << log.text();
    const auto entries = log.entries();
    auto down = std::find_if(entries.begin(), entries.end(), [&](const uitest::LoggedMessage& m) {
        return m.hwnd == frame && m.message == win::WM_NCLBUTTONDOWN &&
               m.wParam == static_cast<win::WPARAM>(win::HTCLOSE);
    });
    ASSERT_NE(down, entries.end()) << log.text();
    auto close = std::find_if(down, entries.end(), [&](const uitest::LoggedMessage& m) {
        return m.hwnd == frame && m.message == win::WM_SYSCOMMAND && (m.wParam & 0xFFF0) == win::SC_CLOSE;
    });
    EXPECT_NE(close, entries.end()) << log.text();
    EXPECT_FALSE(win::IsWindow(frame));
    // The destruction reaches the server with the program's next flush.
    EXPECT_TRUE(settleUntil([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(other, xid, &attributes) == 0;
    })) << "the X window outlived its frame";
}

TEST_F(X11Screen, AltFFromTheServerGivesSysKeyDownWithBit29AndSysChar) {
    uitest::HelloScene scene;
    ASSERT_TRUE(settleUntil([&] { return hasXFocus(win::x11SurfaceWindow(scene.frame())); }));
    log.clear();
    const KeyCode alt = XKeysymToKeycode(other, XK_Alt_L), f = XKeysymToKeycode(other, XK_f);
    XTestFakeKeyEvent(other, alt, True, 0);
    XTestFakeKeyEvent(other, f, True, 0);
    XTestFakeKeyEvent(other, f, False, 0);
    XTestFakeKeyEvent(other, alt, False, 0);
    XSync(other, False);
    settleUntil([&] {
        const auto logged = log.of(scene.frame()).entries();
        return std::any_of(logged.begin(), logged.end(), [](const uitest::LoggedMessage& m) {
            return m.message == win::WM_SYSCHAR && m.wParam == 'f';
        });
    });
    const auto entries = log.of(scene.frame()).entries();
    auto key = std::find_if(entries.begin(), entries.end(), [](const uitest::LoggedMessage& m) {
        return m.message == win::WM_SYSKEYDOWN && m.wParam == 'F';
    });
    ASSERT_NE(key, entries.end()) << log.text();
    EXPECT_TRUE(key->lParam & (1 << 29));
    EXPECT_EQ(key->lParam >> 16 & 0xFF, 0x21);  // F's set-1 scan code
    auto character = std::find_if(key, entries.end(), [](const uitest::LoggedMessage& m) {
        return m.message == win::WM_SYSCHAR && m.wParam == 'f';
    });
    EXPECT_NE(character, entries.end()) << log.text();
}

TEST_F(X11Screen, LightweightPopupOverAGlIslandCutsExactlyItsRectangleFromTheShape) {
    // The renderer is another connection, as a GL layer's would be: it picks
    // a frame-buffer configuration before the island exists.
    const int attributes[] = {GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              0};
    // GLX stays open on a connection that lives to the end of the program,
    // so its driver is still loaded (and named) when leaks are checked.
    static Display* keepsDriver = [] {
        Display* d = XOpenDisplay(nullptr);
        int n = 0;
        if (d)
            XFree(glXGetFBConfigs(d, DefaultScreen(d), &n));
        return d;
    }();
    ASSERT_NE(keepsDriver, nullptr);
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(other, DefaultScreen(other), attributes, &count);
    ASSERT_TRUE(configs && count > 0) << "no GLX frame-buffer configuration";
    XVisualInfo* visual = glXGetVisualFromFBConfig(other, configs[0]);
    ASSERT_NE(visual, nullptr);

    xt::registerClass("X11Host", win::COLOR_WINDOW);
    xt::registerClass("X11Popup", win::COLOR_HIGHLIGHT);
    const win::HWND top = make(0, "X11Host", "Host", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 400, 300);
    const win::HWND island =
        make(0, "X11Host", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 0, 0, 400, 300, top);
    win::x11RequestIslandVisual(island, visual->visualid);
    ASSERT_TRUE(win::makeIsland(island));
    ASSERT_TRUE(settleUntil([&] { return viewable(win::x11IslandWindow(island)); }));
    const unsigned long ix = win::x11IslandWindow(island);
    XWindowAttributes a;
    XGetWindowAttributes(other, ix, &a);
    EXPECT_EQ(XVisualIDFromVisual(a.visual), visual->visualid);

    GLXContext context = glXCreateNewContext(other, configs[0], GLX_RGBA_TYPE, nullptr, True);
    ASSERT_NE(context, nullptr);
    auto draw = [&] {
        glXMakeCurrent(other, ix, context);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glXSwapBuffers(other, ix);
        glFinish();
    };
    draw();
    const win::HWND popup =
        make(0, "X11Popup", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 50, 60, 120, 80, top);
    win::SetWindowPos(popup, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
    auto shape = [&] { return xt::boundingShape(other, ix); };
    win::BandRegion expected(win::RECT{0, 0, 400, 300});
    expected.subtract(win::RECT{50, 60, 170, 140});
    const std::uint32_t popupColour = win::pixelFromColor(win::GetSysColor(win::COLOR_HIGHLIGHT));
    const auto cut = [&] {
        return shape() == expected && xt::near(screenPixel(100 + 110, 100 + 100), popupColour, 2) &&
               xt::near(screenPixel(100 + 200, 100 + 100), 0xFF0000, 2);
    };
    settleUntil(cut);
    draw();  // the hole survives the renderer's next frame
    settleUntil(cut);
    EXPECT_TRUE(shape() == expected);
    EXPECT_TRUE(xt::near(screenPixel(100 + 110, 100 + 100), popupColour, 2)) << std::hex << screenPixel(210, 200);
    EXPECT_TRUE(xt::near(screenPixel(100 + 200, 100 + 100), 0xFF0000, 2)) << std::hex << screenPixel(300, 200);

    win::ShowWindow(popup, win::SW_HIDE);
    settleUntil([&] { return shape() == win::BandRegion(win::RECT{0, 0, 400, 300}); });
    EXPECT_TRUE(shape() == win::BandRegion(win::RECT{0, 0, 400, 300}));
    glXMakeCurrent(other, 0, nullptr);
    glXDestroyContext(other, context);
    XFree(visual);
    XFree(configs);
}

TEST_F(X11Screen, DesktopDrawingShowsUntilItIsUndone) {
    xt::registerClass("X11Host", win::COLOR_WINDOW);
    const win::HWND host = make(0, "X11Host", "Host", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
    const std::uint32_t windowColour = win::pixelFromColor(win::GetSysColor(win::COLOR_WINDOW));
    ASSERT_TRUE(settleUntil(
        [&] { return viewable(win::x11SurfaceWindow(host)) && xt::near(screenPixel(150, 150), windowColour, 2); }));
    const std::uint32_t before = screenPixel(150, 150);
    // A tracker's step: an inverted square on the desktop, released.
    auto invert = [] {
        win::HDC dc = win::GetDC(nullptr);
        win::PatBlt(dc, 140, 140, 40, 40, win::DSTINVERT);
        win::ReleaseDC(nullptr, dc);
    };
    invert();
    settleUntil([&] { return win::x11DesktopOverlay() != 0 && screenPixel(150, 150) == (~before & 0xFFFFFF); });
    EXPECT_NE(win::x11DesktopOverlay(), 0u);
    EXPECT_EQ(screenPixel(150, 150), ~before & 0xFFFFFF);
    EXPECT_EQ(screenPixel(200, 200), before);  // outside the square, the window itself
    EXPECT_TRUE(xt::boundingShape(other, win::x11DesktopOverlay()) == win::BandRegion(win::RECT{140, 140, 180, 180}));
    invert();  // erased: the overlay goes
    settleUntil([&] { return win::x11DesktopOverlay() == 0 && screenPixel(150, 150) == before; });
    EXPECT_EQ(win::x11DesktopOverlay(), 0u);
    EXPECT_EQ(screenPixel(150, 150), before);
}

TEST_F(X11Screen, WorkAreaComesFromTheRootPropertyAndMonitorsFromRandr) {
    win::Backend* b = win::backend();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->workArea() == (win::RECT{0, 0, 1280, 1024}));  // no desktop: the screen
    const Atom workArea = XInternAtom(other, "_NET_WORKAREA", False);
    const long area[4] = {0, 30, 1280, 960};
    XChangeProperty(other, DefaultRootWindow(other), workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(other, False);
    EXPECT_TRUE(b->workArea() == (win::RECT{0, 30, 1280, 990}));
    win::RECT monitor, work;
    ASSERT_TRUE(b->monitor(0, &monitor, &work));
    EXPECT_TRUE(monitor == (win::RECT{0, 0, 1280, 1024}));
    EXPECT_TRUE(work == (win::RECT{0, 30, 1280, 990}));
    EXPECT_FALSE(b->monitor(1, &monitor, &work));
    EXPECT_FALSE(b->hasCompositor());  // Xvfb runs none
    XDeleteProperty(other, DefaultRootWindow(other), workArea);
    XSync(other, False);
}

TEST_F(X11Screen, AnXErrorIsReportedAndTheProgramGoesOn) {
    xt::registerClass("X11Host", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11Host", "Host", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
    const win::HWND island = make(0, "X11Host", "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 100, 100, top);
    ASSERT_TRUE(win::makeIsland(island));
    ASSERT_TRUE(settleUntil([&] { return viewable(win::x11IslandWindow(island)); }));
    // Another client destroys the island's window under us.
    XDestroyWindow(other, win::x11IslandWindow(island));
    XSync(other, False);
    ::testing::internal::CaptureStderr();
    win::SetWindowPos(island, nullptr, 20, 20, 50, 50, win::SWP_NOZORDER);
    // The error comes back on our connection: what was printed is read
    // until it is there.
    std::string reported;
    settleUntil([&] {
        reported += ::testing::internal::GetCapturedStderr();
        const bool found = reported.find("x11: BadWindow") != std::string::npos;
        if (!found)
            ::testing::internal::CaptureStderr();
        return found;
    });
    EXPECT_NE(reported.find("x11: BadWindow"), std::string::npos) << reported;
    EXPECT_TRUE(win::IsWindow(island));
    win::DestroyWindow(island);
    drain();
    EXPECT_NE(win::x11SurfaceWindow(top), 0u);
}

TEST_F(X11Screen, ClickThroughATransparentTopLevelReachesTheWindowBelow) {
    // Another program's window below ours.
    const Window below = XCreateSimpleWindow(other, DefaultRootWindow(other), 300, 300, 200, 200, 0, 0, 0x0000FF);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    XChangeWindowAttributes(other, below, CWOverrideRedirect, &a);
    XSelectInput(other, below, ButtonPressMask);
    XMapWindow(other, below);
    XSync(other, False);
    xt::registerClass("X11Shadow", win::COLOR_WINDOW);
    const win::HWND shadow = make(win::WS_EX_TRANSPARENT | win::WS_EX_TOPMOST, "X11Shadow", "",
                                  win::WS_POPUP | win::WS_VISIBLE, 300, 300, 200, 200);
    const std::uint32_t windowColour = win::pixelFromColor(win::GetSysColor(win::COLOR_WINDOW));
    ASSERT_TRUE(
        settleUntil([&] { return viewable(win::x11SurfaceWindow(shadow)) && screenPixel(400, 400) == windowColour; }));
    // Ours shows on top.
    EXPECT_EQ(screenPixel(400, 400), win::pixelFromColor(win::GetSysColor(win::COLOR_WINDOW)));
    click(400, 400);
    bool pressed = false;
    settleUntil([&] {
        XEvent event;
        while (XPending(other)) {
            XNextEvent(other, &event);
            pressed = pressed || (event.type == ButtonPress && event.xbutton.window == below);
        }
        return pressed;
    });
    EXPECT_TRUE(pressed);
    XDestroyWindow(other, below);
}

}  // namespace

namespace {

using xt::X11Screen;

// A top-level sized from outside (as a window manager does when the user
// drags its border) gets that size in the window layer, with WM_SIZE, so
// what it draws and where clicks land follow; its own moves stay its own.
TEST_F(X11Screen, ATopLevelSizedFromOutsideTakesTheNewSize) {
    xt::registerClass("X11Sized", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11Sized", "Sized", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 50, 40, 640, 480);
    ASSERT_TRUE(settleUntil([&] { return win::x11SurfaceWindow(top) != 0; }));
    const unsigned long xid = win::x11SurfaceWindow(top);
    log.clear();
    XMoveResizeWindow(other, xid, 120, 90, 400, 300);
    XSync(other, False);
    win::RECT r{};
    settleUntil([&] { return win::GetWindowRect(top, &r) && r.right - r.left == 400; });
    EXPECT_TRUE(r == (win::RECT{120, 90, 520, 390})) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    const auto entries = log.entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const uitest::LoggedMessage& m) {
        return m.hwnd == top && m.message == win::WM_SIZE;
    })) << log.text();

    // Moves of its own, one after another, end where the last one asked
    // (under a window manager too, whose frame echoes each of them twice).
    for (int step = 1; step <= 5; ++step)
        win::SetWindowPos(top, nullptr, 100 + 10 * step, 100, 300 + 20 * step, 200, win::SWP_NOZORDER);
    const win::RECT asked{150, 100, 550, 300};
    EXPECT_TRUE(settleUntil([&] { return rootRect(xid) == asked; })) << describe(rootRect(xid));
    // Nothing the server sends later undoes them: a move from outside,
    // awaited, comes after every echo of ours.
    XMoveResizeWindow(other, xid, 160, 110, 400, 200);
    XSync(other, False);
    const win::RECT outside{160, 110, 560, 310};
    EXPECT_TRUE(settleUntil([&] { return win::GetWindowRect(top, &r) && r == outside; })) << describe(r);
    EXPECT_TRUE(rootRect(xid) == outside) << describe(rootRect(xid));
}

// Changes from outside, one after another, each taken, also back to a
// rectangle the window held before: taking one asks the server for the
// rectangle it already holds, which it never answers.
TEST_F(X11Screen, ATopLevelMovedFromOutsideBackAndForthFollowsEachMove) {
    xt::registerClass("X11Moved", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11Moved", "Moved", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 50, 40, 640, 480);
    ASSERT_TRUE(settleUntil([&] { return win::x11SurfaceWindow(top) != 0 && viewable(win::x11SurfaceWindow(top)); }));
    const unsigned long xid = win::x11SurfaceWindow(top);
    const win::RECT places[] = {{120, 90, 520, 390}, {200, 150, 700, 450}, {120, 90, 520, 390}, {60, 70, 460, 370}};
    for (const win::RECT& place : places) {
        XMoveResizeWindow(other, xid, place.left, place.top, static_cast<unsigned>(place.right - place.left),
                          static_cast<unsigned>(place.bottom - place.top));
        XSync(other, False);
        win::RECT r{};
        EXPECT_TRUE(settleUntil([&] { return win::GetWindowRect(top, &r) && r == place; }))
            << "wanted " << describe(place) << ", window layer " << describe(r) << ", server "
            << describe(rootRect(xid));
    }
}

}  // namespace

namespace {

using xt::X11Screen;

// Without a window manager the server gives keys to the window under the
// pointer: a top-level our focus moves into (a popup frame too, as the game
// window is) takes the X focus, so keys reach it with the pointer
// elsewhere; a click takes it back after another client moved it.
TEST_F(X11Screen, TheFocusedTopLevelTakesTheKeyboardWhereverThePointerIs) {
    xt::registerClass("X11Keys", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11Keys", "Keys", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
    win::SetFocus(top);
    ASSERT_TRUE(settleUntil([&] { return win::x11SurfaceWindow(top) != 0; }));
    const unsigned long xid = win::x11SurfaceWindow(top);
    const auto focused = [&] {
        ::Window current = 0;
        int revert = 0;
        XGetInputFocus(other, &current, &revert);
        return current;
    };
    settleUntil([&] { return hasXFocus(xid); });
    EXPECT_TRUE(hasXFocus(xid));

    XTestFakeMotionEvent(other, -1, 900, 900, 0);
    XSetInputFocus(other, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(other, False);
    settleUntil([&] { return focused() == static_cast<::Window>(PointerRoot); });
    EXPECT_EQ(focused(), static_cast<::Window>(PointerRoot));
    click(200, 200);
    XTestFakeMotionEvent(other, -1, 900, 900, 0);
    settleUntil([&] { return hasXFocus(xid); });
    EXPECT_TRUE(hasXFocus(xid));
    EXPECT_TRUE(typedKeyReaches(top)) << log.text();
}

// Another client (a window manager in the middle of moving the focus)
// takes the keyboard, so the program is no longer active; when the focus
// comes back to one of its top-levels from outside, to the top-level's own
// window or straight to a window inside it, or to the top-level and at once
// on inside, the program is active again and the keys reach the window that
// had them, or, while a modal dialog disables that top-level, the dialog.
TEST_F(X11Screen, TheFocusGivenBackFromOutsideMakesTheProgramActiveAgain) {
    xt::registerClass("X11Keys", win::COLOR_WINDOW);
    // The window inside a top-level that holds the X focus for it.
    const auto focusWindowOf = [&](::Window top) {
        ::Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned n = 0;
        XQueryTree(other, top, &root, &parent, &children, &n);
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(other, children[i], &a) && a.c_class == InputOnly && a.width == 1)
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    };
    enum class Back { TopLevel, Inside, TopLevelThenInside };
    for (const Back back : {Back::TopLevel, Back::Inside, Back::TopLevelThenInside})
        for (const bool modal : {false, true}) {
            SCOPED_TRACE(std::string(modal ? "owner disabled by its modal dialog" : "a lone top-level") + ", back " +
                         (back == Back::TopLevel ? "to the top-level"
                          : back == Back::Inside ? "inside it"
                                                 : "to the top-level, then inside"));
            const win::HWND top = make(0, "X11Keys", "Keys", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
            const win::HWND field = make(0, "X11Keys", "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 100, 20, top);
            win::SetFocus(field);
            win::HWND keys = field;
            if (modal) {
                const win::HWND dialog = make(0, "X11Keys", "Dialog", win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE,
                                              150, 150, 200, 100, top);
                win::EnableWindow(top, win::FALSE);
                win::SetActiveWindow(dialog);
                keys = dialog;
            }
            ASSERT_TRUE(settleUntil([&] { return hasXFocus(win::x11SurfaceWindow(win::GetActiveWindow())); }));
            ASSERT_EQ(win::GetFocus(), keys);

            const ::Window outside = XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 600, 50, 50, 0, 0, 0);
            XMapWindow(other, outside);
            XSync(other, False);
            ASSERT_TRUE(settleUntil([&] { return viewable(outside); }));
            XSetInputFocus(other, outside, RevertToParent, CurrentTime);
            ASSERT_TRUE(settleUntil([&] { return win::GetActiveWindow() == nullptr; }));

            const ::Window topWindow = win::x11SurfaceWindow(top);
            const ::Window inside = focusWindowOf(topWindow);
            ASSERT_NE(inside, 0u);
            if (back != Back::Inside)
                XSetInputFocus(other, topWindow, RevertToParent, CurrentTime);
            if (back != Back::TopLevel)
                XSetInputFocus(other, inside, RevertToParent, CurrentTime);
            XSync(other, False);
            EXPECT_TRUE(settleUntil([&] { return win::GetFocus() == keys; })) << win::GetFocus();
            EXPECT_TRUE(typedKeyReaches(keys)) << log.text();
            win::EnableWindow(top, win::TRUE);
            win::DestroyWindow(top);
            XDestroyWindow(other, outside);
            drain();
        }
}

}  // namespace
