/*
 * Turns the window messages of a BUTTON into changes of its ButtonState and into WM_COMMAND
 * notifications to the parent. Messages enter through buttonWindowProc and handle; the mouse,
 * Space and focus handlers meet in setPushed for the pressed look and in click for the result. A
 * press is remembered in mousePress or spacePress, and the release clicks if the button still
 * looks pushed. Sending a message can run code that destroys the button, so handlers test st.dead
 * before they go on. Drawing is requested by invalidation and done by paintButton.
 */
#include "platform/comctl/button/Button.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/button/ButtonState.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/BandRegion.h"
#include "platform/res/ImageResources.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"

#include <string>
#include <vector>

namespace win {

// Read from the window at each call rather than cached, so a change made by BM_SETSTYLE or
// SetWindowLongPtr counts at once.
DWORD buttonStyle(const ButtonState& st) { return static_cast<DWORD>(GetWindowLongPtr(st.hwnd, GWL_STYLE)); }
DWORD buttonType(const ButtonState& st) { return buttonStyle(st) & BS_TYPEMASK; }

bool isRadioKind(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Radio kinds count as check kinds too: both keep st.check and answer BM_GETCHECK. Code that must
// tell them apart asks isRadioKind as well.
bool isCheckKind(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           isRadioKind(type);
}

namespace {

bool isThreeState(DWORD type) { return type == BS_3STATE || type == BS_AUTO3STATE; }

// SendMessage returns after the parent has handled the notification, so the button may be gone by
// then. A caller with more to do must test st.dead first.
void notify(ButtonState& st, WORD code) {
    HWND parent = GetParent(st.hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(st.hwnd), code), reinterpret_cast<LPARAM>(st.hwnd));
}

bool wantsFocusNotes(const ButtonState& st) { return (buttonStyle(st) & BS_NOTIFY) != 0; }

// For example, from 0 a push stores ODA_SELECT; a focus change before the next paint turns that
// into ODA_DRAWENTIRE. paintButton sets it back to 0.
void redraw(ButtonState& st, UINT ownerAction) {
    // An owner-drawn button tells the parent why it draws: the first
    // reason since the last paint wins, anything more draws it entire.
    st.ownerAction = st.ownerAction == 0 || st.ownerAction == ownerAction ? ownerAction : ODA_DRAWENTIRE;
    InvalidateRect(st.hwnd, nullptr, FALSE);
}

// The early return keeps each WM_MOUSEMOVE of a drag from repainting. UpdateWindow paints at once,
// so the change shows before a click handler in the parent starts work that may take long.
void setPushed(ButtonState& st, bool pushed) {
    if (st.pushed == pushed)
        return;
    st.pushed = pushed;
    redraw(st, ODA_SELECT);
    UpdateWindow(st.hwnd);
}

// The automatic radio buttons of the group around `self`: the siblings
// from the WS_GROUP one at or before it to the one before the next
// WS_GROUP.
std::vector<HWND> radioGroup(HWND self) {
    // Stays empty for a window that is no child; click then checks only the button itself.
    std::vector<HWND> group;
    HWND parent = GetParent(self);
    if (!parent || !(GetWindowLongPtr(self, GWL_STYLE) & WS_CHILD))
        return group;
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != self)
        ++at;
    if (at == siblings.size())
        return group;
    std::size_t first = at;
    // Stops at index 0 if no sibling has WS_GROUP. With A (WS_GROUP), B, C, D (WS_GROUP) and self
    // C, first goes from 2 to 0, the next loop breaks at D, and A, B and C are looked at.
    while (first > 0 && !(GetWindowLongPtr(siblings[first], GWL_STYLE) & WS_GROUP))
        --first;
    for (std::size_t i = first; i < siblings.size(); ++i) {
        // The button that opens the group carries WS_GROUP itself, hence i > first.
        if (i > first && (GetWindowLongPtr(siblings[i], GWL_STYLE) & WS_GROUP))
            break;
        char cls[16] = {};
        GetClassName(siblings[i], cls, sizeof cls);
        const DWORD style = static_cast<DWORD>(GetWindowLongPtr(siblings[i], GWL_STYLE));
        // A plain BS_RADIOBUTTON is left out: its check is the program's to manage. A class name
        // cut to the buffer's 15 characters is still longer than BUTTON and cannot match.
        if (std::string(cls) == "BUTTON" && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            group.push_back(siblings[i]);
    }
    return group;
}

// A click: an automatic button changes its check, then the parent hears
// BN_CLICKED.
void click(ButtonState& st) {
    const DWORD type = buttonType(st);
    switch (type) {
    case BS_AUTOCHECKBOX:
        SendMessage(st.hwnd, BM_SETCHECK, st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: SendMessage(st.hwnd, BM_SETCHECK, (st.check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        // The others are cleared before this one is set, so the group does not show two checks
        // between the messages. BM_SETCHECK sends no BN_CLICKED, so only the clicked button
        // notifies.
        for (HWND other : radioGroup(st.hwnd))
            if (other != st.hwnd)
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        if (!st.dead)
            SendMessage(st.hwnd, BM_SETCHECK, BST_CHECKED, 0);
        break;
    default: break;
    }
    if (!st.dead)
        notify(st, BN_CLICKED);
}

// lParam holds client coordinates. They must be read as signed, because with the capture held the
// pointer can be left of or above the button and give negative values.
bool inside(const ButtonState& st, LPARAM lParam) {
    RECT r;
    GetClientRect(st.hwnd, &r);
    return ptInRect(r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

void onButtonDown(ButtonState& st, bool doubleClick) {
    const DWORD type = buttonType(st);
    if (type == BS_GROUPBOX)
        return;
    // No press is recorded on this path, so the button-up that follows is ignored. For the other
    // kinds the second press of a double click acts as an ordinary press.
    if (doubleClick && (wantsFocusNotes(st) || isRadioKind(type) || type == BS_OWNERDRAW)) {
        notify(st, BN_DOUBLECLICKED);
        return;
    }
    SetCapture(st.hwnd);
    // Must be set before SetFocus: onSetFocus reads it to keep an automatic radio button from
    // clicking now and again at the release.
    st.mousePress = true;
    if (GetFocus() != st.hwnd)
        SetFocus(st.hwnd);
    // The focus notifications may have destroyed the button or moved the capture, for instance by
    // opening a dialog; the press then ends here.
    if (st.dead || GetCapture() != st.hwnd)
        return;
    setPushed(st, true);
}

void onButtonUp(ButtonState& st, LPARAM lParam) {
    if (!st.mousePress)
        return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; onCaptureChanged then sees no
    // press to cancel.
    st.mousePress = false;
    const bool wasPushed = st.pushed;
    ReleaseCapture();
    if (st.dead)
        return;
    setPushed(st, false);
    // A drag off the button has already cleared the pushed look, so releasing there does not
    // click.
    if (wasPushed && inside(st, lParam))
        click(st);
}

// While the press lasts, leaving the button raises it and coming back pushes it again.
void onMouseMove(ButtonState& st, LPARAM lParam) {
    if (st.mousePress && GetCapture() == st.hwnd)
        setPushed(st, inside(st, lParam));
}

// Losing the capture cancels the press without a click. It also finishes the cleanup when
// onKillFocus releases the capture, since mousePress is still set then.
void onCaptureChanged(ButtonState& st) {
    if (!st.mousePress)
        return;
    st.mousePress = false;
    setPushed(st, false);
}

void showFocusCues(ButtonState& st) {
    SendMessage(st.hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void onKeyDown(ButtonState& st, WPARAM vk, LPARAM lParam) {
    showFocusCues(st);
    if (st.dead || vk != static_cast<WPARAM>(VK_SPACE) || buttonType(st) == BS_GROUPBOX)
        return;
    // Bit 30 of lParam is set if the key was down already.
    if (static_cast<std::uint32_t>(lParam) & (1u << 30))
        return;  // a repeat
    st.spacePress = true;
    setPushed(st, true);
}

// spacePress is false if the press was cancelled by a loss of focus or began in another window;
// such a release does not click.
void onKeyUp(ButtonState& st, WPARAM vk) {
    if (vk != static_cast<WPARAM>(VK_SPACE) || !st.spacePress)
        return;
    st.spacePress = false;
    const bool wasPushed = st.pushed;
    setPushed(st, false);
    if (wasPushed && !st.dead)
        click(st);
}

void onSetFocus(ButtonState& st) {
    st.focused = true;
    redraw(st, ODA_FOCUS);
    if (wantsFocusNotes(st))
        notify(st, BN_SETFOCUS);
    // An automatic radio button reached by the keyboard is chosen (one
    // pressed by the mouse clicks at the release).
    if (!st.dead && buttonType(st) == BS_AUTORADIOBUTTON && st.check == BST_UNCHECKED && !st.mousePress &&
        GetKeyState(VK_LBUTTON) >= 0)
        click(st);
}

void onKillFocus(ButtonState& st) {
    st.focused = false;
    // A Space press is dropped without a click, because its key-up will go to another window.
    if (st.spacePress) {
        st.spacePress = false;
        setPushed(st, false);
    }
    if (st.mousePress && GetCapture() == st.hwnd)
        ReleaseCapture();
    redraw(st, ODA_FOCUS);
    if (!st.dead && wantsFocusNotes(st))
        notify(st, BN_KILLFOCUS);
}

// Tells the dialog manager how to treat the button. The push kinds say whether they are the
// default now, and a group box passes for static text.
LRESULT dialogCode(const ButtonState& st) {
    switch (buttonType(st)) {
    case BS_PUSHBUTTON:
    case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

// A three-state kind limits the value to 2, so 5 becomes BST_INDETERMINATE; a two-state kind takes
// anything but 0 as BST_CHECKED. An unchanged check causes no redraw and no state event, and the
// parent is not told in either case.
LRESULT setCheck(ButtonState& st, WPARAM value) {
    const DWORD type = buttonType(st);
    if (!isCheckKind(type))
        return 0;
    const UINT check = isThreeState(type) ? static_cast<UINT>(value > BST_INDETERMINATE ? BST_INDETERMINATE : value)
                                          : (value ? static_cast<UINT>(BST_CHECKED) : static_cast<UINT>(BST_UNCHECKED));
    if (check != st.check) {
        st.check = check;
        redraw(st, ODA_DRAWENTIRE);
        raiseItemStateChanged(st.hwnd, 0);
    }
    return 0;
}

// The check fills the low two bits: checked (1), pushed (4) and focused (8) together give 13.
LRESULT getState(const ButtonState& st) {
    return static_cast<LRESULT>(st.check) | (st.pushed ? BST_PUSHED : 0) | (st.focused ? BST_FOCUS : 0);
}

// Only the kind changes (the dialog manager moves the default frame so).
LRESULT setStyle(ButtonState& st, WPARAM style, LPARAM redrawNow) {
    const DWORD now = buttonStyle(st);
    const DWORD next = (now & ~BS_TYPEMASK) | (static_cast<DWORD>(style) & BS_TYPEMASK);
    if (next != now) {
        SetWindowLongPtr(st.hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
        if (redrawNow && !st.dead)
            InvalidateRect(st.hwnd, nullptr, TRUE);
    }
    return 0;
}

// The old handle is returned only if it was of the same type; otherwise the answer is 0. A null
// image brings the text back, as drawContent tests the handle.
LRESULT setImage(ButtonState& st, WPARAM type, LPARAM image) {
    if (type != IMAGE_BITMAP && type != IMAGE_ICON)
        return 0;
    HANDLE old = st.imageType == type ? st.image : nullptr;
    st.image = reinterpret_cast<HANDLE>(image);
    st.imageType = static_cast<UINT>(type);
    InvalidateRect(st.hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

// BM_CLICK: a press and release of the left button on the button.
void onClickMessage(ButtonState& st) {
    if (!IsWindowEnabled(st.hwnd))
        return;
    // The lParam 0 is the client point (0, 0), which lies inside any button that has an area, so
    // the release passes the test in onButtonUp.
    SendMessage(st.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    if (!st.dead)
        SendMessage(st.hwnd, WM_LBUTTONUP, 0, 0);
}

void paintMessage(ButtonState& st, WPARAM wParam) {
    // A nonzero wParam is a device context given by the sender, so BeginPaint and EndPaint are
    // left out.
    if (wParam) {
        paintButton(st, reinterpret_cast<HDC>(wParam));
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(st.hwnd, &ps);
    paintButton(st, dc);
    EndPaint(st.hwnd, &ps);
}

LRESULT handle(ButtonState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the erasing as done: paintButton fills what it needs, and a group box must leave its
    // inside alone.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paintMessage(st, wParam); return 0;
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            InvalidateRect(st.hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_SETTEXT: {
        // The default procedure stores the text first; the repaint then reads the new one.
        const LRESULT r = DefWindowProc(st.hwnd, message, wParam, lParam);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
    case WM_SIZE: InvalidateRect(st.hwnd, nullptr, TRUE); return 0;
    case WM_UPDATEUISTATE: {
        const LRESULT r = DefWindowProc(st.hwnd, message, wParam, lParam);
        InvalidateRect(st.hwnd, nullptr, TRUE);
        return r;
    }
    case WM_GETDLGCODE: return dialogCode(st);
    case WM_NCHITTEST:
        // Lets the mouse through to the controls the box surrounds.
        if (buttonType(st) == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN: onButtonDown(st, false); return 0;
    case WM_LBUTTONDBLCLK: onButtonDown(st, true); return 0;
    case WM_LBUTTONUP: onButtonUp(st, lParam); return 0;
    case WM_MOUSEMOVE: onMouseMove(st, lParam); return 0;
    case WM_CAPTURECHANGED: onCaptureChanged(st); return 0;
    case WM_KEYDOWN: onKeyDown(st, wParam, lParam); return 0;
    case WM_KEYUP: onKeyUp(st, wParam); return 0;
    case WM_SETFOCUS: onSetFocus(st); return 0;
    case WM_KILLFOCUS: onKillFocus(st); return 0;
    case BM_GETCHECK: return isCheckKind(buttonType(st)) ? st.check : 0;
    case BM_SETCHECK: return setCheck(st, wParam);
    case BM_GETSTATE: return getState(st);
    // Changes the look alone: no press is recorded and no click follows.
    case BM_SETSTATE: setPushed(st, wParam != 0); return 0;
    case BM_SETSTYLE: return setStyle(st, wParam, lParam);
    case BM_CLICK: onClickMessage(st); return 0;
    case BM_GETIMAGE: return st.imageType == wParam ? reinterpret_cast<LRESULT>(st.image) : 0;
    case BM_SETIMAGE: return setImage(st, wParam, lParam);
    default: break;
    }
    return DefWindowProc(st.hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT buttonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<ButtonState>(hwnd, message, wParam, lParam, &handle);
}

// radioGroup compares class names with this same string, so the two must change together.
void registerButtonClass() { registerControlClass("BUTTON", &buttonWindowProc, LoadCursor(nullptr, IDC_ARROW)); }

}  // namespace win
