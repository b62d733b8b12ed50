/*
 * Keeps a position within a range and steps it from three sources: mouse presses, a repeat timer
 * and a buddy window's arrow keys. The handler turns each source into a call of one stepping
 * function, which rereads the buddy's number, asks the parent, clamps or wraps, writes the buddy
 * and reports the scroll. All of them share one record per control; the buddy's side of the link
 * lives in two window props instead, so its replaced window procedure can find the control without
 * that record. A press holds the capture and the timer until a single release path drops both.
 */
#include "platform/comctl/updown/UpDown.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/updown/UpDownMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace win {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400;  // ms before a held button repeats
constexpr UINT kRepeat = 100;       // ms between repeats
constexpr std::size_t kMaxAccels = 64;
// Props on the buddy while it is ours: the control hears its arrow keys
// (UDS_ARROWKEYS) and its end.
constexpr const char* kOwnerProp = "UpDownOwner";
// The procedure the buddy had before buddyProc. It can outlast kOwnerProp: while a later subclass
// still calls buddyProc, the chain needs it.
constexpr const char* kProcProp = "UpDownBuddyProc";
// Sent by the buddy's keys: wParam +1 (Up) or -1 (Down), 0 at key up.
constexpr UINT kBuddyKey = WM_USER + 0x7f0;

// The record behind one up-down control.
struct UpDownControl {
    HWND hwnd = nullptr;
    HWND buddy = nullptr;
    // Either bound may be the larger, so code that compares against them takes the min and max
    // first.
    int lower = 100;
    int upper = 0;
    int pos = 0;
    int base = 10;
    std::vector<UDACCEL> accels{{0, 1}, {2, 5}, {5, 20}};
    int pressed = 0;  // +1 the up button, -1 the down button, 0 none
    // GetTickCount at the press; it means something only while pressed is not 0.
    DWORD pressedAt = 0;
    int busy = 0;
    bool dead = false;
};

DWORD upDownStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool horizontal(const UpDownControl& st) { return (upDownStyle(st.hwnd) & UDS_HORZ) != 0; }

int clampToRange(const UpDownControl& st, int v) {
    return std::clamp(v, std::min(st.lower, st.upper), std::max(st.lower, st.upper));
}

// The buddy's text as a number in the control's base; false when it is none.
bool readBuddy(const UpDownControl& st, int* out) {
    // Commas go first, so the grouped text formatPosition writes reads back: "1,234" gives 1234.
    std::string text = windowText(st.buddy);
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, st.base == 16 ? 16 : 10);
    // The whole text must be a number, so "12a" fails because end stops at the "a". The explicit
    // 32-bit bounds matter where long is 64 bits wide. On failure *out stays unset, so callers may
    // use it only after a true answer.
    if (errno != 0 || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Both directions of the buddy's text, reading and writing, pass through this test; without
// UDS_SETBUDDYINT the text is left to its owner.
bool buddyShowsNumber(const UpDownControl& st) {
    return st.buddy && IsWindow(st.buddy) && (upDownStyle(st.hwnd) & UDS_SETBUDDYINT);
}

// Takes a number the user typed into the buddy as the position.
void refreshFromBuddy(UpDownControl& st) {
    int v;
    // Unreadable or empty text leaves the last position standing, so a step then starts from
    // there.
    if (buddyShowsNumber(st) && readBuddy(st, &v))
        st.pos = clampToRange(st, v);
}

std::string formatPosition(const UpDownControl& st) {
    if (st.base == 16) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(st.pos));
        return buf;
    }
    // The sign is set aside before grouping, or -123 would come out as "-,123". Widening to long
    // long lets the lowest int be negated without overflow. Commas go in from the right: 1234567
    // becomes 1234,567 at i = 4, then 1,234,567 at i = 1.
    std::string digits = std::to_string(st.pos < 0 ? -static_cast<long long>(st.pos) : st.pos);
    if (!(upDownStyle(st.hwnd) & UDS_NOTHOUSANDS))
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<std::size_t>(i), ",");
    return st.pos < 0 ? "-" + digits : digits;
}

void showInBuddy(const UpDownControl& st) {
    if (buddyShowsNumber(st))
        SetWindowText(st.buddy, formatPosition(st).c_str());
}

// Only the low 16 bits of the position fit beside the code, so 70000 arrives as 4464; a parent
// with a wider range has to ask with UDM_GETPOS32.
void tellParent(const UpDownControl& st, WORD code) {
    if (HWND parent = GetParent(st.hwnd))
        SendMessage(parent, horizontal(st) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(st.pos)),
                    reinterpret_cast<LPARAM>(st.hwnd));
}

// Relies on the table being sorted by nSec, as setAccel leaves it: the last entry already reached
// wins. With the default table, 3.2 s held counts as 3 whole seconds, which passes the entries for
// 0 and 2 and gives 5. With no button held, or before the first entry is due, the entry for 0 or
// the plain 1 applies. The unsigned subtraction stays right when the tick count wraps.
int currentIncrement(const UpDownControl& st) {
    const DWORD heldSeconds = st.pressed ? (GetTickCount() - st.pressedAt) / 1000 : 0;
    int inc = 1;
    for (const UDACCEL& a : st.accels)
        if (a.nSec <= heldSeconds)
            inc = static_cast<int>(a.nInc);
    return inc;
}

// One step toward upper (`dir` +1) or lower (-1).
void step(UpDownControl& st, int dir, int inc) {
    refreshFromBuddy(st);
    // With a reversed range, moving toward upper means counting down: in the default 100..0, Up at
    // 5 proposes -1 and leads to 4.
    const int toward = st.upper >= st.lower ? 1 : -1;
    NMUPDOWN nm;
    nm.hdr.hwndFrom = st.hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(st.hwnd));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = st.pos;
    nm.iDelta = dir * toward * inc;
    HWND parent = GetParent(st.hwnd);
    if (parent && SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0)
        return;
    // The parent's code ran during the notification and may have ended this control, so the record
    // is not used further.
    if (st.dead)
        return;
    const int lo = std::min(st.lower, st.upper);
    const int hi = std::max(st.lower, st.upper);
    // Uses the iDelta the parent may have changed, and adds in 64 bits so that a large step cannot
    // overflow before the range check.
    const long long wanted = static_cast<long long>(st.pos) + nm.iDelta;
    int next;
    // Wrapping happens only from the end itself. In 0..100 with a step of 5, 98 stops at 100
    // first, and only the next step goes to 0.
    if (wanted > hi)
        next = (upDownStyle(st.hwnd) & UDS_WRAP) && st.pos == hi ? lo : hi;
    else if (wanted < lo)
        next = (upDownStyle(st.hwnd) & UDS_WRAP) && st.pos == lo ? hi : lo;
    else
        next = static_cast<int>(wanted);
    // At an end without wrapping nothing moves, so neither the buddy nor the parent hears of it.
    if (next == st.pos)
        return;
    st.pos = next;
    showInBuddy(st);
    tellParent(st, SB_THUMBPOSITION);
}

LRESULT buddyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetProp(hwnd, kProcProp));
    HWND owner = static_cast<HWND>(GetProp(hwnd, kOwnerProp));
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && (wParam == VK_UP || wParam == VK_DOWN) && owner &&
        IsWindow(owner) && (upDownStyle(owner) & UDS_ARROWKEYS)) {
        // The +1, -1 or 0 travels in wParam, and the handler casts it back to int. Returning 0
        // afterwards keeps the key from the buddy's own procedure, where an edit would move its
        // caret.
        SendMessage(owner, kBuddyKey, message == WM_KEYUP ? 0 : (wParam == VK_UP ? 1 : static_cast<WPARAM>(-1)), 0);
        return 0;
    }
    // Last message of the buddy's life: the old procedure goes back and the props come off, while
    // the local copy of `old` still lets the message be passed on below.
    if (message == WM_NCDESTROY && old) {
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemoveProp(hwnd, kProcProp);
        RemoveProp(hwnd, kOwnerProp);
        if (owner && IsWindow(owner))
            SendMessage(owner, kBuddyKey, 2, reinterpret_cast<LPARAM>(hwnd));  // forget the buddy
    }
    return old ? CallWindowProc(old, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

void unwatchBuddy(HWND buddy, HWND owner) {
    // The owner check keeps one control from unhooking a buddy that another control watches.
    if (!buddy || !IsWindow(buddy) || GetProp(buddy, kOwnerProp) != static_cast<HANDLE>(owner))
        return;
    auto old = reinterpret_cast<WNDPROC>(GetProp(buddy, kProcProp));
    RemoveProp(buddy, kOwnerProp);
    // Someone who subclassed the buddy after us still calls buddyProc,
    // which then passes everything on to the procedure it kept.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(buddy, GWLP_WNDPROC)) == &buddyProc && old) {
        SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemoveProp(buddy, kProcProp);
    }
}

void watchBuddy(UpDownControl& st) {
    // A buddy already watched by some control keeps that owner; this one gets no arrow keys from
    // it.
    if (!st.buddy || GetProp(st.buddy, kOwnerProp))
        return;
    SetProp(st.buddy, kOwnerProp, static_cast<HANDLE>(st.hwnd));
    // Hooking again here would store the later subclass as the old procedure, and since that one
    // calls buddyProc, messages would circle between the two without end.
    if (GetProp(st.buddy, kProcProp))
        return;  // still chained through buddyProc
    const LONG_PTR old = GetWindowLongPtr(st.buddy, GWLP_WNDPROC);
    SetProp(st.buddy, kProcProp, reinterpret_cast<HANDLE>(old));
    SetProp(st.buddy, kOwnerProp, static_cast<HANDLE>(st.hwnd));
    // Comes after the props, because buddyProc looks up the old procedure in them from its first
    // message on.
    SetWindowLongPtr(st.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buddyProc));
}

// Sits beside the buddy (which gives up the room) with UDS_ALIGNRIGHT/LEFT.
void alignWithBuddy(UpDownControl& st) {
    const DWORD style = upDownStyle(st.hwnd);
    // Both windows are placed in the same parent's coordinates, so with different parents nothing
    // is moved.
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || GetParent(st.buddy) != GetParent(st.hwnd))
        return;
    RECT b;
    GetWindowRect(st.buddy, &b);
    MapWindowPoints(nullptr, GetParent(st.hwnd), reinterpret_cast<POINT*>(&b), 2);
    RECT me;
    GetWindowRect(st.hwnd, &me);
    // The control takes its width out of the buddy's, never more than the buddy has. A buddy from
    // 10 to 110 and a control 16 wide, aligned right, end up at 10..94 and 94..110.
    const int width = std::min<int>(me.right - me.left, b.right - b.left);
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(st.buddy, b.left, b.top, b.right - b.left - width, b.bottom - b.top, TRUE);
        MoveWindow(st.hwnd, b.right - width, b.top, width, b.bottom - b.top, TRUE);
    } else {
        MoveWindow(st.buddy, b.left + width, b.top, b.right - b.left - width, b.bottom - b.top, TRUE);
        MoveWindow(st.hwnd, b.left, b.top, width, b.bottom - b.top, TRUE);
    }
}

LRESULT setBuddy(UpDownControl& st, HWND buddy) {
    HWND old = st.buddy;
    // The old buddy is let go before the new one is hooked, so setting the same window again finds
    // no owner and is hooked afresh.
    unwatchBuddy(old, st.hwnd);
    st.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (st.buddy) {
        watchBuddy(st);
        alignWithBuddy(st);
        showInBuddy(st);
    }
    return reinterpret_cast<LRESULT>(old);
}

// Which button a point is on: +1 toward upper, -1 toward lower.
int buttonAt(const UpDownControl& st, POINT p) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    if (horizontal(st))
        return p.x >= (r.left + r.right) / 2 ? 1 : -1;
    return p.y < (r.top + r.bottom) / 2 ? 1 : -1;
}

void paint(UpDownControl& st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    RECT r;
    GetClientRect(st.hwnd, &r);
    RECT a = r, b = r;
    UINT first, second;
    if (horizontal(st)) {
        a.right = b.left = (r.left + r.right) / 2;
        first = DFCS_SCROLLLEFT;
        second = DFCS_SCROLLRIGHT;
    } else {
        a.bottom = b.top = (r.top + r.bottom) / 2;
        first = DFCS_SCROLLUP;
        second = DFCS_SCROLLDOWN;
    }
    const UINT off = IsWindowEnabled(st.hwnd) ? 0 : DFCS_INACTIVE;
    // In a vertical control the first (top) half is Up; in a horizontal one
    // the second (right) half is.
    const int firstDir = horizontal(st) ? -1 : 1;
    DrawFrameControl(dc, &a, DFC_SCROLL, first | off | (st.pressed == firstDir ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &b, DFC_SCROLL, second | off | (st.pressed == -firstDir ? DFCS_PUSHED : 0));
    EndPaint(st.hwnd, &ps);
}

void release(UpDownControl& st) {
    if (!st.pressed)
        return;
    // Cleared before the capture is given up: ReleaseCapture sends WM_CAPTURECHANGED, which leads
    // back here, and the check above then returns, so the parent hears SB_ENDSCROLL once per
    // press.
    st.pressed = 0;
    KillTimer(st.hwnd, kRepeatTimer);
    if (GetCapture() == st.hwnd)
        ReleaseCapture();
    InvalidateRect(st.hwnd, nullptr, FALSE);
    tellParent(st, SB_ENDSCROLL);
}

void onButtonDown(UpDownControl& st, LPARAM lParam) {
    if (!IsWindowEnabled(st.hwnd))
        return;
    st.pressed = buttonAt(st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    st.pressedAt = GetTickCount();
    SetCapture(st.hwnd);
    InvalidateRect(st.hwnd, nullptr, FALSE);
    SetTimer(st.hwnd, kRepeatTimer, kFirstRepeat, nullptr);
    // Comes last, with the state, capture and timer already in place, since the parent's code runs
    // inside the step and may release the button or end the control.
    step(st, st.pressed, currentIncrement(st));
}

void onTimer(UpDownControl& st) {
    if (!st.pressed) {
        KillTimer(st.hwnd, kRepeatTimer);
        return;
    }
    // The same timer id replaces the running interval, turning the long first wait into the short
    // repeat. It is set before the step, so a release during the step still stops it.
    SetTimer(st.hwnd, kRepeatTimer, kRepeat, nullptr);
    step(st, st.pressed, currentIncrement(st));
}

LRESULT setAccel(UpDownControl& st, WPARAM count, const UDACCEL* table) {
    if (!table || count == 0 || count > kMaxAccels)
        return FALSE;
    std::vector<UDACCEL> next(table, table + count);
    // Sorted for currentIncrement. Entries with equal nSec keep the caller's order, so the later
    // of them takes effect. A refused table leaves the present one untouched.
    std::stable_sort(next.begin(), next.end(), [](const UDACCEL& a, const UDACCEL& b) { return a.nSec < b.nSec; });
    st.accels = std::move(next);
    return TRUE;
}

LRESULT getAccel(const UpDownControl& st, WPARAM count, UDACCEL* out) {
    if (out)
        for (std::size_t i = 0; i < std::min<std::size_t>(count, st.accels.size()); ++i)
            out[i] = st.accels[i];
    // Answers the full size even when fewer entries were copied or `out` is null, so a caller can
    // ask for the size first.
    return static_cast<LRESULT>(st.accels.size());
}

void setRange(UpDownControl& st, int lower, int upper) {
    st.lower = lower;
    st.upper = upper;
    // A position outside the new range moves to its nearest end: 0 becomes 10 in 10..20.
    st.pos = clampToRange(st, st.pos);
}

// Like a step, reads the buddy first, but reports unreadable text through `error` and then answers
// the last known position.
LRESULT getPos(UpDownControl& st, BOOL* error) {
    bool bad = false;
    if (buddyShowsNumber(st)) {
        int v;
        if (readBuddy(st, &v))
            st.pos = clampToRange(st, v);
        else
            bad = true;
    }
    if (error)
        *error = bad ? TRUE : FALSE;
    return st.pos;
}

LRESULT setPos(UpDownControl& st, int pos) {
    const int old = st.pos;
    st.pos = clampToRange(st, pos);
    showInBuddy(st);
    return old;
}

void onCreate(UpDownControl& st) {
    // With no previous sibling GetWindow gives null, and the control simply starts without a
    // buddy.
    if (upDownStyle(st.hwnd) & UDS_AUTOBUDDY)
        setBuddy(st, GetWindow(st.hwnd, GW_HWNDPREV));
}

LRESULT handle(UpDownControl& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: onCreate(st); return 0;
    case WM_DESTROY:
        release(st);
        unwatchBuddy(st.buddy, st.hwnd);
        return 0;
    // The two button frames cover the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(st); return 0;
    case WM_ENABLE: InvalidateRect(st.hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    // In a window class that gets double-clicks, the second of two quick presses arrives as this
    // message; it must step as well.
    case WM_LBUTTONDBLCLK: onButtonDown(st, lParam); return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: release(st); return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer)
            onTimer(st);
        return 0;
    case kBuddyKey:
        if (wParam == 2) {
            // Compared first, so the end of a window that is no longer the buddy does not drop the
            // current one.
            if (reinterpret_cast<HWND>(lParam) == st.buddy)
                st.buddy = nullptr;
        } else if (wParam == 0) {
            tellParent(st, SB_ENDSCROLL);
        } else {
            // Keys step by 1 however long they are held; the acceleration table is for the
            // buttons.
            step(st, static_cast<int>(wParam) == 1 ? 1 : -1, 1);
        }
        return 0;
    case UDM_SETRANGE:
        // The casts through short restore the sign: a high word of 0xFFF6 is a lower bound of -10.
        setRange(st, static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))),
                 static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        return 0;
    case UDM_GETRANGE: return MAKELPARAM(static_cast<WORD>(st.upper), static_cast<WORD>(st.lower));
    case UDM_SETRANGE32: setRange(st, static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case UDM_GETRANGE32:
        if (auto* lo = reinterpret_cast<int*>(wParam))
            *lo = st.lower;
        if (auto* hi = reinterpret_cast<int*>(lParam))
            *hi = st.upper;
        return 0;
    case UDM_SETPOS: return setPos(st, static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
    case UDM_SETPOS32: return setPos(st, static_cast<int>(lParam));
    case UDM_GETPOS: {
        BOOL error = FALSE;
        const auto pos = static_cast<WORD>(getPos(st, &error));
        return MAKELPARAM(pos, error ? 1 : 0);
    }
    case UDM_GETPOS32: return getPos(st, reinterpret_cast<BOOL*>(lParam));
    case UDM_SETBUDDY: return setBuddy(st, reinterpret_cast<HWND>(wParam));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(st.buddy);
    case UDM_SETACCEL: return setAccel(st, wParam, reinterpret_cast<const UDACCEL*>(lParam));
    case UDM_GETACCEL: return getAccel(st, wParam, reinterpret_cast<UDACCEL*>(lParam));
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        const int old = st.base;
        st.base = static_cast<int>(wParam);
        // Rewritten at once, because the next read uses the new base: a decimal "16" left standing
        // would be read as 22 in base 16.
        showInBuddy(st);
        return old;
    }
    case UDM_GETBASE: return st.base;
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT upDownWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<UpDownControl>(hwnd, message, wParam, lParam, &handle);
}

void registerUpDownClass() { registerControlClass(UPDOWN_CLASS, &upDownWindowProc, LoadCursor(nullptr, IDC_ARROW)); }

}  // namespace win
