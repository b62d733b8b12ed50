// The editor view's printing: pages laid out on demand with the editor's
// range formatting, each with a header (title and date) and a footer (page
// number) drawn in bands at the page's top and bottom.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/printing/CPrintInfo.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "studio/panes/ScriptEditorCtrl.h"

#include <ctime>
#include <stdexcept>
#include <string>

namespace VNT {
namespace CodeEdit {

using win::FALSE;
using win::TRUE;

namespace {

// A string resource with "%1" and "%2" filled in; the fallback when the
// table lacks it.
std::string printText(UINT id, const char* fallback, const std::string& one, const std::string& two = std::string()) {
    win::CString loaded;
    std::string text = loaded.LoadString(id) ? std::string(loaded.GetString()) : std::string(fallback);
    // Replaces the first occurrence of a two-character mark; a text without the mark stays as it
    // is.
    const auto fill = [&text](const char* mark, const std::string& value) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, 2, value);
    };
    fill("%1", one);
    fill("%2", two);
    return text;
}

// The current local time, as date and time in the C locale's own format.
std::string printedOn() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64] = {};
    std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return buffer;
}

// Measured in the font selected into the DC, so header and footer bands scale with it.
int textHeight(win::CDC* dc, const std::string& text) {
    return dc->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cy;
}

}  // namespace

// With text selected, the print dialog offers "Selection" and starts on it. The flags must be set
// before DoPreparePrinting, which uses them.
BOOL CCodeEditView::OnPreparePrinting(win::CPrintInfo* info) {
    if (control.GetSelectionStart() != control.GetSelectionEnd()) {
        info->m_pPD->m_pd.Flags &= ~win::PD_NOSELECTION;
        info->m_pPD->m_pd.Flags |= win::PD_SELECTION;
    }
    return DoPreparePrinting(info);
}

void CCodeEditView::OnBeginPrinting(win::CDC*, win::CPrintInfo* info) {
    printingSelection = info->m_pPD->PrintSelection() != FALSE;
    // pageStarts[n - 1] holds the text position where page n begins. Only page 1 is known here;
    // later entries are added as pages are laid out or printed.
    pages.pageStarts.clear();
    pages.pageStarts.push_back(printingSelection ? control.GetSelectionStart() : 0);
}

void CCodeEditView::OnPrepareDC(win::CDC* dc, win::CPrintInfo* info) {
    CView::OnPrepareDC(dc, info);
    if (!info || !dc->GetSafeHdc() || !dc->m_bPrinting)
        return;
    // Set after the base class call so that this function's own answer decides whether printing
    // goes on.
    info->m_bContinuePrinting = TRUE;
    // 0xFFFF means that the last page is not known yet. OnPrint sets the real limit once a page
    // reaches the end of the text.
    if (info->GetMaxPage() != 0xFFFF && info->m_nCurPage > info->GetMaxPage()) {
        info->m_bContinuePrinting = FALSE;
        return;
    }
    // A page past the known starts, as when a print range begins at page 5, needs the pages before
    // it laid out first.
    if (info->m_nCurPage > pages.pageStarts.size() && !LayOutPagesUpTo(dc, info, info->m_nCurPage))
        info->m_bContinuePrinting = FALSE;
}

// Finds the start of the given page by running the earlier pages through PrintOnePage with nothing
// visible. If only page 1 is known and page 3 is wanted, p = 1 yields the start of page 2 and p =
// 2 that of page 3. Returns FALSE when the text ends sooner.
BOOL CCodeEditView::LayOutPagesUpTo(win::CDC* dc, win::CPrintInfo* info, UINT page) {
    const int saved = dc->SaveDC();
    // An empty clip region keeps the trial pages off the paper; RestoreDC below lifts it again.
    win::IntersectClipRect(dc->GetSafeHdc(), 0, 0, 0, 0);
    const win::RECT savedRect = info->m_rectDraw;
    const UINT savedPage = info->m_nCurPage;
    const Position end = printingSelection ? control.GetSelectionEnd() : control.GetTextLength();
    for (UINT p = static_cast<UINT>(pages.pageStarts.size()); p < page; ++p) {
        // The footer prints m_nCurPage and the layout uses m_rectDraw, so both are set for the
        // trial page and put back afterwards.
        info->m_nCurPage = p;
        info->m_rectDraw = win::RECT{0, 0, dc->GetDeviceCaps(win::HORZRES), dc->GetDeviceCaps(win::VERTRES)};
        const Position start = pages.pageStarts[p - 1];
        const Position next = PrintOnePage(dc, info, start, end);
        // No progress or the end of the range means that no further page exists, so no start is
        // stored for one.
        if (next <= start || next >= end)
            break;
        pages.pageStarts.push_back(next);
    }
    dc->RestoreDC(saved);
    info->m_rectDraw = savedRect;
    info->m_nCurPage = savedPage;
    return pages.pageStarts.size() >= page ? TRUE : FALSE;
}

void CCodeEditView::OnPrint(win::CDC* dc, win::CPrintInfo* info) {
    // OnPrepareDC must have laid out this page first; without a stored start there is no position
    // to print from.
    if (info->m_nCurPage == 0 || info->m_nCurPage > pages.pageStarts.size())
        throw std::invalid_argument("The page has not been laid out");
    const Position start = pages.pageStarts[info->m_nCurPage - 1];
    const Position end = printingSelection ? control.GetSelectionEnd() : control.GetTextLength();
    const Position next = PrintOnePage(dc, info, start, end);
    // The last page fixes the page limit that OnPrepareDC checks. Otherwise the next start is
    // stored, but only from the newest known page, so printing a page again adds no duplicate.
    if (next >= end || next <= start)
        info->SetMaxPage(info->m_nCurPage);
    else if (info->m_nCurPage == pages.pageStarts.size())
        pages.pageStarts.push_back(next);
}

// Draws one page and returns the position where the next begins. Header and footer come first
// because each shrinks the text rectangle that the formatting then fills. Trial layout and real
// printing both go through here, which keeps their page breaks alike.
Position CCodeEditView::PrintOnePage(win::CDC* dc, win::CPrintInfo* info, Position start, Position end) {
    win::RECT page = info->m_rectDraw;
    page.right -= 1;
    page.bottom -= 1;
    win::RECT text = page;
    if (pages.printHeader)
        DrawPageHeader(dc, info, text, page);
    if (pages.printFooter)
        DrawPageFooter(dc, info, text, page);
    win::CodeEditRangeToFormat format;
    format.hdc = dc->GetSafeHdc();
    format.hdcTarget = dc->GetSafeHdc();
    format.rc = text;
    format.rcPage = page;
    format.chrg = win::CodeEditCharRange{start, end};
    return control.FormatRange(TRUE, &format);
}

// The header band is two text heights tall. With h = 15 and the page top at 0, the text starts at
// 10, the rule is drawn at 25 and the body may start at 30.
void CCodeEditView::DrawPageHeader(win::CDC* dc, win::CPrintInfo*, win::RECT& textRect, const win::RECT& page) {
    win::CDocument* document = GetDocument();
    const std::string title = document ? std::string(document->GetTitle().GetString()) : std::string();
    const std::string header = printText(197, "%1 - Printed on %2", title, printedOn());
    const int h = textHeight(dc, header);
    const int saved = dc->SaveDC();
    win::IntersectClipRect(dc->GetSafeHdc(), page.left, page.top, page.right, page.top + 2 * h);
    dc->SetTextColor(win::RGB(0, 0, 0));
    dc->SetBkMode(win::TRANSPARENT);
    dc->TextOut(page.left, page.top + (2 * h) / 3, header.c_str(), static_cast<int>(header.size()));
    dc->RestoreDC(saved);
    dc->MoveTo(page.left, page.top + 2 * h - 5);
    dc->LineTo(page.right, page.top + 2 * h - 5);
    // The body's top is only ever moved down, so a larger margin already in place is kept.
    if (textRect.top < page.top + 2 * h)
        textRect.top = page.top + 2 * h;
}

// Mirrors the header at the bottom. With h = 15 and page.bottom at 1000, the band starts at 970,
// the rule is at 975, the text starts at 980 and the body ends at 970.
void CCodeEditView::DrawPageFooter(win::CDC* dc, win::CPrintInfo* info, win::RECT& textRect, const win::RECT& page) {
    const std::string footer = printText(198, "Page %1", std::to_string(info->m_nCurPage));
    const int h = textHeight(dc, footer);
    const int saved = dc->SaveDC();
    win::IntersectClipRect(dc->GetSafeHdc(), page.left, page.bottom - 2 * h, page.right, page.bottom);
    dc->SetTextColor(win::RGB(0, 0, 0));
    dc->SetBkMode(win::TRANSPARENT);
    dc->TextOut(page.left, page.bottom - (4 * h) / 3, footer.c_str(), static_cast<int>(footer.size()));
    dc->RestoreDC(saved);
    dc->MoveTo(page.left, page.bottom - 2 * h + 5);
    dc->LineTo(page.right, page.bottom - 2 * h + 5);
    if (textRect.bottom > page.bottom - 2 * h)
        textRect.bottom = page.bottom - 2 * h;
}

// The starts hold for one print job only, since the text, selection or printer may differ in the
// next.
void CCodeEditView::OnEndPrinting(win::CDC*, win::CPrintInfo*) { pages.pageStarts.clear(); }

}  // namespace CodeEdit
}  // namespace VNT
