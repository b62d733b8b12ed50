// A GTK plug in an island: focus moves into it by a click, keys it leaves
// alone come back to our queue, and lightweight windows above cut it.
#include "X11Screen.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace {

class X11Plug : public xt::X11Screen {
protected:
    void TearDown() override {
        if (plug > 0) {
            kill(plug, SIGTERM);
            waitpid(plug, nullptr, 0);
        }
        X11Screen::TearDown();
    }

    void start(unsigned long socket) {
        report = ::testing::TempDir() + "plug-report.txt";
        std::remove(report.c_str());
        const std::string id = std::to_string(socket);
        plug = fork();
        if (plug == 0) {
            execl(VANTOR_TEST_PLUG, VANTOR_TEST_PLUG, id.c_str(), report.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    std::string reportText() {
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Whether the plug reports the word, waited for.
    bool reported(const std::string& word, int boundMilliseconds = 60000) {
        const auto seen = [&] {
            std::ifstream in(report);
            std::string line;
            while (std::getline(in, line))
                if (line == word)
                    return true;
            return false;
        };
        return settleUntil(seen, boundMilliseconds);
    }

    // An active frame with a field that has the focus and an island below
    // it; no island when it cannot be made.
    struct Frame {
        win::HWND top, field, island;
    };
    Frame makeFrame() {
        xt::registerClass("X11PlugFrame", win::COLOR_WINDOW);
        Frame f;
        f.top = make(0, "X11PlugFrame", "Plugs", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100, 100, 500, 400);
        f.field = make(0, "X11PlugFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 400, 40, f.top);
        f.island =
            make(0, "X11PlugFrame", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 0, 50, 400, 250, f.top);
        if (!win::makeIsland(f.island))
            f.island = nullptr;
        win::SetActiveWindow(f.top);
        win::SetFocus(f.field);
        return f;
    }

    pid_t plug = -1;
    std::string report;
};

TEST_F(X11Plug, ClickFocusesThePlugUnusedKeysComeBackAndWindowsAboveCutIt) {
    // A frame holds the keyboard (X focus) until a plug asks for it.
    const Frame frame = makeFrame();
    const win::HWND top = frame.top, edit = frame.field, island = frame.island;
    ASSERT_NE(island, nullptr);
    ASSERT_TRUE(settleUntil([&] { return viewable(win::x11IslandWindow(island)); }));
    const unsigned long socket = win::x11IslandWindow(island);
    start(socket);
    ASSERT_TRUE(reported("embedded")) << "the plug never embedded";
    ASSERT_TRUE(reported("shown")) << "the plug never showed";

    auto plugGeometry = [&] {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        std::string text;
        XQueryTree(other, socket, &root, &parent, &children, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            XGetWindowAttributes(other, children[i], &a);
            text += std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
                    std::to_string(a.height) + " state " + std::to_string(a.map_state) + "\n";
        }
        if (children)
            XFree(children);
        return text;
    };
    // The plug's window is mapped in the island before it is clicked.
    settleUntil([&] { return plugGeometry().find("state 2") != std::string::npos; });
    // Keys typed while the pointer merely rests over the plug stay with
    // the window that has our focus.
    win::RECT at;
    win::GetWindowRect(island, &at);
    XTestFakeMotionEvent(other, -1, at.left + 200, at.top + 150, 0);
    XSync(other, False);
    EXPECT_TRUE(typedKeyReaches(edit)) << log.text();
    EXPECT_FALSE(reported("focus-in", 200)) << reportText();

    log.clear();
    click(at.left + 200, at.top + 150);
    ASSERT_TRUE(reported("xembed-focus-in")) << reportText() << plugGeometry();
    // The keyboard is the plug's now: the X focus is inside its window.
    const auto plugHasXFocus = [&] {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        XQueryTree(other, socket, &root, &parent, &children, &n);
        const Window plugWindow = n ? children[0] : 0;
        if (children)
            XFree(children);
        return hasXFocus(plugWindow);
    };
    EXPECT_TRUE(settleUntil(plugHasXFocus));
    EXPECT_EQ(win::GetFocus(), island);
    const auto entries = log.entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const uitest::LoggedMessage& m) {
        return m.hwnd == edit && m.message == win::WM_KILLFOCUS;
    })) << log.text();

    // F5 means nothing to a text entry: it comes back to our queue.
    log.clear();
    const KeyCode f5 = XKeysymToKeycode(other, XK_F5);
    XTestFakeKeyEvent(other, f5, True, 0);
    XTestFakeKeyEvent(other, f5, False, 0);
    XSync(other, False);
    ASSERT_TRUE(reported("passed-key")) << log.text() << reportText();
    const auto f5Down = [&](const uitest::LoggedMessage& m) {
        return m.hwnd == island && m.message == win::WM_KEYDOWN && m.wParam == win::VK_F1 + 4;
    };
    settleUntil([&] {
        const auto logged = log.entries();
        return std::any_of(logged.begin(), logged.end(), f5Down);
    });
    const auto keys = log.entries();
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), f5Down)) << log.text();

    // A lightweight window above the plug cuts it out of the island.
    xt::registerClass("X11PlugCover", win::COLOR_HIGHLIGHT);
    const win::HWND cover =
        make(0, "X11PlugCover", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 20, 80, 100, 60, top);
    win::SetWindowPos(cover, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    win::BandRegion expected(win::RECT{0, 0, 400, 250});
    expected.subtract(win::RECT{20, 30, 120, 90});  // the cover in the island's coordinates
    const std::uint32_t coverColour = win::pixelFromColor(win::GetSysColor(win::COLOR_HIGHLIGHT));
    win::GetWindowRect(cover, &at);
    settleUntil([&] {
        return xt::boundingShape(other, socket) == expected &&
               xt::near(screenPixel(at.left + 50, at.top + 30), coverColour, 2);
    });
    EXPECT_TRUE(xt::boundingShape(other, socket) == expected);
    EXPECT_TRUE(xt::near(screenPixel(at.left + 50, at.top + 30), coverColour, 2));

    // Focus leaving the island takes it out of the plug.
    win::SetFocus(edit);
    EXPECT_TRUE(reported("xembed-focus-out"));

    // Focus leaving the plug for a window in another top-level that
    // shows (a modeless dialog the user goes back to) leaves the X focus
    // in that top-level: the plug's own top-level never takes it back.
    const win::HWND dialog =
        make(0, "X11PlugFrame", "Dialog", win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE, 700, 100, 200, 100, top);
    const win::HWND field = make(0, "X11PlugFrame", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 100, 20, dialog);
    const unsigned long dialogWindow = win::x11SurfaceWindow(dialog);
    ASSERT_TRUE(settleUntil([&] { return viewable(dialogWindow); }));
    win::GetWindowRect(island, &at);
    click(at.left + 200, at.top + 150);
    ASSERT_TRUE(settleUntil(plugHasXFocus));
    win::SetActiveWindow(dialog);
    win::SetFocus(field);
    EXPECT_TRUE(settleUntil([&] { return hasXFocus(dialogWindow); }, 2000))
        << "the plug's top-level took the X focus back";
    EXPECT_TRUE(typedKeyReaches(field)) << log.text();
}

}  // namespace

// A disabled island (or one inside a disabled window) takes no mouse: a
// click over its plug never reaches the plug until it is enabled again.
TEST_F(X11Plug, ADisabledIslandsPlugIgnoresTheMouse) {
    xt::registerClass("X11PlugFrame", win::COLOR_WINDOW);
    const win::HWND top =
        make(0, "X11PlugFrame", "Plugs", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100, 100, 500, 400);
    const win::HWND island =
        make(0, "X11PlugFrame", "", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS, 0, 50, 400, 250, top);
    ASSERT_TRUE(win::makeIsland(island));
    win::SetActiveWindow(top);
    ASSERT_TRUE(settleUntil([&] { return viewable(win::x11IslandWindow(island)); }));
    start(win::x11IslandWindow(island));
    ASSERT_TRUE(reported("embedded")) << "the plug never embedded";
    ASSERT_TRUE(reported("shown")) << "the plug never showed";
    win::RECT at;
    win::GetWindowRect(island, &at);
    // The rectangles of the island's input shape as the server has them: the
    // server orders requests per client, so each click waits until the
    // change of shape has reached it.
    const auto inputRectangles = [&] {
        int count = 0, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(other, win::x11IslandWindow(island), ShapeInput, &count, &ordering);
        if (rects)
            XFree(rects);
        return count;
    };
    win::EnableWindow(top, win::FALSE);
    ASSERT_TRUE(settleUntil([&] { return inputRectangles() == 0; }));
    click(at.left + 200, at.top + 150);
    EXPECT_FALSE(reported("xembed-focus-in", 500)) << reportText();
    win::EnableWindow(top, win::TRUE);
    ASSERT_TRUE(settleUntil([&] { return inputRectangles() > 0; }));
    click(at.left + 200, at.top + 150);
    EXPECT_TRUE(reported("xembed-focus-in")) << reportText();
}

// A plug hands back the keys it does not take on its own connection, so a
// Shift or Control the server sent it can come after a key the server sent
// the program later: the key is typed with the modifiers the server held
// for it, and the late modifier changes nothing.
TEST_F(X11Plug, AModifierAPlugHandsBackLateLeavesTheKeyTypedAfterItAsTyped) {
    const Frame frame = makeFrame();
    const win::HWND field = frame.field, island = frame.island;
    ASSERT_NE(island, nullptr);
    const unsigned h = XKeysymToKeycode(other, XK_h);
    const unsigned shift = XKeysymToKeycode(other, XK_Shift_L);
    const unsigned control = XKeysymToKeycode(other, XK_Control_L);
    struct Key {
        unsigned keycode;
        bool press;
        unsigned state;  // the modifiers the server held for it
    };
    const struct {
        const char* name;
        std::vector<Key> keys;  // in the order they reach the program
        win::WPARAM typed;
        int controlKeys, shiftKeys;  // the modifier messages the field gets
    } cases[] = {
        {"Control released before h, handed back after it",
         {{control, true, 0}, {h, true, 0}, {h, false, 0}, {control, false, ControlMask}},
         'h',
         2,
         0},
        {"Shift pressed before h, handed back after it",
         {{h, true, ShiftMask}, {h, false, ShiftMask}, {shift, true, 0}, {shift, false, ShiftMask}},
         'H',
         0,
         2},
        {"Shift in order",
         {{shift, true, 0}, {h, true, ShiftMask}, {h, false, ShiftMask}, {shift, false, ShiftMask}},
         'H',
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drain();
        log.clear();
        for (const Key& k : c.keys)
            ASSERT_TRUE(win::x11IslandKey(island, k.press, k.keycode, k.state));
        drain();
        int chars = 0, controlKeys = 0, shiftKeys = 0;
        win::WPARAM typed = 0;
        for (const uitest::LoggedMessage& m : log.entries()) {
            if (m.hwnd != field)
                continue;
            if (m.message == win::WM_CHAR) {
                ++chars;
                typed = m.wParam;
            }
            const bool key = m.message == win::WM_KEYDOWN || m.message == win::WM_KEYUP;
            controlKeys += key && m.wParam == win::VK_CONTROL;
            shiftKeys += key && m.wParam == win::VK_SHIFT;
        }
        EXPECT_EQ(chars, 1) << log.text();
        EXPECT_EQ(typed, c.typed) << log.text();
        EXPECT_EQ(controlKeys, c.controlKeys) << log.text();
        EXPECT_EQ(shiftKeys, c.shiftKeys) << log.text();
        EXPECT_EQ(win::GetKeyState(win::VK_CONTROL) & 0x8000, 0);
        EXPECT_EQ(win::GetKeyState(win::VK_SHIFT) & 0x8000, 0);
    }
}
