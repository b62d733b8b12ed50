// Joysticks from the Linux input devices: which devices are joysticks, how
// their events become the joystick state, reading a stream of the kernel's
// records (cut anywhere, ending when the device goes), and the DirectInput
// devices over them, fed by recorded devices in place of /dev/input.
#include "platform/input/DirectInput.h"
#include "platform/input/Evdev.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

using namespace win;

namespace {

// Packs the numbers into a bitmap laid out as the kernel reports capabilities: number b is bit b %
// 8 of byte b / 8, so BTN_SOUTH (304) is bit 0 of byte 38. Every number must be below bytes * 8,
// since the index is not checked.
std::vector<std::uint8_t> bits(std::initializer_list<int> set, std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    for (int b : set)
        out[static_cast<std::size_t>(b) / 8] |= static_cast<std::uint8_t>(1u << (b % 8));
    return out;
}

// The one pad the decoder, reader and DirectInput tests share; their expected axis, button and
// slider numbers follow from this set. The ranges are indexed by ABS code, and the hats keep {0,
// 0}.
JoystickCaps padCaps() {
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges(ABS_MAX + 1, {0, 0});
    ranges[ABS_X] = {-32768, 32767};
    ranges[ABS_Y] = {-32768, 32767};
    ranges[ABS_THROTTLE] = {0, 255};
    JoystickCaps caps;
    // Adding 8 before dividing rounds the MAX + 1 codes up to whole bytes: ABS_MAX is 63, which
    // gives 71 / 8 = 8 bytes.
    EXPECT_TRUE(joystickCapsFromBits(bits({ABS_X, ABS_Y, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y}, (ABS_MAX + 8) / 8),
                                     bits({BTN_SOUTH, BTN_EAST, BTN_START}, (KEY_MAX + 8) / 8), ranges, &caps));
    // Bits and ranges carry no name, so it is set by hand; the enumeration test expects it back as
    // the product name.
    caps.name = "Test Pad";
    return caps;
}

// Each row removes or swaps one ingredient: the touch pad has axes but no joystick button, and the
// last row has a joystick button but no axis. BTN_TRIGGER_HAPPY1 sits in a code range of its own,
// apart from the other joystick buttons.
TEST(JoystickCaps, OnlyDevicesWithAnXAxisAndJoystickButtonsAreJoysticks) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> ranges(ABS_MAX + 1, {0, 255});
    struct Case {
        const char* what;
        std::initializer_list<int> abs, keys;
        bool joystick;
    } cases[] = {
        {"game pad", {ABS_X, ABS_Y}, {BTN_SOUTH}, true},
        {"stick", {ABS_X}, {BTN_TRIGGER, BTN_THUMB}, true},
        {"extra triggers only", {ABS_X}, {BTN_TRIGGER_HAPPY1}, true},
        {"keyboard", {}, {KEY_A, KEY_B}, false},
        {"touch pad", {ABS_X, ABS_Y}, {BTN_LEFT, BTN_TOUCH}, false},
        {"buttons without axes", {}, {BTN_SOUTH}, false},
    };
    for (const Case& c : cases) {
        JoystickCaps caps;
        EXPECT_EQ(joystickCapsFromBits(bits(c.abs, (ABS_MAX + 8) / 8), bits(c.keys, (KEY_MAX + 8) / 8), ranges, &caps),
                  c.joystick)
            << c.what;
    }
}

// Only the final state is checked, so later events override earlier ones: X goes to its minimum
// first and ends clamped at the maximum. Axes scale from the device's range to 0..65535, so 32767
// of -32768..32767 and 255 of 0..255 both give 65535.
TEST(JoystickDecoder, EventsBecomeTheStateInDirectInputUnits) {
    JoystickDecoder d(padCaps());
    // A button's place in this list is its index in the state: BTN_EAST is buttons[1] and
    // BTN_START is buttons[2].
    ASSERT_EQ(d.caps().buttons, (std::vector<int>{BTN_SOUTH, BTN_EAST, BTN_START}));
    EXPECT_EQ(d.state().pov[0], 0xFFFFFFFFu);
    d.apply({EV_ABS, ABS_X, -32768});
    d.apply({EV_ABS, ABS_Y, 32767});
    d.apply({EV_ABS, ABS_THROTTLE, 255});
    d.apply({EV_KEY, BTN_EAST, 1});
    d.apply({EV_KEY, BTN_START, 1});
    d.apply({EV_KEY, BTN_START, 2});  // repeat: still down
    d.apply({EV_KEY, BTN_SOUTH, 0});
    d.apply({EV_ABS, ABS_X, 99999});  // beyond the range: clamped
    EXPECT_EQ(d.state().axes[0], 65535);
    EXPECT_EQ(d.state().axes[1], 65535);
    EXPECT_EQ(d.state().axes[2], 32768);  // no Z axis: centred
    // The throttle is reported as the first slider, not as one of the axes.
    EXPECT_EQ(d.state().sliders[0], 65535);
    EXPECT_EQ(d.state().buttons[0], 0);
    EXPECT_EQ(d.state().buttons[1], 0x80);
    EXPECT_EQ(d.state().buttons[2], 0x80);
    // The angle is in hundredths of a degree clockwise from up, and a negative y is up: (1, -1) is
    // up and right, 45 degrees, 4500. Centred is 0xFFFFFFFF, because 0 already means up.
    const struct {
        int x, y;
        std::uint32_t pov;
    } hats[] = {{0, -1, 0},     {1, -1, 4500},  {1, 0, 9000},    {1, 1, 13500},      {0, 1, 18000},
                {-1, 1, 22500}, {-1, 0, 27000}, {-1, -1, 31500}, {0, 0, 0xFFFFFFFFu}};
    // The hat is not centred between rows, so each row has to replace both halves of the one
    // before. The angle is read only after both events, since the first alone can pass through
    // another direction.
    for (const auto& h : hats) {
        d.apply({EV_ABS, ABS_HAT0X, h.x});
        d.apply({EV_ABS, ABS_HAT0Y, h.y});
        EXPECT_EQ(d.state().pov[0], h.pov) << h.x << "," << h.y;
    }
}

// A recorded device: a pipe carrying the kernel's event records.
struct Recording {
    // The read end is fds[0], the device's side is fds[1]; -1 stands for no descriptor.
    int fds[2] = {-1, -1};
    // Without O_NONBLOCK a poll on an empty pipe would hang the test instead of returning.
    Recording() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    // Closes the write end only. The read end goes to a reader in the reader test and is closed by
    // TearDown in the fixture.
    ~Recording() { close(fds[1]); }
    // Writes the events as raw kernel records. A cutAt other than 0 is a byte offset, at most the
    // total size: the bytes before it are written now, the others wait in rest for sendRest().
    void send(const std::vector<InputEventRecord>& events, std::size_t cutAt = 0) {
        std::vector<std::uint8_t> bytes;
        for (const InputEventRecord& e : events) {
            struct input_event raw;
            // Only type, code and value are filled in below, so this also gives the time stamp a
            // defined value.
            std::memset(&raw, 0, sizeof raw);
            raw.type = e.type;
            raw.code = e.code;
            raw.value = e.value;
            const auto* p = reinterpret_cast<const std::uint8_t*>(&raw);
            bytes.insert(bytes.end(), p, p + sizeof raw);
        }
        if (!cutAt)
            cutAt = bytes.size();
        ASSERT_EQ(write(fds[1], bytes.data(), cutAt), static_cast<ssize_t>(cutAt));
        rest.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cutAt), bytes.end());
    }
    void sendRest() { ASSERT_EQ(write(fds[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size())); }
    // Closing the only write end makes reads report end of file once the bytes still in the pipe
    // are used up, which plays the part of a vanished device.
    void unplug() {
        close(fds[1]);
        fds[1] = -1;
    }
    std::vector<std::uint8_t> rest;
};

TEST(JoystickReader, ReadsRecordsCutAnywhereAndEndsWhenTheDeviceGoes) {
    Recording rec;
    JoystickReader reader(rec.fds[0], padCaps(), false);
    EXPECT_TRUE(reader.poll());  // nothing waiting yet
    // The cut falls 5 bytes into the second record: X arrives whole, while the button has to wait
    // for the remaining bytes.
    rec.send({{EV_ABS, ABS_X, 32767}, {EV_KEY, BTN_SOUTH, 1}, {EV_SYN, SYN_REPORT, 0}}, sizeof(struct input_event) + 5);
    EXPECT_TRUE(reader.poll());
    EXPECT_EQ(reader.state().axes[0], 65535);
    EXPECT_EQ(reader.state().buttons[0], 0);  // its record is still cut short
    rec.sendRest();
    EXPECT_TRUE(reader.poll());
    EXPECT_EQ(reader.state().buttons[0], 0x80);
    rec.unplug();
    EXPECT_FALSE(reader.poll());
    // A second poll checks that the end is lasting and not reported just once.
    EXPECT_FALSE(reader.poll());
    EXPECT_EQ(reader.state().buttons[0], 0x80);  // the last state stays
}

// The recorded devices enumeration finds in place of /dev/input.
Recording* theRecording = nullptr;

std::vector<JoystickFound> recordedDevices() {
    std::vector<JoystickFound> found;
    if (theRecording)
        found.push_back({"recorded0", padCaps()});
    return found;
}

std::unique_ptr<JoystickReader> openRecorded(const JoystickFound& found) {
    if (!theRecording || found.path != "recorded0")
        return nullptr;
    // A duplicate gives the reader a descriptor of its own, so the recording's read end stays
    // usable whatever becomes of the reader's. Both share one pipe: bytes read through one are
    // gone for the other.
    return std::make_unique<JoystickReader>(dup(theRecording->fds[0]), found.caps, false);
}

class DirectInputJoystick : public ::testing::Test {
protected:
    uitest::Screen scr;
    HWND frame = nullptr;
    IDirectInput8* input = nullptr;
    Recording rec;

    void SetUp() override {
        theRecording = &rec;
        // Installed before DirectInput is created, so the tests' enumerations find the recording
        // and not the machine's own devices.
        setJoystickSource(&recordedDevices, &openRecorded);
        WNDCLASSEX wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "JoystickPlain";
        RegisterClassEx(&wc);
        frame = CreateWindowEx(0, "JoystickPlain", "game", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
        SetActiveWindow(frame);
        // The pad is acquired with DISCL_FOREGROUND, which needs this window to have the focus.
        SetFocus(frame);
        scr.run();
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DI_OK);
        input = static_cast<IDirectInput8*>(out);
    }
    void TearDown() override {
        // SetUp can stop at a failed assertion before input is set.
        if (input)
            input->Release();
        setJoystickSource(nullptr, nullptr);
        theRecording = nullptr;
        close(rec.fds[0]);
    }

    // The callback cannot capture, so the list travels through the context pointer. Entries are
    // copied by value and outlive the enumeration.
    std::vector<DIDEVICEINSTANCE> enumerate(DWORD deviceClass) {
        std::vector<DIDEVICEINSTANCE> seen;
        EXPECT_EQ(input->EnumDevices(
                      deviceClass,
                      [](const DIDEVICEINSTANCE* d, void* c) {
                          static_cast<std::vector<DIDEVICEINSTANCE>*>(c)->push_back(*d);
                          return DIENUM_CONTINUE;
                      },
                      &seen, DIEDFL_ATTACHEDONLY),
                  DI_OK);
        return seen;
    }
};

TEST_F(DirectInputJoystick, EnumeratesOpensAndReadsAJoystickUntilItIsUnplugged) {
    const std::vector<DIDEVICEINSTANCE> pads = enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_STREQ(pads[0].tszProductName, "Test Pad");
    EXPECT_EQ(enumerate(DI8DEVCLASS_ALL).size(), 3u);  // with the keyboard and the mouse
    // The same node keeps its instance GUID.
    EXPECT_TRUE(enumerate(DI8DEVCLASS_GAMECTRL)[0].guidInstance == pads[0].guidInstance);

    IDirectInputDevice8* pad = nullptr;
    ASSERT_EQ(input->CreateDevice(pads[0].guidInstance, &pad, nullptr), DI_OK);
    EXPECT_EQ(pad->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    ASSERT_EQ(pad->SetDataFormat(&c_dfDIJoystick), DI_OK);
    ASSERT_EQ(pad->SetCooperativeLevel(frame, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    DIDEVCAPS caps;
    ASSERT_EQ(pad->GetCapabilities(&caps), DI_OK);
    // X, Y and the throttle make three axes; the two hat axes count as one POV instead.
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 3u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    // Only what padCaps() declares can be found: three buttons make DIJOFS_BUTTON0 + 2 the last
    // valid one.
    const struct {
        DWORD offset;
        HRESULT result;
    } objects[] = {{DIJOFS_X, DI_OK},
                   {DIJOFS_Y, DI_OK},
                   {DIJOFS_Z, DIERR_NOTFOUND},
                   {DIJOFS_SLIDER0, DI_OK},
                   {DIJOFS_SLIDER1, DIERR_NOTFOUND},
                   {DIJOFS_POV0, DI_OK},
                   {DIJOFS_BUTTON0 + 2, DI_OK},
                   {DIJOFS_BUTTON0 + 3, DIERR_NOTFOUND}};
    for (const auto& o : objects) {
        DIDEVICEOBJECTINSTANCE object;
        EXPECT_EQ(pad->GetObjectInfo(&object, o.offset, DIPH_BYOFFSET), o.result) << o.offset;
    }

    DIJOYSTATE state;
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    ASSERT_EQ(pad->Acquire(), DI_OK);
    // X gets no event and must read as centred, 32768, while Y at its minimum reads 0. The hat at
    // (1, 0) points right, 9000.
    rec.send({{EV_ABS, ABS_Y, -32768}, {EV_KEY, BTN_START, 1}, {EV_ABS, ABS_HAT0X, 1}, {EV_ABS, ABS_HAT0Y, 0}});
    ASSERT_EQ(pad->Poll(), DI_OK);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lX, 32768);
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    EXPECT_EQ(state.rgdwPOV[0], 9000u);

    // The focus elsewhere ends a foreground acquisition.
    SetFocus(nullptr);
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    SetFocus(frame);
    // Acquired again so that the unplugging meets an acquired device: the answer is then
    // DIERR_INPUTLOST, not DIERR_NOTACQUIRED.
    ASSERT_EQ(pad->Acquire(), DI_OK);

    rec.unplug();
    EXPECT_EQ(pad->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
    EXPECT_EQ(pad->Acquire(), DIERR_INPUTLOST);
    pad->Release();

    // Gone from the next enumeration: its GUID names nothing then.
    theRecording = nullptr;
    EXPECT_TRUE(enumerate(DI8DEVCLASS_GAMECTRL).empty());
    IDirectInputDevice8* none = nullptr;
    EXPECT_EQ(input->CreateDevice(pads[0].guidInstance, &none, nullptr), DIERR_DEVICENOTREG);
}

TEST(Joysticks, AMachineWithoutInputDevicesHasNone) {
    EXPECT_TRUE(findJoysticks("/nonexistent-input-folder").empty());
    // This path exists but is no folder, and also gives an empty list.
    EXPECT_TRUE(findJoysticks("/dev/null").empty());
}

}  // namespace
