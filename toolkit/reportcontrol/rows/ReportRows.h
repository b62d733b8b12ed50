// A collection of rows: the control's tree rows, a row's children, the
// visible rows or the header and footer record rows. The collection holds
// one reference to each row. In virtual mode one row answers every index up
// to the virtual count.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <vector>

namespace VNT {

class CSTKReportRecord;
class CSTKReportRow;

// The comparison of two rows for sorting: pointers to two row pointers,
// negative when the first goes first.
using STKReportRowsCompareFunc = int (*)(const void* row1, const void* row2);

class CSTKReportRows : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    CSTKReportRows() = default;
    ~CSTKReportRows() override;

    // Releases the rows from the last to the first; with resetRows each row
    // first loses its index and visible flag. The virtual row goes too.
    virtual void Clear(win::BOOL resetRows = win::TRUE);
    virtual CSTKReportRow* GetAt(int index) const;
    // Appends (taking over the caller's reference); answers the position.
    virtual int Add(CSTKReportRow* row);
    // Raises std::out_of_range for an index outside the rows.
    virtual void RemoveAt(int index);
    virtual int Remove(CSTKReportRow* row);
    // Inserts without touching any row field (one more reference is the caller's).
    virtual void InsertAt(int index, CSTKReportRow* row);
    virtual CSTKReportRow* GetNext(CSTKReportRow* row, win::BOOL skipGroups) const;
    virtual CSTKReportRow* GetPrev(CSTKReportRow* row, win::BOOL skipGroups) const;
    virtual void SetVirtualMode(CSTKReportRow* row, int count);
    virtual CSTKReportRow* Find(const CSTKReportRecord* record) const;
    virtual CSTKReportRow* FindInTree(const CSTKReportRecord* record) const;
    // The row to insert a new row before, in sorted and grouped rows; null
    // for the end. insertAfter set: insert after the answer instead.
    virtual CSTKReportRow* FindInsertionPos(CSTKReportRow* row, win::BOOL& insertAfter);
    virtual void RefreshChildIndices(win::BOOL recursive = win::TRUE);
    virtual void SortEx(STKReportRowsCompareFunc compare);
    virtual void Sort();
    virtual void ReserveSize(int size);
    virtual void SetSize(int size);
    virtual void SetAt(int index, CSTKReportRow* row);

    int GetCount() const;
    win::BOOL IsVirtualMode() const { return m_pVirtualRow != nullptr; }

    // The standard comparison: group order columns by group caption, then
    // sort order columns, each reversed for a decreasing column; records
    // that compare equal keep the order of their indexes.
    static int CompareRows(const CSTKReportRow* row1, const CSTKReportRow* row2);
    // The same for placing one new row: a later group column that differs
    // answers -1, and rows that compare equal answer 0.
    static int CompareRowsForInsert(const CSTKReportRow* row1, const CSTKReportRow* row2);

private:
    // Sorts by the plain texts of the key items; false (nothing done) when
    // some row has a key item that is not plain text.
    bool sortByPlainKeys();

    std::vector<CSTKReportRow*> m_arrRows;
    CSTKReportRow* m_pVirtualRow = nullptr;
    int m_nVirtualRowsCount = 0;
};

}  // namespace VNT
