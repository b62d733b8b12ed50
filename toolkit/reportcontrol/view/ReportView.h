// A document view holding one report control that fills it: the Cut, Copy
// and Paste commands go to the control (Cut and Paste only while the view
// allows them), and printing lays the control's visible rows out on pages
// (1/100 inch units) with the page header and footer of its print options,
// the column header and footer, header and footer record rows and a frame.
// Pages are counted ahead only when a header or footer shows the page count
// ("&P"), behind a box whose Cancel stops the count.
#pragma once

#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CView.h"
#include "toolkit/reportcontrol/control/ReportControl.h"

#include <vector>

namespace win {
class CScrollBar;
}

namespace VNT {

class CSTKReportRow;
class CSTKReportRows;
class CSTKReportViewPrintOptions;

class CSTKReportView : public win::CView {
    DECLARE_DYNCREATE(CSTKReportView)
public:
    // The control's window id inside the view.
    static constexpr win::UINT kReportId = 100;

    CSTKReportView();
    ~CSTKReportView() override;
    CSTKReportView(const CSTKReportView&) = delete;
    CSTKReportView& operator=(const CSTKReportView&) = delete;

    // The attached control when there is one, else the view's own.
    virtual CSTKReportControl& GetReportCtrl() const;
    // Puts an outside control (the view deletes it) in place of its own.
    void SetReportCtrl(CSTKReportControl* report);
    CSTKReportViewPrintOptions* GetPrintOptions() const { return m_pPrintOptions; }
    // A scroll bar window of the view's that stands for the control's.
    void SetScrollBarCtrl(win::CScrollBar* bar) { m_pScrollBar = bar; }
    win::CScrollBar* GetScrollBarCtrl(int bar) const override;

    void OnDraw(win::CDC*) override {}
    win::BOOL OnPreparePrinting(win::CPrintInfo* info) override;
    void OnBeginPrinting(win::CDC* dc, win::CPrintInfo* info) override;
    void OnPrepareDC(win::CDC* dc, win::CPrintInfo* info = nullptr) override;
    void OnPrint(win::CDC* dc, win::CPrintInfo* info) override;
    void OnEndPrinting(win::CDC* dc, win::CPrintInfo* info) override;

    virtual int PrintPage(win::CDC* dc, win::CPrintInfo* info, win::RECT rect, int firstRow);
    virtual int PrintReport(win::CDC* dc, win::CPrintInfo* info, win::RECT rect, int firstRow);
    virtual void PrintHeader(win::CDC* dc, win::RECT rect);
    virtual void PrintFooter(win::CDC* dc, win::RECT rect);
    virtual int PrintRows(win::CDC* dc, win::RECT rect, int firstRow, int* printedHeight);
    virtual void PrintRow(win::CDC* dc, CSTKReportRow* row, win::RECT rect, int previewHeight);
    virtual win::BOOL PaginateTo(win::CDC* dc, win::CPrintInfo* info);
    virtual void PrintPageAt(win::CDC* dc, win::CPrintInfo* info, win::RECT rect);

    // The first visible row of each page laid out so far, and of the page
    // after the last one.
    const std::vector<int>& GetPageStarts() const { return m_aPageStart; }

    win::BOOL m_bAllowCut = win::TRUE;
    win::BOOL m_bAllowPaste = win::TRUE;
    win::BOOL m_bPrintDirect = win::FALSE;
    win::BOOL m_bResizeControl = win::TRUE;

protected:
    int OnCreate(win::LPCREATESTRUCT cs);
    void OnSize(win::UINT type, int cx, int cy);
    void OnSetFocus(win::CWnd* old);
    win::LRESULT OnEraseBkgnd(win::WPARAM, win::LPARAM) { return win::TRUE; }
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnUpdateEditCut(win::CCmdUI* ui);
    void OnUpdateEditCopy(win::CCmdUI* ui);
    void OnUpdateEditPaste(win::CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    // The header or footer record rows that fit; the height used.
    int printFixedRows(win::CDC* dc, CSTKReportRows* rows, win::RECT rect);
    // A row's printed height for the width, with its preview.
    int printedRowHeight(win::CDC* dc, CSTKReportRow* row, int width, int* previewHeight);
    // The title "&w" shows.
    win::CString printTitle() const;

    win::CBitmap m_bmpImageCache;
    std::vector<int> m_aPageStart;
    CSTKReportControl m_wndReport;
    CSTKReportControl* m_pReport = nullptr;
    win::BOOL m_bPrintSelection = win::FALSE;
    CSTKReportViewPrintOptions* m_pPrintOptions;
    win::CScrollBar* m_pScrollBar = nullptr;
};

}  // namespace VNT
