// CColorDialog: the colour dialog for the framework's callers, over
// ChooseColor (platform/comctl/commdlg).
//
// The custom colours live for the whole process in one array that every
// CColorDialog shares (GetSavedCustomColors), so colours a user adds come
// back the next time; a caller may point m_cc.lpCustColors at its own.
// A starting colour other than 0 sets CC_RGBINIT. DoModal answers IDOK or
// IDCANCEL (also when the dialog failed: CommDlgExtendedError says why);
// the owner is m_cc.hwndOwner when set, else the parent's top-level, else
// the application's main window. GetColor is the chosen colour after IDOK.
#pragma once

#include "platform/comctl/commdlg/ColorDialog.h"
#include "platform/mfc/dialogs/CDialog.h"

namespace win {

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color) {
        m_cc.rgbResult = color;
        m_cc.Flags |= CC_RGBINIT;
    }
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLOR m_cc;
};

}  // namespace win
