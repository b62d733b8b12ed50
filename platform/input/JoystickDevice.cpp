/*
 * Takes one joystick through set-up, acquisition, polling and reading, with its changes of state
 * made under lock_. SetCooperativeLevel and SetDataFormat must both succeed before Acquire, which
 * opens the reader on first use; Poll then refreshes that reader, and GetDeviceState copies what
 * it holds. Foreground acquisition is tested again by polls and reads on the owning thread, so it
 * ends when one of them finds the focus gone. A failed open or poll sets gone_, which nothing
 * clears.
 */
#include "platform/input/JoystickDevice.h"

#include "platform/win/Threads.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>

namespace win {

JoystickDevice::JoystickDevice(const JoystickFound& found) : found_(found), thread_(GetCurrentThreadId()) {}

HRESULT JoystickDevice::SetBufferSize(DWORD records) {
    // The size is only checked, not kept, since no records are buffered: 1 to 1048576 passes.
    return records == 0 || records > 1u << 20 ? DIERR_INVALIDPARAM : DI_OK;
}

HRESULT JoystickDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    if (!validCooperativeFlags(flags) || !IsWindow(window))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_)
        return DIERR_INVALIDPARAM;
    cooperative_ = window;
    flags_ = flags;
    return DI_OK;
}

HRESULT JoystickDevice::SetDataFormat(const DIDATAFORMAT* format) {
    // The address is compared, not the content, so a caller's own copy of the same format is
    // refused.
    if (format != &c_dfDIJoystick)
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_)
        return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
}

bool JoystickDevice::stillAcquiredLocked() {
    // GetFocus answers for the calling thread only, so a call from another thread skips the test
    // and the last known answer stands.
    if (acquired_ && (flags_ & DISCL_FOREGROUND) && GetCurrentThreadId() == thread_) {
        const HWND focus = GetFocus();
        if (!focus || (focus != cooperative_ && !IsChild(cooperative_, focus)))
            acquired_ = false;
    }
    return acquired_;
}

HRESULT JoystickDevice::Acquire() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!cooperative_ || !formatSet_)
        return DIERR_INVALIDPARAM;
    if (gone_)
        return DIERR_INPUTLOST;
    if (acquired_)
        return S_FALSE;
    // Set before the focus test because stillAcquiredLocked looks only at an acquired device; it
    // clears the flag again when the focus is elsewhere.
    acquired_ = true;
    if (!stillAcquiredLocked())
        return DIERR_OTHERAPPHASPRIO;
    // The reader survives Unacquire and a lost focus, so acquiring again only sets the flag.
    if (!reader_) {
        reader_ = openEnumeratedJoystick(found_);
        if (!reader_) {
            acquired_ = false;
            gone_ = true;
            return DIERR_INPUTLOST;
        }
    }
    return DI_OK;
}

HRESULT JoystickDevice::Unacquire() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_)
        return S_FALSE;
    acquired_ = false;
    return DI_OK;
}

HRESULT JoystickDevice::Poll() {
    std::lock_guard<std::mutex> guard(lock_);
    if (gone_)
        return DIERR_INPUTLOST;
    if (!stillAcquiredLocked())
        return DIERR_NOTACQUIRED;
    if (!reader_->poll()) {
        acquired_ = false;
        gone_ = true;
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

HRESULT JoystickDevice::GetDeviceState(DWORD size, void* data) {
    if (!data || size != sizeof(DIJOYSTATE))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    if (gone_)
        return DIERR_INPUTLOST;
    if (!stillAcquiredLocked())
        return DIERR_NOTACQUIRED;
    // reader_ is not null here: under lock_, acquired_ stays true only once Acquire has opened it.
    const JoystickState& state = reader_->state();
    DIJOYSTATE out;
    out.lX = state.axes[0];
    out.lY = state.axes[1];
    out.lZ = state.axes[2];
    out.lRx = state.axes[3];
    out.lRy = state.axes[4];
    out.lRz = state.axes[5];
    std::copy(std::begin(state.sliders), std::end(state.sliders), out.rglSlider);
    std::copy(std::begin(state.pov), std::end(state.pov), out.rgdwPOV);
    std::copy(std::begin(state.buttons), std::end(state.buttons), out.rgbButtons);
    std::memcpy(data, &out, sizeof out);
    return DI_OK;
}

HRESULT JoystickDevice::GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD* count, DWORD) {
    if (!count)
        return DIERR_INVALIDPARAM;
    *count = 0;
    return DI_OK;
}

HRESULT JoystickDevice::GetCapabilities(DIDEVCAPS* caps) {
    if (!caps)
        return E_POINTER;
    caps->dwFlags = gone_ ? 0 : 1;  // attached
    caps->dwDevType = DI8DEVTYPE_JOYSTICK;
    caps->dwAxes = static_cast<DWORD>(found_.caps.axes.size());
    caps->dwButtons = static_cast<DWORD>(found_.caps.buttons.size());
    caps->dwPOVs = found_.caps.hat ? 1 : 0;
    return DI_OK;
}

HRESULT JoystickDevice::GetObjectInfo(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD how) {
    if (!object)
        return E_POINTER;
    if (how != DIPH_BYOFFSET)
        return DIERR_INVALIDPARAM;
    DWORD type = 0;
    // Axes and sliders take four bytes each ahead of the hat, so offset 8 is slot 2 (lZ) and
    // offset 24 is slot 6, the first slider. A slot the stick lacks is not found.
    if (offset < DIJOFS_POV0 && offset % 4 == 0) {
        const int slot = static_cast<int>(offset / 4);
        const auto& axes = found_.caps.axes;
        if (std::none_of(axes.begin(), axes.end(), [slot](const JoystickCaps::Axis& a) { return a.slot == slot; }))
            return DIERR_NOTFOUND;
        type = DIDFT_ABSAXIS;
    } else if (offset == DIJOFS_POV0 && found_.caps.hat) {
        type = DIDFT_POV;
    } else if (offset >= DIJOFS_BUTTON0 && offset < DIJOFS_BUTTON0 + found_.caps.buttons.size()) {
        // Buttons take one byte each: DIJOFS_BUTTON0 + 3 is the fourth and exists only on a stick
        // with at least four.
        type = DIDFT_PSHBUTTON;
    } else {
        return DIERR_NOTFOUND;
    }
    return describeObject(object, offset, type);
}

}  // namespace win
