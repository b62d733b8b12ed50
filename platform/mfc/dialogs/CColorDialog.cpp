// CColorDialog over the colour dialog of the controls library.
#include "platform/mfc/dialogs/CColorDialog.h"

namespace win {

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
    m_pParentWnd = parent;
    m_cc.rgbResult = initial;
    m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
    m_cc.lpCustColors = GetSavedCustomColors();
}

COLORREF* CColorDialog::GetSavedCustomColors() {
    // White until a user adds colours; the dialog runs on the UI thread.
    static COLORREF saved[kCustomColorCount] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    };
    return saved;
}

INT_PTR CColorDialog::DoModal() {
    if (!m_cc.hwndOwner)
        m_cc.hwndOwner = ownerWindow();
    return ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}

}  // namespace win
