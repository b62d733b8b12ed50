// The selected rows of one section (body, header records or footer
// records), kept as ascending, disjoint blocks of row indexes [begin, end).
// Every change through Clear, Add and Remove is first announced to the
// control's parent; blocks follow the rows when the control expands or
// collapses a row.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

#include <cstdint>
#include <vector>

namespace VNT {

class CSTKReportControl;
class CSTKReportRow;

class CSTKReportSelectedRows : public win::CCmdTarget {
public:
    struct SELECTED_BLOCK {
        int nIndexBegin;
        int nIndexEnd;
        bool operator==(const SELECTED_BLOCK& o) const {
            return nIndexBegin == o.nIndexBegin && nIndexEnd == o.nIndexEnd;
        }
    };

    explicit CSTKReportSelectedRows(CSTKReportControl* control) : m_pControl(control) {}

    void Clear();
    void Add(CSTKReportRow* row);
    void Remove(CSTKReportRow* row);
    // Makes the row the only selected one.
    void Select(CSTKReportRow* row);
    // The range from the anchor (or begin when there is none) to end.
    void SelectBlock(int begin, int end);
    void Invert(CSTKReportRow* row);
    win::BOOL Contains(const CSTKReportRow* row) const;
    int GetCount() const;
    // Enumeration: a position, then the rows one by one (null position after the last).
    std::uintptr_t GetFirstSelectedRowPosition();
    CSTKReportRow* GetNextSelectedRow(std::uintptr_t& position);
    CSTKReportRow* GetAt(int n) const;
    // count rows were inserted after (removed after) the row at index.
    void OnExpanded(int index, int count);
    void OnCollapsed(int index, int count);
    void AddBlock(int first, int last);
    void InsertBlock(int position, int begin, int end);

    const std::vector<SELECTED_BLOCK>& GetBlocks() const { return m_arrSelectedBlocks; }
    int GetAnchor() const { return m_nRowBlockBegin; }
    void SetAnchor(int anchor) { m_nRowBlockBegin = anchor; }
    int GetSection() const { return m_nRowType; }
    win::BOOL IsChanged() const { return m_bChanged; }
    void SetChanged(win::BOOL changed = win::TRUE) { m_bChanged = changed; }

private:
    void notify(CSTKReportRow* row, int action);
    void redraw();
    CSTKReportRow* rowAt(int index) const;

    CSTKReportControl* m_pControl;
    int m_nRowBlockBegin = -1;
    int m_nPosSelected = 0;
    std::vector<SELECTED_BLOCK> m_arrSelectedBlocks;
    win::BOOL m_bChanged = win::FALSE;
    int m_nRowType = 0;
};

}  // namespace VNT
