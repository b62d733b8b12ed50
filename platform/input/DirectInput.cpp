#include "platform/input/DirectInput.h"

#include "platform/input/InputDevice.h"

#include <atomic>

namespace win {

namespace {

class DirectInput final : public IDirectInput8 {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDirectInput8) {
            AddRef();
            *object = static_cast<IDirectInput8*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, IUnknown* outer) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return DIERR_INVALIDPARAM;
        if (device == GUID_SysKeyboard)
            *out = new InputDevice(InputDevice::Kind::Keyboard);
        else if (device == GUID_SysMouse)
            *out = new InputDevice(InputDevice::Kind::Mouse);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

private:
    ~DirectInput() = default;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** out, IUnknown* outer) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer || version != DIRECTINPUT_VERSION)
        return DIERR_INVALIDPARAM;
    if (iid != IID_IDirectInput8 && iid != IID_IUnknown)
        return E_NOINTERFACE;
    *out = static_cast<IDirectInput8*>(new DirectInput);
    return DI_OK;
}

}  // namespace win
