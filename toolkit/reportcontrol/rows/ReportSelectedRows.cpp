/*
 * Keeps a selection as blocks of row indexes and translates it to rows through the control's
 * current section. Add feeds single rows to AddBlock, which joins neighbours, while Remove splits
 * a block around the row that leaves. Contains relies on the blocks being ascending and disjoint,
 * so code that edits them must keep that order. Clear also resets the anchor and the section,
 * which is why Select and SelectBlock set these again after calling it.
 */
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::TRUE;

// The action is 0 from Add, 1 from Remove and 2 from Clear, which passes no row. The answer of
// NotifyOwner is not used, so the change goes ahead whatever it returns.
void CSTKReportSelectedRows::notify(CSTKReportRow* row, int action) {
    if (!m_pControl)
        return;
    STK_NM_SELECTIONCHANGING nm;
    nm.hdr.code = static_cast<win::UINT>(kSTKReportNotifySelectionChanging);
    nm.pRow = row;
    nm.nType = action;
    m_pControl->NotifyOwner(kSTKReportNotifySelectionChanging, &nm.hdr);
}

void CSTKReportSelectedRows::redraw() {
    if (m_pControl)
        m_pControl->RequestRedraw();
}

CSTKReportRow* CSTKReportSelectedRows::rowAt(int index) const {
    // An index has meaning only within its section, so m_nRowType must be right before a block is
    // turned into rows.
    CSTKReportRows* rows = m_pControl ? m_pControl->GetSectionRows(m_nRowType) : nullptr;
    return rows ? rows->GetAt(index) : nullptr;
}

void CSTKReportSelectedRows::Clear() {
    if (!m_arrSelectedBlocks.empty()) {
        m_bChanged = TRUE;
        // The notice goes out while the old blocks are still in place, so a handler can still read
        // the previous selection. An empty selection is cleared without notice.
        notify(nullptr, 2);
    }
    m_arrSelectedBlocks.clear();
    m_nRowBlockBegin = -1;
    m_nRowType = 0;
    redraw();
}

void CSTKReportSelectedRows::Add(CSTKReportRow* row) {
    if (!row)
        return;
    // The notice comes before the index test: a row with index -1 is announced but not stored.
    // Neither m_bChanged nor the section is set here; that is left to the caller.
    notify(row, 0);
    if (row->GetIndex() != -1)
        AddBlock(row->GetIndex(), row->GetIndex());
}

void CSTKReportSelectedRows::Remove(CSTKReportRow* row) {
    if (!row)
        return;
    notify(row, 1);
    const int index = row->GetIndex();
    for (std::size_t i = 0; i < m_arrSelectedBlocks.size(); ++i) {
        // A copy, because the erase below would invalidate a reference to the block. Removing 4
        // from [2, 6) leaves [2, 4) and [5, 6); removing 2 leaves only [3, 6), and a block of one
        // row vanishes.
        const SELECTED_BLOCK block = m_arrSelectedBlocks[i];
        if (index < block.nIndexBegin || index >= block.nIndexEnd)
            continue;
        m_arrSelectedBlocks.erase(m_arrSelectedBlocks.begin() + static_cast<long>(i));
        std::size_t at = i;
        // at moves on only when a left part was put in, so the right part lands after it and the
        // order holds.
        if (index > block.nIndexBegin)
            m_arrSelectedBlocks.insert(m_arrSelectedBlocks.begin() + static_cast<long>(at++),
                                       SELECTED_BLOCK{block.nIndexBegin, index});
        if (index + 1 < block.nIndexEnd)
            m_arrSelectedBlocks.insert(m_arrSelectedBlocks.begin() + static_cast<long>(at),
                                       SELECTED_BLOCK{index + 1, block.nIndexEnd});
        redraw();
        return;
    }
}

void CSTKReportSelectedRows::Select(CSTKReportRow* row) {
    if (!row)
        return;
    // Indexes of another section must not be compared with this row's, so they go first.
    if (row->GetSection() != m_nRowType)
        Clear();
    // Selecting the only selected row again sends no notice and keeps the anchor.
    if (m_arrSelectedBlocks.size() == 1 && m_arrSelectedBlocks[0].nIndexBegin == row->GetIndex() &&
        m_arrSelectedBlocks[0].nIndexEnd == row->GetIndex() + 1)
        return;
    Clear();
    Add(row);
    m_bChanged = TRUE;
    // Set after Clear, which puts the section back to 0.
    m_nRowType = row->GetSection();
}

void CSTKReportSelectedRows::SelectBlock(int begin, int end) {
    // An existing anchor wins over begin. With anchor 7 and end 3 the block becomes [3, 8), so a
    // range can be drawn in either direction.
    const int anchor = m_nRowBlockBegin != -1 ? m_nRowBlockBegin : begin;
    if (anchor == -1 || end == -1)
        return;
    const int first = std::min(anchor, end);
    const int last = std::max(anchor, end);
    if (m_arrSelectedBlocks.size() == 1 && m_arrSelectedBlocks[0].nIndexBegin == first &&
        m_arrSelectedBlocks[0].nIndexEnd == last + 1)
        return;
    // Clear forgets the section and the anchor; both are put back so that rowAt finds the right
    // rows and the next range starts from the same anchor.
    const int section = m_nRowType;
    Clear();
    m_nRowType = section;
    m_nRowBlockBegin = anchor;
    m_bChanged = TRUE;
    const bool grouped = m_pControl && m_pControl->GetColumns()->GetGroupsOrder()->GetCount() > 0;
    if (!grouped || !m_pControl->m_bStepOverGroupRows) {
        // The range is stored at once, without a notice for each row as Add would send.
        m_arrSelectedBlocks.push_back(SELECTED_BLOCK{first, last + 1});
        redraw();
        return;
    }
    for (int i = first; i <= last; ++i) {
        CSTKReportRow* row = rowAt(i);
        if (!row)
            continue;
        // Expanded groups inside the range are stepped over, but not at its ends. For rows 3 to 7
        // with an expanded group at 5 the result is [3, 5) and [6, 8).
        if (row->IsGroupRow() && row->IsExpanded() && i != first && i != last)
            continue;
        Add(row);
    }
}

void CSTKReportSelectedRows::Invert(CSTKReportRow* row) {
    if (!row || row->GetSection() != m_nRowType)
        return;
    if (Contains(row))
        Remove(row);
    else
        Add(row);
    // Without an anchor the next SelectBlock starts from its own begin.
    m_nRowBlockBegin = -1;
    m_bChanged = TRUE;
}

BOOL CSTKReportSelectedRows::Contains(const CSTKReportRow* row) const {
    if (!row || row->GetSection() != m_nRowType || m_arrSelectedBlocks.empty())
        return FALSE;
    const int index = row->GetIndex();
    // Quick answer for rows outside the whole span; front and back are the lowest and highest
    // blocks.
    if (index < m_arrSelectedBlocks.front().nIndexBegin || index >= m_arrSelectedBlocks.back().nIndexEnd)
        return FALSE;
    // The blocks are ascending and disjoint: the last block beginning at or
    // before the index is the only one that may hold it.
    const auto after = std::upper_bound(m_arrSelectedBlocks.begin(), m_arrSelectedBlocks.end(), index,
                                        [](int i, const SELECTED_BLOCK& b) { return i < b.nIndexBegin; });
    // With blocks [2, 5) and [8, 9), index 6 finds the second block as the first beginning later;
    // the one before ends at 5, so the row is not selected.
    return after != m_arrSelectedBlocks.begin() && index < std::prev(after)->nIndexEnd;
}

int CSTKReportSelectedRows::GetCount() const {
    int count = 0;
    for (const SELECTED_BLOCK& block : m_arrSelectedBlocks)
        count += block.nIndexEnd - block.nIndexBegin;
    return count;
}

std::uintptr_t CSTKReportSelectedRows::GetFirstSelectedRowPosition() {
    if (m_arrSelectedBlocks.empty())
        return 0;
    // The block cursor lives in the object, so only one enumeration can run at a time, and the
    // blocks must not change while it does.
    m_nPosSelected = 0;
    // A position is the row index plus one, which lets row 0 be told from the null position at the
    // end.
    return static_cast<std::uintptr_t>(m_arrSelectedBlocks[0].nIndexBegin) + 1;
}

CSTKReportRow* CSTKReportSelectedRows::GetNextSelectedRow(std::uintptr_t& position) {
    if (!position || m_nPosSelected < 0 || m_nPosSelected >= static_cast<int>(m_arrSelectedBlocks.size())) {
        position = 0;
        return nullptr;
    }
    const int index = static_cast<int>(position) - 1;
    CSTKReportRow* row = rowAt(index);
    // Blocks [2, 4) and [7, 8) give the positions 3, 4, 8 and then 0, answering rows 2, 3 and 7.
    if (index + 1 < m_arrSelectedBlocks[static_cast<std::size_t>(m_nPosSelected)].nIndexEnd) {
        ++position;
    } else if (++m_nPosSelected < static_cast<int>(m_arrSelectedBlocks.size())) {
        position =
            static_cast<std::uintptr_t>(m_arrSelectedBlocks[static_cast<std::size_t>(m_nPosSelected)].nIndexBegin) + 1;
    } else {
        position = 0;
    }
    return row;
}

CSTKReportRow* CSTKReportSelectedRows::GetAt(int n) const {
    if (n < 0)
        return nullptr;
    // Counts through the blocks: in [2, 4) and [7, 8), n = 2 passes the first block, becomes 0 and
    // answers row 7.
    for (const SELECTED_BLOCK& block : m_arrSelectedBlocks) {
        const int size = block.nIndexEnd - block.nIndexBegin;
        if (n < size)
            return rowAt(block.nIndexBegin + n);
        n -= size;
    }
    return nullptr;
}

void CSTKReportSelectedRows::OnCollapsed(int index, int count) {
    for (std::size_t i = m_arrSelectedBlocks.size(); i-- > 0;) {
        SELECTED_BLOCK& block = m_arrSelectedBlocks[i];
        if (block.nIndexBegin <= index && block.nIndexEnd > index + 1) {
            block.nIndexEnd = std::max(block.nIndexBegin + 1, block.nIndexEnd - count);
        } else if (block.nIndexBegin > index + count) {
            // Blocks below the hidden rows move up: with index 3 and count 4, [9, 11) becomes [5,
            // 7).
            block.nIndexBegin -= count;
            block.nIndexEnd -= count;
        } else if (block.nIndexEnd <= index) {
            break;
        } else if (block.nIndexBegin > index) {
            // A block beginning among the hidden rows moves its start to the collapsed row itself.
            // With index 3 and count 4, [5, 7) becomes [3, 4) and [5, 10) becomes [3, 6).
            block.nIndexBegin = index;
            block.nIndexEnd = std::max(index + 1, block.nIndexEnd - count);
        }
    }
    // A block that now touches or overlaps the one before it joins it.
    for (std::size_t i = 1; i < m_arrSelectedBlocks.size();) {
        if (m_arrSelectedBlocks[i].nIndexBegin <= m_arrSelectedBlocks[i - 1].nIndexEnd) {
            m_arrSelectedBlocks[i - 1].nIndexEnd =
                std::max(m_arrSelectedBlocks[i - 1].nIndexEnd, m_arrSelectedBlocks[i].nIndexEnd);
            m_arrSelectedBlocks.erase(m_arrSelectedBlocks.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    redraw();
}

void CSTKReportSelectedRows::OnExpanded(int index, int count) {
    // Going from the last block down means that a block inserted at i + 1 is not visited, and so
    // not shifted, a second time.
    for (std::size_t i = m_arrSelectedBlocks.size(); i-- > 0;) {
        SELECTED_BLOCK& block = m_arrSelectedBlocks[i];
        if (block.nIndexBegin > index) {
            block.nIndexBegin += count;
            block.nIndexEnd += count;
        } else if (block.nIndexEnd > index + 1) {
            // The new rows open a gap in the selection: with index 3 and count 2, [2, 6) becomes
            // [2, 4) and [6, 8).
            const SELECTED_BLOCK after{index + count + 1, block.nIndexEnd + count};
            // Written before the insert, which may move the blocks and invalidate the reference.
            block.nIndexEnd = index + 1;
            m_arrSelectedBlocks.insert(m_arrSelectedBlocks.begin() + static_cast<long>(i) + 1, after);
        } else if (block.nIndexEnd <= index) {
            break;
        }
    }
    redraw();
}

void CSTKReportSelectedRows::AddBlock(int first, int last) {
    const int end = last + 1;
    // Rows added in ascending order only extend the last block and skip the search.
    if (!m_arrSelectedBlocks.empty() && first == m_arrSelectedBlocks.back().nIndexEnd) {
        m_arrSelectedBlocks.back().nIndexEnd = end;
        redraw();
        return;
    }
    if (!m_arrSelectedBlocks.empty() && m_arrSelectedBlocks.back().nIndexEnd >= first) {
        for (std::size_t i = 0; i < m_arrSelectedBlocks.size(); ++i) {
            SELECTED_BLOCK& block = m_arrSelectedBlocks[i];
            if (block.nIndexBegin <= first && block.nIndexEnd >= end)
                return;
            if (block.nIndexEnd == first) {
                block.nIndexEnd = end;
                // The gap to the next block may now be closed: adding row 4 to [2, 4) and [5, 7)
                // gives the single block [2, 7).
                if (i + 1 < m_arrSelectedBlocks.size() && m_arrSelectedBlocks[i + 1].nIndexBegin == end) {
                    block.nIndexEnd = m_arrSelectedBlocks[i + 1].nIndexEnd;
                    m_arrSelectedBlocks.erase(m_arrSelectedBlocks.begin() + static_cast<long>(i) + 1);
                }
                redraw();
                return;
            }
            // The block before cannot touch first, as the test above would have caught it on an
            // earlier turn.
            if (block.nIndexBegin == end) {
                block.nIndexBegin = first;
                redraw();
                return;
            }
            if (block.nIndexBegin > last) {
                m_arrSelectedBlocks.insert(m_arrSelectedBlocks.begin() + static_cast<long>(i),
                                           SELECTED_BLOCK{first, end});
                redraw();
                return;
            }
        }
    }
    m_arrSelectedBlocks.push_back(SELECTED_BLOCK{first, end});
    redraw();
}

void CSTKReportSelectedRows::InsertBlock(int position, int begin, int end) {
    // Only the position is clamped. Nothing is joined or sorted, so the caller must keep the
    // blocks ascending and disjoint.
    position = std::max(0, std::min(position, static_cast<int>(m_arrSelectedBlocks.size())));
    m_arrSelectedBlocks.insert(m_arrSelectedBlocks.begin() + position, SELECTED_BLOCK{begin, end});
}

}  // namespace VNT
