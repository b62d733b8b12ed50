// Buffered keyboard and mouse devices fed by the headless screen's input:
// records, acquisition by focus, relative pointer movement and overflow.
#include "platform/input/DeviceRing.h"
#include "platform/input/DirectInput.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using namespace win;

namespace {

// Shared through a function because the window procedure has no access to the fixture. The list
// outlives each test, so a test that reads it has to clear it first.
std::vector<UINT>& mouseMessages() {
    static std::vector<UINT> seen;
    return seen;
}

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // This range takes in pointer moves, button messages and the wheel.
    if (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL)
        mouseMessages().push_back(m);
    return DefWindowProc(h, m, w, l);
}

using Records = std::vector<std::pair<DWORD, std::int32_t>>;

// Gives each test a headless screen with two top-level windows, the focus on frame, and the
// DirectInput object that its devices come from.
class DirectInputTest : public ::testing::Test {
protected:
    uitest::Screen scr;
    HWND frame = nullptr;
    HWND other = nullptr;
    IDirectInput8* input = nullptr;

    void SetUp() override {
        WNDCLASSEX wc;
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = "InputPlain";
        RegisterClassEx(&wc);
        frame = CreateWindowEx(0, "InputPlain", "game", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        other = CreateWindowEx(0, "InputPlain", "other", WS_POPUP | WS_VISIBLE, 600, 100, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
        SetActiveWindow(frame);
        SetFocus(frame);
        scr.run();
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DI_OK);
        input = static_cast<IDirectInput8*>(out);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and then input may still be null.
        if (input)
            input->Release();
    }

    // Returns a device ready for Acquire: its buffer size and cooperative level are already set,
    // tied to frame in the foreground. The caller releases it.
    IDirectInputDevice8* device(const GUID& which, DWORD buffer = kDefaultBufferSize) {
        IDirectInputDevice8* d = nullptr;
        EXPECT_EQ(input->CreateDevice(which, &d, nullptr), DI_OK);
        EXPECT_EQ(d->SetBufferSize(buffer), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(frame, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        return d;
    }

    static Records drain(IDirectInputDevice8* d, HRESULT* result = nullptr) {
        DIDEVICEOBJECTDATA data[64];
        // Goes in as the capacity and comes back as the number of records read. The tests expect
        // an empty list from a failed read, so the device has to set it to 0 then.
        DWORD count = 64;
        // Flags of 0 remove the records from the device, so a second drain returns only what came
        // later.
        const HRESULT hr = d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
        if (result)
            *result = hr;
        Records out;
        for (DWORD i = 0; i < count; ++i)
            out.emplace_back(data[i].dwOfs, static_cast<std::int32_t>(data[i].dwData));
        return out;
    }

    // Feeds a key with a chosen scan code and extended flag. The record is captured by value,
    // since the local one may be gone by the time the script step runs.
    void inject(RawInput::Kind kind, int vk, int scan, bool extended) {
        RawInput in;
        in.kind = kind;
        in.vk = vk;
        in.scanCode = scan;
        in.extended = extended;
        scr.script().call([in] { injectInput(in); }, "raw key");
    }
};

TEST(DeviceRing, KeepsTheOldestRecordsWhenFullAndReportsTheLossOnce) {
    DeviceRing ring(3);
    for (DWORD i = 1; i <= 5; ++i) {
        DIDEVICEOBJECTDATA r;
        r.dwOfs = i;
        ring.push(r);
    }
    DIDEVICEOBJECTDATA out[8];
    EXPECT_EQ(ring.read(out, 8, true), 3u);  // a peek leaves them
    // Five pushes into three places: 1, 2 and 3 stay, while 4 and 5 are dropped.
    ASSERT_EQ(ring.read(out, 8, false), 3u);
    EXPECT_EQ(out[0].dwOfs, 1u);
    EXPECT_EQ(out[2].dwOfs, 3u);
    EXPECT_LT(out[0].dwSequence, out[2].dwSequence);
    EXPECT_TRUE(ring.takeOverflow());
    // The first call cleared the mark, so one loss is not reported twice.
    EXPECT_FALSE(ring.takeOverflow());
    // Wrapping around after the read keeps the order.
    for (DWORD i = 6; i <= 8; ++i) {
        DIDEVICEOBJECTDATA r;
        r.dwOfs = i;
        ring.push(r);
    }
    // Reading two of the three leaves record 8 for the next read.
    ASSERT_EQ(ring.read(out, 2, false), 2u);
    EXPECT_EQ(out[0].dwOfs, 6u);
    ASSERT_EQ(ring.read(out, 8, false), 1u);
    EXPECT_EQ(out[0].dwOfs, 8u);
    // Three pushes into an emptied ring just fill it, which is not an overflow.
    EXPECT_FALSE(ring.takeOverflow());
}

TEST_F(DirectInputTest, KeysArriveAsScanCodeRecordsWithExtendedKeysAbove128AndRepeatsDropped) {
    IDirectInputDevice8* kb = device(GUID_SysKeyboard);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    scr.script().keyDown('A').keyDown('A');                // the second is a repeat
    inject(RawInput::Kind::KeyDown, VK_MENU, 0x38, true);  // right Alt
    scr.run();
    BYTE state[256];
    ASSERT_EQ(kb->GetDeviceState(sizeof state, state), DI_OK);
    // The state is indexed by scan code, and the high bit marks a key that is down.
    EXPECT_EQ(state[0x1E], 0x80);
    // Extended keys lie 0x80 above their scan code: 0x38 becomes 0xB8, which is DIK_RMENU, so the
    // left Alt at 0x38 stays up.
    EXPECT_EQ(state[DIK_RMENU], 0x80);
    EXPECT_EQ(state[DIK_LMENU], 0);
    scr.script().keyUp('A');
    scr.run();
    // The repeated A adds no record, and reading the state earlier took none out of the buffer.
    EXPECT_EQ(drain(kb), (Records{{0x1E, 0x80}, {DIK_RMENU, 0x80}, {0x1E, 0}}));
    kb->Release();
}

TEST_F(DirectInputTest, ExclusiveForegroundAcquisitionFollowsTheFocus) {
    IDirectInputDevice8* kb = device(GUID_SysKeyboard);
    SetActiveWindow(other);
    SetFocus(other);
    scr.run();
    // Foreground access needs the focus on the device's own window, and the other window has it
    // here.
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    HRESULT hr = DI_OK;
    EXPECT_TRUE(drain(kb, &hr).empty());
    EXPECT_EQ(hr, DIERR_NOTACQUIRED);

    SetActiveWindow(frame);
    SetFocus(frame);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    scr.script().key('B');
    scr.run();
    SetActiveWindow(other);
    SetFocus(other);
    scr.script().key('C');  // typed into the other window: not ours
    scr.run();
    // B was typed while the device was still acquired, yet losing the focus makes its records
    // unreadable too.
    EXPECT_TRUE(drain(kb, &hr).empty());
    EXPECT_EQ(hr, DIERR_INPUTLOST);

    SetActiveWindow(frame);
    SetFocus(frame);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    scr.script().key('D');
    scr.run();
    // Only D arrives: acquiring again does not bring back what was buffered before the loss.
    EXPECT_EQ(drain(kb, &hr), (Records{{0x20, 0x80}, {0x20, 0}}));
    EXPECT_EQ(hr, DI_OK);
    kb->Release();
}

TEST_F(DirectInputTest, AnExclusiveMouseReportsRelativeMovesKeepsThePointerCentredAndHidesTheCursor) {
    IDirectInputDevice8* mouse = device(GUID_SysMouse);
    // The middle of frame, which starts at (100, 100) and measures 400 by 300.
    const POINT centre{300, 250};
    scr.script().moveTo(centre);
    scr.run();
    // ShowCursor returns the count after its change, so raising it and taking off 1 gives the
    // count before. The call with FALSE then restores it.
    const int shown = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    // Acquiring an exclusive mouse lowers the display count by exactly one, and Unacquire below
    // has to give it back.
    EXPECT_EQ(ShowCursor(TRUE) - 1, shown - 1);
    ShowCursor(FALSE);

    scr.script().moveTo(POINT{305, 247}).moveTo(POINT{290, 250});
    scr.script().down(0).up(0).down(1).wheel(-120);
    scr.run();
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, centre.x);
    EXPECT_EQ(at.y, centre.y);
    // The second move starts from the centre the pointer was warped back to.
    EXPECT_EQ(drain(mouse), (Records{{DIMOFS_X, 5},
                                     {DIMOFS_Y, -3},
                                     {DIMOFS_X, -10},
                                     {DIMOFS_BUTTON0, 0x80},
                                     {DIMOFS_BUTTON0, 0},
                                     {DIMOFS_BUTTON1, 0x80},
                                     {DIMOFS_Z, -120}}));
    DIMOUSESTATE2 state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    // The state sums the moves, 5 - 10 = -5, and draining the buffer did not reset that sum.
    EXPECT_EQ(state.lX, -5);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.rgbButtons[1], 0x80);

    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    EXPECT_EQ(ShowCursor(TRUE) - 1, shown);
    ShowCursor(FALSE);
    mouse->Release();
}

TEST_F(DirectInputTest, WhileAnExclusiveMouseIsAcquiredTheWindowsGetNoMouseMessages) {
    IDirectInputDevice8* mouse = device(GUID_SysMouse);
    scr.script().moveTo(POINT{200, 200});
    scr.run();
    // The move that placed the pointer may have reached the windows already, so its messages are
    // dropped.
    mouseMessages().clear();
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    scr.script().moveTo(POINT{210, 200}).down(0).up(0).wheel(120);
    scr.run();
    EXPECT_TRUE(mouseMessages().empty());
    // The first move is measured from where the pointer stood at Acquire, 210 - 200 = 10, not from
    // the centre of the window.
    EXPECT_EQ(drain(mouse), (Records{{DIMOFS_X, 10}, {DIMOFS_BUTTON0, 0x80}, {DIMOFS_BUTTON0, 0}, {DIMOFS_Z, 120}}));
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    scr.script().moveTo(POINT{220, 200}).wheel(120);
    scr.run();
    EXPECT_EQ(mouseMessages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEWHEEL}));
    mouse->Release();
}

TEST_F(DirectInputTest, AFullRingReportsOverflowOnceAndKeepsTheRecordsItHeld) {
    // Room for four records, while three key presses make six, so both records of D are lost.
    IDirectInputDevice8* kb = device(GUID_SysKeyboard, 4);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    scr.script().key('A').key('S').key('D');
    scr.run();
    HRESULT hr = DI_OK;
    EXPECT_EQ(drain(kb, &hr), (Records{{0x1E, 0x80}, {0x1E, 0}, {0x1F, 0x80}, {0x1F, 0}}));
    // The overflow code comes together with the records that were kept, so a caller must still
    // process them.
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    EXPECT_TRUE(drain(kb, &hr).empty());
    EXPECT_EQ(hr, DI_OK);
    kb->Release();
}

TEST_F(DirectInputTest, ADeviceReleasedOnAnotherThreadIsNoLongerFed) {
    IDirectInputDevice8* kb = device(GUID_SysKeyboard);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    // Joined at once, so the release is complete before the next key is typed.
    std::thread([kb] { kb->Release(); }).join();
    // The hooks stay; typing reaches no freed device (the sanitizer sees it).
    scr.script().key('A');
    scr.run();
    IDirectInputDevice8* again = device(GUID_SysKeyboard);
    ASSERT_EQ(again->Acquire(), DI_OK);
    scr.script().key('S');
    scr.run();
    // A was typed before this device existed and does not appear in its buffer.
    EXPECT_EQ(drain(again), (Records{{0x1F, 0x80}, {0x1F, 0}}));
    again->Release();
}

TEST_F(DirectInputTest, BadArgumentsAreRefused) {
    IDirectInputDevice8* d = nullptr;
    EXPECT_EQ(input->CreateDevice(IID_IDirectInput8, &d, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(d, nullptr);
    IDirectInputDevice8* kb = nullptr;
    // Created directly, because the device() helper would already set the cooperative level that
    // the next check needs to be absent.
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    EXPECT_EQ(kb->Acquire(), DIERR_INVALIDPARAM);  // no cooperative window yet
    HWND child = CreateWindowEx(0, "InputPlain", "child", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    const struct {
        HWND window;
        DWORD flags;
    } cases[] = {
        {frame, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND},
        {frame, DISCL_EXCLUSIVE},
        {child, DISCL_EXCLUSIVE | DISCL_FOREGROUND},
        {nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kb->SetCooperativeLevel(c.window, c.flags), DIERR_INVALIDPARAM);
    EXPECT_EQ(kb->SetBufferSize(0), DIERR_INVALIDPARAM);
    BYTE small[8];
    ASSERT_EQ(kb->SetCooperativeLevel(frame, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    // Eight bytes cannot hold the keyboard's 256 key states, and the size is checked even on an
    // acquired device.
    EXPECT_EQ(kb->GetDeviceState(sizeof small, small), DIERR_INVALIDPARAM);
    void* again = nullptr;
    EXPECT_EQ(kb->QueryInterface(IID_IDirectInput8, &again), E_NOINTERFACE);
    ASSERT_EQ(kb->QueryInterface(IID_IDirectInputDevice8, &again), S_OK);
    // QueryInterface added a second reference, so this release leaves one, which the last line
    // gives up.
    EXPECT_EQ(static_cast<IDirectInputDevice8*>(again)->Release(), 1u);
    kb->Release();
}

}  // namespace
