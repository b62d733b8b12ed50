// A GL island under Xvfb: a top-level with one child made a native island of
// a chosen pixel format, its context current. For the GL tests on a real
// display.
#pragma once

#include "platform/gdi/objects/SysColors.h"
#include "platform/gl/Wgl.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/x11/X11Screen.h"

namespace xt {

class GLIsland : public X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        ASSERT_TRUE(win::glOpenDisplay()) << "no GLX";
        win::PIXELFORMATDESCRIPTOR request;
        format = win::ChoosePixelFormat(request);
        ASSERT_NE(format, 0);
    }

    void TearDown() override {
        win::wglMakeCurrent(0, nullptr);
        if (context)
            win::wglDeleteContext(context);
        X11Screen::TearDown();
    }

    // Makes the island of width x height and a current context on it.
    void open(int width, int height) {
        registerClass("GLIslandFrame", win::COLOR_WINDOW);
        const win::HWND top =
            make(0, "GLIslandFrame", "GL", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 50, 50, width + 40, height + 60);
        island = make(0, "GLIslandFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, width, height, top);
        win::x11RequestIslandVisual(island, win::pixelFormatVisual(format));
        ASSERT_TRUE(win::makeIsland(island));
        ASSERT_TRUE(settleUntil([&] { return viewable(win::x11IslandWindow(island)); }));
        xwindow = win::x11IslandWindow(island);
        context = win::wglCreateContext(format);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(win::wglMakeCurrent(xwindow, context));
    }

    int format = 0;
    win::HWND island = nullptr;
    unsigned long xwindow = 0;
    win::HGLRC context = nullptr;
};

}  // namespace xt
