// The small dialog (template 9120) that asks for the name of a new tool
// bar, or the new name of one, and picks a new bar's id.
#pragma once

#include "platform/mfc/dialogs/CDialog.h"
#include "platform/mfc/strings/CString.h"

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;

// Ids of bars made by the user.
constexpr int kCustomBarFirstId = 0xE800;  // 59392
constexpr int kCustomBarLastId = 59646;
// The longest name a bar may get.
constexpr int kToolbarNameMax = 255;

class CSTKNewToolbarDlg : public win::CDialog {
    DECLARE_DYNAMIC(CSTKNewToolbarDlg)
public:
    // For a new bar (renamed null) or to rename the bar.
    CSTKNewToolbarDlg(win::CWnd* parent, CSTKCommandBars* commandBars, CSTKCommandBar* renamed = nullptr);

    // "Custom N" with the smallest N from 1 that no bar has as its title.
    static win::CString ProposeName(const CSTKCommandBars* commandBars);
    // Checks the name: 0 when it may be used (the new bar's id in *id when
    // creating), else the string id of the refusal: 9164 empty or longer
    // than kToolbarNameMax, 9165 no id left, 9166 another bar has it.
    static win::UINT CheckName(const CSTKCommandBars* commandBars, const win::CString& name,
                               const CSTKCommandBar* renamed, int* id);

    win::BOOL OnInitDialog() override;
    void OnOK() override;

    win::CString m_strToolbar;
    int m_nNewID = 0;

private:
    CSTKCommandBars* m_pCommandBars;
    CSTKCommandBar* m_pRenamed;
};

}  // namespace VNT
