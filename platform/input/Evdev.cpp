/*
 * Finds joysticks among the kernel's event nodes and turns their events into DirectInput-shaped
 * states. Enumeration opens each node, reads its capability bits and keeps it if it has an X axis
 * and at least one joystick button; opening a found one wraps a new descriptor in a reader. The
 * reader's poll passes waiting records to a decoder, which uses the capability lists to scale axes
 * and place buttons, so those lists must describe the same device. A replaceable source and opener
 * share one mutex with the inotify watch that tells callers when to enumerate again.
 */
#include "platform/input/Evdev.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace win {

namespace {

constexpr const char* kEventFolder = "/dev/input";
// Event nodes looked at, at most: a machine has a few dozen.
constexpr int kNodesMost = 1024;

// A bit past the end of the array reads as clear, so a short array is allowed. Bit 10, for
// example, is bit 2 of byte 1.
bool hasBit(const std::vector<std::uint8_t>& bits, int bit) {
    const std::size_t byte = static_cast<std::size_t>(bit) / 8;
    return byte < bits.size() && (bits[byte] >> (bit % 8)) & 1;
}

// Joystick, game-pad and extra trigger buttons, as the device manager
// counts them.
bool isJoystickButton(int code) {
    // BTN_JOYSTICK is 0x120, so the first range ends at 0x13F and takes in the game-pad buttons,
    // which start at 0x130.
    return (code >= BTN_JOYSTICK && code < BTN_JOYSTICK + 0x20) ||
           (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
}

std::int32_t scaled(const JoystickCaps::Axis& axis, std::int32_t value) {
    // An empty range would divide by zero below; such an axis rests at the centre, where a new
    // state starts.
    if (axis.maximum <= axis.minimum)
        return 32768;
    // Clamping keeps the result in 0..65535 even if the device strays outside its range, and 64
    // bits hold the product. With a range of -128..127, a value of 0 gives 128 * 65535 / 255 =
    // 32896.
    const std::int64_t v = std::min<std::int64_t>(std::max<std::int64_t>(value, axis.minimum), axis.maximum);
    return static_cast<std::int32_t>((v - axis.minimum) * 65535 / (std::int64_t(axis.maximum) - axis.minimum));
}

// The point of view of a hat's x and y (-1, 0 or 1 each), in hundredths of
// a degree clockwise from up.
std::uint32_t povOf(int x, int y) {
    static const std::uint32_t kPov[3][3] = {
        // x = -1, 0, 1
        {31500, 0, 4500},            // y = -1 (up)
        {27000, 0xFFFFFFFFu, 9000},  // y = 0
        {22500, 18000, 13500},       // y = 1 (down)
    };
    // Both arguments must be within -1..1, as they index the table directly: x = 1, y = -1 reads
    // kPov[0][2], which is 4500.
    return kPov[y + 1][x + 1];
}

// Reduces a hat value of any size to the -1..1 that povOf can index.
int sign(std::int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

template <std::size_t N>
bool readBits(int fd, int type, std::vector<std::uint8_t>* bits) {
    // Zeroed first, so bytes the kernel does not fill count as clear bits.
    bits->assign(N, 0);
    return ioctl(fd, EVIOCGBIT(type, static_cast<unsigned>(N)), bits->data()) >= 0;
}

// The capabilities of an open event node; false when it is no joystick.
bool probe(int fd, JoystickCaps* caps) {
    std::vector<std::uint8_t> absBits, keyBits;
    // The sizes round up to whole bytes: ABS_MAX is 63, so (63 + 8) / 8 = 8 bytes hold codes 0 to
    // 63.
    if (!readBits<(ABS_MAX + 8) / 8>(fd, EV_ABS, &absBits) || !readBits<(KEY_MAX + 8) / 8>(fd, EV_KEY, &keyBits))
        return false;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges(ABS_MAX + 1);
    // An axis whose range cannot be read keeps 0..0, which scaled() later reports as centred.
    for (int code = 0; code <= ABS_HAT0Y; ++code) {
        struct input_absinfo info;
        if (hasBit(absBits, code) && ioctl(fd, EVIOCGABS(code), &info) >= 0)
            ranges[static_cast<std::size_t>(code)] = {info.minimum, info.maximum};
    }
    if (!joystickCapsFromBits(absBits, keyBits, ranges, caps))
        return false;
    // One byte fewer is offered than the zeroed buffer holds, so the name stays terminated even
    // when it is cut short.
    char name[256] = {};
    if (ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0)
        caps->name = name;
    if (caps->name.empty())
        caps->name = "Joystick";
    return true;
}

// The event node's number ("event12" → 12); -1 for another name.
int nodeNumber(const char* name) {
    // At most nine characters means at most four digits, so atoi cannot overflow; "event12345" is
    // refused.
    if (std::strncmp(name, "event", 5) != 0 || !name[5] || std::strlen(name) > 9)
        return -1;
    for (const char* d = name + 5; *d; ++d)
        if (*d < '0' || *d > '9')
            return -1;
    return std::atoi(name + 5);
}

// Process-wide settings; the mutex guards all the other members.
struct SourceState {
    std::mutex mutex;
    JoystickSource source = nullptr;
    JoystickOpener opener = nullptr;
    int watch = -2;  // the inotify descriptor; -2 before the first call, -1 when none opens
};

SourceState& sourceState() {
    // Never deleted, so it stays usable by code that still runs while the process exits.
    static auto* state = new SourceState;
    return *state;
}

}  // namespace

bool joystickCapsFromBits(const std::vector<std::uint8_t>& absBits, const std::vector<std::uint8_t>& keyBits,
                          const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges, JoystickCaps* caps) {
    *caps = JoystickCaps();
    // Codes are visited in rising order and a button's position here becomes its index in the
    // state, so the limit also keeps that index inside the 32-byte array.
    for (int code = 0; code <= KEY_MAX && caps->buttons.size() < kJoystickButtonsMost; ++code)
        if (isJoystickButton(code) && hasBit(keyBits, code))
            caps->buttons.push_back(code);
    // On this return caps may already hold buttons; callers must not use it after false.
    if (!hasBit(absBits, ABS_X) || caps->buttons.empty())
        return false;
    // ABS_X .. ABS_RZ, then throttle and rudder as the two sliders.
    for (int code = ABS_X; code <= ABS_RUDDER; ++code) {
        if (!hasBit(absBits, code))
            continue;
        JoystickCaps::Axis axis;
        axis.code = code;
        // The evdev codes ABS_X to ABS_RZ are 0 to 5, throttle is 6 and rudder is 7, so the code
        // serves as the slot unchanged.
        axis.slot = code;
        if (static_cast<std::size_t>(code) < ranges.size()) {
            axis.minimum = ranges[static_cast<std::size_t>(code)].first;
            axis.maximum = ranges[static_cast<std::size_t>(code)].second;
        }
        caps->axes.push_back(axis);
    }
    // A point of view needs both directions, so a device with only one of them has no hat.
    caps->hat = hasBit(absBits, ABS_HAT0X) && hasBit(absBits, ABS_HAT0Y);
    return true;
}

JoystickDecoder::JoystickDecoder(JoystickCaps caps) : caps_(std::move(caps)) {}

void JoystickDecoder::setAxis(int code, std::int32_t value) {
    if (code == ABS_HAT0X || code == ABS_HAT0Y) {
        if (!caps_.hat)
            return;
        (code == ABS_HAT0X ? hatX_ : hatY_) = sign(value);
        // The two hat axes arrive as separate events, so each is remembered and the angle is
        // worked out from both: up, then right as well, goes from 0 to 4500.
        state_.pov[0] = povOf(hatX_, hatY_);
        return;
    }
    for (const JoystickCaps::Axis& axis : caps_.axes) {
        if (axis.code != code)
            continue;
        // Slots 6 and 7 are the sliders, so the rudder in slot 7 lands in sliders[1].
        if (axis.slot < 6)
            state_.axes[axis.slot] = scaled(axis, value);
        else
            state_.sliders[axis.slot - 6] = scaled(axis, value);
    }
}

// The button's place in the capability list is its place in the state; codes that are not listed
// are dropped.
void JoystickDecoder::setButton(int code, bool down) {
    const auto it = std::find(caps_.buttons.begin(), caps_.buttons.end(), code);
    if (it != caps_.buttons.end())
        state_.buttons[it - caps_.buttons.begin()] = down ? 0x80 : 0;
}

void JoystickDecoder::apply(const InputEventRecord& event) {
    if (event.type == EV_ABS)
        setAxis(event.code, event.value);
    else if (event.type == EV_KEY && event.value != 2)  // 2: auto-repeat
        setButton(event.code, event.value != 0);
}

// Takes ownership of the descriptor, which must be non-blocking for poll to return. An event node
// reports only changes from now on, so what is already held or tilted is queried here; a recording
// cannot answer such queries.
JoystickReader::JoystickReader(int fd, JoystickCaps caps, bool evdevNode)
    : fd_(fd), evdevNode_(evdevNode), decoder_(std::move(caps)) {
    if (evdevNode_)
        resync();
}

JoystickReader::~JoystickReader() {
    // poll sets fd_ to -1 when it closes the descriptor, which prevents a second close here.
    if (fd_ >= 0)
        close(fd_);
}

// Asks the kernel for the present value of each known axis, hat and button. A query that fails
// leaves the last known value in place.
void JoystickReader::resync() {
    for (const JoystickCaps::Axis& axis : decoder_.caps().axes) {
        struct input_absinfo info;
        if (ioctl(fd_, EVIOCGABS(axis.code), &info) >= 0)
            decoder_.setAxis(axis.code, info.value);
    }
    if (decoder_.caps().hat) {
        for (int code : {ABS_HAT0X, ABS_HAT0Y}) {
            struct input_absinfo info;
            if (ioctl(fd_, EVIOCGABS(code), &info) >= 0)
                decoder_.setAxis(code, info.value);
        }
    }
    std::vector<std::uint8_t> keys((KEY_MAX + 8) / 8);
    if (ioctl(fd_, EVIOCGKEY(static_cast<unsigned>(keys.size())), keys.data()) >= 0)
        for (int code : decoder_.caps().buttons)
            decoder_.setButton(code, hasBit(keys, code));
}

// Reads until the descriptor has nothing more. After the device is gone the last state stays
// readable, and further calls return false at once.
bool JoystickReader::poll() {
    if (fd_ < 0)
        return false;
    constexpr std::size_t kRecord = sizeof(struct input_event);
    std::uint8_t buffer[64 * sizeof(struct input_event)];
    for (;;) {
        // The unfinished record goes to the front of the buffer so that the new bytes complete it.
        // It is shorter than one record, so there is always room to read more.
        const std::size_t kept = pending_.size();
        if (kept)
            std::memcpy(buffer, pending_.data(), kept);
        const ssize_t got = read(fd_, buffer + kept, sizeof buffer - kept);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (got <= 0) {
            // Unplugged (ENODEV), or the end of a recording.
            close(fd_);
            fd_ = -1;
            return false;
        }
        const std::size_t have = kept + static_cast<std::size_t>(got);
        std::size_t at = 0;
        // Only whole records are decoded. With 24-byte records, 60 bytes give two records and
        // leave 12 bytes for the next read.
        for (; at + kRecord <= have; at += kRecord) {
            struct input_event raw;
            // Copied out because a position in the byte buffer need not be aligned for the
            // structure.
            std::memcpy(&raw, buffer + at, kRecord);
            if (raw.type == EV_SYN && raw.code == SYN_DROPPED) {
                // The kernel's queue overflowed: read the state afresh.
                if (evdevNode_)
                    resync();
                continue;
            }
            decoder_.apply({raw.type, raw.code, raw.value});
        }
        pending_.assign(buffer + at, buffer + have);
    }
}

std::vector<JoystickFound> findJoysticks(const std::string& folder) {
    const std::string where = folder.empty() ? kEventFolder : folder;
    std::vector<std::pair<int, std::string>> nodes;
    if (DIR* dir = opendir(where.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const int number = nodeNumber(entry->d_name);
            if (number >= 0 && nodes.size() < kNodesMost)
                nodes.emplace_back(number, where + "/" + entry->d_name);
        }
        closedir(dir);
    }
    // Sorting by number puts event2 before event10, which sorting by path would not.
    std::sort(nodes.begin(), nodes.end());
    std::vector<JoystickFound> found;
    for (const auto& node : nodes) {
        // This descriptor serves only for probing and is closed again; openJoystick opens the path
        // anew.
        const int fd = open(node.second.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        JoystickFound joystick;
        joystick.path = node.second;
        if (probe(fd, &joystick.caps))
            found.push_back(std::move(joystick));
        close(fd);
    }
    return found;
}

std::unique_ptr<JoystickReader> openJoystick(const JoystickFound& found) {
    const int fd = open(found.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // The capabilities found by enumeration are reused without probing again.
    return std::make_unique<JoystickReader>(fd, found.caps, true);
}

void setJoystickSource(JoystickSource source, JoystickOpener opener) {
    SourceState& s = sourceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.source = source;
    s.opener = opener;
}

std::vector<JoystickFound> enumerateJoysticks() {
    JoystickSource source;
    {
        // The pointer is copied under the lock and called after it is released, so a source may
        // itself call functions that take this mutex.
        SourceState& s = sourceState();
        std::lock_guard<std::mutex> lock(s.mutex);
        source = s.source;
    }
    return source ? source() : findJoysticks();
}

std::unique_ptr<JoystickReader> openEnumeratedJoystick(const JoystickFound& found) {
    JoystickOpener opener;
    {
        SourceState& s = sourceState();
        std::lock_guard<std::mutex> lock(s.mutex);
        opener = s.opener;
    }
    // The opener is chosen independently of the source, so setting only one of them leaves the
    // other at its default.
    return opener ? opener(found) : openJoystick(found);
}

bool joysticksMayHaveChanged() {
    SourceState& s = sourceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.source)
        return true;  // a test's devices: enumerate again every time
    // The first call sets up the watch and answers true either way, as nothing has been enumerated
    // against it yet. If no watch could be made, later calls answer false.
    if (s.watch == -2) {
        s.watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // IN_ATTRIB matters because a new node's permissions may be set only after it is created,
        // and until then it may not open.
        if (s.watch >= 0 && inotify_add_watch(s.watch, kEventFolder, IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
            close(s.watch);
            s.watch = -1;
        }
        return true;
    }
    if (s.watch < 0)
        return false;
    // Empties the queue without looking at the names, so a burst of notifications is answered with
    // a single true.
    bool changed = false;
    alignas(struct inotify_event) char buffer[4096];
    while (read(s.watch, buffer, sizeof buffer) > 0)
        changed = true;
    return changed;
}

}  // namespace win
