// A joystick in the shape of a DirectInput device: a Linux input device
// (Evdev.h) read when polled, in the standard joystick format. Foreground
// acquisition holds while the cooperative window or one of its children has
// the keyboard focus (checked on the thread that made the device).
#pragma once

#include "platform/input/DeviceObject.h"
#include "platform/input/DirectInput.h"
#include "platform/input/Evdev.h"

#include <memory>
#include <mutex>

namespace win {

class JoystickDevice final : public DeviceObject {
public:
    explicit JoystickDevice(const JoystickFound& found);

    HRESULT SetBufferSize(DWORD records) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    // DIJOYSTATE (80 bytes), as of the last poll.
    HRESULT GetDeviceState(DWORD size, void* data) override;
    // Joysticks keep no records here: *count becomes 0.
    HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD how) override;
    HRESULT Poll() override;

private:
    ~JoystickDevice() override = default;
    // Under lock_: whether an acquisition still holds (the focus check).
    bool stillAcquiredLocked();

    std::mutex lock_;
    const JoystickFound found_;
    const DWORD thread_;
    std::unique_ptr<JoystickReader> reader_;
    HWND cooperative_ = nullptr;
    DWORD flags_ = 0;
    bool formatSet_ = false;
    bool acquired_ = false;
    bool gone_ = false;
};

}  // namespace win
