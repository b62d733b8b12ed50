// The print and page-setup dialogs of the framework over PrintDlg and
// PageSetupDlg (platform/comctl/printdlg). The blocks the dialogs hand back
// (hDevMode, hDevNames) belong to the object and are freed with it unless
// the caller took them (set the fields to null); the application keeps its
// printer defaults in such blocks (CWinApp::GetPrinterDeviceDefaults).
#pragma once

#include "platform/comctl/printdlg/PrintDialogs.h"
#include "platform/mfc/strings/CString.h"

namespace win {

class CWnd;

class CPrintDialog {
public:
    // printSetup: only the printer and its settings matter (PD_PRINTSETUP).
    explicit CPrintDialog(BOOL printSetup,
                          DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                          CWnd* parent = nullptr);
    virtual ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK or IDCANCEL (-1 for a failure: CommDlgExtendedError says which).
    virtual INT_PTR DoModal();
    // The default printer's settings without a dialog (PD_RETURNDEFAULT).
    BOOL GetDefaults();
    // The printer DC the dialog made (PD_RETURNDC); the caller owns it.
    HDC GetPrinterDC() const { return m_pd.hDC; }
    HDC CreatePrinterDC();
    CString GetDeviceName() const;
    BOOL GetDevMode(DEVMODE* mode) const { return devModeOfBlock(m_pd.hDevMode, mode) ? TRUE : FALSE; }
    int GetCopies() const;
    BOOL PrintAll() const { return !(m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }

    PRINTDLG m_pd;
    // The file name the PDF printer offers (the document's), which
    // CWinApp::DoPrintDialog puts in the folder printed to last; empty
    // offers the file printed last.
    CString m_strFileName;
};

class CPageSetupDialog {
public:
    explicit CPageSetupDialog(DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CPageSetupDialog();
    CPageSetupDialog(const CPageSetupDialog&) = delete;
    CPageSetupDialog& operator=(const CPageSetupDialog&) = delete;

    virtual INT_PTR DoModal();
    // The margins and the paper in the dialog's units (thousandths of an
    // inch or hundredths of a millimetre; see m_psd.Flags).
    void GetMargins(RECT* margins, RECT* minMargins) const;
    SIZE GetPaperSize() const { return SIZE{m_psd.ptPaperSize.x, m_psd.ptPaperSize.y}; }
    CString GetDeviceName() const;

    PAGESETUPDLG m_psd;
};

}  // namespace win
