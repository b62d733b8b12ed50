// Buffered keyboard and mouse devices in the shape of DirectInput 8, over
// the window core's input. A device is fed by hooks on the UI thread that
// created it: keys as the focus window receives them, pointer moves and
// buttons as the window under the pointer receives them, wheel turns as
// they are retrieved. Devices keep a ring of records (2,048 unless set
// otherwise); a ring that fills keeps its oldest records and reports the
// loss once, with DI_BUFFEROVERFLOW, on the next read.
//
// Exclusive foreground acquisition means the cooperative window (a
// top-level) or one of its descendants has the keyboard focus; losing it
// unacquires the device and the next read answers DIERR_INPUTLOST. An
// acquired exclusive mouse hides the cursor and keeps the pointer at the
// cooperative window's centre, so its axes report relative movement
// (warped-pointer deltas); meanwhile the windows get no mouse messages.
//
// Joysticks are the game controllers among the Linux input devices
// (Evdev.h): EnumDevices with DI8DEVCLASS_GAMECTRL lists those attached
// now, each under an instance GUID kept for its device node while the
// process runs; a joystick device is read by Poll and GetDeviceState in the
// standard joystick format (DIJOYSTATE), and answers DIERR_INPUTLOST once
// it is unplugged.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/window/WinTypes.h"

#include <cstdint>

namespace win {

constexpr HRESULT DI_OK = S_OK;
// Success, but records were lost because the ring was full.
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
constexpr HRESULT DIERR_NOTACQUIRED = MakeHresult(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = MakeHresult(0x8007001Eu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = MakeHresult(0x80070005u);
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_DEVICENOTREG = MakeHresult(0x80040154u);
constexpr HRESULT DIERR_NOTFOUND = MakeHresult(0x80070002u);
// Poll on a device whose state needs no polling.
constexpr HRESULT DI_NOEFFECT = S_FALSE;

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// GetDeviceData: leave the records in the ring.
constexpr DWORD DIGDD_PEEK = 0x1;

// The record offsets of the mouse (its state is DIMOUSESTATE2).
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;
constexpr DWORD DIMOFS_BUTTON2 = 14;

// Keyboard records are at the key's scan code; extended keys add 0x80.
constexpr DWORD DIK_LSHIFT = 0x2A;
constexpr DWORD DIK_RSHIFT = 0x36;
constexpr DWORD DIK_LCONTROL = 0x1D;
constexpr DWORD DIK_RCONTROL = 0x9D;
constexpr DWORD DIK_LMENU = 0x38;
constexpr DWORD DIK_RMENU = 0xB8;
constexpr DWORD DIK_SYSRQ = 0xB7;

constexpr DWORD kDefaultBufferSize = 2048;

// Device classes and enumeration.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;

// The joystick's record offsets (its state is DIJOYSTATE).
constexpr DWORD DIJOFS_X = 0;
constexpr DWORD DIJOFS_Y = 4;
constexpr DWORD DIJOFS_Z = 8;
constexpr DWORD DIJOFS_RX = 12;
constexpr DWORD DIJOFS_RY = 16;
constexpr DWORD DIJOFS_RZ = 20;
constexpr DWORD DIJOFS_SLIDER0 = 24;
constexpr DWORD DIJOFS_SLIDER1 = 28;
constexpr DWORD DIJOFS_POV0 = 32;
constexpr DWORD DIJOFS_BUTTON0 = 48;

// GetObjectInfo: the object is named by its offset in the data format.
constexpr DWORD DIPH_BYOFFSET = 1;
// Object types.
constexpr DWORD DIDFT_ABSAXIS = 0x2;
constexpr DWORD DIDFT_RELAXIS = 0x1;
constexpr DWORD DIDFT_PSHBUTTON = 0x4;
constexpr DWORD DIDFT_POV = 0x10;

// A data format: the device's own standard one of its kind.
struct DIDATAFORMAT {
    DWORD dwSize = 0;
    DWORD dwDataSize = 0;  // the state's size
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIDEVICEINSTANCE {
    DWORD dwSize = sizeof(DIDEVICEINSTANCE);
    GUID guidInstance{};
    GUID guidProduct{};
    DWORD dwDevType = 0;
    char tszInstanceName[260] = {};
    char tszProductName[260] = {};
};
using LPDIENUMDEVICESCALLBACK = BOOL (*)(const DIDEVICEINSTANCE* device, void* context);

struct DIDEVCAPS {
    DWORD dwSize = sizeof(DIDEVCAPS);
    DWORD dwFlags = 0;
    DWORD dwDevType = 0;
    DWORD dwAxes = 0;
    DWORD dwButtons = 0;
    DWORD dwPOVs = 0;
};

struct DIDEVICEOBJECTINSTANCE {
    DWORD dwSize = sizeof(DIDEVICEOBJECTINSTANCE);
    GUID guidType{};
    DWORD dwOfs = 0;
    DWORD dwType = 0;
    DWORD dwFlags = 0;
    char tszName[260] = {};
};

struct DIJOYSTATE {
    std::int32_t lX = 0, lY = 0, lZ = 0;
    std::int32_t lRx = 0, lRy = 0, lRz = 0;
    std::int32_t rglSlider[2] = {};
    DWORD rgdwPOV[4] = {};
    BYTE rgbButtons[32] = {};
};
static_assert(sizeof(DIJOYSTATE) == 80, "DIJOYSTATE is 80 bytes");

struct DIDEVICEOBJECTDATA {
    DWORD dwOfs = 0;
    DWORD dwData = 0;  // keys and buttons: 0x80 pressed, 0 released; axes: signed movement
    DWORD dwTimeStamp = 0;
    DWORD dwSequence = 0;
};

struct DIMOUSESTATE2 {
    std::int32_t lX = 0;
    std::int32_t lY = 0;
    std::int32_t lZ = 0;
    BYTE rgbButtons[8] = {};
};

constexpr GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr IID IID_IDirectInput8 = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
constexpr IID IID_IDirectInputDevice8 = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};

struct IDirectInputDevice8 : IUnknown {
    // The ring's capacity in records (at least 1); only while unacquired.
    virtual HRESULT SetBufferSize(DWORD records) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // The keyboard's 256 bytes (bit 7: held) or the mouse's DIMOUSESTATE2
    // (axes: movement since the last state read).
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Moves up to *count records out of the ring (oldest first) and sets
    // *count to how many; DIGDD_PEEK copies them and leaves them in place.
    virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;
    // The device's own standard format (c_dfDIKeyboard, c_dfDIMouse2 or
    // c_dfDIJoystick); another is refused. Only while unacquired.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    // The object at an offset of the format (DIPH_BYOFFSET); DIERR_NOTFOUND
    // where the device has none.
    virtual HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD how) = 0;
    // Takes in what a polled device (a joystick) reported since the last
    // poll; DI_NOEFFECT for the keyboard and the mouse.
    virtual HRESULT Poll() = 0;

protected:
    ~IDirectInputDevice8() = default;
};

struct IDirectInput8 : IUnknown {
    // GUID_SysKeyboard, GUID_SysMouse (on the calling, UI thread) or an
    // enumerated joystick's instance GUID.
    virtual HRESULT CreateDevice(const GUID& device, IDirectInputDevice8** out, IUnknown* outer) = 0;
    // Calls back once per device of the class (DI8DEVCLASS_GAMECTRL: the
    // joysticks attached now; DI8DEVCLASS_ALL adds the keyboard and mouse)
    // until the callback answers DIENUM_STOP.
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* context, DWORD flags) = 0;

protected:
    ~IDirectInput8() = default;
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** out, IUnknown* outer);

}  // namespace win
