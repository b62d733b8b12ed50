/*
 * Binds the shared tree behaviour to two kinds of window. Each message goes first to
 * HandleMessage, and only what that declines continues to the framework class. Reflected WM_NOTIFY
 * messages pass through HandleReflected and then go on to the base class regardless. m_pTree tells
 * the shared code which tree to work on: the control itself, or the view's m_tree, which merely
 * borrows the view's window handle and has to be bound and unbound as that window comes and goes.
 */
#include "toolkit/controls/tree/TreeCtrl.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

using win::CTreeCtrl;
using win::CView;
IMPLEMENT_DYNAMIC(CSTTreeCtrl, CTreeCtrl)
IMPLEMENT_DYNAMIC(CSTTreeView, CView)

CSTTreeCtrl::CSTTreeCtrl() {
    m_pTree = this;
    m_default = [this](win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        // The qualified call bypasses this class's own WindowProc, which would otherwise hand the
        // message to HandleMessage again.
        return CTreeCtrl::WindowProc(message, wParam, lParam);
    };
}

win::BOOL CSTTreeCtrl::PreCreateWindow(win::CREATESTRUCT& cs) {
    // Made here: WM_CREATE runs InitTree.
    m_bNeedsInit = win::FALSE;
    return CTreeCtrl::PreCreateWindow(cs);
}

win::BOOL CSTTreeCtrl::SubclassTree(win::HWND tree) {
    if (!SubclassWindow(tree))
        return win::FALSE;
    // The flag is still set only if PreCreateWindow has not run; clearing it keeps a later call
    // from running InitTree a second time.
    if (m_bNeedsInit) {
        m_bNeedsInit = win::FALSE;
        InitTree();
    }
    return win::TRUE;
}

win::BOOL CSTTreeCtrl::PreTranslateMessage(win::MSG* msg) {
    if (CSTTreeBase::PreTranslateMessage(msg))
        return win::TRUE;
    return CTreeCtrl::PreTranslateMessage(msg);
}

win::BOOL CSTTreeCtrl::OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    CSTTreeBase::OnNotify(wParam, reinterpret_cast<win::NMHDR*>(lParam), result);
    return CTreeCtrl::OnNotify(wParam, lParam, result);
}

win::BOOL CSTTreeCtrl::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    if (message == win::WM_NOTIFY) {
        // Gives HandleReflected somewhere to write when the caller passed no result pointer.
        win::LRESULT local = 0;
        HandleReflected(reinterpret_cast<win::NMHDR*>(lParam), result ? result : &local);
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

win::LRESULT CSTTreeCtrl::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    win::LRESULT result = 0;
    if (HandleMessage(message, wParam, lParam, &result))
        return result;
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

CSTTreeView::CSTTreeView() {
    m_pTree = &m_tree;
    m_default = [this](win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        // Goes straight to the window's default procedure instead of back through WindowProc and
        // HandleMessage.
        return DefWindowProc(message, wParam, lParam);
    };
}

// The handle is borrowed, so it is cleared before m_tree is destroyed and its destructor finds no
// window to act on.
CSTTreeView::~CSTTreeView() { m_tree.bind(nullptr); }

win::BOOL CSTTreeView::PreCreateWindow(win::CREATESTRUCT& cs) {
    win::RegisterControlClasses();
    m_bNeedsInit = win::FALSE;
    const win::BOOL result = CView::PreCreateWindow(cs);
    // Set after the base call so that this class name wins; RegisterControlClasses has to come
    // before the window is created from it.
    cs.lpszClass = win::WC_TREEVIEW;
    cs.style |= win::WS_CHILD | win::WS_VISIBLE | win::WS_BORDER;
    return result;
}

win::BOOL CSTTreeView::PreTranslateMessage(win::MSG* msg) {
    if (CSTTreeBase::PreTranslateMessage(msg))
        return win::TRUE;
    return CView::PreTranslateMessage(msg);
}

win::BOOL CSTTreeView::OnNotify(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    CSTTreeBase::OnNotify(wParam, reinterpret_cast<win::NMHDR*>(lParam), result);
    return CView::OnNotify(wParam, lParam, result);
}

win::BOOL CSTTreeView::OnChildNotify(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    if (message == win::WM_NOTIFY) {
        win::LRESULT local = 0;
        HandleReflected(reinterpret_cast<win::NMHDR*>(lParam), result ? result : &local);
    }
    return CView::OnChildNotify(message, wParam, lParam, result);
}

win::LRESULT CSTTreeView::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // Bound before HandleMessage runs, because handling WM_CREATE calls InitTree, which reaches
    // the window through m_pTree.
    if (message == win::WM_NCCREATE || message == win::WM_CREATE)
        m_tree.bind(GetSafeHwnd());
    if (message == win::WM_NCDESTROY) {
        // Let go first: the view may delete itself while handling it.
        m_tree.bind(nullptr);
        return CView::WindowProc(message, wParam, lParam);
    }
    win::LRESULT result = 0;
    if (HandleMessage(message, wParam, lParam, &result))
        return result;
    return CView::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
