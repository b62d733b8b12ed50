// CFindReplaceDialog: the modeless find or replace dialog for the
// framework's callers, over FindText / ReplaceText.
//
// Made with new and Create; the object joins the dialog's window (so the
// application's message loop hands the dialog's keys to IsDialogMessage
// through PreTranslateMessage) and deletes itself when the window goes,
// after the owner has heard FR_DIALOGTERM. The owner handles the registered
// message (RegisterWindowMessage(FINDMSGSTRING)) and reads the object with
// GetNotifier(lParam).
//
// The owner is the parent, else m_fr.hwndOwner when set, else the
// application's main window. m_fr may be set between construction and Create: FR_ENABLETEMPLATE with
// hInstance and lpTemplateName for a template of one's own (whose extra
// controls a derived class reads in its own handlers). Create answers FALSE
// (and deletes nothing: the caller still owns the object) when the dialog
// cannot be made; the reason is CommDlgExtendedError's.
#pragma once

#include "platform/comctl/commdlg/FindReplace.h"
#include "platform/mfc/dialogs/CDialog.h"
#include "platform/mfc/strings/CString.h"

namespace win {

class CFindReplaceDialog : public CDialog {
    DECLARE_DYNAMIC(CFindReplaceDialog)
public:
    CFindReplaceDialog();

    BOOL Create(BOOL findDialogOnly, const char* findWhat, const char* replaceWith = nullptr, DWORD flags = FR_DOWN,
                CWnd* parent = nullptr);
    static CFindReplaceDialog* GetNotifier(LPARAM lParam);

    CString GetFindString() const;
    CString GetReplaceString() const;
    BOOL SearchDown() const;
    BOOL FindNext() const;
    BOOL MatchCase() const;
    BOOL MatchWholeWord() const;
    BOOL ReplaceCurrent() const;
    BOOL ReplaceAll() const;
    BOOL IsTerminating() const;

    FINDREPLACE m_fr;

protected:
    // The buttons are the dialog's own: the common procedure handles them.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    char m_szFindWhat[128] = {};
    char m_szReplaceWith[128] = {};
};

}  // namespace win
