/*
 * Keeps an ordered list of row pointers, one reference each, and searches, walks and sorts it; in
 * virtual mode a single row object answers for the indexes instead. Sort first tries
 * sortByPlainKeys, which gathers the key texts once, and otherwise compares through the record
 * items with CompareRows. FindInsertionPos uses the insertion variant of that comparison to place
 * one row among rows already sorted and grouped. Add, SetAt and RefreshChildIndices write a row's
 * parent and child position; inserting, removing and sorting leave them alone, so
 * RefreshChildIndices has to follow those where the positions matter.
 */
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace VNT {

using win::BOOL;

// During destruction the virtual call reaches this class's Clear, not an override in a derived
// class.
CSTKReportRows::~CSTKReportRows() { Clear(win::TRUE); }

void CSTKReportRows::Clear(BOOL resetRows) {
    for (std::size_t i = m_arrRows.size(); i-- > 0;) {
        CSTKReportRow* row = m_arrRows[i];
        // The fields are reset before the release, because InternalRelease may drop the last
        // reference and end the row.
        if (resetRows) {
            row->m_nIndex = -1;
            row->m_bVisible = win::FALSE;
        }
        row->InternalRelease();
    }
    m_arrRows.clear();
    if (m_pVirtualRow) {
        m_pVirtualRow->InternalRelease();
        m_pVirtualRow = nullptr;
    }
    m_nVirtualRowsCount = 0;
}

int CSTKReportRows::GetCount() const {
    // Stored rows stay in m_arrRows during virtual mode but are not counted; they count again once
    // it ends.
    return m_pVirtualRow ? m_nVirtualRowsCount : static_cast<int>(m_arrRows.size());
}

CSTKReportRow* CSTKReportRows::GetAt(int index) const {
    if (m_pVirtualRow) {
        // Each index gets the same object, renumbered: after GetAt(5) and GetAt(9) both results
        // are one pointer whose index is 9. Read what is needed from one row before asking for the
        // next. No range check applies in this mode.
        m_pVirtualRow->m_nIndex = index;
        return m_pVirtualRow;
    }
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_arrRows[static_cast<std::size_t>(index)];
}

int CSTKReportRows::Add(CSTKReportRow* row) {
    m_arrRows.push_back(row);
    const int position = static_cast<int>(m_arrRows.size()) - 1;
    row->m_pParentRows = this;
    row->m_nChildIndex = position;
    return position;
}

void CSTKReportRows::RemoveAt(int index) {
    // The bound is the stored size, not GetCount, so this acts on the stored rows even in virtual
    // mode.
    if (index < 0 || index >= static_cast<int>(m_arrRows.size()))
        throw std::out_of_range("CSTKReportRows::RemoveAt: index outside the rows");
    CSTKReportRow* row = m_arrRows[static_cast<std::size_t>(index)];
    // The slot is erased before the release, so the list no longer refers to the row if that was
    // its last reference. Rows behind it keep their old m_nChildIndex.
    m_arrRows.erase(m_arrRows.begin() + index);
    row->InternalRelease();
}

int CSTKReportRows::Remove(CSTKReportRow* row) {
    const auto found = std::find(m_arrRows.begin(), m_arrRows.end(), row);
    if (found == m_arrRows.end())
        return -1;
    // The position is taken before the removal and answered afterwards, so a caller can tell where
    // the row was.
    const int index = static_cast<int>(found - m_arrRows.begin());
    RemoveAt(index);
    return index;
}

void CSTKReportRows::InsertAt(int index, CSTKReportRow* row) {
    // Positions outside the list are clamped: with 4 rows, -3 becomes 0 and 99 becomes 4, which
    // appends.
    index = std::max(0, std::min(index, static_cast<int>(m_arrRows.size())));
    m_arrRows.insert(m_arrRows.begin() + index, row);
}

CSTKReportRow* CSTKReportRows::GetNext(CSTKReportRow* row, BOOL skipGroups) const {
    if (!row)
        return GetAt(0);
    CSTKReportRow* examined = nullptr;
    // A row whose index is -1 would start at 0; the test i >= 1 stops the loop at once and the row
    // itself is answered.
    for (int i = row->GetIndex() + 1; i >= 1 && i < GetCount(); ++i) {
        examined = GetAt(i);
        if (!skipGroups || !(examined->IsGroupRow() && examined->IsExpanded()))
            return examined;
    }
    // When only expanded groups follow, the last one examined is answered although groups were to
    // be skipped; at the end of the list the answer is the starting row.
    return examined ? examined : row;
}

CSTKReportRow* CSTKReportRows::GetPrev(CSTKReportRow* row, BOOL skipGroups) const {
    if (!row)
        return GetAt(0);
    CSTKReportRow* examined = nullptr;
    // An index beyond the end starts at the last row: 12 among 5 rows begins at 4.
    for (int i = std::min(row->GetIndex(), GetCount()) - 1; i >= 0; --i) {
        examined = GetAt(i);
        if (!skipGroups || !(examined->IsGroupRow() && examined->IsExpanded()))
            return examined;
    }
    return examined ? examined : row;
}

void CSTKReportRows::SetVirtualMode(CSTKReportRow* row, int count) {
    if (m_pVirtualRow)
        m_pVirtualRow->InternalRelease();
    // No reference is added, so the collection takes over the caller's; Clear or the next
    // SetVirtualMode releases it. A null row ends virtual mode and the stored rows answer again.
    m_pVirtualRow = row;
    m_nVirtualRowsCount = row ? std::max(count, 0) : 0;
}

CSTKReportRow* CSTKReportRows::Find(const CSTKReportRecord* record) const {
    // Searches stored rows of this level only. A null record matches the first row that has no
    // record.
    for (CSTKReportRow* row : m_arrRows)
        if (row->GetRecord() == record)
            return row;
    return nullptr;
}

CSTKReportRow* CSTKReportRows::FindInTree(const CSTKReportRecord* record) const {
    for (CSTKReportRow* row : m_arrRows) {
        // Depth first: a row is tested before its children, and its whole branch before the next
        // row.
        if (row->GetRecord() == record)
            return row;
        if (row->HasChildren())
            if (CSTKReportRow* found = row->m_pChilds->FindInTree(record))
                return found;
    }
    return nullptr;
}

void CSTKReportRows::RefreshChildIndices(BOOL recursive) {
    for (std::size_t i = 0; i < m_arrRows.size(); ++i) {
        // The slot number becomes the child position again, which undoes the drift left by
        // removals, insertions and sorts.
        m_arrRows[i]->m_nChildIndex = static_cast<int>(i);
        m_arrRows[i]->m_pParentRows = this;
        if (recursive && m_arrRows[i]->HasChildren())
            m_arrRows[i]->m_pChilds->RefreshChildIndices(win::TRUE);
    }
}

void CSTKReportRows::SortEx(STKReportRowsCompareFunc compare) {
    // qsort hands over the addresses of the slots, so compare has to dereference twice to reach a
    // row. Rows it calls equal may end in any order, unlike in Sort.
    if (m_arrRows.size() > 1 && compare)
        std::qsort(m_arrRows.data(), m_arrRows.size(), sizeof(CSTKReportRow*), compare);
}

namespace {

// A key column of the standard comparison: the column, whether it compares
// group captions, and its direction.
struct KeyColumn {
    CSTKReportColumn* column;
    bool group;
    bool increasing;
};

// Stands for a row without an item in a key column: it compares equal.
const char kMissing[] = "";

// The first eight bytes of a text, the first in the highest byte, zeros
// after its end: two prefixes order as strcmp orders the texts' starts.
std::uint64_t prefixOf(const char* text) {
    // "AB" gathers 0x4142 and is then shifted by 48 bits to 0x4142000000000000. The cast to
    // unsigned char keeps bytes above 127 from sign-extending over the others.
    std::uint64_t prefix = 0;
    int i = 0;
    for (; i < 8 && text[i]; ++i)
        prefix = (prefix << 8) | static_cast<unsigned char>(text[i]);
    // An empty text is answered apart because a shift by all 64 bits is undefined.
    return i == 0 ? 0 : prefix << (8 * (8 - i));
}

// strcmp's sign through the prefixes first, the texts only when these tie.
int comparePrefixed(std::uint64_t pa, const char* a, std::uint64_t pb, const char* b) {
    if (pa != pb)
        return pa < pb ? -1 : 1;
    // Equal prefixes: a text shorter than eight bytes ended inside them.
    if ((pa & 0xFF) == 0)
        return 0;
    // Both texts have at least eight bytes here, so a + 8 and b + 8 lie within them. "report_a1"
    // and "report_a2" share the prefix "report_a" and are decided by "1" against "2".
    return std::strcmp(a + 8, b + 8);
}

}  // namespace

// Builds a table of key texts, sorts row numbers by it and then rearranges the rows. Every refusal
// comes before m_arrRows is touched, so after false the caller can sort another way from the same
// state.
bool CSTKReportRows::sortByPlainKeys() {
    CSTKReportControl* control = m_arrRows.empty() ? nullptr : m_arrRows[0]->GetControl();
    CSTKReportColumns* columns = control ? control->GetColumns() : nullptr;
    if (!columns)
        return false;
    std::vector<KeyColumn> keyColumns;
    // Grouping columns come before sort columns, and those without the sort arrow are left out, as
    // in compareRecordRows; both places must change together.
    for (int i = 0; i < columns->GetGroupsOrder()->GetCount(); ++i) {
        CSTKReportColumn* column = columns->GetGroupsOrder()->GetAt(i);
        if (column->GetDrawSortArrowWhenGrouped())
            keyColumns.push_back({column, true, column->IsSortedIncreasing() != 0});
    }
    for (int i = 0; i < columns->GetSortOrder()->GetCount(); ++i) {
        CSTKReportColumn* column = columns->GetSortOrder()->GetAt(i);
        keyColumns.push_back({column, false, column->IsSortedIncreasing() != 0});
    }
    // The table is laid out row by row: the key of row r in key column k is at r * width + k. With
    // no key columns the record index alone decides.
    const std::size_t width = keyColumns.size();
    const std::size_t count = m_arrRows.size();
    std::vector<const char*> keys(count * width);
    std::vector<const CSTKReportRecords*> collections(count);
    for (std::size_t r = 0; r < count; ++r) {
        CSTKReportRecord* record = m_arrRows[r]->GetRecord();
        // The key columns came from the first row's control, so each row must belong to that
        // control and have a record.
        if (!record || m_arrRows[r]->GetControl() != control)
            return false;
        collections[r] = record->GetRecords();
        if (!collections[r])
            return false;
        for (std::size_t k = 0; k < width; ++k) {
            CSTKReportRecordItem* item = record->GetItem(keyColumns[k].column);
            // kMissing is recognised by its address, not its text, so an item whose own text is
            // empty still takes part in the comparison.
            const char* key = !item                 ? kMissing
                              : keyColumns[k].group ? item->GetPlainGroupKey()
                                                    : item->GetPlainCaption();
            if (!key)
                return false;
            // Only the pointer is kept; the items must not change their texts until the sort is
            // done.
            keys[r * width + k] = key;
        }
    }
    // Collections that compare by strcmp let the texts' prefixes decide
    // most comparisons without reaching the texts.
    bool byPrefix = true;
    // The class must match exactly, since a derived collection may compare in its own way. One
    // collection that fails the test turns the prefixes off for all rows.
    for (const CSTKReportRecords* records : collections)
        if (!records || records->GetRuntimeClass() != RUNTIME_CLASS(CSTKReportRecords) || !records->IsCaseSensitive()) {
            byPrefix = false;
            break;
        }
    std::vector<std::uint64_t> prefixes(byPrefix ? keys.size() : 0);
    for (std::size_t i = 0; i < prefixes.size(); ++i)
        prefixes[i] = prefixOf(keys[i]);
    // The same order as CompareRows gives for these items.
    std::vector<std::uint32_t> order(count);
    for (std::size_t r = 0; r < count; ++r)
        order[r] = static_cast<std::uint32_t>(r);
    // Row numbers are sorted rather than rows because keys, prefixes and collections are indexed
    // by the original position.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t k = 0; k < width; ++k) {
            const char* ka = keys[a * width + k];
            const char* kb = keys[b * width + k];
            if (ka == kMissing || kb == kMissing)
                continue;
            const int c = byPrefix ? comparePrefixed(prefixes[a * width + k], ka, prefixes[b * width + k], kb)
                                   : collections[a]->Compare(ka, kb);
            // For a decreasing column the test is turned round, not the result negated, so equal
            // keys are never reported as less.
            if (c != 0)
                return keyColumns[k].increasing ? c < 0 : c > 0;
        }
        // Equal keys fall back to the record index in increasing order, whatever the direction of
        // the columns.
        return m_arrRows[a]->GetRecord()->GetIndex() < m_arrRows[b]->GetRecord()->GetIndex();
    });
    // order[r] names the old position that moves to r: {2, 0, 1} puts the third row first. No
    // reference changes hands, as only pointers move.
    std::vector<CSTKReportRow*> sorted(count);
    for (std::size_t r = 0; r < count; ++r)
        sorted[r] = m_arrRows[order[r]];
    m_arrRows.swap(sorted);
    return true;
}

// The call to sortByPlainKeys inside the test does the sorting itself; true means the work is
// done. Only this level is sorted, not the children of its rows.
void CSTKReportRows::Sort() {
    // Rows whose key items are all plain texts sort on their texts gathered
    // once; any other item compares through the items themselves.
    if (m_arrRows.size() < 2 || sortByPlainKeys())
        return;
    // A merge sort: items of a column may compare inconsistently (kinds
    // mixed by loaded data), which must give some order, never a crash.
    std::stable_sort(m_arrRows.begin(), m_arrRows.end(),
                     [](const CSTKReportRow* a, const CSTKReportRow* b) { return CompareRows(a, b) < 0; });
}

void CSTKReportRows::ReserveSize(int size) {
    if (m_arrRows.empty() && size > 0)
        m_arrRows.reserve(static_cast<std::size_t>(size));
}

void CSTKReportRows::SetSize(int size) {
    size = std::max(size, 0);
    // The tail is released from the last row down: from 5 rows to 3, slot 4 goes and then slot 3.
    // When growing, the loop does not run and the new slots are null until SetAt fills them.
    for (std::size_t i = m_arrRows.size(); i-- > static_cast<std::size_t>(size);)
        if (m_arrRows[i])
            m_arrRows[i]->InternalRelease();
    m_arrRows.resize(static_cast<std::size_t>(size), nullptr);
}

void CSTKReportRows::SetAt(int index, CSTKReportRow* row) {
    // A refused row is not released, so its reference stays with the caller.
    if (!row || index < 0 || index >= static_cast<int>(m_arrRows.size()))
        return;
    CSTKReportRow*& slot = m_arrRows[static_cast<std::size_t>(index)];
    if (slot)
        slot->InternalRelease();
    row->m_nChildIndex = index;
    row->m_pParentRows = this;
    slot = row;
}

namespace {

// The standard comparison and the one for insertion differ in three places
// (see CompareRowsForInsert).
int compareRecordRows(const CSTKReportRow* row1, const CSTKReportRow* row2, bool forInsert) {
    CSTKReportRecord* r1 = row1->GetRecord();
    CSTKReportRecord* r2 = row2->GetRecord();
    // Without this, a row compared with itself would reach the index test at the end and be placed
    // before itself.
    if (r1 == r2 && r1)
        return 0;
    if (!r1 && !r2) {
        // Two group rows: by their first children.
        auto* g1 = const_cast<CSTKReportRow*>(row1);
        auto* g2 = const_cast<CSTKReportRow*>(row2);
        // Nested groups recurse through their first children until records are reached. This step
        // uses the standard comparison even when called for insertion.
        if (g1->HasChildren() && g2->HasChildren())
            return CSTKReportRows::CompareRows(g1->GetChildRows()->GetAt(0), g2->GetChildRows()->GetAt(0));
        return 0;
    }
    // A group row and a record row have no common key and count as equal.
    if (!r1 || !r2)
        return 0;
    CSTKReportControl* control = row1->GetControl() ? row1->GetControl() : row2->GetControl();
    CSTKReportColumns* columns = control ? control->GetColumns() : nullptr;
    if (columns) {
        CSTKReportColumnOrder* groups = columns->GetGroupsOrder();
        for (int i = 0; i < groups->GetCount(); ++i) {
            CSTKReportColumn* column = groups->GetAt(i);
            if (!column->GetDrawSortArrowWhenGrouped())
                continue;
            CSTKReportRecordItem* item1 = r1->GetItem(column);
            CSTKReportRecordItem* item2 = r2->GetItem(column);
            // A record without an item in this column leaves the decision to the next column.
            if (!item1 || !item2)
                continue;
            const int b = item1->CompareGroupCaption(column, item2);
            // With b = 3, a decreasing first group column gives -3, but for insertion a later
            // group column gives -1 whatever its direction.
            if (b != 0)
                return forInsert && i > 0 ? -1 : column->IsSortedIncreasing() ? b : -b;
        }
        CSTKReportColumnOrder* sort = columns->GetSortOrder();
        for (int i = 0; i < sort->GetCount(); ++i) {
            CSTKReportColumn* column = sort->GetAt(i);
            CSTKReportRecordItem* item1 = r1->GetItem(column);
            CSTKReportRecordItem* item2 = r2->GetItem(column);
            if (!item1 || !item2)
                continue;
            const int b = item1->Compare(column, item2);
            if (b != 0)
                return column->IsSortedIncreasing() ? b : -b;
        }
    }
    // Equality has to show here: FindInsertionPos stops at a result of 0 or less and so places a
    // new row before its equals.
    if (forInsert)
        return 0;
    return r1->GetIndex() > r2->GetIndex() ? 1 : -1;
}

}  // namespace

int CSTKReportRows::CompareRows(const CSTKReportRow* row1, const CSTKReportRow* row2) {
    return compareRecordRows(row1, row2, false);
}

int CSTKReportRows::CompareRowsForInsert(const CSTKReportRow* row1, const CSTKReportRow* row2) {
    return compareRecordRows(row1, row2, true);
}

CSTKReportRow* CSTKReportRows::FindInsertionPos(CSTKReportRow* newRow, BOOL& insertAfter) {
    insertAfter = win::FALSE;
    CSTKReportRecord* record = newRow ? newRow->GetRecord() : nullptr;
    // Walks the level in order and stops at the first row the new one must precede. Group rows are
    // judged by caption, other rows by CompareRowsForInsert.
    for (CSTKReportRow* row : m_arrRows) {
        if (!row->IsGroupRow()) {
            if (CompareRowsForInsert(newRow, row) <= 0)
                return row;
            continue;
        }
        CSTKReportControl* control = row->GetControl();
        CSTKReportColumns* columns = control ? control->GetColumns() : nullptr;
        // The level of the group row selects the grouping column whose caption it shows.
        CSTKReportColumn* column = columns ? columns->GetGroupsOrder()->GetAt(row->GetGroupLevel()) : nullptr;
        if (!record || !column)
            continue;
        CSTKReportRecordItem* item = record->GetItem(column);
        // A record without an item in the column is looked up under the empty caption.
        const win::CString caption = item ? item->GetGroupCaption(column) : win::CString();
        const win::CString& groupCaption = static_cast<CSTKReportGroupRow*>(row)->GetCaption();
        const bool caseSensitive = record->GetRecords() && record->GetRecords()->IsCaseSensitive();
        const int c = caseSensitive ? caption.Compare(groupCaption) : caption.CompareNoCase(groupCaption);
        const bool before = column->IsSortedIncreasing() ? c <= 0 : c >= 0;
        if (!before || !row->HasChildren())
            continue;
        // The captions differ and this group sorts later, so the new row belongs before the whole
        // group.
        if (c != 0)
            return row;
        // The captions match, so the place is sought among the group's children, which may be
        // groups of the next level.
        if (CSTKReportRow* found = row->GetChildRows()->FindInsertionPos(newRow, insertAfter))
            return found;
        // The new row sorts after all children. With children 1 and 3, a new 2 answers row 3,
        // while a new 4 answers row 3 with insertAfter set; null would mean the end of the outer
        // list instead.
        insertAfter = win::TRUE;
        return row->GetChildRows()->GetAt(row->GetChildRows()->GetCount() - 1);
    }
    return nullptr;
}

}  // namespace VNT
