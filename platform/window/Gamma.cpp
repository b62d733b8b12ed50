/*
 * Converts a caller's 256-entry gamma ramps to the size of each output and back, and keeps the
 * ramps from before the first change so that they can be put back. SetDeviceGammaRamp records them
 * in the shared GammaState and in a marker file before it writes to the source;
 * restoreChangedGamma, also run at exit, writes them back and removes the marker. If a process
 * ends without that, restoreGammaLeftChanged works from the marker in a later run. The mutex is
 * recursive because SetDeviceGammaRamp calls that function while holding it.
 */
#include "platform/window/Gamma.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/CRuntime.h"
#include "platform/win/KnownFolders.h"
#include "platform/win/RegularFile.h"
#include "platform/window/x11/X11DisplayModes.h"
#include "platform/window/x11/X11Gamma.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include <signal.h>
#include <unistd.h>

namespace win {

namespace {

// Entries per colour in the caller's buffer, which holds red, green and blue in turn: 3 * 256 =
// 768 words of 16 bits.
constexpr std::size_t kCallerRamp = 256;
constexpr std::size_t kRampSizeMost = 4096;
// A marker holds a few outputs' ramps; anything longer is not one.
constexpr std::size_t kGammaMarkerBytesMost = 256 * 1024;
constexpr std::size_t kMarkerRampsMost = 16;

struct GammaState {
    std::recursive_mutex mutex;
    std::unique_ptr<GammaSource> installed;  // a test's
    bool x11Tried = false;
    std::unique_ptr<GammaSource> x11;
    std::vector<GammaRamp> original;  // before this process's first change; empty: unchanged
    bool markerPathSet = false;
    std::string markerPath;
    bool exitHookSet = false;
};

// Never destroyed: the exit hook may still use it.
GammaState& gammaState() {
    static auto* state = new GammaState;
    return *state;
}

GammaSource* gammaSource(GammaState& s) {
    if (s.installed)
        return s.installed.get();
    // One attempt is made once the X11 backend is installed, and its result is kept even when
    // null; before that, each call checks again.
    if (!s.x11Tried && x11BackendInstalled()) {
        s.x11Tried = true;
        s.x11 = makeX11Gamma();
    }
    return s.x11.get();
}

// The source, having read the outputs' ramps into *ramps; null when there
// is no source or it cannot read them.
GammaSource* readRamps(GammaState& s, std::vector<GammaRamp>* ramps) {
    GammaSource* source = gammaSource(s);
    return source && source->read(ramps) ? source : nullptr;
}

std::string gammaMarkerPathOf(GammaState& s) {
    if (s.markerPathSet)
        return s.markerPath;
    const std::string folder = productConfigFolder();
    return folder.empty() ? std::string() : folder + "/gamma-changed";
}

// The marker: the owner's process line, then a line per output's ramp.
void writeGammaMarker(GammaState& s) {
    const std::string path = gammaMarkerPathOf(s);
    if (path.empty())
        return;
    // No recorded ramps means nothing is changed, so callers clear original first and then call
    // this to delete the file.
    if (s.original.empty()) {
        std::remove(path.c_str());
        return;
    }
    std::string text = "process " + std::to_string(getpid()) + "\n";
    for (const GammaRamp& ramp : s.original)
        text += formatGammaRamp(ramp) + "\n";
    CreateDirectory(path.substr(0, path.rfind('/')));
    std::string error;
    if (!WriteFileAtomically(path, text, &error))
        std::fprintf(stderr, "vantor: cannot keep the gamma marker %s: %s\n", path.c_str(), error.c_str());
}

void restoreGammaAtExit() { restoreChangedGamma(); }

// Entry i of n taken from a ramp of `from` entries, the nearest one.
std::uint16_t resampled(const std::vector<std::uint16_t>& from, std::size_t i, std::size_t n) {
    // Rounds i * (from.size() - 1) / (n - 1) to the nearest index, so first maps to first and last
    // to last. From 256 to 1024 entries, i = 512 gives (512 * 255 * 2 + 1023) / 2046 = 128. n must
    // be at least 2, or the divisor is zero.
    const std::size_t at = (i * (from.size() - 1) * 2 + (n - 1)) / ((n - 1) * 2);
    return from[at];
}

std::vector<std::uint16_t> resampledTo(const std::vector<std::uint16_t>& from, std::size_t n) {
    std::vector<std::uint16_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = resampled(from, i, n);
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the marker's ramps and owner; an empty problem when it is sound.
std::string readGammaMarker(const std::string& text, std::vector<GammaRamp>* ramps, pid_t* owner) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line.rfind("process ", 0) == 0) {
            const std::string digits = line.substr(8);
            // At most nine digits keep the number within int for atoi. A marker without a process
            // line is accepted too and leaves *owner as the caller set it.
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                return "the process line holds no process number";
            *owner = std::atoi(digits.c_str());
            continue;
        }
        GammaRamp ramp;
        if (ramps->size() >= kMarkerRampsMost || !parseGammaRamp(line, &ramp))
            return "a line holds no ramp";
        ramps->push_back(std::move(ramp));
    }
    return std::string();
}

}  // namespace

// Writes the entry count, a blank, then four hex digits per value, highest digit first, with all
// of red before green and blue: 256 entries take 4 + 256 * 12 = 3076 characters.
std::string formatGammaRamp(const GammaRamp& ramp) {
    static const char kHex[] = "0123456789abcdef";
    std::string text = std::to_string(ramp.red.size()) + " ";
    for (const auto* channel : {&ramp.red, &ramp.green, &ramp.blue})
        for (std::uint16_t v : *channel)
            for (int shift = 12; shift >= 0; shift -= 4)
                text += kHex[(v >> shift) & 0xF];
    return text;
}

bool parseGammaRamp(const std::string& text, GammaRamp* ramp) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos || blank == 0 || blank > 4 || text.find_first_not_of("0123456789") != blank)
        return false;
    const std::size_t size = static_cast<std::size_t>(std::atoi(text.substr(0, blank).c_str()));
    // The length must match exactly, 12 digits per entry, so the loop below cannot run past the
    // text and nothing may trail the values.
    if (size < 2 || size > kRampSizeMost || text.size() - blank - 1 != size * 3 * 4)
        return false;
    std::vector<std::uint16_t> values(size * 3);
    const char* p = text.data() + blank + 1;
    for (std::uint16_t& v : values) {
        unsigned value = 0;
        for (int k = 0; k < 4; ++k, ++p) {
            const int d = hexDigit(*p);
            if (d < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(d);
        }
        v = static_cast<std::uint16_t>(value);
    }
    // *ramp is touched only from here on, after every digit has been read, so a refused line
    // leaves it as it was.
    ramp->red.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(size));
    ramp->green.assign(values.begin() + static_cast<std::ptrdiff_t>(size),
                       values.begin() + static_cast<std::ptrdiff_t>(size * 2));
    ramp->blue.assign(values.begin() + static_cast<std::ptrdiff_t>(size * 2), values.end());
    return true;
}

// dc only has to be non-null: the ramp goes to every output the source reports, resampled to that
// output's own size.
BOOL SetDeviceGammaRamp(HDC dc, const void* ramp) {
    if (!dc || !ramp)
        return FALSE;
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<GammaRamp> now;
    GammaSource* source = readRamps(s, &now);
    if (!source)
        return FALSE;
    const auto* words = static_cast<const std::uint16_t*>(ramp);
    const std::vector<std::uint16_t> red(words, words + kCallerRamp);
    const std::vector<std::uint16_t> green(words + kCallerRamp, words + kCallerRamp * 2);
    const std::vector<std::uint16_t> blue(words + kCallerRamp * 2, words + kCallerRamp * 3);
    std::vector<GammaRamp> wanted;
    for (const GammaRamp& output : now)
        wanted.push_back({resampledTo(red, output.red.size()), resampledTo(green, output.red.size()),
                          resampledTo(blue, output.red.size())});
    const bool firstChange = s.original.empty();
    if (firstChange) {
        // A ramp left by a run that crashed is not the desktop's: put the
        // recorded one back first, and record that.
        if (restoreGammaLeftChanged() && !source->read(&now))
            return FALSE;
        // Nothing would change, so no marker is written and no restore is owed at exit.
        if (wanted == now)
            return TRUE;
        // The marker is on disk before the display changes, so a crash in
        // between still finds it.
        s.original = now;
        writeGammaMarker(s);
        if (!s.exitHookSet) {
            s.exitHookSet = true;
            std::atexit(restoreGammaAtExit);
        }
    }
    const bool written = source->write(wanted);
    // A failed first change leaves nothing to undo, so the record and the marker go. After a later
    // failure both stay, since an earlier change still has to be undone.
    if (!written && firstChange) {
        s.original.clear();
        writeGammaMarker(s);
    }
    return written ? TRUE : FALSE;
}

BOOL GetDeviceGammaRamp(HDC dc, void* ramp) {
    if (!dc || !ramp)
        return FALSE;
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<GammaRamp> now;
    if (!readRamps(s, &now))
        return FALSE;
    auto* words = static_cast<std::uint16_t*>(ramp);
    // Only the first output answers, brought to 256 entries: with 1024 entries, the caller's entry
    // 255 is taken from entry 1023.
    const GammaRamp& first = now.front();
    for (std::size_t i = 0; i < kCallerRamp; ++i) {
        words[i] = resampled(first.red, i, kCallerRamp);
        words[kCallerRamp + i] = resampled(first.green, i, kCallerRamp);
        words[kCallerRamp * 2 + i] = resampled(first.blue, i, kCallerRamp);
    }
    return TRUE;
}

void setGammaSource(std::unique_ptr<GammaSource> source) {
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.installed = std::move(source);
    // Ramps recorded from the former source must not be written to the new one.
    s.original.clear();
}

std::string gammaMarkerPath() {
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return gammaMarkerPathOf(s);
}

void setGammaMarkerPath(const std::string& path) {
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Kept apart from the path so that an empty path counts as a choice: it turns the marker off
    // instead of falling back to the default folder.
    s.markerPathSet = true;
    s.markerPath = path;
}

bool restoreGammaLeftChanged() {
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const std::string path = gammaMarkerPathOf(s);
    if (path.empty())
        return false;
    // Anything but a regular file in the marker's place is left alone.
    std::string text;
    const RegularFileRead read = ReadRegularFile(path, kGammaMarkerBytesMost, &text);
    if (read != RegularFileRead::Read && read != RegularFileRead::TooLarge)
        return false;
    std::vector<GammaRamp> left;
    // Stays 0 when the marker names no process. The check below needs owner > 0, since kill with 0
    // addresses the caller's process group; signal 0 only tests for existence, and EPERM means the
    // process exists but may not be signalled.
    pid_t owner = 0;
    const std::string problem =
        read == RegularFileRead::TooLarge ? "longer than 256 KiB" : readGammaMarker(text, &left, &owner);
    if (!problem.empty()) {
        std::fprintf(stderr, "vantor: the gamma marker %s is damaged (%s); it is removed\n", path.c_str(),
                     problem.c_str());
        left.clear();
    } else if (owner == getpid()) {
        return false;  // this process's own, restored at its exit
    } else if (owner > 0 && (kill(owner, 0) == 0 || errno == EPERM)) {
        return false;  // the run that changed them is still going
    }
    GammaSource* source = gammaSource(s);
    // The ramps are written only when the number of outputs still matches and they differ from the
    // present ones. The marker is removed afterwards even if the write failed, so it is used once.
    std::vector<GammaRamp> now;
    if (!left.empty() && source && source->read(&now) && now.size() == left.size() && now != left &&
        !source->write(left))
        std::fprintf(stderr, "vantor: the display's gamma ramps of %s did not come back\n", path.c_str());
    std::remove(path.c_str());
    return true;
}

void restoreChangedGamma() {
    GammaState& s = gammaState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.original.empty())
        return;
    GammaSource* source = gammaSource(s);
    if (!source || !source->write(s.original)) {
        // original and the marker stay after a failure, so another call or a later run can try
        // again.
        std::fprintf(stderr, "vantor: the display's gamma ramps did not come back\n");
        return;
    }
    s.original.clear();
    writeGammaMarker(s);
}

}  // namespace win
