/*
 * Runs the column header and the group-by box of a report: layout of widths, hit testing, footer
 * and group box drawing, and the mouse gestures on columns. A gesture is a small state machine: a
 * move over a divider readies a resize, while a press on a column becomes a click on release or,
 * after enough movement, a drag with its own image and drop arrows. The mouse mode, the dragged
 * column, the drag state and the drop index are shared by the handlers and cleared together at the
 * end. Columns are addressed in two ways, by position in the full list and by index among the
 * visible ones, which must not be mixed.
 */
#include "toolkit/reportcontrol/header/ReportHeader.h"

#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/RectTracker.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/reportcontrol/columns/ReportFieldChooserList.h"
#include "toolkit/reportcontrol/header/ReportHeaderWindows.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace VNT {

using win::CDC;
using win::FALSE;
using win::HGDIOBJ;
using win::POINT;
using win::RECT;
using win::TRUE;

CSTKReportHeader::CSTKReportHeader(CSTKReportControl* control, CSTKReportColumns* columns)
    : m_pControl(control), m_pColumns(columns) {}

CSTKReportHeader::~CSTKReportHeader() { destroyDragWindows(); }

// Needs m_pDragColumn and m_bDragHeader to be set. The image takes the size of the header cell or
// of the group box entry the drag began on, and is then centred on the pointer.
void CSTKReportHeader::startDragImage(POINT point) {
    const win::HWND hwnd = m_pControl ? m_pControl->GetSafeHwnd() : nullptr;
    if (!hwnd || !m_pDragColumn)
        return;
    RECT rect{};
    if (m_bDragHeader) {
        const int n = m_pColumns->IndexOf(m_pDragColumn);
        // GetColumnScreenRect wants an index among the visible columns, so hidden ones before the
        // dragged column are left out. With columns A, B (hidden), C, column C has position 2 and
        // visible index 1.
        int visibleIndex = 0;
        for (int i = 0; i < n; ++i)
            visibleIndex += m_pColumns->GetAt(i)->IsVisible() ? 1 : 0;
        rect = GetColumnScreenRect(visibleIndex);
    } else {
        rect = GetGroupByColumnRect(m_pColumns->GetGroupsOrder()->IndexOf(m_pDragColumn));
    }
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    win::ClientToScreen(hwnd, &corners[0]);
    win::ClientToScreen(hwnd, &corners[1]);
    m_pDragWnd = std::make_unique<CSTKReportHeaderDragWnd>();
    if (!m_pDragWnd->Create(RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, m_pControl->GetPaintManager(),
                            m_pDragColumn, hwnd)) {
        // Without the window the drag goes on, merely with no image: OnMouseMove tests m_pDragWnd
        // before moving it.
        m_pDragWnd.reset();
        return;
    }
    win::ClientToScreen(hwnd, &point);
    m_pDragWnd->CentreOn(point);
}

// The index is an insert position, in the full column list for the header and in the groups order
// for the box. It may equal the count, meaning behind the last entry.
void CSTKReportHeader::showDropArrows(int index, win::BOOL inHeader) {
    const win::HWND hwnd = m_pControl ? m_pControl->GetSafeHwnd() : nullptr;
    if (!hwnd)
        return;
    const int h = m_pControl->GetPaintManager()->GetHeaderHeight();
    POINT at{};
    if (inHeader) {
        const RECT header = headerRect();
        at.y = (header.top + header.bottom) / 2;
        CSTKReportColumn* column = index < m_pColumns->GetCount() ? m_pColumns->GetAt(index) : nullptr;
        CSTKReportColumn* before = GetNextVisibleColumn(index, -1);
        auto screenRectOf = [&](CSTKReportColumn* c) {
            const int n = m_pColumns->IndexOf(c);
            int visibleIndex = 0;
            for (int i = 0; i < n; ++i)
                visibleIndex += m_pColumns->GetAt(i)->IsVisible() ? 1 : 0;
            return GetColumnScreenRect(visibleIndex);
        };
        // The arrows mark the left edge of the column at the index. If that one is hidden or the
        // index is the count, the right edge of the nearest visible column before it serves
        // instead.
        if (column && column->IsVisible())
            at.x = screenRectOf(column).left;
        else if (before)
            at.x = screenRectOf(before).right;
        else
            at.x = header.right;
        // The edge has been scrolled out past the left side of the control, so there is no place
        // to point at.
        if (at.x < 0) {
            hideDropArrows();
            return;
        }
    } else {
        // Follows the staircase of GetGroupByColumnRect at half box height. With a header height
        // of 19 and boxes 100 and 80 wide, index 1 gives x = 9 + 100 + 5 = 114, the left edge of
        // the second box, and y = 15 + 8 = 23, its middle. Index 2 gives 194, the right edge of
        // the last box, because no gap is added after it.
        at.x = m_rcGroupBy.left + 9;
        at.y = m_rcGroupBy.top + h / 2 + 6;
        const int groups = static_cast<int>(m_groupWidths.size());
        for (int i = 0; i < index && i < groups; ++i) {
            at.x += m_groupWidths[static_cast<std::size_t>(i)] + (i + 1 < groups ? 5 : 0);
            at.y += (h - 3) / 2;
        }
    }
    // The window is made at the first valid position and then just moved, until hideDropArrows
    // destroys it.
    if (!m_pDropWnd) {
        const win::COLORREF arrow = m_pControl->GetPaintManager()->m_clrHotDivider;
        m_pDropWnd = std::make_unique<CSTKReportHeaderDropWnd>(arrow);
        if (!m_pDropWnd->Create(h, hwnd)) {
            m_pDropWnd.reset();
            return;
        }
    }
    win::ClientToScreen(hwnd, &at);
    m_pDropWnd->SetPos(at.x, at.y);
}

void CSTKReportHeader::hideDropArrows() {
    if (m_pDropWnd && m_pDropWnd->GetSafeHwnd())
        m_pDropWnd->DestroyWindow();
    m_pDropWnd.reset();
}

void CSTKReportHeader::destroyDragWindows() {
    hideDropArrows();
    if (m_pDragWnd && m_pDragWnd->GetSafeHwnd())
        m_pDragWnd->DestroyWindow();
    m_pDragWnd.reset();
}

// Without auto sizing the widths stay as they are and the header width becomes their sum, or the
// given width if that is 0. With it, fixed columns from firstIndex on are paid first and the auto
// columns share the rest in proportion to m_nColumnAutoWidth.
void CSTKReportHeader::AdjustColumnsWidth(int width, int firstIndex) {
    if (!m_bAutoColumnSizing) {
        int sum = 0;
        for (int i = 0; i < m_pColumns->GetCount(); ++i)
            if (m_pColumns->GetAt(i)->IsVisible())
                sum += m_pColumns->GetAt(i)->GetWidth();
        m_nHeaderWidth = sum ? sum : width;
        return;
    }
    int left = width;
    long long autoTotal = 0;
    CSTKReportColumn* last = nullptr;
    for (int i = std::max(firstIndex, 0); i < m_pColumns->GetCount(); ++i) {
        CSTKReportColumn* column = m_pColumns->GetAt(i);
        if (!column->IsVisible())
            continue;
        if (column->IsAutoSize()) {
            autoTotal += column->m_nColumnAutoWidth;
            last = column;
        } else {
            // Fixed widths come off before anything is shared out, which is why this takes a pass
            // of its own.
            left -= column->GetWidth();
        }
    }
    for (int i = std::max(firstIndex, 0); i < m_pColumns->GetCount() && last; ++i) {
        CSTKReportColumn* column = m_pColumns->GetAt(i);
        if (!column->IsVisible() || !column->IsAutoSize())
            continue;
        // The last auto column takes what is left, including rounding losses, so the widths add up
        // exactly unless a minimum width forces more.
        if (column == last) {
            column->m_nColumnStaticWidth = std::max(column->GetMinWidth(), left);
            break;
        }
        // Share and total shrink together, so a column held at its minimum narrows those after it.
        // With 400 left and weights 100, 200, 100 the shares are 400*100/400 = 100, 300*200/300 =
        // 200 and the remaining 100. The product is formed in 64 bits, and the max avoids a
        // division by zero when the weights are all 0.
        const long long share = static_cast<long long>(left) * column->m_nColumnAutoWidth / std::max(autoTotal, 1LL);
        const int taken = std::max(column->GetMinWidth(), static_cast<int>(share));
        column->m_nColumnStaticWidth = taken;
        left -= taken;
        autoTotal -= column->m_nColumnAutoWidth;
    }
    m_nHeaderWidth = width;
}

// Turns a distance outside the window into pixels per step and milliseconds between steps: farther
// out means larger and quicker steps. A distance of 5 gives 3 pixels every 95 ms, 50 gives 5 every
// 50 ms, 200 gives 7 every 10 ms. At 0 or less the result is empty, and callers test for step 0.
STKHeaderAutoScroll STKHeaderAutoScrollFor(int overhang) {
    if (overhang <= 0)
        return {};
    return STKHeaderAutoScroll{std::max(3, std::min(7, overhang / 10)), std::max(10, 100 - overhang)};
}

void CSTKReportHeader::SetAutoColumnSizing(win::BOOL autoSizing) {
    m_bAutoColumnSizing = autoSizing;
    if (m_pControl) {
        // Auto sized columns are fitted to the given width, so an old scroll offset is dropped
        // before the new layout.
        m_pControl->SetHorizontalOffset(0);
        m_pControl->ArrangeLayout();
    }
}

// The group-by box.

int CSTKReportHeader::GetGroupByHeight() const {
    // Boxes step down by half their height, and an empty box gets the height of one group because
    // the prompt takes the first box's place. With a header height of 19 that is 8*2 + 15 = 31 for
    // none or one group and 8*3 + 15 = 39 for two.
    const int h = m_pControl ? m_pControl->GetPaintManager()->GetHeaderHeight() : 0;
    const int n = m_pColumns->GetGroupsOrder()->GetCount();
    return (h - 3) / 2 * (n > 0 ? n + 1 : 2) + 15;
}

// Stores the rectangle and the box widths that GetGroupByColumnRect, the hit tests and the drop
// arrows work from, so it has to run again when the groups or their captions change. Without a
// window there is no DC to measure with and the widths stay at 50.
void CSTKReportHeader::LayoutGroupBy(const RECT& rect) {
    m_rcGroupBy = rect;
    CSTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
    m_groupWidths.assign(static_cast<std::size_t>(groups->GetCount()), 50);
    if (!m_pControl || !m_pControl->GetSafeHwnd())
        return;
    win::CWindowDC dc(m_pControl);
    HGDIOBJ old = win::SelectObject(dc, m_pControl->GetPaintManager()->GetCaptionFont()->GetSafeHandle());
    for (int i = 0; i < groups->GetCount(); ++i) {
        const win::CString& caption = groups->GetAt(i)->GetCaption();
        m_groupWidths[static_cast<std::size_t>(i)] = dc.GetTextExtent(caption, caption.GetLength()).cx + 50;
    }
    // The old font goes back before the DC is released at the end of the scope.
    win::SelectObject(dc, old);
}

// Each box starts 5 right of the previous one's end and half a box lower. With a header height of
// 19 and widths 100 and 80, position 1 is 114 to 194 across and 15 to 31 down, relative to the
// group area. A position out of range gives an empty rectangle.
RECT CSTKReportHeader::GetGroupByColumnRect(int position) const {
    if (position < 0 || position >= static_cast<int>(m_groupWidths.size()))
        return RECT{};
    const int h = m_pControl->GetPaintManager()->GetHeaderHeight();
    int x = m_rcGroupBy.left + 9, y = m_rcGroupBy.top + 7;
    for (int i = 0; i < position; ++i) {
        x += m_groupWidths[static_cast<std::size_t>(i)] + 5;
        y += (h - 3) / 2;
    }
    return RECT{x, y, x + m_groupWidths[static_cast<std::size_t>(position)], y + h - 3};
}

void CSTKReportHeader::DrawGroupByControl(CDC* dc, const RECT& rect) {
    // Done even for an empty rectangle, so that a group area of no height also stops answering hit
    // tests.
    LayoutGroupBy(rect);
    if (rect.bottom <= rect.top)
        return;
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    dc->FillSolidRect(&rect, paint->m_clrGroupBoxBack);
    CSTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
    for (int i = 0; i < groups->GetCount(); ++i) {
        const RECT box = GetGroupByColumnRect(i);
        paint->FillHeaderBackground(dc, box);
        paint->DrawColumn(dc, groups->GetAt(i), box);
        if (i + 1 < groups->GetCount()) {
            const RECT next = GetGroupByColumnRect(i + 1);
            // The connector is 10 wide and 4 high: it runs from under the box's right end to the
            // left edge of the next box, which starts 5 beyond that end.
            const RECT link{box.right - 5, box.bottom, next.left, box.bottom + 4};
            dc->FillSolidRect(&link, paint->m_clrControlDark);
        }
    }
    if (groups->GetCount() == 0)
        paint->DrawGroupBoxPrompt(
            dc, RECT{rect.left + 9, rect.top + 7, rect.right, rect.top + 7 + paint->GetHeaderHeight() - 3});
}

// Hit testing.

void CSTKReportHeader::DrawFooter(CDC* dc, const RECT& rect, int leftOffset) {
    // Footer cells take their horizontal place from the columns and their height from the given
    // rectangle. The clip region set here lasts until RestoreDC.
    if (!m_pControl || rect.bottom <= rect.top)
        return;
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    paint->FillFooterBackground(dc, rect);
    const int saved = dc->SaveDC();
    win::IntersectClipRect(*dc, rect.left, rect.top, rect.right, rect.bottom);
    const int visible = m_pColumns->GetVisibleColumnsCount();
    const int frozen = frozenCount();
    auto cellOf = [&](int n, bool scrolled) {
        RECT cell = m_pColumns->GetVisibleAt(n)->GetRect();
        const int shift = scrolled ? leftOffset : 0;
        return RECT{cell.left - shift, rect.top, cell.right - shift, rect.bottom};
    };
    // Scrolled cells are drawn first. The frozen ones follow with a fresh background, covering
    // whatever has been scrolled beneath them.
    for (int n = visible - 1; n >= frozen; --n)
        paint->DrawFooterCell(dc, m_pColumns->GetVisibleAt(n), cellOf(n, true));
    for (int n = 0; n < frozen; ++n) {
        const RECT cell = cellOf(n, false);
        paint->FillFooterBackground(dc, cell);
        paint->DrawFooterCell(dc, m_pColumns->GetVisibleAt(n), cell);
    }
    dc->RestoreDC(saved);
}

RECT CSTKReportHeader::headerRect() const { return m_pControl ? m_pControl->GetHeaderArea() : RECT{}; }

// Capped at the number of visible columns, so that loops up to this count stay within the indexes
// GetVisibleAt is asked for.
int CSTKReportHeader::frozenCount() const {
    return m_pControl ? std::min(m_pControl->GetFreezeColumnsCount(), m_pColumns->GetVisibleColumnsCount()) : 0;
}

// Takes an index among the visible columns. The result is in client coordinates of the control:
// callers that need screen positions convert it with ClientToScreen. Frozen columns ignore the
// horizontal scroll offset, and an index without a column gives an empty rectangle.
RECT CSTKReportHeader::GetColumnScreenRect(int visibleIndex) const {
    CSTKReportColumn* column = m_pColumns->GetVisibleAt(visibleIndex);
    if (!column)
        return RECT{};
    RECT r = column->GetRect();
    if (visibleIndex >= frozenCount() && m_pControl)
        STKRptOffset(r, -m_pControl->GetHorizontalOffset(), 0);
    return r;
}

// Returns a position in the full column list, hidden columns counted. Comparing right edges is
// enough, since columns run from left to right and one that lies wholly under the frozen part ends
// left of the point. Right of the last column the answer is -1.
int CSTKReportHeader::HitTestHeaderColumnIndex(POINT point) const {
    if (!STKRptContains(headerRect(), point))
        return -1;
    const int frozen = frozenCount();
    // The frozen columns lie over the scrolled ones.
    for (int n = 0; n < frozen; ++n)
        if (point.x < GetColumnScreenRect(n).right)
            return m_pColumns->IndexOf(m_pColumns->GetVisibleAt(n));
    for (int n = frozen; n < m_pColumns->GetVisibleColumnsCount(); ++n)
        if (point.x < GetColumnScreenRect(n).right)
            return m_pColumns->IndexOf(m_pColumns->GetVisibleAt(n));
    return -1;
}

CSTKReportColumn* CSTKReportHeader::HitTest(POINT point) const {
    const int index = HitTestHeaderColumnIndex(point);
    return index >= 0 ? m_pColumns->GetAt(index) : nullptr;
}

// Finds the insert position for a dropped column: 0 up to the column count, or -1 above, below or
// left of the header. Right of the last visible column, or with none visible, it is the count.
int CSTKReportHeader::FindHeaderColumn(POINT point) const {
    const RECT header = headerRect();
    const int visible = m_pColumns->GetVisibleColumnsCount();
    if (point.y < header.top || point.y >= header.bottom)
        return -1;
    if (visible == 0 || point.x >= GetColumnScreenRect(visible - 1).right)
        return m_pColumns->GetCount();
    if (point.x < header.left)
        return -1;
    const int frozen = frozenCount();
    const int frozenRight = frozen > 0 ? GetColumnScreenRect(frozen - 1).right : header.left;
    auto answer = [&](int n) -> int {
        const RECT r = GetColumnScreenRect(n);
        const int position = m_pColumns->IndexOf(m_pColumns->GetVisibleAt(n));
        // A scrolled column partly under the frozen ones has its left edge covered, so a drop on
        // it goes behind it. One running out at the right goes the other way, as its right edge is
        // out of view.
        const bool clipped = n >= frozen && r.left < frozenRight;
        if (clipped)
            return position + 1;
        if (r.right > header.right)
            return position;
        // The nearer half decides. For a column from 100 to 180 half is 81 / 2 = 40, so x = 139
        // inserts before it and x = 140 behind it.
        const int half = (r.right - r.left + 1) / 2;
        if (point.x < r.left + half)
            return position;
        // While the body is scrolled, the column next to the last frozen one on screen need not be
        // its successor in the list, so a drop here stays in front.
        if (n == frozen - 1 && m_pControl->GetHorizontalOffset() > 0)
            return position;
        return position + 1;
    };
    for (int n = 0; n < frozen; ++n) {
        const RECT r = GetColumnScreenRect(n);
        if (point.x >= r.left && point.x < r.right)
            return answer(n);
    }
    for (int n = visible - 1; n >= frozen; --n) {
        const RECT r = GetColumnScreenRect(n);
        // From here leftwards the remaining columns lie completely under the frozen ones.
        if (r.right <= frozenRight)
            break;
        if (point.x >= std::max(r.left, static_cast<LONG>(frozenRight)) && point.x < r.right)
            return answer(n);
    }
    return 0;
}

// With exact the point must lie inside a box, as for a press. Otherwise only its x counts, as for
// a drop: a box from 9 to 109 has its middle at 59, so x = 50 gives 0 and x = 70 gives 1. If no
// box matches, the group count is returned in both cases.
int CSTKReportHeader::FindGroupByColumn(POINT point, win::BOOL exact) const {
    if (!STKRptContains(m_rcGroupBy, point))
        return -1;
    const int count = static_cast<int>(m_groupWidths.size());
    for (int i = 0; i < count; ++i) {
        const RECT box = GetGroupByColumnRect(i);
        if (exact) {
            if (STKRptContains(box, point))
                return i;
        } else if (box.right >= point.x) {
            return point.x > (box.left + box.right) / 2 ? i + 1 : i;
        }
    }
    return count;
}

// The column at the index itself is not examined, so the column count with direction -1 finds the
// last visible column. Other directions are refused: 0 would keep the loop on the same index.
CSTKReportColumn* CSTKReportHeader::GetNextVisibleColumn(int index, int direction) const {
    if (direction != 1 && direction != -1)
        return nullptr;
    for (int i = index + direction; i >= 0 && i < m_pColumns->GetCount(); i += direction)
        if (m_pColumns->GetAt(i)->IsVisible())
            return m_pColumns->GetAt(i);
    return nullptr;
}

// Mouse gestures.

win::BOOL CSTKReportHeader::isLive(const CSTKReportColumn* column) const {
    // The mouse handlers hold column pointers across calls in which the owner may remove columns,
    // and ask here before using them again.
    return column && m_pColumns->IndexOf(column) >= 0;
}

win::BOOL CSTKReportHeader::overHeaderRow(POINT point) const {
    RECT header = headerRect();
    RECT client{};
    if (m_pControl->GetSafeHwnd())
        m_pControl->GetClientRect(&client);
    // The strip right of the last column counts as header too, so that a column can be dropped
    // there to become the last.
    header.right = std::max(header.right, client.right);
    return STKRptContains(header, point);
}

win::BOOL CSTKReportHeader::overGroupBox(POINT point) const { return STKRptContains(m_rcGroupBy, point); }

// Divider resizing and best fit.

CSTKReportHeader::ScrollColumns CSTKReportHeader::FindScrollColumns() const {
    ScrollColumns out;
    const int frozen = frozenCount();
    for (int n = 0; n < frozen; ++n)
        out.frozenWidth += std::max(m_pColumns->GetVisibleAt(n)->GetWidth(), 0);
    bool found = false;
    for (int n = frozen; n < m_pColumns->GetVisibleColumnsCount(); ++n) {
        // The current column is the first scrolled one reaching more than a pixel beyond the
        // frozen part. With a frozen width of 100 a right edge at 101 is passed over and one at
        // 102 is taken. The index refers to the list built here, without the frozen columns.
        if (!found && GetColumnScreenRect(n).right > out.frozenWidth + 1) {
            out.current = static_cast<int>(out.columns.size());
            found = true;
        }
        out.columns.push_back(m_pColumns->GetVisibleAt(n));
    }
    return out;
}

win::BOOL CSTKReportHeader::IsLastVisibleColumn(const CSTKReportColumn* column) const {
    const int index = m_pColumns->IndexOf(column);
    if (index < 0)
        return FALSE;
    for (int i = index + 1; i < m_pColumns->GetCount(); ++i)
        if (m_pColumns->GetAt(i)->IsVisible())
            return FALSE;
    return TRUE;
}

win::BOOL CSTKReportHeader::IsLastResizableColumn(const CSTKReportColumn* column) const {
    const int index = m_pColumns->IndexOf(column);
    if (index < 0)
        return FALSE;
    for (int i = index + 1; i < m_pColumns->GetCount(); ++i)
        if (m_pColumns->GetAt(i)->IsVisible() && m_pColumns->GetAt(i)->IsResizable())
            return FALSE;
    return TRUE;
}

// With auto sizing the last visible and the last resizable column are excluded, as there is no
// column after them to give or take the difference.
win::BOOL CSTKReportHeader::resizable(const CSTKReportColumn* column) const {
    return column && isLive(column) && column->IsVisible() && column->IsResizable() && m_bAllowColumnResize &&
           !(m_bAutoColumnSizing && (IsLastResizableColumn(column) || IsLastVisibleColumn(column)));
}

CSTKReportColumn* CSTKReportHeader::MouseOverColumnResizeArea(POINT point) const {
    const RECT header = headerRect();
    if (point.y <= header.top || point.y >= header.bottom)
        return nullptr;
    const int frozen = frozenCount();
    const int visible = m_pColumns->GetVisibleColumnsCount();
    const int frozenRight = frozen > 0 ? static_cast<int>(GetColumnScreenRect(frozen - 1).right) : 0;
    // A divider belongs to the column on its left and is caught within m_nResizeCaptureRange
    // pixels to either side.
    auto near = [&](int n) {
        CSTKReportColumn* column = m_pColumns->GetVisibleAt(n);
        const int right = GetColumnScreenRect(n).right;
        return column->IsResizable() && std::abs(right - static_cast<int>(point.x)) <= m_nResizeCaptureRange &&
               !(m_bAutoColumnSizing && (IsLastResizableColumn(column) || IsLastVisibleColumn(column)));
    };
    for (int n = 0; n < frozen; ++n)
        if (near(n))
            return m_pColumns->GetVisibleAt(n);
    // Going from right to left lets the right one win when the right edges of two narrow columns
    // are both in range. Dividers under the frozen columns end the search.
    for (int n = visible - 1; n >= frozen; --n) {
        if (n > 0 && frozen > 0 && GetColumnScreenRect(n).right <= frozenRight)
            break;
        if (near(n))
            return m_pColumns->GetVisibleAt(n);
    }
    return nullptr;
}

// In auto sizing a column may grow until the visible columns after it are at their minimum widths.
// With a header 600 wide, the column starting at 200 and two followers of at least 20 each, that
// is 600 - 200 - 40 = 360. For a column not in the list the loop does not run.
int CSTKReportHeader::GetMaxAvailWidth(CSTKReportColumn* column) const {
    if (!m_bAutoColumnSizing || !column)
        return 32000;
    const RECT header = headerRect();
    int width = (header.right - header.left) - column->GetRect().left;
    for (int i = m_pColumns->IndexOf(column) + 1; i > 0 && i < m_pColumns->GetCount(); ++i)
        if (m_pColumns->GetAt(i)->IsVisible())
            width -= m_pColumns->GetAt(i)->GetMinWidth();
    return width;
}

// Sets the width and, with auto sizing, refits the columns to the right; those to the left keep
// their widths. The minimum width is not applied to the column itself here: TrackColumnResize and
// BestFit limit the value beforehand.
void CSTKReportHeader::ResizeColumn(CSTKReportColumn* column, int width) {
    if (!column || !isLive(column) || !column->IsVisible())
        return;
    width = std::max(width, 0);
    const int position = m_pColumns->IndexOf(column);
    const int old = column->m_nColumnStaticWidth;
    column->m_nColumnStaticWidth = width;
    if (m_bAutoColumnSizing) {
        // A fixed last resizable column right after takes the difference.
        CSTKReportColumn* next = GetNextVisibleColumn(position, 1);
        if (next && !next->IsAutoSize() && next->IsResizable() && IsLastResizableColumn(next))
            next->m_nColumnStaticWidth = std::max(next->m_nColumnStaticWidth + old - width, 0);
        // What the followers have to share. Widening a column from 100 to 130 in front of auto
        // columns of 100 and 200 leaves 300 - 30 = 270, which is shared out as 90 and 180.
        int rest = old - width;
        for (int i = position + 1; i < m_pColumns->GetCount(); ++i)
            if (m_pColumns->GetAt(i)->IsVisible())
                rest += m_pColumns->GetAt(i)->m_nColumnStaticWidth;
        // The current widths become the weights first, so that the rest is divided in the
        // proportions now on screen.
        for (int i = 0; i < m_pColumns->GetCount(); ++i)
            m_pColumns->GetAt(i)->m_nColumnAutoWidth = m_pColumns->GetAt(i)->m_nColumnStaticWidth;
        // AdjustColumnsWidth sets the header width to the width it is given, here just the part
        // right of the column, so the full value is put back afterwards.
        const int headerWidth = m_nHeaderWidth;
        AdjustColumnsWidth(rest, position + 1);
        m_nHeaderWidth = headerWidth;
    }
    // The new widths become the weights for later layouts, which thus keep the proportions the
    // user has set.
    for (int i = 0; i < m_pColumns->GetCount(); ++i)
        m_pColumns->GetAt(i)->m_nColumnAutoWidth = m_pColumns->GetAt(i)->m_nColumnStaticWidth;
    if (m_pControl) {
        m_pControl->AdjustLayout();
        m_pControl->UpdateScrollBars();
    }
}

void CSTKReportHeader::BestFit(CSTKReportColumn* column) {
    if (!resizable(column))
        return;
    const int width = std::min(GetMaxAvailWidth(column), column->GetBestFitWidth());
    // A best fit at or below the minimum width changes nothing, not even a column that is now
    // wider.
    if (width > column->GetMinWidth())
        ResizeColumn(column, width);
    if (m_pControl)
        m_pControl->RequestRedraw();
}

// Follows the pointer with a vertical line down to the bottom of the client area and sets the
// width when the tracker accepts. The divider may move between the column's minimum and its
// greatest available width.
void CSTKReportHeader::TrackColumnResize(CSTKReportColumn* column, POINT point) {
    const win::HWND hwnd = m_pControl ? m_pControl->GetSafeHwnd() : nullptr;
    if (!hwnd || !resizable(column))
        return;
    const int n = m_pColumns->IndexOf(column);
    int visibleIndex = 0;
    for (int i = 0; i < n; ++i)
        visibleIndex += m_pColumns->GetAt(i)->IsVisible() ? 1 : 0;
    const RECT cell = GetColumnScreenRect(visibleIndex);
    RECT client{};
    win::GetClientRect(hwnd, &client);
    RECT line{cell.right, cell.top, cell.right + 1, client.bottom};
    RECT bounds{cell.left + column->GetMinWidth(), line.top, cell.left + GetMaxAvailWidth(column), line.bottom};
    POINT start = point;
    // The tracker is given screen coordinates, so both rectangles and the start point are
    // converted.
    for (RECT* r : {&line, &bounds}) {
        POINT corners[2] = {{r->left, r->top}, {r->right, r->bottom}};
        win::ClientToScreen(hwnd, &corners[0]);
        win::ClientToScreen(hwnd, &corners[1]);
        *r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    win::ClientToScreen(hwnd, &start);
    // The owner may change the columns while the tracker dispatches.
    column->InternalAddRef();
    STKRectTracker tracker(TRUE);
    const win::BOOL accepted = tracker.Track(hwnd, bounds, line, start, TRUE);
    // Track leaves the line at its final place. With the cell starting at 100 and the line ending
    // at 260, the new width is 160.
    POINT edge{line.left, line.top};
    win::ScreenToClient(hwnd, &edge);
    if (accepted && isLive(column))
        ResizeColumn(column, edge.x - static_cast<int>(cell.left));
    // Released after the last use of the column, which the owner may have removed from the list
    // meanwhile.
    column->InternalRelease();
    m_pControl->RequestRedraw();
}

// If hot columns are not drawn, the request turns into clearing the current one. The comparison
// that follows saves a redraw for mouse moves within the same column.
void CSTKReportHeader::SetHotColumn(CSTKReportColumn* column) {
    if (!m_pControl || !m_pControl->GetPaintManager()->DrawsHotColumns())
        column = nullptr;
    if (column == m_pHotTrackingColumn)
        return;
    m_pHotTrackingColumn = column;
    m_pControl->RequestRedraw();
    const win::HWND hwnd = m_pControl->GetSafeHwnd();
    // Windows reports the pointer leaving a window only on request, and once per request, so it is
    // asked again for each new hot column. While the control has the capture it is not asked.
    if (column && hwnd && win::GetCapture() != hwnd) {
        win::TRACKMOUSEEVENT track;
        track.dwFlags = win::TME_LEAVE;
        track.hwndTrack = hwnd;
        win::TrackMouseEvent(&track);
    }
}

// During a drag that began in the header, the dragged column stays hot wherever the pointer is.
// Both pointers may outlive their column and are checked against the list first.
CSTKReportColumn* CSTKReportHeader::GetHotTrackingColumn() const {
    if (m_bDragHeader && m_pDragColumn && isLive(m_pDragColumn))
        return m_pDragColumn;
    return m_pHotTrackingColumn && isLive(m_pHotTrackingColumn) ? m_pHotTrackingColumn : nullptr;
}

win::INT_PTR CSTKReportHeader::OnToolHitTest(POINT point, win::TOOLINFO* info) const {
    CSTKReportColumn* column = HitTest(point);
    if (!column || !m_pControl)
        return -1;
    win::CString text = column->GetTooltip();
    if (text.IsEmpty())
        text = column->GetCaption();
    if (text.IsEmpty())
        return -1;
    if (column->IsSortable() && m_bAllowColumnSort)
        text = m_pControl->GetPaintManager()->GetSortByText() + text;
    if (info) {
        const int n = m_pColumns->IndexOf(column);
        int visibleIndex = 0;
        for (int i = 0; i < n; ++i)
            visibleIndex += m_pColumns->GetAt(i)->IsVisible() ? 1 : 0;
        info->hwnd = m_pControl->GetSafeHwnd();
        info->uId = reinterpret_cast<win::UINT_PTR>(column);
        info->rect = GetColumnScreenRect(visibleIndex);
        // The text is copied into malloc memory because MFC frees lpszText with free. The extra
        // byte is for the terminating null.
        info->lpszText = static_cast<char*>(std::malloc(static_cast<std::size_t>(text.GetLength()) + 1));
        if (info->lpszText)
            std::memcpy(info->lpszText, text.GetString(), static_cast<std::size_t>(text.GetLength()) + 1);
    }
    // The column's address serves as the tool id, so moving to another column counts as another
    // tool; -1 means no tip.
    return static_cast<win::INT_PTR>(reinterpret_cast<win::UINT_PTR>(column));
}

void CSTKReportHeader::OnLButtonDblClk(POINT point) {
    if (m_nMouseMode != kSTKHeaderModeDivider)
        return;
    // The capture range reaches as far right of a divider as left of it, so the point is moved
    // left by the range and one more. With a range of 4 and a divider at 200, presses from 196 to
    // 204 test 191 to 199, inside the column left of it.
    BestFit(HitTest(POINT{point.x - m_nResizeCaptureRange - 1, point.y}));
}

void CSTKReportHeader::DoPropExchange(CSTKPropExchange* px) {
    // The strings are the keys the settings are stored under; the last argument is the default.
    PX_Bool(px, "AllowColumnRemove", m_bAllowColumnRemove, TRUE);
    PX_Bool(px, "AllowColumnResize", m_bAllowColumnResize, TRUE);
    PX_Bool(px, "AllowColumnReorder", m_bAllowColumnReorder, TRUE);
    PX_Bool(px, "AllowColumnSort", m_bAllowColumnSort, TRUE);
    PX_Bool(px, "AutoColumnSizing", m_bAutoColumnSizing, TRUE);
    PX_Bool(px, "ShowItemsInGroups", m_bShowItemsInGroups, FALSE);
}

void CSTKReportHeader::notify(int code) {
    if (m_pControl)
        m_pControl->NotifyOwner(code, nullptr);
}

// A press on a divider runs the whole resize before returning. Elsewhere it just records the
// column and where it was pressed; whether this becomes a click or a drag is decided by the later
// moves and the release.
void CSTKReportHeader::OnLButtonDown(POINT point) {
    if (m_nMouseMode == kSTKHeaderModeDivider) {
        CSTKReportColumn* divider = MouseOverColumnResizeArea(point);
        if (resizable(divider)) {
            // Reset before tracking, because messages are dispatched meanwhile and the mode must
            // not still say divider when they arrive. If the divider is no longer there, the press
            // goes on as an ordinary one.
            m_nMouseMode = kSTKHeaderModeNone;
            TrackColumnResize(divider, point);
            return;
        }
        m_nMouseMode = kSTKHeaderModeNone;
    }
    if (m_nMouseMode != kSTKHeaderModeNone)
        return;
    CSTKReportColumn* column = nullptr;
    win::BOOL fromHeader = FALSE;
    if (STKRptContains(headerRect(), point)) {
        column = HitTest(point);
        fromHeader = TRUE;
    } else if (overGroupBox(point)) {
        const int position = FindGroupByColumn(point, TRUE);
        column = m_pColumns->GetGroupsOrder()->GetAt(position);
    }
    if (!column)
        return;
    // Captured so that moves and the release still arrive when the pointer leaves the window, as
    // auto scrolling and removal by dragging out require.
    if (m_pControl->GetSafeHwnd())
        win::SetCapture(m_pControl->GetSafeHwnd());
    m_pDragColumn = column;
    m_bDragHeader = fromHeader;
    m_bDragGroupBox = !fromHeader;
    m_nDropIndex = -1;
    m_ptMouseDown = point;
    m_nMouseMode = kSTKHeaderModePressed;
    m_pControl->RequestRedraw();
}

// With no button pressed it keeps the divider mode and the cursor up to date. After a press it
// waits for the drag to start, and then works out on every move where a drop would go.
void CSTKReportHeader::OnMouseMove(win::UINT, POINT point) {
    SetHotColumn(HitTest(point));
    if (m_nMouseMode == kSTKHeaderModeNone || m_nMouseMode == kSTKHeaderModeDivider) {
        const bool over = m_bAllowColumnResize && MouseOverColumnResizeArea(point) != nullptr;
        if (over && m_nMouseMode == kSTKHeaderModeNone) {
            if (!m_hResizeCursor)
                m_hResizeCursor = CSTKResourceManager::Instance().LoadCursor(9972);
            if (m_hResizeCursor)
                win::SetCursor(m_hResizeCursor);
        } else if (!over && m_nMouseMode == kSTKHeaderModeDivider) {
            win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
        }
        m_nMouseMode = over ? kSTKHeaderModeDivider : kSTKHeaderModeNone;
        return;
    }
    if (m_nMouseMode == kSTKHeaderModePressed) {
        if (!isLive(m_pDragColumn)) {
            CancelMouseMode();
            return;
        }
        // Neither reordering, removing nor grouping is possible, so the press can only become a
        // click.
        if (!m_bAllowColumnReorder && !(m_bAllowColumnRemove && m_pDragColumn->IsAllowRemove()) &&
            !m_pControl->m_bShowGroupBox)
            return;
        // Horizontal and vertical distance are added: 2 and 1 still count as a click, 2 and 2
        // start the drag.
        if (std::abs(point.x - m_ptMouseDown.x) + std::abs(point.y - m_ptMouseDown.y) < 4)
            return;
        // The press is given up, so its release does not sort either. The capture stays until
        // OnLButtonUp, which releases it in every mode.
        if (!m_pDragColumn->IsAllowDrag()) {
            m_pDragColumn = nullptr;
            m_nMouseMode = kSTKHeaderModeNone;
            m_pControl->RequestRedraw();
            return;
        }
        m_nMouseMode = kSTKHeaderModeDragging;
        m_nDragState = m_bDragHeader ? kSTKHeaderDragHeader : kSTKHeaderDragGroupBox;
        startDragImage(point);
    }
    if (m_nMouseMode != kSTKHeaderModeDragging)
        return;
    if (!isLive(m_pDragColumn)) {
        CancelMouseMode();
        return;
    }
    if (m_pDragWnd && m_pControl->GetSafeHwnd()) {
        POINT screen = point;
        win::ClientToScreen(m_pControl->GetSafeHwnd(), &screen);
        m_pDragWnd->CentreOn(screen);
    }
    if (m_pControl->GetFieldChooser() && m_pControl->GetFieldChooser()->GetSafeHwnd() &&
        m_pControl->GetFieldChooser()->IsWindowVisible()) {
        RECT chooser{};
        m_pControl->GetFieldChooser()->GetWindowRect(&chooser);
        POINT screen = point;
        if (m_pControl->GetSafeHwnd())
            win::ClientToScreen(m_pControl->GetSafeHwnd(), &screen);
        // Tested ahead of the header and the group box, since the chooser is a window of its own
        // that may lie over them.
        if (STKRptContains(chooser, screen)) {
            SetDropPosition(-1, FALSE);
            m_nDragState = kSTKHeaderDragFieldChooser;
            return;
        }
    }
    m_ptLastDrag = point;
    armAutoScroll(point);
    const win::BOOL inHeader = overHeaderRow(point);
    // The header row takes precedence over the group box, which accepts groupable columns alone.
    const win::BOOL inBox = !inHeader && m_pDragColumn->IsGroupable() && overGroupBox(point);
    if (!inHeader && !inBox) {
        SetDropPosition(-1, FALSE);
        m_nDragState = kSTKHeaderDragOutside;
        return;
    }
    int position = -1;
    // With reordering off, a column from the header finds no position there, but one from the
    // group box may still be dropped into the header.
    if (inHeader)
        position = (!m_bAllowColumnReorder && m_bDragHeader) ? -1 : FindHeaderColumn(point);
    else
        position = FindGroupByColumn(point, FALSE);
    SetDropPosition(position, inHeader);
    m_nDragState = inHeader ? kSTKHeaderDragHeader : kSTKHeaderDragGroupBox;
}

// Stores the index and shows or hides the arrows. A result of -1 for a place beside the column
// itself hides the arrows but keeps the index, so a column from the group box dropped there is
// still ungrouped.
int CSTKReportHeader::SetDropPosition(int index, win::BOOL inHeader) {
    m_nDropIndex = index;
    if (index < 0 || !m_pDragColumn) {
        hideDropArrows();
        return -1;
    }
    if (inHeader) {
        CSTKReportColumn* before = GetNextVisibleColumn(index, -1);
        CSTKReportColumn* after = index < m_pColumns->GetCount() && m_pColumns->GetAt(index)->IsVisible()
                                      ? m_pColumns->GetAt(index)
                                      : GetNextVisibleColumn(index, 1);
        // For a column at position 2 among visible ones, index 2 finds it after and index 3 finds
        // it before the gap: both leave it where it is.
        if (before == m_pDragColumn || after == m_pDragColumn) {
            hideDropArrows();
            return -1;
        }
    } else {
        const int own = m_pColumns->GetGroupsOrder()->IndexOf(m_pDragColumn);
        if (own >= 0 && (index == own || index == own + 1)) {
            hideDropArrows();
            return -1;
        }
    }
    showDropArrows(index, inHeader);
    return index;
}

void CSTKReportHeader::OnLButtonUp(win::UINT flags, POINT point) {
    const int mode = m_nMouseMode;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and a CancelMouseMode during it then returns without touching the drag fields needed
    // below.
    m_nMouseMode = kSTKHeaderModeNone;
    stopAutoScroll();
    if (m_pControl->GetSafeHwnd() && win::GetCapture() == m_pControl->GetSafeHwnd())
        win::ReleaseCapture();
    CSTKReportColumn* column = m_pDragColumn;
    if (!isLive(column))
        column = nullptr;
    destroyDragWindows();
    if (mode == kSTKHeaderModeDragging) {
        // dropColumn reads the drag state, the origin flags and the drop index, so they are reset
        // after it.
        if (column)
            dropColumn(column, flags, point);
        m_nDragState = kSTKHeaderDragNone;
        m_pDragColumn = nullptr;
        m_bDragHeader = m_bDragGroupBox = FALSE;
        m_nDropIndex = -1;
        OnColumnsChanged();
        return;
    }
    if (mode != kSTKHeaderModePressed)
        return;
    m_pDragColumn = nullptr;
    if (!column) {
        m_pControl->RequestRedraw();
        return;
    }
    if (m_bDragHeader && HitTest(point) == column)
        m_pControl->NotifyItem(nullptr, nullptr, column, kSTKReportNotifyClick, &point, -1);
    // The owner may have removed the column while handling the click, so it is looked up again
    // before sorting.
    if (!isLive(column) || !column->IsSortable() || !m_bAllowColumnSort) {
        m_pControl->RequestRedraw();
        return;
    }
    // The key state is asked too, in case the flags lack the shift bit; GetKeyState is negative
    // while the key is down.
    const win::BOOL shift = (flags & win::MK_SHIFT) || win::GetKeyState(win::VK_SHIFT) < 0;
    clickColumn(column, shift);
}

// A click in the header changes the groups order if items are shown in groups and the column can
// be grouped, else the sort order. Plain, the column becomes the sole entry; with shift it is
// added as a further level, or reversed if already present. With the order A, B a plain click on B
// leaves B alone and reversed, one on C leaves C with its own direction.
void CSTKReportHeader::clickColumn(CSTKReportColumn* column, win::BOOL shift) {
    bool repopulate = false;
    if (m_bDragHeader) {
        const bool grouping = m_bShowItemsInGroups && column->IsGroupable();
        CSTKReportColumnOrder* order = grouping ? m_pColumns->GetGroupsOrder() : m_pColumns->GetSortOrder();
        const bool present = order->IndexOf(column) >= 0;
        if (shift) {
            if (present) {
                column->SetSortIncreasing(!column->IsSortedIncreasing());
            } else {
                order->Add(column);
                repopulate = m_bShowItemsInGroups != FALSE;
            }
        } else {
            // Columns dropped into the group box are hidden in the header. With removal off they
            // are shown again here, before Clear takes them out of the order.
            if (m_bShowItemsInGroups && !m_bAllowColumnRemove)
                for (int i = 0; i < order->GetCount(); ++i)
                    order->GetAt(i)->SetVisible(TRUE);
            order->Clear();
            order->Add(column);
            if (present)
                column->SetSortIncreasing(!column->IsSortedIncreasing());
            repopulate = m_bShowItemsInGroups != FALSE;
        }
    } else {
        column->SetSortIncreasing(!column->IsSortedIncreasing());
    }
    notify(kSTKReportNotifySortOrderChanging);
    // A changed order while showing groups needs the rows built anew; a mere change of direction
    // or sort order rearranges the existing ones.
    if (repopulate)
        m_pControl->Populate();
    else
        m_pControl->SortExistingRows();
    notify(kSTKReportNotifySortOrderChanged);
    if (repopulate)
        OnColumnsChanged();
}

// Carries out the drop from the state the last move left. Outside, a header column is hidden but
// stays in the list, and a group column leaves the groups. Between header and group box the column
// moves, or with control held also stays where it came from.
void CSTKReportHeader::dropColumn(CSTKReportColumn* column, win::UINT flags, POINT point) {
    const win::BOOL ctrl = (flags & win::MK_CONTROL) != 0;
    CSTKReportColumnOrder* groups = m_pColumns->GetGroupsOrder();
    if (m_nDragState == kSTKHeaderDragOutside || m_nDragState == kSTKHeaderDragFieldChooser) {
        if (!m_bAllowColumnRemove || !column->IsAllowRemove())
            return;
        if (m_bDragHeader) {
            column->SetVisible(FALSE);
        } else {
            groups->Remove(column);
            m_pControl->Populate();
        }
        return;
    }
    if ((m_nDragState != kSTKHeaderDragHeader && m_nDragState != kSTKHeaderDragGroupBox) || m_nDropIndex < 0)
        return;
    if (overHeaderRow(point)) {
        // A position from before the columns changed is ignored.
        if (m_nDropIndex > m_pColumns->GetCount())
            return;
        // A column coming from the group box may be hidden in the header, so it is shown at its
        // new place.
        column->SetVisible(TRUE);
        m_pColumns->MoveColumn(m_nDropIndex, m_pColumns->IndexOf(column));
        if (m_bDragGroupBox && !ctrl) {
            groups->Remove(column);
            m_pControl->Populate();
        }
    } else if (overGroupBox(point)) {
        // The groups may have become fewer since the index was stored.
        if (m_nDropIndex > groups->GetCount())
            return;
        groups->InsertAt(m_nDropIndex, column);
        if (m_bDragHeader && !ctrl)
            column->SetVisible(FALSE);
        m_pControl->Populate();
    }
}

void CSTKReportHeader::OnContextMenu(POINT point) {
    if (m_nMouseMode != kSTKHeaderModeNone || !STKRptContains(headerRect(), point))
        return;
    CSTKReportColumn* column = HitTest(point);
    if (!column)
        return;
    POINT screen = point;
    if (m_pControl->GetSafeHwnd())
        win::ClientToScreen(m_pControl->GetSafeHwnd(), &screen);
    // The owner gets screen coordinates here, whereas the click notification in OnLButtonUp
    // carries the client point.
    m_pControl->NotifyItem(nullptr, nullptr, column, kSTKReportNotifyHeaderRClick, &screen, -1);
    m_pControl->RequestRedraw();
}

// Ends a gesture without effect: clicks and drops are carried out by OnLButtonUp alone. The mode
// is cleared first, so a second call caused by releasing the capture returns at once.
void CSTKReportHeader::CancelMouseMode() {
    if (m_nMouseMode == kSTKHeaderModeNone)
        return;
    m_nMouseMode = kSTKHeaderModeNone;
    stopAutoScroll();
    destroyDragWindows();
    m_pDragColumn = nullptr;
    m_nDropIndex = -1;
    m_nDragState = kSTKHeaderDragNone;
    m_bDragHeader = m_bDragGroupBox = FALSE;
    if (m_pControl->GetSafeHwnd() && win::GetCapture() == m_pControl->GetSafeHwnd())
        win::ReleaseCapture();
    m_pControl->RequestRedraw();
}

namespace {

// How far the point sticks out of the control's client area sideways:
// positive right of it, negative left of it, 0 inside.
int headerOverhang(CSTKReportControl* control, POINT point) {
    // The client's right edge is exclusive, hence the + 1: with a width of 300, x = 300 gives 1
    // and x = -1 gives -1, the first pixel outside on either side.
    RECT client{};
    control->GetClientRect(&client);
    if (point.x >= client.right)
        return point.x - client.right + 1;
    if (point.x < client.left)
        return point.x - client.left;
    return 0;
}

}  // namespace

void CSTKReportHeader::armAutoScroll(POINT point) {
    // Auto sized columns are fitted to the header's width, so there is nothing to scroll to.
    if (!m_pControl->GetSafeHwnd() || m_bAutoColumnSizing)
        return;
    const int overhang = headerOverhang(m_pControl, point);
    const STKHeaderAutoScroll scroll = STKHeaderAutoScrollFor(overhang < 0 ? -overhang : overhang);
    if (scroll.step == 0) {
        stopAutoScroll();
        return;
    }
    // A running timer is left alone: setting it again on every move would restart its interval and
    // hold the scrolling back while the mouse moves. OnAutoScrollTimer adapts the interval itself.
    if (!m_bAutoScrolling) {
        // The first step waits for the timer, as holding still past the
        // edge keeps scrolling without further moves.
        win::SetTimer(m_pControl->GetSafeHwnd(), kSTKHeaderAutoScrollTimer, static_cast<win::UINT>(scroll.interval),
                      nullptr);
        m_bAutoScrolling = TRUE;
    }
}

void CSTKReportHeader::stopAutoScroll() {
    if (!m_bAutoScrolling)
        return;
    m_bAutoScrolling = FALSE;
    if (m_pControl->GetSafeHwnd())
        win::KillTimer(m_pControl->GetSafeHwnd(), kSTKHeaderAutoScrollTimer);
}

// Makes one scroll step from the last drag point, then sets the timer anew for the present
// distance. It stops when the drag is over, the pointer is back inside or the end is reached.
void CSTKReportHeader::OnAutoScrollTimer() {
    if (m_nMouseMode != kSTKHeaderModeDragging || !m_pControl->GetSafeHwnd()) {
        stopAutoScroll();
        return;
    }
    const int overhang = headerOverhang(m_pControl, m_ptLastDrag);
    const STKHeaderAutoScroll scroll = STKHeaderAutoScrollFor(overhang < 0 ? -overhang : overhang);
    RECT body = m_pControl->GetBodyArea();
    // The largest offset still showing the header's end. With a header of 1000 over a body of 600
    // it is 400: a step of 5 from 398 ends at 400, and the next tick finds no change and stops.
    const int limit = std::max(m_nHeaderWidth - static_cast<int>(body.right - body.left), 0);
    const int offset = m_pControl->GetHorizontalOffset();
    const int next = overhang > 0 ? std::min(offset + scroll.step, limit) : std::max(offset - scroll.step, 0);
    if (scroll.step == 0 || next == offset) {
        stopAutoScroll();
        return;
    }
    m_pControl->SetHorizontalOffset(next);
    win::KillTimer(m_pControl->GetSafeHwnd(), kSTKHeaderAutoScrollTimer);
    win::SetTimer(m_pControl->GetSafeHwnd(), kSTKHeaderAutoScrollTimer, static_cast<win::UINT>(scroll.interval),
                  nullptr);
    // Painted at once, so that the columns are in their new place before the arrows are set on
    // them.
    win::UpdateWindow(m_pControl->GetSafeHwnd());
    // The drop position follows the columns under the pointer.
    OnMouseMove(win::MK_LBUTTON, m_ptLastDrag);
}

// The layout comes first because the scroll bars depend on the column widths. The owner is told
// last, when the control is up to date.
void CSTKReportHeader::OnColumnsChanged() {
    if (!m_pControl)
        return;
    m_pControl->AdjustLayout();
    m_pControl->UpdateScrollBars();
    m_pControl->UpdateFieldChooser();
    m_pControl->RequestRedraw();
    notify(kSTKReportNotifyColumnOrderChanged);
}

}  // namespace VNT
