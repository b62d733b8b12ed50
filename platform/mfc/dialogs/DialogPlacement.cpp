/*
 * A per-thread CBT hook notices top-level dialogs as they are created and puts placementProc in
 * front of their window procedure, which centres them after their first WM_INITDIALOG. The
 * outermost scope installs the hook and the last to end removes it; nested scopes only change
 * evenWhenPlaced, which is copied into a dialog's record at creation. A record lasts until
 * WM_NCDESTROY, so a dialog that outlives its scope is still handled. The state is thread-local,
 * so scopes must end on the thread that opened them, in reverse order.
 */
#include "platform/mfc/dialogs/DialogPlacement.h"

#include "platform/comctl/dialog/Dialogs.h"
#include "platform/window/Messaging.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace win {

namespace {

struct Watched {
    WNDPROC previous = nullptr;
    bool evenWhenPlaced = false;
    bool initialised = false;
};

struct PlacementState {
    HHOOK hook = nullptr;
    int depth = 0;
    bool evenWhenPlaced = false;
    std::unordered_map<HWND, Watched> watched;
};

PlacementState& placement() {
    thread_local PlacementState state;
    return state;
}

LRESULT placementProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& watched = placement().watched;
    auto it = watched.find(hwnd);
    if (it == watched.end())
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Copied out of the map before forwarding: the dialog's handler may destroy the window or
    // create further dialogs, and either can invalidate the iterator.
    const WNDPROC previous = it->second.previous;
    if (message == WM_NCDESTROY) {
        // Handles are reused, so the record goes with the window; a later dialog with the same
        // handle is then watched afresh.
        watched.erase(it);
        return CallWindowProc(previous, hwnd, message, wParam, lParam);
    }
    if (message != WM_INITDIALOG || it->second.initialised)
        return CallWindowProc(previous, hwnd, message, wParam, lParam);
    // Set before forwarding, so a second WM_INITDIALOG, even one sent from inside the handler, is
    // merely passed on.
    it->second.initialised = true;
    const bool evenWhenPlaced = it->second.evenWhenPlaced;
    RECT before{};
    GetWindowRect(hwnd, &before);
    const LRESULT result = CallWindowProc(previous, hwnd, message, wParam, lParam);
    RECT after{};
    if (!IsWindow(hwnd) || IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &after))
        return result;
    // Only the top left corner counts as placing: a dialog that merely grew from (100, 80) is
    // centred, one that moved to (101, 80) is not unless the flag is set.
    if (evenWhenPlaced || (after.left == before.left && after.top == before.top))
        AfxCentreOnOwner(hwnd);
    return result;
}

LRESULT placementHook(int code, WPARAM wParam, LPARAM lParam) {
    PlacementState& state = placement();
    if (code == HCBT_CREATEWND) {
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        const auto* create = reinterpret_cast<const CBT_CREATEWND*>(lParam);
        char cls[16] = {};
        GetClassName(hwnd, cls, sizeof cls);
        const bool topLevel = create && create->lpcs && !(create->lpcs->style & WS_CHILD);
        if (topLevel && std::strcmp(cls, WC_DIALOG) == 0 && !state.watched.count(hwnd)) {
            const auto previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&placementProc)));
            if (previous && previous != &placementProc)
                state.watched[hwnd] = Watched{previous, state.evenWhenPlaced, false};
        }
    }
    return CallNextHookEx(state.hook, code, wParam, lParam);
}

}  // namespace

AfxDialogPlacement::AfxDialogPlacement(bool evenWhenPlaced) {
    PlacementState& state = placement();
    outerEvenWhenPlaced_ = state.evenWhenPlaced;
    state.evenWhenPlaced = evenWhenPlaced;
    // With two nested scopes the depth goes 1, 2, 1, 0, and the hook is set and removed only at
    // the ends.
    if (state.depth++ == 0)
        state.hook = SetWindowsHookEx(WH_CBT, &placementHook, nullptr, 0);
}

AfxDialogPlacement::~AfxDialogPlacement() {
    PlacementState& state = placement();
    state.evenWhenPlaced = outerEvenWhenPlaced_;
    if (--state.depth == 0 && state.hook) {
        UnhookWindowsHookEx(state.hook);
        state.hook = nullptr;
    }
}

void AfxCentreOnOwner(HWND hwnd) {
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    const HWND frame = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    RECT outer{}, own{};
    if (!frame || !IsWindowVisible(frame) || !GetWindowRect(frame, &outer) || !GetWindowRect(hwnd, &own))
        return;
    const int width = own.right - own.left, height = own.bottom - own.top;
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    int x = outer.left + (outer.right - outer.left - width) / 2;
    int y = outer.top + (outer.bottom - outer.top - height) / 2;
    MONITORINFO info;
    if (GetMonitorInfo(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &info)) {
        // The caption stays reachable: the dialog does not leave the work area.
        const RECT& work = info.rcWork;
        // The outer max wins when the dialog is larger than the work area: 1200 wide on 0 to 1000
        // gives min(x, -200), then 0, so the left edge shows.
        x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
        y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
    }
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace win
