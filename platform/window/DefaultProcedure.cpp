// The default window procedure: text, non-client metrics and hit codes,
// painting and erasing, activation, cursors, context menus, system keys and
// commands, and the move and size loops of captions and sizing borders.
#include "platform/window/Windows.h"

#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/PaintContext.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win {

namespace {

// The default cursor: the class cursor of the window under the pointer
// (which the WM_SETCURSOR's wParam names) in its client area, sizing
// cursors on sizing borders, the arrow elsewhere.
BOOL setCursorFor(HWND under, int hit) {
    HCURSOR cursor = IDC_ARROW;
    switch (hit) {
    case HTCLIENT: {
        Window* u = lookup(under);
        if (!u || !u->cls || !u->cls->cursor)
            return FALSE;
        cursor = u->cls->cursor;
        break;
    }
    case HTLEFT:
    case HTRIGHT: cursor = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: cursor = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: cursor = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: cursor = IDC_SIZENESW; break;
    case HTERROR: return FALSE;
    default: break;
    }
    SetCursor(cursor);
    return TRUE;
}

HWND rootOf(Window* w) { return topLevelOf(w)->handle; }

// The cue flags after a WM_CHANGEUISTATE / WM_UPDATEUISTATE action.
BYTE uiStateAfter(BYTE state, WPARAM wParam) {
    const BYTE flags = static_cast<BYTE>(HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL));
    switch (LOWORD(wParam)) {
    case UIS_SET: return static_cast<BYTE>(state | flags);
    case UIS_CLEAR: return static_cast<BYTE>(state & ~flags);
    case UIS_INITIALIZE: {
        BOOL cues = FALSE;
        SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
        return cues ? 0 : static_cast<BYTE>(UISF_HIDEFOCUS | UISF_HIDEACCEL);
    }
    default: return state;
    }
}

// The modal loop of a move (from the caption) or a size (from a sizing
// border): the window follows the pointer under capture until the button
// is released; Esc puts it back; a lost capture ends it.
void sizeMoveLoop(HWND hwnd, WPARAM command) {
    Window* w = lookup(hwnd);
    if (!w)
        return;
    const bool moving = (command & 0xFFF0) == SC_MOVE;
    const WPARAM edge = command & 0x000F;
    POINT start;
    GetCursorPos(&start);
    const RECT original = w->rect;
    const RECT onScreen = windowRectOnScreen(w);
    const POINT parentOrigin{onScreen.left - original.left, onScreen.top - original.top};
    MINMAXINFO mmi;
    const RECT frameOnly = defaultNonClient(w->style, w->exStyle, RECT{0, 0, 1000, 1000});
    mmi.ptMinTrackSize = POINT{1000 - (frameOnly.right - frameOnly.left), 1000 - (frameOnly.bottom - frameOnly.top)};
    const SIZE screen = sys().backend ? sys().backend.load()->screenSize() : SIZE{1280, 1024};
    mmi.ptMaxTrackSize = POINT{screen.cx, screen.cy};
    sendTo(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    SetCapture(hwnd);
    sendTo(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    bool cancelled = false;
    MSG msg;
    while (lookup(hwnd) && GetMessage(&msg, nullptr, 0, 0)) {
        if (GetCapture() != hwnd) {
            DispatchMessage(&msg);
            break;
        }
        if (msg.message == WM_LBUTTONUP)
            break;
        if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
            cancelled = true;
            break;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            continue;
        if (msg.message != WM_MOUSEMOVE) {
            DispatchMessage(&msg);
            continue;
        }
        const int dx = msg.pt.x - start.x, dy = msg.pt.y - start.y;
        RECT r = offsetRect(original, parentOrigin.x, parentOrigin.y);
        if (moving) {
            r = offsetRect(r, dx, dy);
            sendTo(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        } else {
            const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
            const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
            const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
            const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
            if (left)
                r.left = std::clamp(r.left + dx, r.right - mmi.ptMaxTrackSize.x, r.right - mmi.ptMinTrackSize.x);
            if (right)
                r.right = std::clamp(r.right + dx, r.left + mmi.ptMinTrackSize.x, r.left + mmi.ptMaxTrackSize.x);
            if (top)
                r.top = std::clamp(r.top + dy, r.bottom - mmi.ptMaxTrackSize.y, r.bottom - mmi.ptMinTrackSize.y);
            if (bottom)
                r.bottom = std::clamp(r.bottom + dy, r.top + mmi.ptMinTrackSize.y, r.top + mmi.ptMaxTrackSize.y);
            sendTo(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
        }
        setWindowPosition(hwnd, nullptr, r.left - parentOrigin.x, r.top - parentOrigin.y, r.right - r.left,
                          r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0u));
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (cancelled && lookup(hwnd))
        setWindowPosition(hwnd, nullptr, original.left, original.top, original.right - original.left,
                          original.bottom - original.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (lookup(hwnd))
        sendTo(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

bool hasParentWindow(const Window* w) { return (w->style & WS_CHILD) && w->parent && !w->parent->isDesktop; }

LRESULT onNcCreate(Window* w, LPARAM lParam) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    if (cs && cs->lpszName)
        w->text = cs->lpszName;
    return TRUE;
}

void onNcCalcSize(Window* w, LPARAM lParam) {
    RECT* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] leads NCCALCSIZE_PARAMS too
    if (r)
        *r = defaultNonClient(w->style, w->exStyle, *r, w->menu && !(w->style & WS_CHILD));
}

void onPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
}

// The class brush, filled through the drawing layer.
LRESULT onEraseBackground(HWND hwnd, const Window* w, WPARAM wParam) {
    if (!w->cls || !w->cls->background)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    return paintClassBrush(reinterpret_cast<HDC>(wParam), r, w->cls->background) ? 1 : 0;
}

// A control's colour request nobody answered: the system's brush for its
// kind, with the background colour to match (the text colour is the
// control's own choice). Requests are WM_CTLCOLORMSGBOX (0x0132) to
// WM_CTLCOLORSTATIC (0x0138).
LRESULT defaultControlColor(UINT message, WPARAM wParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    constexpr UINT kEdit = 0x0133, kListBox = 0x0134, kScrollBar = 0x0137;
    if (message == kScrollBar)
        return reinterpret_cast<LRESULT>(defaultScrollTrackBrush());
    const int index = message == kEdit || message == kListBox ? COLOR_WINDOW : COLOR_3DFACE;
    if (dc)
        SetBkColor(dc, GetSysColor(index));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(index));
}

void onSetText(HWND hwnd, Window* w, LPARAM lParam) {
    w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    // A top-level with a surface gives the desktop its new title.
    if (isTopLevel(w) && w->surfaceMade)
        if (Backend* b = backend())
            b->setSurfaceTitle(hwnd, w->text);
    // A caption shows the new text at once.
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        paintNonClient(hwnd);
}

LRESULT onGetText(const Window* w, WPARAM wParam, LPARAM lParam) {
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || wParam == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
    // A short buffer ends before a whole character, never inside one.
    if (n < w->text.size())
        while (n > 0 && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// Answers the icon it replaces.
LRESULT onSetIcon(Window* w, WPARAM wParam, LPARAM lParam) {
    HICON& slot = wParam == ICON_SMALL ? w->smallIcon : w->bigIcon;
    const HICON previous = slot;
    slot = reinterpret_cast<HICON>(lParam);
    if (isTopLevel(w))
        publishSurfaceIcons(w);
    return reinterpret_cast<LRESULT>(previous);
}

// WM_MOVE, then WM_SIZE, for what the change moved or sized.
void onWindowPosChanged(HWND hwnd, const Window* w, LPARAM lParam) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
    if (!wp)
        return;
    if (!(wp->flags & SWP_NOCLIENTMOVE)) {
        const RECT client = mirrorInParent(w, w->client);
        sendTo(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    }
    if ((w = lookup(hwnd)) && !(wp->flags & SWP_NOCLIENTSIZE)) {
        const WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                            : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                       : SIZE_RESTORED;
        sendTo(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    }
}

// An activated top-level gives the focus back to the window inside it
// that had it when it was deactivated (a text box a dialog closed over),
// while that window is still there and can take it; else takes it itself.
void onActivate(HWND hwnd, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE)
        return;
    Window* w = lookup(hwnd);
    Window* back = w ? lookup(w->focusBeforeDeactivation) : nullptr;
    if (back && back != w && isDescendant(w, back) && IsWindowVisible(back->handle) && IsWindowEnabled(back->handle)) {
        SetFocus(back->handle);
        if (GetFocus() == back->handle)
            return;
    }
    if (lookup(hwnd))
        SetFocus(hwnd);
}

// A child asks its parent first; a nonzero answer there stands.
LRESULT onMouseActivate(const Window* w, WPARAM wParam, LPARAM lParam) {
    if (hasParentWindow(w)) {
        LRESULT r = sendTo(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
        if (r)
            return r;
    }
    return MA_ACTIVATE;
}

// A child's parent may set the cursor first.
LRESULT onSetCursor(HWND hwnd, const Window* w, WPARAM wParam, LPARAM lParam) {
    if (hasParentWindow(w)) {
        if (sendTo(w->parent->handle, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    }
    if (!lookup(hwnd))
        return FALSE;
    return setCursorFor(reinterpret_cast<HWND>(wParam),
                        static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))));
}

void onSetRedraw(Window* w, WPARAM wParam) {
    if (wParam)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    refreshIslands();
}

void onCancelMode(HWND hwnd) {
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

void onNcActivate(HWND hwnd, Window* w, WPARAM wParam) {
    w->ncActive = wParam != 0;
    paintNonClient(hwnd);
}

void onRButtonUp(HWND hwnd, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &p);
    sendTo(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
}

// Unhandled, a context menu request or a wheel travels up to the parent.
LRESULT passToParent(const Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hasParentWindow(w))
        return sendTo(w->parent->handle, message, wParam, lParam);
    return 0;
}

bool shiftDown() { return GetKeyState(VK_SHIFT) < 0; }

void askContextMenuFromKeyboard(HWND hwnd) {
    sendTo(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
}

// The menu key and Shift+F10 ask for a context menu.
void onKeyDown(HWND hwnd, WPARAM wParam) {
    if (wParam == static_cast<WPARAM>(VK_APPS) || (wParam == static_cast<WPARAM>(VK_F10) && shiftDown()))
        askContextMenuFromKeyboard(hwnd);
}

// Alt+F4 closes the top-level.
void onSysKeyDown(HWND hwnd, Window* w, WPARAM wParam, LPARAM lParam) {
    if (wParam == static_cast<WPARAM>(VK_F4) && (static_cast<std::uint32_t>(lParam) & (1u << 29)))
        sendTo(rootOf(w), WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (wParam == static_cast<WPARAM>(VK_F10) && shiftDown())
        askContextMenuFromKeyboard(hwnd);
}

// Alt pressed and released alone, or F10, asks for the menu.
void onSysKeyUp(Window* w, WPARAM wParam) {
    ThreadQueue& q = currentQueue();
    const bool altAlone = wParam == static_cast<WPARAM>(VK_MENU) && q.altAlone;
    q.altAlone = false;
    if (altAlone || (wParam == static_cast<WPARAM>(VK_F10) && !shiftDown()))
        sendTo(rootOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
}

// Children pass the request up; the top-level applies it to its tree.
LRESULT onChangeUiState(HWND hwnd, const Window* w, WPARAM wParam, LPARAM lParam) {
    if (hasParentWindow(w))
        return sendTo(w->parent->handle, WM_CHANGEUISTATE, wParam, lParam);
    if (LOWORD(wParam) == UIS_INITIALIZE || uiStateAfter(w->uiState, wParam) != w->uiState)
        sendTo(hwnd, WM_UPDATEUISTATE, wParam, lParam);
    return 0;
}

void onUpdateUiState(Window* w, WPARAM wParam, LPARAM lParam) {
    w->uiState = uiStateAfter(w->uiState, wParam);
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND c : kids)
        sendTo(c, WM_UPDATEUISTATE, wParam, lParam);
}

void onSysChar(Window* w, WPARAM wParam) {
    if (wParam != '\r')
        sendTo(rootOf(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
}

void onSysCommand(HWND hwnd, const Window* w, WPARAM wParam, LPARAM lParam) {
    switch (wParam & 0xFFF0) {
    case SC_CLOSE: sendTo(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_MOVE:
    case SC_SIZE: sizeMoveLoop(hwnd, wParam); break;
    case SC_KEYMENU:
        // Alt+Space opens the system menu; menu bars are the toolkit's
        // and answer their own letters.
        if (lParam == ' ' && (w->style & WS_SYSMENU))
            openSystemMenu(hwnd, true);
        break;
    case SC_MOUSEMENU:
        if (w->style & WS_SYSMENU)
            openSystemMenu(hwnd, false);
        break;
    case SC_VSCROLL:
    case SC_HSCROLL:
        trackNonClientScrollBar(hwnd, (wParam & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                                POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    default: break;
    }
}

bool isCaptionButton(WPARAM hit) {
    return hit == static_cast<WPARAM>(HTCLOSE) || hit == static_cast<WPARAM>(HTMINBUTTON) ||
           hit == static_cast<WPARAM>(HTMAXBUTTON);
}

// A caption button tracks the press and, released over it, sends its
// command.
void pressCaptionButton(HWND hwnd, const Window* w, LRESULT hit, LPARAM lParam) {
    const bool enabled = hit == HTCLOSE       ? !(w->cls && (w->cls->style & CS_NOCLOSE))
                         : hit == HTMINBUTTON ? (w->style & WS_MINIMIZEBOX) != 0
                                              : (w->style & WS_MAXIMIZEBOX) != 0;
    if (enabled && trackCaptionButton(hwnd, hit) && (w = lookup(hwnd))) {
        const WPARAM command = hit == HTCLOSE             ? SC_CLOSE
                               : hit == HTMINBUTTON       ? SC_MINIMIZE
                               : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                                          : SC_MAXIMIZE;
        sendTo(hwnd, WM_SYSCOMMAND, command, lParam);
    }
}

void onNcLButtonDown(HWND hwnd, const Window* w, WPARAM wParam, LPARAM lParam) {
    if (isCaptionButton(wParam))
        pressCaptionButton(hwnd, w, static_cast<LRESULT>(wParam), lParam);
    else if (wParam == static_cast<WPARAM>(HTSYSMENU))
        sendTo(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
    else if (wParam == static_cast<WPARAM>(HTCAPTION))
        sendTo(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
    else if (wParam == static_cast<WPARAM>(HTVSCROLL))
        sendTo(hwnd, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
    else if (wParam == static_cast<WPARAM>(HTHSCROLL))
        sendTo(hwnd, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
    else if (wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT) &&
             (w->style & WS_THICKFRAME))
        sendTo(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + WMSZ_LEFT), lParam);
}

LRESULT onNcLButtonDblClk(HWND hwnd, const Window* w, WPARAM wParam, LPARAM lParam) {
    // A second press on a caption button or a scroll bar is a press like
    // the first.
    if (isCaptionButton(wParam) || wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))
        return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
    if (wParam == static_cast<WPARAM>(HTSYSMENU) && !(w->cls && (w->cls->style & CS_NOCLOSE)))
        sendTo(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
    else if (wParam == static_cast<WPARAM>(HTCAPTION) && isTopLevel(w) && (w->style & WS_MAXIMIZEBOX))
        sendTo(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
    return 0;
}

// A finished composition types its characters one WM_IME_CHAR each; a
// character comes as the WM_CHAR units a narrow window takes.
void onImeComposition(HWND hwnd, LPARAM lParam) {
    if (!(static_cast<DWORD>(lParam) & GCS_RESULTSTR))
        return;
    for (char32_t c : compositionResult(hwnd))
        if (IsWindow(hwnd))
            sendTo(hwnd, WM_IME_CHAR, static_cast<WPARAM>(c), 1);
}

void onImeChar(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    for (UINT unit : narrowCharacterUnits(static_cast<char32_t>(wParam)))
        if (IsWindow(hwnd))
            sendTo(hwnd, WM_CHAR, unit, lParam);
}

}  // namespace

// One line a message; a message without a case answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    if (message >= 0x0132 && message <= 0x0138)
        return defaultControlColor(message, wParam);
    switch (message) {
    case WM_NCCREATE: return onNcCreate(w, lParam);
    case WM_NCCALCSIZE: onNcCalcSize(w, lParam); return 0;
    case WM_NCHITTEST: return defaultNcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: paintNonClient(hwnd); return 0;
    case WM_PAINT: onPaint(hwnd); return 0;
    case WM_ERASEBKGND: return onEraseBackground(hwnd, w, wParam);
    case WM_SETTEXT: onSetText(hwnd, w, lParam); return TRUE;
    case WM_GETTEXT: return onGetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: return onSetIcon(w, wParam, lParam);
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->smallIcon : w->bigIcon);
    case WM_WINDOWPOSCHANGED: onWindowPosChanged(hwnd, w, lParam); return 0;
    case WM_ACTIVATE: onActivate(hwnd, wParam); return 0;
    case WM_MOUSEACTIVATE: return onMouseActivate(w, wParam, lParam);
    case WM_SETCURSOR: return onSetCursor(hwnd, w, wParam, lParam);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETREDRAW: onSetRedraw(w, wParam); return 0;
    case WM_CANCELMODE: onCancelMode(hwnd); return 0;
    case WM_NCACTIVATE: onNcActivate(hwnd, w, wParam); return TRUE;
    case WM_RBUTTONUP: onRButtonUp(hwnd, lParam); return 0;
    case WM_NCRBUTTONUP: sendTo(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam); return 0;
    case WM_CONTEXTMENU: return passToParent(w, message, wParam, lParam);
    case WM_MOUSEWHEEL: return passToParent(w, message, wParam, lParam);
    case WM_KEYDOWN: onKeyDown(hwnd, wParam); return 0;
    case WM_SYSKEYDOWN: onSysKeyDown(hwnd, w, wParam, lParam); return 0;
    case WM_SYSKEYUP: onSysKeyUp(w, wParam); return 0;
    case WM_QUERYUISTATE: return w->uiState;
    case WM_CHANGEUISTATE: return onChangeUiState(hwnd, w, wParam, lParam);
    case WM_UPDATEUISTATE: onUpdateUiState(w, wParam, lParam); return 0;
    case WM_SYSCHAR: onSysChar(w, wParam); return 0;
    case WM_IME_COMPOSITION: onImeComposition(hwnd, lParam); return 0;
    case WM_IME_CHAR: onImeChar(hwnd, wParam, lParam); return 0;
    case WM_SYSCOMMAND: onSysCommand(hwnd, w, wParam, lParam); return 0;
    case WM_NCLBUTTONDOWN: onNcLButtonDown(hwnd, w, wParam, lParam); return 0;
    case WM_NCLBUTTONDBLCLK: return onNcLButtonDblClk(hwnd, w, wParam, lParam);
    default: return 0;
    }
}

}  // namespace win
