// Input: raw input into messages, focus, activation, capture, key state,
// the cursor, mouse tracking, the caret and accelerators.
#include "platform/window/Input.h"

#include "platform/window/Ime.h"
#include "platform/window/KeyLayout.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace win {

namespace {

// The accessibility event of a window taking the focus, for its client area.
constexpr DWORD kFocusEvent = 0x8005;
constexpr LONG kClientObject = -4;

// A range of 0 to 0 stands for no filter and lets any message through.
bool inRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

// Reads the held bits of the key table. Retrieval updates that table, not injection, so the flags
// match the point the program has reached in its input.
WPARAM mouseKeyFlags() {
    const BYTE* k = sys().keyState;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

// Bit 0x80 is "held" and bit 0x01 is the toggle, which flips only when the key goes from up to
// down, so auto-repeat leaves it alone. From 0x00 a press gives 0x81, a repeat keeps 0x81, the
// release gives 0x01 and the next press 0x80. Callers hold inputLock.
void setKey(int vk, bool down) {
    BYTE& k = sys().keyState[vk & 0xFF];
    if (down && !(k & 0x80))
        k ^= 0x01;
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// These three arrays share one index, RawInput's button number: 0 left, 1 right, 2 middle. Keep
// them in the same order.
const int kButtonVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
const UINT kDownMessage[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUpMessage[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
// Client and non-client mouse messages are numbered in the same order, so subtracting this
// distance turns WM_LBUTTONDOWN into WM_NCLBUTTONDOWN.
constexpr UINT kNonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;

// Posts WM_MOUSELEAVE at most once per request, since the flag is cleared with it. A pending hover
// request keeps the record alive; otherwise tracking ends here.
void postLeave(ThreadQueue& q) {
    if (q.track.hwnd && (q.track.flags & TME_LEAVE)) {
        PostMessage(q.track.hwnd, WM_MOUSELEAVE, 0, 0);
        q.track.flags &= ~TME_LEAVE;
    }
    if (!(q.track.flags & TME_HOVER))
        q.track = MouseTrack{};
}

RECT hoverRectAround(POINT p) { return RECT{p.x - 2, p.y - 2, p.x + 2, p.y + 2}; }

// A press that may pair with the next one into a double click.
struct ClickNote {
    // Set for button presses only; commitClick ignores a note without it.
    bool press = false;
    bool second = false;
    // The plain down message, taken before a double click changes it, so that the next press can
    // be compared with it.
    UINT base = 0;
    DWORD time = 0;  // on the device's clock when `timed`, else the tick count
    bool timed = false;
};

// Turns one mouse item into its message, without changing any state but
// what the hit-test's WM_NCHITTEST does.
bool mouseMessage(ThreadQueue& q, const RawInput& in, DWORD time, MSG* out, LRESULT* hitOut, ClickNote* click) {
    WindowSystem& s = sys();
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    if (in.kind == RawInput::Kind::Wheel && !lookup(q.capture)) {
        // The wheel scrolls the window under the pointer, as desktops do;
        // over no window of ours (or a disabled one) the focus takes it.
        target = hitTestScreen(in.point, &hit);
        if (!lookup(target) || hit == HTERROR || hit == HTNOWHERE) {
            target = lookup(q.focus) ? q.focus : (lookup(q.active) ? q.active : nullptr);
            hit = HTCLIENT;
        }
    } else if (lookup(q.capture)) {
        // The hit code stays HTCLIENT under capture, so the window gets client messages even while
        // the pointer is outside it.
        target = q.capture;
    } else {
        target = hitTestScreen(in.point, &hit);
    }
    Window* w = lookup(target);
    // With no taker the caller drops the item, after noting what it does to keys and tracking.
    if (!w || hit == HTERROR || hit == HTNOWHERE)
        return false;
    const int b = std::clamp(in.button, 0, 2);
    UINT message = WM_MOUSEMOVE;
    if (in.kind == RawInput::Kind::ButtonDown)
        message = kDownMessage[b];
    else if (in.kind == RawInput::Kind::ButtonUp)
        message = kUpMessage[b];
    else if (in.kind == RawInput::Kind::Wheel)
        message = WM_MOUSEWHEEL;
    const bool nonClient = hit != HTCLIENT;
    *click = ClickNote{};
    if (in.kind == RawInput::Kind::ButtonDown) {
        std::lock_guard<std::mutex> guard(s.inputLock);
        // Non-client presses can pair whatever the class says; in the client area the class must
        // ask for it with CS_DBLCLKS.
        const bool wantsDouble = nonClient || (w->cls && (w->cls->style & CS_DBLCLKS));
        click->press = true;
        click->base = message;
        // Device times and tick counts come from different clocks, so a press timed by one is not
        // paired with a press timed by the other.
        click->timed = in.timed;
        click->time = in.timed ? in.deviceTime : time;
        // With a double-click time of 500, presses at 1000 and 1400 pair when they are within 2
        // pixels on both axes, while a press at 1500 is too late. The unsigned difference survives
        // a wrap of the clock. The clickIsSecond test keeps a third quick press from making
        // another double click; it starts a new pair.
        click->second = wantsDouble && s.clickWindow == target && s.clickMessage == message && !s.clickIsSecond &&
                        s.clickTimed == click->timed && (click->time - s.clickTime) < s.doubleClickTime &&
                        std::abs(in.point.x - s.clickPoint.x) <= 2 && std::abs(in.point.y - s.clickPoint.y) <= 2;
        // The step from down to double click is the same for the three buttons, so the left
        // button's serves them all.
        if (click->second)
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    *out = MSG{};
    out->hwnd = target;
    out->time = time;
    out->pt = in.point;
    // The wheel message carries screen coordinates, with the key flags in the low word and the
    // wheel delta in the high word.
    if (message == WM_MOUSEWHEEL) {
        out->message = message;
        out->wParam = MAKEWPARAM(static_cast<int>(mouseKeyFlags()), in.wheelDelta);
        out->lParam = MAKELPARAM(in.point.x, in.point.y);
    } else if (nonClient) {
        // A non-client message has the hit code in wParam, where a client message has the key
        // flags, and its point stays in screen coordinates.
        out->message = message - kNonClientOffset;
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = MAKELPARAM(in.point.x, in.point.y);
    } else {
        // With the client origin at (100, 50), a screen point of (130, 70) becomes (30, 20) before
        // mirrorPoint is applied.
        POINT o = clientOriginOnScreen(w);
        const POINT client = mirrorPoint(w, POINT{in.point.x - o.x, in.point.y - o.y});
        out->message = message;
        out->wParam = mouseKeyFlags();
        out->lParam = MAKELPARAM(client.x, client.y);
    }
    *hitOut = hit;
    return true;
}

// A retrieved press starts a new pair, or completes one.
void commitClick(const ClickNote& click, HWND target, POINT point) {
    // Moves, releases and wheel turns leave the stored press alone, so they don't break up a
    // double click.
    if (!click.press)
        return;
    WindowSystem& s = sys();
    std::lock_guard<std::mutex> guard(s.inputLock);
    // Only the flag changes here; the old press stays recorded and the flag stops the next one
    // from pairing with it.
    if (click.second) {
        s.clickIsSecond = true;
        return;
    }
    s.clickWindow = target;
    s.clickMessage = click.base;
    s.clickTime = click.time;
    s.clickTimed = click.timed;
    s.clickPoint = point;
    s.clickIsSecond = false;
}

// Builds the message for a keyboard or composition item and changes no state, so a peek can repeat
// it. The target is the focus window, or the active window when nothing has the focus; without
// either it answers false.
bool keyMessage(ThreadQueue& q, const RawInput& in, DWORD time, MSG* out) {
    HWND target = lookup(q.focus) ? q.focus : (lookup(q.active) ? q.active : nullptr);
    if (!target)
        return false;
    *out = MSG{};
    out->hwnd = target;
    out->time = time;
    {
        std::lock_guard<std::mutex> guard(sys().inputLock);
        out->pt = sys().cursorPos;
    }
    if (in.kind == RawInput::Kind::Char) {
        out->message = WM_CHAR;
        out->wParam = in.character;
        // A typed character carries a repeat count of 1 and no scan code.
        out->lParam = 1;
        return true;
    }
    switch (in.kind) {
    case RawInput::Kind::CompositionStart: out->message = WM_IME_STARTCOMPOSITION; return true;
    case RawInput::Kind::CompositionEnd: out->message = WM_IME_ENDCOMPOSITION; return true;
    case RawInput::Kind::CompositionResult:
        out->message = WM_IME_COMPOSITION;
        // Only the first code point fits here; the whole text becomes readable once retrieveInput
        // has stored it for the window.
        out->wParam = in.text.empty() ? 0 : static_cast<WPARAM>(in.text[0]);
        out->lParam = static_cast<LPARAM>(GCS_RESULTSTR);
        return true;
    default: break;
    }
    const BYTE* k = sys().keyState;
    const bool down = in.kind == RawInput::Kind::KeyDown;
    // The table still holds the state before this item, because retrieveInput calls setKey later.
    // A key already held at a key-down is therefore an auto-repeat.
    const bool wasDown = (k[in.vk & 0xFF] & 0x80) != 0;
    // For the Alt key itself the table lags by one step: a press counts as Alt held though the
    // table doesn't show it yet, and on release the table still has it down.
    const bool alt = in.vk == VK_MENU ? (down || (k[VK_MENU] & 0x80)) : (k[VK_MENU] & 0x80) != 0;
    const bool ctrl = (k[VK_CONTROL] & 0x80) != 0;
    // Ctrl with Alt stays an ordinary key, so combinations typed that way don't turn into system
    // keys; F10 is a system key on its own.
    const bool system = (alt && !ctrl) || in.vk == VK_F10;
    bool extended = false;
    int scan = scanCodeOfKey(in.vk, &extended);
    // A scan code delivered with the input wins over the one looked up from the virtual key, and
    // brings its own extended flag.
    if (in.scanCode) {
        scan = in.scanCode;
        extended = in.extended;
    }
    // Bits 0 to 15 are the repeat count, 16 to 23 the scan code, 24 extended, 29 Alt, 30 held
    // before, 31 released. For scan code 0x1E a first press gives 0x001E0001, a repeat 0x401E0001
    // and the release 0xC01E0001.
    std::uint32_t l = 1u | (static_cast<std::uint32_t>(scan & 0xFF) << 16);
    if (extended)
        l |= 1u << 24;
    if (alt)
        l |= 1u << 29;
    if (!down || wasDown)
        l |= 1u << 30;
    if (!down)
        l |= 1u << 31;
    out->message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out->wParam = static_cast<WPARAM>(in.vk);
    // Going through a signed 32-bit value makes a release negative in a wider LPARAM too, as bit
    // 31 is extended.
    out->lParam = static_cast<LPARAM>(static_cast<std::int32_t>(l));
    return true;
}

bool isKey(RawInput::Kind k) { return k == RawInput::Kind::KeyDown || k == RawInput::Kind::KeyUp; }

bool isMouse(RawInput::Kind k) {
    return k == RawInput::Kind::MouseMove || k == RawInput::Kind::ButtonDown || k == RawInput::Kind::ButtonUp ||
           k == RawInput::Kind::Wheel;
}

void popFront(ThreadQueue& q) {
    // The queue was unlocked while the message was built, so it is checked for being empty again
    // before the pop.
    std::lock_guard<std::mutex> guard(q.lock);
    if (!q.input.empty())
        q.input.pop_front();
}

}  // namespace

// Stamps an item with the current tick count and queues it for the thread that takes input, or for
// the calling thread when no such queue is set. No message is made here; target, key state and
// clicks are settled in retrieveInput.
void injectInput(const RawInput& input) {
    WindowSystem& s = sys();
    std::shared_ptr<ThreadQueue> q = s.inputQueue ? s.inputQueue : currentQueueShared();
    const DWORD time = tickNow();
    RawInput in = input;
    // Pointer positions are 16-bit screen coordinates, as messages carry them.
    in.point.x = std::clamp<LONG>(in.point.x, -32768, 32767);
    in.point.y = std::clamp<LONG>(in.point.y, -32768, 32767);
    if (isMouse(in.kind) && in.kind != RawInput::Kind::Wheel) {
        std::lock_guard<std::mutex> guard(s.inputLock);
        if (s.cursorClipped) {
            // The right and bottom edges are exclusive: a clip from 0 to 800 lets x reach 799.
            in.point.x = std::clamp(in.point.x, s.cursorClip.left, s.cursorClip.right - 1);
            in.point.y = std::clamp(in.point.y, s.cursorClip.top, s.cursorClip.bottom - 1);
        }
        // The cursor position moves at injection, so GetCursorPos can be ahead of the messages the
        // program has retrieved.
        s.cursorPos = in.point;
    }
    {
        // The inputLock is released by now; the two locks are not held together here.
        std::lock_guard<std::mutex> guard(q->lock);
        q->input.emplace_back(in, time);
    }
    q->wake();
}

// Looks at the front item, builds its message and then does one of three things: drops an item
// nobody takes and goes on, leaves it queued when it fails the filter or is only peeked at, or
// removes it. Key state, click pairing, hooks, activation and cursor messages belong to the last
// case, so peeking doesn't run them twice. False means there is nothing to hand out now.
bool retrieveInput(ThreadQueue& q, MSG* msg, Window* filter, UINT min, UINT max, bool remove) {
    WindowSystem& s = sys();
    for (;;) {
        std::pair<RawInput, DWORD> item;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.input.empty())
                return false;
            // The item is copied so that the lock can be released: the hit test sends
            // WM_NCHITTEST, and window code must not run under it.
            item = q.input.front();
        }
        const RawInput& in = item.first;
        MSG m;
        LRESULT hit = HTCLIENT;
        const bool mouse = isMouse(in.kind);
        ClickNote click;
        const bool made =
            mouse ? mouseMessage(q, in, item.second, &m, &hit, &click) : keyMessage(q, in, item.second, &m);
        if (!made) {
            // Nobody takes it: the pointer left our windows, or no window has
            // the keyboard.
            if (mouse && in.kind == RawInput::Kind::MouseMove)
                postLeave(q);
            // Keys and buttons nobody receives still update the table; otherwise a key released
            // while no window had the keyboard would go on looking held.
            if (isKey(in.kind)) {
                std::lock_guard<std::mutex> guard(s.inputLock);
                setKey(in.vk, in.kind == RawInput::Kind::KeyDown);
            } else if (mouse && in.kind != RawInput::Kind::MouseMove && in.kind != RawInput::Kind::Wheel) {
                std::lock_guard<std::mutex> guard(s.inputLock);
                setKey(kButtonVk[std::clamp(in.button, 0, 2)], in.kind == RawInput::Kind::ButtonDown);
            }
            popFront(q);
            continue;
        }
        // The item stays at the front and later ones are not searched, so a filtered call can't
        // take input out of order.
        if (!inRange(m.message, min, max) || (filter && !isDescendant(filter, lookup(m.hwnd))))
            return false;
        if (!remove) {
            *msg = m;
            return true;
        }
        // Removed before any hook or message runs, since that code may retrieve input itself and
        // would meet the same item again.
        popFront(q);
        if (mouse) {
            commitClick(click, m.hwnd, in.point);
            if (in.kind == RawInput::Kind::ButtonDown || in.kind == RawInput::Kind::ButtonUp) {
                // The button's own state shows in its message's key flags.
                std::lock_guard<std::mutex> guard(s.inputLock);
                setKey(kButtonVk[std::clamp(in.button, 0, 2)], in.kind == RawInput::Kind::ButtonDown);
                // A non-client message is left out by the first test because its wParam is the hit
                // code. For a left press in the client area the rebuilt flags now contain
                // MK_LBUTTON.
                if (m.message >= WM_MOUSEFIRST && m.message != WM_MOUSEWHEEL)
                    m.wParam = mouseKeyFlags();
            }
            MOUSEHOOKSTRUCT mhs;
            mhs.pt = in.point;
            mhs.hwnd = m.hwnd;
            mhs.wHitTestCode = static_cast<UINT>(hit);
            // A nonzero answer swallows the message and the loop turns to the next item; the key
            // state and click pair already recorded stay.
            if (callHooks(q, WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mhs)))
                continue;
            // While a window has the capture, a press asks for no activation.
            if (in.kind == RawInput::Kind::ButtonDown && !lookup(q.capture)) {
                Window* w = lookup(m.hwnd);
                Window* top = w ? topLevelOf(w) : nullptr;
                // Every press on a window other than the active one asks it
                // (and through the default answer its parents): a click in a
                // child of the active window may activate an MDI child or a
                // view, though the top-level stays as it is.
                if (top && m.hwnd != q.active && !(top->exStyle & WS_EX_NOACTIVATE) && !(top->style & WS_CHILD)) {
                    // The handle is kept because the handler of WM_MOUSEACTIVATE may destroy the
                    // window, which would leave the pointer dangling.
                    const HWND topHandle = top->handle;
                    const bool topActive = topHandle == q.active;
                    const LRESULT answer = sendTo(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topHandle),
                                                  MAKELPARAM(static_cast<int>(hit), static_cast<int>(m.message)));
                    // The window is raised without activation first, then looked up again, as the
                    // move can run window code that destroys it.
                    if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && !topActive && lookup(topHandle)) {
                        SetWindowPos(topHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                        if (Window* t = lookup(topHandle))
                            activateWindow(t, WA_CLICKACTIVE);
                    }
                    // The two "eat" answers drop the press itself; the activation above has taken
                    // place by then if it was due.
                    if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                        continue;
                }
            }
            // The code called above may have destroyed the target, and then the message has
            // nowhere to go.
            if (!lookup(m.hwnd))
                continue;
            if (!lookup(q.capture) && m.message != WM_MOUSEWHEEL)
                sendTo(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                       MAKELPARAM(static_cast<int>(hit), static_cast<int>(m.message)));
            // Reaching another window or the non-client area counts as leaving the tracked client
            // area.
            if (q.track.hwnd && (q.track.hwnd != m.hwnd || hit != HTCLIENT))
                postLeave(q);
            // A move out of the small rectangle restarts the hover wait, counted from when the
            // move was queued and not from now.
            if (q.track.hwnd && (q.track.flags & TME_HOVER) && !ptInRect(q.track.hoverRect, in.point)) {
                q.track.hoverRect = hoverRectAround(in.point);
                q.track.hoverStart = item.second;
            }
            if (!lookup(m.hwnd))
                continue;
        } else if (in.kind == RawInput::Kind::CompositionResult) {
            // Stored before the message is handed out, so that its handler reads this
            // composition's text with ImmGetCompositionString.
            setCompositionResult(m.hwnd, in.text);
        } else if (isKey(in.kind)) {
            {
                std::lock_guard<std::mutex> guard(s.inputLock);
                setKey(in.vk, in.kind == RawInput::Kind::KeyDown);
            }
            // Becomes true on a first press of Alt (bit 30 clear), survives its auto-repeat and is
            // cleared by a press of any other key. Releases don't touch it.
            if (in.kind == RawInput::Kind::KeyDown)
                q.altAlone = in.vk == VK_MENU && (q.altAlone || !(static_cast<std::uint32_t>(m.lParam) & (1u << 30)));
            // The hook runs after the key table is updated, so GetKeyState inside it already
            // counts this key.
            if (callHooks(q, WH_KEYBOARD, HC_ACTION, static_cast<WPARAM>(in.vk), m.lParam))
                continue;
            if (!lookup(m.hwnd))
                continue;
        }
        *msg = m;
        return true;
    }
}

// Removes the window from its thread's focus, activation, capture and tracking, and from the
// shared click pair. It sends no messages, unlike dropFocusFrom, which hands activation and focus
// on.
void forgetWindowInput(Window* w) {
    ThreadQueue& q = *w->queue;
    const HWND h = w->handle;
    if (q.focus == h)
        q.focus = nullptr;
    if (q.active == h)
        q.active = nullptr;
    if (q.capture == h) {
        q.capture = nullptr;
        // The pointer grab belongs to the capture, so it must end with it or the pointer would
        // stay grabbed for a window that went.
        if (sys().backend)
            sys().backend.load()->grabPointer(false);
    }
    if (q.track.hwnd == h)
        q.track = MouseTrack{};
    std::lock_guard<std::mutex> guard(sys().inputLock);
    if (sys().clickWindow == h)
        sys().clickWindow = nullptr;
}

// Changes the thread's active window, null meaning none. The hook may refuse first; then the old
// window is told, q.active changes, and the new window is told. Any of these sends can destroy
// either window, hence the lookup before each next one.
void activateWindow(Window* top, WORD how) {
    ThreadQueue& q = top ? *top->queue : currentQueue();
    const HWND newHandle = top ? top->handle : nullptr;
    const HWND oldHandle = lookup(q.active) ? q.active : nullptr;
    if (newHandle == oldHandle)
        return;
    // Only a real activation asks the hook; going to no active window can't be refused by it.
    if (newHandle) {
        CBTACTIVATESTRUCT cbt;
        cbt.fMouse = how == WA_CLICKACTIVE ? TRUE : FALSE;
        cbt.hWndActive = oldHandle;
        if (callHooks(q, WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(newHandle), reinterpret_cast<LPARAM>(&cbt)))
            return;
    }
    if (oldHandle) {
        // Kept from when disabling the top-level (a modal dialog's owner)
        // took the focus away, when none of its windows has it now.
        Window* old = lookup(oldHandle);
        // Remembers which of its windows had the focus before the messages below can move it.
        if (Window* f = lookup(q.focus); f && isDescendant(old, f))
            old->focusBeforeDeactivation = q.focus;
        sendTo(oldHandle, WM_NCACTIVATE, FALSE, 0);
        if (lookup(oldHandle))
            sendTo(oldHandle, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(newHandle));
        // WM_ACTIVATEAPP is sent when the thread goes to or comes from having no active window,
        // not when activation passes between two of its windows.
        if (!newHandle && lookup(oldHandle))
            sendTo(oldHandle, WM_ACTIVATEAPP, FALSE, 0);
    }
    // Until this point GetActiveWindow still answers the old window, also inside its deactivation
    // messages.
    q.active = newHandle;
    if (newHandle && lookup(newHandle)) {
        if (!oldHandle)
            sendTo(newHandle, WM_ACTIVATEAPP, TRUE, 0);
        if (lookup(newHandle))
            sendTo(newHandle, WM_NCACTIVATE, TRUE, 0);
        if (lookup(newHandle))
            sendTo(newHandle, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(oldHandle));
    }
    // The focus never stays in a window whose top-level is not active.
    if (Window* f = lookup(q.focus); f && (!lookup(q.active) || topLevelOf(f)->handle != q.active)) {
        // Reached when the activation messages left the focus where it was. It is cleared before
        // the send, so GetFocus answers null in the handler.
        const HWND old = q.focus;
        q.focus = nullptr;
        sendTo(old, WM_KILLFOCUS, 0, 0);
    }
}

// Moves activation off a top-level window first, then any focus still inside the window. Both
// steps run window code, so w is looked up again between them.
void dropFocusFrom(Window* w) {
    ThreadQueue& q = *w->queue;
    const HWND h = w->handle;
    if (isTopLevel(w) && q.active == h) {
        // Another top-level of the thread becomes active (its activation
        // takes the focus): the owner first, else the highest visible one.
        Window* next = lookup(w->owner);
        // An owner that is hidden or being destroyed can't take over, so the search through the
        // desktop's children starts instead.
        if (!next || !reallyVisible(next) || next->destroying) {
            next = nullptr;
            for (Window* t : desktopWindow()->children)
                if (t != w && t->queue.get() == &q && reallyVisible(t) && !t->destroying &&
                    !(t->exStyle & WS_EX_NOACTIVATE)) {
                    next = t;
                    break;
                }
        }
        activateWindow(next, WA_ACTIVE);
        // Activating the other window may have destroyed this one, and then no focus is left to
        // move.
        if (!(w = lookup(h)))
            return;
    }
    // A child hands the focus to its visible parent; a top-level, or a child whose parent is
    // hidden or going, leaves it with no window.
    if (Window* f = lookup(q.focus); f && isDescendant(w, f)) {
        Window* p = isTopLevel(w) ? nullptr : w->parent;
        if (p && reallyVisible(p) && !p->destroying)
            SetFocus(p->handle);
        else
            SetFocus(nullptr);
    }
}

// Answers the window that had the focus before. Null means either that none had it or that the
// request was refused: an unknown window, the desktop, another thread's window, a disabled one or
// a hook's veto.
HWND SetFocus(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    const HWND old = lookup(q.focus) ? q.focus : nullptr;
    if (!hwnd) {
        if (old) {
            q.focus = nullptr;
            sendTo(old, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop || w->queue.get() != &q)
        return nullptr;
    // A disabled parent blocks its children too, so the whole chain up to the desktop is checked.
    for (Window* a = w; a && !a->isDesktop; a = a->parent)
        if (a->style & WS_DISABLED)
            return nullptr;
    if (hwnd == old)
        return old;
    // The hook can refuse, or destroy the window while answering; w is therefore read again before
    // its use below.
    if (callHooks(q, WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)) ||
        !(w = lookup(hwnd)))
        return nullptr;
    Window* top = topLevelOf(w);
    // The top-level must be active before the focus enters it. A WM_ACTIVATE handler may already
    // have focused this very window, and then WM_SETFOCUS must not be sent a second time.
    if (top->handle != q.active) {
        activateWindow(top, WA_ACTIVE);
        if (!lookup(hwnd) || q.focus == hwnd)
            return old;
    }
    // The focus moves first: during WM_KILLFOCUS GetFocus answers the new
    // window, so a window that destroys itself there (an in-place editor
    // ending its edit) leaves the focus alone.
    const HWND current = lookup(q.focus) ? q.focus : nullptr;
    q.focus = hwnd;
    if (current)
        sendTo(current, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (q.focus != hwnd || !lookup(hwnd))
        return old;  // a WM_KILLFOCUS handler moved it on
    sendTo(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(current), 0);
    // The event is raised only if the WM_SETFOCUS handler kept the focus here, so listeners aren't
    // told of a focus that moved on.
    if (q.focus == hwnd)
        raiseSystemWinEvent(kFocusEvent, hwnd, kClientObject, 0);
    return old;
}

HWND GetFocus() {
    ThreadQueue& q = currentQueue();
    return lookup(q.focus) ? q.focus : nullptr;
}

// Sets the flag on the calling thread's queue; keyReachesAsTyped answers false while it is set.
void setMenuTakesKeys(bool takes) { currentQueue().menuTakesKeys = takes; }

// Tells whether a key typed now would end up in this window: it must have the focus, no menu may
// be taking keys, and nothing waiting in the input queue may redirect it.
bool keyReachesAsTyped(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w)
        return false;
    ThreadQueue& q = *w->queue;
    if (q.focus != hwnd || q.menuTakesKeys)
        return false;
    // Input goes to the thread that installed the back end; a key or a
    // button press still waiting there came before this key and may send
    // it elsewhere (a menu it opens, a window it clicks). Releases and
    // moves change nothing a later key does.
    WindowSystem& s = sys();
    ThreadQueue& input = s.inputQueue ? *s.inputQueue : q;
    std::lock_guard<std::mutex> guard(input.lock);
    // Waiting characters and composition items fall under the refusal as well, not just presses.
    for (const auto& item : input.input) {
        const RawInput::Kind kind = item.first.kind;
        if (kind != RawInput::Kind::KeyUp && kind != RawInput::Kind::ButtonUp && kind != RawInput::Kind::MouseMove &&
            kind != RawInput::Kind::Wheel)
            return false;
    }
    return true;
}

// A child stands for its top-level window, and null leaves the thread with no active window. A
// window of another thread is refused with null.
HWND SetActiveWindow(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    const HWND old = lookup(q.active) ? q.active : nullptr;
    Window* w = hwnd ? lookup(hwnd) : nullptr;
    if (hwnd && (!w || w->queue.get() != &q))
        return nullptr;
    activateWindow(w ? topLevelOf(w) : nullptr, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    ThreadQueue& q = currentQueue();
    return lookup(q.active) ? q.active : nullptr;
}

// The foreground window is the active window of the thread that receives input, which may not be
// the caller's.
HWND GetForegroundWindow() {
    WindowSystem& s = sys();
    ThreadQueue* q = s.inputQueue ? s.inputQueue.get() : &currentQueue();
    return lookup(q->active) ? q->active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    const HWND top = topLevelOf(w)->handle;
    // Raised without activation here, so that activation happens once, through SetActiveWindow.
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(top);
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    const HWND old = lookup(q.capture) ? q.capture : nullptr;
    Window* w = lookup(hwnd);
    if (!w || w->queue.get() != &q)
        return nullptr;
    q.capture = hwnd;
    // The pointer is grabbed only when capture begins; passing it from one window to another keeps
    // the existing grab.
    if (!old && sys().backend)
        sys().backend.load()->grabPointer(true);
    // Sent after q.capture has changed, so GetCapture in the handler names the new window.
    // Capturing again for the same window sends nothing.
    if (old && old != hwnd)
        sendTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    ThreadQueue& q = currentQueue();
    const HWND old = lookup(q.capture) ? q.capture : nullptr;
    // Cleared before WM_CAPTURECHANGED is sent, so a handler that calls ReleaseCapture again finds
    // no capture and the message doesn't repeat.
    q.capture = nullptr;
    if (old && sys().backend)
        sys().backend.load()->grabPointer(false);
    if (old)
        sendTo(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    ThreadQueue& q = currentQueue();
    return lookup(q.capture) ? q.capture : nullptr;
}

std::int16_t GetKeyState(int vk) {
    std::lock_guard<std::mutex> guard(sys().inputLock);
    const BYTE k = sys().keyState[vk & 0xFF];
    // A held key gives a negative result, which is what TranslateAccelerator tests: 0x81 becomes
    // 0xFF81, and 0x01, toggled but up, becomes 1.
    return static_cast<std::int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

// Reads the same table as GetKeyState, so it follows retrieved input too; it just leaves out the
// toggle bit.
std::int16_t GetAsyncKeyState(int vk) {
    std::lock_guard<std::mutex> guard(sys().inputLock);
    return (sys().keyState[vk & 0xFF] & 0x80) ? static_cast<std::int16_t>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> guard(sys().inputLock);
    *point = sys().cursorPos;
    return TRUE;
}

// Moves the real pointer when there is a back end, then injects a move so that windows get their
// mouse messages as if the user had moved it. The clip rectangle applies to the injected point.
BOOL SetCursorPos(int x, int y) {
    RawInput in;
    in.kind = RawInput::Kind::MouseMove;
    in.point = POINT{x, y};
    if (Backend* b = sys().backend)
        b->warpPointer(in.point);
    injectInput(in);
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    WindowSystem& s = sys();
    std::lock_guard<std::mutex> guard(s.inputLock);
    // An empty rectangle lifts the limit. It also must not be stored: injectInput clamps between
    // left and right - 1, which needs left to be the smaller.
    if (!rect || isRectEmpty(*rect)) {
        s.cursorClipped = false;
        return TRUE;
    }
    s.cursorClipped = true;
    // The cursor isn't moved here; the limit takes effect with the next injected mouse item.
    s.cursorClip = *rect;
    return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect)
        return FALSE;
    WindowSystem& s = sys();
    std::lock_guard<std::mutex> guard(s.inputLock);
    if (s.cursorClipped) {
        *rect = s.cursorClip;
    } else {
        // With no clip the answer is the whole screen, taken as 1280 by 1024 when there is no back
        // end.
        const SIZE screen = s.backend ? s.backend.load()->screenSize() : SIZE{1280, 1024};
        *rect = RECT{0, 0, screen.cx, screen.cy};
    }
    return TRUE;
}

// The flashed list holds this thread's windows whose caption shows the opposite of their real
// state. For an inactive window the first inverting call adds it, draws it active and answers
// FALSE; the second removes it, draws it inactive and answers TRUE. A call with invert off drops
// it from the list and draws the real state.
BOOL FlashWindow(HWND hwnd, BOOL invert) {
    Window* w = lookup(hwnd);
    if (!w)
        return FALSE;
    Window* top = topLevelOf(w);
    const bool active = top->handle == top->queue->active;
    static thread_local std::vector<HWND> flashed;
    auto it = std::find(flashed.begin(), flashed.end(), top->handle);
    const bool wasFlashed = it != flashed.end();
    const bool looked = active != wasFlashed;
    if (wasFlashed)
        flashed.erase(it);
    if (invert && !wasFlashed)
        flashed.push_back(top->handle);
    const bool looks = invert ? !looked : active;
    sendTo(top->handle, WM_NCACTIVATE, looks ? TRUE : FALSE, 0);
    return looked ? TRUE : FALSE;
}

BOOL MessageBeep(UINT) {
    if (Backend* b = sys().backend)
        b->ringBell();
    return TRUE;
}

UINT GetDoubleClickTime() { return sys().doubleClickTime; }

BOOL SetDoubleClickTime(UINT milliseconds) {
    // Zero restores 500 milliseconds.
    sys().doubleClickTime = milliseconds ? milliseconds : 500;
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE instance, HCURSOR name) {
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    // Only the predefined cursors exist, with ids 32512 to 32651 and no instance. The id itself
    // serves as the handle, so there is nothing to load or free.
    if (instance || id < 32512 || id > 32651)
        return nullptr;
    return name;
}

HCURSOR SetCursor(HCURSOR cursor) {
    WindowSystem& s = sys();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    // The back end hears only of changes, so answering each WM_SETCURSOR with the same cursor
    // costs nothing there.
    if (old != cursor && s.backend)
        s.backend.load()->setCursor(cursor);
    return old;
}

HCURSOR GetCursor() { return sys().cursor; }

int ShowCursor(BOOL show) {
    WindowSystem& s = sys();
    s.cursorShowCount += show ? 1 : -1;
    // The cursor shows while the count is zero or more. The calls nest: from 0, two hides reach -2
    // and it takes two shows to bring it back.
    if (s.backend)
        s.backend.load()->setCursor(s.cursorShowCount >= 0 ? s.cursor : nullptr);
    return s.cursorShowCount;
}

// Starts, extends or cancels tracking for one window of the calling thread. The requests end
// through postLeave and mouseHoverCheck, each of which clears its own flag.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track)
        return FALSE;
    ThreadQueue& q = currentQueue();
    if (track->dwFlags & TME_CANCEL) {
        // A cancel for a window that isn't tracked changes nothing and still answers TRUE; only
        // the flags named in the call are withdrawn.
        if (q.track.hwnd == track->hwndTrack) {
            q.track.flags &= ~(track->dwFlags & (TME_HOVER | TME_LEAVE));
            if (!(q.track.flags & TME_HOVER))
                q.track.hoverArmed = false;
            if (!q.track.flags)
                q.track = MouseTrack{};
        }
        return TRUE;
    }
    Window* w = lookup(track->hwndTrack);
    if (!w || w->queue.get() != &q)
        return FALSE;
    POINT cursor;
    GetCursorPos(&cursor);
    LRESULT hit = HTNOWHERE;
    // The capturing window counts as the one under the pointer, as it is the one that gets the
    // mouse messages.
    const HWND under = lookup(q.capture) ? q.capture : hitTestScreen(cursor, &hit);
    // The pointer is already elsewhere, so no later move would report it leaving; the message is
    // posted at once. A hover request is not armed in this case.
    if (under != track->hwndTrack) {
        if (track->dwFlags & TME_LEAVE)
            PostMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // Tracking holds one window per thread; a request for another replaces the old one without a
    // WM_MOUSELEAVE.
    if (q.track.hwnd != track->hwndTrack)
        q.track = MouseTrack{};
    q.track.hwnd = track->hwndTrack;
    // Flags add up, so asking for hover keeps an earlier leave request.
    q.track.flags |= track->dwFlags & (TME_HOVER | TME_LEAVE);
    if (track->dwFlags & TME_HOVER) {
        q.track.hoverTime = track->dwHoverTime == HOVER_DEFAULT || track->dwHoverTime == 0 ? 400 : track->dwHoverTime;
        q.track.hoverStart = tickNow();
        q.track.hoverRect = hoverRectAround(cursor);
        q.track.hoverArmed = true;
    }
    return TRUE;
}

// Posts WM_MOUSEHOVER once the pointer has rested long enough, then disarms: the program must ask
// again for another.
void mouseHoverCheck(ThreadQueue& q) {
    if (!q.track.hoverArmed)
        return;
    // The signed difference holds across a wrap of the tick count: at 0xFFFFFFF0 with a deadline
    // of 0x10 it is -32, so the time has not come.
    if (static_cast<std::int32_t>(tickNow() - (q.track.hoverStart + q.track.hoverTime)) < 0)
        return;
    q.track.hoverArmed = false;
    q.track.flags &= ~TME_HOVER;
    const HWND h = q.track.hwnd;
    // The handle was copied out above because this reset clears it; a leave request still pending
    // keeps the record.
    if (!q.track.flags)
        q.track = MouseTrack{};
    Window* w = lookup(h);
    if (!w)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    POINT o = clientOriginOnScreen(w);
    const POINT client = mirrorPoint(w, POINT{cursor.x - o.x, cursor.y - o.y});
    PostMessage(h, WM_MOUSEHOVER, mouseKeyFlags(), MAKELPARAM(client.x, client.y));
}

// The caret: drawn by inverting its rectangle where the window shows.
namespace {

// Flips the colour bits under the caret, so a second call at the same place restores the pixels.
// The drawn flag flips along with it, which is why callers test it first to erase or draw on
// purpose.
void invertCaret(ThreadQueue& q) {
    Window* w = lookup(q.caret.hwnd);
    if (!w)
        return;
    Window* top = topLevelOf(w);
    ensureSurface(top);
    const RECT c = clientRectInTop(w);
    const RECT caret = mirrorRect(
        w, RECT{q.caret.pos.x, q.caret.pos.y, q.caret.pos.x + q.caret.width, q.caret.pos.y + q.caret.height});
    // Moves the caret from client coordinates to those of the top-level's surface, then cuts it to
    // the part of the window that shows, so windows lying over it aren't inverted.
    BandRegion area(offsetRect(caret, c.left, c.top));
    area.intersect(visibleRegion(w, true, false));
    for (const RECT& r : area.rects())
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                top->surface->setPixel(x, y, top->surface->pixel(x, y) ^ 0x00FFFFFFu);
    q.caret.drawn = !q.caret.drawn;
    if (sys().backend && top->surfaceMade && !area.empty())
        sys().backend.load()->present(top->handle, *top->surface, area);
}

bool caretShows(ThreadQueue& q) { return lookup(q.caret.hwnd) && q.caret.hideCount == 0; }

}  // namespace

void caretBlinkCheck(ThreadQueue& q) {
    if (!caretShows(q) || static_cast<std::int32_t>(tickNow() - q.caret.nextBlink) < 0)
        return;
    // Each due check flips the caret, and the next one is counted from now, so a late check
    // doesn't cause a burst of catching up.
    invertCaret(q);
    q.caret.nextBlink = tickNow() + sys().caretBlinkTime;
}

// Gives the earlier of the hover and blink times, compared by signed difference so that a wrap
// doesn't matter. On false the deadline is left unwritten.
bool nextCaretOrHoverDeadline(ThreadQueue& q, DWORD* deadline) {
    bool any = false;
    if (q.track.hoverArmed) {
        *deadline = q.track.hoverStart + q.track.hoverTime;
        any = true;
    }
    if (caretShows(q) && (!any || static_cast<std::int32_t>(q.caret.nextBlink - *deadline) < 0)) {
        *deadline = q.caret.nextBlink;
        any = true;
    }
    return any;
}

// Drops the record without inverting, so no pixels are touched for the window.
void caretForget(Window* w) {
    ThreadQueue& q = *w->queue;
    if (q.caret.hwnd == w->handle)
        q.caret = Caret{};
}

BOOL CreateCaret(HWND hwnd, void*, int width, int height) {
    ThreadQueue& q = currentQueue();
    Window* w = lookup(hwnd);
    if (!w || w->queue.get() != &q)
        return FALSE;
    // A thread has one caret, so the old one is erased and dropped before the new one is recorded.
    // The bitmap argument is ignored.
    DestroyCaret();
    q.caret.hwnd = hwnd;
    q.caret.width = width > 0 ? width : 1;
    q.caret.height = height > 0 ? height : 1;
    // A new caret starts hidden; one ShowCaret makes it appear.
    q.caret.hideCount = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    ThreadQueue& q = currentQueue();
    if (!q.caret.hwnd)
        return FALSE;
    // Erased while the record still holds its window and position, which invertCaret needs.
    if (q.caret.drawn)
        invertCaret(q);
    q.caret = Caret{};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    // A null window means the caret's own window, whichever it is. A caret that already shows
    // answers FALSE, so the count can't go below zero.
    if (!q.caret.hwnd || (hwnd && hwnd != q.caret.hwnd) || q.caret.hideCount == 0)
        return FALSE;
    // Hides nest: after two calls of HideCaret only the second ShowCaret draws it again.
    if (--q.caret.hideCount == 0) {
        if (!q.caret.drawn)
            invertCaret(q);
        q.caret.nextBlink = tickNow() + sys().caretBlinkTime;
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    if (!q.caret.hwnd || (hwnd && hwnd != q.caret.hwnd))
        return FALSE;
    ++q.caret.hideCount;
    if (q.caret.drawn)
        invertCaret(q);
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    ThreadQueue& q = currentQueue();
    if (!q.caret.hwnd)
        return FALSE;
    const bool drawn = q.caret.drawn;
    // Erased at the old position and drawn at the new one; changing the position in between would
    // leave an inverted patch behind.
    if (drawn)
        invertCaret(q);
    q.caret.pos = POINT{x, y};
    if (drawn)
        invertCaret(q);
    // The blink interval starts over, so a caret that keeps moving doesn't blink off on the way.
    q.caret.nextBlink = tickNow() + sys().caretBlinkTime;
    return TRUE;
}

BOOL GetCaretPos(POINT* point) {
    ThreadQueue& q = currentQueue();
    if (!point || !q.caret.hwnd)
        return FALSE;
    *point = q.caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return sys().caretBlinkTime; }

BOOL SetCaretBlinkTime(UINT milliseconds) {
    if (milliseconds == 0)
        return FALSE;
    sys().caretBlinkTime = milliseconds;
    return TRUE;
}

namespace {

// Maps handle numbers to copies of the callers' entries. Numbers grow by 4, the first being 0x104,
// so a destroyed table's handle isn't soon given to another.
struct AcceleratorTables {
    std::mutex lock;
    std::map<std::uintptr_t, std::vector<ACCEL>> tables;
    std::uintptr_t next = 0x100;
};

AcceleratorTables& accelerators() {
    // Allocated and not deleted, so the tables stay usable by code that runs while static objects
    // are being destroyed.
    static AcceleratorTables* a = new AcceleratorTables;
    return *a;
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    // At most 16384 entries are taken; an empty or null list gives a null handle.
    if (!entries || count <= 0 || count > 0x4000)
        return nullptr;
    AcceleratorTables& a = accelerators();
    std::lock_guard<std::mutex> guard(a.lock);
    a.next += 4;
    a.tables[a.next] = std::vector<ACCEL>(entries, entries + count);
    return reinterpret_cast<HACCEL>(a.next);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    AcceleratorTables& a = accelerators();
    std::lock_guard<std::mutex> guard(a.lock);
    return a.tables.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
    AcceleratorTables& a = accelerators();
    std::lock_guard<std::mutex> guard(a.lock);
    auto it = a.tables.find(reinterpret_cast<std::uintptr_t>(table));
    if (it == a.tables.end())
        return 0;
    const int size = static_cast<int>(it->second.size());
    // A null buffer asks for the size, so a caller can allocate before copying; otherwise at most
    // count entries are copied.
    if (!entries)
        return size;
    const int n = std::clamp(count, 0, size);
    std::copy(it->second.begin(), it->second.begin() + n, entries);
    return n;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!msg || !lookup(hwnd))
        return 0;
    std::vector<ACCEL> entries;
    {
        AcceleratorTables& a = accelerators();
        std::lock_guard<std::mutex> guard(a.lock);
        auto it = a.tables.find(reinterpret_cast<std::uintptr_t>(table));
        if (it == a.tables.end())
            return 0;
        // Copied so that the lock is free during SendMessage below, whose handler may create or
        // destroy a table; the mutex can't be locked twice by one thread.
        entries = it->second;
    }
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    // The modifiers are those of the last retrieved input, so they belong to the message and not
    // to keys pressed since.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& e : entries) {
        bool match;
        // A virtual-key entry needs its modifiers to match exactly: one for S with FCONTROL
        // doesn't fire while Shift is down as well. A character entry compares only the character
        // and whether it came with Alt.
        if (e.fVirt & FVIRTKEY)
            match = keyDown && e.key == msg->wParam && ((e.fVirt & FSHIFT) != 0) == shift &&
                    ((e.fVirt & FCONTROL) != 0) == ctrl && ((e.fVirt & FALT) != 0) == alt;
        else
            match = character && e.key == msg->wParam && ((e.fVirt & FALT) != 0) == (msg->message == WM_SYSCHAR);
        if (match) {
            // The 1 in the high word marks the command as coming from an accelerator. The first
            // matching entry ends the search, so a later duplicate has no effect.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(e.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

namespace {

// Atomic because it may be set on one thread while another shows a box.
std::atomic<MessageBoxProvider> g_messageBoxProvider{nullptr};

}  // namespace

void setMessageBoxProvider(MessageBoxProvider provider) { g_messageBoxProvider = provider; }

// The low four bits of type pick the row of buttons and bits 8 to 11 the default among them. 0x104
// takes row 4 and index 1, giving IDNO; 0x204 points at an empty slot and falls back to the first
// button, IDYES. An unknown row counts as row 0.
int defaultMessageBoxAnswer(UINT type) {
    static const int kButtons[6][3] = {{IDOK, 0, 0},     {IDOK, IDCANCEL, 0}, {3, 4, 5}, {IDYES, IDNO, IDCANCEL},
                                       {IDYES, IDNO, 0}, {4, IDCANCEL, 0}};
    const UINT set = type & 0xF;
    const int* buttons = kButtons[set < 6 ? set : 0];
    int index = static_cast<int>((type >> 8) & 0xF);
    if (index > 2 || !buttons[index])
        index = 0;
    return buttons[index];
}

// Asks in a fixed order: a preset answer from the back end, then the installed provider, then the
// back end's own box. Without a back end it answers 0 and shows nothing.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    Backend* b = sys().backend;
    if (!b)
        return 0;
    int answer = 0;
    if (b->presetMessageBoxAnswer(owner, text ? text : "", caption ? caption : "", type, &answer))
        return answer;
    // Read once into a local, so the provider that was tested is the one called even if it is
    // replaced meanwhile.
    if (MessageBoxProvider drawn = g_messageBoxProvider) {
        // The program's log keeps what it asked, as the user saw it.
        std::fprintf(stderr, "message box \"%s\": %s\n", caption ? caption : "", text ? text : "");
        const int answer = drawn(owner, text ? text : "", caption ? caption : "", type);
        std::fprintf(stderr, "message box \"%s\" answered %d\n", caption ? caption : "", answer);
        return answer;
    }
    return b->messageBox(owner, text ? text : "", caption ? caption : "", type);
}

}  // namespace win
