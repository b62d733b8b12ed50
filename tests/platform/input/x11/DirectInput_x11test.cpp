// The exclusive mouse on the X display moves by the server's raw motion:
// the device's own movement, not stopped at the screen's edge, and never
// the warps that keep the pointer inside the window.
#include "platform/input/DirectInput.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include "support/X11Settle.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace win;

class RawMouse : public ::testing::Test {
protected:
    void SetUp() override {
        other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        WNDCLASSEX wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "RawMouseFrame";
        RegisterClassEx(&wc);
        frame = CreateWindowEx(0, "RawMouseFrame", "raw", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        SetActiveWindow(frame);
        SetFocus(frame);
        XTestFakeMotionEvent(other, -1, 300, 250, 0);
        // The pointer is on our window, shown on the server.
        ASSERT_TRUE(testing_support::settleUntil(other, [this] { return pointerOnAWindowAt(300, 250); }));
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DI_OK);
        input = static_cast<IDirectInput8*>(out);
        ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    }
    void TearDown() override {
        if (mouse)
            mouse->Release();
        if (input)
            input->Release();
        if (IsWindow(frame))
            DestroyWindow(frame);
        testing_support::settleUntil(other, [] { return true; });
        if (other)
            XCloseDisplay(other);
    }
    // Whether the server has the pointer at (x, y) over a shown top-level.
    bool pointerOnAWindowAt(int x, int y) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        return XQueryPointer(other, DefaultRootWindow(other), &root, &child, &rootX, &rootY, &winX, &winY, &mask) &&
               rootX == x && rootY == y && child != 0;
    }
    // The movement the device reports until it has gone as far as
    // (dx, dy) on each axis that moves (or a hang's bound has passed).
    DIMOUSESTATE2 moved(int dx, int dy) {
        DIMOUSESTATE2 total;
        const auto far = [](LONG m, int d) { return d == 0 || (d > 0 ? m >= d : m <= d); };
        testing_support::settleUntil(other, [&] {
            DIMOUSESTATE2 state;
            EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
            total.lX += state.lX;
            total.lY += state.lY;
            return far(total.lX, dx) && far(total.lY, dy);
        });
        return total;
    }

    Display* other = nullptr;
    HWND frame = nullptr;
    IDirectInput8* input = nullptr;
    IDirectInputDevice8* mouse = nullptr;
};

TEST_F(RawMouse, TheHeldMouseMovesByTheDevicesOwnMovementPastTheScreensEdge) {
    ASSERT_EQ(mouse->SetCooperativeLevel(frame, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // Movement before the acquisition counts from it: drop what is there.
    moved(0, 0);
    const struct { int dx, dy; } steps[] = {{3, 0}, {0, -2}, {-2000, 0}, {0, 1500}};
    for (const auto& s : steps) {
        XTestFakeRelativeMotionEvent(other, s.dx, s.dy, 0);
        XSync(other, False);
        const DIMOUSESTATE2 m = moved(s.dx, s.dy);
        EXPECT_EQ(m.lX, s.dx) << s.dx << "," << s.dy;
        EXPECT_EQ(m.lY, s.dy) << s.dx << "," << s.dy;
    }
    // The pointer was kept inside the window all along.
    POINT p;
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_TRUE(testing_support::settleUntil(other,
                                             [&] {
                                                 GetCursorPos(&p);
                                                 return p.x >= r.left && p.x < r.right && p.y >= r.top &&
                                                        p.y < r.bottom;
                                             }))
        << p.x << "," << p.y;
    // Released, the mouse reports nothing more.
    mouse->Unacquire();
    XTestFakeRelativeMotionEvent(other, 5, 5, 0);
    testing_support::settleUntil(other, [] { return true; });
    DIMOUSESTATE2 state;
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
}

}  // namespace
