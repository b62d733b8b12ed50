/*
 * Sets up a headless back end for a test, drives it and tears it down again. run() alternates
 * between emptying the message queue and running one scripted step, so what a step posts is
 * dispatched before the next begins. The constructor points the message observer at log_, and the
 * destructor detaches it before anything else, because the teardown itself sends messages to
 * windows. snapshot() reads the painted surface of a top-level window, while the island queries
 * read what the back end recorded.
 */
#include "platform/uitest/Screen.h"

#include "platform/win/Threads.h"
#include "platform/window/BackendBootstrap.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>

namespace uitest {

namespace {

win::HeadlessBackend& installHeadless(win::SIZE size) {
    win::BackendOptions options;
    options.screen = size;
    // The cast is unchecked and relies on "headless" naming a HeadlessBackend.
    return static_cast<win::HeadlessBackend&>(*win::installBackend("headless", options));
}

}  // namespace

// Members initialise in declaration order, so the back end is installed before script_ takes a
// reference to it.
Screen::Screen(win::SIZE size) : backend_(installHeadless(size)), script_(backend_) {
    // Other threads' posts arrive well within this; a longer wait is a hang.
    backend_.setRealWaitLimit(2000);
    win::setMessageObserver(&log_);
}

Screen::~Screen() {
    win::setMessageObserver(nullptr);
    backend_.clearSteps();
    // Windows the test left behind go now, while the back end still exists.
    const win::DWORD me = win::GetCurrentThreadId();
    // The search starts again from the top after each DestroyWindow, since that call also destroys
    // owned windows and could leave a saved neighbour handle stale.
    for (;;) {
        win::HWND left = nullptr;
        for (win::HWND h = win::GetTopWindow(nullptr); h; h = win::GetWindow(h, win::GW_HWNDNEXT))
            if (win::GetWindowThreadProcessId(h, nullptr) == me) {
                left = h;
                break;
            }
        if (!left)
            break;
        win::DestroyWindow(left);
    }
    if (win::GetCapture())
        win::ReleaseCapture();
    win::LockWindowUpdate(nullptr);
    win::ClipCursor(nullptr);
    // Keys and buttons a test left down come up, so the next test starts
    // with a quiet keyboard.
    for (int vk = 1; vk < 256; ++vk) {
        // The high bit means the key is down, which makes the signed result negative.
        if (win::GetAsyncKeyState(vk) >= 0)
            continue;
        win::RawInput up;
        if (vk == win::VK_LBUTTON || vk == win::VK_RBUTTON || vk == win::VK_MBUTTON) {
            up.kind = win::RawInput::Kind::ButtonUp;
            up.button = vk == win::VK_LBUTTON ? 0 : (vk == win::VK_RBUTTON ? 1 : 2);
            win::GetCursorPos(&up.point);
        } else {
            up.kind = win::RawInput::Kind::KeyUp;
            up.vk = vk;
        }
        win::injectInput(up);
    }
    win::MSG m;
    // What is still queued is removed without being dispatched.
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    }
    win::uninstallBackend();
}

void Screen::pump() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

void Screen::run() {
    for (;;) {
        pump();
        // Asked after pumping, because a dispatched message may itself have queued steps.
        if (!backend_.hasSteps())
            return;
        backend_.runStep();
    }
}

win::PixelBuffer Screen::snapshot(win::HWND hwnd) {
    win::RECT client;
    win::PixelBuffer out;
    const win::PixelBuffer* buffer = win::topLevelSurface(hwnd);
    if (!buffer || !win::GetClientRect(hwnd, &client))
        return out;
    // The client area as a rectangle on the screen (a mirrored window's
    // client origin is its right edge).
    win::RECT onScreen = client;
    win::MapWindowPoints(hwnd, nullptr, reinterpret_cast<win::POINT*>(&onScreen), 2);
    const win::POINT origin{onScreen.left, onScreen.top};
    win::RECT top;
    win::GetWindowRect(win::GetAncestor(hwnd, win::GA_ROOT), &top);
    const int dx = origin.x - top.left, dy = origin.y - top.top;
    out.resize(client.right, client.bottom);
    // With the client at (110, 140) and its top-level at (100, 100), dx is 10 and dy is 40, so
    // output row 0 comes from buffer row 40, starting at column 10. Clipping to the buffer keeps
    // the copy in range when the client reaches past it; pixels outside stay as resize() left
    // them.
    const win::RECT inside = win::intersectRects(win::offsetRect(out.bounds(), dx, dy), buffer->bounds());
    for (int y = inside.top; y < inside.bottom; ++y)
        std::copy(buffer->row(y) + inside.left, buffer->row(y) + inside.right, out.row(y - dy) + (inside.left - dx));
    return out;
}

win::PixelBuffer Screen::screen() const { return backend_.screen(); }

bool Screen::islandInput(win::HWND island) const {
    auto it = backend_.islands().find(island);
    // An island the back end has no record of counts as taking input.
    return it == backend_.islands().end() || it->second.input;
}

std::vector<win::RECT> Screen::islandShape(win::HWND island) const {
    auto it = backend_.islands().find(island);
    return it == backend_.islands().end() ? std::vector<win::RECT>{} : it->second.shape.rects();
}

}  // namespace uitest
