// Game controllers read from the Linux input devices (evdev, the
// "event" nodes under /dev/input). A device is a joystick when it reports
// an X axis and joystick or game-pad buttons, as the desktop's device
// manager classes them.
//
// A joystick's state has the layout of DirectInput's joystick state: the
// axes X, Y, Z, RX, RY, RZ and two sliders (throttle, rudder) scaled from
// the device's range to 0..65535, the first hat as a point of view in
// hundredths of a degree (0xFFFFFFFF when centred) and up to 32 buttons in
// the order of their codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win {

constexpr int kJoystickAxisSlots = 8;
constexpr int kJoystickButtonsMost = 32;

// The 80-byte joystick state (DIJOYSTATE).
struct JoystickState {
    std::int32_t axes[6] = {32768, 32768, 32768, 32768, 32768, 32768};  // x, y, z, rx, ry, rz
    std::int32_t sliders[2] = {32768, 32768};
    std::uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::uint8_t buttons[32] = {};
};
static_assert(sizeof(JoystickState) == 80, "the joystick state is DirectInput's 80 bytes");

// What a device says of itself: its axes (evdev code, range) and buttons.
struct JoystickCaps {
    struct Axis {
        int code = 0;  // the evdev absolute axis
        int slot = 0;  // 0..7 in the state: x, y, z, rx, ry, rz, slider 0, slider 1
        std::int32_t minimum = 0, maximum = 0;
    };
    std::string name;
    std::vector<Axis> axes;
    std::vector<int> buttons;  // evdev key codes, at most 32, in the order of the codes
    bool hat = false;          // the first hat (a point of view)
};

// One event as the kernel writes it, without its time.
struct InputEventRecord {
    std::uint16_t type = 0, code = 0;
    std::int32_t value = 0;
};

// The capabilities a device's bits describe: `absBits` and `keyBits` are
// the kernel's bit arrays of absolute axes and keys, `ranges` the minimum
// and maximum of each absolute axis code (0..ABS_MAX). False when the
// device is not a joystick.
bool joystickCapsFromBits(const std::vector<std::uint8_t>& absBits, const std::vector<std::uint8_t>& keyBits,
                          const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges, JoystickCaps* caps);

// Folds events into a joystick's state.
class JoystickDecoder {
public:
    explicit JoystickDecoder(JoystickCaps caps);
    const JoystickCaps& caps() const { return caps_; }
    const JoystickState& state() const { return state_; }
    void apply(const InputEventRecord& event);
    // The current value of an absolute axis (a re-read after lost events).
    void setAxis(int code, std::int32_t value);
    void setButton(int code, bool down);

private:
    JoystickCaps caps_;
    JoystickState state_;
    int hatX_ = 0, hatY_ = 0;
};

// An open joystick: reads the events waiting on its descriptor without
// blocking. The descriptor may be an evdev node or any stream of the
// kernel's event records (a recording).
class JoystickReader {
public:
    JoystickReader(int fd, JoystickCaps caps, bool evdevNode);
    ~JoystickReader();
    JoystickReader(const JoystickReader&) = delete;
    JoystickReader& operator=(const JoystickReader&) = delete;
    const JoystickCaps& caps() const { return decoder_.caps(); }
    // Takes in every waiting event; false once the device is gone.
    bool poll();
    const JoystickState& state() const { return decoder_.state(); }

private:
    void resync();
    int fd_;
    bool evdevNode_;
    JoystickDecoder decoder_;
    std::vector<std::uint8_t> pending_;  // a record cut short by the last read
};

// A joystick found by enumeration: where it is and how to open it.
struct JoystickFound {
    std::string path;
    JoystickCaps caps;
};

// The joysticks among the event nodes of `folder` ("/dev/input" when empty),
// in the order of their node numbers; nodes that cannot be opened are left
// out.
std::vector<JoystickFound> findJoysticks(const std::string& folder = std::string());
// Opens a found joystick; null when it is gone.
std::unique_ptr<JoystickReader> openJoystick(const JoystickFound& found);

// Where enumeration looks instead of the event nodes (a test's devices:
// each a recorded stream of events with its capabilities); null: the nodes.
using JoystickSource = std::vector<JoystickFound> (*)();
using JoystickOpener = std::unique_ptr<JoystickReader> (*)(const JoystickFound& found);
void setJoystickSource(JoystickSource source, JoystickOpener opener);
std::vector<JoystickFound> enumerateJoysticks();
std::unique_ptr<JoystickReader> openEnumeratedJoystick(const JoystickFound& found);

// Whether the set of event nodes may have changed since the last call
// (a device plugged in or out); true on the first call.
bool joysticksMayHaveChanged();

}  // namespace win
