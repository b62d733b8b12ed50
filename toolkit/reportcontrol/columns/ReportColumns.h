// The columns of a report in header order, with the two column orders the
// rows follow: the group order (outermost group first) and the sort order
// (most significant key first). The orders refer to columns of the
// collection without holding references.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

#include <vector>

namespace VNT {

class CSTKPropExchange;
class CSTKReportColumn;
class CSTKReportColumns;
class CSTKReportControl;
class CSTKReportHeader;

class CSTKReportColumnOrder : public win::CCmdTarget {
public:
    explicit CSTKReportColumnOrder(CSTKReportColumns* columns) : m_pColumns(columns) {}

    virtual void DoPropExchange(CSTKPropExchange* px);

    int GetCount() const { return static_cast<int>(m_arrColumns.size()); }
    CSTKReportColumn* GetAt(int index) const;
    int IndexOf(const CSTKReportColumn* column) const;
    int Add(CSTKReportColumn* column);
    void Remove(CSTKReportColumn* column);
    void Clear() { m_arrColumns.clear(); }
    // Moves (or adds) the column to the position; a position beyond the end
    // means the end. Answers the final position, -1 for a negative one.
    int InsertAt(int index, CSTKReportColumn* column);

private:
    CSTKReportColumns* m_pColumns;
    std::vector<CSTKReportColumn*> m_arrColumns;
};

class CSTKReportColumns : public win::CCmdTarget {
public:
    explicit CSTKReportColumns(CSTKReportControl* control = nullptr);
    ~CSTKReportColumns() override;

    // Saves or loads the column state (widths, visibility, order, group and
    // sort orders). Loading a stored item index that no column has raises
    // the archive exception with the bad-index cause.
    virtual void DoPropExchange(CSTKPropExchange* px);

    int GetCount() const { return static_cast<int>(m_arrColumns.size()); }
    CSTKReportColumn* GetAt(int index) const;
    // Searches from the end; -1 when absent.
    int IndexOf(const CSTKReportColumn* column) const;
    int GetVisibleColumnsCount() const;
    CSTKReportColumn* GetVisibleAt(int n) const;
    CSTKReportColumn* GetFirstVisibleColumn() const;
    CSTKReportColumn* Find(int itemIndex) const;
    CSTKReportColumn* Find(const char* internalName) const;
    // Takes over the caller's reference.
    void Add(CSTKReportColumn* column);
    // Answers the final position; -1 for a negative position.
    int MoveColumn(int newPosition, int oldPosition);
    // Appends every visible column to `to`, one more reference each.
    void GetVisibleColumns(CSTKReportColumns& to) const;
    void Clear();

    CSTKReportColumnOrder* GetGroupsOrder() const { return m_pGroupsOrder; }
    CSTKReportColumnOrder* GetSortOrder() const { return m_pSortOrder; }
    CSTKReportControl* GetControl() const { return m_pControl; }
    CSTKReportHeader* GetHeader() const;
    CSTKReportColumn* GetTreeColumn() const { return m_pTreeColumn; }
    void SetTreeColumn(CSTKReportColumn* column) { m_pTreeColumn = column; }

private:
    CSTKReportColumnOrder* m_pGroupsOrder;
    CSTKReportColumnOrder* m_pSortOrder;
    std::vector<CSTKReportColumn*> m_arrColumns;
    CSTKReportControl* m_pControl;
    CSTKReportColumn* m_pTreeColumn = nullptr;
};

}  // namespace VNT
