/*
 * Holds the items, the preview item and the child collection of one line of report data, and
 * stores and loads them. The record owns one reference to each of these: AddItem and
 * SetPreviewItem take theirs from the caller, and RemoveAll and the destructor give them back.
 * Both calls also set the item's pointer to its record, through which the item later reaches the
 * record's editable flag and its collection. DoPropExchange runs one sequence for both directions
 * and reaches descendants through the child collection.
 */
#include "toolkit/reportcontrol/records/ReportRecord.h"

#include "platform/mfc/archive/CArchiveException.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/records/StoredClass.h"

namespace VNT {

using win::CCmdTarget;

using win::BOOL;
using win::FALSE;
using win::TRUE;

IMPLEMENT_DYNCREATE(CSTKReportRecord, CCmdTarget)

CSTKReportRecord::CSTKReportRecord() : m_bVisible(1), m_bLocked(0), m_bExpanded(0), m_bEditable(1) {}

CSTKReportRecord::~CSTKReportRecord() {
    RemoveAll();
    if (m_pChildren)
        m_pChildren->InternalRelease();
}

void CSTKReportRecord::GetItemMetrics(STK_REPORTRECORDITEM_ARGS*, STK_REPORTRECORDITEM_METRICS*) {}

CSTKReportRecordItem* CSTKReportRecord::AddItem(CSTKReportRecordItem* item) {
    if (!item)
        return nullptr;
    // The array holds one reference for each entry, so an item added twice needs two references.
    m_arrItems.push_back(item);
    item->m_pRecord = this;
    return item;
}

CSTKReportRecordItem* CSTKReportRecord::GetItem(CSTKReportColumn* column) const {
    return column ? GetItem(column->GetItemIndex()) : nullptr;
}

CSTKReportRecordItem* CSTKReportRecord::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_arrItems[static_cast<std::size_t>(index)];
}

void CSTKReportRecord::RemoveAll() {
    for (std::size_t i = m_arrItems.size(); i-- > 0;)
        m_arrItems[i]->InternalRelease();
    m_arrItems.clear();
    SetPreviewItem(nullptr);
}

void CSTKReportRecord::SetPreviewItem(CSTKReportRecordItemPreview* item) {
    // The old preview is released before the new one is stored, so passing the current preview
    // again needs a second reference from the caller.
    if (m_pPreviewItem)
        m_pPreviewItem->InternalRelease();
    m_pPreviewItem = item;
    if (item)
        item->m_pRecord = this;
}

BOOL CSTKReportRecord::HasChildren() const { return m_pChildren && m_pChildren->GetCount() > 0; }

// After this call a collection can exist and be empty, which is why HasChildren tests the count as
// well as the pointer.
CSTKReportRecords* CSTKReportRecord::GetChildRecords() {
    if (!m_pChildren)
        m_pChildren = new CSTKReportRecords(this);
    return m_pChildren;
}

void CSTKReportRecord::TreeAddRef() {
    InternalAddRef();
    if (m_pChildren)
        for (int i = 0; i < m_pChildren->GetCount(); ++i)
            m_pChildren->GetAt(i)->TreeAddRef();
}

// Children go first, because giving up the record's last reference destroys it and releases its
// child collection. A child added since TreeAddRef would lose a reference it was not given.
void CSTKReportRecord::TreeRelease() {
    if (m_pChildren)
        for (int i = 0; i < m_pChildren->GetCount(); ++i)
            m_pChildren->GetAt(i)->TreeRelease();
    InternalRelease();
}

void CSTKReportRecord::DoPropExchange(CSTKPropExchange* px) {
    BOOL locked = m_bLocked, editable = m_bEditable, preview = m_pPreviewItem != nullptr;
    PX_BoolNoDefault(px, "Locked", locked);
    PX_BoolNoDefault(px, "Editable", editable);
    PX_BoolNoDefault(px, "Preview", preview);
    if (px->IsLoading()) {
        SetLocked(locked);
        SetEditable(editable);
    }
    {
        std::unique_ptr<CSTKPropExchangeEnumerator> items(px->GetEnumerator("Item"));
        if (px->IsLoading()) {
            // Drops the old preview item too, so a stored record without one leaves none behind.
            RemoveAll();
            std::uintptr_t position = items->GetPosition();
            while (position) {
                CSTKPropExchangeSection section(items->GetNext(position));
                auto* item = STKCreateStoredObject<CSTKReportRecordItem>(section.get());
                // Added before it reads its fields, so the record already owns the item if damaged
                // data makes the exchange throw.
                AddItem(item);
                item->DoPropExchange(section.get());
            }
        } else {
            std::uintptr_t position = items->GetPosition(static_cast<win::DWORD>(m_arrItems.size()));
            for (CSTKReportRecordItem* item : m_arrItems) {
                if (!position)
                    break;
                CSTKPropExchangeSection section(items->GetNext(position));
                STKStoreObjectClass(section.get(), item);
                item->DoPropExchange(section.get());
            }
        }
    }
    if (preview) {
        CSTKPropExchangeSection section(px->GetSection("PreviewItem"));
        if (px->IsLoading()) {
            auto* item = STKCreateStoredObject<CSTKReportRecordItemPreview>(section.get());
            SetPreviewItem(item);
            item->DoPropExchange(section.get());
        } else {
            STKStoreObjectClass(section.get(), m_pPreviewItem);
            m_pPreviewItem->DoPropExchange(section.get());
        }
    }
    // Up to schema 21 no children are exchanged, and a loading record keeps those it has. From 22
    // on, loading a record stored without children empties an existing collection.
    if (px->GetSchema() > 21) {
        BOOL hasChildren = HasChildren();
        PX_Bool(px, "HasChildren", hasChildren, FALSE);
        if (hasChildren) {
            CSTKPropExchangeSection section(px->GetSection("Children"));
            GetChildRecords()->ExchangeRecords(section.get());
        } else if (m_pChildren && px->IsLoading()) {
            m_pChildren->RemoveAll();
        }
    }
}

}  // namespace VNT
