// A user's second day for the X11 cases: the studio (or a game window)
// started in a home, closed the way a user closes it (Alt+F4 through the
// window manager's focus, or File > Exit by mouse), and started again in
// the same home, so a case compares what each start draws and enables;
// `secondStartProblems` is the step a case whose program wrote its layout
// file ends with: one more start in its home, looked at as drawn.
// Enabled states are read as the bars draw them (`vntui bars --controls`,
// the controls' own states) and pixels from the frame's snapshot, not
// through the command-update route alone. The including test links libpng,
// Xlib and the vntui commands (tests/support/Vntui.h), and includes this
// after the test framework (the X headers define words it uses).
#pragma once

#include "support/ChildProcess.h"
#include "support/PngPixels.h"
#include "support/ShownTopLevel.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// How a user closes the program.
enum class UserClose {
    // Alt+F4 typed to the window the window manager gave the keyboard.
    AltF4,
    // A click on the menu bar's File, then one on Exit.
    FileExit,
};

inline const char* userCloseName(UserClose how) { return how == UserClose::AltF4 ? "Alt+F4" : "File > Exit"; }

// One control of `vntui bars --controls`: the bar (its title; empty for an
// open menu), the command id, its type, the rectangle on the screen and
// whether the bar draws it enabled.
struct DrawnControl {
    std::string bar;
    int id = 0;
    std::string type;
    int rect[4] = {};
    bool enabled = false;
    std::pair<int, int> centre() const { return {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2}; }
};

inline std::vector<DrawnControl> parseDrawnControls(const std::string& listing) {
    std::vector<DrawnControl> found;
    const std::regex bar(R"re(bar "([^"]*)" visible=([01]) dock=(\w+))re");
    const std::regex control(R"re(control (-?\d+) type=(\w+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) enabled=([01]))re");
    std::istringstream lines(listing);
    std::string current;
    bool shown = false;
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_search(text, m, bar)) {
            current = m[1];
            shown = m[2] == "1";
        } else if (shown && std::regex_search(text, m, control)) {
            DrawnControl c;
            c.bar = current;
            c.id = std::stoi(m[1]);
            c.type = m[2];
            for (int i = 0; i < 4; ++i)
                c.rect[i] = std::stoi(m[static_cast<std::size_t>(3 + i)]);
            c.enabled = m[7] == "1";
            found.push_back(c);
        }
    }
    return found;
}

// "BAR ID enabled=E" for each control with a command id, in the bars'
// order: what two starts must both draw.
inline std::vector<std::string> enabledStates(const std::vector<DrawnControl>& controls) {
    std::vector<std::string> states;
    for (const DrawnControl& c : controls)
        if (c.id > 0)
            states.push_back(c.bar + " " + std::to_string(c.id) + " enabled=" + (c.enabled ? "1" : "0"));
    return states;
}

// The pixels that differ between the two pictures' top `rows` rows; -1
// when the pictures are not of one width or are shorter.
inline long differingPixels(const PngPixels& a, const PngPixels& b, int rows) {
    if (a.width != b.width || a.height < rows || b.height < rows)
        return -1;
    long differ = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                ++differ;
        }
    return differ;
}

// The studio started with the diagnostics channel, start after start, in
// one home: each start's output and error go to `home`/out-N.txt and
// err-N.txt (N from 1).
class StudioStarts {
public:
    StudioStarts(std::string program, std::string home, std::map<std::string, std::string> environment)
        : program(std::move(program)), home(std::move(home)), environment(std::move(environment)) {}
    ~StudioStarts() {
        if (process)
            process->terminate();
    }
    StudioStarts(const StudioStarts&) = delete;
    StudioStarts& operator=(const StudioStarts&) = delete;

    // Starts the program with the arguments (and --diagnostics) and waits
    // for its frame and its first idle; false when the frame never shows.
    bool start(std::vector<std::string> arguments) {
        if (process)
            return false;
        ++count;
        arguments.insert(arguments.begin(), program);
        arguments.push_back("--diagnostics");
        process = std::make_unique<ChildProcess>(arguments, environment, out(), err());
        if (!waitUntil([&] { return frame().has_value(); }, 90))
            return false;
        vntui({"wait-idle", "10000"});
        return true;
    }

    // Closes the program as a user does and waits for it to end: its exit
    // status, or -1 when the way to close it was not there or it still ran
    // at the hang bound.
    int close(UserClose how) {
        if (!process)
            return -1;
        const std::optional<ListedWindow> main = frame();
        if (!main)
            return -1;
        if (how == UserClose::AltF4) {
            if (!keyboardToFrame(*main))
                return -1;
            input.keys("alt+F4");
        } else if (!chooseFromMenu("File", 57665)) {
            return -1;
        }
        const int status = process->wait(std::chrono::seconds(90));
        if (status >= 0)
            process.reset();
        return status;
    }

    // Opens the menu bar's `menu` ("File", "Edit", ... "Help") by a
    // click, rests the pointer on its sub-menu number `subMenu` (counted
    // among the open menus' sub-menus from 0; -1: none) and clicks the
    // item `id` (its number `nth` from 0 where items share the id, as a
    // list of bars does), each by the mouse as a user does. False when a
    // menu or the item does not show.
    bool chooseFromMenu(const std::string& menu, int id, int subMenu = -1, int nth = 0) {
        static const std::vector<std::string> kMenus{"File",   "Edit",  "View",   "Insert",
                                                     "Format", "Tools", "Window", "Help"};
        std::size_t index = kMenus.size();
        for (std::size_t i = 0; i < kMenus.size(); ++i)
            if (kMenus[i] == menu)
                index = i;
        std::vector<DrawnControl> menus;
        for (const DrawnControl& c : controls())
            if (c.bar == "Menu Bar" && c.id == 0)
                menus.push_back(c);
        if (index >= menus.size())
            return false;
        input.click(menus[index].centre().first, menus[index].centre().second);
        if (subMenu >= 0) {
            DrawnControl item;
            if (!waitUntil([&] { return openItem(0, subMenu, item); }))
                return false;
            input.moveTo(item.centre().first, item.centre().second);
        }
        DrawnControl target;
        if (!waitUntil([&] { return openItem(id, nth, target); }))
            return false;
        return input.click(target.centre().first, target.centre().second);
    }

    // Every control of the bars and open menus as drawn now.
    std::vector<DrawnControl> controls() { return parseDrawnControls(vntui({"bars", "--controls"})); }

    // Writes the frame's pixels as PNG; false without a frame.
    bool snapshotFrame(const std::string& file) {
        const std::optional<ListedWindow> main = frame();
        return main && callVntui({"snapshot", "--title", main->text, file}, home).status == 0;
    }

    std::string vntui(const std::vector<std::string>& arguments) { return runVntui(arguments, home); }
    std::string out() const { return home + "/out-" + std::to_string(count) + ".txt"; }
    std::string err() const { return home + "/err-" + std::to_string(count) + ".txt"; }
    bool running() const { return process != nullptr; }
    XTestInput& pointer() { return input; }

    // The frame: the top-level window whose title starts with "Vantor".
    std::optional<ListedWindow> frame() {
        const vntui::Outcome listing = callVntui({"windows"}, home);
        if (listing.status != 0)
            return std::nullopt;
        for (const ListedWindow& w : parseWindowList(listing.out))
            if (w.parent == "0x0" && w.text.rfind("Vantor", 0) == 0 && w.cls.rfind("Afx:", 0) == 0)
                return w;
        return std::nullopt;
    }

private:
    // Waits until the keyboard is in the frame, as a user sees it before
    // typing: when another window had it (a closed game window's gives
    // it to whatever the window manager picks), a click on the frame's
    // status bar gives it back. False at the hang bound.
    bool keyboardToFrame(const ListedWindow& main) {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const auto inFrame = [&] { return keyboardTopLevelTitle(display) == main.text; };
        if (!inFrame())
            input.click((main.rect[0] + main.rect[2]) / 2, main.rect[3] - 12);
        const bool in = waitUntil(inFrame);
        XCloseDisplay(display);
        return in;
    }

    // The open menus' item number `nth` (from 0) of the id (0: the
    // sub-menus).
    bool openItem(int id, int nth, DrawnControl& found) {
        for (const DrawnControl& c : controls())
            if (c.bar.empty() && c.id == id && nth-- == 0) {
                found = c;
                return true;
            }
        return false;
    }

    std::string program;
    std::string home;
    std::map<std::string, std::string> environment;
    std::unique_ptr<ChildProcess> process;
    XTestInput input;
    int count = 0;
};

// The first id of the program's own commands: the ids below belong to the
// bars themselves (a bar's "add or remove buttons", the document's
// minimise, restore and close), which draw them without a command.
constexpr int kFirstCommandId = 0x8000;

// The bars a start shows as it is left: for each shown bar its title,
// where it docks and its controls' ids in order (the bars' own buttons
// left out: the document's come and go with it), which the next start in
// the home must show again (their places on the screen may move).
inline std::vector<std::string> shownBars(const std::string& listing) {
    std::vector<std::string> bars;
    const std::regex bar(R"re(bar "([^"]*)" visible=1 dock=(\w+))re");
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_search(text, m, bar) && m[2] != "menu")
            bars.push_back(std::string(m[1]) + " " + std::string(m[2]) + ":");
    }
    std::size_t index = 0;
    for (const DrawnControl& c : parseDrawnControls(listing)) {
        while (index < bars.size() && bars[index].rfind(c.bar + " ", 0) != 0)
            ++index;
        if (index < bars.size() && (c.id <= 0 || c.id >= kFirstCommandId))
            bars[index] += " " + std::to_string(c.id);
    }
    return bars;
}

// The buttons of the shown bars that draw otherwise than their commands'
// updates enable them, as "BAR ID drawn=E command=E", and "no enabled
// Open" when the Standard bar draws no enabled Open button, once the
// running program's first updates have drawn (at the hang bound: what
// still differs); empty when the bars are drawn as their commands say.
inline std::vector<std::string> barsDrawnUnlikeTheirCommands(const std::string& home) {
    std::vector<std::string> differ;
    waitUntil(
        [&] {
            differ.clear();
            bool openDrawn = false;
            for (const DrawnControl& c : parseDrawnControls(runVntui({"bars", "--controls"}, home))) {
                openDrawn = openDrawn || (c.bar == "Standard" && c.id == 57601 && c.enabled);
                if (c.id < kFirstCommandId || (c.type != "button" && c.type != "splitbutton"))
                    continue;
                const std::string state = runVntui({"command-ui", std::to_string(c.id)}, home);
                const bool commanded = state.rfind("enabled 1", 0) == 0;
                if (commanded != c.enabled)
                    differ.push_back(c.bar + " " + std::to_string(c.id) + " drawn=" + (c.enabled ? "1" : "0") +
                                     " command=" + (commanded ? "1" : "0"));
            }
            if (!openDrawn)
                differ.push_back("no enabled Open");
            return differ.empty();
        },
        30);
    return differ;
}

// The second start of a case whose program the user closed, so that it
// wrote its layout file in `home`: the studio started again there with the
// environment, once its first updates have drawn, draws every bar button
// as its command enables it and Open enabled, shows the bars as `left` (when
// not empty: what the case's program showed as it closed) and closes by
// Alt+F4 with status 0. What went wrong, one line each; empty when none.
inline std::vector<std::string> secondStartProblems(const std::string& program, const std::string& home,
                                                    const std::map<std::string, std::string>& environment,
                                                    const std::vector<std::string>& left) {
    std::vector<std::string> problems;
    StudioStarts studio(program, home, environment);
    if (!studio.start({}))
        return {"the second start showed no frame: " + readBytes(studio.err())};
    for (const std::string& line : barsDrawnUnlikeTheirCommands(home))
        problems.push_back("the second start draws " + line);
    const std::vector<std::string> shown = shownBars(studio.vntui({"bars", "--controls"}));
    if (!left.empty() && shown != left) {
        std::string text = "the second start shows other bars than were left:";
        for (const std::string& line : left)
            text += "\n  left  " + line;
        for (const std::string& line : shown)
            text += "\n  shown " + line;
        problems.push_back(text);
    }
    const int status = studio.close(UserClose::AltF4);
    if (status != 0)
        problems.push_back("the second start ended with " + std::to_string(status) +
                           " on Alt+F4: " + readBytes(studio.err()));
    return problems;
}

}  // namespace testing_support
