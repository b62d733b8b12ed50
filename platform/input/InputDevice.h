// One keyboard or mouse device: its ring, its state, its acquisition.
// The hooks (InputHooks.cpp) feed it on the UI thread that made it; reads
// may come from any thread.
#pragma once

#include "platform/input/DeviceObject.h"
#include "platform/input/DeviceRing.h"
#include "platform/input/DirectInput.h"
#include "platform/input/RawMotion.h"

#include <memory>
#include <mutex>

namespace win {

class InputDevice final : public DeviceObject {
public:
    enum class Kind { Keyboard, Mouse };
    explicit InputDevice(Kind kind);
    Kind kind() const { return kind_; }
    DWORD thread() const { return thread_; }

    HRESULT SetBufferSize(DWORD records) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD how) override;
    HRESULT Poll() override { return DI_NOEFFECT; }

    // From the hooks, on the UI thread.
    // A key went down or up (scan code, 0x80 added for extended keys).
    void keyEvent(DWORD dik, bool down, DWORD time);
    // The pointer is at the screen point.
    void pointerAt(POINT screen, DWORD time);
    void buttonEvent(int button, bool down, DWORD time);
    void wheelEvent(int delta, DWORD time);
    // Whether the device is acquired exclusively (window messages of its
    // kind are then withheld).
    bool holdsExclusively() const;
    // The keyboard focus moved to the window (null: away from the thread).
    void focusMoved(HWND focus);
    // Whether an exclusive mouse moves by the X server's raw motion (the
    // pointer's positions then only keep it inside the window).
    bool usesRawMotion() const;

private:
    ~InputDevice() override;
    bool ownsFocus(HWND focus) const;
    // Under lock_: drops the acquisition (the pointer and the cursor back
    // when the mouse held them).
    void unacquireLocked();
    void recordLocked(DWORD ofs, DWORD data, DWORD time);
    // Records movement on the axes that moved.
    void moveLocked(int dx, int dy, DWORD time);
    // Raw motion arrived (on the device's thread).
    void rawMoved(int dx, int dy);

    const Kind kind_;
    const DWORD thread_;  // the UI thread whose input feeds the device
    mutable std::mutex lock_;
    DeviceRing ring_;
    HWND cooperative_ = nullptr;
    DWORD flags_ = 0;
    bool acquired_ = false;
    bool lost_ = false;     // acquisition lost to a focus change; the next read says so
    bool focused_ = false;  // the cooperative window holds the focus
    bool cursorHidden_ = false;
    bool hasPointer_ = false;  // the last pointer position is known
    POINT last_;
    bool warpPending_ = false;  // the next move at warpTarget_ is our own warp
    POINT warpTarget_;
    BYTE keys_[256] = {};
    DIMOUSESTATE2 mouse_;
    // The raw motion of an exclusive mouse on the X11 screen, opened by the
    // first such acquisition on the device's thread; used while useRaw_.
    std::unique_ptr<RawMotion> raw_;
    bool rawTried_ = false;
    bool useRaw_ = false;
};

}  // namespace win
