/*
 * Hosts the explorer tree in a pane window and can describe the shown tree as text.
 * registerExplorerPane declares the metadata classes, then installs a factory that the main frame
 * uses to make the pane. A pane whose creation succeeds is remembered in livePane, and
 * explorerTree reaches the tree through that pointer. describeExplorerTree builds on explorerTree
 * and writes one line per item.
 */
#include "studio/ExplorerPane.h"

#include "app/studio/CMainFrame.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "studio/ExplorerSelectionTree.h"
#include "studio/ReflectionMetadata.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

namespace {

// The pane's window: a plain host that the tree fills and that hears the
// tree's notifications (reflected back to it). It deletes itself with its
// window.
class CExplorerPaneWindow : public win::CWnd {
public:
    bool create(win::CWnd* parent) {
        if (!CreateEx(0, win::AfxRegisterWndClass(0), "Explorer", win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN,
                      0, 0, 200, 300, parent ? parent->GetSafeHwnd() : nullptr, nullptr))
            return false;
        try {
            tree = std::make_unique<CSelectionTreeCtrl>();
        } catch (const std::exception&) {
            return false;  // no class images: the pane stays empty
        }
        win::RECT client{};
        GetClientRect(&client);
        return tree->Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_TABSTOP, client, this, kTreeId) != win::FALSE;
    }

    CSelectionTreeCtrl* getTree() const { return tree.get(); }

    // WM_SIZE can arrive while CreateEx is still running, before the tree exists, hence the checks
    // on both the object and its window. The size is packed in lParam, width in the low word:
    // 0x012C00C8 means 200 wide and 300 high.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override {
        switch (message) {
        case win::WM_SIZE:
            if (tree && tree->GetSafeHwnd())
                tree->MoveWindow(0, 0, static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF),
                                 win::TRUE);
            break;
        case win::WM_SETFOCUS:
            if (tree && tree->GetSafeHwnd())
                win::SetFocus(tree->GetSafeHwnd());
            return 0;
        case win::WM_DESTROY:
            // The parent gets WM_DESTROY before its child windows are destroyed. From here on
            // getTree returns null, although the pane's own window still exists.
            tree.reset();
            break;
        default: break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
    // Requires that the pane was allocated with new and that nobody else deletes it once its
    // window exists.
    void PostNcDestroy() override { delete this; }

private:
    static constexpr win::UINT kTreeId = 0xE900;
    std::unique_ptr<CSelectionTreeCtrl> tree;
};

CExplorerPaneWindow* livePane = nullptr;

}  // namespace

CSelectionTreeCtrl* explorerTree() {
    return livePane && win::IsWindow(livePane->GetSafeHwnd()) ? livePane->getTree() : nullptr;
}

// On failure only error is set and lines keeps its old content.
bool describeExplorerTree(std::vector<std::string>* lines, std::string* error) {
    CSelectionTreeCtrl* tree = explorerTree();
    if (!tree || !tree->GetSafeHwnd()) {
        *error = "the explorer is not shown";
        return false;
    }
    lines->clear();
    // Visible here means that all parents are expanded: items scrolled out of view are listed,
    // children of a collapsed item are not.
    for (win::HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextVisibleItem(item)) {
        // Depth is the number of ancestors: 0 for a root item, 2 for its grandchild.
        int depth = 0;
        for (win::HTREEITEM up = tree->GetParentItem(item); up; up = tree->GetParentItem(up))
            ++depth;
        win::RECT r{};
        tree->GetItemRect(item, &r, win::TRUE);
        win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        win::ClientToScreen(tree->GetSafeHwnd(), &corners[0]);
        win::ClientToScreen(tree->GetSafeHwnd(), &corners[1]);
        const bool expanded = (tree->GetItemState(item, win::TVIS_EXPANDED) & win::TVIS_EXPANDED) != 0;
        // Holds only the numbers and their labels, which have a bounded length; the item text is
        // joined as a std::string, so a long name is not cut.
        char tail[160];
        std::snprintf(tail, sizeof tail, "\" depth=%d selected=%d expanded=%d rect=%ld,%ld,%ld,%ld", depth,
                      tree->IsSelected(item) ? 1 : 0, expanded ? 1 : 0, static_cast<long>(corners[0].x),
                      static_cast<long>(corners[0].y), static_cast<long>(corners[1].x), static_cast<long>(corners[1].y));
        lines->push_back("item \"" + std::string(tree->GetItemText(item)) + tail);
    }
    return true;
}

void registerExplorerPane() {
    Reflection::Metadata::registerClasses();
    CMainFrame::registerPaneWindow(CMainFrame::kExplorerPane, [](win::CWnd* parent) -> win::HWND {
        auto* pane = new CExplorerPaneWindow;
        if (!pane->create(parent)) {
            if (pane->GetSafeHwnd())
                pane->DestroyWindow();  // deletes it
            else
                delete pane;
            return nullptr;
        }
        livePane = pane;
        return pane->GetSafeHwnd();
    });
}

}  // namespace VNT
