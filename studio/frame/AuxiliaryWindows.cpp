/*
 * Adjusts toolkit and framework classes for the main frame: each toolkit override runs the base
 * class first and then adds its own flag or test, while the file-less document greys its commands
 * through its message map.
 */
#include "studio/frame/AuxiliaryWindows.h"

#include "platform/mfc/base/CCmdUI.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"

namespace VNT {

using win::CDocument;
using win::UINT;

IMPLEMENT_DYNCREATE(CPatchedControlComboBox, CSTKControlComboBox)
IMPLEMENT_DYNCREATE(CNullDoc, CDocument)

namespace {

// The bar flags of the torn-off palette.
constexpr win::DWORD kColorBarFlags = 0x10;

}  // namespace

CSTKToolBar* MySTKCommandBars::AddToolBar(const win::CString& title, int id, win::BOOL tearOff) {
    CSTKToolBar* bar = CSTKCommandBars::AddToolBar(title, id, tearOff);
    // The base call can give null, so the bar is tested before its flags are set; other ids keep
    // the toolkit's flags.
    if (bar && id == kColorBarId)
        bar->SetFlags(kColorBarFlags);
    return bar;
}

win::BOOL CPatchedControlComboBox::Compare(const CSTKControl* other) const {
    if (!CSTKControlComboBox::Compare(other))
        return win::FALSE;
    const auto* box = dynamic_cast<const CSTKControlComboBox*>(other);
    // Counts are compared, not texts: lists of 3 and 4 items differ, while two lists of 3
    // different items still pass.
    return box && box->GetCount() == GetCount() ? win::TRUE : win::FALSE;
}

BEGIN_MESSAGE_MAP(CNullDoc, CDocument)
    ON_UPDATE_COMMAND_UI(57603, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(57604, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(32950, OnUpdateDisabled)
END_MESSAGE_MAP()

void CNullDoc::OnUpdateDisabled(win::CCmdUI* ui) { ui->Enable(win::FALSE); }

}  // namespace VNT
