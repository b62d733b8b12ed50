// The tests' input through the X server (tests/support/XTestInput.h): a
// plain X window with the keyboard focus gets each chord as its key with
// the modifiers held, typed text as its characters (Shift where the
// keyboard needs it, a spare key for a character the keyboard lacks), and
// the pointer's clicks, double clicks and wheel where they were sent.
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using testing_support::XTestInput;

struct SeenKey {
    KeySym sym;
    unsigned modifiers;
};

struct SeenButton {
    unsigned button;
    int x, y;
};

// A window of our own at (100, 80), 200 by 150, mapped and given the
// keyboard; it records the key presses (their keysym as the keyboard shows
// it with the held Shift, and the held modifiers) and button presses.
class XTestInputWindow : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(input.ready()) << input.problem();
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), 100, 80, 200, 150, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(display, window);
        XEvent e{};
        do
            XWindowEvent(display, window, StructureNotifyMask, &e);
        while (e.type != MapNotify);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    void TearDown() override {
        if (display)
            XCloseDisplay(display);
    }

    // What reached the window so far: the input was handled by the server
    // before the helper returned, so a round trip brings all of it.
    void collect() {
        XSync(display, False);
        while (XPending(display)) {
            XEvent e{};
            XNextEvent(display, &e);
            if (e.type == MappingNotify)
                XRefreshKeyboardMapping(&e.xmapping);
            if (e.type == KeyPress || e.type == KeyRelease)
                times.push_back(e.xkey.time);
            if (e.type == KeyPress)
                keys.push_back(SeenKey{XLookupKeysym(&e.xkey, (e.xkey.state & ShiftMask) ? 1 : 0),
                                       e.xkey.state & (ShiftMask | ControlMask | Mod1Mask)});
            if (e.type == ButtonPress)
                buttons.push_back(SeenButton{e.xbutton.button, e.xbutton.x, e.xbutton.y});
        }
    }
    // The presses that were not modifier keys.
    std::vector<SeenKey> mainKeys() {
        collect();
        std::vector<SeenKey> found;
        for (const SeenKey& k : keys)
            if (!IsModifierKey(k.sym))
                found.push_back(k);
        keys.clear();
        return found;
    }

    XTestInput input;
    Display* display = nullptr;
    ::Window window = 0;
    std::vector<SeenKey> keys;
    std::vector<SeenButton> buttons;
    // The server times of the key presses and releases, in order.
    std::vector<unsigned long> times;
};

TEST_F(XTestInputWindow, AChordPressesItsKeyWithItsModifiersHeld) {
    const struct {
        const char* chord;
        KeySym sym;
        unsigned modifiers;
    } kCases[] = {
        {"ctrl+z", XK_z, ControlMask},
        {"Delete", XK_Delete, 0},
        {"shift+F1", XK_F1, ShiftMask},
        {"Escape", XK_Escape, 0},
        {"alt+f", XK_f, Mod1Mask},
        {"ctrl+shift+s", XK_S, ControlMask | ShiftMask},
        {"f10", XK_F10, 0},
        {"page_up", XK_Prior, 0},
        {"shift+minus", XK_underscore, ShiftMask},
        // A character that needs Shift gets it.
        {"ctrl+Z", XK_Z, ControlMask | ShiftMask},
        {"colon", XK_colon, ShiftMask},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.chord);
        ASSERT_TRUE(input.keys(c.chord));
        const std::vector<SeenKey> got = mainKeys();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].sym, c.sym);
        EXPECT_EQ(got[0].modifiers, c.modifiers);
    }
    // An unknown name sends nothing.
    EXPECT_FALSE(input.keys("ctrl+nosuchkey"));
    collect();
    EXPECT_TRUE(keys.empty());
}

TEST_F(XTestInputWindow, TypedTextArrivesAsItsCharacters) {
    // "é" has a key on no keyboard the server starts with: it gets a spare
    // one; "€" is beyond Latin-1 and goes as its Unicode keysym.
    const std::string text = "aZ:/ é€\n";
    const std::vector<KeySym> expected{XK_a, XK_Z, XK_colon, XK_slash, XK_space, XK_eacute, 0x010020AC, XK_Return};
    ASSERT_TRUE(input.type(text));
    std::vector<KeySym> got;
    for (const SeenKey& k : mainKeys())
        got.push_back(k.sym);
    EXPECT_EQ(got, expected);
    // The same spare key serves the character again.
    ASSERT_TRUE(input.type("é"));
    const std::vector<SeenKey> again = mainKeys();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].sym, XK_eacute);
    EXPECT_FALSE(input.type(std::string("\xC3", 1)));
}

// A key typed again at once is not taken for the keyboard's own repeat:
// each press comes later than the release before it, which programs tell
// repeats by.
TEST_F(XTestInputWindow, AKeyTypedAgainComesAfterTheReleaseBeforeIt) {
    ASSERT_TRUE(input.type("--"));
    ASSERT_TRUE(input.keys("minus"));
    ASSERT_TRUE(input.keys("minus"));
    collect();
    ASSERT_EQ(times.size(), 8u);
    for (std::size_t i = 2; i < times.size(); i += 2)
        EXPECT_GT(times[i], times[i - 1]) << "press " << i / 2;
}

TEST_F(XTestInputWindow, ThePointerClicksWhereItIsSent) {
    ASSERT_TRUE(input.click(110, 90));
    ASSERT_TRUE(input.click(250, 200, 3));
    ASSERT_TRUE(input.doubleClick(150, 100));
    ASSERT_TRUE(input.wheel(120, 120, 2));
    ASSERT_TRUE(input.wheel(120, 120, -1));
    collect();
    const std::vector<std::vector<int>> expected{{1, 10, 10}, {3, 150, 120}, {1, 50, 20}, {1, 50, 20},
                                                 {4, 20, 40}, {4, 20, 40},   {5, 20, 40}};
    std::vector<std::vector<int>> got;
    for (const SeenButton& b : buttons)
        got.push_back({static_cast<int>(b.button), b.x, b.y});
    EXPECT_EQ(got, expected);
}

}  // namespace
