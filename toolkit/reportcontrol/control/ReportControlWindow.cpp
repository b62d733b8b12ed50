// The report control's window: creation, layout of its areas, painting
// from a cached image, hit tests, mouse and key input handed to rows and
// items, the vertical scroll bar and wheel, cell tips and notifications.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/res/Resources.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace VNT {

using win::BOOL;
using win::CDC;
using win::FALSE;
using win::LRESULT;
using win::POINT;
using win::RECT;
using win::TRUE;

namespace {

// Create registers the class under this name and then creates the window with it, so both uses
// have to share the one constant.
constexpr const char* kReportWindowClass = "STKReport";
constexpr win::UINT kReportWmPrintClient = 0x0318;

// Set while a tip is being hidden, so that the messages hiding it sends do
// not hide it again.
bool g_reportHidingTip = false;

// Each half is sign-extended through short, because a captured mouse reports negative coordinates
// left of or above the window. For example, 0x0005FFFE gives x = -2 and y = 5; without the cast x
// would be 65534.
POINT reportPointOf(win::LPARAM lParam) {
    return POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

}  // namespace

// The class must be registered before CWnd::Create can find it. CS_DBLCLKS is what makes Windows
// send WM_LBUTTONDBLCLK, so without it OnLButtonDblClk would not be reached from the mouse.
BOOL CSTKReportControl::Create(win::DWORD style, const RECT& rect, win::CWnd* parent, win::UINT id) {
    STKRegisterWindowClass(nullptr, kReportWindowClass, win::CS_DBLCLKS);
    return CWnd::Create(kReportWindowClass, "", style, rect, parent, id);
}

// Stacks the areas from the top down (group box, header, header records, divider) and from the
// bottom up (footer, footer records, divider), and leaves the rest to the body.
// updateScrollBarsOnce measures its page against m_rcBodyArea, so this has to run first whenever
// the client size or a shown part changes.
void CSTKReportControl::AdjustLayout() {
    if (!m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    const int hh = m_bShowColumnHeader ? m_pPaintManager->GetHeaderHeight() : 0;
    int fh = 0;
    if (m_bShowColumnFooter) {
        win::CWindowDC measure(this);
        fh = m_pPaintManager->GetFooterHeight(this, &measure);
    }
    int dh = GetHeaderRowsDividerHeight();
    const int df = GetFooterRowsDividerHeight();
    int hr = 0, fr = 0;
    // Without header records their divider goes too, so the body starts right under the column
    // header.
    if (m_bShowHeaderRecords)
        hr = GetRowsHeight(m_pHeaderRows, w, -1);
    else
        dh = 0;
    if (m_bShowFooterRecords)
        fr = GetRowsHeight(m_pFooterRows, w, -1);
    const int gh = m_bShowGroupBox ? m_pHeader->GetGroupByHeight() : 0;
    m_rcGroupBoxArea = RECT{0, 0, w, gh};
    m_pHeader->LayoutGroupBy(m_rcGroupBoxArea);
    m_rcHeaderArea = RECT{0, gh, w, gh + hh};
    m_rcHeaderRecordsArea = RECT{0, gh + hh, w, gh + hh + hr};
    m_rcHeaderRecordsDivider = RECT{0, gh + hh + hr, w, gh + hh + hr + dh};
    const int t = gh + hh + hr + dh;
    const int f = h - fr - fh;
    // Footer records sit just above the footer while there is room; in a short window they start
    // at t instead, so that they do not climb over the header. With h = 100, fr = 30 and fh = 20,
    // f is 50: t = 40 gives 50 to 80, t = 60 gives 60 to 90.
    m_rcFooterRecordsArea = t < f ? RECT{0, f, w, h - fh} : RECT{0, t, w, t + fr};
    // The rectangle begins one pixel above the divider's real height, and OnDraw adds that pixel
    // back before it fills. With df = 2 and the records at 300 it is 297 to 300, of which 298 to
    // 300 is painted.
    m_rcFooterRecordsDivider = RECT{0, m_rcFooterRecordsArea.top - df - 1, w, m_rcFooterRecordsArea.top};
    m_rcFooterArea = RECT{0, h - fh, w, h};
    // The maximum keeps the bottom from rising above the top. With t = 60, footer records at 60
    // and df = 2 the bottom would be 58; it becomes 60, an empty body that updateScrollBarsOnce
    // turns away.
    m_rcBodyArea = RECT{0, t, w, std::max(t, static_cast<int>(m_rcFooterRecordsArea.top) - df)};
    // The widths are adjusted before the loop below reads them; the other way round the captions
    // would stand at the old positions.
    m_pHeader->AdjustColumnsWidth(w, 0);
    // The columns' header positions, unscrolled.
    int x = 0;
    // Hidden columns are passed over and take no space, and a negative width counts as 0. Widths
    // of 100, hidden and 50 give 0 to 100 and 100 to 150. OnDraw subtracts the horizontal offset
    // from a copy, so these rectangles need no update when the report scrolls.
    for (int i = 0; i < m_pColumns->GetCount(); ++i) {
        CSTKReportColumn* column = m_pColumns->GetAt(i);
        if (!column->IsVisible())
            continue;
        const int width = std::max(column->GetWidth(), 0);
        column->SetRect(RECT{x, m_rcHeaderArea.top, x + width, m_rcHeaderArea.bottom});
        x += width;
    }
    // The page count belonged to the old layout; it stays 0 until updateScrollBarsOnce counts the
    // rows again.
    m_nPageRows = 0;
    RequestRedraw();
}

// A negative maxHeight adds up all rows. Otherwise the sum stops at the first row that passes the
// limit, so the result can exceed it and only tells that the rows do not fit: rows of 20 with a
// limit of 50 return 60. Without a window there is no DC to measure with, and the height is 0.
int CSTKReportControl::GetRowsHeight(CSTKReportRows* rows, int width, int maxHeight) {
    if (!rows || !m_hWnd)
        return 0;
    win::CWindowDC dc(this);
    int sum = 0;
    for (int i = 0; i < rows->GetCount(); ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        sum += row ? row->GetHeight(&dc, width) : 0;
        if (maxHeight >= 0 && sum > maxHeight)
            break;
    }
    return sum;
}

// Turns the divider style into a height in pixels; a style other than these three gives 0, and so
// no divider. AdjustLayout adds the height to the body's top.
int CSTKReportControl::GetHeaderRowsDividerHeight() {
    const int style = m_pPaintManager->GetHeaderDividerStyle();
    return style == 8 ? 6 : style == 2 ? 2 : style == 1 ? 1 : 0;
}

// Uses the same mapping as the header's divider, but AdjustLayout takes this height off the body's
// bottom.
int CSTKReportControl::GetFooterRowsDividerHeight() {
    const int style = m_pPaintManager->GetFooterDividerStyle();
    return style == 8 ? 6 : style == 2 ? 2 : style == 1 ? 1 : 0;
}

void CSTKReportControl::UpdateScrollBars() {
    // A bar that shows or hides changes the client area, so the layout and
    // the other bar follow; three passes settle any pair of bars.
    for (int pass = 0; pass < 3; ++pass) {
        RECT before{};
        if (m_hWnd)
            GetClientRect(&before);
        // False means that there is no window or no body height, so no bar was touched and nothing
        // is left to settle.
        if (!updateScrollBarsOnce())
            return;
        // An unchanged client area means that the bars now agree with the layout. Only a change
        // needs AdjustLayout and another pass, because the page and the horizontal limit are both
        // computed from the body's size.
        RECT after{};
        GetClientRect(&after);
        if (after.right == before.right && after.bottom == before.bottom)
            return;
        AdjustLayout();
    }
}

// Does one pass: counts the page, pulls the top row back into range, then sets both bars from the
// result. It returns false before changing anything when there is no window or the body is empty.
bool CSTKReportControl::updateScrollBarsOnce() {
    if (!m_hWnd || m_rcBodyArea.bottom <= m_rcBodyArea.top)
        return false;
    const int count = m_pVisibleRows->GetCount();
    // The rows that fit from the bottom up make the page.
    const int bodyHeight = m_rcBodyArea.bottom - m_rcBodyArea.top;
    int page = 0, used = 0;
    {
        win::CWindowDC dc(this);
        // Counting runs from the last row because the last page decides how far the top row may
        // go, and rows can differ in height. With a body of 100 and rows of 30, the sums 30, 60
        // and 90 fit and 120 does not, so the page is 3.
        for (int i = count - 1; i >= 0; --i) {
            CSTKReportRow* row = m_pVisibleRows->GetAt(i);
            used += row ? row->GetHeight(&dc, m_pHeader->GetWidth()) : 0;
            if (used > bodyHeight)
                break;
            ++page;
        }
    }
    // A row taller than the body still pages by one row.
    page = std::max(page, 1);
    m_nPageRows = page;
    // Keeps the last page filled after rows were removed or the body grew: with 10 rows and a page
    // of 3, a top row of 9 moves back to 7. It comes before the bar is filled in, so that nPos
    // takes the row that was settled on.
    SetTopRow(std::min(m_nTopRow, std::max(count - page, 0)));
    win::SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = win::SIF_ALL;
    si.nMin = 0;
    // The range includes its end, and Windows lets the thumb go up to nMax - nPage + 1. For 10
    // rows and a page of 3 that is 9 - 3 + 1 = 7, the same limit as for the top row above.
    si.nMax = std::max(count - 1, 0);
    si.nPage = static_cast<win::UINT>(page);
    si.nPos = m_nTopRow;
    SetScrollInfo(win::SB_VERT, &si, TRUE);
    m_bVertScrollable = count > page;
    // Horizontal: by pixels over what the columns pass the body by, or by
    // the scrollable columns.
    m_bHorzScrollable = FALSE;
    // With automatic column sizing no horizontal range is set at all, and OnHScroll ignores its
    // messages in that mode.
    if (!m_pHeader->IsAutoColumnSizing()) {
        win::SCROLLINFO hi{};
        hi.cbSize = sizeof hi;
        hi.fMask = win::SIF_ALL;
        const int bodyWidth = m_rcBodyArea.right - m_rcBodyArea.left;
        if (m_bFullColumnScrolling) {
            const CSTKReportHeader::ScrollColumns scroll = m_pHeader->FindScrollColumns();
            const int n = static_cast<int>(scroll.columns.size());
            // With fewer than two columns to scroll, the offset returns to 0 and the bar keeps the
            // all-zero range, which hides it.
            if (n < 2) {
                m_nHorizontalOffset = 0;
            } else {
                // One position stands for one column. Four columns give the range 0 to 3 with a
                // page of 1, so the thumb can reach the last one.
                hi.nMax = n - 1;
                hi.nPage = 1;
                hi.nPos = scroll.current;
                m_bHorzScrollable = TRUE;
            }
        } else {
            const int excess = GetHorizontalLimit();
            // The limit shrinks when columns narrow or the window widens, so an offset from before
            // is pulled back to it.
            m_nHorizontalOffset = std::min(m_nHorizontalOffset, excess);
            if (excess > 0) {
                // The range covers the full width of the columns. With a body of 300 and columns
                // of 500 the excess is 200, nMax is 499 and the page 300, so the thumb stops at
                // 499 - 300 + 1 = 200, just the excess.
                hi.nMax = bodyWidth + excess - 1;
                hi.nPage = static_cast<win::UINT>(bodyWidth);
                hi.nPos = m_nHorizontalOffset;
                m_bHorzScrollable = TRUE;
            }
        }
        // The bar shows and hides only on a window made with one: others
        // keep their layout (the offset holds either way).
        if (GetStyle() & win::WS_HSCROLL)
            m_bHorzBarAsked = TRUE;
        // The flag is tested rather than the style, because Windows takes WS_HSCROLL off the
        // window while the bar is hidden. Testing the style alone would leave a hidden bar hidden
        // for good.
        if (m_bHorzBarAsked)
            SetScrollInfo(win::SB_HORZ, &hi, TRUE);
    }
    RequestRedraw();
    return true;
}

// A negative count becomes 0. There is no upper limit here; OnDraw takes the smaller of this count
// and the number of visible columns.
void CSTKReportControl::SetFreezeColumnsCount(int count) {
    m_nFreezeColumnsCount = std::max(count, 0);
    RequestRedraw();
}

// Only the lower end is limited here. The upper end is up to the caller: OnHScroll passes targets
// within GetHorizontalLimit when it scrolls by pixels, and updateScrollBarsOnce lowers the offset
// when that limit shrinks.
void CSTKReportControl::SetHorizontalOffset(int offset) {
    offset = std::max(offset, 0);
    if (offset == m_nHorizontalOffset)
        return;
    m_nHorizontalOffset = offset;
    // Only when scrolling by pixels is the offset also the bar's position. With full column
    // scrolling the bar counts columns, and OnHScroll sets it itself.
    if (m_hWnd && !m_bFullColumnScrolling && m_bHorzScrollable && m_bHorzBarAsked)
        SetScrollPos(win::SB_HORZ, m_nHorizontalOffset, TRUE);
    RequestRedraw();
}

// Gives the number of pixels by which the columns pass the body: columns of 500 in a body of 300
// give 200, and columns that fit give 0, never a negative limit.
int CSTKReportControl::GetHorizontalLimit() const {
    return std::max(rowsWidth() - static_cast<int>(m_rcBodyArea.right - m_rcBodyArea.left), 0);
}

// Works in one of two units. With full column scrolling the code picks a column and the offset
// follows from its position; otherwise the code moves the offset directly in pixels.
void CSTKReportControl::OnHScroll(win::UINT code, int position) {
    if (m_pHeader->IsAutoColumnSizing())
        return;
    if (m_bFullColumnScrolling) {
        const CSTKReportHeader::ScrollColumns scroll = m_pHeader->FindScrollColumns();
        const int n = static_cast<int>(scroll.columns.size());
        if (n == 0)
            return;
        // A line or a page is one column; the thumb names a column.
        const std::optional<int> to =
            win::scrollTarget(static_cast<win::WORD>(code), position, {scroll.current, 1, 1, 0, n - 1});
        // Past the last column, or a thumb outside the columns, moves nothing.
        const bool pastLast = (code == win::SB_LINERIGHT || code == win::SB_PAGERIGHT) && scroll.current >= n - 1;
        const bool thumbOutside =
            (code == win::SB_THUMBTRACK || code == win::SB_THUMBPOSITION) && (position < 0 || position >= n);
        if (!to || pastLast || thumbOutside)
            return;
        const int target = *to;
        // The column lands just right of the frozen ones. With its left edge at 250 and a frozen
        // width of 100 the offset is 150, and 250 - 150 draws it at 100. Scrolling to the far left
        // goes straight to 0.
        SetHorizontalOffset(code == win::SB_LEFT
                                ? 0
                                : static_cast<int>(scroll.columns[static_cast<std::size_t>(target)]->GetRect().left) -
                                      scroll.frozenWidth);
        // SetHorizontalOffset leaves the bar alone in this mode, so its position, a column index,
        // is set here.
        if (m_hWnd && m_bHorzBarAsked)
            SetScrollPos(win::SB_HORZ, target, TRUE);
        return;
    }
    const int x = m_nHorizontalOffset;
    const int w = m_rcBodyArea.right - m_rcBodyArea.left;
    const int limit = GetHorizontalLimit();
    // A line moves by the scroll step, raised to 1 so that a step of 0 still moves, and a page
    // moves by the width of the body.
    const std::optional<int> to =
        win::scrollTarget(static_cast<win::WORD>(code), position, {x, std::max(m_nHScrollStep, 1), w, 0, limit});
    if (to)
        SetHorizontalOffset(*to);
}

// Body rows are looked up among those of the last paint, since only these have a current position;
// the header and footer records are searched in their own lists. The returned row carries no extra
// reference, so a caller whose handler may drop it has to take one, as OnLButtonDblClk does.
CSTKReportRow* CSTKReportControl::HitTest(POINT point) const {
    if (STKRptContains(m_rcBodyArea, point)) {
        for (int i = 0; i < m_drawnRows.GetCount(); ++i) {
            CSTKReportRow* row = m_drawnRows.GetAt(i);
            if (row && STKRptContains(row->GetRect(), point))
                return row;
        }
        return nullptr;
    }
    for (int section = 1; section <= 2; ++section) {
        const RECT& area = section == 1 ? m_rcHeaderRecordsArea : m_rcFooterRecordsArea;
        CSTKReportRows* rows = section == 1 ? m_pHeaderRows : m_pFooterRows;
        // The area is tested before its rows, because a row can reach past the part of the area
        // that shows.
        if (!STKRptContains(area, point))
            continue;
        for (int i = 0; i < rows->GetCount(); ++i)
            if (STKRptContains(rows->GetAt(i)->GetRect(), point))
                return rows->GetAt(i);
    }
    return nullptr;
}

// Drawing.

void CSTKReportControl::OnDraw(CDC* dc) {
    RECT client{};
    GetClientRect(&client);
    // composeBackdrop later treats this same colour as transparent. Both must ask the paint
    // manager for it in the same way, or the backdrop would not show through the fill.
    dc->FillSolidRect(&client, m_pPaintManager->GetControlBackColor(this));
    if (m_rcGroupBoxArea.bottom > m_rcGroupBoxArea.top)
        m_pHeader->DrawGroupByControl(dc, m_rcGroupBoxArea);
    if (m_rcHeaderArea.bottom > m_rcHeaderArea.top) {
        m_pPaintManager->FillHeaderBackground(dc, m_rcHeaderArea);
        // The saved state brings back the old clip region after the captions; otherwise the rows
        // below would be cut off at the header's bottom.
        const int saved = dc->SaveDC();
        win::IntersectClipRect(*dc, m_rcHeaderArea.left, m_rcHeaderArea.top, m_rcHeaderArea.right,
                               m_rcHeaderArea.bottom);
        const int visible = m_pColumns->GetVisibleColumnsCount();
        const int frozen = std::min(m_nFreezeColumnsCount, visible);
        // Scrolled captions first, frozen ones over them.
        for (int pass = 0; pass < 2; ++pass)
            for (int n = 0; n < visible; ++n) {
                const bool isFrozen = n < frozen;
                // The first pass takes only scrolled columns and the second only frozen ones. With
                // 1 frozen column of 3, columns 1 and 2 are drawn first and column 0 last.
                if ((pass == 1) != isFrozen)
                    continue;
                CSTKReportColumn* column = m_pColumns->GetVisibleAt(n);
                // This is a copy: shifting it leaves the column's own rectangle unscrolled, as
                // AdjustLayout set it.
                RECT cell = column->GetRect();
                if (!isFrozen)
                    STKRptOffset(cell, -m_nHorizontalOffset, 0);
                // The background is filled once more under a frozen caption, to cover any scrolled
                // caption that slid beneath it.
                if (isFrozen)
                    m_pPaintManager->FillHeaderBackground(dc, cell);
                const BOOL pressed =
                    m_pHeader->GetMouseMode() == kSTKHeaderModePressed && m_pHeader->GetDragColumn() == column;
                m_pPaintManager->DrawColumn(dc, column, cell, pressed, column == m_pHeader->GetHotTrackingColumn());
            }
        dc->RestoreDC(saved);
    }
    DrawRows(dc, m_rcBodyArea);
    // A negative position means that no drop line is shown. The line comes after the rows, so that
    // they do not paint over it.
    if (m_nDropLineY >= 0)
        DrawDropLine(dc);
    if (m_bShowHeaderRecords && m_pHeaderRows->GetCount() > 0) {
        DrawFixedRows(dc, m_rcHeaderRecordsArea, m_pHeaderRows);
        if (m_rcHeaderRecordsDivider.bottom > m_rcHeaderRecordsDivider.top)
            dc->FillSolidRect(&m_rcHeaderRecordsDivider, m_pPaintManager->m_clrHeaderRowsDivider);
    }
    if (m_bShowFooterRecords && m_pFooterRows->GetCount() > 0) {
        DrawFixedRows(dc, m_rcFooterRecordsArea, m_pFooterRows);
        // Leaves out the extra pixel that AdjustLayout put above the divider, so a style without
        // height fills nothing.
        const RECT divider{m_rcFooterRecordsDivider.left, m_rcFooterRecordsDivider.top + 1,
                           m_rcFooterRecordsDivider.right, m_rcFooterRecordsArea.top};
        if (divider.bottom > divider.top)
            dc->FillSolidRect(&divider, m_pPaintManager->m_clrFooterRowsDivider);
    }
    if (m_rcFooterArea.bottom > m_rcFooterArea.top)
        m_pHeader->DrawFooter(dc, m_rcFooterArea, m_nHorizontalOffset);
    // From here on OnPaint may copy the cached image instead of drawing, until the image is marked
    // outdated again.
    m_bImageOutdated = FALSE;
}

// Negative widths count as 0, as in AdjustLayout, so the right edge of the rows meets that of the
// last caption.
int CSTKReportControl::rowsWidth() const {
    int width = 0;
    for (int n = 0; n < m_pColumns->GetVisibleColumnsCount(); ++n)
        width += std::max(m_pColumns->GetVisibleAt(n)->GetWidth(), 0);
    return width;
}

void CSTKReportControl::DrawRows(CDC* dc, const RECT& area) {
    // The list is emptied before the early return below, so a report without visible columns keeps
    // no rows from an earlier paint for HitTest to find.
    m_drawnRows.Clear(FALSE);
    dc->SetBkMode(win::TRANSPARENT);
    const int count = m_pVisibleRows->GetCount();
    if (count == 0)
        DrawEmptyText(dc, area);
    if (m_pColumns->GetVisibleColumnsCount() == 0)
        return;
    const int width = rowsWidth();
    const int saved = dc->SaveDC();
    // The last row may reach past the body's bottom; the clip cuts it there, while its rectangle
    // keeps the full height.
    win::IntersectClipRect(*dc, area.left, area.top, area.right, area.bottom);
    int y = area.top;
    // Every pass draws one row and moves on, so a row of any height (or
    // none) ends the loop at the last row or the body's bottom.
    for (int i = m_nTopRow; i < count && y < area.bottom; ++i) {
        CSTKReportRow* row = m_pVisibleRows->GetAt(i);
        if (!row)
            continue;
        const int h = std::max(row->GetHeight(dc, width), 0);
        // The rectangle covers the full width of the columns, unscrolled; the offset goes along
        // separately, so the row can treat its frozen and scrolled cells differently.
        row->Draw(dc, RECT{area.left, y, area.left + width, y + h}, m_nHorizontalOffset);
        if (IsVirtualMode()) {
            // The virtual row stands for every index: the drawn list keeps
            // a copy of it for this index.
            CSTKReportRow* copy = CreateRow();
            copy->InitRow(row);
            copy->SetIndex(i);
            m_drawnRows.Add(copy);
        } else {
            // The visible rows still hold this row as well, so the drawn list needs a reference of
            // its own.
            row->InternalAddRef();
            m_drawnRows.Add(row);
        }
        y += h;
    }
    dc->RestoreDC(saved);
}

// Called once m_nTopRow already holds the new row, with the former one in oldTop. It moves the
// pixels that stay visible within the cached image, draws only the strip that came into view, and
// scrolls the screen to match. Wherever the old image cannot be relied on, it asks for a full
// redraw instead.
void CSTKReportControl::ScrollBodyFrom(int oldTop) {
    const int newTop = m_nTopRow;
    if (newTop == oldTop || m_nScrollBatchFrom >= 0)
        return;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const RECT body = m_rcBodyArea;
    const int bodyHeight = body.bottom - body.top;
    const int count = m_pVisibleRows->GetCount();
    // The shortcut needs a current image of the right size. Virtual mode is out because the drawn
    // list holds copies that match no visible row, a backdrop because it is blended into the image
    // and would move with the rows. An old top row outside the list has no distance to measure.
    if (!m_hWnd || m_nLockUpdateCount > 0 || m_bImageOutdated || !m_bmpCache.GetSafeHandle() ||
        m_szCache.cx != client.right || m_szCache.cy != client.bottom || IsVirtualMode() || bodyHeight <= 0 ||
        m_hbmpBackdrop || m_pColumns->GetVisibleColumnsCount() == 0 || oldTop < 0 || oldTop >= count) {
        RequestRedraw();
        return;
    }
    win::CWindowDC window(this);
    CDC memory;
    memory.CreateCompatibleDC(&window);
    const int width = rowsWidth();
    int distance = 0;
    for (int i = std::min(oldTop, newTop); i < std::max(oldTop, newTop); ++i) {
        CSTKReportRow* row = m_pVisibleRows->GetAt(i);
        distance += row ? std::max(row->GetHeight(&memory, width), 0) : 0;
        // A move by the whole body height or more leaves no old pixels to reuse.
        if (distance >= bodyHeight) {
            RequestRedraw();
            return;
        }
    }
    // Going from top row 2 to 4 with rows of 20 gives a distance of 40 and dy = -40, as the
    // content moves up. In a body from 0 to 100 the band to draw is then 60 to 100; going back it
    // is 0 to 40.
    const int dy = newTop > oldTop ? -distance : distance;
    const RECT band = dy < 0 ? RECT{body.left, body.bottom + dy, body.right, body.bottom}
                             : RECT{body.left, body.top, body.right, body.top + dy};
    // The new layout; a row outside the band keeps its pixels, so it must
    // stand where the last paint drew it.
    struct Placed {
        CSTKReportRow* row;
        RECT rect;
        bool kept;
    };
    // The new layout is worked out and checked in full before the cached image or the drawn list
    // is touched, so each early return leaves both as they were.
    std::vector<Placed> placed;
    auto drawnBefore = [this](const CSTKReportRow* row) {
        for (int i = 0; i < m_drawnRows.GetCount(); ++i)
            if (m_drawnRows.GetAt(i) == row)
                return true;
        return false;
    };
    for (int i = newTop, y = body.top; i < count && y < body.bottom; ++i) {
        CSTKReportRow* row = m_pVisibleRows->GetAt(i);
        if (!row)
            continue;
        const int h = std::max(row->GetHeight(&memory, width), 0);
        const RECT rect{body.left, y, body.left + width, y + h};
        // A row that crosses the band's edge does not count as kept: it is drawn again, and the
        // clip limits that to the part inside the band.
        const bool kept = rect.top >= band.bottom || rect.bottom <= band.top;
        // Subtracting dy gives the former position: with dy = -40, a row now at 10 must have been
        // drawn at 50. A mismatch means that its height or place changed since, and the moved
        // pixels would show it wrongly.
        if (kept && (!drawnBefore(row) || row->GetRect().top != y - dy || row->GetRect().bottom != y + h - dy)) {
            RequestRedraw();
            return;
        }
        placed.push_back(Placed{row, rect, kept});
        y += h;
    }
    // The references for the new list are taken before the old one is cleared, so a row in both
    // cannot lose its last reference in between.
    for (const Placed& p : placed)
        p.row->InternalAddRef();
    m_drawnRows.Clear(FALSE);
    win::HGDIOBJ old = win::SelectObject(memory, m_bmpCache.GetSafeHandle());
    const int w = body.right - body.left;
    // The kept pixels move in strips as high as the move, so that no strip
    // overlaps its own source: from the top when moving up, from the
    // bottom when moving down.
    const int kept = bodyHeight - distance;
    for (int done = 0; done < kept; done += distance) {
        // The last strip is shortened to what is left: a body of 100 moved by 40 keeps 60 pixels,
        // which go as strips of 40 and 20.
        const int h = std::min(distance, kept - done);
        if (dy < 0)
            memory.BitBlt(body.left, body.top + done, w, h, &memory, body.left, body.top + done + distance,
                          win::SRCCOPY);
        else
            memory.BitBlt(body.left, body.bottom - done - h, w, h, &memory, body.left,
                          body.bottom - done - h - distance, win::SRCCOPY);
    }
    // The band still holds old pixels, and the rows may end above its bottom, so it is filled
    // first.
    memory.FillSolidRect(&band, m_pPaintManager->GetControlBackColor(this));
    memory.SetBkMode(win::TRANSPARENT);
    const int saved = memory.SaveDC();
    win::IntersectClipRect(memory, band.left, band.top, band.right, band.bottom);
    for (const Placed& p : placed) {
        // A kept row is not drawn, so its stored rectangles are shifted with the pixels; otherwise
        // HitTest would find it at its old place.
        if (p.kept)
            p.row->OffsetDrawnRects(dy);
        else
            p.row->Draw(&memory, p.rect, m_nHorizontalOffset);
        m_drawnRows.Add(p.row);
    }
    memory.RestoreDC(saved);
    // The bitmap has to leave this DC before the next paint, because GDI lets a bitmap be selected
    // into only one DC at a time.
    win::SelectObject(memory, old);
    // The screen moves by the same distance as the cached image. The image is not marked outdated,
    // so the paint for the invalidated parts merely copies from it.
    win::ScrollWindowEx(m_hWnd, 0, dy, &body, &body, nullptr, nullptr, win::SW_INVALIDATE);
    win::InvalidateRect(m_hWnd, &band, FALSE);
}

// Measures the rows in m_pVisibleRows, including those scrolled out of view. A missing column or
// window, or a best fit mode other than 1, gives 0.
int CSTKReportControl::CalcColumnBestFit(CSTKReportColumn* column) {
    if (!column || !m_hWnd || column->GetBestFitMode() != 1)
        return 0;
    win::CClientDC dc(this);
    // This font is the default for the measuring; GetMaxItemsWidth replaces it for a single item
    // when the metrics name another.
    win::HGDIOBJ old = win::SelectObject(dc, m_pPaintManager->GetTextFont()->GetSafeHandle());
    const int width = GetMaxItemsWidth(&dc, m_pVisibleRows, column);
    win::SelectObject(dc, old);
    return width;
}

int CSTKReportControl::GetMaxItemsWidth(CDC* dc, CSTKReportRows* rows, CSTKReportColumn* column) {
    if (!dc || !rows || !column)
        return 0;
    // Starting at -1 tells a column without items from one with empty texts: the first returns 0,
    // the second 0 + 7 = 7.
    int widest = -1;
    for (int i = 0; i < rows->GetCount(); ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        if (!row || row->IsGroupRow() || !row->GetRecord())
            continue;
        CSTKReportRecordItem* item = row->GetRecord()->GetItem(column->GetItemIndex());
        if (!item)
            continue;
        STK_REPORTRECORDITEM_METRICS metrics;
        metrics.strText = item->GetCaption(column);
        // The caption is filled in first, and the row may then change the text or the font; the
        // width is taken from the metrics afterwards, so it fits what they ask for.
        row->FillMetrics(column, item, &metrics);
        win::HGDIOBJ old = nullptr;
        if (metrics.pFont)
            old = win::SelectObject(*dc, metrics.pFont->GetSafeHandle());
        widest = std::max(widest, m_pPaintManager->GetTextWidth(dc, metrics.strText));
        if (old)
            win::SelectObject(*dc, old);
    }
    return widest < 0 ? 0 : widest + 7;
}

void CSTKReportControl::DrawEmptyText(CDC* dc, const RECT& area) {
    const win::CString& text = m_pPaintManager->GetNoItemsText();
    if (text.IsEmpty())
        return;
    RECT r{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
    dc->SetTextColor(m_pPaintManager->m_clrWindowText);
    win::HGDIOBJ old = win::SelectObject(*dc, m_pPaintManager->GetTextFont()->GetSafeHandle());
    // DT_NOPREFIX keeps an ampersand in the text as a character instead of turning it into an
    // underline.
    dc->DrawText(text, text.GetLength(), &r,
                 win::DT_CENTER | win::DT_WORDBREAK | win::DT_NOPREFIX | win::DT_EDITCONTROL | win::DT_END_ELLIPSIS |
                     win::DT_WORD_ELLIPSIS);
    win::SelectObject(*dc, old);
}

void CSTKReportControl::DrawFixedRows(CDC* dc, const RECT& area, CSTKReportRows* rows) {
    dc->SetBkMode(win::TRANSPARENT);
    if (!rows || rows->GetCount() == 0 || m_pColumns->GetVisibleColumnsCount() == 0)
        return;
    const int width = rowsWidth();
    int y = area.top;
    // These rows do not enter m_drawnRows, since HitTest searches their own lists. The area is
    // handed to each row because no clip is set here, unlike in DrawRows.
    for (int i = 0; i < rows->GetCount() && y <= area.bottom; ++i) {
        CSTKReportRow* row = rows->GetAt(i);
        const int h = std::max(row->GetHeight(dc, width), 0);
        row->DrawFixedRow(dc, RECT{area.left, y, area.left + width, y + h}, m_nHorizontalOffset, area);
        y += h;
        if (h == 0)
            break;
    }
}

// The backdrop.

BOOL CSTKReportControl::SetBackdropBitmap(win::HBITMAP bitmap, win::BYTE alpha) {
    // The former picture is released before the new one is examined, so a failure below leaves the
    // report without a backdrop. The caller keeps its bitmap, since only a copy is stored; a null
    // bitmap just removes the picture and counts as success.
    m_nBackdropAlpha = alpha;
    if (m_hbmpBackdrop)
        win::DeleteObject(m_hbmpBackdrop);
    m_hbmpBackdrop = nullptr;
    m_szBackdrop = win::SIZE{};
    RequestRedraw();
    if (!bitmap)
        return TRUE;
    win::BITMAP info{};
    if (!win::GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight == 0)
        return FALSE;
    const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // A 32-bit copy; a picture without alpha of its own becomes opaque.
    win::BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // The negative height stores the rows from the top down. At 32 bits a pixel they carry no
    // padding, so the loops below can treat the bits as one run of w * h pixels.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = win::BI_RGB;
    void* bits = nullptr;
    win::HBITMAP copy = win::CreateDIBSection(nullptr, &bi, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!copy || !bits) {
        if (copy)
            win::DeleteObject(copy);
        return FALSE;
    }
    win::HDC screen = win::GetDC(nullptr);
    win::HDC from = win::CreateCompatibleDC(screen), to = win::CreateCompatibleDC(screen);
    win::HGDIOBJ oldFrom = win::SelectObject(from, bitmap), oldTo = win::SelectObject(to, copy);
    win::BitBlt(to, 0, 0, w, h, from, 0, 0, win::SRCCOPY);
    win::SelectObject(from, oldFrom);
    win::SelectObject(to, oldTo);
    win::DeleteDC(from);
    win::DeleteDC(to);
    win::ReleaseDC(nullptr, screen);
    // A 32-bit picture whose alpha is 0 everywhere has none either (it
    // would blend to nothing).
    auto* pixel = static_cast<std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    bool anyAlpha = false;
    for (std::size_t i = 0; i < count && !anyAlpha; ++i)
        anyAlpha = (pixel[i] >> 24) != 0;
    // composeBackdrop may blend with the alpha of each pixel, so a picture without one needs full
    // alpha: 0x00336699 becomes 0xFF336699. One pixel with alpha is enough to leave a 32-bit
    // picture as it is.
    if (info.bmBitsPixel != 32 || !anyAlpha)
        for (std::size_t i = 0; i < count; ++i)
            pixel[i] |= 0xFF000000u;
    m_hbmpBackdrop = copy;
    m_szBackdrop = win::SIZE{w, h};
    return TRUE;
}

BOOL CSTKReportControl::SetBackdropBitmap(const char* resourceName, win::BYTE alpha) {
    // An integer resource id is not a readable pointer, so it is recognised before the first
    // character is looked at. A null or empty name removes the backdrop and returns TRUE.
    if (!resourceName || (!win::IS_INTRESOURCE(resourceName) && !*resourceName))
        return SetBackdropBitmap(static_cast<win::HBITMAP>(nullptr), alpha);
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    win::BOOL hasAlpha = FALSE;
    win::HBITMAP loaded = nullptr;
    // The resource module is tried first; the search module serves when there is none or it lacks
    // the bitmap.
    if (resources.GetResourceModule())
        loaded = STKLoadBitmapResource(resources.GetResourceModule(), resourceName, &hasAlpha);
    if (!loaded)
        loaded = STKLoadBitmapResource(resources.GetSearchModule(), resourceName, &hasAlpha);
    if (!loaded) {
        // A name that loads nothing leaves no backdrop.
        SetBackdropBitmap(static_cast<win::HBITMAP>(nullptr), alpha);
        return FALSE;
    }
    // The handle path copies it (a picture without alpha becomes opaque).
    const BOOL done = SetBackdropBitmap(loaded, alpha);
    // The handle version has made its own copy, so the loaded bitmap is released here whether that
    // worked or not.
    win::DeleteObject(loaded);
    return done;
}

// Works on the finished image: a second bitmap gets the fill and the blended picture, the drawn
// image goes over it with the fill colour left out, and the result returns to memory. Anything a
// row draws in exactly that colour also lets the picture through.
void CSTKReportControl::composeBackdrop(CDC* memory, win::SIZE size) {
    if (!m_hbmpBackdrop || size.cx <= 0 || size.cy <= 0)
        return;
    // The body, with the header and footer records when they show.
    RECT area = m_rcBodyArea;
    if (m_bShowHeaderRecords)
        area.top = m_rcHeaderRecordsArea.top;
    if (m_bShowFooterRecords)
        area.bottom = m_rcFooterRecordsArea.bottom;
    if (STKRptEmpty(area))
        return;
    const win::COLORREF back = m_pPaintManager->GetControlBackColor(this);
    CDC source;
    source.CreateCompatibleDC(memory);
    win::HGDIOBJ oldSource = win::SelectObject(source, m_hbmpBackdrop);
    CDC under;
    under.CreateCompatibleDC(memory);
    win::CBitmap underBitmap;
    underBitmap.CreateCompatibleBitmap(memory, size.cx, size.cy);
    win::HGDIOBJ oldUnder = win::SelectObject(under, underBitmap.GetSafeHandle());
    const RECT client{0, 0, size.cx, size.cy};
    under.FillSolidRect(&client, back);
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    if (m_nBackdropAlignment & 0x100) {
        // Stretched over the area of a white image blended over the fill.
        CDC white;
        white.CreateCompatibleDC(memory);
        win::CBitmap whiteBitmap;
        whiteBitmap.CreateCompatibleBitmap(memory, size.cx, size.cy);
        win::HGDIOBJ oldWhite = win::SelectObject(white, whiteBitmap.GetSafeHandle());
        white.FillSolidRect(&client, win::RGB(255, 255, 255));
        win::SetStretchBltMode(white, win::HALFTONE);
        win::StretchBlt(white, area.left, area.top, aw, ah, source, 0, 0, m_szBackdrop.cx, m_szBackdrop.cy,
                        win::SRCCOPY);
        win::BLENDFUNCTION blend{};
        // AlphaFormat stays 0 in this mode, so only the constant alpha counts and the picture's
        // own alpha is not used.
        blend.SourceConstantAlpha = m_nBackdropAlpha;
        win::AlphaBlend(under, 0, 0, size.cx, size.cy, white, 0, 0, size.cx, size.cy, blend);
        win::SelectObject(white, oldWhite);
    } else {
        // Its own size, clipped to the area, placed by the alignment.
        const int w = std::min<int>(m_szBackdrop.cx, aw), h = std::min<int>(m_szBackdrop.cy, ah);
        const int horizontal = m_nBackdropAlignment & 0x0F, vertical = m_nBackdropAlignment & 0xF0;
        // With an area 300 wide and a picture of 100, the value 2 places it 100 from the left, 4
        // places it 200 from the left, and others put it at the left edge. The vertical bits work
        // the same way.
        const int x = horizontal == 2 ? area.left + (aw - w) / 2 : horizontal == 4 ? area.right - w : area.left;
        const int y = vertical == 0x20 ? area.top + (ah - h) / 2 : vertical == 0x40 ? area.bottom - h : area.top;
        win::BLENDFUNCTION blend{};
        blend.SourceConstantAlpha = m_nBackdropAlpha;
        blend.AlphaFormat = win::AC_SRC_ALPHA;
        win::AlphaBlend(under, x, y, w, h, source, 0, 0, w, h, blend);
    }
    // The drawn image over it, its background letting the picture through.
    win::TransparentBlt(under, 0, 0, size.cx, size.cy, *memory, 0, 0, size.cx, size.cy, back);
    memory->BitBlt(0, 0, size.cx, size.cy, &under, 0, 0, win::SRCCOPY);
    // The old objects go back before the local bitmap and DCs are destroyed; m_hbmpBackdrop too
    // must be free again for the next paint to select it.
    win::SelectObject(under, oldUnder);
    win::SelectObject(source, oldSource);
}

void CSTKReportControl::OnPaint() {
    win::CPaintDC paint(this);
    RECT client{};
    GetClientRect(&client);
    const win::SIZE size{client.right, client.bottom};
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    const bool cached = m_bmpCache.GetSafeHandle() && m_szCache.cx == size.cx && m_szCache.cy == size.cy;
    // While updates are locked, even an outdated image is shown. The flag stays set, so the first
    // paint after the lock draws the report anew.
    if (cached && (m_nLockUpdateCount > 0 || !m_bImageOutdated)) {
        win::HGDIOBJ old = win::SelectObject(memory, m_bmpCache.GetSafeHandle());
        paint.BitBlt(0, 0, size.cx, size.cy, &memory, 0, 0, win::SRCCOPY);
        win::SelectObject(memory, old);
        return;
    }
    // The image is drawn anew into the same bitmap while the size stays.
    if (!cached) {
        m_bmpCache.DeleteObject();
        // A client without width or height still gets a bitmap of 1 by 1, while m_szCache keeps
        // the real size for the comparison above.
        m_bmpCache.CreateCompatibleBitmap(&paint, std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
        m_szCache = size;
    }
    win::HGDIOBJ old = win::SelectObject(memory, m_bmpCache.GetSafeHandle());
    OnDraw(&memory);
    // A disabled report shows its whole image in the two-tone look.
    if (!win::IsWindowEnabled(m_hWnd))
        CSTKImageManager::ColorizeRegion(memory, client, win::RGB(250, 250, 250), win::RGB(128, 128, 128));
    // The backdrop goes into the cached image itself, so the quick path above shows it without
    // blending again.
    composeBackdrop(&memory, size);
    paint.BitBlt(0, 0, size.cx, size.cy, &memory, 0, 0, win::SRCCOPY);
    win::SelectObject(memory, old);
}

// Notifications.

win::LRESULT CSTKReportControl::NotifyOwner(int code, win::NMHDR* header) {
    // Completes the header and sends it as WM_NOTIFY. SendMessage returns only after the target
    // has answered, which is why the callers can keep their blocks on the stack and read changes
    // from them afterwards. The answer is 0 when there is no window to ask.
    if (!m_hWnd)
        return 0;
    win::NMHDR local{};
    if (!header)
        header = &local;
    header->hwndFrom = m_hWnd;
    header->idFrom = GetDlgCtrlID();
    header->code = static_cast<win::UINT>(code);
    // An owner window takes precedence; the parent is asked only when there is none.
    win::HWND target = win::GetWindow(m_hWnd, win::GW_OWNER);
    if (!target)
        target = win::GetParent(m_hWnd);
    if (!target || !win::IsWindow(target))
        return 0;
    return win::SendMessage(target, win::WM_NOTIFY, header->idFrom, reinterpret_cast<win::LPARAM>(header));
}

LRESULT CSTKReportControl::NotifyItem(CSTKReportRow* row, CSTKReportRecordItem* item, CSTKReportColumn* column,
                                      int code, const POINT* point, int hyperlink) {
    if (!m_hWnd)
        return 0;
    STK_NM_REPORTRECORDITEM block{};
    block.pRow = row;
    block.pItem = item;
    block.pColumn = column;
    block.nHyperlink = hyperlink;
    if (point)
        block.pt = *point;
    // The owner may delete the record while it handles the notification:
    // the row and the record stay until the answer is back.
    CSTKReportRecord* record = row ? row->GetRecord() : nullptr;
    if (row)
        row->InternalAddRef();
    if (record)
        record->InternalAddRef();
    const LRESULT result = NotifyOwner(code, &block.hdr);
    // The record is released through the pointer saved before the call, because the row may refer
    // to another record by now.
    if (record)
        record->InternalRelease();
    if (row)
        row->InternalRelease();
    return result;
}

BOOL CSTKReportControl::NotifyPreviewKey(win::UINT* key, win::UINT repeat, win::UINT flags) {
    // The key goes both ways: the owner may put another one into nChar, and the caller gets it
    // back through the pointer. The result is FALSE when the owner set bCancel.
    STK_NM_REPORTPREVIEWKEY block{};
    block.nChar = *key;
    block.nRepCnt = repeat;
    block.nFlags = flags;
    NotifyOwner(kSTKReportNotifyPreviewKeyDown, &block.hdr);
    *key = block.nChar;
    return !block.bCancel;
}

LRESULT CSTKReportControl::NotifyItemMetrics(STK_REPORTRECORDITEM_DRAWARGS* args,
                                             STK_REPORTRECORDITEM_METRICS* metrics) {
    // The block carries pointers, so what the owner changes in the metrics lands directly in the
    // caller's structure.
    STK_NM_REPORTITEMMETRICS block{};
    block.pDrawArgs = args;
    block.pItemMetrics = metrics;
    return NotifyOwner(kSTKReportNotifyItemMetrics, &block.hdr);
}

void CSTKReportControl::NotifyTipText(CSTKReportRow* row, CSTKReportRecordItem* item, win::CString* text) {
    STK_NM_REPORTTIPTEXT block{};
    block.pRow = row;
    block.pItem = item;
    block.pText = text;
    NotifyOwner(kSTKReportNotifyTipText, &block.hdr);
}

// The focus also counts as the report's own when it lies in a child window or in a window that the
// report owns, so an editor opened over a cell does not make the report look inactive. GetFocus
// gives null when the focus belongs to another thread.
BOOL CSTKReportControl::HasFocus() const {
    if (!m_hWnd)
        return FALSE;
    win::HWND focus = win::GetFocus();
    if (!focus)
        return FALSE;
    if (focus == m_hWnd || win::IsChild(m_hWnd, focus))
        return TRUE;
    win::HWND owner = win::GetWindow(focus, win::GW_OWNER);
    if (!owner)
        owner = win::GetParent(focus);
    return owner == m_hWnd;
}

// Section 1 stands for the header records and 2 for the footer records; other values give the
// body's index.
int CSTKReportControl::GetFocusIndex(int section) const {
    return section == 1 ? m_nFocusIndexHeaderRecords : section == 2 ? m_nFocusIndexFooterRecords : m_nFocusIndexBody;
}

// Input.

BOOL CSTKReportControl::PreTranslateMessage(win::MSG* msg) {
    // Only keys meant for the report itself are offered to the owner; those of a child window pass
    // unchanged. A cancelled key ends here with TRUE, and a replaced one is written into the
    // message, so that OnKeyDown receives the new key.
    if (msg->message == win::WM_KEYDOWN && msg->hwnd == m_hWnd) {
        win::UINT key = static_cast<win::UINT>(msg->wParam);
        if (!NotifyPreviewKey(&key, static_cast<win::UINT>(msg->lParam & 0xFFFF),
                              static_cast<win::UINT>((msg->lParam >> 16) & 0xFFFF)))
            return TRUE;
        msg->wParam = key;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CSTKReportControl::HideTipOnEvent(win::UINT message) {
    // Activate can send messages that come back through OnWndMsg to this method, and the flag
    // stops that second round.
    if (!m_pCellTip->GetSafeHwnd() || !m_pCellTip->IsWindowVisible() || g_reportHidingTip)
        return;
    g_reportHidingTip = true;
    POINT cursor{};
    win::GetCursorPos(&cursor);
    const bool left = !STKRptContains(m_pCellTip->GetHoverRect(), cursor);
    // Some messages end the tip wherever the cursor is. A mouse move ends it only after the cursor
    // has left the hover rectangle, which is compared in screen coordinates because GetCursorPos
    // returns those.
    if (CSTKToolTipContext::EndsInPlaceTip(message)) {
        m_pCellTip->Activate(FALSE);
    } else if (left && message == win::WM_MOUSEMOVE) {
        m_pCellTip->SetTipText("");
        m_pCellTip->Activate(FALSE);
    }
    g_reportHidingTip = false;
}

void CSTKReportControl::OnLButtonDblClk(win::UINT, POINT point) {
    if (STKRptContains(m_rcHeaderArea, point)) {
        m_pHeader->OnLButtonDblClk(point);
        return;
    }
    CSTKReportRow* row = HitTest(point);
    if (!row) {
        NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyDblClick, &point, -1);
        return;
    }
    // The handler may lead the owner to remove the row, and HitTest gave no reference, so one is
    // held for the length of the call.
    row->InternalAddRef();
    row->OnDblClick(point);
    row->InternalRelease();
    RequestRedraw();
}

void CSTKReportControl::OnMouseMove(win::UINT flags, POINT point) {
    // While the header is in the middle of a press or drag it gets the moves wherever the mouse
    // is; otherwise leaving its areas would strand the action.
    if (m_pHeader->GetMouseMode() != kSTKHeaderModeNone || STKRptContains(m_rcHeaderArea, point) ||
        STKRptContains(m_rcGroupBoxArea, point))
        m_pHeader->OnMouseMove(flags, point);
    else
        m_pHeader->SetHotColumn(nullptr);
    // The mode is read again because the call above may have changed it. During a header action
    // the rows get no moves and no tips.
    if (m_pHeader->GetMouseMode() != kSTKHeaderModeNone)
        return;
    CSTKReportRow* row = HitTest(point);
    if (row) {
        row->OnMouseMove(flags, point);
        if (m_bCellTips && (flags & (win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON)) == 0)
            row->ShowToolTip(point, m_pCellTip);
    }
    // Past 3 pixels from the press, a drag of the selection starts.
    if (m_bDragArmed && (std::abs(point.x - m_ptButtonDown.x) > 3 || std::abs(point.y - m_ptButtonDown.y) > 3)) {
        // Disarmed first, so that one press starts only one drag. A move of 3 pixels does not
        // start it, 4 on either axis do. The drag begins from the press point, not from where the
        // mouse is now.
        m_bDragArmed = FALSE;
        setPendingRow(nullptr);
        OnBeginDrag(m_ptButtonDown);
    }
}

win::INT_PTR CSTKReportControl::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    // A child window under the point goes first, then the header, then the row; -1 tells the tool
    // tip code that there is nothing here.
    const win::INT_PTR child = CWnd::OnToolHitTest(point, toolInfo);
    if (child != -1)
        return child;
    const POINT p{point.x, point.y};
    if (STKRptContains(m_rcHeaderArea, p))
        return m_pHeader->OnToolHitTest(p, static_cast<win::TOOLINFO*>(toolInfo));
    CSTKReportRow* row = HitTest(p);
    return row ? row->OnToolHitTest(p, static_cast<win::TOOLINFO*>(toolInfo)) : -1;
}

// A case that returns TRUE has finished the message and set its result; one that breaks passes it
// on to CWnd.
BOOL CSTKReportControl::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, LRESULT* result) {
    HideTipOnEvent(message);
    switch (message) {
    case win::WM_PAINT:
        OnPaint();
        *result = 0;
        return TRUE;
    case kReportWmPrintClient: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        // The cached image is copied as it stands, even when it is outdated; only without one is
        // the report drawn straight into the given DC.
        if (m_bmpCache.GetSafeHandle()) {
            CDC memory;
            memory.CreateCompatibleDC(dc);
            win::HGDIOBJ old = win::SelectObject(memory, m_bmpCache.GetSafeHandle());
            dc->BitBlt(0, 0, m_szCache.cx, m_szCache.cy, &memory, 0, 0, win::SRCCOPY);
            win::SelectObject(memory, old);
        } else {
            OnDraw(dc);
        }
        *result = TRUE;
        return TRUE;
    }
    // OnPaint covers the whole client area from its bitmap, so erasing first would only add
    // flicker.
    case win::WM_ERASEBKGND: *result = TRUE; return TRUE;
    case win::WM_GETOBJECT:
        if (static_cast<long>(lParam) != OBJID_CLIENT)
            break;
        *result = onGetObject(wParam);
        return TRUE;
    case win::WM_SIZE:
        // A bar that shows or hides inside UpdateScrollBars sends WM_SIZE again before the first
        // one is done. The flag drops that nested message, as UpdateScrollBars redoes the layout
        // itself.
        if (!m_bInSize) {
            m_bInSize = TRUE;
            CWnd::OnWndMsg(message, wParam, lParam, result);
            AdjustLayout();
            UpdateScrollBars();
            m_bInSize = FALSE;
        }
        *result = 0;
        return TRUE;
    case win::WM_GETDLGCODE: *result = m_bCellFocus ? kSTKReportDlgCodeCells : kSTKReportDlgCode; return TRUE;
    case win::WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<win::UINT>(wParam), reportPointOf(lParam));
        *result = 0;
        return TRUE;
    case win::WM_LBUTTONUP:
        OnLButtonUp(static_cast<win::UINT>(wParam), reportPointOf(lParam));
        *result = 0;
        return TRUE;
    case win::WM_CONTEXTMENU:
        // Unlike the mouse messages here, this one carries screen coordinates, and -1, -1 when it
        // comes from the keyboard.
        OnContextMenu(reportPointOf(lParam));
        *result = 0;
        return TRUE;
    case win::WM_TIMER:
        if (wParam == kSTKHeaderAutoScrollTimer) {
            m_pHeader->OnAutoScrollTimer();
            *result = 0;
            return TRUE;
        }
        // A timer message may still be waiting after its timer was stopped, so the stored id is
        // checked as well.
        if (wParam == kSTKReportAutoScrollTimer && m_uAutoScrollTimer) {
            POINT cursor{};
            win::GetCursorPos(&cursor);
            // GetCursorPos gives screen coordinates, while the press point is kept in client
            // coordinates; both must match for DoAutoScroll.
            win::ScreenToClient(m_hWnd, &cursor);
            DoAutoScroll(m_ptButtonDown, cursor);
            *result = 0;
            return TRUE;
        }
        break;
    case win::WM_CAPTURECHANGED:
        // lParam names the window that gains the capture. Only a loss to another window ends the
        // header's action.
        if (reinterpret_cast<win::HWND>(lParam) != m_hWnd)
            m_pHeader->CancelMouseMode();
        break;
    case win::WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<win::UINT>(wParam), reportPointOf(lParam));
        *result = 0;
        return TRUE;
    case win::WM_MOUSEMOVE:
        OnMouseMove(static_cast<win::UINT>(wParam), reportPointOf(lParam));
        *result = 0;
        return TRUE;
    case win::WM_MOUSELEAVE:
        m_pHeader->SetHotColumn(nullptr);
        *result = 0;
        return TRUE;
    case win::WM_KEYDOWN:
        OnKeyDown(static_cast<win::UINT>(wParam), static_cast<win::UINT>(lParam & 0xFFFF),
                  static_cast<win::UINT>((lParam >> 16) & 0xFFFF));
        *result = 0;
        return TRUE;
    case win::WM_CHAR:
        OnChar(static_cast<win::UINT>(wParam), static_cast<win::UINT>(lParam & 0xFFFF),
               static_cast<win::UINT>((lParam >> 16) & 0xFFFF));
        *result = 0;
        return TRUE;
    case win::WM_VSCROLL:
        OnVScroll(static_cast<win::UINT>(wParam & 0xFFFF), static_cast<short>((wParam >> 16) & 0xFFFF));
        *result = 0;
        return TRUE;
    case win::WM_HSCROLL:
        // A nonzero lParam means that the message comes from a scroll bar control, not from the
        // window's own bar.
        if (lParam != 0)
            break;
        OnHScroll(static_cast<win::UINT>(wParam & 0xFFFF), static_cast<short>((wParam >> 16) & 0xFFFF));
        *result = 0;
        return TRUE;
    case win::WM_MOUSEWHEEL:
        // The wheel's movement is signed: a high word of 0xFF88 is -120, one notch towards the
        // user.
        OnMouseWheel(static_cast<short>((wParam >> 16) & 0xFFFF));
        *result = 0;
        return TRUE;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
    case win::WM_STYLECHANGED:
        // CWnd handles the change first; the redraw follows because the cached image still shows
        // the former state.
        CWnd::OnWndMsg(message, wParam, lParam, result);
        RequestRedraw();
        return TRUE;
    case win::WM_SYSCOLORCHANGE:
        CWnd::OnWndMsg(message, wParam, lParam, result);
        // The colours are refreshed before the redraw is requested, so that the new image does not
        // use the old ones.
        m_pPaintManager->RefreshMetrics();
        RequestRedraw();
        return TRUE;
    case win::WM_ENABLE:
        UpdateScrollBars();
        RequestRedraw();
        *result = 0;
        return TRUE;
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
