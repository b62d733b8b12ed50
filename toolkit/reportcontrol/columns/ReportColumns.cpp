/*
 * Keeps a report's columns in display order, together with two lists that name some of the same
 * columns as the group order and the sort order. The collection owns one reference to each column;
 * the order lists and the tree column are plain pointers, so they are emptied whenever the columns
 * are released. Loading creates no columns: it finds existing ones by internal name or item index,
 * applies the stored settings and moves them into the stored order, so the columns must be added
 * first. The group and sort orders are exchanged last.
 */
#include "toolkit/reportcontrol/columns/ReportColumns.h"

#include "platform/mfc/archive/CArchiveException.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/control/ReportControl.h"

#include <algorithm>
#include <memory>

namespace VNT {

using win::BOOL;
using win::CString;
using win::TRUE;

CSTKReportColumn* CSTKReportColumnOrder::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_arrColumns[static_cast<std::size_t>(index)] : nullptr;
}

int CSTKReportColumnOrder::IndexOf(const CSTKReportColumn* column) const {
    const auto found = std::find(m_arrColumns.begin(), m_arrColumns.end(), column);
    return found == m_arrColumns.end() ? -1 : static_cast<int>(found - m_arrColumns.begin());
}

// Does not look for duplicates; a caller that needs a column listed once checks with IndexOf
// first.
int CSTKReportColumnOrder::Add(CSTKReportColumn* column) {
    m_arrColumns.push_back(column);
    return GetCount() - 1;
}

void CSTKReportColumnOrder::Remove(CSTKReportColumn* column) {
    const int at = IndexOf(column);
    if (at != -1)
        m_arrColumns.erase(m_arrColumns.begin() + at);
}

// Inserts a column, or moves it if it is already listed. The index counts positions before the
// move, so the column lands in front of the one now at that index: in A B C, moving A to 2 gives B
// A C and returns 1. An index past the end appends, a negative one is refused with -1.
int CSTKReportColumnOrder::InsertAt(int index, CSTKReportColumn* column) {
    if (index < 0)
        return -1;
    index = std::min(index, GetCount());
    const int current = IndexOf(column);
    if (current != -1) {
        if (current == index)
            return index;
        // Taking the column out shifts those behind it down by one; without this step, moving the
        // first column to the end would insert past the end.
        if (current < index)
            --index;
        if (current == index)
            return index;
        m_arrColumns.erase(m_arrColumns.begin() + current);
    }
    m_arrColumns.insert(m_arrColumns.begin() + index, column);
    return index;
}

void CSTKReportColumnOrder::DoPropExchange(CSTKPropExchange* px) {
    if (!px->IsLoading()) {
        int count = GetCount();
        PX_Int(px, "Count", count, 0);
        for (int i = 0; i < count; ++i) {
            CString key, nameKey;
            key.Format("Column%i", i);
            nameKey.Format("InternalName%i", i);
            int itemIndex = GetAt(i)->GetItemIndex();
            CString name = GetAt(i)->GetInternalName();
            PX_Int(px, key, itemIndex, 0);
            PX_String(px, nameKey, name, "");
        }
        return;
    }
    Clear();
    int count = 0;
    PX_Int(px, "Count", count, 0);
    // An order names each column at most once.
    count = std::min(count, m_pColumns->GetCount());
    for (int i = 0; i < count; ++i) {
        CString key, nameKey;
        key.Format("Column%i", i);
        nameKey.Format("InternalName%i", i);
        int itemIndex = 0;
        PX_Int(px, key, itemIndex, 0);
        CSTKReportColumn* column = nullptr;
        // The name is tried first. A nameless entry, or one whose name matches no column, falls
        // back to the item index.
        if (px->GetSchema() > 23) {
            CString name;
            PX_String(px, nameKey, name, "");
            if (!name.IsEmpty())
                column = m_pColumns->Find(name);
        }
        if (!column)
            column = m_pColumns->Find(itemIndex);
        // Entries that match no column or repeat one are dropped, so the loaded order can be
        // shorter than the stored count.
        if (column && IndexOf(column) == -1)
            Add(column);
    }
}

CSTKReportColumns::CSTKReportColumns(CSTKReportControl* control)
    : m_pGroupsOrder(new CSTKReportColumnOrder(this)),
      m_pSortOrder(new CSTKReportColumnOrder(this)),
      m_pControl(control) {}

CSTKReportColumns::~CSTKReportColumns() {
    // Clear also empties the two order lists, so it has to run before they are released.
    Clear();
    m_pGroupsOrder->InternalRelease();
    m_pSortOrder->InternalRelease();
}

CSTKReportColumn* CSTKReportColumns::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_arrColumns[static_cast<std::size_t>(index)] : nullptr;
}

int CSTKReportColumns::IndexOf(const CSTKReportColumn* column) const {
    for (int i = GetCount(); i-- > 0;)
        if (m_arrColumns[static_cast<std::size_t>(i)] == column)
            return i;
    return -1;
}

int CSTKReportColumns::GetVisibleColumnsCount() const {
    return static_cast<int>(std::count_if(m_arrColumns.begin(), m_arrColumns.end(),
                                          [](const CSTKReportColumn* c) { return c->IsVisible(); }));
}

CSTKReportColumn* CSTKReportColumns::GetVisibleAt(int n) const {
    for (CSTKReportColumn* column : m_arrColumns)
        if (column->IsVisible() && n-- == 0)
            return column;
    return nullptr;
}

CSTKReportColumn* CSTKReportColumns::GetFirstVisibleColumn() const { return GetVisibleAt(0); }

CSTKReportColumn* CSTKReportColumns::Find(int itemIndex) const {
    for (CSTKReportColumn* column : m_arrColumns)
        if (column->GetItemIndex() == itemIndex)
            return column;
    return nullptr;
}

// The comparison is case-sensitive and the first match wins. An empty name would match the first
// unnamed column, so the loading code here tests for that before calling.
CSTKReportColumn* CSTKReportColumns::Find(const char* internalName) const {
    for (CSTKReportColumn* column : m_arrColumns)
        if (column->GetInternalName().Compare(internalName) == 0)
            return column;
    return nullptr;
}

// Takes over the caller's reference: none is added here, yet Clear releases one.
void CSTKReportColumns::Add(CSTKReportColumn* column) {
    if (!column)
        return;
    column->m_pColumns = this;
    m_arrColumns.push_back(column);
    if (m_pControl)
        m_pControl->ArrangeLayout();
}

// The new position is counted before the column is taken out: in A B C D, moving 0 to 3 gives B C
// A D and returns 2. Neither a new layout nor a change to the group and sort orders follows from
// the move.
int CSTKReportColumns::MoveColumn(int newPosition, int oldPosition) {
    if (newPosition < 0 || oldPosition < 0)
        return -1;
    if (oldPosition >= GetCount())
        return newPosition;
    if (newPosition == oldPosition)
        return newPosition;
    CSTKReportColumn* column = m_arrColumns[static_cast<std::size_t>(oldPosition)];
    m_arrColumns.erase(m_arrColumns.begin() + oldPosition);
    if (oldPosition < newPosition)
        --newPosition;
    newPosition = std::min(newPosition, GetCount());
    m_arrColumns.insert(m_arrColumns.begin() + newPosition, column);
    return newPosition;
}

void CSTKReportColumns::GetVisibleColumns(CSTKReportColumns& to) const {
    for (CSTKReportColumn* column : m_arrColumns)
        if (column->IsVisible()) {
            // The target collection releases its columns when cleared or destroyed, so it needs
            // its own reference. Add is avoided because it would make the target the column's
            // owner and cut it off from its control.
            column->InternalAddRef();
            to.m_arrColumns.push_back(column);
        }
}

void CSTKReportColumns::Clear() {
    for (std::size_t i = m_arrColumns.size(); i-- > 0;)
        m_arrColumns[i]->InternalRelease();
    m_arrColumns.clear();
    m_pGroupsOrder->Clear();
    m_pSortOrder->Clear();
    m_pTreeColumn = nullptr;
}

CSTKReportHeader* CSTKReportColumns::GetHeader() const { return m_pControl ? m_pControl->GetReportHeader() : nullptr; }

// Saving writes one section per column in display order, so the order of the sections is itself
// the stored column order.
void CSTKReportColumns::DoPropExchange(CSTKPropExchange* px) {
    std::unique_ptr<CSTKPropExchangeEnumerator> sections(px->GetEnumerator("Column"));
    if (!px->IsLoading()) {
        std::uintptr_t position = sections->GetPosition(static_cast<win::DWORD>(GetCount()));
        for (CSTKReportColumn* column : m_arrColumns) {
            if (!position)
                break;
            CSTKPropExchangeSection section(sections->GetNext(position));
            int itemIndex = column->GetItemIndex();
            CString name = column->GetInternalName();
            PX_IntNoDefault(section.get(), "ItemIndex", itemIndex);
            PX_StringNoDefault(section.get(), "InternalName", name);
            column->DoPropExchange(section.get());
        }
    } else {
        // Takes the settings of columns that no longer exist, so their values are still read in
        // sequence without touching a real column.
        CSTKReportColumn scratch(0, "", 0);
        int placed = 0;
        std::uintptr_t position = sections->GetPosition();
        while (position) {
            CSTKPropExchangeSection section(sections->GetNext(position));
            int itemIndex = -1;
            PX_Int(section.get(), "ItemIndex", itemIndex, -1);
            CString name;
            if (px->GetSchema() > 23)
                PX_String(section.get(), "InternalName", name, "");
            CSTKReportColumn* column = nullptr;
            // Without a name the item index must match, and a miss ends the load with an
            // exception; a named column that is not found is merely skipped.
            if (px->GetSchema() <= 23 || name.IsEmpty()) {
                column = Find(itemIndex);
                if (!column)
                    win::AfxThrowArchiveException(win::CArchiveException::badIndex);
            } else {
                column = Find(name);
                if (!column) {
                    scratch.DoPropExchange(section.get());
                    continue;
                }
            }
            column->DoPropExchange(section.get());
            // Found columns gather at the front and those not in the store end up behind them:
            // with A B C present and C, B stored, the steps give C A B and then C B A.
            MoveColumn(placed, IndexOf(column));
            ++placed;
        }
    }
    {
        // The block ends the groups section before the SortOrder section is opened.
        CSTKPropExchangeSection groups(px->GetSection("GroupsOrder"));
        m_pGroupsOrder->DoPropExchange(groups.get());
    }
    CSTKPropExchangeSection sort(px->GetSection("SortOrder"));
    m_pSortOrder->DoPropExchange(sort.get());
}

}  // namespace VNT
