// What a view's print loop and print preview share: the print dialog (and
// so the printer and the page range), the page being printed, the page's
// drawing rectangle and the view's own data.
//
// Pages: SetMinPage/SetMaxPage give the document's range (a maximum of
// 0xFFFF: not known, the view's OnPrepareDC ends the loop by clearing
// m_bContinuePrinting). GetFromPage/GetToPage are the range the user chose
// (PD_PAGENUMS) within it, else the whole range.
#pragma once

#include "platform/mfc/printing/CPrintDialog.h"

#include <memory>

namespace win {

class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = WORD(page); }
    void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = WORD(page > 0xFFFF ? 0xFFFF : page); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const;
    UINT GetToPage() const;

    // Pages a print loop prints at most when nothing ends it.
    static constexpr UINT kPageLimit = 10000;

    std::unique_ptr<CPrintDialog> m_pPD;
    BOOL m_bDirect = FALSE;           // print with the default printer, no dialog
    BOOL m_bPreview = FALSE;          // the pages go to the preview
    BOOL m_bContinuePrinting = TRUE;  // cleared by OnPrepareDC to end the loop
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;  // 1 or 2 pages side by side
    CString m_strPageDesc = "Page %u";
    // The file the document is written to; empty: the printer's spool
    // folder, named after the document.
    CString m_strOutput;
    void* m_lpUserData = nullptr;
    RECT m_rectDraw;  // the printable area in logical units
};

}  // namespace win
