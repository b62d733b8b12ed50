// A bare game window for the scene-graph engine outside the game: a
// top-level whose client area is a native island the engine draws in.
#pragma once

#include "platform/uitest/Screen.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <stdexcept>

namespace uitest {

// Both windows use this procedure, so neither draws anything itself. It is inline because it is
// defined in a header.
inline win::LRESULT gameWindowProcedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

// Owns a popup and a child of the same size that fills it. Destroying the popup destroys the child
// too, so the destructor deals only with top.
struct GameWindow {
    win::HWND top = nullptr;
    win::HWND island = nullptr;

    GameWindow(int width, int height) {
        // The class is registered once per process and the outcome is kept, so after a failure
        // every later construction throws as well.
        static const bool registered = [] {
            win::WNDCLASS wc;
            wc.lpfnWndProc = &gameWindowProcedure;
            wc.lpszClassName = "VntGameIslandWindow";
            return win::RegisterClass(&wc) != 0;
        }();
        if (!registered)
            throw std::runtime_error("cannot register the game window class");
        top = win::CreateWindowEx(0, "VntGameIslandWindow", "", win::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
        island = win::CreateWindowEx(0, "VntGameIslandWindow", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, width, height,
                                     top, nullptr, nullptr, nullptr);
        if (!top || !island)
            throw std::runtime_error("cannot create the game window");
        // The child becomes an island before the popup is shown and messages are pumped, so that
        // dispatching already finds it in that state.
        win::makeIsland(island);
        win::ShowWindow(top, win::SW_SHOW);
        uitest::Screen::pump();
    }
    ~GameWindow() {
        if (top)
            win::DestroyWindow(top);
    }
};

}  // namespace uitest
