// The tree control and the tree view: a tree view window with the
// behaviour of CSTTreeBase (colours, fonts, search, multiple selection).
#pragma once

#include "toolkit/controls/tree/TreeBase.h"

#include "platform/mfc/controls/CTreeCtrl.h"
#include "platform/mfc/window/CView.h"

namespace VNT {

class CSTTreeCtrl : public win::CTreeCtrl, public CSTTreeBase {
    DECLARE_DYNAMIC(CSTTreeCtrl)
public:
    CSTTreeCtrl();
    virtual win::UINT GetItemStateEx(win::HTREEITEM item, win::UINT mask) const {
        return CSTTreeBase::GetItemStateEx(item, mask);
    }
    virtual void SelectItemEx(win::HTREEITEM item) { CSTTreeBase::SelectItemEx(item); }
    virtual win::BOOL SetItemStateEx(win::HTREEITEM item, win::UINT state, win::UINT mask) {
        return CSTTreeBase::SetItemStateEx(item, state, mask);
    }
    // Joins an existing tree view window (a dialog's).
    win::BOOL SubclassTree(win::HWND tree);

    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::BOOL OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    win::BOOL m_bNeedsInit = win::TRUE;
};

// A view whose window is the tree view itself.
class CSTTreeView : public win::CView, public CSTTreeBase {
    DECLARE_DYNAMIC(CSTTreeView)
public:
    CSTTreeView();
    ~CSTTreeView() override;
    // The tree control joined to the view's window.
    win::CTreeCtrl& GetTreeCtrl() { return m_tree; }

    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    void OnDraw(win::CDC*) override {}
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::BOOL OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::BOOL OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    win::BOOL m_bNeedsInit = win::TRUE;

private:
    // Answers for the view's window through the tree calls.
    class ViewTree : public win::CTreeCtrl {
    public:
        void bind(win::HWND hwnd) { m_hWnd = hwnd; }
    };
    ViewTree m_tree;
};

}  // namespace VNT
