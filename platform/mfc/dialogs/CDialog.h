// CDialog: a dialog from a template resource (or one in memory), modal
// (DoModal) or modeless (Create), with data exchange.
//
// DoModal disables the parent's top-level (the application's main window
// when none is given), makes the dialog through the dialog manager with
// the object attached before WM_INITDIALOG, shows it and runs the modal loop
// (RunModalLoop: WM_ENTERIDLE and WM_KICKIDLE to the owner when idle;
// PreTranslateMessage hands keys to IsDialogMessage). It answers the
// EndDialog result, or -1 when the dialog could not be made, was destroyed
// without EndDialog, or its owner died. The owner is enabled again before
// the dialog goes, so activation returns to it.
//
// OnInitDialog runs UpdateData(FALSE) and answers TRUE (the focus goes to
// the first tab stop). OnOK runs UpdateData(TRUE) and ends with IDOK only
// when it succeeds; OnCancel ends with IDCANCEL. EndDialog ends a modal
// loop, and hides a modeless dialog.
#pragma once

#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/window/CWnd.h"

#include <vector>

namespace win {

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);

    // Modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    // From a template in memory (the bytes are copied).
    BOOL CreateIndirect(const BYTE* tmpl, DWORD size, CWnd* parent = nullptr);
    BOOL InitModalIndirect(const BYTE* tmpl, DWORD size, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    // The template: the one given in memory, else the named resource.
    bool templateBytes(const BYTE** data, DWORD* size) const;
    // The parent's top-level, else the application's main window.
    HWND ownerWindow() const;

private:
    BOOL createFrom(const BYTE* data, DWORD size, HWND parent);

    const char* m_lpszTemplateName = nullptr;
    std::vector<BYTE> m_memoryTemplate;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = -1;
};

}  // namespace win
