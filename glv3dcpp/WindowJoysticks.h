// The joysticks of a window: the game controllers DirectInput lists,
// opened for non-exclusive foreground use by the window, with the axes each
// one has among the eight of the joystick state. Made on first use; listed
// again when a device is plugged in or out.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {
struct IDirectInput8;
struct IDirectInputDevice8;
}  // namespace win

namespace V3D {

class WindowJoysticks {
public:
    explicit WindowJoysticks(win::HWND window);
    ~WindowJoysticks();
    WindowJoysticks(const WindowJoysticks&) = delete;
    WindowJoysticks& operator=(const WindowJoysticks&) = delete;

    int count();
    // Empty for an index without a joystick.
    std::string name(unsigned int index);
    // False, with nothing changed, for an index without a joystick or a
    // failed read. Axes are -1..1 (nearly), buttons pressed or not.
    bool state(unsigned int index, std::vector<float>& axes, std::vector<bool>& buttons);

private:
    struct Record {
        win::IDirectInputDevice8* device = nullptr;
        std::string name;
        int buttons = 0;
        std::vector<int> axisSlots;  // 0..7: x, y, z, rx, ry, rz, slider 0, slider 1
    };
    void refresh();
    void release();

    win::HWND window_;
    win::IDirectInput8* input_ = nullptr;
    std::vector<Record> records_;
};

}  // namespace V3D
