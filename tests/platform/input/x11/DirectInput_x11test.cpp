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

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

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
        frame = CreateWindowEx(0, "RawMouseFrame", "raw", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        SetActiveWindow(frame);
        SetFocus(frame);
        XTestFakeMotionEvent(other, -1, 300, 250, 0);
        settle(200);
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
        settle(20);
        if (other)
            XCloseDisplay(other);
    }
    void settle(int milliseconds) {
        const DWORD start = GetTickCount();
        do {
            XSync(other, False);
            uitest::Screen::pump();
            usleep(2000);
        } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
    }
    // The movement the device reports over a while.
    DIMOUSESTATE2 moved(int milliseconds) {
        DIMOUSESTATE2 total;
        const DWORD start = GetTickCount();
        do {
            settle(10);
            DIMOUSESTATE2 state;
            EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
            total.lX += state.lX;
            total.lY += state.lY;
        } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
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
    // Movement before the acquisition counts from it.
    moved(100);
    const struct {
        int dx, dy;
    } steps[] = {{3, 0}, {0, -2}, {-2000, 0}, {0, 1500}};
    for (const auto& s : steps) {
        XTestFakeRelativeMotionEvent(other, s.dx, s.dy, 0);
        XSync(other, False);
        const DIMOUSESTATE2 m = moved(200);
        EXPECT_EQ(m.lX, s.dx) << s.dx << "," << s.dy;
        EXPECT_EQ(m.lY, s.dy) << s.dx << "," << s.dy;
    }
    // The pointer was kept inside the window all along.
    POINT p;
    GetCursorPos(&p);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_TRUE(p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) << p.x << "," << p.y;
    // Released, the mouse reports nothing more.
    mouse->Unacquire();
    XTestFakeRelativeMotionEvent(other, 5, 5, 0);
    XSync(other, False);
    settle(100);
    DIMOUSESTATE2 state;
    EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
}

}  // namespace
