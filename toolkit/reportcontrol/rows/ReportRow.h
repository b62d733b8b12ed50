// A row of the report: a record row shows one record, a group row heads the
// rows of one group caption. Rows form the control's tree (each row keeps
// its child rows) and are listed flat in the visible rows, where a row's
// index is its position. The rows are remade by every Populate.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

namespace VNT {

class CSTKReportControl;
class CSTKReportRecord;
class CSTKReportRows;

// CYCLE-SKELETON: drawing, hit testing and cell tips of rows come with the report window
class CSTKReportRow : public CSTKHeapObjectT<win::CCmdTarget> {
public:
    CSTKReportRow() = default;
    ~CSTKReportRow() override;

    // Binds the row to the control and the record (one more reference to
    // the record) and takes the record's expanded flag.
    void InitRow(CSTKReportControl* control, CSTKReportRecord* record);
    virtual win::BOOL IsGroupRow() const { return win::FALSE; }

    CSTKReportRecord* GetRecord() const { return m_pRecord; }
    CSTKReportControl* GetControl() const { return m_pControl; }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    int GetChildIndex() const { return m_nChildIndex; }
    CSTKReportRow* GetParentRow() const { return m_pParentRow; }
    void SetParentRow(CSTKReportRow* parent) { m_pParentRow = parent; }
    CSTKReportRows* GetParentRows() const { return m_pParentRows; }
    win::BOOL HasChildren() const;
    // The child rows, made on first use.
    CSTKReportRows* GetChildRows();
    // Appends the child (taking over the caller's reference).
    void AddChild(CSTKReportRow* row);
    CSTKReportRow* GetNextSiblingRow() const;
    // The row given is the parent or an ancestor of this row.
    win::BOOL IsChildOf(const CSTKReportRow* row) const;

    win::BOOL IsExpanded() const { return m_bExpanded; }
    // Expands or collapses through the control and writes the flag back to
    // the record.
    void SetExpanded(win::BOOL expanded);
    void SetExpandedFlag(win::BOOL expanded) { m_bExpanded = expanded; }
    win::BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(win::BOOL visible) { m_bVisible = visible; }
    int GetTreeDepth() const { return m_nRowLevel; }
    void SetTreeDepth(int depth) { m_nRowLevel = depth; }
    int GetGroupLevel() const { return m_nGroupLevel; }
    void SetGroupLevel(int level) { m_nGroupLevel = level; }
    // 0 body, 1 header records, 2 footer records.
    int GetSection() const { return m_nRowType; }
    void SetSection(int section) { m_nRowType = section; }

private:
    friend class CSTKReportRows;

    CSTKReportControl* m_pControl = nullptr;
    CSTKReportRecord* m_pRecord = nullptr;
    CSTKReportRow* m_pParentRow = nullptr;
    CSTKReportRows* m_pParentRows = nullptr;
    CSTKReportRows* m_pChilds = nullptr;
    int m_nIndex = -1;
    int m_nChildIndex = -1;
    int m_nRowLevel = 0;
    int m_nGroupLevel = 0;
    int m_nRowType = 0;
    win::BOOL m_bExpanded = win::FALSE;
    win::BOOL m_bVisible = win::FALSE;
};

class CSTKReportGroupRow : public CSTKReportRow {
public:
    CSTKReportGroupRow() { SetExpandedFlag(win::TRUE); }

    win::BOOL IsGroupRow() const override { return win::TRUE; }
    const win::CString& GetCaption() const { return m_strGroupText; }
    void SetCaption(const win::CString& caption) { m_strGroupText = caption; }

private:
    win::CString m_strGroupText;
};

}  // namespace VNT
