// A joystick's stream of event records, as a device (or a damaged
// recording) may send it: any bytes, cut anywhere, fold into a state whose
// axes stay within DirectInput's range.
#include "platform/input/Evdev.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes choose the device's axes and buttons.
    if (size < 4 || size > 32768)
        return 0;
    std::vector<std::uint8_t> absBits((ABS_MAX + 8) / 8), keyBits((KEY_MAX + 8) / 8);
    absBits[0] = data[0];
    absBits[ABS_HAT0X / 8] = data[1];
    keyBits[BTN_JOYSTICK / 8] = data[2];
    keyBits[BTN_GAMEPAD / 8] = data[3];
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges(ABS_MAX + 1, {-(data[1] + 1), data[2] * 1000});
    win::JoystickCaps caps;
    if (!win::joystickCapsFromBits(absBits, keyBits, ranges, &caps))
        return 0;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return 0;
    const ssize_t written = write(fds[1], data + 4, size - 4);
    (void)written;
    close(fds[1]);
    win::JoystickReader reader(fds[0], caps, false);
    while (reader.poll()) {
    }
    const win::JoystickState& s = reader.state();
    for (std::int32_t a : s.axes)
        if (a < 0 || a > 65535)
            __builtin_trap();
    for (std::int32_t a : s.sliders)
        if (a < 0 || a > 65535)
            __builtin_trap();
    return 0;
}
