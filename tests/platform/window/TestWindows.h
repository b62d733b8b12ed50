// Window classes and a fixture shared by the window layer's tests: every
// test window runs the fixture's handler first and falls back to
// DefWindowProc.
#pragma once

#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/PaintContext.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace wt {

using Handler = std::function<std::optional<win::LRESULT>(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>;

// The one handler that windows of both test classes share. Being a static inside an inline
// function, it is the same object in every source file that includes this header; tests assign to
// the reference.
inline Handler& handler() {
    static Handler h;
    return h;
}

inline win::LRESULT testProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    // Calling an empty std::function throws, so it is tested first. A handler that returns a
    // value, even 0, ends the message there; nullopt passes it on to DefWindowProc.
    if (handler())
        if (std::optional<win::LRESULT> r = handler()(h, m, w, l))
            return *r;
    return win::DefWindowProc(h, m, w, l);
}

// "Plain": no background; "Clicks": CS_DBLCLKS.
inline void registerClasses() {
    win::WNDCLASSEX wc;
    wc.lpfnWndProc = testProc;
    wc.lpszClassName = "Plain";
    win::RegisterClassEx(&wc);
    wc.lpszClassName = "Clicks";
    wc.style = win::CS_DBLCLKS;
    win::RegisterClassEx(&wc);
}

// Takes edges, while CreateWindowEx wants a position and a size. For a child window the menu
// argument carries its id.
inline win::HWND make(const char* cls, const char* text, win::DWORD style, win::RECT r, win::HWND parent = nullptr,
                      int id = 0) {
    return win::CreateWindowEx(0, cls, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<win::HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
}

// Paints each window's client area in its colour; records who painted.
struct Painter {
    std::map<win::HWND, win::COLORREF> colors;
    std::map<win::HWND, win::RECT> lastPaintRect;

    std::optional<win::LRESULT> handle(win::HWND h, win::UINT m) {
        // Looks the window up with count, as colors[h] would add an entry for a window that has no
        // colour.
        if (m != win::WM_PAINT || !colors.count(h))
            return std::nullopt;
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        win::RECT client;
        win::GetClientRect(h, &client);
        win::paintContext(dc)->fillSolid(client, colors[h]);
        // The update rectangle, which may be smaller than the client area filled above.
        lastPaintRect[h] = ps.rcPaint;
        win::EndPaint(h, &ps);
        return 0;
    }
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { registerClasses(); }
    // Runs before scr is destroyed but after a derived fixture's members are gone. A handler that
    // captured such a fixture must not be called by messages that still arrive while the screen
    // goes down.
    ~WindowTest() override { handler() = nullptr; }

    uitest::Screen scr;
};

}  // namespace wt
