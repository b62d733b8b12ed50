/*
 * Wraps the common print and page setup dialogs, keeping their parameter structures as members
 * that the accessors read after a call. The system hands back device settings and names as global
 * memory blocks; these objects own them and free them on destruction. GetDefaults fills the same
 * blocks without showing a dialog, so CreatePrinterDC can follow either route.
 */
#include "platform/mfc/printing/CPrintDialog.h"

#include "platform/mfc/dialogs/DialogPlacement.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

namespace {
HWND prdOwner(CWnd* parent) { return parent ? parent->m_hWnd : nullptr; }
void prdFree(HGLOBAL& block) {
    if (block)
        GlobalFree(block);
    // Nulled so that a second call does nothing.
    block = nullptr;
}
}  // namespace

CPrintDialog::CPrintDialog(BOOL printSetup, DWORD flags, CWnd* parent) {
    m_pd.hwndOwner = prdOwner(parent);
    m_pd.Flags = flags | (printSetup ? PD_PRINTSETUP : 0);
    m_pd.nFromPage = m_pd.nMinPage = 1;
    m_pd.nToPage = m_pd.nMaxPage = 0xFFFF;
}

CPrintDialog::~CPrintDialog() {
    prdFree(m_pd.hDevMode);
    prdFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal() {
    AfxDialogPlacement placement;
    if (PrintDlg(&m_pd))
        return IDOK;
    // The call fails both for Cancel and for a real error; only an error leaves a nonzero extended
    // code.
    return CommDlgExtendedError() ? -1 : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
    // PrintDlg accepts PD_RETURNDEFAULT only when both handles are null.
    prdFree(m_pd.hDevMode);
    prdFree(m_pd.hDevNames);
    const DWORD flags = m_pd.Flags;
    m_pd.Flags = (flags & ~PD_RETURNIC) | PD_RETURNDEFAULT;
    const BOOL ok = PrintDlg(&m_pd);
    // The caller's flags return, so a later DoModal still shows its dialog.
    m_pd.Flags = flags;
    return ok;
}

HDC CPrintDialog::CreatePrinterDC() {
    DEVMODE mode;
    const CString device = GetDeviceName();
    m_pd.hDC = CreateDC("WINSPOOL", device.GetString(), nullptr, GetDevMode(&mode) ? &mode : nullptr);
    return m_pd.hDC;
}

CString CPrintDialog::GetDeviceName() const { return CString(deviceOfDevNames(m_pd.hDevNames).c_str()); }

int CPrintDialog::GetCopies() const {
    DEVMODE mode;
    // With this flag the count is kept in the device settings; nCopies is the fallback.
    if ((m_pd.Flags & PD_USEDEVMODECOPIES) && GetDevMode(&mode))
        return mode.dmCopies;
    return m_pd.nCopies;
}

CPageSetupDialog::CPageSetupDialog(DWORD flags, CWnd* parent) {
    m_psd.hwndOwner = prdOwner(parent);
    m_psd.Flags = flags;
}

CPageSetupDialog::~CPageSetupDialog() {
    prdFree(m_psd.hDevMode);
    prdFree(m_psd.hDevNames);
}

INT_PTR CPageSetupDialog::DoModal() {
    AfxDialogPlacement placement;
    if (PageSetupDlg(&m_psd))
        return IDOK;
    return CommDlgExtendedError() ? -1 : IDCANCEL;
}

void CPageSetupDialog::GetMargins(RECT* margins, RECT* minMargins) const {
    if (margins)
        *margins = m_psd.rtMargin;
    if (minMargins)
        *minMargins = m_psd.rtMinMargin;
}

CString CPageSetupDialog::GetDeviceName() const { return CString(deviceOfDevNames(m_psd.hDevNames).c_str()); }

}  // namespace win
