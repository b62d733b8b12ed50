#include "XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace vntui {

namespace {

// Milliseconds the server waits before it handles an event sent with a
// pause: a game reads its input once a heartbeat (1/30 s), so a key that
// went down stays down a heartbeat and more, and each step of a drag lands
// in a heartbeat of its own. The server holds the connection's later
// requests meanwhile, so the final sync still returns only once all are
// handled.
constexpr unsigned long kHeartbeat = 50;
// Milliseconds before each key goes down, as between a typist's keys: a
// press in the same millisecond as the release before it reads as the
// keyboard's own repeat of that key (programs tell repeats so), and a
// second "-" typed at once would be lost.
constexpr unsigned long kBetweenKeys = 5;

// Short names and names users write for keys whose keysym names differ.
const std::map<std::string, std::string>& keyAliases() {
    static const std::map<std::string, std::string> aliases{
        {"ctrl", "Control_L"},      {"control", "Control_L"}, {"shift", "Shift_L"},      {"alt", "Alt_L"},
        {"super", "Super_L"},       {"esc", "Escape"},        {"enter", "Return"},       {"del", "Delete"},
        {"backspace", "BackSpace"}, {"pageup", "Prior"},      {"pagedown", "Next"},      {"pgup", "Prior"},
        {"pgdn", "Next"},           {"printscreen", "Print"}, {"capslock", "Caps_Lock"}, {"apps", "Menu"}};
    return aliases;
}

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The keysym of a key name: as written, in the alias table, or written the
// way X writes its names ("page_up" is "Page_Up", "f10" is "F10").
KeySym keysymOfName(const std::string& name) {
    KeySym sym = XStringToKeysym(name.c_str());
    if (sym != NoSymbol)
        return sym;
    const std::string lower = lowered(name);
    const auto alias = keyAliases().find(lower);
    if (alias != keyAliases().end())
        return XStringToKeysym(alias->second.c_str());
    std::string capitalised = lower;
    for (std::size_t i = 0; i < capitalised.size(); ++i)
        if (i == 0 || capitalised[i - 1] == '_')
            capitalised[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[i])));
    return XStringToKeysym(capitalised.c_str());
}

// The code points of UTF-8 text; false for text that is not UTF-8.
bool codePoints(const std::string& text, std::vector<std::uint32_t>* out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (!length || i + length > text.size())
            return false;
        std::uint32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out->push_back(cp);
        i += length;
    }
    return true;
}

// The keysym that types the character: Latin-1 is its own keysym, the rest
// of Unicode has keysyms of its own; line breaks and tabs are their keys.
KeySym keysymOfCharacter(std::uint32_t cp) {
    switch (cp) {
    case '\n': return XK_Return;
    case '\t': return XK_Tab;
    case '\b': return XK_BackSpace;
    default: break;
    }
    return cp < 0x100 ? static_cast<KeySym>(cp) : static_cast<KeySym>(0x01000000u | cp);
}

}  // namespace

// A key to press: its code and whether Shift must be held for it.
struct Stroke {
    KeyCode code = 0;
    bool shift = false;
};

struct XTestInput::State {
    Display* display = nullptr;
    std::string problem;
    // Keys given to characters the keyboard lacked, restored at the end.
    std::map<KeySym, KeyCode> spare;

    // The key that makes the keysym, giving it a spare key when no key
    // makes it without AltGr; false when none is left.
    bool stroke(KeySym sym, Stroke* out) {
        const auto given = spare.find(sym);
        if (given != spare.end()) {
            *out = Stroke{given->second, false};
            return true;
        }
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code && XkbKeycodeToKeysym(display, code, 0, 0) == sym) {
            *out = Stroke{code, false};
            return true;
        }
        if (code && XkbKeycodeToKeysym(display, code, 0, 1) == sym) {
            *out = Stroke{code, true};
            return true;
        }
        const KeyCode free = freeKey();
        if (!free)
            return false;
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(display, free, 2, both, 1);
        XSync(display, False);
        spare[sym] = free;
        *out = Stroke{free, false};
        return true;
    }

    // A key code the keyboard has no keysym on, from the top down.
    KeyCode freeKey() {
        int low = 0, high = 0, width = 0;
        XDisplayKeycodes(display, &low, &high);
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &width);
        if (!map)
            return 0;
        KeyCode found = 0;
        for (int code = high; code >= low && !found; --code) {
            const KeySym* syms = map + (code - low) * width;
            const bool unused = std::all_of(syms, syms + width, [](KeySym s) { return s == NoSymbol; });
            bool taken = false;
            for (const auto& entry : spare)
                taken = taken || entry.second == code;
            if (unused && !taken)
                found = static_cast<KeyCode>(code);
        }
        XFree(map);
        return found;
    }

    bool named(const std::string& name, Stroke* out) {
        std::vector<std::uint32_t> cps;
        if (codePoints(name, &cps) && cps.size() == 1)
            return stroke(keysymOfCharacter(cps[0]), out);
        const KeySym sym = keysymOfName(name);
        return sym != NoSymbol && stroke(sym, out);
    }

    void key(KeyCode code, bool down, unsigned long delay = 0) { XTestFakeKeyEvent(display, code, down, delay); }
    void button(unsigned button, bool down, unsigned long delay = 0) {
        XTestFakeButtonEvent(display, button, down, delay);
    }
    void motion(int x, int y, unsigned long delay = 0) { XTestFakeMotionEvent(display, -1, x, y, delay); }
    // One named key down or up.
    bool single(const std::string& name, bool down) {
        Stroke s;
        if (!named(name, &s))
            return false;
        key(s.code, down, down ? kBetweenKeys : 0);
        return sync();
    }
    // Done once the server has handled the events and let the buttons up.
    // A window manager that grabs a button to focus the window under it
    // freezes the pointer after the press until it replays the press:
    // the release waits in the server meanwhile, and keys sent next would
    // reach the program before the click did. (Bounded: a button held by
    // something else must not hang the caller.)
    bool sync() {
        XSync(display, False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (buttonsDown() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    bool buttonsDown() {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
    }
};

XTestInput::XTestInput() : state(new State) {
    state->display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!state->display) {
        state->problem = "no X display";
    } else if (!XTestQueryExtension(state->display, &event, &error, &major, &minor)) {
        state->problem = "the X server has no test extension";
        XCloseDisplay(state->display);
        state->display = nullptr;
    } else {
        // Our events go through even while another client grabs the server.
        XTestGrabControl(state->display, True);
    }
}

XTestInput::~XTestInput() {
    if (!state->display)
        return;
    for (const auto& entry : state->spare) {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(state->display, entry.second, 2, none, 1);
    }
    XSync(state->display, False);
    XCloseDisplay(state->display);
}

bool XTestInput::ready() const { return state->display != nullptr; }

const std::string& XTestInput::problem() const { return state->problem; }

bool XTestInput::keyboardOnAWindow() const {
    if (!ready())
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(state->display, &focus, &revert);
    return focus != None && focus != PointerRoot && focus != DefaultRootWindow(state->display);
}

bool XTestInput::moveTo(int x, int y) {
    if (!ready())
        return false;
    state->motion(x, y);
    return state->sync();
}

bool XTestInput::click(int x, int y, int button) {
    if (!ready() || button < 1 || button > 3)
        return false;
    state->motion(x, y);
    state->button(static_cast<unsigned>(button), true);
    state->button(static_cast<unsigned>(button), false);
    return state->sync();
}

bool XTestInput::doubleClick(int x, int y) {
    if (!ready())
        return false;
    state->motion(x, y);
    for (int i = 0; i < 2; ++i) {
        state->button(1, true);
        state->button(1, false);
    }
    return state->sync();
}

bool XTestInput::drag(int fromX, int fromY, int toX, int toY, int steps, int button) {
    if (!ready() || steps < 1 || button < 1 || button > 3)
        return false;
    state->motion(fromX, fromY);
    state->button(static_cast<unsigned>(button), true);
    for (int i = 1; i <= steps; ++i)
        state->motion(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, kHeartbeat);
    state->button(static_cast<unsigned>(button), false, kHeartbeat);
    return state->sync();
}

bool XTestInput::wheel(int x, int y, int notches) {
    if (!ready())
        return false;
    state->motion(x, y);
    const unsigned button = notches > 0 ? Button4 : Button5;
    for (int i = 0; i < std::abs(notches); ++i) {
        state->button(button, true);
        state->button(button, false);
    }
    return state->sync();
}

bool XTestInput::keys(const std::string& chord) {
    if (!ready() || chord.empty())
        return false;
    // The names between the '+'s; a '+' right after another (or alone) is
    // the plus key itself.
    std::vector<std::string> names;
    std::string current;
    for (char c : chord) {
        if (c == '+' && !current.empty()) {
            names.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    names.push_back(current);
    std::vector<Stroke> strokes(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].empty() || !state->named(names[i], &strokes[i]))
            return false;
    Stroke main = strokes.back();
    strokes.pop_back();
    const KeyCode shift = XKeysymToKeycode(state->display, XK_Shift_L);
    const bool shiftNamed =
        std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) { return s.code == shift; });
    if (main.shift && !shiftNamed)
        strokes.push_back(Stroke{shift, false});
    for (const Stroke& s : strokes)
        state->key(s.code, true, kBetweenKeys);
    state->key(main.code, true, kBetweenKeys);
    state->key(main.code, false, kHeartbeat);
    for (auto s = strokes.rbegin(); s != strokes.rend(); ++s)
        state->key(s->code, false);
    return state->sync();
}

bool XTestInput::type(const std::string& text) {
    std::vector<std::uint32_t> cps;
    if (!ready() || !codePoints(text, &cps))
        return false;
    std::vector<Stroke> strokes(cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i)
        if (!state->stroke(keysymOfCharacter(cps[i]), &strokes[i]))
            return false;
    const KeyCode shift = XKeysymToKeycode(state->display, XK_Shift_L);
    for (const Stroke& s : strokes) {
        if (s.shift)
            state->key(shift, true, kBetweenKeys);
        state->key(s.code, true, kBetweenKeys);
        state->key(s.code, false);
        if (s.shift)
            state->key(shift, false);
    }
    return state->sync();
}

bool XTestInput::keyDown(const std::string& name) { return ready() && state->single(name, true); }

bool XTestInput::keyUp(const std::string& name) { return ready() && state->single(name, false); }

}  // namespace vntui
