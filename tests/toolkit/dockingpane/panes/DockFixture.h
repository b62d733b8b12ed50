// A docking manager on the headless screen: a plain top-level window as the
// site (it lays the manager out on WM_SIZE and answers the manager's
// notifications through a hook), plus a compact text form of the layout.
#pragma once

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include <functional>
#include <string>

namespace dock_test {

class DockSite : public win::CWnd {
public:
    // Returns TRUE with *result set for each message it handles itself, so those never reach
    // CWnd::OnWndMsg; the rest fall through to it.
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override {
        if (message == win::WM_SIZE) {
            ++sizes;
            // The id range 0 to 0xFFFF takes in every child bar, and the space left over goes to
            // the child with id AFX_IDW_PANE_FIRST.
            RepositionBars(0, 0xFFFF, win::AFX_IDW_PANE_FIRST);
            *result = 0;
            return win::TRUE;
        }
        // Calling an empty std::function throws, so a site without a notify hook answers 0 here
        // instead.
        if (message == VNT::STK_WM_DOCKINGPANE_NOTIFY) {
            *result = notify ? notify(wParam, lParam) : 0;
            return win::TRUE;
        }
        if (message == win::WM_USER + 1 && onUser) {
            onUser();
            *result = 0;
            return win::TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    std::function<win::LRESULT(win::WPARAM, win::LPARAM)> notify;
    std::function<void()> onUser;
    int sizes = 0;
};

struct DockHost {
    // The window class must be registered before CreateEx can name it, and the site needs its
    // window before the manager is installed on it.
    explicit DockHost(win::SIZE size = win::SIZE{600, 400}, win::DWORD exStyle = 0) {
        VNT::STKRegisterWindowClass(nullptr, "DockTestSite", 0);
        site.CreateEx(exStyle, "DockTestSite", "dock", win::WS_POPUP | win::WS_VISIBLE, 0, 0, size.cx, size.cy, nullptr,
                      nullptr);
        manager.InstallDockingPanes(&site);
    }
    // The destructor body runs before the members are destroyed, so the panes go while the site's
    // window and its hooks still exist. The hooks may therefore still be called from here.
    ~DockHost() { manager.DestroyAll(); }
    // Lays the site out now and lets every posted message run.
    void layout() {
        // Messages already waiting are handled first, so the layout sees their effect; the second
        // pump handles what the layout itself posted.
        uitest::Screen::pump();
        site.RepositionBars(0, 0xFFFF, win::AFX_IDW_PANE_FIRST);
        uitest::Screen::pump();
    }
    VNT::CSTKDockingPane* pane(int id, const char* title, int direction, VNT::CSTKDockingPaneBase* neighbour = nullptr,
                               win::SIZE size = win::SIZE{200, 120}) {
        VNT::CSTKDockingPane* p =
            manager.CreatePane(static_cast<win::UINT>(id), win::RECT{0, 0, size.cx, size.cy}, direction, neighbour);
        // When the manager creates no pane, the caller gets the null pointer back.
        if (p)
            p->SetTitle(title);
        return p;
    }

    // Declared first, so the screen is constructed before the site and the manager and destroyed
    // after both.
    uitest::Screen screen;
    DockSite site;
    VNT::CSTKDockingPaneManager manager;
};

// H(...) and V(...) splitters, [A,B] tab groups by pane title, "client",
// F(...) floating frames.
inline std::string describe(const VNT::CSTKDockingPaneBase* node) {
    using namespace VNT;
    if (!node)
        return "-";
    switch (node->GetType()) {
    case stkDockingPaneTypePane: return static_cast<const CSTKDockingPane*>(node)->GetTitle().GetString();
    case stkDockingPaneTypeClientContainer: return "client";
    case stkDockingPaneTypeMiniWnd:
        return "F(" + describe(static_cast<const CSTKDockingPaneMiniWnd*>(node)->GetTopContainer()) + ")";
    default: break;
    }
    // Every type not handled above is read as a container with m_children. A further node type
    // without children needs its own case in the switch.
    const auto* container = static_cast<const CSTKDockingPaneBaseContainer*>(node);
    std::string text;
    if (node->GetType() == stkDockingPaneTypeSplitterContainer)
        text = static_cast<const CSTKDockingPaneSplitterContainer*>(node)->IsHorizontal() ? "H(" : "V(";
    else
        text = "[";
    // Children are written in order with a comma before all but the first, as in H([A],client); a
    // container without children gives [] or H().
    for (size_t i = 0; i < container->m_children.size(); ++i)
        text += (i ? "," : "") + describe(container->m_children[i]);
    return text + (node->GetType() == stkDockingPaneTypeSplitterContainer ? ")" : "]");
}

// Every root of the live layout: the top container first, then the
// floating frames.
inline std::string describeAll(const VNT::CSTKDockingPaneManager& manager) {
    std::string text = describe(manager.GetTopPane());
    // The stack also holds nodes that are not frames, so it is filtered by type. Hidden frames are
    // listed too.
    for (VNT::CSTKDockingPaneBase* node : manager.GetPaneStack())
        if (node->GetType() == VNT::stkDockingPaneTypeMiniWnd)
            text += " " + describe(node);
    return text;
}

}  // namespace dock_test
