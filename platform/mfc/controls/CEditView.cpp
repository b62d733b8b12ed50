#include "platform/mfc/controls/CEditView.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/window/Clipboard.h"

namespace win {

IMPLEMENT_DYNAMIC(CEditView, CView)

BEGIN_MESSAGE_MAP(CEditView, CView)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedSel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateNeedClip)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateNeedText)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CEditView::~CEditView() {
    // The window is the view's: the helper must not destroy it.
    m_edit.m_hWnd = nullptr;
}

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs) {
    RegisterControlClasses();
    cs.lpszClass = "EDIT";
    cs.style |= static_cast<LONG>(dwStyleDefault & ~static_cast<DWORD>(WS_VISIBLE));
    return TRUE;
}

CEdit& CEditView::GetEditCtrl() const {
    m_edit.m_hWnd = m_hWnd;
    return m_edit;
}

void CEditView::OnEditCut() { GetEditCtrl().Cut(); }
void CEditView::OnEditCopy() { GetEditCtrl().Copy(); }
void CEditView::OnEditPaste() { GetEditCtrl().Paste(); }
void CEditView::OnEditClear() { GetEditCtrl().Clear(); }
void CEditView::OnEditUndo() { GetEditCtrl().Undo(); }
void CEditView::OnEditSelectAll() { GetEditCtrl().SetSel(0, -1); }

void CEditView::OnUpdateNeedSel(CCmdUI* ui) {
    int start = 0, end = 0;
    GetEditCtrl().GetSel(start, end);
    ui->Enable(start != end);
}

void CEditView::OnUpdateNeedClip(CCmdUI* ui) { ui->Enable(IsClipboardFormatAvailable(CF_TEXT)); }

void CEditView::OnUpdateNeedText(CCmdUI* ui) { ui->Enable(GetWindowTextLength(m_hWnd) > 0); }

void CEditView::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(GetEditCtrl().CanUndo()); }

// The view's window is the edit: its own procedure draws the background,
// the text and the selection. The view's paint (a paint DC for OnDraw)
// would validate the window with nothing drawn.
void CEditView::OnPaint() { Default(); }

}  // namespace win
