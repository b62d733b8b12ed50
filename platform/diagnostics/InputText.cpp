/*
 * Parses a short line of text into a list of raw input events. parseInput splits it into words and
 * lets the first pick the shape; parseKeys then spells out a key chord, or parsePoint reads the
 * coordinates for the mouse verbs. Nothing is played here: the order of the list is the order in
 * which the events are meant to happen. On failure the list is left empty and *error says why.
 */
#include "platform/diagnostics/InputText.h"

#include "platform/window/WindowConstants.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace diag {

namespace {

// The error text in parsePoint spells this number out, so the two must change together.
constexpr int kFarthest = 32767;
// The moves made while the button is down. A drag is thus seven events: move, press, four moves,
// release.
constexpr int kDragSteps = 4;

struct Named {
    const char* name;
    int vk;
};

// Names are compared exactly and must be lower case, because parseKeys lowers its text first. Two
// names may share a key.
constexpr Named kNames[] = {
    {"enter", win::VK_RETURN},
    {"return", win::VK_RETURN},
    {"tab", win::VK_TAB},
    {"esc", win::VK_ESCAPE},
    {"escape", win::VK_ESCAPE},
    {"space", win::VK_SPACE},
    {"backspace", win::VK_BACK},
    {"delete", win::VK_DELETE},
    {"insert", win::VK_INSERT},
    {"home", win::VK_HOME},
    {"end", win::VK_END},
    {"pageup", win::VK_PRIOR},
    {"pagedown", win::VK_NEXT},
    {"left", win::VK_LEFT},
    {"right", win::VK_RIGHT},
    {"up", win::VK_UP},
    {"down", win::VK_DOWN},
    {"apps", win::VK_APPS},
    {"print", 0x2C},      // PrintScreen
    {"slash", 0xBF},      // the "/" key of the main block
    {"minus", 0xBD},      // the "-" key of the main block
    {"period", 0xBE},     // the "." key of the main block
    {"semicolon", 0xBA},  // the ";" key of the main block (":" with shift)
};

// Gives 0 for an unknown name, which parseKeys takes as "no key". The virtual key of a letter or
// digit is its upper-case ASCII code, so "z" gives 0x5A.
int keyOfName(const std::string& name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    // Comparing the number written back with the text refuses what atoi would let through: "f5"
    // gives VK_F1 + 4, but "f05" and "f1x" do not match. A lone "f" was already taken as the
    // letter.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1))
            return win::VK_F1 + n - 1;
    }
    for (const Named& k : kNames)
        if (name == k.name)
            return k.vk;
    return 0;
}

bool parseKeys(const std::string& text, std::vector<win::RawInput>* out, std::string* error) {
    std::vector<int> held;
    int key = 0;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '+')) {
        for (char& c : part)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Once a key is set, any further part is an error, so "z+ctrl" fails here. "ctrl" alone
        // gets through the loop and fails afterwards for want of a key.
        if (key) {
            *error = "a key may only come last: '" + text + "'";
            return false;
        }
        if (part == "ctrl" || part == "control")
            held.push_back(win::VK_CONTROL);
        else if (part == "alt")
            held.push_back(win::VK_MENU);
        else if (part == "shift")
            held.push_back(win::VK_SHIFT);
        else if (!(key = keyOfName(part))) {
            *error = "unknown key '" + part + "'";
            return false;
        }
    }
    if (!key) {
        *error = "no key in '" + text + "'";
        return false;
    }
    win::RawInput in;
    in.kind = win::RawInput::Kind::KeyDown;
    for (int vk : held) {
        in.vk = vk;
        out->push_back(in);
    }
    in.vk = key;
    out->push_back(in);
    in.kind = win::RawInput::Kind::KeyUp;
    out->push_back(in);
    // Modifiers are released in reverse, so they enclose the key: "ctrl+shift+z" gives ctrl down,
    // shift down, Z down, Z up, shift up, ctrl up.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        in.vk = *it;
        out->push_back(in);
    }
    return true;
}

bool parsePoint(const std::string& text, win::POINT* p, std::string* error) {
    const std::size_t comma = text.find(',');
    char* end = nullptr;
    const long x = comma == std::string::npos ? -1 : std::strtol(text.c_str(), &end, 10);
    // The number must end exactly at the comma, so "1a,5" and ",5" are refused.
    const bool xOk = comma != std::string::npos && end == text.c_str() + comma && comma > 0;
    const long y = xOk ? std::strtol(text.c_str() + comma + 1, &end, 10) : -1;
    // The order of the tests matters: end is null when there is no comma, and !xOk stops the test
    // before *end is read. "7," fails on its size, and a number too big for long comes back as the
    // largest long and fails the range.
    if (!xOk || *end || comma + 1 == text.size() || x < 0 || y < 0 || x > kFarthest || y > kFarthest) {
        *error = "a point is X,Y with 0 <= X, Y <= 32767, not '" + text + "'";
        return false;
    }
    p->x = static_cast<win::LONG>(x);
    p->y = static_cast<win::LONG>(y);
    return true;
}

}  // namespace

bool parseInput(const std::string& text, std::vector<win::RawInput>* out, std::string* error) {
    std::stringstream words(text);
    std::string verb, first, second, extra;
    // The fourth word is read only to notice surplus words: "drag" refuses a non-empty extra, the
    // other verbs a non-empty second.
    words >> verb >> first >> second >> extra;
    out->clear();
    if (verb == "key" && !first.empty() && second.empty())
        return parseKeys(first, out, error);
    win::RawInput in;
    if ((verb == "click" || verb == "rclick") && !first.empty() && second.empty()) {
        if (!parsePoint(first, &in.point, error))
            return false;
        in.button = verb == "click" ? 0 : 1;
        // The move comes first so that the pointer is at the point before the button goes down.
        // The same event is reused and copied into the list at each step.
        in.kind = win::RawInput::Kind::MouseMove;
        out->push_back(in);
        in.kind = win::RawInput::Kind::ButtonDown;
        out->push_back(in);
        in.kind = win::RawInput::Kind::ButtonUp;
        out->push_back(in);
        return true;
    }
    if (verb == "dclick" && !first.empty() && second.empty()) {
        // Two left clicks at one point, well inside any double-click time.
        if (!parsePoint(first, &in.point, error))
            return false;
        in.kind = win::RawInput::Kind::MouseMove;
        out->push_back(in);
        for (int i = 0; i < 2; ++i) {
            in.kind = win::RawInput::Kind::ButtonDown;
            out->push_back(in);
            in.kind = win::RawInput::Kind::ButtonUp;
            out->push_back(in);
        }
        return true;
    }
    if (verb == "move" && !first.empty() && second.empty()) {
        if (!parsePoint(first, &in.point, error))
            return false;
        in.kind = win::RawInput::Kind::MouseMove;
        out->push_back(in);
        return true;
    }
    if (verb == "drag" && !second.empty() && extra.empty()) {
        win::POINT from, to;
        if (!parsePoint(first, &from, error) || !parsePoint(second, &to, error))
            return false;
        in.point = from;
        in.kind = win::RawInput::Kind::MouseMove;
        out->push_back(in);
        in.kind = win::RawInput::Kind::ButtonDown;
        out->push_back(in);
        in.kind = win::RawInput::Kind::MouseMove;
        // Multiplying before dividing keeps the steps even and makes the last one land exactly on
        // the end point. From 10,10 to 50,30 the moves are 20,15, then 30,20, 40,25 and 50,30,
        // where the button is released.
        for (int i = 1; i <= kDragSteps; ++i) {
            in.point.x = from.x + (to.x - from.x) * i / kDragSteps;
            in.point.y = from.y + (to.y - from.y) * i / kDragSteps;
            out->push_back(in);
        }
        in.kind = win::RawInput::Kind::ButtonUp;
        out->push_back(in);
        return true;
    }
    *error = "input is 'key KEYS', 'click X,Y', 'rclick X,Y', 'dclick X,Y' or 'drag X,Y X,Y', not '" + text + "'";
    return false;
}

}  // namespace diag
