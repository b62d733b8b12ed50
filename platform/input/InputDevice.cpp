/*
 * Implements the keyboard and mouse devices, fed by hook calls on one side and read by the program
 * on the other. Each input event updates an immediate state and also appends a record to the ring;
 * GetDeviceState and GetDeviceData read these separately, so using one does not consume the other.
 * A cooperative window must be set before Acquire, and settings are refused while acquired. An
 * exclusive mouse takes its movement from raw motion if that opens, otherwise from pointer
 * positions, with the pointer warped back to the centre. Methods ending in Locked expect lock_ to
 * be held.
 */
#include "platform/input/InputDevice.h"

#include "platform/input/InputHooks.h"
#include "platform/win/Threads.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <cstring>

namespace win {

// The creating thread is remembered because focus, pointer position and raw motion are handled
// there. Attaching comes last, once the members are initialised.
InputDevice::InputDevice(Kind kind) : kind_(kind), thread_(GetCurrentThreadId()) { attachDevice(this); }

InputDevice::~InputDevice() {
    detachDevice(this);
    // rawMoved takes lock_, so destroying the source while holding it could deadlock. Unacquiring
    // first also brings back a hidden cursor.
    std::unique_ptr<RawMotion> raw;
    {
        std::lock_guard<std::mutex> guard(lock_);
        unacquireLocked();
        raw = std::move(raw_);
    }
    // Closed outside the lock: its source may be handing motion over.
}

HRESULT InputDevice::SetBufferSize(DWORD records) {
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_)
        return DIERR_INVALIDPARAM;
    // The upper limit is 1,048,576 records.
    if (records == 0 || records > 1u << 20)
        return DIERR_INVALIDPARAM;
    ring_.resize(records);
    return DI_OK;
}

HRESULT InputDevice::SetDataFormat(const DIDATAFORMAT* format) {
    // Formats are compared by address, so a copy with equal contents is refused.
    if (format != (kind_ == Kind::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse2))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    return acquired_ ? DIERR_INVALIDPARAM : DI_OK;
}

HRESULT InputDevice::GetCapabilities(DIDEVCAPS* caps) {
    if (!caps)
        return E_POINTER;
    caps->dwFlags = 1;  // attached
    caps->dwDevType = kind_ == Kind::Keyboard ? 0x13 : 0x12;
    // The mouse's third axis is the wheel.
    caps->dwAxes = kind_ == Kind::Keyboard ? 0 : 3;
    caps->dwButtons = kind_ == Kind::Keyboard ? 256 : 8;
    caps->dwPOVs = 0;
    return DI_OK;
}

HRESULT InputDevice::GetObjectInfo(DIDEVICEOBJECTINSTANCE* object, DWORD offset, DWORD how) {
    if (!object)
        return E_POINTER;
    if (how != DIPH_BYOFFSET)
        return DIERR_INVALIDPARAM;
    // The keyboard's keys sit at their scan codes; the mouse's three axes,
    // then its eight buttons.
    DWORD type = 0;
    // For the mouse, offset 4 is the Y axis, 6 is nothing and 12 to 19 are the buttons.
    if (kind_ == Kind::Keyboard && offset < 256)
        type = DIDFT_PSHBUTTON;
    else if (kind_ == Kind::Mouse && offset <= DIMOFS_Z && offset % 4 == 0)
        type = DIDFT_RELAXIS;
    else if (kind_ == Kind::Mouse && offset >= DIMOFS_BUTTON0 && offset < DIMOFS_BUTTON0 + 8)
        type = DIDFT_PSHBUTTON;
    else
        return DIERR_NOTFOUND;
    return describeObject(object, offset, type);
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    if (!validCooperativeFlags(flags) || !IsWindow(window) || GetParent(window))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    if (acquired_)
        return DIERR_INVALIDPARAM;
    cooperative_ = window;
    flags_ = flags;
    // Called from another thread, this leaves focused_ as it was until the next focusMoved or an
    // Acquire on the creating thread.
    if (GetCurrentThreadId() == thread_)
        focused_ = ownsFocus(GetFocus());
    return DI_OK;
}

// True for the cooperative window and its descendants at any depth; false when either window is
// null. The caller holds lock_.
bool InputDevice::ownsFocus(HWND focus) const {
    return cooperative_ && focus && (focus == cooperative_ || IsChild(cooperative_, focus));
}

bool InputDevice::holdsExclusively() const {
    std::lock_guard<std::mutex> guard(lock_);
    return acquired_ && (flags_ & DISCL_EXCLUSIVE);
}

void InputDevice::focusMoved(HWND focus) {
    std::lock_guard<std::mutex> guard(lock_);
    focused_ = ownsFocus(focus);
    if (acquired_ && (flags_ & DISCL_FOREGROUND) && !focused_) {
        unacquireLocked();
        // This flag makes later reads answer DIERR_INPUTLOST instead of DIERR_NOTACQUIRED. Getting
        // the focus back does not reacquire the device; the program has to call Acquire, which
        // clears the flag.
        lost_ = true;
    }
}

HRESULT InputDevice::Acquire() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!cooperative_)
        return DIERR_INVALIDPARAM;
    // A repeated Acquire leaves the state and the ring untouched.
    if (acquired_)
        return S_FALSE;
    // The focus is read on the thread that made the device; the hooks keep
    // focused_ up to date for the others.
    if (GetCurrentThreadId() == thread_)
        focused_ = ownsFocus(GetFocus());
    if ((flags_ & DISCL_FOREGROUND) && !focused_)
        return DIERR_OTHERAPPHASPRIO;
    // Each acquisition starts empty: old records are dropped, and a key already held reads as
    // released until its next event.
    acquired_ = true;
    lost_ = false;
    ring_.clear();
    std::memset(keys_, 0, sizeof keys_);
    mouse_ = DIMOUSESTATE2{};
    // Movement counts from where the pointer is now (known on the thread
    // that made the device; elsewhere from the next move).
    hasPointer_ = GetCurrentThreadId() == thread_ && GetCursorPos(&last_);
    if (kind_ == Kind::Mouse && (flags_ & DISCL_EXCLUSIVE)) {
        // ShowCursor keeps a count, so cursorHidden_ makes sure that each hide is matched by
        // exactly one show.
        ShowCursor(FALSE);
        cursorHidden_ = true;
        // Raw motion needs the X11 screen and is opened on the thread whose
        // main context reads it.
        if (!rawTried_ && GetCurrentThreadId() == thread_ && x11SurfaceWindow(cooperative_) != 0) {
            // Opening is tried once in the device's life. raw_ then outlives Unacquire and is used
            // again by the next exclusive Acquire, with useRaw_ deciding whether its motion
            // counts.
            rawTried_ = true;
            raw_ = RawMotion::open([this](int dx, int dy) { rawMoved(dx, dy); });
        }
        useRaw_ = raw_ != nullptr;
    }
    return DI_OK;
}

bool InputDevice::usesRawMotion() const {
    std::lock_guard<std::mutex> guard(lock_);
    return acquired_ && useRaw_;
}

void InputDevice::rawMoved(int dx, int dy) {
    std::lock_guard<std::mutex> guard(lock_);
    // Motion while the mouse is not held exclusively is nobody's.
    if (!acquired_ || !useRaw_)
        return;
    // The callback brings no time, so the records carry the tick count at arrival.
    moveLocked(dx, dy, GetTickCount());
}

// Adds to the immediate state and records each axis that moved. A move of (5, -3) makes two
// records with the same time, X with 5 and Y with 0xFFFFFFFD, which is -3 read as signed.
void InputDevice::moveLocked(int dx, int dy, DWORD time) {
    if (dx) {
        mouse_.lX += dx;
        recordLocked(DIMOFS_X, static_cast<DWORD>(dx), time);
    }
    if (dy) {
        mouse_.lY += dy;
        recordLocked(DIMOFS_Y, static_cast<DWORD>(dy), time);
    }
}

// Does nothing when already unacquired. It leaves lost_ and the ring alone, so focusMoved can mark
// the loss afterwards.
void InputDevice::unacquireLocked() {
    if (!acquired_)
        return;
    acquired_ = false;
    useRaw_ = false;
    // A warp still awaited must not swallow a real move in the next acquisition.
    warpPending_ = false;
    if (cursorHidden_) {
        ShowCursor(TRUE);
        cursorHidden_ = false;
    }
}

HRESULT InputDevice::Unacquire() {
    std::lock_guard<std::mutex> guard(lock_);
    // After a loss of focus this returns S_FALSE and keeps lost_, so reads go on answering
    // DIERR_INPUTLOST.
    if (!acquired_)
        return S_FALSE;
    unacquireLocked();
    return DI_OK;
}

HRESULT InputDevice::GetDeviceState(DWORD size, void* data) {
    if (!data)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_)
        return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    if (kind_ == Kind::Keyboard) {
        if (size != sizeof keys_)
            return DIERR_INVALIDPARAM;
        std::memcpy(data, keys_, sizeof keys_);
    } else {
        if (size != sizeof(DIMOUSESTATE2))
            return DIERR_INVALIDPARAM;
        std::memcpy(data, &mouse_, sizeof mouse_);
        // Only the axes start over; buttons keep their state. Moves of 5 and 3 read as 8, and the
        // next read gives 0.
        mouse_.lX = mouse_.lY = mouse_.lZ = 0;
    }
    return DI_OK;
}

HRESULT InputDevice::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) {
    if (!count)
        return E_POINTER;
    if (recordSize != sizeof(DIDEVICEOBJECTDATA) || (!data && *count && !(flags & DIGDD_PEEK)))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_) {
        *count = 0;
        return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    }
    *count = static_cast<DWORD>(ring_.read(data, *count, (flags & DIGDD_PEEK) != 0));
    // The records have been handed over by now, so *count is valid with DI_BUFFEROVERFLOW too.
    return ring_.takeOverflow() ? DI_BUFFEROVERFLOW : DI_OK;
}

void InputDevice::recordLocked(DWORD ofs, DWORD data, DWORD time) {
    DIDEVICEOBJECTDATA r;
    r.dwOfs = ofs;
    r.dwData = data;
    r.dwTimeStamp = time;
    ring_.push(r);
}

void InputDevice::keyEvent(DWORD dik, bool down, DWORD time) {
    std::lock_guard<std::mutex> guard(lock_);
    // The code indexes the 256-byte key array, so anything above 0xFF is dropped.
    if (!acquired_ || dik > 0xFF)
        return;
    keys_[dik] = down ? 0x80 : 0;
    recordLocked(dik, down ? 0x80 : 0, time);
}

void InputDevice::pointerAt(POINT screen, DWORD time) {
    // Raw motion that came before this move is recorded first (raw_ is
    // only set on this thread).
    if (raw_)
        raw_->drain();
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_)
        return;
    if (warpPending_ && screen.x == warpTarget_.x && screen.y == warpTarget_.y) {
        // Our own warp back to the centre: no movement.
        warpPending_ = false;
        last_ = screen;
        hasPointer_ = true;
        return;
    }
    // With raw motion in use the movement arrives through rawMoved, and adding it here would count
    // it twice. Otherwise, from (400, 300) to (412, 297) gives 12 and -3.
    if (hasPointer_ && !useRaw_)
        moveLocked(screen.x - last_.x, screen.y - last_.y, time);
    last_ = screen;
    hasPointer_ = true;
    if (!(flags_ & DISCL_EXCLUSIVE))
        return;
    // Keep the pointer at the window's centre so that movement never stops
    // at the screen's edge.
    RECT r;
    // Without a rectangle there is no centre, so the pointer stays where it is.
    if (!GetWindowRect(cooperative_, &r))
        return;
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // A warp to the same spot may cause no move, and warpPending_ would then swallow a later real
    // one.
    if (screen.x == centre.x && screen.y == centre.y)
        return;
    // Set before the warp, so that the move it causes is recognised and last_ restarts from the
    // centre.
    warpPending_ = true;
    warpTarget_ = centre;
    SetCursorPos(centre.x, centre.y);
}

void InputDevice::buttonEvent(int button, bool down, DWORD time) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_ || button < 0 || button > 7)
        return;
    mouse_.rgbButtons[button] = down ? 0x80 : 0;
    // Buttons 0 to 7 map to offsets 12 to 19, so button 1 is recorded at 13.
    recordLocked(DIMOFS_BUTTON0 + static_cast<DWORD>(button), down ? 0x80 : 0, time);
}

void InputDevice::wheelEvent(int delta, DWORD time) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!acquired_ || delta == 0)
        return;
    // Turns add up in the state but are recorded one by one: two of 120 read as 240 in lZ and as
    // two records in the ring.
    mouse_.lZ += delta;
    recordLocked(DIMOFS_Z, static_cast<DWORD>(delta), time);
}

}  // namespace win
