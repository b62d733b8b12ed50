#include "studio/panes/ExplorerPane.h"

#include "studio/frame/CMainFrame.h"
#include "studio/frame/WrapperView.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "studio/panes/ExplorerSelectionTree.h"
#include "studio/panes/ReflectionMetadata.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

namespace {

// The pane's window: a view that the selection tree fills (the view gives
// the tree its size and the commands the view leaves unhandled, and
// reflects the tree's notifications back to it). The focus given to the
// view, as showing the pane does, goes on to the tree, which takes the
// keys. The view releases itself with its window.
class CExplorerView : public CWrapperViewOf<CSelectionTreeCtrl> {
public:
    CExplorerView() = default;
    static CExplorerView* live;

    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override {
        if (message == win::WM_SETFOCUS && win::IsWindow(get().GetSafeHwnd())) {
            win::SetFocus(get().GetSafeHwnd());
            if (result)
                *result = 0;
            return win::TRUE;
        }
        return CWrapperViewOf::OnWndMsg(message, wParam, lParam, result);
    }

protected:
    void PostNcDestroy() override {
        if (live == this)
            live = nullptr;
        CWrapperViewOf::PostNcDestroy();
    }
};

CExplorerView* CExplorerView::live = nullptr;

}  // namespace

win::HWND createExplorerPane(win::CWnd* parent) {
    CExplorerView* view = nullptr;
    try {
        view = new CExplorerView;
    } catch (const std::exception&) {
        return nullptr;  // no class images: the pane stays empty
    }
    // From a made window on, the view is released with it.
    if (!view->Create(nullptr, "Explorer", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 0, 0}, parent,
                      CMainFrame::kExplorerPane))
        return nullptr;
    const win::HWND hwnd = view->GetSafeHwnd();
    CExplorerView::live = view;
    view->SendMessage(win::WM_INITIALUPDATE, 0, 0);
    return win::IsWindow(hwnd) ? hwnd : nullptr;
}

CSelectionTreeCtrl* explorerTree() {
    CExplorerView* view = CExplorerView::live;
    return view && win::IsWindow(view->GetSafeHwnd()) ? &view->get() : nullptr;
}

bool describeExplorerTree(std::vector<std::string>* lines, std::string* error) {
    CSelectionTreeCtrl* tree = explorerTree();
    if (!tree || !tree->GetSafeHwnd()) {
        *error = "the explorer is not shown";
        return false;
    }
    lines->clear();
    for (win::HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextVisibleItem(item)) {
        int depth = 0;
        for (win::HTREEITEM up = tree->GetParentItem(item); up; up = tree->GetParentItem(up))
            ++depth;
        win::RECT r{};
        tree->GetItemRect(item, &r, win::TRUE);
        win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        win::ClientToScreen(tree->GetSafeHwnd(), &corners[0]);
        win::ClientToScreen(tree->GetSafeHwnd(), &corners[1]);
        const bool expanded = (tree->GetItemState(item, win::TVIS_EXPANDED) & win::TVIS_EXPANDED) != 0;
        char tail[160];
        std::snprintf(tail, sizeof tail, "\" depth=%d selected=%d expanded=%d rect=%ld,%ld,%ld,%ld", depth,
                      tree->IsSelected(item) ? 1 : 0, expanded ? 1 : 0, static_cast<long>(corners[0].x),
                      static_cast<long>(corners[0].y), static_cast<long>(corners[1].x),
                      static_cast<long>(corners[1].y));
        lines->push_back("item \"" + std::string(tree->GetItemText(item)) + tail);
    }
    return true;
}

void registerExplorerPane() {
    Reflection::Metadata::registerClasses();
    CMainFrame::registerPaneWindow(CMainFrame::kExplorerPane, createExplorerPane);
}

}  // namespace VNT
