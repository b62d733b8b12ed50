// Input through the X server, as a user's mouse and keyboard give it: the
// server's test extension makes the same events a device makes, delivered
// to the window under the pointer or with the keyboard focus, so what is
// typed passes every layer a user's typing passes (focus, embedded
// windows, input methods). Each call returns once the server has handled
// its events; the program that gets them still has to read them, so a
// caller then waits for what they do. vntui --xtest and the X11 tests
// (tests/support/XTestInput.h) send through it.
#pragma once

#include <memory>
#include <string>

namespace vntui {

class XTestInput {
public:
    // A connection of its own to the display the environment names.
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // Whether the display opened and offers the test extension; when not,
    // why (every other call then does nothing and answers false).
    bool ready() const;
    const std::string& problem() const;

    // Whether the X keyboard focus is on a window (not on none, the root
    // or wherever the pointer is): where keys go now.
    bool keyboardOnAWindow() const;

    // The pointer, at screen coordinates. Buttons: 1 left, 2 middle, 3
    // right.
    bool moveTo(int x, int y);
    bool click(int x, int y, int button = 1);
    bool doubleClick(int x, int y);
    // Presses the button (the left one unless told) at the first point,
    // moves to the second in `steps` steps and lets go there.
    bool drag(int fromX, int fromY, int toX, int toY, int steps = 10, int button = 1);
    // The wheel at the point: positive notches turn it away from the user
    // (up), negative towards (down).
    bool wheel(int x, int y, int notches);

    // A key with its modifiers, names joined by '+': "ctrl+z", "Delete",
    // "shift+F1", "Escape", "alt+f", "ctrl+shift+s". Key names are the
    // X keysym names ("Return", "Page_Up", "minus", "F10"), in any case,
    // or a single character; modifiers are ctrl, shift, alt and super.
    // The modifiers go down, then the key goes down and, a game's
    // heartbeat later, up, then the modifiers come up. False for a name it
    // does not know (nothing is sent).
    bool keys(const std::string& chord);
    // Types the text (UTF-8), each character by its key, with Shift where
    // the keyboard needs it; a character the keyboard has no key for gets
    // a spare key for the rest of the connection's life.
    bool type(const std::string& text);
    // One key (a name as `keys` takes it) down or up, for a key held
    // while something happens.
    bool keyDown(const std::string& name);
    bool keyUp(const std::string& name);

private:
    struct State;
    std::unique_ptr<State> state;
};

// Holds a key down through the X server while it lives.
class HeldKey {
public:
    HeldKey(XTestInput& input, const std::string& name) : input(input), name(name) { input.keyDown(name); }
    ~HeldKey() { input.keyUp(name); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    XTestInput& input;
    std::string name;
};

}  // namespace vntui
