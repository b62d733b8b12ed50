#include "toolkit/reportcontrol/rows/ReportRow.h"

#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

namespace VNT {

using win::BOOL;

CSTKReportRow::~CSTKReportRow() {
    if (m_pChilds)
        m_pChilds->InternalRelease();
    if (m_pRecord)
        m_pRecord->InternalRelease();
}

void CSTKReportRow::InitRow(CSTKReportControl* control, CSTKReportRecord* record) {
    m_pControl = control;
    if (record) {
        record->InternalAddRef();
        if (m_pRecord)
            m_pRecord->InternalRelease();
        m_pRecord = record;
        m_bExpanded = record->IsExpanded();
    }
}

BOOL CSTKReportRow::HasChildren() const { return m_pChilds && m_pChilds->GetCount() > 0; }

CSTKReportRows* CSTKReportRow::GetChildRows() {
    if (!m_pChilds)
        m_pChilds = new CSTKReportRows;
    return m_pChilds;
}

void CSTKReportRow::AddChild(CSTKReportRow* row) {
    GetChildRows()->Add(row);
    row->m_pParentRow = this;
}

CSTKReportRow* CSTKReportRow::GetNextSiblingRow() const {
    return m_pParentRows ? m_pParentRows->GetAt(m_nChildIndex + 1) : nullptr;
}

BOOL CSTKReportRow::IsChildOf(const CSTKReportRow* row) const {
    for (const CSTKReportRow* parent = m_pParentRow; parent; parent = parent->m_pParentRow)
        if (parent == row)
            return win::TRUE;
    return win::FALSE;
}

void CSTKReportRow::SetExpanded(BOOL expanded) {
    expanded = expanded ? win::TRUE : win::FALSE;
    if (expanded == m_bExpanded)
        return;
    // A shown row adds or drops its descendants in the visible rows.
    if (m_pControl && m_bVisible && m_nIndex != -1) {
        if (expanded) {
            m_bExpanded = expanded;
            m_pControl->ExpandRow(this);
        } else {
            m_pControl->CollapseRow(this);
            m_bExpanded = expanded;
        }
        m_pControl->RenumberRows(win::TRUE, win::FALSE);
        m_pControl->NotifyItem(this, nullptr, nullptr, kSTKReportNotifyRowExpanded, nullptr, -1);
    } else {
        m_bExpanded = expanded;
    }
    if (m_pRecord)
        m_pRecord->SetExpanded(expanded);
}

}  // namespace VNT
