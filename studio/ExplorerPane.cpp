#include "studio/ExplorerPane.h"

#include "app/studio/CMainFrame.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "studio/ExplorerSelectionTree.h"
#include "studio/ReflectionMetadata.h"

#include <exception>
#include <memory>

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
            tree.reset();
            break;
        default: break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

protected:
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
