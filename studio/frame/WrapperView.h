// A view that one control fills: the control is made with the view (style
// child, visible, clipping siblings and children, control id 0) and given
// the client edge that the view itself goes without, follows the view's
// size, and hears the commands that the view leaves unhandled. The
// Explorer's selection tree lives in one: CWrapperViewOf<CSelectionTreeCtrl>
// holds the tree by value.
#pragma once

#include "platform/mfc/window/CView.h"

namespace VNT {

class CWrapperView : public win::CView {
public:
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    win::BOOL OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) override;

    // The control, a window once the view's creation succeeded.
    virtual win::CWnd& wrapped() = 0;

protected:
    // Makes the control as the view's child.
    virtual win::BOOL createWrapped(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id) = 0;
};

// The wrapper for a control class whose Create takes (style, rectangle,
// parent, id), as the tree controls' does.
template <class Control>
class CWrapperViewOf : public CWrapperView {
public:
    win::CWnd& wrapped() override { return control; }
    Control& get() { return control; }

protected:
    win::BOOL createWrapped(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id) override {
        return control.Create(style, rect, parent, id);
    }

private:
    Control control;
};

}  // namespace VNT
