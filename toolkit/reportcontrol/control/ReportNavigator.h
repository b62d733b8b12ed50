// The report's keyboard navigator: moves the focused row within and
// between the three sections (header records, body, footer records),
// moves the focused cell between columns and starts editing the focused
// cell. Selection and focus bookkeeping stay with the control.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

namespace VNT {

class CSTKReportControl;
class CSTKReportRow;

class CSTKReportNavigator : public win::CCmdTarget {
public:
    explicit CSTKReportNavigator(CSTKReportControl* control) : m_pControl(control) {}

    // 0 body, 1 header records, 2 footer records.
    void SetFocusSection(int section);
    int GetFocusSection() const { return m_bHeaderRecords ? 1 : m_bFooterRecords ? 2 : 0; }

    void MoveDown(win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    void MoveUp(win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    void MovePageDown(win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    void MovePageUp(win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    void MoveFirstRow(win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    void MoveLastRow(win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    void MoveFirstVisibleRow(int section);
    void MoveLastVisibleRow(int section);
    // Tab and Shift+Tab: the next focusable cell of the row, else the
    // first (last) focusable cell of the next (previous) row of the section.
    void MoveLeftRight(win::BOOL back, win::BOOL shift = win::FALSE, win::BOOL control = win::FALSE);
    // F2: edits the focused cell (nothing without a focused column).
    void BeginEdit();

private:
    void focus(CSTKReportRow* row, win::BOOL shift, win::BOOL control);

    CSTKReportControl* m_pControl;
    win::BOOL m_bHeaderRecords = win::FALSE;
    win::BOOL m_bFooterRecords = win::FALSE;
};

}  // namespace VNT
