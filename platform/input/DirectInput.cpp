/*
 * Creates the input object and, through it, keyboard, mouse and joystick devices. Joysticks are
 * known by GUIDs made up here: EnumDevices gives each device node a number, builds the GUID from
 * it and stores what was found in a process-wide table. CreateDevice turns the GUID back into the
 * number and looks in that table, so a joystick can be created only after an enumeration in this
 * process has found it.
 */
#include "platform/input/DirectInput.h"

#include "platform/input/InputDevice.h"
#include "platform/input/JoystickDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace win {

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE2)};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE)};

namespace {

// The joysticks seen by enumeration in this process: an instance GUID per
// device node, kept while the process runs so that a GUID names one node.
struct KnownJoysticks {
    // Guards both maps, which all input objects of the process share.
    std::mutex mutex;
    std::map<std::string, std::uint32_t> numbers;  // node path -> number in the GUID
    std::map<std::uint32_t, JoystickFound> found;  // as last enumerated
};

KnownJoysticks& knownJoysticks() {
    // Never deleted, so the table stays usable even while the process's static objects are being
    // destroyed.
    static auto* known = new KnownJoysticks;
    return *known;
}

GUID joystickGuid(std::uint32_t number) {
    // Only the first field varies with the number: number 2 gives 0x4A6F7902. The fixed rest is
    // how joystickNumber recognises these GUIDs.
    return {0x4A6F7900u + number, 0x5645, 0x4E54, {0x8A, 0x11, 'j', 'o', 'y', 's', 't', 'k'}};
}

bool joystickNumber(const GUID& guid, std::uint32_t* number) {
    const GUID first = joystickGuid(0);
    // A first field below the base is refused as well, so the subtraction that gives the number
    // cannot wrap.
    if (guid.Data2 != first.Data2 || guid.Data3 != first.Data3 ||
        std::memcmp(guid.Data4, first.Data4, sizeof first.Data4) != 0 || guid.Data1 < first.Data1)
        return false;
    *number = guid.Data1 - first.Data1;
    return true;
}

void fillInstance(const GUID& guid, DWORD type, const std::string& name, DIDEVICEINSTANCE* out) {
    *out = DIDEVICEINSTANCE();
    out->guidInstance = guid;
    out->guidProduct = guid;
    out->dwDevType = type;
    // A long name is cut to leave room for the terminating zero.
    const std::size_t n = std::min(name.size(), sizeof out->tszProductName - 1);
    std::memcpy(out->tszProductName, name.data(), n);
    std::memcpy(out->tszInstanceName, name.data(), n);
}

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
        JoystickFound joystick;
        if (device == GUID_SysKeyboard)
            *out = new InputDevice(InputDevice::Kind::Keyboard);
        else if (device == GUID_SysMouse)
            *out = new InputDevice(InputDevice::Kind::Mouse);
        else if (findJoystick(device, &joystick))
            *out = new JoystickDevice(joystick);
        else
            return DIERR_DEVICENOTREG;
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* context, DWORD) override {
        if (!callback || (deviceClass != DI8DEVCLASS_ALL && deviceClass != DI8DEVCLASS_GAMECTRL))
            return DIERR_INVALIDPARAM;
        // The list is completed before the first callback runs, so the callbacks see one
        // consistent enumeration and need no lock.
        std::vector<DIDEVICEINSTANCE> devices;
        DIDEVICEINSTANCE one;
        if (deviceClass == DI8DEVCLASS_ALL) {
            fillInstance(GUID_SysKeyboard, 0x13, "Keyboard", &one);
            devices.push_back(one);
            fillInstance(GUID_SysMouse, 0x12, "Mouse", &one);
            devices.push_back(one);
        }
        KnownJoysticks& known = knownJoysticks();
        {
            std::lock_guard<std::mutex> lock(known.mutex);
            // Only the findings are dropped, not the numbers: a joystick that is gone can no
            // longer be created, but gets its old GUID when its node path turns up again.
            known.found.clear();
            for (JoystickFound& joystick : enumerateJoysticks()) {
                // Adds the path only when it is new, with the count of paths so far as its number.
                // The first two paths get 0 and 1; seen again, each keeps its number. Entries are
                // never removed, so no number is given twice.
                const auto number = known.numbers.emplace(joystick.path, std::uint32_t(known.numbers.size())).first;
                fillInstance(joystickGuid(number->second), DI8DEVTYPE_JOYSTICK, joystick.caps.name, &one);
                devices.push_back(one);
                // The move comes last because the path and the name are read from the joystick
                // above.
                known.found[number->second] = std::move(joystick);
            }
        }
        // Called outside the lock: a callback may create the device.
        for (const DIDEVICEINSTANCE& device : devices)
            if (callback(&device, context) == DIENUM_STOP)
                break;
        return DI_OK;
    }

private:
    // Private, so that the object can end only through Release.
    ~DirectInput() = default;

    // The joystick an instance GUID names, as last enumerated.
    static bool findJoystick(const GUID& guid, JoystickFound* out) {
        std::uint32_t number = 0;
        if (!joystickNumber(guid, &number))
            return false;
        KnownJoysticks& known = knownJoysticks();
        // The entry is copied out under the lock, since an enumeration on another thread may clear
        // the map right after.
        std::lock_guard<std::mutex> lock(known.mutex);
        const auto it = known.found.find(number);
        if (it == known.found.end())
            return false;
        *out = it->second;
        return true;
    }
    // Starts at 1 for the reference that DirectInput8Create hands to its caller, which is why that
    // function calls no AddRef.
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** out, IUnknown* outer) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Aggregation is not supported, and the version must match exactly; a newer or older one is
    // refused.
    if (outer || version != DIRECTINPUT_VERSION)
        return DIERR_INVALIDPARAM;
    if (iid != IID_IDirectInput8 && iid != IID_IUnknown)
        return E_NOINTERFACE;
    *out = static_cast<IDirectInput8*>(new DirectInput);
    return DI_OK;
}

}  // namespace win
