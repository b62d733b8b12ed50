/*
 * Hosts a report control in a view, sizes it, passes focus, scrolling and clipboard commands on to
 * it, and prints its rows page by page. OnPrepareDC decides whether a page exists and sets the
 * scale, OnPrint applies margins and the black and white mode, and PrintPageAt, PrintPage,
 * PrintReport and PrintRows draw ever smaller parts. They share m_aPageStart, where entry n - 1 is
 * the first row of page n; printing a page yields the start of the next. PaginateTo fills that
 * list without output by running the same printing code with an empty clip.
 */
#include "toolkit/reportcontrol/view/ReportView.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/controls/CEditView.h"
#include "platform/mfc/controls/CScrollBar.h"
#include "platform/mfc/printing/CPrintDialog.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/print/PrintOptions.h"
#include "toolkit/reportcontrol/print/PrintingDialog.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <algorithm>
#include <climits>
#include <string>

namespace VNT {

using win::BOOL;
using win::CDC;
using win::CPrintInfo;
using win::FALSE;
using win::RECT;
using win::TRUE;
// The message-map entries name these unqualified.
using win::CCmdUI;
using win::CWnd;
using win::LPARAM;
using win::LPCREATESTRUCT;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

IMPLEMENT_DYNCREATE(CSTKReportView, CView)

BEGIN_MESSAGE_MAP(CSTKReportView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(win::WM_ERASEBKGND, OnEraseBkgnd)
    ON_COMMAND(win::ID_EDIT_CUT, OnEditCut)
    ON_UPDATE_COMMAND_UI(win::ID_EDIT_CUT, OnUpdateEditCut)
    ON_COMMAND(win::ID_EDIT_COPY, OnEditCopy)
    ON_UPDATE_COMMAND_UI(win::ID_EDIT_COPY, OnUpdateEditCopy)
    ON_COMMAND(win::ID_EDIT_PASTE, OnEditPaste)
    ON_UPDATE_COMMAND_UI(win::ID_EDIT_PASTE, OnUpdateEditPaste)
    ON_COMMAND(win::ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(win::ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
    ON_COMMAND(win::ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// The page count is not known yet.
constexpr win::UINT kViewPagesUnknown = 0xFFFF;
// Margins that leave a body narrower or shorter than this are ignored.
constexpr int kViewSmallestBody = 9;
// Right-to-left reading: the window's extended style and the text alignment.
constexpr win::LONG_PTR kViewExRtlReading = 0x2000;
constexpr win::UINT kViewTaRtlReading = 256;

// A one-unit frame around the rectangle in the colour.
void viewFrame(CDC* dc, const RECT& rc, win::COLORREF color) {
    // Right and bottom are exclusive, so the strips lie just inside the rectangle.
    const RECT sides[4] = {{rc.left, rc.top, rc.right, rc.top + 1},
                           {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                           {rc.left, rc.top, rc.left + 1, rc.bottom},
                           {rc.right - 1, rc.top, rc.right, rc.bottom}};
    for (const RECT& side : sides)
        dc->FillSolidRect(&side, color);
}

}  // namespace

CSTKReportView::CSTKReportView() : m_pPrintOptions(new CSTKReportViewPrintOptions) {}

CSTKReportView::~CSTKReportView() {
    m_pPrintOptions->InternalRelease();
    // A control given to SetReportCtrl belongs to the view: its window is destroyed first, then
    // the object. m_wndReport is a member, so only its window is closed here.
    if (m_pReport) {
        if (m_pReport->GetSafeHwnd())
            m_pReport->DestroyWindow();
        delete m_pReport;
    }
    if (m_wndReport.GetSafeHwnd())
        m_wndReport.DestroyWindow();
}

CSTKReportControl& CSTKReportView::GetReportCtrl() const {
    // The control that was set takes the place of the built-in one; the other methods reach the
    // report through here and so follow the choice.
    return m_pReport ? *m_pReport : const_cast<CSTKReportControl&>(m_wndReport);
}

void CSTKReportView::SetReportCtrl(CSTKReportControl* report) {
    // Setting the same control again must not destroy it.
    if (m_pReport == report)
        return;
    if (m_pReport) {
        if (m_pReport->GetSafeHwnd())
            m_pReport->DestroyWindow();
        delete m_pReport;
    }
    // The view now owns the control and later deletes it, so it must come from new. Null returns
    // to the built-in control. Creating and placing the new window is not done here.
    m_pReport = report;
}

win::CScrollBar* CSTKReportView::GetScrollBarCtrl(int bar) const {
    if (bar == win::SB_VERT && m_pScrollBar)
        return m_pScrollBar;
    return CView::GetScrollBarCtrl(bar);
}

// Window.

int CSTKReportView::OnCreate(win::LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    // Created without extent; OnSize gives it its place. An answer of -1 makes the creation of the
    // view itself fail.
    if (!m_wndReport.Create(win::WS_CHILD | win::WS_VISIBLE | win::WS_TABSTOP, RECT{0, 0, 0, 0}, this, kReportId))
        return -1;
    return 0;
}

void CSTKReportView::OnSize(win::UINT, int cx, int cy) {
    int width = cx;
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd()) {
        // The bar takes the right edge and the control the rest: at cx = 400 and a bar of 17, the
        // bar starts at 383 and the control is 383 wide.
        const int bar = win::GetSystemMetrics(win::SM_CXVSCROLL);
        win::MoveWindow(m_pScrollBar->GetSafeHwnd(), cx - bar, 0, bar, cy, TRUE);
        width -= bar;
    }
    CSTKReportControl& report = GetReportCtrl();
    // Without m_bResizeControl the control keeps its place while the bar still follows the view.
    // The width is kept from going below 0 in a view narrower than the bar.
    if (m_bResizeControl && report.GetSafeHwnd())
        win::MoveWindow(report.GetSafeHwnd(), 0, 0, std::max(width, 0), cy, TRUE);
}

void CSTKReportView::OnSetFocus(win::CWnd*) {
    CSTKReportControl& report = GetReportCtrl();
    if (report.GetSafeHwnd())
        win::SetFocus(report.GetSafeHwnd());
}

BOOL CSTKReportView::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    // The view's own scroll bar scrolls the control as the control's would.
    if (message == win::WM_VSCROLL && m_pScrollBar &&
        reinterpret_cast<win::HWND>(lParam) == m_pScrollBar->GetSafeHwnd()) {
        CSTKReportControl& report = GetReportCtrl();
        if (report.GetSafeHwnd())
            report.SendMessage(win::WM_VSCROLL, wParam, 0);
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

// The clipboard commands.

void CSTKReportView::OnEditCut() {
    // Checked here too, since a command can arrive without its update handler having disabled it.
    if (m_bAllowCut)
        GetReportCtrl().Cut();
}

void CSTKReportView::OnEditCopy() { GetReportCtrl().Copy(); }

void CSTKReportView::OnEditPaste() {
    if (m_bAllowPaste)
        GetReportCtrl().Paste();
}

void CSTKReportView::OnUpdateEditCut(win::CCmdUI* ui) { ui->Enable(m_bAllowCut && GetReportCtrl().CanCut()); }

void CSTKReportView::OnUpdateEditCopy(win::CCmdUI* ui) { ui->Enable(GetReportCtrl().CanCopy()); }

void CSTKReportView::OnUpdateEditPaste(win::CCmdUI* ui) { ui->Enable(m_bAllowPaste && GetReportCtrl().CanPaste()); }

// Printing.

BOOL CSTKReportView::OnPreparePrinting(CPrintInfo* info) {
    // PD_NOSELECTION disables the Selection choice of the print dialog, so it is lifted only when
    // there is something selected.
    if (GetReportCtrl().GetSelectedRows()->GetCount() > 0)
        info->m_pPD->m_pd.Flags &= ~win::PD_NOSELECTION;
    // Must be set before DoPreparePrinting, which skips the dialog for direct printing.
    info->m_bDirect = m_bPrintDirect;
    if (!DoPreparePrinting(info))
        return FALSE;
    // Read only after the dialog has closed, when the flags hold the user's choice; PrintRows then
    // leaves out rows that are not selected.
    m_bPrintSelection = (info->m_pPD->m_pd.Flags & win::PD_SELECTION) != 0;
    return TRUE;
}

void CSTKReportView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
    // Page 1 starts at row 0; the other starts are found as pages are laid out.
    m_aPageStart.assign(1, 0);
    if (!info)
        return;
    // The page count is needed only where a header or footer shows it.
    const bool counts = m_pPrintOptions->GetPageHeader()->m_strFormatString.Find("&P") >= 0 ||
                        m_pPrintOptions->GetPageFooter()->m_strFormatString.Find("&P") >= 0;
    if (!counts)
        return;
    const win::UINT current = info->m_nCurPage;
    // With this target PaginateTo runs until the rows are used up instead of stopping at a given
    // page.
    info->m_nCurPage = kViewPagesUnknown;
    if (PaginateTo(dc, info))
        info->SetMaxPage(static_cast<win::UINT>(m_aPageStart.size() - 1));
    info->m_nCurPage = current;
}

void CSTKReportView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    CView::OnPrepareDC(dc, info);
    if (!info || !dc)
        return;
    // Set after the base class call, which by default ends printing after the first page when the
    // length is unknown.
    info->m_bContinuePrinting = TRUE;
    const int rows = GetReportCtrl().GetRows()->GetCount();
    const std::size_t page = info->m_nCurPage;
    // An empty report still prints one page, with its headers and footers.
    if (!(page == 1 && rows == 0)) {
        // Page n starts at entry n - 1, so this page's start is the last entry; it lies past the
        // rows once everything has been printed.
        if (page == m_aPageStart.size()) {
            if (m_aPageStart.back() >= rows) {
                info->m_bContinuePrinting = FALSE;
                return;
            }
        } else if (page > m_aPageStart.size()) {
            // The page is further on than the list reaches, as when printing starts at page 5, so
            // the pages between are laid out first.
            if (!PaginateTo(dc, info)) {
                info->m_bContinuePrinting = FALSE;
                return;
            }
        }
    }
    // One logical unit is a hundredth of an inch on any device: at 600 pixels per inch, 100 units
    // cover 600 pixels.
    dc->SetMapMode(win::MM_ANISOTROPIC);
    dc->SetWindowExt(100, 100);
    dc->SetViewportExt(dc->GetDeviceCaps(win::LOGPIXELSX), dc->GetDeviceCaps(win::LOGPIXELSY));
    if (GetReportCtrl().GetSafeHwnd() &&
        (win::GetWindowLongPtr(GetReportCtrl().GetSafeHwnd(), win::GWL_EXSTYLE) & kViewExRtlReading))
        win::SetTextAlign(dc->GetSafeHdc(), kViewTaRtlReading);
}

void CSTKReportView::OnPrint(CDC* dc, CPrintInfo* info) {
    if (!m_pPrintOptions || !dc || !info)
        return;
    const RECT margins = m_pPrintOptions->GetMarginsLP(dc);
    RECT page{info->m_rectDraw.left + margins.left, info->m_rectDraw.top + margins.top,
              info->m_rectDraw.right - margins.right, info->m_rectDraw.bottom - margins.bottom};
    // Margins that leave no room for a body are not applied.
    if (page.right - page.left < kViewSmallestBody || page.bottom - page.top < kViewSmallestBody)
        page = info->m_rectDraw;
    if (!m_pPrintOptions->m_bBlackWhitePrinting) {
        PrintPageAt(dc, info, page);
        return;
    }
    // Black and white: the page is drawn into an image, made grey (raised
    // toward white by the contrast) and copied to the printer.
    const int width = page.right - page.left, height = page.bottom - page.top;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // Marks the memory context as printing, so that drawing code testing this flag acts as it
    // would on the printer.
    memory.m_bPrinting = TRUE;
    memory.SetMapMode(win::MM_ANISOTROPIC);
    memory.SetWindowExt(100, 100);
    memory.SetViewportExt(dc->GetDeviceCaps(win::LOGPIXELSX), dc->GetDeviceCaps(win::LOGPIXELSY));
    win::POINT extent{width, height};
    // Taking the difference of two converted points removes any shift of the origin and leaves the
    // plain size in pixels.
    dc->LPtoDP(&extent);
    win::POINT origin{0, 0};
    dc->LPtoDP(&origin);
    const int pixelsWide = std::max<int>(1, extent.x - origin.x), pixelsHigh = std::max<int>(1, extent.y - origin.y);
    win::BITMAP described{};
    // The bitmap is kept from page to page and made anew only when the pixel size changes;
    // OnEndPrinting frees it.
    if (!m_bmpImageCache.GetSafeHandle() || !m_bmpImageCache.GetObject(sizeof described, &described) ||
        described.bmWidth != pixelsWide || described.bmHeight != pixelsHigh) {
        m_bmpImageCache.DeleteObject();
        // Made compatible with dc, because a new memory context holds a monochrome bitmap and
        // would yield another one.
        m_bmpImageCache.CreateCompatibleBitmap(dc, pixelsWide, pixelsHigh);
    }
    win::CBitmap* old = memory.SelectObject(&m_bmpImageCache);
    const RECT all{0, 0, width, height};
    // A reused bitmap still shows the page before.
    memory.FillSolidRect(&all, win::RGB(255, 255, 255));
    PrintPageAt(&memory, info, all);
    const int contrast = std::clamp(m_pPrintOptions->m_nBlackWhiteContrast, 0, 255);
    // In MM_TEXT one unit is one pixel, which matches the pixel rectangle given to GrayRegion.
    memory.SetMapMode(win::MM_TEXT);
    CSTKImageManager::GrayRegion(memory.GetSafeHdc(), RECT{0, 0, pixelsWide, pixelsHigh}, contrast);
    // The scale is set up again so that width and height mean the same on both sides of the
    // BitBlt.
    memory.SetMapMode(win::MM_ANISOTROPIC);
    memory.SetWindowExt(100, 100);
    memory.SetViewportExt(dc->GetDeviceCaps(win::LOGPIXELSX), dc->GetDeviceCaps(win::LOGPIXELSY));
    dc->BitBlt(page.left, page.top, width, height, &memory, 0, 0, win::SRCCOPY);
    // The bitmap outlives this context and cannot be deleted while selected, so it is taken out
    // again.
    memory.SelectObject(old);
}

void CSTKReportView::PrintPageAt(CDC* dc, CPrintInfo* info, RECT rect) {
    const std::size_t page = info->m_nCurPage;
    // The start of the page must already be known; OnPrepareDC sees to that before a page is
    // printed.
    if (page < 1 || page - 1 >= m_aPageStart.size())
        win::AfxThrowInvalidArgException();
    const int next = PrintPage(dc, info, rect, m_aPageStart[page - 1]);
    // A new page extends the list, a page printed again replaces the start of its successor. After
    // page 1 ends before row 40 the list is {0, 40}.
    if (page == m_aPageStart.size())
        m_aPageStart.push_back(next);
    else
        m_aPageStart[page] = next;
}

win::CString CSTKReportView::printTitle() const {
    win::HWND frame = nullptr;
    if (IsFrameWnd())
        frame = m_hWnd;
    else if (win::CFrameWnd* parent = GetParentFrame())
        frame = parent->GetSafeHwnd();
    else
        frame = win::GetWindow(m_hWnd, win::GW_OWNER);
    if (!frame)
        return win::CString();
    char title[512] = {};
    win::GetWindowText(frame, title, sizeof title);
    return win::CString(title);
}

int CSTKReportView::PrintPage(CDC* dc, CPrintInfo* info, RECT rect, int firstRow) {
    // INT_MAX lies past any row count, so the list of page starts reads as finished.
    if (!m_pPrintOptions || !dc || !info)
        return INT_MAX;
    const win::CString title = printTitle();
    CSTKPrintPageHeaderFooter* header = m_pPrintOptions->GetPageHeader();
    CSTKPrintPageHeaderFooter* footer = m_pPrintOptions->GetPageFooter();
    // The texts are filled in for this page before anything is drawn, since the drawing calls
    // below also settle the header and footer rectangles.
    header->FormatTexts(info, title.GetString());
    footer->FormatTexts(info, title.GetString());
    dc->SetBkColor(win::RGB(255, 255, 255));
    RECT footerRect = rect;
    // This first call settles footerRect, whose top limits the body; the footer is drawn again
    // after the body.
    footer->Draw(dc, footerRect, TRUE);
    RECT headerRect = rect;
    header->Draw(dc, headerRect);
    // Two units are left free between the body and both the header and the footer.
    const RECT body{rect.left, headerRect.bottom + 2, rect.right, footerRect.top - 2};
    const int next = PrintReport(dc, info, body, firstRow);
    dc->SetBkColor(win::RGB(255, 255, 255));
    footer->Draw(dc, footerRect);
    return next;
}

int CSTKReportView::PrintReport(CDC* dc, CPrintInfo*, RECT rect, int firstRow) {
    CSTKReportControl& report = GetReportCtrl();
    CSTKReportPaintManager* paint = report.GetPaintManager();
    // The width inside the frame, equal to that of inner, so that the footer records are measured
    // at the width at which they print.
    const int width = rect.right - rect.left - 2;
    const int headerHeight = report.m_bShowColumnHeader ? paint->GetHeaderHeight() : 0;
    const int footerHeight = report.m_bShowColumnFooter ? paint->GetFooterHeight(&report, dc) : 0;
    RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    if (headerHeight > 0)
        PrintHeader(dc, RECT{inner.left, inner.top, inner.right, inner.top + headerHeight});
    // From here top is the running upper edge: each part prints at top and moves it down by the
    // height it used. bottom stays fixed above the column footer.
    int top = inner.top + headerHeight;
    const int bottom = inner.bottom - footerHeight;
    // Header records on the first page, or on every page when repeated.
    CSTKReportRows* headerRows = report.GetHeaderRows();
    if (report.m_bShowHeaderRecords && headerRows->GetCount() > 0 &&
        (firstRow == 0 || m_pPrintOptions->m_bRepeatHeaderRows)) {
        top += printFixedRows(dc, headerRows, RECT{inner.left, top, inner.right, bottom});
        const int divider = report.GetHeaderRowsDividerHeight();
        if (divider > 0) {
            const RECT line{inner.left, top, inner.right, top + divider};
            dc->FillSolidRect(&line, paint->m_clrHeaderRowsDivider);
            top += divider;
        }
    }
    // Footer records: their room kept at the bottom of every page when
    // repeated, else they follow the last rows where they fit.
    CSTKReportRows* footerRows = report.GetFooterRows();
    const bool footers = report.m_bShowFooterRecords && footerRows->GetCount() > 0;
    const int footerRecordsHeight =
        footers ? report.GetRowsHeight(footerRows, width) + report.GetFooterRowsDividerHeight() : 0;
    // With bottom at 900 and footer records of 60 units, the rows stop at 840 on each page when
    // the records repeat.
    const int rowsBottom = footers && m_pPrintOptions->m_bRepeatFooterRows ? bottom - footerRecordsHeight : bottom;
    int printed = 0;
    const int next = PrintRows(dc, RECT{inner.left, top, inner.right, rowsBottom}, firstRow, &printed);
    // Moved by the printed height, not to the end of the reserved room, so the footer records
    // follow directly under the last row of a short page.
    top += printed;
    // PrintRows answers the first row it did not reach, so an answer at the row count means
    // nothing is left.
    const bool lastPage = next >= report.GetRows()->GetCount();
    if (footers && (m_pPrintOptions->m_bRepeatFooterRows || lastPage) && top + footerRecordsHeight <= bottom) {
        const int divider = report.GetFooterRowsDividerHeight();
        if (divider > 0) {
            const RECT line{inner.left, top, inner.right, top + divider};
            dc->FillSolidRect(&line, paint->m_clrFooterRowsDivider);
            top += divider;
        }
        printFixedRows(dc, footerRows, RECT{inner.left, top, inner.right, bottom});
    }
    if (footerHeight > 0)
        PrintFooter(dc, RECT{inner.left, bottom, inner.right, inner.bottom});
    viewFrame(dc, rect, 0);
    return next;
}

namespace {

// Each visible column in array order with its cell at its print width.
template <class Draw>
void viewEachPrintedColumn(CSTKReportColumns* columns, const RECT& rect, Draw draw) {
    const int width = rect.right - rect.left;
    int x = rect.left;
    for (int i = 0; i < columns->GetCount(); ++i) {
        CSTKReportColumn* column = columns->GetAt(i);
        if (!column->IsVisible())
            continue;
        // The widths are taken from the full width and the cells laid edge to edge. PrintRow walks
        // the columns in the same way, which keeps headings and cells aligned.
        const int w = column->GetPrintWidth(width);
        draw(column, RECT{x, rect.top, x + w, rect.bottom});
        x += w;
    }
}

}  // namespace

void CSTKReportView::PrintHeader(CDC* dc, RECT rect) {
    CSTKReportPaintManager* paint = GetReportCtrl().GetPaintManager();
    paint->FillHeaderBackground(dc, rect);
    viewEachPrintedColumn(GetReportCtrl().GetColumns(), rect,
                          [&](CSTKReportColumn* column, const RECT& cell) { paint->DrawColumn(dc, column, cell); });
}

void CSTKReportView::PrintFooter(CDC* dc, RECT rect) {
    CSTKReportPaintManager* paint = GetReportCtrl().GetPaintManager();
    paint->FillFooterBackground(dc, rect);
    viewEachPrintedColumn(GetReportCtrl().GetColumns(), rect,
                          [&](CSTKReportColumn* column, const RECT& cell) { paint->DrawFooterCell(dc, column, cell); });
}

int CSTKReportView::printedRowHeight(CDC* dc, CSTKReportRow* row, int width, int* previewHeight) {
    CSTKReportControl& report = GetReportCtrl();
    // Measured at the width used for printing, so heights may differ from those on the screen.
    int height = report.GetPaintManager()->GetRowHeight(dc, row, width);
    int preview = 0;
    if (row->IsPreviewVisible())
        preview = row->GetRecord()->GetItemPreview()->GetPreviewHeight(dc, row, width);
    // Reported apart as well, because PrintRow has to know where the cells end and the preview
    // begins.
    if (previewHeight)
        *previewHeight = preview;
    return height + preview;
}

int CSTKReportView::PrintRows(CDC* dc, RECT rect, int firstRow, int* printedHeight) {
    CSTKReportControl& report = GetReportCtrl();
    CSTKReportRows* rows = report.GetRows();
    const int width = rect.right - rect.left;
    int y = rect.top;
    int index = std::max(firstRow, 0);
    for (; index < rows->GetCount(); ++index) {
        CSTKReportRow* row = rows->GetAt(index);
        // Skipped rows still advance index, so the next page does not look at them again.
        if (m_bPrintSelection && !report.GetSelectedRows()->Contains(row))
            continue;
        int preview = 0;
        const int height = printedRowHeight(dc, row, width, &preview);
        // In a body from 0 to 800 with rows of 300, two rows fit; the third would end at 900, so 2
        // is answered and starts the next page.
        if (y + height > rect.bottom) {
            // A row taller than a whole page prints on a page of its own,
            // cut at the page's bottom (else no page would ever hold it and
            // the pages would never end).
            if (y == rect.top) {
                // The clip is needed only for this oversized row and is undone before anything
                // else is drawn.
                const int saved = dc->SaveDC();
                win::IntersectClipRect(dc->GetSafeHdc(), rect.left, rect.top, rect.right, rect.bottom);
                PrintRow(dc, row, RECT{rect.left, y, rect.right, y + height}, preview);
                dc->RestoreDC(saved);
                // Reports the page as full; index moves past the row so that the next page begins
                // after it.
                y = rect.bottom;
                ++index;
            }
            break;
        }
        PrintRow(dc, row, RECT{rect.left, y, rect.right, y + height}, preview);
        y += height;
    }
    if (printedHeight)
        *printedHeight = y - rect.top;
    return index;
}

int CSTKReportView::printFixedRows(CDC* dc, CSTKReportRows* rows, RECT rect) {
    const int width = rect.right - rect.left;
    int y = rect.top;
    for (int i = 0; i < rows->GetCount(); ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        const int height = GetReportCtrl().GetPaintManager()->GetRowHeight(dc, row, width);
        // Rows that do not fit are left out, not carried over to another page. The print selection
        // plays no part for these rows.
        if (y + height > rect.bottom)
            break;
        PrintRow(dc, row, RECT{rect.left, y, rect.right, y + height}, 0);
        y += height;
    }
    return y - rect.top;
}

void CSTKReportView::PrintRow(CDC* dc, CSTKReportRow* row, RECT rect, int previewHeight) {
    CSTKReportControl& report = GetReportCtrl();
    CSTKReportPaintManager* paint = report.GetPaintManager();
    // A group row spans the whole width and draws itself; it has no cells.
    if (row->IsGroupRow()) {
        row->Draw(dc, rect, 0);
        return;
    }
    paint->FillRow(dc, row, rect);
    const int indent = report.GetGroupIndent();
    const int width = rect.right - rect.left;
    // The lower part of the rectangle belongs to the preview, so the cells and their vertical
    // lines end here.
    const int itemBottom = rect.bottom - previewHeight;
    CSTKReportColumns* columns = report.GetColumns();
    CSTKReportRecord* record = row->GetRecord();
    int x = rect.left;
    bool first = true;
    for (int i = 0; i < columns->GetCount(); ++i) {
        CSTKReportColumn* column = columns->GetAt(i);
        if (!column->IsVisible())
            continue;
        const int w = column->GetPrintWidth(width);
        RECT cell{x, rect.top, x + w, itemBottom};
        if (first) {
            // Only the content of the first visible cell gives way to the group indent; x still
            // advances by the full width, so the columns stay in line.
            cell.left += indent;
            first = false;
        }
        if (CSTKReportRecordItem* item = record ? record->GetItem(column) : nullptr) {
            STK_REPORTRECORDITEM_DRAWARGS args;
            args.pDC = dc;
            args.pControl = &report;
            args.pRow = row;
            args.pColumn = column;
            args.pItem = item;
            args.rcItem = cell;
            args.nTextAlign = column->GetAlignment();
            item->Draw(&args);
        }
        // Section 1 holds the header records and 2 the footer records; each can have its vertical
        // lines turned off per column.
        const bool headerRow = row->GetSection() == 1, footerRow = row->GetSection() == 2;
        if (!(headerRow && !column->m_bDrawHeaderRowsVGrid) && !(footerRow && !column->m_bDrawFooterRowsVGrid))
            paint->DrawGrid(dc, TRUE, RECT{x, rect.top, x + w, itemBottom});
        x += w;
    }
    // Painted after the cells, so it covers what the first column drew in the indent.
    if (indent > 0)
        paint->FillTreeIndent(dc, RECT{rect.left, rect.top, rect.left + indent, rect.bottom});
    if (previewHeight > 0 && row->IsPreviewVisible()) {
        STK_REPORTRECORDITEM_DRAWARGS args;
        args.pDC = dc;
        args.pControl = &report;
        args.pRow = row;
        args.pItem = record->GetItemPreview();
        args.rcItem = RECT{rect.left + indent, itemBottom, rect.right, rect.bottom};
        args.nTextAlign = 0;
        args.pItem->Draw(&args);
    }
    int left = rect.left;
    CSTKReportRows* rows = report.GetRows();
    // Read before the next row is fetched, because in virtual mode GetAt renumbers this same
    // object.
    const int index = row->GetIndex();
    if (indent > 0 && index >= 0 && index < rows->GetCount() - 1)
        if (const CSTKReportRow* next = rows->GetAt(index + 1))
            left += std::min(indent, next->GetTreeDepth() * paint->m_nTreeIndent);
    // With grid lines on, the rectangle ends one unit earlier, within the row's own height.
    const int gridLess = paint->m_nHorizontalGridStyle != stkReportGridNoLines ? 1 : 0;
    paint->DrawGrid(dc, FALSE, RECT{left, rect.top, rect.right, rect.bottom - gridLess});
}

BOOL CSTKReportView::PaginateTo(CDC* dc, CPrintInfo* info) {
    if (!dc || !info)
        return FALSE;
    CSTKPrintingDialog box(this);
    win::CWnd* frame = GetParentFrame();
    box.SetWindowText("Calculating pages...");
    if (box.GetSafeHwnd()) {
        char title[512] = {};
        if (frame && frame->GetSafeHwnd())
            win::GetWindowText(frame->GetSafeHwnd(), title, sizeof title);
        win::SetDlgItemText(box.GetSafeHwnd(), kSTKPrintingDocument, title);
        win::SetDlgItemText(box.GetSafeHwnd(), kSTKPrintingPrinter, info->m_pPD->GetDeviceName().GetString());
        // The output file stands for the port.
        win::SetDlgItemText(box.GetSafeHwnd(), kSTKPrintingPort, info->m_strOutput.GetString());
        box.ShowWindow(win::SW_SHOW);
        win::UpdateWindow(box.GetSafeHwnd());
    }
    // What is changed below is noted first and put back at the end, as the caller goes on printing
    // with the same info, context and options.
    const RECT savedDraw = info->m_rectDraw;
    const win::UINT target = info->m_nCurPage;
    const BOOL blackWhite = m_pPrintOptions->m_bBlackWhitePrinting;
    // Only the page breaks matter here; with the option off, OnPrint does not build and grey an
    // image for each page.
    m_pPrintOptions->m_bBlackWhitePrinting = FALSE;
    const int saved = dc->SaveDC();
    // Laid out without output: nothing is inside the clip.
    win::IntersectClipRect(dc->GetSafeHdc(), 0, 0, 0, 0);
    BOOL cancelled = FALSE;
    // The first page whose successor is unknown. With 2 entries and target 5, pages 2, 3 and 4 are
    // laid out, after which the start of page 5 is known.
    win::UINT page = static_cast<win::UINT>(m_aPageStart.size());
    for (; page < target; ++page) {
        info->m_nCurPage = page;
        // The page equals the length of the list here, so this call does not come back into
        // PaginateTo. It also stops the loop when the rows are used up.
        OnPrepareDC(dc, info);
        if (!info->m_bContinuePrinting)
            break;
        if (box.GetSafeHwnd())
            win::SetDlgItemText(box.GetSafeHwnd(), kSTKPrintingPage, std::to_string(page).c_str());
        win::POINT corners[2] = {{0, 0}, {dc->GetDeviceCaps(win::HORZRES), dc->GetDeviceCaps(win::VERTRES)}};
        // Converted after OnPrepareDC has set the scale, so m_rectDraw is in the units that
        // OnPrint expects.
        dc->DPtoLP(corners, 2);
        info->m_rectDraw = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        OnPrint(dc, info);
        // Lets the dialog handle its messages between pages; false ends the work as cancelled.
        if (!STKPumpPrintMessages()) {
            cancelled = TRUE;
            break;
        }
    }
    if (box.GetSafeHwnd())
        box.DestroyWindow();
    // Running out of rows is success when counting all pages, but failure when a certain page was
    // asked for.
    const BOOL result = !cancelled && (page >= target || target == kViewPagesUnknown);
    info->m_bContinuePrinting = result;
    dc->RestoreDC(saved);
    m_pPrintOptions->m_bBlackWhitePrinting = blackWhite;
    info->m_rectDraw = savedDraw;
    info->m_nCurPage = target;
    return result;
}

void CSTKReportView::OnEndPrinting(CDC* dc, CPrintInfo* info) {
    // The page starts hold for one print job only; the next one begins them again in
    // OnBeginPrinting.
    m_aPageStart.clear();
    m_bmpImageCache.DeleteObject();
    CView::OnEndPrinting(dc, info);
}

}  // namespace VNT
