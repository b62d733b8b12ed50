// A renderer's own window filling an island (made by another X connection
// inside the island's window, as a scene-graph renderer makes its render
// window) is sized with the island but never takes the keyboard: whichever
// way the focus comes back to the island, keys still reach our queue.
#include "X11Screen.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

class X11RendererWindow : public xt::X11Screen {
protected:
    // A window of the second connection inside the island's window, shown,
    // reading keys as a render window may.
    Window makeRendererWindow(unsigned long islandWindow) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask;
        const Window w = XCreateWindow(other, islandWindow, 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &attributes);
        XMapWindow(other, w);
        XSync(other, False);
        return w;
    }

    bool keyDownLogged(win::HWND to, win::WPARAM key) {
        const auto logged = log.entries();
        return std::any_of(logged.begin(), logged.end(), [&](const uitest::LoggedMessage& m) {
            return m.hwnd == to && m.message == win::WM_KEYDOWN && m.wParam == key;
        });
    }

    void typeA() {
        const KeyCode a = XKeysymToKeycode(other, XK_a);
        XTestFakeKeyEvent(other, a, True, 0);
        XTestFakeKeyEvent(other, a, False, 0);
        XSync(other, False);
    }
};

TEST_F(X11RendererWindow, FocusComingBackToTheIslandLeavesTheKeyboardWithUs) {
    xt::registerClass("X11RendererFrame", win::COLOR_WINDOW);
    const win::HWND top =
        make(0, "X11RendererFrame", "Renderer", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100, 100, 500, 400);
    const win::HWND edit = make(0, "X11RendererFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 400, 40, top);
    const win::HWND island =
        make(0, "X11RendererFrame", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 0, 50, 400, 250, top);
    ASSERT_TRUE(win::makeIsland(island));
    win::SetActiveWindow(top);
    win::SetFocus(island);
    ASSERT_TRUE(settleUntil([&] { return viewable(win::x11IslandWindow(island)); }));
    const Window renderer = makeRendererWindow(win::x11IslandWindow(island));
    // The island sizes it to fill itself, as it does any window made in it.
    ASSERT_TRUE(settleUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(other, renderer, &a) && a.width == 400 && a.height == 250;
    }));
    win::RECT at;
    win::GetWindowRect(island, &at);
    // Focus away and back, then also a click in the island (a click has
    // the back end hand the keyboard to the window that holds our focus),
    // as a user moves from a pane back to the view.
    const std::pair<const char*, std::function<void()>> returns[] = {
        {"SetFocus", [&] { win::SetFocus(island); }},
        {"SetFocus and a click",
         [&] {
             win::SetFocus(island);
             click(at.left + 200, at.top + 150);
         }},
    };
    for (const auto& back : returns) {
        SCOPED_TRACE(back.first);
        win::SetFocus(edit);
        drain();
        back.second();
        ASSERT_TRUE(settleUntil([&] { return win::GetFocus() == island; }));
        drain();
        EXPECT_FALSE(hasXFocus(renderer));
        log.clear();
        typeA();
        EXPECT_TRUE(settleUntil([&] { return keyDownLogged(island, 'A'); })) << log.text();
    }
}

}  // namespace
