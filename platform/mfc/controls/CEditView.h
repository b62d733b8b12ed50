// CEditView: a view that is itself a multi-line EDIT window (the class
// "EDIT", scrolling both ways). GetEditCtrl answers a CEdit on the view's
// own window. The edit commands of the menus (Cut, Copy, Paste, Clear,
// Undo, Select All) are handled, and enabled as the edit's state allows.
// The edit paints itself: the view's own painting (OnDraw) is not used.
#pragma once

#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/controls/CEdit.h"
#include "platform/mfc/window/CView.h"

namespace win {

constexpr UINT ID_EDIT_CLEAR = 0xE120;
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_EDIT_CUT = 0xE123;
constexpr UINT ID_EDIT_PASTE = 0xE125;
constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;
constexpr UINT ID_EDIT_UNDO = 0xE12B;

class CEditView : public CView {
    DECLARE_DYNAMIC(CEditView)
public:
    static constexpr DWORD dwStyleDefault =
        WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL;

    CEditView() = default;
    ~CEditView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CEdit& GetEditCtrl() const;

protected:
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditUndo();
    void OnEditSelectAll();
    void OnUpdateNeedSel(CCmdUI* ui);
    void OnUpdateNeedClip(CCmdUI* ui);
    void OnUpdateNeedText(CCmdUI* ui);
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // A CEdit that speaks to this view's window; it never owns the window
    // and is not in the handle map.
    mutable CEdit m_edit;
};

}  // namespace win
