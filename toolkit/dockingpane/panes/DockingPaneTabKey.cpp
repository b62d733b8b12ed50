// Tab between the panes of a frame: a pane's controls sit in no dialog, so
// the group that holds them moves the focus on, to the next group the frame
// shows, and the window taking the focus tells assistive programs so.
#include "platform/comctl/ControlMessages.h"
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

}  // namespace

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
    std::vector<CSTKDockingPaneTabbedContainer*> groups;
    std::size_t seen = 0;
    collectGroups(win::GetAncestor(m_hWnd, win::GA_ROOT), &groups, &seen);
    std::size_t at = 0;
    while (at < groups.size() && groups[at] != this)
        ++at;
    if (groups.size() < 2 || at == groups.size())
        return win::CWnd::PreTranslateMessage(msg);
    const std::size_t next =
        keyDown(win::VK_SHIFT) ? (at + groups.size() - 1) % groups.size() : (at + 1) % groups.size();
    groups[next]->Activate();
    return win::TRUE;
}

}  // namespace VNT
