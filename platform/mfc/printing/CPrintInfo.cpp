/*
 * Gives a print job its dialog with the page range open from 1 to 0xFFFF, narrows that range to
 * the user's choice and deletes the printer DC at the end.
 */
#include "platform/mfc/printing/CPrintInfo.h"

#include "platform/gdi/drawing/DeviceContexts.h"

namespace win {

CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() {
    if (m_pPD->m_pd.hDC)
        DeleteDC(m_pPD->m_pd.hDC);
    m_pPD->m_pd.hDC = nullptr;
}

UINT CPrintInfo::GetFromPage() const {
    const PRINTDLG& pd = m_pPD->m_pd;
    // With nMinPage 2 and a chosen nFromPage of 1, the answer is 2.
    return (pd.Flags & PD_PAGENUMS) && pd.nFromPage >= pd.nMinPage ? pd.nFromPage : pd.nMinPage;
}

UINT CPrintInfo::GetToPage() const {
    const PRINTDLG& pd = m_pPD->m_pd;
    return (pd.Flags & PD_PAGENUMS) && pd.nToPage <= pd.nMaxPage ? pd.nToPage : pd.nMaxPage;
}

}  // namespace win
