// The report control's focus, selection, keyboard and mouse navigation,
// vertical scrolling and the in-place edit cycle.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/ScrollTarget.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"
#include "toolkit/reportcontrol/control/ReportNavigator.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <algorithm>
#include <cstdlib>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::POINT;
using win::RECT;
using win::TRUE;

namespace {

constexpr win::UINT kNavVkF2 = 0x71;
constexpr win::UINT kNavVkAdd = 0x6B;
constexpr win::UINT kNavVkSubtract = 0x6D;

// GetKeyState sets the high bit of its signed result while the key is down, so a held key reads as
// negative. The toggle state sits in the low bit and does not count.
bool navKeyDown(int vk) { return win::GetKeyState(vk) < 0; }

}  // namespace

// Focus and selection.

BOOL CSTKReportControl::NotifyFocusChanging(CSTKReportRow* row, CSTKReportColumn* column) {
    // The block starts zeroed, so bCancel is false unless the owner sets it: an owner that does
    // not answer lets the change go ahead. The callers here pass either a row or a column and
    // leave the other null.
    STK_NM_FOCUSCHANGING block{};
    block.pNewRow = row;
    block.pNewColumn = column;
    NotifyOwner(kSTKReportNotifyFocusChanging, &block.hdr);
    return !block.bCancel;
}

// The changed flag is cleared before anyone is told, so a change made by the owner while it
// handles the notification is not wiped out afterwards. The accessibility event names the focused
// row, and notifyAccessibleRow drops it unless that is a body row.
void CSTKReportControl::NotifySelectionChanged() {
    m_pSelectedRows->SetChanged(FALSE);
    notifyAccessibleRow(win::EVENT_OBJECT_SELECTION, GetFocusedRow());
    NotifyOwner(kSTKReportNotifySelectionChanged, nullptr);
}

// The current index comes from the first section that has a focus, in the order body, header
// records, footer records; -1 means none. The owner is asked only when the index differs: with the
// focus on body row 4, focusing row 4 again succeeds without a notification.
BOOL CSTKReportControl::focusChangeAllowed(CSTKReportRow* row) {
    const int current = m_nFocusIndexBody != -1            ? m_nFocusIndexBody
                        : m_nFocusIndexHeaderRecords != -1 ? m_nFocusIndexHeaderRecords
                                                           : m_nFocusIndexFooterRecords;
    return row->GetIndex() == current || NotifyFocusChanging(row, nullptr);
}

// With the control key in multiple selection the focus moves and the selection stays. A null row
// is accepted: it ends the edit and returns TRUE, but moves no focus and selects nothing. FALSE
// means that the owner refused, and then nothing has been touched, not even an open edit.
BOOL CSTKReportControl::SetFocusedRow(CSTKReportRow* row, BOOL controlKey) {
    if (row && !focusChangeAllowed(row))
        return FALSE;
    // This commits an open edit while the old row still has the focus.
    EditItem(nullptr);
    BeginUpdate();
    // Clearing the flag first makes the IsChanged test at the end speak of this call's selection
    // alone.
    m_pSelectedRows->SetChanged(FALSE);
    BOOL select = m_bRowSelection && !(controlKey && m_bMultiSelect);
    if (row && row->GetSection() == 1)
        select = select && m_bHeaderRecordsSelectable;
    if (row && row->GetSection() == 2)
        select = select && m_bFooterRecordsSelectable;
    if (select && row)
        m_pSelectedRows->Select(row);
    if (row) {
        placeFocus(row);
        EnsureVisible(row);
    }
    EndUpdate();
    if (m_pSelectedRows->IsChanged())
        NotifySelectionChanged();
    return TRUE;
}

// In multiple selection, shift selects the block between the focused row and this one, control
// alone leaves the selection for the caller to change, and neither selects just this row. Shift
// needs a focused row in the same section that the selection belongs to; otherwise it counts as a
// plain selection, or as none when control is also down. Unlike the other overload, a null row
// fails.
BOOL CSTKReportControl::SetFocusedRow(CSTKReportRow* row, BOOL shiftKey, BOOL controlKey) {
    if (!row || !focusChangeAllowed(row))
        return FALSE;
    EditItem(nullptr);
    BeginUpdate();
    m_pSelectedRows->SetChanged(FALSE);
    BOOL select = m_bRowSelection;
    if (row->GetSection() == 1)
        select = select && m_bHeaderRecordsSelectable;
    if (row->GetSection() == 2)
        select = select && m_bFooterRecordsSelectable;
    if (select) {
        // The index has to be read before placeFocus below moves the focus, as it is one end of
        // the shift block: with the focus on row 2 and a shift click on row 5, SelectBlock gets 2
        // and 5.
        const int focused = GetFocusIndex(row->GetSection());
        if (m_bMultiSelect) {
            if (shiftKey && focused != -1 && m_pSelectedRows->GetSection() == row->GetSection())
                m_pSelectedRows->SelectBlock(focused, row->GetIndex());
            else if (!controlKey)
                m_pSelectedRows->Select(row);
        } else {
            m_pSelectedRows->Select(row);
        }
    }
    placeFocus(row);
    EnsureVisible(row);
    EndUpdate();
    if (m_pSelectedRows->IsChanged())
        NotifySelectionChanged();
    return TRUE;
}

// The column already focused returns TRUE at once, with no question to the owner and no scrolling.
// Without cell focus the column is still stored, because EditItem uses it to mark the edited cell,
// but the owner is not asked and nothing scrolls.
BOOL CSTKReportControl::SetFocusedColumn(CSTKReportColumn* column) {
    if (column == m_pFocusedColumn)
        return TRUE;
    if (m_bCellFocus && !NotifyFocusChanging(nullptr, column))
        return FALSE;
    m_pFocusedColumn = column;
    if (m_bCellFocus && column && column->IsVisible()) {
        // Scroll so that the column is in the body, right of the frozen ones.
        const int frozen = std::min(m_nFreezeColumnsCount, m_pColumns->GetVisibleColumnsCount());
        bool isFrozen = false;
        int frozenRight = 0;
        // The frozen columns are the first visible ones, so the right edge of the last of them is
        // where the scrolled part of the body begins. With none frozen it stays 0.
        for (int n = 0; n < frozen; ++n) {
            isFrozen = isFrozen || m_pColumns->GetVisibleAt(n) == column;
            frozenRight = m_pColumns->GetVisibleAt(n)->GetRect().right;
        }
        if (!isFrozen) {
            const RECT r = column->GetRect();
            const int bodyWidth = m_rcBodyArea.right - m_rcBodyArea.left;
            const int left = r.left - m_nHorizontalOffset, right = r.right - m_nHorizontalOffset;
            // Take a body 300 wide with 50 frozen. A column at 280 to 380 gets offset 80 and ends
            // at the body's right edge. One at 280 to 580 is wider than the 250 left over, so it
            // gets offset 230 and its left edge meets the frozen ones. At offset 200, a column at
            // 100 to 180 lies too far left and gets offset 50.
            if (right > bodyWidth)
                SetHorizontalOffset(r.right - r.left > bodyWidth - frozenRight ? r.left - frozenRight
                                                                               : r.right - bodyWidth);
            else if (left < frozenRight && m_nHorizontalOffset != 0)
                SetHorizontalOffset(r.left - frozenRight);
        }
    }
    // With cell focus a move to another column counts as a selection change, even though the
    // selected rows stay the same.
    if (m_bCellFocus)
        NotifySelectionChanged();
    RequestRedraw();
    return TRUE;
}

CSTKReportColumn* CSTKReportControl::GetNextFocusableColumn(CSTKReportRow* row, int columnIndex, int direction) {
    if (!row || !row->GetRecord() || (direction != 1 && direction != -1))
        return nullptr;
    // The walk runs on column indexes, not shown positions: the header finds the next visible
    // column from an index, and IndexOf turns the column found back into one. Columns where the
    // record has no item, or one that cannot take the focus, are passed over. Null means the end
    // of the row was reached.
    for (CSTKReportColumn* column = m_pHeader->GetNextVisibleColumn(columnIndex, direction); column;
         column = m_pHeader->GetNextVisibleColumn(m_pColumns->IndexOf(column), direction)) {
        CSTKReportRecordItem* item = row->GetRecord()->GetItem(column);
        if (item && item->IsFocusable())
            return column;
    }
    return nullptr;
}

// Scrolling.

int CSTKReportControl::CountRowsInPage(int index, BOOL down) {
    // The result is how many rows to move so that the last row that still fits becomes the new
    // top, or the reverse going up. With a body of 100 and rows of 30, going down from row 0 the
    // sum reaches 120 at row 3, so the answer is 3 - 0 - 1 = 2. When the rows run out first, it is
    // the number left in that direction.
    const int count = m_pVisibleRows->GetCount();
    const int bodyHeight = m_rcBodyArea.bottom - m_rcBodyArea.top;
    // Nothing to scroll without rows or a body.
    if (count == 0 || bodyHeight <= 0 || !m_hWnd || index < 0 || index >= count)
        return 0;
    win::CWindowDC dc(this);
    int used = 0;
    for (int row = index; down ? row < count : row >= 0; row += down ? 1 : -1) {
        CSTKReportRow* r = m_pVisibleRows->GetAt(row);
        used += r ? std::max(r->GetHeight(&dc, m_pHeader->GetWidth()), 0) : 0;
        // If the starting row alone is taller than the body, the difference is -1 and becomes 0.
        // OnVScroll raises that to 1, so paging still gets past such a row.
        if (used > bodyHeight)
            return std::max(down ? row - index - 1 : index - row - 1, 0);
    }
    return down ? count - index : index;
}

// A row above the top becomes the top row, a row wholly in view moves nothing, and a row below is
// scrolled up just far enough to show at the bottom. Header and footer records, rows that are not
// visible and stale indexes are ignored.
void CSTKReportControl::EnsureVisible(CSTKReportRow* row) {
    if (!row || row->GetSection() != 0 || row->GetIndex() < 0 || !row->IsVisible() ||
        row->GetIndex() >= m_pVisibleRows->GetCount())
        return;
    const int index = row->GetIndex();
    const int oldTop = m_nTopRow;
    if (index < m_nTopRow) {
        SetTopRow(index);
        if (m_hWnd)
            SetScrollPos(win::SB_VERT, m_nTopRow, TRUE);
        ScrollBodyFrom(oldTop);
        return;
    }
    const int bodyHeight = m_rcBodyArea.bottom - m_rcBodyArea.top;
    if (!m_hWnd || bodyHeight <= 0) {
        // Without a window or a body no heights can be measured, so the rows per page stand in.
        // With 10 rows a page and the top at 0, row 12 moves the top to 12 - 10 + 1 = 3.
        if (m_nPageRows > 0 && index >= m_nTopRow + m_nPageRows)
            SetTopRow(index - m_nPageRows + 1);
        return;
    }
    win::CWindowDC dc(this);
    const int width = m_pHeader->GetWidth();
    int used = 0;
    // The height test comes before the index test, so a row cut off by the bottom edge counts as
    // out of view and is scrolled to.
    for (int i = m_nTopRow; i < m_pVisibleRows->GetCount(); ++i) {
        CSTKReportRow* r = m_pVisibleRows->GetAt(i);
        used += r ? std::max(r->GetHeight(&dc, width), 0) : 0;
        if (used > bodyHeight)
            break;
        if (i == index)
            return;
    }
    // From the row upwards, the first row that still fits; the row itself
    // when it alone is taller than the body.
    int top = index;
    used = 0;
    // With a body of 100 and rows of 30, row 9 is reached like this: rows 9, 8 and 7 add up to 90,
    // row 6 would make 120, so row 7 becomes the top.
    for (int i = index; i >= 0; --i) {
        CSTKReportRow* r = m_pVisibleRows->GetAt(i);
        used += r ? std::max(r->GetHeight(&dc, width), 0) : 0;
        if (used > bodyHeight)
            break;
        top = i;
    }
    SetTopRow(top);
    if (m_hWnd)
        SetScrollPos(win::SB_VERT, m_nTopRow, TRUE);
    ScrollBodyFrom(oldTop);
}

void CSTKReportControl::OnVScroll(win::UINT code, int position) {
    const int t = m_nTopRow;
    // The last top row leaves a full page below it: 100 rows at 20 a page give 80. With fewer rows
    // than a page the limit is 0.
    const int limit = std::max(m_pVisibleRows->GetCount() - std::max(m_nPageRows, 1), 0);
    // A page is the rows that fit above or below the top row, which differ
    // with the rows' heights.
    int page = 1;
    if (code == win::SB_PAGEUP || code == win::SB_PAGEDOWN)
        page = std::max(CountRowsInPage(t, code == win::SB_PAGEDOWN ? TRUE : FALSE), 1);
    const std::optional<int> to = win::scrollTarget(static_cast<win::WORD>(code), position, {t, 1, page, 0, limit});
    if (!to || *to == m_nTopRow)
        return;
    const int top = *to;
    SetTopRow(top);
    SetScrollPos(win::SB_VERT, m_nTopRow, TRUE);
    ScrollBodyFrom(t);
}

// A setting of -1 lines means a whole page for each wheel notch of 120. Otherwise 3 lines and a
// delta of -240 give -6, that is six steps down. The division cuts off fractions, so a delta too
// small for one step moves nothing.
void CSTKReportControl::OnMouseWheel(short delta) {
    if (!m_bVertScrollable)
        return;
    int count = 0;
    win::UINT step = 0;
    if (m_nWheelScrollLines == -1) {
        count = delta / 120;
        step = count > 0 ? win::SB_PAGEUP : win::SB_PAGEDOWN;
    } else {
        count = m_nWheelScrollLines * delta / 120;
        step = count > 0 ? win::SB_LINEUP : win::SB_LINEDOWN;
    }
    const int from = m_nTopRow;
    // OnVScroll calls ScrollBodyFrom on every step, and a value other than -1 here marks those
    // calls as parts of one batch. It has to be back at -1 before the last call, which covers the
    // whole way from the row where the batch began.
    m_nScrollBatchFrom = from;
    for (int i = 0; i < std::abs(count); ++i)
        OnVScroll(step, 0);
    m_nScrollBatchFrom = -1;
    ScrollBodyFrom(from);
    if (m_hWnd)
        win::UpdateWindow(m_hWnd);
}

void CSTKReportControl::ShowGroupBox(BOOL show) {
    m_bShowGroupBox = show;
    AdjustLayout();
    UpdateScrollBars();
}

// Mouse.

void CSTKReportControl::setPendingRow(CSTKReportRow* row) {
    // The new row is referenced before the old one is released, so setting the same row twice
    // cannot free it in between. Null just drops the pending row.
    if (row)
        row->InternalAddRef();
    if (m_pPendingFocusRow)
        m_pPendingFocusRow->InternalRelease();
    m_pPendingFocusRow = row;
}

// A plain press on a row that is already selected does not focus it yet: the row is kept as
// pending and OnLButtonUp focuses it if the button comes up on the same row. Until then a multiple
// selection stays whole, so it survives the start of a drag. Presses on other rows, or with
// control or shift, take effect at once.
void CSTKReportControl::OnLButtonDown(win::UINT flags, POINT point) {
    win::SetFocus(m_hWnd);
    EditItem(nullptr);
    if (STKRptContains(m_rcHeaderArea, point) || STKRptContains(m_rcGroupBoxArea, point)) {
        m_pHeader->OnLButtonDown(point);
        return;
    }
    CSTKReportRow* row = HitTest(point);
    if (!row)
        return;
    RECT cell{};
    CSTKReportColumn* column = nullptr;
    CSTKReportRecordItem* item = row->HitTest(point, &cell, &column);
    // The row stays while the owner hears of the press and the row and its
    // item handle it, even when the owner deletes its record meanwhile.
    row->InternalAddRef();
    // A nonzero answer from the owner stops the focus and selection work below, but the drag is
    // still armed. Body rows can always take the focus here; header and footer records only when
    // their own setting allows it.
    if (!NotifyItem(row, item, column, kSTKReportNotifyPreviewMouseDown, &point, -1) &&
        (row->GetSection() == 0 || (row->GetSection() == 1 ? m_bHeaderRecordsFocusable : m_bFooterRecordsFocusable))) {
        const BOOL ctrl = (flags & win::MK_CONTROL) || navKeyDown(win::VK_CONTROL);
        const BOOL shift = (flags & win::MK_SHIFT) || navKeyDown(win::VK_SHIFT);
        BeginUpdate();
        if (m_bCellFocus && column && row->GetRecord()) {
            CSTKReportRecordItem* hit = row->GetRecord()->GetItem(column);
            if (hit && hit->IsFocusable())
                SetFocusedColumn(column);
        }
        BOOL changed = FALSE;
        if (!m_pSelectedRows->Contains(row) || ctrl || shift) {
            changed = SetFocusedRow(row, shift, ctrl);
        } else {
            setPendingRow(row);
            changed = TRUE;
        }
        // In multiple selection a control press moved the focus in SetFocusedRow without
        // selecting, so the row is toggled here. If the owner refused the focus, changed is FALSE
        // and the selection stays as it was.
        if (changed && ctrl && m_bRowSelection && m_bMultiSelect) {
            m_pSelectedRows->SetChanged(FALSE);
            m_pSelectedRows->Invert(row);
            if (m_pSelectedRows->IsChanged())
                NotifySelectionChanged();
        }
        EndUpdate();
    }
    row->InternalRelease();
    m_ptButtonDown = point;
    m_bDragArmed = TRUE;
    RequestRedraw();
}

void CSTKReportControl::OnLButtonUp(win::UINT flags, POINT point) {
    m_bDragArmed = FALSE;
    StopAutoScroll();
    // While the header is in the middle of a mouse action it gets the release wherever the pointer
    // is, even over a row.
    if (m_pHeader->GetMouseMode() != kSTKHeaderModeNone) {
        m_pHeader->OnLButtonUp(flags, point);
        return;
    }
    CSTKReportRow* row = HitTest(point);
    // The member's reference passes to the local variable and the member is cleared before
    // SetFocusedRow calls out, so the row is released exactly once, below, whether or not it took
    // the focus.
    CSTKReportRow* pending = m_pPendingFocusRow;
    m_pPendingFocusRow = nullptr;
    if (pending && pending == row)
        SetFocusedRow(row, FALSE, FALSE);
    if (pending)
        pending->InternalRelease();
    const BOOL ctrl = (flags & win::MK_CONTROL) != 0, shift = (flags & win::MK_SHIFT) != 0;
    // This test follows the pending focus, so a row that has just been focused gets its click too.
    // In multiple selection a release with control or shift belongs to selecting and is no click.
    if (row && row == GetFocusedRow() && (!m_bMultiSelect || (!ctrl && !shift))) {
        row->InternalAddRef();
        row->OnClick(point);
        row->InternalRelease();
    }
    RequestRedraw();
}

void CSTKReportControl::OnContextMenu(POINT screenPoint) {
    if (m_pHeader->GetMouseMode() != kSTKHeaderModeNone)
        return;
    // A keyboard request (Shift+F10, the menu key) comes with the point
    // (-1, -1): the menu opens at the focused row's left-bottom corner, or
    // at the body's top-left corner when no row has the focus.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        CSTKReportRow* focused = GetFocusedRow();
        if (!focused) {
            POINT corner{m_rcBodyArea.left, m_rcBodyArea.top};
            win::ClientToScreen(m_hWnd, &corner);
            NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyRClick, &corner, -1);
            return;
        }
        const RECT rc = focused->GetRect();
        POINT corner{rc.left, rc.bottom};
        // The item is the one at the corner's row band (the bottom edge
        // itself belongs to the next row).
        RECT cell{};
        CSTKReportColumn* column = nullptr;
        focused->InternalAddRef();
        CSTKReportRecordItem* item = focused->HitTest(POINT{rc.left, rc.bottom - 1}, &cell, &column);
        // The hit test above needs client coordinates while the owner gets screen coordinates, as
        // it does for a mouse request, so the corner is converted only now.
        win::ClientToScreen(m_hWnd, &corner);
        NotifyItem(focused, item, column, kSTKReportNotifyRClick, &corner, -1);
        focused->InternalRelease();
        return;
    }
    POINT point = screenPoint;
    win::ScreenToClient(m_hWnd, &point);
    if (STKRptContains(m_rcHeaderArea, point) || STKRptContains(m_rcGroupBoxArea, point)) {
        m_pHeader->OnContextMenu(point);
        return;
    }
    if (STKRptContains(m_rcBodyArea, point) || STKRptContains(m_rcHeaderRecordsArea, point) ||
        STKRptContains(m_rcFooterRecordsArea, point)) {
        CSTKReportRow* row = HitTest(point);
        if (!row) {
            NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyRClick, &screenPoint, -1);
            return;
        }
        // The reference has to last through SetFocusedRow, which ends an open edit and asks the
        // owner, and through the notification. If the owner refuses the focus, no RClick follows.
        row->InternalAddRef();
        // A selected row keeps a multiple selection.
        if (SetFocusedRow(row, m_pSelectedRows->Contains(row))) {
            RECT cell{};
            CSTKReportColumn* column = nullptr;
            CSTKReportRecordItem* item = row->HitTest(point, &cell, &column);
            NotifyItem(row, item, column, kSTKReportNotifyRClick, &screenPoint, -1);
        }
        row->InternalRelease();
        RequestRedraw();
    }
}

// Keys.

void CSTKReportControl::OnKeyDown(win::UINT key, win::UINT, win::UINT flags) {
    const BOOL shift = navKeyDown(win::VK_SHIFT), ctrl = navKeyDown(win::VK_CONTROL);
    CSTKReportRow* focused = GetFocusedRow();
    // Mirrored, the arrow pointing left moves towards the end of a row.
    if ((win::GetWindowLongPtr(m_hWnd, win::GWL_EXSTYLE) & STKWsExLayoutRtl) != 0) {
        if (key == win::VK_LEFT)
            key = win::VK_RIGHT;
        else if (key == win::VK_RIGHT)
            key = win::VK_LEFT;
    }
    // The control's own keys need at least one visible row, but the owner is told of the key below
    // even when the report is empty.
    if (m_pVisibleRows->GetCount() > 0) {
        switch (key) {
        case win::VK_RETURN:
            if (focused && focused->HasChildren())
                focused->SetExpanded(!focused->IsExpanded());
            break;
        case win::VK_ESCAPE: m_pHeader->CancelMouseMode(); break;
        case win::VK_SPACE:
            // Control and space toggle the focused row without moving the focus. A plain space
            // does nothing here; it reaches the row's check box through OnChar.
            if (ctrl && m_bRowSelection && focused) {
                if (m_pSelectedRows->Contains(focused))
                    m_pSelectedRows->Remove(focused);
                else
                    m_pSelectedRows->Add(focused);
                NotifySelectionChanged();
            }
            break;
        case win::VK_PRIOR: m_pNavigator->MovePageUp(shift, FALSE); break;
        case win::VK_NEXT: m_pNavigator->MovePageDown(shift, FALSE); break;
        case win::VK_HOME: m_pNavigator->MoveFirstRow(shift, FALSE); break;
        case win::VK_END: m_pNavigator->MoveLastRow(shift, FALSE); break;
        case win::VK_UP: m_pNavigator->MoveUp(shift, ctrl); break;
        case win::VK_DOWN: m_pNavigator->MoveDown(shift, ctrl); break;
        case win::VK_LEFT:
            // The first case that applies wins: an expanded row collapses; with a focused cell the
            // focus goes to the previous focusable cell and stays put at the first; a childless
            // row goes to its parent unless that is a group row or shift is down; otherwise the
            // focus moves up a row.
            if (focused && focused->HasChildren() && focused->IsExpanded()) {
                focused->SetExpanded(FALSE);
            } else if (m_bCellFocus && m_pFocusedColumn && focused) {
                CSTKReportColumn* next = GetNextFocusableColumn(focused, m_pColumns->IndexOf(m_pFocusedColumn), -1);
                if (next && SetFocusedColumn(next))
                    SetFocusedRow(focused, FALSE);
            } else if (focused && !focused->HasChildren() && focused->GetParentRow() && !shift &&
                       !focused->GetParentRow()->IsGroupRow()) {
                SetFocusedRow(focused->GetParentRow(), FALSE);
            } else {
                m_pNavigator->MoveUp(shift, ctrl);
            }
            break;
        case win::VK_RIGHT:
            if (focused && focused->HasChildren() && !focused->IsExpanded()) {
                focused->SetExpanded(TRUE);
            } else if (m_bCellFocus && m_pFocusedColumn && focused) {
                CSTKReportColumn* next = GetNextFocusableColumn(focused, m_pColumns->IndexOf(m_pFocusedColumn), 1);
                if (next && SetFocusedColumn(next))
                    SetFocusedRow(focused, FALSE);
            } else {
                m_pNavigator->MoveDown(shift, ctrl);
            }
            break;
        case kNavVkAdd:
            if (ctrl)
                ExpandAll();
            else if (focused && focused->HasChildren() && !focused->IsExpanded())
                focused->SetExpanded(TRUE);
            break;
        case kNavVkSubtract:
            if (ctrl)
                CollapseAll();
            else if (focused && focused->HasChildren() && focused->IsExpanded())
                focused->SetExpanded(FALSE);
            break;
        case kNavVkF2: m_pNavigator->BeginEdit(); break;
        default: break;
        }
    }
    // The owner hears after the control has acted, so it sees the new focus and selection. The key
    // reported is the one after the mirroring swap above.
    STK_NM_KEY block{};
    block.nVKey = key;
    block.uFlags = flags;
    NotifyOwner(kSTKReportNotifyKeyDown, &block.hdr);
    RequestRedraw();
}

void CSTKReportControl::OnChar(win::UINT ch, win::UINT, win::UINT) {
    STK_NM_CHAR block{};
    block.ch = ch;
    NotifyOwner(kSTKReportNotifyChar, &block.hdr);
    // The focused row is read only after the owner has heard of the character, since the owner may
    // have moved the focus.
    CSTKReportRow* row = GetFocusedRow();
    if (m_bCellFocus && row && ch == static_cast<win::UINT>(win::VK_TAB)) {
        EditItem(nullptr);
        const BOOL shift = navKeyDown(win::VK_SHIFT);
        m_pNavigator->MoveLeftRight(shift, shift, navKeyDown(win::VK_CONTROL));
        return;
    }
    // Rows without a record, such as group rows, have no item to take the character, and Return
    // and Escape are not passed on to items.
    if (!row || !row->GetRecord() || ch == static_cast<win::UINT>(win::VK_RETURN) ||
        ch == static_cast<win::UINT>(win::VK_ESCAPE))
        return;
    CSTKReportColumn* column = m_pFocusedColumn;
    if (!column) {
        // Without a focused cell the space key goes to the first check box.
        for (int n = 0; n < m_pColumns->GetVisibleColumnsCount() && !column; ++n) {
            CSTKReportRecordItem* item = row->GetRecord()->GetItem(m_pColumns->GetVisibleAt(n));
            if (item && item->GetHasCheckbox())
                column = m_pColumns->GetVisibleAt(n);
        }
    }
    CSTKReportRecordItem* item = column ? row->GetRecord()->GetItem(column) : nullptr;
    if (!item)
        return;
    STK_REPORTRECORDITEM_ARGS args(this, row, column);
    args.pItem = item;
    args.rcItem = row->GetItemRect(item);
    row->InternalAddRef();
    item->OnChar(&args, ch);
    row->InternalRelease();
}

// Editing.

BOOL CSTKReportControl::DropDownList() {
    CSTKReportRecordItem* item = m_pEditedItem;
    if (!item)
        return FALSE;
    STK_REPORTRECORDITEM_ARGS args = m_pInplaceEdit->GetArgs();
    CSTKReportRecordItemEditOptions* options = item->GetEditOptions(args.pColumn);
    return options && m_pInplaceList->Open(args, options->GetConstraints());
}

CSTKReportInplaceButton* CSTKReportControl::GetInplaceButton(int index) const {
    // The array also keeps buttons of earlier edits for reuse; only the first m_nShownButtons
    // belong to the current one, so an index past them gives null.
    return index >= 0 && index < m_nShownButtons ? m_inplaceButtons[static_cast<std::size_t>(index)] : nullptr;
}

BOOL CSTKReportControl::PressFirstInplaceButton() {
    CSTKReportInplaceButton* first = GetInplaceButton(0);
    if (!first || !first->GetItem())
        return FALSE;
    OnInplaceButtonDown(first);
    return TRUE;
}

void CSTKReportControl::OnInplaceButtonDown(CSTKReportInplaceButton* button) {
    if (!button || !button->GetItem())
        return;
    STK_REPORTRECORDITEM_ARGS args = button->GetArgs();
    // The button holds the row and the record; the copy holds them too
    // while the owner hears of the press.
    CSTKReportRecord* record = button->GetRecord();
    if (args.pRow)
        args.pRow->InternalAddRef();
    if (record)
        record->InternalAddRef();
    STK_NM_INPLACEBUTTON block{};
    block.pButton = button;
    block.pItem = args.pItem;
    // An answer of 1 means the owner dealt with the press itself, and the list stays closed.
    const win::LRESULT answer = NotifyOwner(kSTKReportNotifyInplaceButtonDown, &block.hdr);
    // The owner may have ended the edit meanwhile: the button then has no
    // item any more.
    if (answer != 1 && button->GetID() == kSTKInplaceButtonCombo && button->GetItem() == args.pItem &&
        button->IsRecordLive()) {
        CSTKReportRecordItemEditOptions* options = args.pItem->GetEditOptions(args.pColumn);
        if (options && options->GetConstraints() && options->GetConstraints()->GetCount() > 0 &&
            button->GetSafeHwnd()) {
            // The list's rectangle is stretched to the button's bottom right corner, so it runs
            // from the cell's left edge to the button even when the button stands outside the
            // cell.
            RECT r{};
            button->GetWindowRect(&r);
            POINT corner{r.right, r.bottom};
            win::ScreenToClient(m_hWnd, &corner);
            args.rcItem.right = corner.x;
            args.rcItem.bottom = corner.y;
            m_pInplaceList->Open(args, options->GetConstraints());
        }
    }
    if (record)
        record->InternalRelease();
    if (args.pRow)
        args.pRow->InternalRelease();
}

// The buttons, the list and the edit box are put away before the item or the owner hears of the
// result, so a handler finds no edit under way. With commit FALSE neither of them is told.
void CSTKReportControl::endEdit(BOOL commit) {
    for (int i = 0; i < m_nShownButtons; ++i)
        m_inplaceButtons[static_cast<std::size_t>(i)]->Release();
    m_nShownButtons = 0;
    if (m_pInplaceList->IsOpen()) {
        m_pInplaceList->SetItemArgs(nullptr);
        if (win::GetCapture() == m_pInplaceList->GetSafeHwnd())
            win::ReleaseCapture();
        m_pInplaceList->ShowWindow(win::SW_HIDE);
    }
    CSTKReportRecordItem* item = m_pEditedItem;
    // The edited item is cleared before any handler runs. A handler that calls EditItem gets back
    // here, finds no item and returns, so the value is committed only once.
    m_pEditedItem = nullptr;
    // Without cell focus the focused column only marks the cell being edited, so it goes with the
    // edit. Otherwise OnChar would keep sending characters to that cell.
    if (!m_bCellFocus)
        m_pFocusedColumn = nullptr;
    if (!item)
        return;
    // The arguments, record and text are copied first, because SetItemArgs(nullptr) below makes
    // the edit box let go of them.
    STK_REPORTRECORDITEM_ARGS args = m_pInplaceEdit->GetArgs();
    CSTKReportRecord* record = m_pInplaceEdit->GetRecord();
    const win::CString text = m_pInplaceEdit->GetText();
    // The edit holds the row and the record until the owner has heard.
    if (args.pRow)
        args.pRow->InternalAddRef();
    if (record)
        record->InternalAddRef();
    m_pInplaceEdit->SetItemArgs(nullptr);
    m_pInplaceEdit->HideWindow();
    // A record removed while it was edited takes no value.
    const bool live = record && record->GetRecords() && args.pItem == item;
    if (commit && live) {
        // Text equal to the caption counts as a cancelled edit: leaving "12" as "12" reports
        // EditCanceled, while "13" goes to the item and reports ValueChanged.
        if (text != item->GetCaption(args.pColumn)) {
            item->OnEditChanged(&args, text);
            RequestRedraw();
            NotifyItem(args.pRow, item, args.pColumn, kSTKReportNotifyValueChanged, nullptr, -1);
        } else {
            item->OnEditCanceled(&args);
            NotifyItem(args.pRow, item, args.pColumn, kSTKReportNotifyEditCanceled, nullptr, -1);
        }
    }
    if (record)
        record->InternalRelease();
    if (args.pRow)
        args.pRow->InternalRelease();
    // The focus goes back to the control only if the edit box still has it, so a window the user
    // has moved to keeps it.
    if (m_hWnd && m_pInplaceEdit->GetSafeHwnd() && win::GetFocus() == m_pInplaceEdit->GetSafeHwnd())
        win::SetFocus(m_hWnd);
}

// Any call first commits the edit under way, which is why EditItem(nullptr) serves throughout as
// the way to end one. TRUE comes back only when a new editor has opened.
BOOL CSTKReportControl::EditItem(STK_REPORTRECORDITEM_ARGS* args) {
    endEdit(TRUE);
    if (!args || !args->pItem || !args->pRow || !args->pRow->GetRecord() || !m_hWnd) {
        RequestRedraw();
        return FALSE;
    }
    STK_REPORTRECORDITEM_ARGS local = *args;
    local.pControl = this;
    local.pRow->InternalAddRef();
    BOOL opened = FALSE;
    if (local.pItem->OnRequestEdit(&local)) {
        if (!HasFocus())
            win::SetFocus(m_hWnd);
        // SetFocusedRow itself ends any edit, so it has to run before the buttons and the box are
        // made; later it would close them again.
        if (local.pRow != GetFocusedRow())
            SetFocusedRow(local.pRow, FALSE);
        // Focusing the row may have scrolled the body, so the layout and the paint are brought up
        // to date before the cell's rectangle is read.
        AdjustLayout();
        win::UpdateWindow(m_hWnd);
        local.rcItem = local.pRow->GetItemRect(local.pItem);
        if (!local.pColumn || SetFocusedColumn(local.pColumn)) {
            // The item's buttons along the cell's right end (or past it);
            // the edit box ends before the inside ones.
            CSTKReportRecordItemEditOptions* options = local.pItem->GetEditOptions(local.pColumn);
            RECT running{local.rcItem.right, local.rcItem.top, local.rcItem.right, local.rcItem.bottom};
            const int width = win::GetSystemMetrics(win::SM_CXVSCROLL);
            for (const auto& wanted : options->GetButtons()) {
                // A new button is made only when all the kept ones are in use; endEdit releases
                // buttons but leaves them in the array for the next edit.
                if (m_nShownButtons == static_cast<int>(m_inplaceButtons.size()))
                    m_inplaceButtons.push_back(new CSTKReportInplaceButton(this));
                CSTKReportInplaceButton* button = m_inplaceButtons[static_cast<std::size_t>(m_nShownButtons)];
                if (!button->Create(local, running, wanted.id, wanted.inside, width))
                    break;
                ++m_nShownButtons;
            }
            STK_REPORTRECORDITEM_ARGS box = local;
            // In a cell too narrow for its buttons the box would end left of its start; with the
            // cell's left at 100 and the buttons reaching back to 90, the right edge becomes 100
            // and the box is empty, not inverted.
            box.rcItem.right = std::max(static_cast<int>(box.rcItem.left), static_cast<int>(running.left));
            if (options->m_bAllowEdit) {
                opened = m_pInplaceEdit->Open(box);
            } else if (m_nShownButtons > 0) {
                // No typing: the buttons are the editor, the first pressed.
                m_pEditedItem = local.pItem;
                opened = TRUE;
                PressFirstInplaceButton();
            }
            if (opened) {
                m_pEditedItem = local.pItem;
                NotifyItem(local.pRow, local.pItem, local.pColumn, kSTKReportNotifyBeginEdit, nullptr, -1);
            } else {
                // No editor came up, so buttons already made for it are let go now and do not wait
                // for the next endEdit.
                for (int i = 0; i < m_nShownButtons; ++i)
                    m_inplaceButtons[static_cast<std::size_t>(i)]->Release();
                m_nShownButtons = 0;
            }
        }
    }
    local.pRow->InternalRelease();
    RequestRedraw();
    return opened;
}

}  // namespace VNT
