// Tab between the panes of a frame: a pane's controls sit in no dialog, so
// the group that holds them moves the focus on, to the next group the frame
// shows or to the active view, and the window taking the focus tells
// assistive programs so. The frame's next-pane keys walk the same cycle.
#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"

#include <vector>

namespace VNT {

namespace {

// The most windows looked through for the frame's groups.
constexpr std::size_t kMostWindows = 4096;

// The groups under `parent` that show a pane which can take the focus, in
// window order (depth first).
void collectGroups(win::HWND parent, std::vector<CSTKDockingPaneTabbedContainer*>* groups, std::size_t* seen) {
    for (win::HWND w = win::GetWindow(parent, win::GW_CHILD); w && *seen < kMostWindows;
         w = win::GetWindow(w, win::GW_HWNDNEXT)) {
        ++*seen;
        if (!win::IsWindowVisible(w))
            continue;
        auto* group = dynamic_cast<CSTKDockingPaneTabbedContainer*>(win::CWnd::FromHandlePermanent(w));
        const CSTKDockingPane* pane = group ? group->GetSelected() : nullptr;
        if (pane && pane->GetHwnd() && win::IsWindowVisible(pane->GetHwnd()) && win::IsWindowEnabled(pane->GetHwnd()))
            groups->push_back(group);
        else if (!group)
            collectGroups(w, groups, seen);
    }
}

bool keyDown(int key) { return (win::GetKeyState(key) & 0x8000) != 0; }

// The active view of the frame's active document frame: where the keyboard
// works on the document; null without one.
win::HWND activeViewOf(win::HWND root) {
    auto* frame = dynamic_cast<win::CFrameWnd*>(win::CWnd::FromHandlePermanent(root));
    win::CFrameWnd* active = frame ? frame->GetActiveFrame() : nullptr;
    win::CView* view = active ? active->GetActiveView() : nullptr;
    const win::HWND h = view ? view->GetSafeHwnd() : nullptr;
    return h && win::IsWindowVisible(h) && win::IsWindowEnabled(h) ? h : nullptr;
}

bool within(win::HWND outer, win::HWND inner) { return inner && (inner == outer || win::IsChild(outer, inner)); }

}  // namespace

win::BOOL STKFocusNextPane(win::HWND root, win::BOOL back) {
    if (!root)
        return win::FALSE;
    // The cycle: the active view, then each group that shows a pane, in
    // window order.
    std::vector<CSTKDockingPaneTabbedContainer*> groups;
    std::size_t seen = 0;
    collectGroups(root, &groups, &seen);
    const win::HWND view = activeViewOf(root);
    const std::size_t count = groups.size() + (view ? 1 : 0);
    if (count < 2)
        return win::FALSE;
    const win::HWND focus = win::GetFocus();
    std::size_t at = count;  // nowhere in the cycle: the first step starts it
    if (view && within(view, focus))
        at = 0;
    for (std::size_t i = 0; i < groups.size() && at == count; ++i)
        if (within(groups[i]->GetSafeHwnd(), focus))
            at = i + (view ? 1 : 0);
    std::size_t next = 0;
    if (at == count)
        next = back ? count - 1 : 0;
    else
        next = back ? (at + count - 1) % count : (at + 1) % count;
    if (view && next == 0)
        win::SetFocus(view);
    else
        groups[next - (view ? 1 : 0)]->Activate();
    return win::TRUE;
}

win::BOOL CSTKDockingPaneTabbedContainer::PreTranslateMessage(win::MSG* msg) {
    if (!msg || msg->message != win::WM_KEYDOWN || msg->wParam != static_cast<win::WPARAM>(win::VK_TAB) ||
        keyDown(win::VK_CONTROL) || keyDown(win::VK_MENU) || !m_hWnd)
        return win::CWnd::PreTranslateMessage(msg);
    const win::HWND focus = win::GetFocus();
    if (!focus || (focus != m_hWnd && !win::IsChild(m_hWnd, focus)))
        return win::CWnd::PreTranslateMessage(msg);
    const win::LRESULT wants =
        win::SendMessage(focus, win::WM_GETDLGCODE, msg->wParam, reinterpret_cast<win::LPARAM>(msg));
    if (wants & (win::DLGC_WANTTAB | win::DLGC_WANTALLKEYS))
        return win::CWnd::PreTranslateMessage(msg);
    if (!STKFocusNextPane(win::GetAncestor(m_hWnd, win::GA_ROOT), keyDown(win::VK_SHIFT) ? win::TRUE : win::FALSE))
        return win::CWnd::PreTranslateMessage(msg);
    return win::TRUE;
}

}  // namespace VNT
