// The report control: a multi-column list and tree of records. It holds
// the records, the columns with their sort and group orders, the rows that
// Populate builds from the records (filtered, sorted and grouped), the
// focused row and the selection; and it is the window that shows them
// (ReportControlWindow.cpp): the header, the header and footer record rows,
// the body drawn through the paint manager from a cached image, hit tests,
// clicks, the check box and space key, cell tips and notifications to the
// owner.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/common/system/Accessible.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"

#include <string>
#include <vector>

namespace win {
class CArchive;
class COleDataObject;
class CStringArray;
}  // namespace win

namespace VNT {

class CSTKPropExchange;
class CSTKReportColumn;
class CSTKReportColumns;
class CSTKReportFieldChooserList;
class CSTKReportHeader;
class CSTKReportInplaceEdit;
class CSTKReportInplaceButton;
class CSTKReportInplaceList;
class CSTKReportNavigator;
class CSTKReportPaintManager;
class CSTKReportRecord;
class CSTKReportRecordItem;
class CSTKReportRecords;
class CSTKReportRow;
class CSTKReportSelectedRows;
class CSTKReportTip;
class STK_REPORTRECORDITEM_METRICS;
struct STK_REPORTRECORDITEM_ARGS;
struct STK_REPORTRECORDITEM_DRAWARGS;

// The notification sent before each selection change: the row (null when
// the selection is cleared) and the action (0 added, 1 removed, 2 cleared).
struct STK_NM_SELECTIONCHANGING {
    win::NMHDR hdr;
    CSTKReportRow* pRow = nullptr;
    int nType = 0;
};

// The copy notifications (-63 before a row is copied as text, -64 before a
// text line is pasted, -65 before a pasted record is added): the caller's
// record pointer, which the owner may replace, and the line's texts (null
// for -65).
struct STK_NM_REPORTCOPY {
    win::NMHDR hdr;
    CSTKReportRecord** ppRecord = nullptr;
    win::CStringArray* pStrings = nullptr;
};

// The drag notifications (-70, -71, -75, -77): the records dragged or
// dropped, the target record and whether they go above it (drops only),
// and the drop effect.
struct STK_NM_REPORTDRAG {
    win::NMHDR hdr;
    CSTKReportRecords* pRecords = nullptr;
    CSTKReportRecord* pTargetRecord = nullptr;
    win::BOOL bAbove = win::FALSE;
    win::DWORD dropEffect = 0;
};

// The item notification: the row, item and column (each may be null), the
// hyperlink index (-1 none) and a point (zero when none).
struct STK_NM_REPORTRECORDITEM {
    win::NMHDR hdr;
    CSTKReportRow* pRow = nullptr;
    CSTKReportRecordItem* pItem = nullptr;
    CSTKReportColumn* pColumn = nullptr;
    int nHyperlink = -1;
    win::POINT pt{};
};

// The edit request: the item notification and a flag the owner sets to
// refuse.
struct STK_NM_REPORTREQUESTEDIT {
    STK_NM_REPORTRECORDITEM item;
    win::BOOL bCancel = win::FALSE;
};

// A key before the control handles it: the owner may change the key or set
// the cancel flag.
struct STK_NM_REPORTPREVIEWKEY {
    win::NMHDR hdr;
    win::UINT nChar = 0;
    win::UINT nRepCnt = 0;
    win::UINT nFlags = 0;
    win::BOOL bCancel = win::FALSE;
};

// A cell tip about to show: the owner may change the text ("" or " " shows
// none).
struct STK_NM_REPORTTIPTEXT {
    win::NMHDR hdr;
    CSTKReportRow* pRow = nullptr;
    CSTKReportRecordItem* pItem = nullptr;
    int nReserved[4] = {};
    win::CString* pText = nullptr;
};

// A key the control handled, and a character before it is handled.
struct STK_NM_KEY {
    win::NMHDR hdr;
    win::UINT nVKey = 0;
    win::UINT uFlags = 0;
};
struct STK_NM_CHAR {
    win::NMHDR hdr;
    win::UINT ch = 0;
    win::DWORD dwItemPrev = 0;
    win::DWORD dwItemNext = 0;
};

// An item about to be drawn: the owner may change the metrics.
struct STK_NM_REPORTITEMMETRICS {
    win::NMHDR hdr;
    STK_REPORTRECORDITEM_DRAWARGS* pDrawArgs = nullptr;
    STK_REPORTRECORDITEM_METRICS* pItemMetrics = nullptr;
};

// A focus change the owner may refuse: the new row and column (either may
// be null) and the flag the owner sets to refuse.
struct STK_NM_FOCUSCHANGING {
    win::NMHDR hdr;
    CSTKReportRow* pNewRow = nullptr;
    CSTKReportColumn* pNewColumn = nullptr;
    win::BOOL bCancel = win::FALSE;
};

// Notification codes sent to the owner.
constexpr int kSTKReportNotifyClick = -2;
constexpr int kSTKReportNotifyDblClick = -3;
constexpr int kSTKReportNotifyRClick = -5;
constexpr int kSTKReportNotifyKeyDown = -15;
constexpr int kSTKReportNotifyChar = -18;
constexpr int kSTKReportNotifyHeaderRClick = -51;
constexpr int kSTKReportNotifySelectionChanged = -52;
constexpr int kSTKReportNotifyCheck = -53;
constexpr int kSTKReportNotifyHyperlink = -54;
constexpr int kSTKReportNotifyRowExpanded = -59;
constexpr int kSTKReportNotifyPreviewMouseDown = -60;
constexpr int kSTKReportNotifyItemMetrics = -61;
constexpr int kSTKReportNotifyRequestEdit = -62;
constexpr int kSTKReportNotifyPreviewKeyDown = -69;
constexpr int kSTKReportNotifyValueChanged = -57;
constexpr int kSTKReportNotifyEditCanceled = -72;
constexpr int kSTKReportNotifyConstraintChosen = -73;
constexpr int kSTKReportNotifyFocusChanging = -76;
constexpr int kSTKReportNotifyBeginEdit = -78;
constexpr int kSTKReportNotifyTipText = -74;
constexpr int kSTKReportNotifySelectionChanging = -80;
constexpr int kSTKReportNotifyBeforeCopyText = -63;
constexpr int kSTKReportNotifyBeforePasteText = -64;
constexpr int kSTKReportNotifyBeforePasteRecord = -65;
constexpr int kSTKReportNotifyBeginDrag = -70;
constexpr int kSTKReportNotifyBeforeDrop = -71;
constexpr int kSTKReportNotifyDrop = -75;
constexpr int kSTKReportNotifyDragDone = -77;
constexpr int kSTKReportNotifyBeginDragItem = -109;
// The registered name of the records clipboard format.
constexpr const char* kSTKReportRecordsFormat = "STKReport_CF_Records";
// The drag flags: drops accepted, and the effects offered by a drag.
constexpr win::DWORD kSTKReportDropAccepted = 1;
constexpr win::DWORD kSTKReportDragCopy = 2;
constexpr win::DWORD kSTKReportDragMove = 4;
// The timer of scrolling while records are dragged over the body.
constexpr win::UINT_PTR kSTKReportAutoScrollTimer = 7;

// The window's answer to WM_GETDLGCODE: arrows and characters, and Tab
// once cells take the focus.
constexpr win::LRESULT kSTKReportDlgCode = 0x81;
constexpr win::LRESULT kSTKReportDlgCodeCells = 0x83;

class CSTKReportControl : public win::CWnd, public CSTKAccessible {
    DECLARE_INTERFACE_MAP()

public:
    CSTKReportControl();
    ~CSTKReportControl() override;
    CSTKReportControl(const CSTKReportControl&) = delete;
    CSTKReportControl& operator=(const CSTKReportControl&) = delete;

    // The window ("STKReport", double clicks, no title).
    virtual win::BOOL Create(win::DWORD style, const win::RECT& rect, win::CWnd* parent, win::UINT id);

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

    // While locked, painting copies the last image; the last EndUpdate
    // runs a renumbering asked for meanwhile and redraws.
    void BeginUpdate() { ++m_nLockUpdateCount; }
    void EndUpdate();
    win::BOOL IsLocked() const { return m_nLockUpdateCount > 0; }
    void RequestRedraw();
    // Lays out the areas (header, header records, body, footer records,
    // footer) and the columns over the client width.
    void AdjustLayout();
    void UpdateLayout() { AdjustLayout(); }
    // The vertical scroll bar over the rows below the body's top.
    virtual void UpdateScrollBars();
    // The sum of the rows' heights; with maxHeight >= 0 it stops at the
    // first row that passes it.
    virtual int GetRowsHeight(CSTKReportRows* rows, int width, int maxHeight = -1);
    virtual int GetHeaderRowsDividerHeight();
    virtual int GetFooterRowsDividerHeight();
    // The drawn row under the point in the body, else the header or footer
    // record row under it; null elsewhere.
    CSTKReportRow* HitTest(win::POINT point) const;

    // Drawing.
    virtual void OnDraw(win::CDC* dc);
    virtual void DrawRows(win::CDC* dc, const win::RECT& area);
    virtual void DrawEmptyText(win::CDC* dc, const win::RECT& area);
    virtual void DrawFixedRows(win::CDC* dc, const win::RECT& area, CSTKReportRows* rows);
    // After the top row moved from oldTop: the body's image and the window's
    // pixels move by the rows passed, only the rows the move uncovers are
    // drawn and only that band is invalidated. Anything that cannot move
    // (an outdated or locked image, virtual rows, a move as tall as the
    // body, rows not where the last paint put them) redraws whole.
    void ScrollBodyFrom(int oldTop);
    // Best fit of a column over the rows: 0 unless the column's best-fit
    // mode is 1, else the widest of the rows' item texts (+ 7).
    virtual int CalcColumnBestFit(CSTKReportColumn* column);
    virtual int GetMaxItemsWidth(win::CDC* dc, CSTKReportRows* rows, CSTKReportColumn* column);
    // The rows the last paint drew, for hit testing.
    CSTKReportRows* GetDrawnRows() { return &m_drawnRows; }
    win::RECT GetBodyArea() const { return m_rcBodyArea; }
    win::RECT GetHeaderArea() const { return m_rcHeaderArea; }
    win::RECT GetFooterArea() const { return m_rcFooterArea; }
    win::RECT GetHeaderRecordsArea() const { return m_rcHeaderRecordsArea; }
    win::RECT GetFooterRecordsArea() const { return m_rcFooterRecordsArea; }
    int GetFreezeColumnsCount() const { return m_nFreezeColumnsCount; }
    void SetFreezeColumnsCount(int count);
    int GetHorizontalOffset() const { return m_nHorizontalOffset; }
    win::BOOL IsHorizontalScrollable() const { return m_bHorzScrollable; }
    // How far the body scrolls by pixels: the visible columns' width past
    // the body's (0 when they fit).
    int GetHorizontalLimit() const;
    void SetHorizontalOffset(int offset);
    // The icons of items (the control does not own the list).
    void SetImageList(win::HIMAGELIST list) { m_hImageList = list; }
    win::HIMAGELIST GetImageList() const { return m_hImageList; }

    // Notifications.
    // The owner's answer to the item notification (0 without a window or
    // an owner).
    win::LRESULT NotifyItem(CSTKReportRow* row, CSTKReportRecordItem* item, CSTKReportColumn* column, int code,
                            const win::POINT* point, int hyperlink);
    // -69: FALSE when the owner cancelled; the key may come back changed.
    virtual win::BOOL NotifyPreviewKey(win::UINT* key, win::UINT repeat, win::UINT flags);
    virtual win::LRESULT NotifyItemMetrics(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics);
    // -74: the owner may change the text.
    virtual void NotifyTipText(CSTKReportRow* row, CSTKReportRecordItem* item, win::CString* text);

    // Ends the edit in progress (committing it) and, with arguments naming
    // a row and an item, focuses the row and the item's column and opens
    // the edit box over the item: the owner may refuse (-62); an opened
    // edit sends -78. Null only ends the edit. TRUE when an edit opened.
    virtual win::BOOL EditItem(STK_REPORTRECORDITEM_ARGS* args);
    virtual win::BOOL IsEditing() const { return m_pEditedItem != nullptr; }
    CSTKReportRecordItem* GetEditedItem() const { return m_pEditedItem; }
    CSTKReportInplaceEdit* GetInplaceEdit() const { return m_pInplaceEdit; }
    CSTKReportInplaceList* GetInplaceList() const { return m_pInplaceList; }
    // The in-place buttons of the edited item, in the order it asked for
    // them.
    int GetInplaceButtonCount() const { return m_nShownButtons; }
    CSTKReportInplaceButton* GetInplaceButton(int index) const;
    // A button was pressed: the owner hears (-58) and, unless it answers 1,
    // a combo button opens the item's constraint list under the cell.
    virtual void OnInplaceButtonDown(CSTKReportInplaceButton* button);
    // Presses the edited item's first button; FALSE when it has none.
    win::BOOL PressFirstInplaceButton();
    // Ends the open edit, storing a changed text only with commit.
    void EndEdit(win::BOOL commit) { endEdit(commit); }
    // The combo button's action: opens the edited item's constraints in the
    // drop-down list; FALSE when nothing is edited or it has none.
    win::BOOL DropDownList();
    CSTKReportNavigator* GetNavigator() const { return m_pNavigator; }
    // -76: FALSE when the owner refuses the focus change.
    virtual win::BOOL NotifyFocusChanging(CSTKReportRow* row, CSTKReportColumn* column);
    // -52 (and clears the selection's changed flag).
    virtual void NotifySelectionChanged();

    // The window or one of its own windows has the keyboard focus.
    win::BOOL HasFocus() const;
    int GetFocusIndex(int section) const;
    CSTKReportTip* GetCellTip() const { return m_pCellTip; }
    // Rows per mouse wheel notch.
    int m_nWheelScrollLines = 3;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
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
    // Focuses the row quietly (no owner questions), selecting it alone.
    void SetFocusedRow(CSTKReportRow* row);
    // Focuses the row; without Ctrl (or without multiple selection) it is
    // selected alone. FALSE when the owner refuses.
    win::BOOL SetFocusedRow(CSTKReportRow* row, win::BOOL controlKey);
    // Keys and clicks: Shift selects the block from the anchor, Ctrl keeps
    // the selection.
    win::BOOL SetFocusedRow(CSTKReportRow* row, win::BOOL shiftKey, win::BOOL controlKey);
    win::BOOL SetFocusedColumn(CSTKReportColumn* column);
    // The next visible column in the direction (+1 right, -1 left) from an
    // array position whose item in the row's record exists and takes focus.
    virtual CSTKReportColumn* GetNextFocusableColumn(CSTKReportRow* row, int columnIndex, int direction);
    // How many more rows fit in the body from the row at index downwards
    // (or upwards); 0 when the body has no height or there are no rows.
    int CountRowsInPage(int index, win::BOOL down);
    // The group-by box above the header.
    void ShowGroupBox(win::BOOL show);
    win::BOOL IsGroupBoxVisible() const { return m_bShowGroupBox; }
    win::RECT GetGroupBoxArea() const { return m_rcGroupBoxArea; }
    win::BOOL IsVertScrollable() const { return m_bVertScrollable; }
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
    win::BOOL m_bMultiSelect = win::TRUE;
    win::BOOL m_bCellTips = win::TRUE;
    win::BOOL m_bToggleCheckOnClick = win::TRUE;
    win::BOOL m_bEditOnSingleClick = win::TRUE;
    win::BOOL m_bBodyEditable = win::FALSE;
    win::BOOL m_bHeaderRecordsEditable = win::FALSE;
    win::BOOL m_bFooterRecordsEditable = win::FALSE;
    win::BOOL m_bShowColumnHeader = win::TRUE;
    win::BOOL m_bShowColumnFooter = win::FALSE;
    win::BOOL m_bShowHeaderRecords = win::FALSE;
    win::BOOL m_bShowFooterRecords = win::FALSE;
    win::BOOL m_bDrawFocusRect = win::TRUE;
    win::BOOL m_bHeaderRecordsFocusable = win::TRUE;
    win::BOOL m_bFooterRecordsFocusable = win::TRUE;
    win::BOOL m_bShowGroupBox = win::FALSE;
    win::BOOL m_bHeaderRecordsSelectable = win::TRUE;
    win::BOOL m_bFooterRecordsSelectable = win::TRUE;
    // A picture under the rows: a copy of the bitmap (null: none) blended
    // with `alpha` under the body; FALSE when the bitmap cannot be read.
    // The alignment's bit 0x100 (the default) stretches it over the body,
    // else it keeps its size, placed by the low bits (2 centre, 4 right;
    // 0x20 middle, 0x40 bottom).
    win::BOOL SetBackdropBitmap(win::HBITMAP bitmap, win::BYTE alpha);
    // The backdrop from a "PNG" or bitmap resource of the toolkit's
    // resource module (else its search module); null or "" clears it.
    win::BOOL SetBackdropBitmap(const char* resourceName, win::BYTE alpha);
    win::HBITMAP GetBackdropBitmap() const { return m_hbmpBackdrop; }
    int m_nBackdropAlignment = 0x100;

    // Horizontal scrolling by whole columns, else by this many pixels a
    // step (kept with the settings).
    win::BOOL m_bFullColumnScrolling = win::FALSE;
    int m_nHScrollStep = 7;

    // The view settings: the columns with their widths, places and orders,
    // the group-by box, the frozen columns and the header's switches.
    // Loading lays the columns out and re-populates; a damaged store ends
    // the load where it is damaged (what was read stays applied).
    virtual void DoPropExchange(CSTKPropExchange* px);
    // The same through an archive; its direction decides.
    virtual void SerializeState(win::CArchive& archive);

    // The clipboard (ReportClipboard.cpp): the selected records go out as
    // tab-separated text and in the records format; Paste adds records from
    // either (the records format first). Virtual mode copies only.
    virtual win::BOOL CanCopy();
    virtual win::BOOL CanCut();
    virtual win::BOOL CanPaste();
    virtual void Copy();
    // Copies, then removes the selected rows' records (only when the copy
    // reached the clipboard).
    virtual void Cut();
    virtual void Paste();
    virtual win::CString SelectedRowsToText();
    // Every non-empty CR LF line becomes a record; TRUE.
    virtual win::BOOL ParseRecordsFromText(const win::CString& text, CSTKReportRecords* records);
    // A record of variant items holding the line's tab-separated texts by
    // visible column position (the owner may supply its own, -64); null
    // without columns. The caller owns the reference.
    virtual CSTKReportRecord* CreateRecordFromText(const win::CString& line);
    virtual win::BOOL SaveSelectedRecords(CSTKPropExchange* px);
    // Reads the records format into `records` (emptied first); FALSE, with
    // nothing read, for another version or damaged data.
    virtual win::BOOL LoadRecords(CSTKPropExchange* px, CSTKReportRecords* records);
    win::BOOL SaveRecords(CSTKPropExchange* px, CSTKReportRecords* records);
    // -63: TRUE when the owner skips the record's line.
    virtual win::BOOL NotifyBeforeCopyText(CSTKReportRecord* record, win::CStringArray* strings);
    // -64: TRUE when the owner answered; *record is then its record (or null).
    virtual win::BOOL NotifyBeforePasteText(win::CStringArray* strings, CSTKReportRecord** record);
    // -65: TRUE drops the record; the owner may replace *record.
    virtual win::BOOL NotifyBeforePasteRecord(CSTKReportRecord** record);
    // Selects the rows of the records, focusing the last one.
    void SelectRecords(CSTKReportRecords* records);
    // The selected rows' records (and the rows, each with a reference);
    // FALSE with nothing selected or no targets.
    win::BOOL GetSelectedRecords(CSTKReportRecords* records, CSTKReportRows* rows = nullptr);

    // Dragging records (ReportDragDrop.cpp), off until an owner names the
    // drag format and flags (kSTKReportDropAccepted, kSTKReportDragCopy,
    // kSTKReportDragMove); accepting drops registers the drop target.
    void EnableDragDrop(const char* formatName, win::DWORD flags);
    virtual void OnBeginDrag(win::POINT point);
    virtual win::DWORD OnDragOver(win::COleDataObject* data, win::DWORD keyState, win::POINT point);
    virtual win::BOOL OnDrop(win::COleDataObject* data, win::DWORD dropEffect, win::POINT point);
    virtual void DrawDropLine(win::CDC* dc);
    virtual void DoAutoScroll(win::POINT start, win::POINT point);
    void StartAutoScroll();
    void StopAutoScroll();
    int GetDropLineY() const { return m_nDropLineY; }
    win::UINT m_cfDrag = 0;
    win::DWORD m_dwDragFlags = 0;

    // A child's tool, else the header column's tip under the point.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

    // Accessibility (ReportControlAccessible.cpp): the control is a list;
    // child i is the body's row i - 1, named by its cells' texts, whose
    // default action selects and focuses it.
    win::CCmdTarget* GetAccessibleOwner() override { return this; }
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
    win::HRESULT accSelect(long flags, win::VARIANT child) override;
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;
    virtual void OnPaint();
    virtual void OnLButtonDown(win::UINT flags, win::POINT point);
    virtual void OnLButtonUp(win::UINT flags, win::POINT point);
    virtual void OnLButtonDblClk(win::UINT flags, win::POINT point);
    virtual void OnContextMenu(win::POINT screenPoint);
    virtual void OnMouseMove(win::UINT flags, win::POINT point);
    virtual void OnKeyDown(win::UINT key, win::UINT repeat, win::UINT flags);
    virtual void OnChar(win::UINT ch, win::UINT repeat, win::UINT flags);
    virtual void OnVScroll(win::UINT code, int position);
    // By m_nHScrollStep pixels a line and the body's width a page, or by
    // whole columns with m_bFullColumnScrolling; only while the header does
    // not size the columns to the control.
    virtual void OnHScroll(win::UINT code, int position);
    virtual void OnMouseWheel(short delta);
    // Hides the cell tip on clicks, keys, the wheel and leaving.
    void HideTipOnEvent(win::UINT message);

private:
    // The body's row a child id names (null for none), and WM_GETOBJECT's
    // answer for the client area.
    CSTKReportRow* accessibleRow(const win::VARIANT& child) const;
    win::LRESULT onGetObject(win::WPARAM wParam);
    // Tells assistive programs that the row took the selection or the focus.
    void notifyAccessibleRow(win::DWORD event, CSTKReportRow* row);
    void restoreFocus(CSTKReportRecord* focusedRecord);
    // The width of the rows: the visible columns' widths added up.
    int rowsWidth() const;
    // One pass of UpdateScrollBars; false when there is nothing to do.
    bool updateScrollBarsOnce();
    // Ends the open edit: with commit the text is stored when it changed
    // (-57) or the edit is reported unchanged (-72).
    void endEdit(win::BOOL commit);
    void setPendingRow(CSTKReportRow* row);
    win::BOOL focusChangeAllowed(CSTKReportRow* row);
    // Focus indexes and navigator section follow the row.
    void placeFocus(CSTKReportRow* row);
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
    win::BOOL m_bImageOutdated = win::TRUE;
    win::CBitmap m_bmpCache;
    win::SIZE m_szCache{};
    win::RECT m_rcGroupBoxArea{};
    win::RECT m_rcHeaderArea{};
    win::RECT m_rcFooterArea{};
    win::RECT m_rcBodyArea{};
    win::RECT m_rcHeaderRecordsArea{};
    win::RECT m_rcFooterRecordsArea{};
    win::RECT m_rcHeaderRecordsDivider{};
    win::RECT m_rcFooterRecordsDivider{};
    CSTKReportRows m_drawnRows;
    int m_nFreezeColumnsCount = 0;
    int m_nHorizontalOffset = 0;
    win::HIMAGELIST m_hImageList = nullptr;
    CSTKReportTip* m_pCellTip;
    CSTKReportNavigator* m_pNavigator;
    CSTKReportInplaceEdit* m_pInplaceEdit;
    CSTKReportInplaceList* m_pInplaceList;
    // Button windows are made on first use and kept (hidden) between edits,
    // so that one may end the edit from its own handler.
    std::vector<CSTKReportInplaceButton*> m_inplaceButtons;
    int m_nShownButtons = 0;
    win::HBITMAP m_hbmpBackdrop = nullptr;
    win::BYTE m_nBackdropAlpha = 100;
    win::SIZE m_szBackdrop{};
    // Lays the backdrop under the drawn image in the memory DC.
    void composeBackdrop(win::CDC* memory, win::SIZE size);
    CSTKReportRecordItem* m_pEditedItem = nullptr;
    // Dragging: armed by a press on a row, started past 3 pixels.
    win::BOOL m_bDragArmed = win::FALSE;
    win::POINT m_ptButtonDown{};
    win::BOOL m_bDragFromHere = win::FALSE;
    // The last Copy placed its text on the clipboard.
    win::BOOL m_bLastCopyPlaced = win::FALSE;
    int m_nDropLineY = -1;
    win::UINT_PTR m_uAutoScrollTimer = 0;
    class CReportDropTarget;
    CReportDropTarget* m_pDropTarget = nullptr;
    void releaseDropTarget();
    // After a drop: repopulates, selects the records and sends -75.
    win::BOOL showDropped(CSTKReportRecords* records, STK_NM_REPORTDRAG* drag);
    // The records format of the selection in a new global block; null when
    // nothing was written.
    void* writeSelectedRecords();
    // Reads the records format in the block into `records`.
    win::BOOL readRecords(void* block, CSTKReportRecords* records);
    // A plain press on a selected row focuses it on release (so that a
    // drag of the whole selection can start); held until then.
    CSTKReportRow* m_pPendingFocusRow = nullptr;
    win::BOOL m_bVertScrollable = win::FALSE;
    win::BOOL m_bHorzScrollable = win::FALSE;
    // The window was made with a horizontal bar (WS_HSCROLL).
    win::BOOL m_bHorzBarAsked = win::FALSE;
    win::BOOL m_bInSize = win::FALSE;
    win::BOOL m_bRenumberPending = win::FALSE;
    int m_nTopRow = 0;
    int m_nPageRows = 0;
    // The top row before a batch of scroll steps (the wheel), else -1: the
    // steps move the image once, at the end.
    int m_nScrollBatchFrom = -1;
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
