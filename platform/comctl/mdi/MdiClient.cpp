// The MDICLIENT window class: creation and destruction of children, their
// ids, activation, maximised and minimised states and the window list.
#include "platform/comctl/mdi/MdiClient.h"

#include "platform/comctl/mdi/MdiClientState.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <memory>
#include <string>

namespace win {

namespace {

using StateMap = std::unordered_map<HWND, std::unique_ptr<MdiClientState>>;

// Runs MDI client windows from state held per window and per thread: WM_CREATE makes an
// MdiClientState, WM_NCDESTROY erases it, and messages in between reach it through mdiState. The
// window procedure hands the MDI messages to the mdi... functions, which the default procedures
// call as well. Activation, maximising and removal call one another, so they record the new state
// before sending messages, then look the state up again because a handler may have destroyed the
// client. Changes to the set of children or to the active one end by rebuilding the window list.
StateMap& states() {
    thread_local StateMap map;
    return map;
}

// The window list shows at most this many children.
constexpr int kWindowListSize = 9;

// Takes the window list (and its separator) out of the window menu.
void removeWindowList(MdiClientState& s) {
    // The id range is wider than the list can be, because a child may have gone since the list was
    // built. With first id 100 and 3 children it covers 100 to 111, so an entry numbered for a
    // fourth child is still found.
    HMENU menu = s.windowMenu;
    if (menu && IsMenu(menu)) {
        const UINT end = s.idFirstChild + static_cast<UINT>(s.children.size() + kWindowListSize);
        // Walks from the bottom up, so that a deletion does not shift the positions still to be
        // looked at.
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            const UINT id = GetMenuItemID(menu, i);
            if (id >= s.idFirstChild && id < end)
                DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        }
        // With the entries gone, the separator is taken to be the last item left. separatorAdded
        // keeps a separator of the application's own from being deleted when no list was put in.
        const int last = GetMenuItemCount(menu) - 1;
        if (s.separatorAdded && last >= 0)
            DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
    }
    s.separatorAdded = false;
}

// CreateWindowEx takes the id of a child window in its menu parameter.
HMENU idAsMenu(UINT id) { return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)); }

// Compares with the root window above the client rather than its direct parent, so the answer also
// holds when the client sits deeper in the window tree.
bool frameIsActive(HWND client) {
    HWND root = GetAncestor(client, GA_ROOT);
    return root && GetActiveWindow() == root;
}

// The highest visible child in z-order other than the one named.
HWND topVisibleChildExcept(const MdiClientState& s, HWND except) {
    for (HWND h = GetWindow(s.self, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h != except && mdiIsChild(s, h) && IsWindowVisible(h))
            return h;
    return nullptr;
}

// Gives a child's system menu its keys and the command for the next child.
void prepareSystemMenu(HWND child) {
    // A child without a system menu, possible under MDIS_ALLCHILDSTYLES, is left as it is. The key
    // names after the tabs are only shown; TranslateMDISysAccel does the work of the keys.
    HMENU menu = GetSystemMenu(child, FALSE);
    if (!menu)
        return;
    ModifyMenu(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | MF_STRING, SC_CLOSE, "&Close\tCtrl+F4");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
}

// Creates the child hidden and in its normal state, enters it in children, and only then shows,
// maximises and activates it. mdiMaximize and mdiActivate refuse a window that is not yet in the
// list, so this order matters.
HWND createChild(HWND client, MdiClientState* s, const MDICREATESTRUCT* mcs) {
    if (!mcs || !mcs->szClass)
        return nullptr;
    DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS;
    if (!(s->style & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const bool visible = (style & WS_VISIBLE) != 0;
    // A visible newcomer is also maximised when another child is maximised at the moment, so the
    // client stays in its maximised state.
    const bool maximize = (style & WS_MAXIMIZE) || (visible && s->maximized);
    style &= ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);

    RECT area;
    GetClientRect(client, &area);
    const int cw = area.right, ch = area.bottom;
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    // One default extent replaces both: a given cx is dropped when cy is CW_USEDEFAULT. The
    // position below works the same way.
    if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT) {
        cx = std::max(cw * 3 / 4, 1);
        cy = std::max(ch * 3 / 4, 1);
    }
    if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
        // The next place of the cascade, starting again where it would leave
        // the client.
        const int fits = std::max(1, std::min((cw - cx) / std::max(step, 1), (ch - cy) / std::max(step, 1)) + 1);
        // With a client of 800 by 600, a child of 600 by 450 and a step of 30, the width allows 6
        // steps and the height 5, so 6 places fit. The seventh child starts again at 0, the eighth
        // stands at 30, 30. A child larger than the client leaves one place, the corner.
        const int n = static_cast<int>(s->children.size()) % fits;
        x = n * step;
        y = n * step;
    }
    // The id matches the slot push_back will fill, which keeps children[i] at idFirstChild + i.
    const UINT id = s->idFirstChild + static_cast<UINT>(s->children.size());
    HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client, idAsMenu(id),
                                mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
    // Creation runs the child's window procedure, which may destroy the child or the client; the
    // old state pointer must not be used after it.
    s = mdiState(client);
    if (!child || !s || !IsWindow(child))
        return nullptr;
    s->children.push_back(child);
    prepareSystemMenu(child);
    if (visible) {
        ShowWindow(child, SW_SHOW);
        if (maximize && IsWindow(child))
            mdiMaximize(client, child);
        if (IsWindow(child))
            mdiActivate(client, child);
    }
    mdiRefreshWindowMenu(client);
    return IsWindow(child) ? child : nullptr;
}

// Passes activation on before destroying, so the child still receives its deactivation messages.
// The removal from children happens in mdiChildGone, reached from WM_DESTROY or WM_PARENTNOTIFY
// while DestroyWindow runs.
void destroyChild(HWND client, HWND child) {
    MdiClientState* s = mdiState(client);
    if (!s || !mdiIsChild(*s, child))
        return;
    if (s->active == child) {
        // The next child takes over (maximised when this one was) while
        // this one is still whole.
        const bool wasMaximized = s->maximized == child;
        HWND next = topVisibleChildExcept(*s, child);
        // With no other visible child next is null, which leaves the client without an active
        // child.
        mdiActivate(client, next);
        s = mdiState(client);
        if (wasMaximized && next && s && s->active == next && IsWindow(next))
            mdiMaximize(client, next);
    }
    // The messages sent by the activation may already have destroyed the child.
    if (IsWindow(child))
        DestroyWindow(child);
}

// Answers the frame menu in force before the call: the one last set here, or else the frame's own.
// A null argument leaves that menu unchanged, so either can be replaced alone.
LRESULT setMenu(HWND client, MdiClientState* s, HMENU frameMenu, HMENU windowMenu) {
    HWND frame = GetParent(client);
    HMENU old = s->frameMenu ? s->frameMenu : (frame ? GetMenu(frame) : nullptr);
    if (windowMenu && windowMenu != s->windowMenu) {
        // The list moves to the new window menu.
        removeWindowList(*s);
        // Must follow the removal, which works on the menu that s.windowMenu names.
        s->windowMenu = windowMenu;
    }
    if (frameMenu) {
        s->frameMenu = frameMenu;
        if (frame)
            SetMenu(frame, frameMenu);
    }
    mdiRefreshWindowMenu(client);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT clientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto state = std::make_unique<MdiClientState>();
        state->self = hwnd;
        // Kept for createChild, which tests MDIS_ALLCHILDSTYLES in it.
        state->style = cs ? static_cast<DWORD>(cs->style) : 0;
        if (cs && cs->lpCreateParams) {
            const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            state->windowMenu = ccs->hWindowMenu;
            state->idFirstChild = ccs->idFirstChild;
        }
        states()[hwnd] = std::move(state);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // WM_NCDESTROY is the last message a window gets, so the state stays available while the
        // children are being destroyed.
        states().erase(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    MdiClientState* s = mdiState(hwnd);
    // Messages that come before WM_CREATE, such as WM_NCCREATE, find no state and take the default
    // path.
    if (!s)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_MDICREATE:
        return reinterpret_cast<LRESULT>(createChild(hwnd, s, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY: destroyChild(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIACTIVATE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        if (child && mdiIsChild(*s, child))
            mdiActivate(hwnd, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        // The BOOL behind lParam is optional and tells whether the active child is the maximised
        // one; without an active child it is FALSE.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = s->active && s->maximized == s->active ? TRUE : FALSE;
        return reinterpret_cast<LRESULT>(s->active);
    case WM_MDINEXT: mdiNext(hwnd, reinterpret_cast<HWND>(wParam), lParam != 0); return 0;
    case WM_MDIMAXIMIZE: mdiMaximize(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIRESTORE: mdiRestore(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDITILE: mdiTile(hwnd, wParam); return TRUE;
    case WM_MDICASCADE: mdiCascade(hwnd, wParam); return TRUE;
    case WM_MDIICONARRANGE: mdiArrangeIcons(hwnd); return 0;
    case WM_MDISETMENU: return setMenu(hwnd, s, reinterpret_cast<HMENU>(wParam), reinterpret_cast<HMENU>(lParam));
    case WM_MDIREFRESHMENU: mdiRefreshWindowMenu(hwnd); return reinterpret_cast<LRESULT>(s->frameMenu);
    // Catches children whose own procedure does not pass WM_DESTROY to DefMDIChildProc. For the
    // others mdiChildGone has already run and does nothing the second time.
    case WM_PARENTNOTIFY:
        if (LOWORD(wParam) == WM_DESTROY)
            mdiChildGone(hwnd, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SETFOCUS:
        // The client hands the focus on to its active child, but keeps it when that child is
        // minimised.
        if (s->active && IsWindow(s->active) && !IsIconic(s->active))
            SetFocus(s->active);
        return 0;
    case WM_SIZE: {
        // Maximising the child again fits it to the new client size. Its saved normal rectangle
        // survives, since mdiMaximize does not record one for a child that is already maximised.
        if (s->maximized && IsWindow(s->maximized))
            mdiMaximize(hwnd, s->maximized);
        mdiArrangeIcons(hwnd);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterMdiClientClass() {
    WNDCLASS existing;
    if (GetClassInfo(nullptr, MDICLIENT_CLASS, &existing))
        return;
    WNDCLASS wc;
    wc.lpfnWndProc = &clientProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
    wc.lpszClassName = MDICLIENT_CLASS;
    RegisterClass(&wc);
}

// The pointer is good only until the client's WM_NCDESTROY. Look it up again after any call that
// can run window procedures, and expect null.
MdiClientState* mdiState(HWND client) {
    auto& map = states();
    auto it = map.find(client);
    if (it == map.end() || !IsWindow(client))
        return nullptr;
    return it->second.get();
}

HWND mdiClientOf(HWND child) {
    HWND parent = GetParent(child);
    return parent && mdiState(parent) ? parent : nullptr;
}

bool mdiIsChild(const MdiClientState& s, HWND child) {
    return child && std::find(s.children.begin(), s.children.end(), child) != s.children.end();
}

RECT mdiChildRect(HWND client, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(client, &tl);
    ScreenToClient(client, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

// Makes child the active one, or none when child is null; a window that is not a child of the
// client is ignored. Calls may nest: a handler that activates another child makes the outer call
// stop at its next check.
void mdiActivate(HWND client, HWND child) {
    MdiClientState* s = mdiState(client);
    if (!s || (child && !mdiIsChild(*s, child)))
        return;
    HWND old = s->active;
    // Already active: at most the focus is put right. Focus on a control inside the child is left
    // where it is.
    if (old == child) {
        if (child && frameIsActive(client) && !IsChild(child, GetFocus()) && GetFocus() != child)
            SetFocus(child);
        return;
    }
    const bool wasMaximized = old && s->maximized == old;
    // Set before any message goes out, so a nested call for the same child, such as one from its
    // WM_SETFOCUS, takes the short path above instead of repeating the sequence.
    s->active = child;
    // Every send below may run code that destroys windows or activates
    // another child: the state is looked up again after each, and a later
    // decision (s->active changed) wins.
    auto decided = [&] {
        s = mdiState(client);
        return !s || s->active != child;
    };
    // mdiChildGone clears active before it calls here, so a child being destroyed is not sent
    // these messages.
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        if (decided())
            return;
        if (IsWindow(old))
            SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        if (decided())
            return;
    }
    if (!child) {
        // Rebuilding the list takes the check mark off the former active child.
        mdiRefreshWindowMenu(client);
        return;
    }
    if (wasMaximized && IsWindow(child)) {
        // This also restores the old child. As active already names the new one, mdiMaximize does
        // not call back into activation.
        mdiMaximize(client, child);
        if (decided())
            return;
    }
    if (IsWindow(child))
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (decided())
        return;
    // Under an inactive frame the caption is drawn inactive; DefFrameProc's WM_NCACTIVATE switches
    // it when the frame gains activation.
    if (IsWindow(child))
        SendMessage(child, WM_NCACTIVATE, frameIsActive(client) ? TRUE : FALSE, 0);
    if (decided())
        return;
    if (IsWindow(child))
        SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    if (decided() || !IsWindow(child))
        return;
    if (frameIsActive(client) && !IsChild(child, GetFocus()) && GetFocus() != child)
        SetFocus(child);
    if (mdiState(client))
        mdiRefreshWindowMenu(client);
}

void mdiMaximize(HWND client, HWND child) {
    MdiClientState* s = mdiState(client);
    if (!s || !mdiIsChild(*s, child) || !IsWindow(child))
        return;
    // At most one child is maximised. Restoring the other sends it size messages, hence the new
    // lookup and the IsWindow test that follow.
    if (s->maximized && s->maximized != child && IsWindow(s->maximized))
        mdiRestore(client, s->maximized);
    if (!(s = mdiState(client)) || !IsWindow(child))
        return;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
    // Recorded only from the normal state; otherwise the maximised or icon rectangle would replace
    // the one to return to.
    if (!(style & (WS_MAXIMIZE | WS_MINIMIZE)))
        s->normal[child] = mdiChildRect(client, child);
    SetWindowLongPtr(child, GWL_STYLE, static_cast<LONG_PTR>((style & ~WS_MINIMIZE) | WS_MAXIMIZE));
    // Set before the window is resized, so code run by the size messages already sees this child
    // as the maximised one.
    s->maximized = child;
    // The client area of the child covers the client; the frame around it
    // lies outside.
    RECT area;
    // For a client of 800 by 600, with borders of 4 and a caption of 19, the rectangle grows to
    // -4, -23, 804, 604: a window of 808 by 627 whose client area is exactly 800 by 600.
    GetClientRect(client, &area);
    AdjustWindowRectEx(&area, (style & ~WS_MINIMIZE) | WS_MAXIMIZE, FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(child, GWL_EXSTYLE)));
    SetWindowPos(child, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    s = mdiState(client);
    if (s && s->active != child && IsWindow(child))
        mdiActivate(client, child);
}

// Goes straight to the normal state, also for a child that was maximised before it was minimised.
// A child already normal is left alone.
void mdiRestore(HWND client, HWND child) {
    MdiClientState* s = mdiState(client);
    if (!s || !mdiIsChild(*s, child) || !IsWindow(child))
        return;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
    if (!(style & (WS_MAXIMIZE | WS_MINIMIZE)))
        return;
    // The current rectangle serves when none was saved. A saved one is erased on use, so normal
    // holds no entry for a restored child.
    RECT normal = mdiChildRect(client, child);
    if (auto it = s->normal.find(child); it != s->normal.end()) {
        normal = it->second;
        s->normal.erase(it);
    }
    if (s->maximized == child)
        s->maximized = nullptr;
    SetWindowLongPtr(child, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_MAXIMIZE | WS_MINIMIZE)));
    SetWindowPos(child, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The icons are arranged anew once one of them has left.
    if (style & WS_MINIMIZE)
        mdiArrangeIcons(client);
}

void mdiMinimize(HWND client, HWND child) {
    MdiClientState* s = mdiState(client);
    if (!s || !mdiIsChild(*s, child) || !IsWindow(child))
        return;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
    if (style & WS_MINIMIZE)
        return;
    // A child coming from the maximised state keeps the rectangle saved when it was maximised.
    if (!(style & WS_MAXIMIZE))
        s->normal[child] = mdiChildRect(client, child);
    if (s->maximized == child)
        s->maximized = nullptr;
    SetWindowLongPtr(child, GWL_STYLE, static_cast<LONG_PTR>((style & ~WS_MAXIMIZE) | WS_MINIMIZE));
    // Placed off the client first; the icon arrangement gives it its place.
    SetWindowPos(child, nullptr, -32000, -32000, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    mdiArrangeIcons(client);
}

void mdiNext(HWND client, HWND child, bool previous) {
    MdiClientState* s = mdiState(client);
    if (!s)
        return;
    // A null child means the active one. Nothing happens when neither exists, or below when the
    // child is hidden, disabled or the only candidate.
    HWND current = child ? child : s->active;
    if (!current || !mdiIsChild(*s, current))
        return;
    // Visible, enabled children in z-order, top first.
    std::vector<HWND> order;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (mdiIsChild(*s, h) && IsWindowVisible(h) && IsWindowEnabled(h))
            order.push_back(h);
    auto at = std::find(order.begin(), order.end(), current);
    if (order.size() < 2 || at == order.end())
        return;
    HWND next = nullptr;
    if (previous) {
        // Going back takes the bottom child, or the one above it when the current child is itself
        // at the bottom.
        next = order.back() == current ? order[order.size() - 2] : order.back();
    } else {
        ++at;
        next = at == order.end() ? order.front() : *at;
    }
    mdiActivate(client, next);
    // Going forward puts the child left behind at the bottom, so that
    // repeating walks every child once.
    s = mdiState(client);
    // From z-order A, B, C with A active: B is raised and A sent down, giving B, C, A; the next
    // call gives C, A, B, and then A again. If a handler chose another child meanwhile, the order
    // is left alone.
    if (!previous && s && s->active == next && IsWindow(current) && current != next)
        SetWindowPos(current, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void mdiChildGone(HWND client, HWND child) {
    MdiClientState* s = mdiState(client);
    if (!s || !mdiIsChild(*s, child))
        return;
    // The child with the highest id takes the id of the one that goes.
    auto it = std::find(s->children.begin(), s->children.end(), child);
    // With first id 100 and children A, B, C, D, losing B moves D into slot 1 with id 101, leaving
    // A, D, C as 100 to 102. When the last child itself goes, dropping it is enough.
    const auto index = static_cast<std::size_t>(it - s->children.begin());
    HWND last = s->children.back();
    s->children.pop_back();
    if (last != child) {
        s->children[index] = last;
        if (IsWindow(last))
            SetWindowLongPtr(last, GWLP_ID, static_cast<LONG_PTR>(s->idFirstChild + index));
    }
    s->normal.erase(child);
    const bool wasMaximized = s->maximized == child;
    if (wasMaximized)
        s->maximized = nullptr;
    if (s->active == child) {
        HWND next = topVisibleChildExcept(*s, child);
        // Cleared first, so mdiActivate sees no old child. It then cannot carry the maximised
        // state over either, which is why that is done explicitly below.
        s->active = nullptr;
        if (next) {
            mdiActivate(client, next);
            s = mdiState(client);
            if (wasMaximized && s && s->active == next && IsWindow(next))
                mdiMaximize(client, next);
        }
    }
    if (mdiState(client))
        mdiRefreshWindowMenu(client);
}

void mdiRefreshWindowMenu(HWND client) {
    MdiClientState* s = mdiState(client);
    if (!s || !s->windowMenu || !IsMenu(s->windowMenu))
        return;
    HMENU menu = s->windowMenu;
    // Rebuilds the list from nothing, so titles, check mark and numbers are all current.
    removeWindowList(*s);
    int number = 0;
    // The number shown counts visible children, while the id follows the slot. With first id 100
    // and the second of three children hidden, the entries are 1 with id 100 and 2 with id 102,
    // and DefFrameProc finds the child by subtracting the first id.
    for (std::size_t i = 0; i < s->children.size() && number < kWindowListSize; ++i) {
        HWND h = s->children[i];
        if (!IsWindowVisible(h))
            continue;
        // The separator comes with the first entry, so a client without visible children adds
        // nothing to the menu.
        if (number == 0) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            s->separatorAdded = true;
        }
        ++number;
        const std::string text = "&" + std::to_string(number) + " " + windowText(h);
        AppendMenu(menu, MF_STRING | (h == s->active ? MF_CHECKED : MF_UNCHECKED),
                   s->idFirstChild + static_cast<UINT>(i), text.c_str());
    }
    // Past nine, the rest are reached through the "More Windows" dialog; its
    // entry takes the id after the last child's, inside the list's range.
    if (mdiVisibleChildren(*s) > kWindowListSize)
        AppendMenu(menu, MF_STRING, s->idFirstChild + static_cast<UINT>(s->children.size()), "&More Windows...");
}

}  // namespace win
