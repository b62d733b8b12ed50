// The small native popup menu and the system menu it shows.
#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/window/Input.h"
#include "platform/window/MenuModel.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cctype>

namespace win {

namespace {

constexpr const char* kPopupClass = "#32768";
constexpr int kSeparatorHeight = 9;

// Lives on runPopup's stack for as long as the popup is shown. rects runs parallel to the menu's
// items, separators included, so an index into one is an index into the other; selected is -1
// while nothing is highlighted.
struct PopupState {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int selected = -1;
    bool showPrefixes = false;
    std::vector<RECT> rects;  // item rectangles, client coordinates
};

// Lets the window procedure reach the running popup's state and marks that one is open. Being per
// thread, it allows one popup per thread at a time.
thread_local PopupState* activePopup = nullptr;

// Creates a new font on each call; the caller must delete it, after selecting it out of its
// context.
HFONT menuFont(bool bold) {
    NONCLIENTMETRICS m;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    LOGFONT lf = m.lfMenuFont;
    if (bold)
        lf.lfWeight = 700;
    return CreateFontIndirect(&lf);
}

// Greyed items count as selectable: they can be highlighted but not chosen. Only separators are
// passed over.
bool selectable(const MenuItem& i) { return !(i.type & MFT_SEPARATOR); }
bool enabled(const MenuItem& i) { return !(i.state & MFS_GRAYED) && selectable(i); }

// The text is split at its first tab: "&Close\tAlt+F4" gives the label "&Close" and the
// accelerator "Alt+F4". Without a tab the whole text is the label.
std::string labelOf(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string acceleratorOf(const std::string& text) {
    const std::size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The item sizes and the popup's client size.
SIZE layoutPopup(const Menu& m, std::vector<RECT>* rects) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = menuFont(false);
    HGDIOBJ old = SelectObject(dc, font);
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    const int itemHeight = GetSystemMetrics(SM_CYMENUSIZE);
    int labelWidth = 0, accelWidth = 0;
    for (const MenuItem& i : m.items) {
        if (!selectable(i))
            continue;
        SIZE s;
        RECT r{0, 0, 0, 0};
        const std::string label = labelOf(i.text);
        DrawText(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        labelWidth = std::max<int>(labelWidth, r.right);
        const std::string accel = acceleratorOf(i.text);
        if (!accel.empty() && GetTextExtentPoint32(dc, accel.c_str(), -1, &s))
            accelWidth = std::max<int>(accelWidth, s.cx);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    // The accelerator column and its gap of 12 exist only if some item has one. With check 17,
    // label 60 and accelerator 40 the rows are 17 + 60 + 12 + 40 + 17 = 146 wide and the client
    // 152.
    const int width = check + labelWidth + (accelWidth ? 12 + accelWidth : 0) + check;
    int y = 3;
    rects->clear();
    for (const MenuItem& i : m.items) {
        // With item height 18, an item, a separator and an item start at y = 3, 21 and 30 and end
        // at 48, which gives a client height of 51.
        const int h = selectable(i) ? itemHeight : kSeparatorHeight;
        rects->push_back(RECT{3, y, 3 + width, y + h});
        y += h;
    }
    return SIZE{width + 6, y + 3};
}

void paintPopup(HWND hwnd, PopupState& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Menu* m = findMenu(p.menu);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    // The menu may have been destroyed while its popup is up. The empty frame is still painted,
    // and EndPaint must still match BeginPaint.
    if (!m) {
        EndPaint(hwnd, &ps);
        return;
    }
    HFONT normal = menuFont(false), bold = menuFont(true);
    SetBkMode(dc, TRANSPARENT);
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    // Bounded by both lists, since the menu can gain or lose items after the layout was made.
    for (std::size_t n = 0; n < m->items.size() && n < p.rects.size(); ++n) {
        const MenuItem& i = m->items[n];
        RECT r = p.rects[n];
        if (!selectable(i)) {
            RECT line{r.left + 1, r.top + 3, r.right - 1, r.top + 5};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        const bool sel = static_cast<int>(n) == p.selected;
        if (sel)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled(i) ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        if (i.state & MFS_CHECKED) {
            RECT mark{r.left, r.top, r.left + check, r.bottom};
            DrawFrameControl(dc, &mark, DFC_MENU, (i.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
        }
        HGDIOBJ old = SelectObject(dc, (i.state & MFS_DEFAULT) ? bold : normal);
        // Label and accelerator share this rectangle, one drawn from the left and one from the
        // right; layoutPopup made it wide enough for both.
        RECT text{r.left + check, r.top, r.right - check, r.bottom};
        const UINT prefix = p.showPrefixes ? 0u : DT_HIDEPREFIX;
        const std::string label = labelOf(i.text);
        DrawText(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
        const std::string accel = acceleratorOf(i.text);
        if (!accel.empty())
            DrawText(dc, accel.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        // The font has to leave the context before the deletes below, because GDI does not delete
        // a selected object.
        SelectObject(dc, old);
    }
    DeleteObject(normal);
    DeleteObject(bold);
    EndPaint(hwnd, &ps);
}

LRESULT popupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // While the window is still being created activePopup->window is null, so early messages fall
    // through to DefWindowProc.
    if (message == WM_PAINT && activePopup && activePopup->window == hwnd) {
        paintPopup(hwnd, *activePopup);
        return 0;
    }
    // Keeps a click on the popup from taking the activation away from the program's window.
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void registerPopupClass() {
    // The static initializer registers the class on the first call only, even if several threads
    // arrive together.
    static const bool done = [] {
        WNDCLASSEX wc;
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = popupProc;
        wc.lpszClassName = kPopupClass;
        wc.hCursor = IDC_ARROW;
        RegisterClassEx(&wc);
        return true;
    }();
    (void)done;
}

// Moves the highlight, repaints at once and then tells the owner. An unchanged index returns
// early, so mouse moves within one item neither repaint nor notify. An index of -1 clears the
// highlight.
void select(PopupState& p, int index, HWND owner) {
    if (index == p.selected)
        return;
    p.selected = index;
    InvalidateRect(p.window, nullptr, TRUE);
    UpdateWindow(p.window);
    Menu* m = findMenu(p.menu);
    if (!m || !owner)
        return;
    if (index < 0) {
        sendTo(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        return;
    }
    const MenuItem& i = m->items[static_cast<std::size_t>(index)];
    // The low word carries the item's id, or its position if it opens a submenu; the high word
    // carries the state and type bits.
    sendTo(owner, WM_MENUSELECT, MAKEWPARAM(i.sub ? index : static_cast<int>(i.id), i.state | i.type),
           reinterpret_cast<LPARAM>(p.menu));
}

// Finds the next selectable item in a direction of 1 or -1, wrapping at the ends. A negative start
// enters at the first item going down and at the last going up. The count of tries ends the search
// in a menu of separators only, with -1.
int step(const Menu& m, int from, int direction) {
    const int n = static_cast<int>(m.items.size());
    if (n == 0)
        return -1;
    int at = from;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from going negative: with 4 items, up from 0 gives (0 - 1 +
        // 4) % 4 = 3 and down from 3 gives 8 % 4 = 0.
        at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
        if (selectable(m.items[static_cast<std::size_t>(at)]))
            return at;
    }
    return -1;
}

// Answers the first item whose mnemonic matches, ignoring case, or -1. Only the first single '&'
// of a text counts, and "&&" is a literal ampersand: in "R&&D &List" the pair is skipped and the
// mnemonic is L.
int mnemonicItem(const Menu& m, UINT ch) {
    const int want = std::tolower(static_cast<int>(ch & 0xFF));
    for (std::size_t n = 0; n < m.items.size(); ++n) {
        const std::string& t = m.items[n].text;
        // Stopping one short of the end keeps t[k + 1] in range when a text ends in '&'.
        for (std::size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k] != '&')
                continue;
            if (t[k + 1] == '&') {
                ++k;
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(t[k + 1])) == want && selectable(m.items[n]))
                return static_cast<int>(n);
            break;
        }
    }
    return -1;
}

// Separators are hit too, so callers test the item themselves; the border around the rows gives
// -1.
int itemAt(const PopupState& p, POINT client) {
    for (std::size_t n = 0; n < p.rects.size(); ++n)
        if (ptInRect(p.rects[n], client))
            return static_cast<int>(n);
    return -1;
}

// Runs the popup; answers the chosen id, 0 when cancelled.
// The top-left corner of a popup of `size` for the point and the alignment
// flags, kept on the screen.
POINT placePopup(SIZE size, UINT flags, int x, int y) {
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The clamp to 0 comes last, so a popup larger than the screen still shows its top-left
    // corner. A right-aligned popup 152 wide at x = 100 would start at -52 and is moved to 0.
    return POINT{std::max(0, std::min<int>(x, screen.cx - size.cx)),
                 std::max(0, std::min<int>(y, screen.cy - size.cy))};
}

// The modal loop of a shown popup: the messages it takes while it holds
// the capture, one handler each.
struct PopupLoop {
    PopupState& p;
    HWND owner;
    UINT chosen = 0;
    bool done = false;

    // An enabled command item ends the loop with its id.
    void choose(int index) {
        // The menu is looked up again because select may just have sent the owner a message whose
        // handler changed or destroyed it.
        Menu* now = findMenu(p.menu);
        if (!now || index < 0 || static_cast<std::size_t>(index) >= now->items.size())
            return;
        const MenuItem& i = now->items[static_cast<std::size_t>(index)];
        // Items with a submenu are not chosen, and the loop goes on after them, as it does after
        // greyed items and separators.
        if (!enabled(i) || i.sub)
            return;
        chosen = i.id;
        done = true;
    }

    // Handles the navigation keys itself. Other keys go through TranslateMessage, so the character
    // they type comes back as WM_CHAR or WM_SYSCHAR and reaches onChar as a mnemonic.
    void onKeyDown(const Menu& m, const MSG& msg) {
        if (msg.wParam == static_cast<WPARAM>(VK_DOWN))
            select(p, step(m, p.selected, 1), owner);
        else if (msg.wParam == static_cast<WPARAM>(VK_UP))
            select(p, step(m, p.selected, -1), owner);
        else if (msg.wParam == static_cast<WPARAM>(VK_RETURN))
            choose(p.selected), done = true;
        else if (msg.wParam == static_cast<WPARAM>(VK_ESCAPE))
            done = true;
        else
            TranslateMessage(&msg);
    }

    void onChar(const Menu& m, WPARAM ch) {
        const int n = mnemonicItem(m, static_cast<UINT>(ch));
        if (n >= 0) {
            select(p, n, owner);
            choose(n);
        }
    }

    void onMouseMove(const Menu& m, LPARAM lParam) {
        // The capture sends every mouse message here in the popup's client coordinates, so a
        // pointer to the left or above gives negative values. Off the items the last highlight
        // stays.
        const int n = itemAt(p, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (n >= 0 && selectable(m.items[static_cast<std::size_t>(n)]))
            select(p, n, owner);
    }

    // A release outside the items is ignored, so letting go of the button that opened the popup
    // does not close it.
    void onButtonUp(LPARAM lParam) {
        const int n = itemAt(p, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (n >= 0)
            choose(n);
    }

    // A press outside cancels.
    void onButtonDown(LPARAM lParam) {
        RECT client;
        GetClientRect(p.window, &client);
        if (!ptInRect(client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            done = true;
    }

    // Keyboard and button messages listed here are consumed and never reach the program's windows;
    // the rest, such as painting, is dispatched so that windows keep working while the loop runs.
    void handle(const Menu& m, const MSG& msg) {
        switch (msg.message) {
        case WM_KEYDOWN: onKeyDown(m, msg); break;
        case WM_SYSKEYDOWN: onKeyDown(m, msg); break;
        case WM_CHAR: onChar(m, msg.wParam); break;
        case WM_SYSCHAR: onChar(m, msg.wParam); break;
        case WM_KEYUP: break;
        case WM_SYSKEYUP: break;
        case WM_MOUSEMOVE: onMouseMove(m, msg.lParam); break;
        case WM_LBUTTONUP: onButtonUp(msg.lParam); break;
        case WM_RBUTTONUP: onButtonUp(msg.lParam); break;
        case WM_LBUTTONDOWN: onButtonDown(msg.lParam); break;
        case WM_RBUTTONDOWN: onButtonDown(msg.lParam); break;
        case WM_MBUTTONDOWN: onButtonDown(msg.lParam); break;
        default: DispatchMessage(&msg); break;
        }
    }
};

// Shows the popup and runs its own message loop until a choice, a cancel, or the loss of the
// window, the menu or the capture. The result is the chosen id, or 0 for none, so an item whose id
// is 0 cannot be told from a cancel.
UINT runPopup(HMENU menu, UINT flags, int x, int y, HWND owner, bool byKeyboard, bool system) {
    Menu* m = findMenu(menu);
    if (!m || activePopup)
        return 0;
    registerPopupClass();
    if (owner && !(flags & TPM_NONOTIFY)) {
        sendTo(owner, WM_ENTERMENULOOP, TRUE, 0);
        sendTo(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, system ? 1 : 0));
        // The owner may fill, change or destroy the menu while handling WM_INITMENUPOPUP, so the
        // layout has to wait until after it and the pointer is fetched anew.
        if (!(m = findMenu(menu)))
            return 0;
    }
    PopupState p;
    p.menu = menu;
    BOOL cues = FALSE;
    SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
    p.showPrefixes = byKeyboard || cues;
    const SIZE size = layoutPopup(*m, &p.rects);
    const POINT at = placePopup(size, flags, x, y);
    // Must be set before the window exists, so that popupProc finds the state once painting
    // starts.
    activePopup = &p;
    p.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP, at.x,
                              at.y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (!p.window) {
        activePopup = nullptr;
        return 0;
    }
    // Shown without activation: the owner keeps the focus while the loop takes the keys from the
    // queue.
    ShowWindow(p.window, SW_SHOWNA);
    if (byKeyboard)
        select(p, step(*m, -1, 1), owner);
    UpdateWindow(p.window);
    SetCapture(p.window);

    PopupLoop loop{p, owner};
    MSG msg;
    // The tests run before GetMessage waits, so a popup already closed or robbed of its capture
    // does not block for another message.
    while (!loop.done && IsWindow(p.window) && GetCapture() == p.window && GetMessage(&msg, nullptr, 0, 0)) {
        // Looked up for each message, since a handler run by the one before may have destroyed the
        // menu.
        const Menu* now = findMenu(menu);
        if (!now)
            break;
        loop.handle(*now, msg);
    }
    if (GetCapture() == p.window)
        ReleaseCapture();
    DestroyWindow(p.window);
    activePopup = nullptr;
    // The owner is checked again because it can be destroyed while the loop dispatches messages.
    if (owner && IsWindow(owner) && !(flags & TPM_NONOTIFY)) {
        sendTo(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        sendTo(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    return loop.chosen;
}

// The items of a system menu, by the window's styles.
void fillSystemMenu(HMENU menu, const Window* w) {
    const bool boxes = (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    if (boxes)
        AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    if (w->style & WS_THICKFRAME)
        AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    if (boxes) {
        AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    }
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    // Needs the Close item already in place, as an id that is not found sets no default.
    SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
}

// Items enabled by the window's state.
void refreshSystemMenu(HMENU menu, const Window* w) {
    const bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
    auto set = [&](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    set(static_cast<UINT>(SC_RESTORE), minimized || maximized);
    set(static_cast<UINT>(SC_MOVE), !maximized);
    set(static_cast<UINT>(SC_SIZE), !maximized && !minimized && (w->style & WS_THICKFRAME));
    set(static_cast<UINT>(SC_MINIMIZE), !minimized && (w->style & WS_MINIMIZEBOX));
    set(static_cast<UINT>(SC_MAXIMIZE), !maximized && (w->style & WS_MAXIMIZEBOX));
    // Close is greyed by the class, or by the program (EnableMenuItem),
    // whose choice stays.
    if (w->cls && (w->cls->style & CS_NOCLOSE))
        set(static_cast<UINT>(SC_CLOSE), false);
}

}  // namespace

// Builds the menu on first request and keeps it in the window, so the program's own changes last.
// With revert the menu is destroyed and null is returned; the next plain call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = lookup(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    if (revert) {
        if (w->systemMenu)
            DestroyMenu(w->systemMenu);
        w->systemMenu = nullptr;
        return nullptr;
    }
    // Testing the handle rather than for null also rebuilds a menu that was destroyed through
    // DestroyMenu.
    if (!findMenu(w->systemMenu)) {
        w->systemMenu = CreatePopupMenu();
        // This mark makes TrackPopupMenu report the choice as WM_SYSCOMMAND instead of WM_COMMAND.
        if (Menu* m = findMenu(w->systemMenu))
            m->systemOwner = hwnd;
        fillSystemMenu(w->systemMenu, w);
    }
    refreshSystemMenu(w->systemMenu, w);
    return w->systemMenu;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    Menu* m = findMenu(menu);
    if (!m || (owner && !IsWindow(owner)))
        return FALSE;
    // Read before the popup runs, because m may be dangling afterwards.
    const bool system = m->systemOwner != nullptr;
    const UINT chosen = runPopup(menu, flags, x, y, owner, false, system);
    // With TPM_RETURNCMD the id is the result and nothing is posted. Otherwise the result is TRUE
    // even after a cancel, and the choice arrives as a posted message.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && owner)
        PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, chosen, 0);
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void*) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

bool popupMenuActive() { return activePopup != nullptr; }

void openSystemMenu(HWND hwnd, bool byKeyboard) {
    Window* w = lookup(hwnd);
    if (!w)
        return;
    HWND top = topLevelOf(w)->handle;
    HMENU menu = GetSystemMenu(top, FALSE);
    if (!menu)
        return;
    // Under the caption's icon.
    RECT wr;
    GetWindowRect(top, &wr);
    const int frame = GetSystemMetrics((w->style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
    // For a window at (100, 50) with a frame of 4 and a caption of 19 this gives (104, 73), just
    // under the caption.
    const int x = wr.left + frame, y = wr.top + frame + GetSystemMetrics(SM_CYCAPTION);
    const UINT chosen = runPopup(menu, 0, x, y, top, byKeyboard, true);
    if (chosen && IsWindow(top)) {
        POINT at;
        GetCursorPos(&at);
        // The position sent is where the pointer is after the choice; a keyboard opening sends 0
        // instead.
        PostMessage(top, WM_SYSCOMMAND, chosen, byKeyboard ? 0 : MAKELPARAM(at.x, at.y));
    }
}

}  // namespace win
