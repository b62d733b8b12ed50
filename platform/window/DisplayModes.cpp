/*
 * Answers display-mode queries and changes for monitors and puts changed monitors back to their
 * desktop modes. Queries and changes turn a device name into a monitor number, then go to one
 * source: an installed one, a fake list from the debug setting, X11, or the monitor's fixed size.
 * Before a monitor's first change its current mode is recorded in the shared state and in a marker
 * on disk; the record serves restoring on request and at exit, the marker serves a later run after
 * a crash. One recursive mutex guards the state, and the helpers that take the state expect it to
 * be held.
 */
#include "platform/window/DisplayModes.h"

#include "platform/win/RegularFile.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/CRuntime.h"
#include "platform/win/KnownFolders.h"
#include "platform/window/Monitors.h"
#include "platform/window/x11/X11DisplayModes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include <signal.h>
#include <unistd.h>

namespace win {

namespace {

// The error texts of the parsers and of the marker reader spell these limits out as literal
// numbers, so a changed limit needs its message changed too.
constexpr std::size_t kDisplayModesMost = 64;
constexpr DWORD kDisplayModeSizeMost = 16384;
constexpr DWORD kDisplayModeRateMost = 1000;
// A marker holds a line per monitor; anything longer is not one.
constexpr std::size_t kDisplayMarkerBytesMost = 4096;
constexpr const char kDisplayDevicePrefix[] = "\\\\.\\DISPLAY";

// The fake modes: one list for every monitor, each monitor in its own mode.
class FakeDisplayModes : public DisplayModeSource {
public:
    // list_ must stay declared before desktop_: members are initialised in declaration order, and
    // the range check reads list_.size() after the move has filled it. An index past the end falls
    // back to the first mode.
    FakeDisplayModes(std::vector<DisplayMode> modes, std::size_t desktop)
        : list_(std::move(modes)), desktop_(desktop < list_.size() ? desktop : 0) {}

    bool modes(int monitor, std::vector<DisplayMode>* out) override {
        if (!known(monitor))
            return false;
        *out = list_;
        return true;
    }
    bool current(int monitor, DisplayMode* out) override {
        if (!known(monitor) || list_.empty())
            return false;
        const auto it = chosen_.find(monitor);
        *out = it == chosen_.end() ? list_[desktop_] : it->second;
        return true;
    }
    LONG apply(int monitor, const DisplayMode& mode) override {
        if (!known(monitor))
            return DISP_CHANGE_BADPARAM;
        // The mode is taken without a look at list_; ChangeDisplaySettingsEx has already picked it
        // from the listed modes.
        chosen_[monitor] = mode;
        return DISP_CHANGE_SUCCESSFUL;
    }
    bool shownSize(int monitor, SIZE* size) override {
        // Reads only chosen_ and list_ and, unlike the other overrides, does not call known(),
        // which would go back to the monitor list that is asking. A monitor that was not changed,
        // or is back in its desktop mode, answers false and keeps the size the list has for it.
        const auto it = chosen_.find(monitor);
        if (it == chosen_.end() || it->second == list_[desktop_])
            return false;
        *size = SIZE{static_cast<LONG>(it->second.width), static_cast<LONG>(it->second.height)};
        return true;
    }

private:
    // Monitor handles are the monitor number plus one, so monitor 0 has handle 1 and a null handle
    // stands for no monitor.
    static bool known(int monitor) {
        MONITORINFO info;
        return monitor >= 0 &&
               GetMonitorInfo(reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(monitor) + 1), &info);
    }

    std::vector<DisplayMode> list_;
    std::size_t desktop_;
    std::map<int, DisplayMode> chosen_;
};

// A screen without modes of its own: the monitor's size is its one mode.
class FixedDisplayModes : public DisplayModeSource {
public:
    bool modes(int monitor, std::vector<DisplayMode>* out) override {
        DisplayMode mode;
        if (!current(monitor, &mode))
            return false;
        *out = {mode};
        return true;
    }
    bool current(int monitor, DisplayMode* out) override {
        MONITORINFO info;
        if (monitor < 0 || !GetMonitorInfo(reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(monitor) + 1), &info))
            return false;
        out->width = static_cast<DWORD>(info.rcMonitor.right - info.rcMonitor.left);
        out->height = static_cast<DWORD>(info.rcMonitor.bottom - info.rcMonitor.top);
        out->bitsPerPixel = 32;
        out->frequency = 60;
        return true;
    }
    LONG apply(int monitor, const DisplayMode& mode) override {
        DisplayMode now;
        if (!current(monitor, &now))
            return DISP_CHANGE_BADPARAM;
        // The comparison covers depth and rate as well, so only the mode that current() makes up,
        // 32 bits at 60 Hz in the monitor's size, is accepted.
        return mode == now ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
    }
};

struct DisplayModeState {
    std::recursive_mutex mutex;
    std::unique_ptr<DisplayModeSource> installed;  // a test's
    std::unique_ptr<DisplayModeSource> fake;       // the debug setting's
    bool settingRead = false;
    std::unique_ptr<DisplayModeSource> x11;
    FixedDisplayModes fixed;
    // An entry holds the mode from before the first change, and later changes leave it alone. An
    // entry's presence is what marks a monitor as changed.
    std::map<int, DisplayMode> desktop;  // monitors changed, with their desktop modes
    bool markerPathSet = false;
    std::string markerPath;
    bool exitHookSet = false;
};

// Never destroyed: the exit hook and late callers may still use it.
DisplayModeState& displayState() {
    static auto* state = new DisplayModeState;
    return *state;
}

// Picks the source by precedence: installed, fake, X11, fixed. An installed source returns before
// the debug setting is read, so the setting is still read later if that source is taken away. The
// reference may point into state that setDisplayModeSource replaces, so use it under the lock.
DisplayModeSource& displaySource(DisplayModeState& s) {
    if (s.installed)
        return *s.installed;
    if (!s.settingRead) {
        // Set before parsing, so a refused setting is reported once and not again on each call.
        s.settingRead = true;
        if (const char* text = std::getenv("VANTOR_DISPLAY_MODES")) {
            std::vector<DisplayMode> modes;
            std::size_t desktop = 0;
            std::string error;
            if (parseDisplayModes(text, &modes, &desktop, &error))
                s.fake = makeFakeDisplayModes(modes, desktop);
            else
                std::fprintf(stderr, "vantor: VANTOR_DISPLAY_MODES refused, the screen's own modes are used: %s\n",
                             error.c_str());
        }
    }
    if (s.fake)
        return *s.fake;
    if (x11BackendInstalled()) {
        // A null result is not remembered: the fixed source serves this call, and the next call
        // tries X11 again.
        if (!s.x11)
            s.x11 = makeX11DisplayModes();
        if (s.x11)
            return *s.x11;
    }
    return s.fixed;
}

// The monitor a device name stands for; -1 for a name of no monitor.
int monitorOfDevice(const char* device) {
    // No name means the primary monitor, number 0.
    if (!device)
        return 0;
    const std::size_t prefix = std::strlen(kDisplayDevicePrefix);
    if (std::strncmp(device, kDisplayDevicePrefix, prefix) != 0)
        return -1;
    const char* digits = device + prefix;
    // Device names count from 1 and monitors from 0: DISPLAY1 gives 0 and DISPLAY12 gives 11.
    // Zero, leading zeros and more than two characters after the prefix are refused, which also
    // keeps atoi in range.
    if (*digits < '1' || *digits > '9' || std::strlen(digits) > 2)
        return -1;
    for (const char* d = digits; *d; ++d)
        if (*d < '0' || *d > '9')
            return -1;
    return std::atoi(digits) - 1;
}

std::string deviceOfMonitor(int monitor) { return kDisplayDevicePrefix + std::to_string(monitor + 1); }

void fillDevMode(const DisplayMode& mode, int monitor, DEVMODE* out) {
    const std::string name = deviceOfMonitor(monitor);
    std::memset(out->dmDeviceName, 0, sizeof out->dmDeviceName);
    // Copies at most one byte less than the field holds; together with the memset this keeps the
    // name terminated.
    std::memcpy(out->dmDeviceName, name.data(), std::min(name.size(), sizeof out->dmDeviceName - 1));
    out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    out->dmBitsPerPel = mode.bitsPerPixel;
    out->dmPelsWidth = mode.width;
    out->dmPelsHeight = mode.height;
    out->dmDisplayFrequency = mode.frequency;
}

std::string displayMarkerPathOf(DisplayModeState& s) {
    // A path that was set wins even when it is empty, and an empty path means that no marker is
    // written or read.
    if (s.markerPathSet)
        return s.markerPath;
    const std::string folder = productConfigFolder();
    return folder.empty() ? std::string() : folder + "/display-modes-changed";
}

// The marker: a line per changed monitor, "DEVICE MODE".
void writeDisplayMarker(DisplayModeState& s) {
    const std::string path = displayMarkerPathOf(s);
    if (path.empty())
        return;
    // No changed monitor means no marker, so a file left behind signals modes that still have to
    // be restored.
    if (s.desktop.empty()) {
        std::remove(path.c_str());
        return;
    }
    // The process number lets another run tell a marker in use from one left by a run that ended.
    // The lines after it look like "\\.\DISPLAY1 1920x1080@60".
    std::string text = "process " + std::to_string(getpid()) + "\n";
    for (const auto& entry : s.desktop)
        text += deviceOfMonitor(entry.first) + " " + formatDisplayMode(entry.second) + "\n";
    CreateDirectory(path.substr(0, path.rfind('/')));
    std::string error;
    if (!WriteFileAtomically(path, text, &error))
        std::fprintf(stderr, "vantor: cannot keep the display-mode marker %s: %s\n", path.c_str(), error.c_str());
}

LONG restoreMonitorDisplayMode(DisplayModeState& s, int monitor) {
    const auto it = s.desktop.find(monitor);
    if (it == s.desktop.end())
        return DISP_CHANGE_SUCCESSFUL;
    const LONG result = displaySource(s).apply(monitor, it->second);
    // The entry and the marker are dropped only after the source accepted the mode. After a
    // failure both stay, so a later call, the exit hook or the next run can try again.
    if (result == DISP_CHANGE_SUCCESSFUL) {
        s.desktop.erase(it);
        writeDisplayMarker(s);
    }
    return result;
}

void restoreDisplayModesAtExit() { restoreChangedDisplayModes(); }

// Reads digits from at and leaves at on the first character that is not one. The limit is checked
// after each digit, so value cannot overflow however long the text is: with a limit of 16384,
// "99999" stops at its fifth digit. No digits, or a value of 0, fails too.
bool parseDisplayModeNumber(const std::string& text, std::size_t& at, DWORD most, DWORD* out) {
    const std::size_t start = at;
    unsigned long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<unsigned long>(text[at] - '0');
        if (value > most)
            return false;
        ++at;
    }
    *out = static_cast<DWORD>(value);
    return at > start && value >= 1;
}

bool parseOneDisplayMode(const std::string& item, DisplayMode* mode, std::string* why) {
    std::size_t at = 0;
    if (!parseDisplayModeNumber(item, at, kDisplayModeSizeMost, &mode->width)) {
        *why = "the width is not a number from 1 to 16384";
        return false;
    }
    if (at >= item.size() || item[at] != 'x') {
        *why = "an 'x' must follow the width";
        return false;
    }
    ++at;
    if (!parseDisplayModeNumber(item, at, kDisplayModeSizeMost, &mode->height)) {
        *why = "the height is not a number from 1 to 16384";
        return false;
    }
    // The text form has no depth, so it is set to 32; without an '@' part the rate is 0, which
    // leaves it to the device.
    mode->bitsPerPixel = 32;
    mode->frequency = 0;
    if (at < item.size() && item[at] == '@') {
        ++at;
        if (!parseDisplayModeNumber(item, at, kDisplayModeRateMost, &mode->frequency)) {
            *why = "the rate after '@' is not a number from 1 to 1000";
            return false;
        }
    }
    // The whole item must be used up, so "800x600@60Hz" fails here with at on the 'H'.
    if (at != item.size()) {
        *why = "unexpected text after the mode";
        return false;
    }
    return true;
}

std::string trimDisplayModeBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Splits the text at commas and parses each item; the outputs are written only when the whole list
// is good. An empty text or a trailing comma yields an empty item and is refused, so success means
// at least one mode. In "800x600, *1920x1080@60, 1280x720" the desktop index is 1; without the '*'
// it would be 2, the last one.
bool parseDisplayModes(const std::string& text, std::vector<DisplayMode>* modes, std::size_t* desktop,
                       std::string* error) {
    std::vector<DisplayMode> out;
    std::size_t marked = 0;
    bool haveMark = false;
    std::size_t start = 0;
    for (std::size_t number = 1;; ++number) {
        const std::size_t comma = text.find(',', start);
        std::string item =
            trimDisplayModeBlanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        const std::string shown = "display mode " + std::to_string(number) + " (\"" + item.substr(0, 40) + "\"): ";
        // Checked before the item is parsed, so the 64th mode is still accepted and a 65th item is
        // refused whatever it holds.
        if (out.size() == kDisplayModesMost) {
            *error = "more than 64 display modes";
            return false;
        }
        bool star = false;
        if (!item.empty() && item[0] == '*') {
            star = true;
            item = trimDisplayModeBlanks(item.substr(1));
        }
        if (item.empty()) {
            *error = shown + "empty";
            return false;
        }
        if (star) {
            if (haveMark) {
                *error = shown + "a second '*': only one desktop mode may be marked";
                return false;
            }
            haveMark = true;
            // The mode is pushed further down, so the present size is the index it will get.
            marked = out.size();
        }
        DisplayMode mode;
        std::string why;
        if (!parseOneDisplayMode(item, &mode, &why)) {
            *error = shown + why;
            return false;
        }
        out.push_back(mode);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    *desktop = haveMark ? marked : out.size() - 1;
    *modes = std::move(out);
    return true;
}

// The inverse of parseOneDisplayMode for 32-bit modes. A rate of 0 is left out because the parser
// refuses "@0" and reads a missing rate as 0.
std::string formatDisplayMode(const DisplayMode& mode) {
    std::string text = std::to_string(mode.width) + "x" + std::to_string(mode.height);
    if (mode.frequency)
        text += "@" + std::to_string(mode.frequency);
    return text;
}

std::unique_ptr<DisplayModeSource> makeFakeDisplayModes(const std::vector<DisplayMode>& modes, std::size_t desktop) {
    return std::make_unique<FakeDisplayModes>(modes, desktop);
}

void setDisplayModeSource(std::unique_ptr<DisplayModeSource> source) {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A null source brings back the choice among fake, X11 and fixed. Monitors are not restored
    // here, so call restoreChangedDisplayModes first if the old source should get its desktop
    // modes back.
    s.installed = std::move(source);
    // Desktop modes recorded through the previous source mean nothing to
    // the next one.
    s.desktop.clear();
}

std::string displayModeMarkerPath() {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return displayMarkerPathOf(s);
}

void setDisplayModeMarkerPath(const std::string& path) {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.markerPathSet = true;
    s.markerPath = path;
}

BOOL EnumDisplaySettingsEx(const char* device, DWORD modeNum, DEVMODE* mode, DWORD /*flags*/) {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const int monitor = monitorOfDevice(device);
    if (!mode || monitor < 0) {
        SetLastError(EINVAL);
        return FALSE;
    }
    DisplayModeSource& source = displaySource(s);
    DisplayMode found;
    if (modeNum == ENUM_CURRENT_SETTINGS || modeNum == ENUM_REGISTRY_SETTINGS) {
        const auto recorded = s.desktop.find(monitor);
        // The registry settings are the desktop mode: the recorded one while the monitor is
        // changed, otherwise the same as the current mode.
        if (modeNum == ENUM_REGISTRY_SETTINGS && recorded != s.desktop.end())
            found = recorded->second;
        else if (!source.current(monitor, &found)) {
            SetLastError(ENODEV);
            return FALSE;
        }
    } else {
        std::vector<DisplayMode> modes;
        if (!source.modes(monitor, &modes)) {
            SetLastError(ENODEV);
            return FALSE;
        }
        // A caller that counts modeNum up from 0 ends here, and ERANGE tells the end of the list
        // from an unknown monitor, which gives ENODEV.
        if (modeNum >= modes.size()) {
            SetLastError(ERANGE);
            return FALSE;
        }
        found = modes[modeNum];
    }
    fillDevMode(found, monitor, mode);
    return TRUE;
}

LONG ChangeDisplaySettingsEx(const char* device, DEVMODE* mode, HWND window, DWORD flags, void* parameter) {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const int monitor = monitorOfDevice(device);
    if (monitor < 0 || window || parameter)
        return DISP_CHANGE_BADPARAM;
    if (flags & ~(CDS_TEST | CDS_FULLSCREEN))
        return DISP_CHANGE_BADFLAGS;
    // A null mode asks for the desktop mode back. With CDS_TEST nothing is touched, and a monitor
    // that was not changed succeeds at once.
    if (!mode)
        return (flags & CDS_TEST) ? DISP_CHANGE_SUCCESSFUL : restoreMonitorDisplayMode(s, monitor);

    DisplayModeSource& source = displaySource(s);
    DisplayMode now;
    std::vector<DisplayMode> modes;
    if (!source.current(monitor, &now) || !source.modes(monitor, &modes))
        return DISP_CHANGE_BADPARAM;
    // Fields that dmFields does not name keep the current mode's values, so a caller may give just
    // a size.
    DisplayMode wanted = now;
    if (mode->dmFields & DM_PELSWIDTH)
        wanted.width = mode->dmPelsWidth;
    if (mode->dmFields & DM_PELSHEIGHT)
        wanted.height = mode->dmPelsHeight;
    if (mode->dmFields & DM_BITSPERPEL)
        wanted.bitsPerPixel = mode->dmBitsPerPel;
    const bool rateGiven = (mode->dmFields & DM_DISPLAYFREQUENCY) != 0;
    if (rateGiven)
        wanted.frequency = mode->dmDisplayFrequency;
    // The listed mode of that size and depth, at the given rate, or else at
    // the current rate, or else the first one listed.
    const DisplayMode* chosen = nullptr;
    // With 1920x1080@60 current and 1280x720 asked for without a rate, a list with 1280x720 at 50
    // and 60 gives the 60 one, and a list with 75 and 50 gives 75. A rate that was given must
    // match exactly, or the mode is refused.
    for (const DisplayMode& m : modes) {
        if (m.width != wanted.width || m.height != wanted.height || m.bitsPerPixel != wanted.bitsPerPixel)
            continue;
        if (m.frequency == wanted.frequency) {
            chosen = &m;
            break;
        }
        if (!rateGiven && !chosen)
            chosen = &m;
    }
    if (!chosen)
        return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    const DisplayMode target = *chosen;
    // Only the first change records a mode. On a second change now is already a changed mode, and
    // recording it would lose the desktop mode.
    const bool firstChange = s.desktop.find(monitor) == s.desktop.end();
    if (firstChange) {
        if (target == now)
            return DISP_CHANGE_SUCCESSFUL;
        // The marker is on disk before the screen changes, so a crash in
        // between still finds it.
        s.desktop[monitor] = now;
        writeDisplayMarker(s);
        if (!s.exitHookSet) {
            s.exitHookSet = true;
            std::atexit(restoreDisplayModesAtExit);
        }
    }
    const LONG result = source.apply(monitor, target);
    // The screen did not leave its desktop mode, so the record made above is taken back. When a
    // later change fails, the monitor is still in an earlier changed mode and its record must
    // stay.
    if (result != DISP_CHANGE_SUCCESSFUL && firstChange) {
        s.desktop.erase(monitor);
        writeDisplayMarker(s);
    }
    return result;
}

void restoreChangedDisplayModes() {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<int> changed;
    // The monitor numbers are copied first because restoreMonitorDisplayMode erases entries from
    // s.desktop, which would break a loop running over the map itself.
    for (const auto& entry : s.desktop)
        changed.push_back(entry.first);
    for (int monitor : changed) {
        const LONG result = restoreMonitorDisplayMode(s, monitor);
        if (result != DISP_CHANGE_SUCCESSFUL)
            std::fprintf(stderr, "vantor: the desktop mode of %s did not come back (%d)\n",
                         deviceOfMonitor(monitor).c_str(), static_cast<int>(result));
    }
}

bool restoreDisplayModesLeftChanged() {
    DisplayModeState& s = displayState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::string path = displayMarkerPathOf(s);
    if (path.empty())
        return false;
    // Anything but a regular file in the marker's place is left alone.
    std::string text;
    const RegularFileRead read = ReadRegularFile(path, kDisplayMarkerBytesMost, &text);
    // A marker that is too long passes this test on purpose: it is reported as damaged and removed
    // below.
    if (read != RegularFileRead::Read && read != RegularFileRead::TooLarge)
        return false;
    // Modes recorded by this process stay recorded; the marker is rewritten
    // from them below.
    std::map<int, DisplayMode> left;
    pid_t owner = 0;
    std::string problem;
    if (read == RegularFileRead::TooLarge)
        problem = "longer than 4096 bytes";
    std::istringstream lines(problem.empty() ? text : std::string());
    std::string line;
    while (problem.empty() && std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line.rfind("process ", 0) == 0) {
            const std::string digits = line.substr(8);
            // Nine digits at most keep the number within an int for atoi.
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
                problem = "the process line holds no process number";
                continue;
            }
            owner = std::atoi(digits.c_str());
            continue;
        }
        // In "\\.\DISPLAY1 1920x1080@60" the blank is at 12: the text before it names the device
        // and the text from 13 on is the mode. The mode goes through the list parser, so exactly
        // one item is demanded.
        const std::size_t blank = line.find(' ');
        const int monitor = blank == std::string::npos ? -1 : monitorOfDevice(line.substr(0, blank).c_str());
        std::vector<DisplayMode> modes;
        std::size_t desktop = 0;
        std::string error;
        if (monitor < 0)
            problem = "a line names no display device";
        else if (!parseDisplayModes(line.substr(blank + 1), &modes, &desktop, &error) || modes.size() != 1)
            problem = error.empty() ? "a line holds more than one mode" : error;
        else
            left[monitor] = modes[0];
    }
    // One bad line drops the modes from the good lines as well, and the function goes on to clear
    // the marker. For a readable marker, kill with signal 0 sends nothing and only asks whether
    // the process exists; EPERM means that it does but belongs to another user. A marker without a
    // process line counts as left behind.
    if (!problem.empty()) {
        std::fprintf(stderr, "vantor: the display-mode marker %s is damaged (%s); it is removed\n", path.c_str(),
                     problem.c_str());
        left.clear();
    } else if (owner > 0 && owner != getpid() && (kill(owner, 0) == 0 || errno == EPERM)) {
        // The run that changed the modes is still going (a second program
        // started beside it): its modes are its own to restore.
        return false;
    }
    DisplayModeSource& source = displaySource(s);
    for (const auto& entry : left) {
        DisplayMode now;
        // Skips monitors this process has changed itself, those the source does not know and those
        // already in the right mode. The rest are applied directly, without a record, since this
        // brings the desktop mode back.
        if (s.desktop.count(entry.first) || !source.current(entry.first, &now) || now == entry.second)
            continue;
        const LONG result = source.apply(entry.first, entry.second);
        if (result != DISP_CHANGE_SUCCESSFUL)
            std::fprintf(stderr, "vantor: the desktop mode %s of %s did not come back (%d)\n",
                         formatDisplayMode(entry.second).c_str(), deviceOfMonitor(entry.first).c_str(),
                         static_cast<int>(result));
    }
    if (s.desktop.empty())
        std::remove(path.c_str());
    else
        writeDisplayMarker(s);
    return true;
}

bool displayModeShownSize(int monitor, SIZE* size) {
    DisplayModeState& s = displayState();
    // The sources ask the monitor list themselves: the lock is recursive,
    // and shownSize asks nothing further.
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Asks the stored sources directly instead of through displaySource, so a size query neither
    // reads the debug setting nor creates the X11 source. Until the setting is read there is no
    // fake source, and so no changed size to report.
    if (s.installed)
        return s.installed->shownSize(monitor, size);
    return s.fake ? s.fake->shownSize(monitor, size) : false;
}

}  // namespace win
