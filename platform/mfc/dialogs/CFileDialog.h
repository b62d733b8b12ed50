// CFileDialog: the file dialog for the framework's callers, over
// GetOpenFileName / GetSaveFileName (platform/comctl/commdlg).
//
// The filter is the framework's form ("Models (*.vntm)|*.vntm|All Files
// (*.*)|*.*||"); one whose last description has no patterns is refused at
// DoModal (IDCANCEL, CommDlgExtendedError CDERR_INITIALIZATION) instead of
// being shown cut. The file name given to the constructor starts in the
// name buffer; a longer one than the dialog answers is left out. With
// OFN_ALLOWMULTISELECT the object's own buffer holds 64 KB of names, so the
// usual selections fit without the caller enlarging it; a caller may still
// point m_ofn.lpstrFile at its own.
//
// DoModal answers IDOK or IDCANCEL (also when the dialog failed: the reason
// is CommDlgExtendedError's). The owner is m_ofn.hwndOwner when the caller
// set it, else the parent's top-level, else the application's main window.
//
// After IDOK: GetPathName is the full path (the first one of a multiple
// selection); GetFileName its name, GetFileExt the extension without the
// dot, GetFileTitle the name without it. GetStartPosition and
// GetNextPathName walk every chosen path (the one path of a single
// selection too).
#pragma once

#include "platform/comctl/commdlg/FileDialog.h"
#include "platform/mfc/collections/SerializeElements.h"
#include "platform/mfc/dialogs/CDialog.h"
#include "platform/mfc/strings/CString.h"

#include <string>
#include <vector>

namespace win {

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                         CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // Whether the read-only box was checked (OFN_READONLY).
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;

private:
    // Every chosen path, read from the answer in m_ofn.
    std::vector<std::string> chosenPaths() const;

    BOOL open_;
    bool filterBad_ = false;
    std::string filter_;  // the caller's NUL-separated form
    std::string defExt_;
    std::vector<char> file_;
    char title_[kMaxDialogPath + 1] = {};
};

}  // namespace win
