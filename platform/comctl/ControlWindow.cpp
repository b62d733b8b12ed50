/*
 * Helpers the controls call with their window handle: class registration, hit-test flags, font
 * measuring, accessibility events, parent colours and scroll bar updates. They hold no state here;
 * whatever they need is read from the window, its class or its parent on each call.
 */
#include "platform/comctl/ControlWindow.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Messaging.h"
#include "platform/window/Modules.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/WindowConstants.h"

#include <algorithm>

namespace win {

void registerControlClass(const char* name, WNDPROC proc, HCURSOR cursor) {
    WNDCLASS wc;
    // A class already known by this name is kept as it is, even if the procedure or cursor
    // differs.
    if (GetClassInfo(nullptr, name, &wc))
        return;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

UINT outsideClient(HWND control, POINT pt, const OutsideFlags& flags) {
    RECT client{};
    GetClientRect(control, &client);
    UINT f = 0;
    // Right and bottom are exclusive: in a client 100 wide, x = 99 is inside and x = 100 is
    // toRight. The axes are tested separately, so a point past a corner gets two flags.
    if (pt.y < 0)
        f |= flags.above;
    else if (pt.y >= client.bottom)
        f |= flags.below;
    if (pt.x < 0)
        f |= flags.toLeft;
    else if (pt.x >= client.right)
        f |= flags.toRight;
    return f;
}

int controlFontHeight(HWND control, HGDIOBJ font) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The previous font goes back before the DC is released, so the caller's font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return static_cast<int>(tm.tmHeight);
}

int controlTextWidth(HWND control, HGDIOBJ font, const std::string& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

namespace {

// The accessibility events' numbers and the client area's object id.
constexpr DWORD kSelectionEvent = 0x8006;
constexpr DWORD kFocusEvent = 0x8005;
constexpr DWORD kStateChangeEvent = 0x800A;
constexpr LONG kClientObject = -4;

}  // namespace

void raiseItemSelected(HWND control, LONG child) {
    raiseSystemWinEvent(kSelectionEvent, control, kClientObject, child);
}

void raiseItemFocused(HWND control, LONG child) { raiseSystemWinEvent(kFocusEvent, control, kClientObject, child); }

void raiseItemStateChanged(HWND control, LONG child) {
    raiseSystemWinEvent(kStateChangeEvent, control, kClientObject, child);
}

WNDPROC editClassProc() {
    WNDCLASS wc;
    // Without a registered EDIT class the default procedure is returned, so callers can call the
    // result unchecked.
    return GetClassInfo(nullptr, "EDIT", &wc) ? wc.lpfnWndProc : &DefWindowProc;
}

HBRUSH askParentColors(HWND control, HDC dc, UINT message) {
    HWND parent = GetParent(control);
    // GetParent also answers the owner of a popup; the WS_CHILD test keeps the request to real
    // parents.
    if (!parent || !(GetWindowLongPtr(control, GWL_STYLE) & WS_CHILD))
        return nullptr;
    return reinterpret_cast<HBRUSH>(
        SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
}

void updateControlScrollBar(HWND control, int bar, int max, int page, int pos, bool keepShown) {
    SCROLLINFO now;
    now.fMask = SIF_ALL;
    GetScrollInfo(control, bar, &now);
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const bool shown = (GetWindowLongPtr(control, GWL_STYLE) & bit) != 0;
    // The last reachable position is max - (page - 1): max 99 with page 20 gives 80, so a bar is
    // needed, while page 100 gives 0.
    const bool needed = max - std::max(page - 1, 0) > 0;
    // Visibility is compared too, since the numbers can match while the bar is wrongly shown or
    // hidden.
    if (now.nMin == 0 && now.nMax == max && now.nPage == static_cast<UINT>(std::max(page, 0)) && now.nPos == pos &&
        shown == (needed || keepShown))
        return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (keepShown ? SIF_DISABLENOSCROLL : 0u);
    si.nMin = 0;
    si.nMax = max;
    si.nPage = static_cast<UINT>(std::max(page, 0));
    si.nPos = pos;
    if (keepShown && !shown)
        ShowScrollBar(control, bar, TRUE);
    SetScrollInfo(control, bar, &si, TRUE);
}

}  // namespace win
