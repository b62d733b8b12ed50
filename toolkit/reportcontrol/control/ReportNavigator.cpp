/*
 * Moves the focused row and cell of a report in answer to keyboard commands and opens the in-place
 * editor on the focused cell. Two section flags choose which row list an up or down move walks; at
 * a list's edge the move may cross into a neighbouring section. A target is found as a row index
 * in the section's rows and handed to the control, which holds the focus and the selection. Page,
 * first and last moves work on the body rows whatever the flags say.
 */
#include "toolkit/reportcontrol/control/ReportNavigator.h"

#include "platform/window/Painting.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <algorithm>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// A value other than 1 or 2 clears both flags, which GetFocusSection reads as the body.
void CSTKReportNavigator::SetFocusSection(int section) {
    m_bHeaderRecords = section == 1;
    m_bFooterRecords = section == 2;
}

// Null is ignored, so a caller can pass the result of navNextRow straight on: at the end of a
// section the focus then stays where it is.
void CSTKReportNavigator::focus(CSTKReportRow* row, BOOL shift, BOOL control) {
    if (row)
        m_pControl->SetFocusedRow(row, shift, control);
}

namespace {

// The row after (or before) the index in the rows, stepping over group rows
// when asked; null at the end.
CSTKReportRow* navNextRow(CSTKReportRows* rows, int index, int direction, bool stepOverGroups) {
    for (int i = index + direction; i >= 0 && i < rows->GetCount(); i += direction) {
        CSTKReportRow* row = rows->GetAt(i);
        if (row && !(stepOverGroups && row->IsGroupRow()))
            return row;
    }
    return nullptr;
}

}  // namespace

void CSTKReportNavigator::MoveDown(BOOL shift, BOOL control) {
    CSTKReportRow* focused = m_pControl->GetFocusedRow();
    const bool stepOver = m_pControl->m_bStepOverGroupRows != FALSE;
    if (m_bHeaderRecords) {
        CSTKReportRow* next =
            focused ? navNextRow(m_pControl->GetHeaderRows(), focused->GetIndex(), 1, stepOver) : nullptr;
        // Past the last header row, or with no row focused, the move goes on into the body at its
        // top visible row. That crossing drops shift and control, as MoveFirstVisibleRow focuses
        // with both off.
        if (next)
            focus(next, shift, control);
        else
            MoveFirstVisibleRow(0);
        return;
    }
    if (m_bFooterRecords) {
        if (focused)
            focus(navNextRow(m_pControl->GetFooterRows(), focused->GetIndex(), 1, stepOver), shift, control);
        return;
    }
    CSTKReportRows* rows = m_pControl->GetRows();
    if (rows->GetCount() == 0)
        return;
    if (!focused) {
        focus(rows->GetAt(0), shift, control);
        return;
    }
    // In the body group rows are stops too: the step-over setting is passed on for header and
    // footer rows but not here.
    CSTKReportRow* next = navNextRow(rows, focused->GetIndex(), 1, false);
    if (next) {
        focus(next, shift, control);
        return;
    }
    if (m_pControl->m_bShowFooterRecords && m_pControl->m_bFooterRecordsFocusable)
        MoveFirstVisibleRow(2);
}

void CSTKReportNavigator::MoveUp(BOOL shift, BOOL control) {
    CSTKReportRow* focused = m_pControl->GetFocusedRow();
    const bool stepOver = m_pControl->m_bStepOverGroupRows != FALSE;
    if (m_bHeaderRecords) {
        if (focused)
            focus(navNextRow(m_pControl->GetHeaderRows(), focused->GetIndex(), -1, stepOver), shift, control);
        return;
    }
    if (m_bFooterRecords) {
        CSTKReportRow* previous =
            focused ? navNextRow(m_pControl->GetFooterRows(), focused->GetIndex(), -1, stepOver) : nullptr;
        // Above the first footer row the move returns to the last body row in view, not to the
        // last row of the list.
        if (previous)
            focus(previous, shift, control);
        else
            MoveLastVisibleRow(0);
        return;
    }
    CSTKReportRows* rows = m_pControl->GetRows();
    if (rows->GetCount() == 0)
        return;
    if (!focused) {
        focus(rows->GetAt(0), shift, control);
        return;
    }
    CSTKReportRow* previous = navNextRow(rows, focused->GetIndex(), -1, false);
    if (previous)
        focus(previous, shift, control);
    else if (m_pControl->m_bShowHeaderRecords && m_pControl->m_bHeaderRecordsFocusable)
        MoveLastVisibleRow(1);
}

void CSTKReportNavigator::MovePageDown(BOOL shift, BOOL control) {
    CSTKReportRows* rows = m_pControl->GetRows();
    if (rows->GetCount() == 0)
        return;
    // A negative focus index counts as row 0. From row 10 with 20 rows to a page and 25 rows in
    // the list, the target is min(30, 24) = 24.
    const int from = std::max(m_pControl->GetFocusIndex(0), 0);
    const int target = std::min(from + m_pControl->CountRowsInPage(from, TRUE), rows->GetCount() - 1);
    focus(rows->GetAt(target), shift, control);
}

void CSTKReportNavigator::MovePageUp(BOOL shift, BOOL control) {
    CSTKReportRows* rows = m_pControl->GetRows();
    if (rows->GetCount() == 0)
        return;
    const int from = std::max(m_pControl->GetFocusIndex(0), 0);
    // From row 10 with 20 rows to a page this gives max(-10, 0) = 0. The min on the next line
    // covers a focus index beyond the end of the list.
    const int target = std::max(from - m_pControl->CountRowsInPage(from, FALSE), 0);
    focus(rows->GetAt(std::min(target, rows->GetCount() - 1)), shift, control);
}

void CSTKReportNavigator::MoveFirstRow(BOOL shift, BOOL control) {
    CSTKReportRows* rows = m_pControl->GetRows();
    if (rows->GetCount() > 0)
        focus(rows->GetAt(0), shift, control);
}

void CSTKReportNavigator::MoveLastRow(BOOL shift, BOOL control) {
    CSTKReportRows* rows = m_pControl->GetRows();
    if (rows->GetCount() > 0)
        focus(rows->GetAt(rows->GetCount() - 1), shift, control);
}

void CSTKReportNavigator::MoveFirstVisibleRow(int section) {
    CSTKReportRows* rows = m_pControl->GetSectionRows(section);
    if (rows->GetCount() == 0)
        return;
    // The body starts at its scrolled top row, capped at the last row; header and footer records
    // start at their first.
    const int index = section == 0 ? std::min(m_pControl->GetTopRowIndex(), rows->GetCount() - 1) : 0;
    focus(rows->GetAt(index), FALSE, FALSE);
}

void CSTKReportNavigator::MoveLastVisibleRow(int section) {
    CSTKReportRows* rows = m_pControl->GetSectionRows(section);
    if (rows->GetCount() == 0)
        return;
    int index = rows->GetCount() - 1;
    if (section == 0) {
        const int top = m_pControl->GetTopRowIndex();
        const int fit = m_pControl->CountRowsInPage(top, TRUE);
        // A negative count leaves the focus alone. Otherwise top 40 and a count of 12 in a list of
        // 50 rows give min(52, 49) = 49.
        if (fit < 0)
            return;
        index = std::min(top + fit, rows->GetCount() - 1);
    }
    focus(rows->GetAt(index), FALSE, FALSE);
}

void CSTKReportNavigator::MoveLeftRight(BOOL back, BOOL shift, BOOL control) {
    // Row and column change inside one update bracket, so the method must not return before
    // EndUpdate.
    m_pControl->BeginUpdate();
    CSTKReportRow* focused = m_pControl->GetFocusedRow();
    if (focused) {
        CSTKReportColumns* columns = m_pControl->GetColumns();
        const int index = m_pControl->GetFocusedColumn() ? columns->IndexOf(m_pControl->GetFocusedColumn()) : -1;
        CSTKReportColumn* next = m_pControl->GetNextFocusableColumn(focused, index, back ? -1 : 1);
        if (next) {
            m_pControl->SetFocusedColumn(next);
        } else {
            // No focusable cell is left in this row, so the neighbouring row of the same section
            // is taken, group rows included. Shift and control matter for this row change alone.
            CSTKReportRow* row = navNextRow(m_pControl->GetSectionRows(focused->GetSection()), focused->GetIndex(),
                                            back ? -1 : 1, false);
            if (row && row != focused) {
                focus(row, shift, control);
                // The search starts just outside the row, at the column count going back and at -1
                // going forward, so that the outermost column is a candidate too.
                CSTKReportColumn* cell =
                    m_pControl->GetNextFocusableColumn(row, back ? columns->GetCount() : -1, back ? -1 : 1);
                if (cell)
                    m_pControl->SetFocusedColumn(cell);
            }
        }
    }
    m_pControl->EndUpdate();
}

void CSTKReportNavigator::BeginEdit() {
    // Pending layout and painting are finished first, since the editor is opened over the cell's
    // place on screen.
    m_pControl->AdjustLayout();
    if (m_pControl->GetSafeHwnd())
        win::UpdateWindow(m_pControl->GetSafeHwnd());
    CSTKReportRow* row = m_pControl->GetFocusedRow();
    CSTKReportColumn* column = m_pControl->GetFocusedColumn();
    if (!column || !row || !row->GetRecord())
        return;
    STK_REPORTRECORDITEM_ARGS args(m_pControl, row, column);
    args.pItem = row->GetRecord()->GetItem(column);
    if (!args.pItem || !args.pItem->IsAllowEdit(&args))
        return;
    if (!m_pControl->IsVirtualMode())
        m_pControl->EnsureVisible(row);
    m_pControl->EditItem(&args);
    CSTKReportInplaceEdit* edit = m_pControl->GetInplaceEdit();
    // EditItem may return without an open edit box for this item, so the caret is set after
    // checking both the window and its item.
    if (edit->GetSafeHwnd() && edit->GetItem() == args.pItem) {
        CSTKReportRecordItemEditOptions* options = args.pItem->GetEditOptions(column);
        // The caret goes behind the text unless the options ask for a full selection, which
        // SetSel(0, -1) makes.
        const int length = edit->GetText().GetLength();
        if (options && options->m_bSelectTextOnEdit)
            edit->SetSel(0, -1);
        else
            edit->SetSel(length, length);
    }
}

}  // namespace VNT
