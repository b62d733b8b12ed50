/*
 * Lists the attached game controllers through DirectInput and reads their axes and buttons. Each
 * public query first calls refresh, which rebuilds the list when devices may have changed, and
 * then looks up the controller by its index. An index therefore holds only until the next rebuild.
 */
#include "glv3dcpp/WindowJoysticks.h"

#include "platform/input/DirectInput.h"
#include "platform/input/Evdev.h"

#include <algorithm>
#include <cstring>

namespace V3D {

namespace {

// The two lists run in parallel: names[i] belongs to guids[i].
struct Enumerated {
    std::vector<win::GUID> guids;
    std::vector<std::string> names;
};

win::BOOL addDevice(const win::DIDEVICEINSTANCE* device, void* context) {
    auto* found = static_cast<Enumerated*>(context);
    found->guids.push_back(device->guidInstance);
    // strnlen bounds the copy in case the name fills the array without a terminator.
    found->names.emplace_back(device->tszProductName, strnlen(device->tszProductName, sizeof device->tszProductName));
    return win::DIENUM_CONTINUE;
}

}  // namespace

WindowJoysticks::WindowJoysticks(win::HWND window) : window_(window) {
    void* made = nullptr;
    // Without the input layer's interface the list stays empty.
    if (win::DirectInput8Create(nullptr, win::DIRECTINPUT_VERSION, win::IID_IDirectInput8, &made, nullptr) ==
        win::DI_OK)
        input_ = static_cast<win::IDirectInput8*>(made);
}

WindowJoysticks::~WindowJoysticks() {
    // The devices are released before the interface that created them.
    release();
    if (input_)
        input_->Release();
}

void WindowJoysticks::release() {
    for (Record& r : records_)
        r.device->Release();
    records_.clear();
}

void WindowJoysticks::refresh() {
    if (!input_ || !win::joysticksMayHaveChanged())
        return;
    release();
    Enumerated found;
    input_->EnumDevices(win::DI8DEVCLASS_GAMECTRL, &addDevice, &found, win::DIEDFL_ATTACHEDONLY);
    for (std::size_t i = 0; i < found.guids.size(); ++i) {
        win::IDirectInputDevice8* device = nullptr;
        if (input_->CreateDevice(found.guids[i], &device, nullptr) != win::DI_OK)
            continue;
        win::DIDEVCAPS caps;
        // With DISCL_FOREGROUND a device delivers data only while the window is in the foreground.
        // A device that fails any of these steps is left out, so indices count only usable ones.
        if (device->SetCooperativeLevel(window_, win::DISCL_NONEXCLUSIVE | win::DISCL_FOREGROUND) != win::DI_OK ||
            device->SetDataFormat(&win::c_dfDIJoystick) != win::DI_OK || device->GetCapabilities(&caps) != win::DI_OK) {
            device->Release();
            continue;
        }
        Record r;
        r.device = device;
        r.name = found.names[i];
        // DIJOYSTATE has room for 32 buttons, so the cap keeps state within that array.
        r.buttons = static_cast<int>(std::min<win::DWORD>(caps.dwButtons, 32));
        for (int slot = 0; slot < 8; ++slot) {
            win::DIDEVICEOBJECTINSTANCE object;
            // Each axis takes four bytes at the start of DIJOYSTATE, so slot 5 is looked up at
            // offset 20. Only axes the device really has are kept.
            if (device->GetObjectInfo(&object, static_cast<win::DWORD>(slot * 4), win::DIPH_BYOFFSET) == win::DI_OK)
                r.axisSlots.push_back(slot);
        }
        records_.push_back(std::move(r));
    }
}

int WindowJoysticks::count() {
    refresh();
    return static_cast<int>(records_.size());
}

std::string WindowJoysticks::name(unsigned int index) {
    refresh();
    return index < records_.size() ? records_[index].name : std::string();
}

bool WindowJoysticks::state(unsigned int index, std::vector<float>& axes, std::vector<bool>& buttons) {
    refresh();
    if (index >= records_.size())
        return false;
    Record& r = records_[index];
    r.device->Acquire();
    r.device->Poll();
    win::DIJOYSTATE state;
    // On failure the caller's vectors are left as they were, since both are resized only after
    // this point.
    if (r.device->GetDeviceState(sizeof state, &state) != win::DI_OK)
        return false;
    buttons.resize(static_cast<std::size_t>(r.buttons));
    // The high bit of a button's byte is set while it is pressed.
    for (int i = 0; i < r.buttons; ++i)
        buttons[static_cast<std::size_t>(i)] = (state.rgbButtons[i] & 0x80) != 0;
    std::int32_t slots[8];
    std::memcpy(slots, &state, sizeof slots);  // x, y, z, rx, ry, rz and the two sliders, in order
    axes.resize(r.axisSlots.size());
    for (std::size_t i = 0; i < r.axisSlots.size(); ++i)
        axes[i] = static_cast<float>((slots[r.axisSlots[i]] - 32768) * (1.0 / 32768.0));
    return true;
}

}  // namespace V3D
