// The framework's find and replace dialog over the common one.
#include "platform/mfc/dialogs/CFindReplaceDialog.h"

#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/mfc/dialogs/DialogPlacement.h"

#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CFindReplaceDialog, CDialog)

namespace {

// Copies at most size - 1 characters and ends with a NUL, so a 128-byte buffer keeps 127 of a
// longer text. Null text gives an empty string; size must be at least 1.
void frdCopyIn(char* buffer, std::size_t size, const char* text) {
    std::size_t n = 0;
    while (text && n + 1 < size && text[n] != '\0') {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
}

}  // namespace

// m_fr points at buffers inside this object, so the object must outlive the dialog and stay at its
// address.
CFindReplaceDialog::CFindReplaceDialog() {
    m_fr.lpstrFindWhat = m_szFindWhat;
    m_fr.wFindWhatLen = sizeof(m_szFindWhat);
    m_fr.lpstrReplaceWith = m_szReplaceWith;
    m_fr.wReplaceWithLen = sizeof(m_szReplaceWith);
    m_fr.lCustData = reinterpret_cast<LPARAM>(this);
}

BOOL CFindReplaceDialog::Create(BOOL findDialogOnly, const char* findWhat, const char* replaceWith, DWORD flags,
                                CWnd* parent) {
    if (m_hWnd)
        return FALSE;
    m_pParentWnd = parent;
    frdCopyIn(m_szFindWhat, sizeof(m_szFindWhat), findWhat);
    frdCopyIn(m_szReplaceWith, sizeof(m_szReplaceWith), replaceWith);
    // Added to the flags already in m_fr, so those a caller set before Create are kept.
    m_fr.Flags |= flags;
    // GetNotifier depends on this field, and m_fr is open to callers until Create.
    m_fr.lCustData = reinterpret_cast<LPARAM>(this);
    // A parent without a window is passed over here; ownerWindow works from m_pParentWnd, which is
    // why that is set first.
    if (parent && parent->m_hWnd)
        m_fr.hwndOwner = parent->m_hWnd;
    else if (!m_fr.hwndOwner)
        m_fr.hwndOwner = ownerWindow();
    AfxDialogPlacement placement;
    HWND hwnd = findDialogOnly ? FindText(&m_fr) : ReplaceText(&m_fr);
    if (!hwnd)
        return FALSE;
    // Unless joined, the object would neither see the window's messages nor be deleted with it, so
    // the window is taken down and the caller keeps the object.
    if (!SubclassWindow(hwnd)) {
        ::win::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

// lParam is the address of the dialog's FINDREPLACE, whose lCustData holds the object. The pointer
// must not be kept past FR_DIALOGTERM, since the object then deletes itself.
CFindReplaceDialog* CFindReplaceDialog::GetNotifier(LPARAM lParam) {
    const FINDREPLACE* fr = reinterpret_cast<const FINDREPLACE*>(lParam);
    return fr ? reinterpret_cast<CFindReplaceDialog*>(fr->lCustData) : nullptr;
}

CString CFindReplaceDialog::GetFindString() const { return CString(m_szFindWhat); }

CString CFindReplaceDialog::GetReplaceString() const { return CString(m_szReplaceWith); }

// This and the tests below read m_fr.Flags as it stands, so they describe the notification being
// handled and should be asked while handling it.
BOOL CFindReplaceDialog::SearchDown() const { return (m_fr.Flags & FR_DOWN) ? TRUE : FALSE; }

BOOL CFindReplaceDialog::FindNext() const { return (m_fr.Flags & FR_FINDNEXT) ? TRUE : FALSE; }

BOOL CFindReplaceDialog::MatchCase() const { return (m_fr.Flags & FR_MATCHCASE) ? TRUE : FALSE; }

BOOL CFindReplaceDialog::MatchWholeWord() const { return (m_fr.Flags & FR_WHOLEWORD) ? TRUE : FALSE; }

BOOL CFindReplaceDialog::ReplaceCurrent() const { return (m_fr.Flags & FR_REPLACE) ? TRUE : FALSE; }

BOOL CFindReplaceDialog::ReplaceAll() const { return (m_fr.Flags & FR_REPLACEALL) ? TRUE : FALSE; }

BOOL CFindReplaceDialog::IsTerminating() const { return (m_fr.Flags & FR_DIALOGTERM) ? TRUE : FALSE; }

// CDialog's version would run the data exchange and end the dialog; Default passes the current
// message on to the common dialog's procedure.
void CFindReplaceDialog::OnOK() { Default(); }

void CFindReplaceDialog::OnCancel() { Default(); }

// The object must come from new, and nothing may touch it after this call.
void CFindReplaceDialog::PostNcDestroy() { delete this; }

}  // namespace win
