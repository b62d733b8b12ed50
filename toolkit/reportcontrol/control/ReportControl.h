// The report control: a multi-column list and tree of records. This is its
// data half: the records, the columns with their sort and group orders, the
// rows that Populate builds from the records (filtered, sorted and grouped),
// the focused row and the selection. The window (creation, painting,
// scrolling, mouse and keyboard) comes with the report window.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <string>
#include <vector>

namespace VNT {

class CSTKReportColumn;
class CSTKReportColumns;
class CSTKReportFieldChooserList;
class CSTKReportHeader;
class CSTKReportPaintManager;
class CSTKReportRecord;
class CSTKReportRecords;
class CSTKReportRow;
class CSTKReportSelectedRows;

// The notification sent before each selection change: the row (null when
// the selection is cleared) and the action (0 added, 1 removed, 2 cleared).
struct STK_NM_SELECTIONCHANGING {
    win::NMHDR hdr;
    CSTKReportRow* pRow = nullptr;
    int nType = 0;
};

// Notification codes sent to the parent.
constexpr int kSTKReportNotifySelectionChanging = -80;

// CYCLE-SKELETON: the window, painting, scrolling, editing and input come with the report window
class CSTKReportControl : public win::CWnd {
public:
    CSTKReportControl();
    ~CSTKReportControl() override;
    CSTKReportControl(const CSTKReportControl&) = delete;
    CSTKReportControl& operator=(const CSTKReportControl&) = delete;

    // Rebuilds every row from the records: filtered, sorted and grouped,
    // keeping the focused record and the records' expanded state.
    virtual void Populate();
    virtual void BuildTree(CSTKReportRows* treeRows, CSTKReportRow* parentRow, CSTKReportRecords* records);
    // TRUE hides the record.
    virtual win::BOOL IsRecordFiltered(CSTKReportRecord* record, const char* filterText, win::BOOL includePreview);
    virtual win::BOOL SortRows(CSTKReportRows* rows);
    virtual void SortTree(CSTKReportRows* rows);
    virtual void SortExistingRows();
    // Null (or the standard comparison) restores the standard sorting.
    virtual void SetRowComparison(STKReportRowsCompareFunc compare);
    virtual void SetSortChildRecords(win::BOOL sort) { m_bSortChildRecords = sort; }
    virtual win::BOOL IsSortChildRecords() const { return m_bSortChildRecords; }
    virtual void SetFilterText(const char* text) { m_strFilter = text; }
    virtual win::CString GetFilterText() const { return m_strFilter; }
    virtual void SetFilterSearchingHidden(win::BOOL search) { m_bFilterSearchesHidden = search; }
    virtual win::BOOL IsFilterSearchingHidden() const { return m_bFilterSearchesHidden; }
    // Inserts the row (and its expanded descendants) into the visible rows;
    // answers the number of rows inserted.
    virtual int InsertRow(int index, CSTKReportRow* row);
    virtual int InsertChildRows(int index, CSTKReportRow* row);
    virtual int ExpandRow(CSTKReportRow* row);
    virtual void CollapseRow(CSTKReportRow* row);
    virtual void RenumberRows(win::BOOL adjustLayout = win::TRUE, win::BOOL reverseOrder = win::FALSE);
    // Adds one record and its rows in place, without a Populate (the parent
    // record's children at rowIndex, or sorted and grouped at the top).
    virtual void AddRecordInPlace(CSTKReportRecord* record, CSTKReportRecord* parentRecord = nullptr,
                                  int rowIndex = -1);
    // Removes the record's rows (and group rows left empty) and, with
    // removeFromParent, the record from its collection.
    virtual win::BOOL RemoveRecordInPlace(CSTKReportRecord* record, win::BOOL adjustLayout = win::TRUE,
                                          win::BOOL removeFromParent = win::TRUE);
    virtual win::BOOL RemoveRowInPlace(CSTKReportRow* row, win::BOOL adjustLayout = win::TRUE);
    // Moves a changed record to its sort and group position.
    virtual void RepositionRecord(CSTKReportRecord* record, win::BOOL updateChildren = win::FALSE);
    void ExpandAll();
    void CollapseAll();
    // Drops every row and record.
    void ClearContent(win::BOOL updateControl = win::TRUE);
    virtual CSTKReportRow* CreateRow();
    virtual CSTKReportRow* CreateGroupRow();
    virtual CSTKReportRow* CreateHeaderFooterRow();

    // The names the studio's views use.
    CSTKReportRecord* AppendRecord(CSTKReportRecord* record);
    void RebuildRows() { Populate(); }
    CSTKReportColumn* AddColumnObject(CSTKReportColumn* column);
    void ArrangeLayout() { AdjustLayout(); }

    void BeginUpdate() { ++m_nLockUpdateCount; }
    void EndUpdate();
    void RequestRedraw();
    void AdjustLayout();
    void UpdateScrollBars() {}
    // The list that offers hidden columns (the application's window), kept
    // up to date by UpdateFieldChooser.
    void SetFieldChooser(CSTKReportFieldChooserList* list);
    CSTKReportFieldChooserList* GetFieldChooser() const { return m_pFieldChooser; }
    void UpdateFieldChooser();
    void SetGroupCount(int count) { m_nGroupCount = count; }
    int GetGroupCount() const { return m_nGroupCount; }
    // The tree indent times (levels - 1), never negative.
    int GetIndent(int levels) const;
    int GetGroupIndent() const;
    // Sends the notification to the parent window (nothing without one).
    virtual win::LRESULT NotifyOwner(int code, win::NMHDR* header);

    // Virtual mode: one record stands for `count` records.
    void SetVirtualMode(CSTKReportRecord* record, int count);
    win::BOOL IsVirtualMode() const;

    CSTKReportRecords* GetRecords() const { return m_pRecords; }
    CSTKReportRecords* GetHeaderRecords() const { return m_pHeaderRecords; }
    CSTKReportRecords* GetFooterRecords() const { return m_pFooterRecords; }
    CSTKReportColumns* GetColumns() const { return m_pColumns; }
    CSTKReportRows* GetRows() const { return m_pVisibleRows; }
    CSTKReportRows* GetTreeRows() const { return m_pTreeRows; }
    CSTKReportRows* GetHeaderRows() const { return m_pHeaderRows; }
    CSTKReportRows* GetFooterRows() const { return m_pFooterRows; }
    CSTKReportSelectedRows* GetSelectedRows() const { return m_pSelectedRows; }
    CSTKReportPaintManager* GetPaintManager() const { return m_pPaintManager; }
    CSTKReportHeader* GetReportHeader() const { return m_pHeader; }
    // The rows of a section: 0 body, 1 header records, 2 footer records.
    CSTKReportRows* GetSectionRows(int section) const;

    CSTKReportRow* GetFocusedRow() const;
    void SetFocusedRow(CSTKReportRow* row);
    CSTKReportColumn* GetFocusedColumn() const { return m_pFocusedColumn; }
    int GetTopRowIndex() const { return m_nTopRow; }
    // Clamped to the visible rows.
    void SetTopRow(int index);
    // Scrolls so that the row is in the page (SetPageRows rows from the top).
    void EnsureVisible(CSTKReportRow* row);
    void SetPageRows(int rows) { m_nPageRows = rows; }

    win::BOOL m_bRowSelection = win::TRUE;
    win::BOOL m_bCellFocus = win::FALSE;
    win::BOOL m_bStepOverGroupRows = win::TRUE;

private:
    void restoreFocus(CSTKReportRecord* focusedRecord);
    // The filter text's words, lower-cased, made once per text.
    const std::vector<std::string>& filterWords(const char* filterText);
    void groupTree(int groups);
    // A new group row for the record at that group level.
    CSTKReportRow* makeGroupRow(CSTKReportRecord* record, int level);
    // Where a new subtree goes in the visible rows: before the row that
    // follows it in the tree, or at the end.
    int visibleIndexAfter(CSTKReportRow* row) const;

    CSTKReportRows* m_pVisibleRows;
    CSTKReportRows* m_pTreeRows;
    CSTKReportRecords* m_pRecords;
    CSTKReportColumns* m_pColumns;
    CSTKReportRecords* m_pHeaderRecords;
    CSTKReportRecords* m_pFooterRecords;
    CSTKReportRows* m_pHeaderRows;
    CSTKReportRows* m_pFooterRows;
    CSTKReportPaintManager* m_pPaintManager;
    CSTKReportHeader* m_pHeader;
    CSTKReportSelectedRows* m_pSelectedRows;
    int m_nLockUpdateCount = 0;
    win::BOOL m_bRenumberPending = win::FALSE;
    int m_nTopRow = 0;
    int m_nPageRows = 0;
    int m_nFocusIndexBody = -1;
    int m_nFocusIndexHeaderRecords = -1;
    int m_nFocusIndexFooterRecords = -1;
    CSTKReportColumn* m_pFocusedColumn = nullptr;
    win::CString m_strFilter;
    win::BOOL m_bFilterSearchesHidden = win::FALSE;
    win::BOOL m_bSortChildRecords = win::FALSE;
    STKReportRowsCompareFunc m_pfnCompareRows = nullptr;
    int m_nGroupCount = 0;
    CSTKReportFieldChooserList* m_pFieldChooser = nullptr;
    win::CString m_strFilterWordsOf;
    win::BOOL m_bFilterWordsMade = win::FALSE;
    std::vector<std::string> m_filterWords;
};

}  // namespace VNT
