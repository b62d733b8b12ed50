// A row of the report: a record row shows one record, a group row heads the
// rows of one group caption. Rows form the control's tree (each row keeps
// its child rows) and are listed flat in the visible rows, where a row's
// index is its position. The rows are remade by every Populate.
//
// A row draws itself cell by cell (frozen columns last, over the scrolled
// ones), finds the item under a point, hands clicks to its items and
// decides whether a cut-off cell shows the cell tip (ReportRowDraw.cpp).
#pragma once

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/mfc/window/CGdiObject.h"
#include "toolkit/reportcontrol/records/ReportDataAllocator.h"

namespace win {
class CDC;
}

namespace VNT {

class CSTKReportColumn;
class CSTKReportControl;
class CSTKReportRecord;
class CSTKReportRecordItem;
class CSTKReportRows;
class CSTKReportTip;
class STK_REPORTRECORDITEM_METRICS;
struct STK_REPORTRECORDITEM_DRAWARGS;

class CSTKReportRow : public CSTKHeapObjectT<win::CCmdTarget, CSTKReportRowAllocator> {
public:
    CSTKReportRow() = default;
    ~CSTKReportRow() override;

    // Binds the row to the control and the record (one more reference to
    // the record) and takes the record's expanded flag.
    void InitRow(CSTKReportControl* control, CSTKReportRecord* record);
    // Copies control, record (one more reference), rectangle, index,
    // preview height, parent rows and tree depth of another row.
    void InitRow(CSTKReportRow* row);
    virtual win::BOOL IsGroupRow() const { return win::FALSE; }

    // Draws the row into the rectangle, scrolled left by the offset (frozen
    // columns stay).
    virtual void Draw(win::CDC* dc, win::RECT rect, int horizontalOffset);
    // A row of the header or footer records, clipped to the clip rectangle.
    void DrawFixedRow(win::CDC* dc, win::RECT rect, int horizontalOffset, const win::RECT& clip);
    // The row's height with its preview band (stored as the preview height).
    virtual int GetHeight(win::CDC* dc, int width);
    win::BOOL IsFocused() const;
    win::BOOL IsSelected() const;
    // The item under the point (null when none); the cell rectangle and the
    // column hit go to the out arguments.
    virtual CSTKReportRecordItem* HitTest(win::POINT point, win::RECT* cell, CSTKReportColumn** column);
    // The item's own tip under the point (after the owner's say): fills the
    // tool information with the item's cell and a malloc'ed text and
    // answers the item as the tool id; -1 without one (empty or one blank).
    virtual win::INT_PTR OnToolHitTest(win::POINT point, win::TOOLINFO* info);
    virtual void OnClick(win::POINT point);
    virtual void OnDblClick(win::POINT point);
    virtual void OnMouseMove(win::UINT flags, win::POINT point);
    // Decides whether the cell under the point needs the cell tip and
    // shows it.
    virtual void ShowToolTip(win::POINT point, CSTKReportTip* tip);
    virtual win::BOOL ShowsItems() const { return win::TRUE; }
    win::BOOL IsPreviewVisible() const;
    win::RECT GetRect() const { return m_rcRow; }
    void SetRect(const win::RECT& rect) { m_rcRow = rect; }
    win::RECT GetGlyphRect() const { return m_rcCollapse; }
    void SetGlyphRect(const win::RECT& rect) { m_rcCollapse = rect; }
    // Moves what the last Draw placed (the row, its glyph, its items' check
    // boxes and links) by dy, as the body's image moves when it scrolls.
    void OffsetDrawnRects(int dy);
    int GetPreviewHeight() const { return m_nPreviewHeight; }
    // Font, colours and alignment of an item: the paint manager's, then the
    // record's, the item's and the owner's changes, then selection colours.
    virtual void GetItemMetrics(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics);
    void FillMetrics(CSTKReportColumn* column, CSTKReportRecordItem* item, STK_REPORTRECORDITEM_METRICS* metrics);
    // The cell of the item's first visible column (the preview band for the
    // preview item); empty when not found.
    win::RECT GetItemRect(CSTKReportRecordItem* item);
    // In the tree column: past the tree indent and the expand glyph;
    // answers the glyph's width + 1 (0 elsewhere).
    int IndentTreeCell(win::RECT& rect, CSTKReportColumn* column);
    win::BOOL IsLastTreeRow() const;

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

protected:
    // The left of the item band for the first visible column (the group
    // indent) and the item band's bottom.
    int itemBandBottom() const { return m_rcRow.bottom - m_nPreviewHeight; }
    void drawCells(win::CDC* dc, win::RECT rect, int horizontalOffset, int kind);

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
    win::RECT m_rcRow{};
    win::RECT m_rcCollapse{};
    int m_nPreviewHeight = 0;
};

class CSTKReportGroupRow : public CSTKReportRow {
public:
    CSTKReportGroupRow() { SetExpandedFlag(win::TRUE); }

    win::BOOL IsGroupRow() const override { return win::TRUE; }
    void Draw(win::CDC* dc, win::RECT rect, int horizontalOffset) override;
    void OnClick(win::POINT point) override;
    void OnDblClick(win::POINT point) override;
    const win::CString& GetCaption() const { return m_strGroupText; }
    void SetCaption(const win::CString& caption) { m_strGroupText = caption; }
    const win::CString& GetTooltip() const { return m_strGroupText; }
    // The caption over the whole row.
    win::INT_PTR OnToolHitTest(win::POINT point, win::TOOLINFO* info) override;

private:
    win::CString m_strGroupText;
};

// The cell tip: a tool window over a cut-off cell showing its whole text;
// it never takes the mouse.
class CSTKReportTip : public win::CWnd {
public:
    CSTKReportTip() = default;
    // A hidden popup; a second call does nothing.
    virtual win::BOOL Create(CSTKReportControl* control);
    // A copy of the font.
    void SetFont(win::CFont* font);
    void SetTipText(const win::CString& text) { m_strTooltipText = text; }
    const win::CString& GetTipText() const { return m_strTooltipText; }
    // Screen coordinates; the window moves there.
    void SetHoverRect(const win::RECT& rect);
    win::RECT GetHoverRect() const { return m_rcHover; }
    // Shows (as wide as the text + 6) or hides the tip.
    void Activate(win::BOOL show);

    CSTKReportRecordItem* m_pItem = nullptr;
    int m_nRowIndex = -1;

protected:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    win::RECT m_rcHover{};
    CSTKReportControl* m_pControl = nullptr;
    win::CString m_strTooltipText;
    win::CFont m_fntToolTip;
};

}  // namespace VNT
