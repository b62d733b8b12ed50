// A record: one line of report data made of items, one for each column that
// shows data (a column names its item by index), with an optional preview
// item and a collection of child records shown as a tree below it.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

#include <memory>
#include <vector>

namespace VNT {

class CSTKPropExchange;
class CSTKReportColumn;
class CSTKReportRecordItem;
class CSTKReportRecordItemPreview;
class CSTKReportRecords;
struct STK_REPORTRECORDITEM_ARGS;
class STK_REPORTRECORDITEM_METRICS;

// An allocator that takes its blocks from the report data allocator, so
// that the item arrays count with the records.
template <class T>
struct CSTKReportDataBlocks {
    using value_type = T;
    CSTKReportDataBlocks() = default;
    template <class U>
    CSTKReportDataBlocks(const CSTKReportDataBlocks<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(CSTKReportDataAllocator::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { CSTKReportDataAllocator::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CSTKReportDataBlocks<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const CSTKReportDataBlocks<U>&) const {
        return false;
    }
};

class CSTKReportRecord : public CSTKHeapObjectT<win::CCmdTarget> {
    DECLARE_DYNCREATE(CSTKReportRecord)
public:
    CSTKReportRecord();
    ~CSTKReportRecord() override;

    virtual void GetItemMetrics(STK_REPORTRECORDITEM_ARGS* args, STK_REPORTRECORDITEM_METRICS* metrics);
    // TRUE keeps the record out of the rows whatever the filter text.
    virtual win::BOOL IsFiltered() { return win::FALSE; }
    virtual void DoPropExchange(CSTKPropExchange* px);

    // Appends the item and takes over the caller's reference.
    CSTKReportRecordItem* AddItem(CSTKReportRecordItem* item);
    // The item at the column's item index; null outside the items.
    CSTKReportRecordItem* GetItem(CSTKReportColumn* column) const;
    CSTKReportRecordItem* GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
    void ReserveItems(int count) { m_arrItems.reserve(count > 0 ? static_cast<std::size_t>(count) : 0); }
    // Releases the items and the preview item.
    void RemoveAll();

    CSTKReportRecordItemPreview* GetItemPreview() const { return m_pPreviewItem; }
    // Takes over the caller's reference; null removes the preview.
    void SetPreviewItem(CSTKReportRecordItemPreview* item);

    win::BOOL HasChildren() const;
    // The children, made on first request.
    CSTKReportRecords* GetChildRecords();
    // The same, as the studio's views name it.
    CSTKReportRecords* ChildRecords() { return GetChildRecords(); }
    // One more reference to the record and every descendant, and back.
    void TreeAddRef();
    void TreeRelease();

    win::BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(win::BOOL visible) { m_bVisible = visible ? 1 : 0; }
    win::BOOL IsLocked() const { return m_bLocked; }
    void SetLocked(win::BOOL locked) { m_bLocked = locked ? 1 : 0; }
    win::BOOL IsExpanded() const { return m_bExpanded; }
    void SetExpanded(win::BOOL expanded) { m_bExpanded = expanded ? 1 : 0; }
    win::BOOL IsEditable() const { return m_bEditable; }
    void SetEditable(win::BOOL editable) { m_bEditable = editable ? 1 : 0; }
    int GetIndex() const { return m_nIndex; }
    CSTKReportRecords* GetRecords() const { return m_pRecords; }

private:
    friend class CSTKReportRecords;

    unsigned m_bVisible : 1;
    unsigned m_bLocked : 1;
    unsigned m_bExpanded : 1;
    unsigned m_bEditable : 1;
    std::vector<CSTKReportRecordItem*, CSTKReportDataBlocks<CSTKReportRecordItem*>> m_arrItems;
    CSTKReportRecordItemPreview* m_pPreviewItem = nullptr;
    CSTKReportRecords* m_pChildren = nullptr;
    CSTKReportRecords* m_pRecords = nullptr;
    int m_nIndex = -1;
};

}  // namespace VNT
