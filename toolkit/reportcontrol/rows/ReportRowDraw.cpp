// A row's drawing, hit testing, mouse handling and cell tip.
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/header/ReportHeader.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItem.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportRows.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VNT {

using win::BOOL;
using win::CDC;
using win::FALSE;
using win::POINT;
using win::RECT;
using win::TRUE;

namespace {

// The visible columns in display order.
std::vector<CSTKReportColumn*> rowVisibleColumns(CSTKReportControl* control) {
    // Callers use a column's position in this list, not its index in the control's collection, to
    // tell frozen columns from scrolled ones.
    std::vector<CSTKReportColumn*> out;
    CSTKReportColumns* columns = control->GetColumns();
    for (int i = 0; i < columns->GetCount(); ++i)
        if (columns->GetAt(i)->IsVisible())
            out.push_back(columns->GetAt(i));
    return out;
}

// A column's cell in the row: its header position, scrolled unless it is
// frozen.
RECT rowCellOf(CSTKReportColumn* column, const RECT& row, int offset, bool frozen) {
    // Top and bottom are the whole row's; callers cut the bottom to itemBandBottom() so that a
    // preview below is left out. With a header at 100 to 180 and an offset of 30, a scrolled cell
    // lies at 70 to 150, while a frozen one stays at 100 to 180.
    const RECT header = column->GetRect();
    const int shift = frozen ? 0 : -offset;
    return RECT{header.left + shift, row.top, header.right + shift, row.bottom};
}

STK_REPORTRECORDITEM_CLICKARGS rowClickArgs(CSTKReportControl* control, CSTKReportRow* row, CSTKReportColumn* column,
                                            CSTKReportRecordItem* item, const RECT& cell, POINT point) {
    STK_REPORTRECORDITEM_CLICKARGS args;
    args.pControl = control;
    args.pRow = row;
    args.pColumn = column;
    args.pItem = item;
    args.rcItem = cell;
    args.ptClient = point;
    return args;
}

}  // namespace

// Takes over another row's control, record, rectangle, index and level. The parent row, the
// children and the expanded state are not copied. A null row changes nothing.
void CSTKReportRow::InitRow(CSTKReportRow* row) {
    if (!row)
        return;
    m_pControl = row->m_pControl;
    // The new record gets its reference before the old one is released. If both rows hold the same
    // record, releasing first could drop its last reference and destroy it.
    if (row->m_pRecord)
        row->m_pRecord->InternalAddRef();
    if (m_pRecord)
        m_pRecord->InternalRelease();
    m_pRecord = row->m_pRecord;
    m_rcRow = row->m_rcRow;
    m_nIndex = row->m_nIndex;
    m_nPreviewHeight = row->m_nPreviewHeight;
    m_pParentRows = row->m_pParentRows;
    m_nRowLevel = row->m_nRowLevel;
}

// The control keeps a focus index per row type, so a body row and a footer row with the same index
// are not confused. A row with a negative index does not count as focused, whatever the control
// answers.
BOOL CSTKReportRow::IsFocused() const {
    return m_pControl && m_nIndex >= 0 && m_pControl->GetFocusIndex(m_nRowType) == m_nIndex;
}

BOOL CSTKReportRow::IsSelected() const { return m_pControl && m_pControl->GetSelectedRows()->Contains(this); }

// HasChildren is asked before m_pChilds is used, as the index of the last child is its count less
// one.
BOOL CSTKReportRow::IsLastTreeRow() const {
    return m_pParentRow && m_pParentRow->HasChildren() &&
           m_pParentRow->m_pChilds->GetAt(m_pParentRow->m_pChilds->GetCount() - 1) == this;
}

BOOL CSTKReportRow::IsPreviewVisible() const {
    return !IsGroupRow() && m_pRecord && m_pControl && m_pControl->GetPaintManager()->m_bPreviewMode &&
           m_pRecord->GetItemPreview();
}

// The height is the item band plus the preview. A band of 18 with a preview of 30 gives 48, and a
// row that does not show its items gives 30. The preview part is also stored in m_nPreviewHeight;
// a call without a DC sets that to 0 and leaves the preview out of the answer.
int CSTKReportRow::GetHeight(CDC* dc, int width) {
    if (!m_pControl)
        return 0;
    int height = m_pControl->GetPaintManager()->GetRowHeight(dc, this, width);
    if (!IsGroupRow() && !ShowsItems())
        height = 0;
    m_nPreviewHeight = 0;
    if (IsPreviewVisible() && dc)
        m_nPreviewHeight =
            m_pRecord->GetItemPreview()->GetPreviewHeight(dc, this, m_pControl->GetReportHeader()->GetWidth());
    return height + m_nPreviewHeight;
}

// Builds the look of one cell in layers, each able to override the one before: the paint manager's
// defaults, the record, the item, then the control's notification. The selection colours come last
// and so win over all of them. Without a record, an item or a control, the metrics stay as the
// caller passed them.
void CSTKReportRow::GetItemMetrics(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics) {
    if (!m_pRecord || !args->pItem || !m_pControl)
        return;
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    metrics->pFont = paint->GetTextFont();
    metrics->clrForeground = paint->m_clrWindowText;
    metrics->clrBackground = static_cast<win::COLORREF>(-1);
    metrics->nColumnAlignment = args->nTextAlign;
    metrics->nItemIcon = -1;
    STK_REPORTRECORDITEM_ARGS itemArgs(args->pControl, args->pRow, args->pColumn);
    itemArgs.pItem = args->pItem;
    itemArgs.rcItem = args->rcItem;
    m_pRecord->GetItemMetrics(&itemArgs, metrics);
    args->pItem->GetItemMetrics(&itemArgs, metrics);
    m_pControl->NotifyItemMetrics(args, metrics);
    // The alignment goes back into the arguments because the layers above may have changed it.
    args->nTextAlign = metrics->nColumnAlignment;
    if (!IsSelected() || !args->pDC)
        return;
    // The focused cell of the focused row keeps its own colours.
    if (m_pControl->m_bCellFocus && IsFocused() && m_pControl->GetFocusedColumn() == args->pColumn)
        return;
    // A selected row has one pair of colours while the control has the focus and another while it
    // has not. With m_bHideSelection set and no focus, the cell keeps the colours worked out
    // above.
    if (m_pControl->HasFocus()) {
        metrics->clrForeground = paint->m_clrHighlightText;
        metrics->clrBackground = paint->m_clrHighlight;
    } else if (!paint->m_bHideSelection) {
        metrics->clrForeground = paint->m_clrSelectedRowText;
        metrics->clrBackground = paint->m_clrSelectedRow;
    }
}

// Gets a cell's metrics outside drawing, as ShowToolTip needs them; no DC is put in the arguments.
void CSTKReportRow::FillMetrics(CSTKReportColumn* column, CSTKReportRecordItem* item,
                                STK_REPORTRECORDITEM_METRICS* metrics) {
    if (!m_pControl)
        return;
    // The notification inside GetItemMetrics can run the owner's code, so a reference keeps the
    // control alive until the call is over.
    m_pControl->InternalAddRef();
    STK_REPORTRECORDITEM_DRAWARGS args;
    args.pControl = m_pControl;
    args.pRow = this;
    args.pColumn = column;
    args.pItem = item;
    args.nTextAlign = metrics->nColumnAlignment;
    GetItemMetrics(&args, metrics);
    m_pControl->InternalRelease();
}

// Moves the left edge of a tree column's cell past the indentation and the expand glyph. With a
// tree indent of 16, a depth of 2 and a glyph 9 wide, a left edge of 100 becomes 132 and then 142.
// The answer is the glyph's share alone, here 10. Other columns are left as they are and answer 0.
int CSTKReportRow::IndentTreeCell(RECT& rect, CSTKReportColumn* column) {
    if (!column || !column->IsTreeColumn() || !m_pControl)
        return 0;
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    const int depth = m_nRowLevel - m_nGroupLevel;
    if (depth > 0)
        rect.left += paint->m_nTreeIndent * depth;
    RECT glyph = rect;
    // With no DC nothing can be drawn; the call is made for the glyph's size. It works on a copy,
    // so the cell's own rectangle changes only by the step below.
    const win::SIZE size = paint->DrawExpandGlyph(nullptr, glyph, m_bExpanded);
    rect.left += size.cx + 1;
    return size.cx + 1;
}

// Finds the item under a point from the rectangle stored by the last draw. The column can be set
// even when the answer is null: the point may lie on the tree indentation or glyph, or the record
// may have no item for that column. The cell is written only when the preview or a cell's content
// area is hit.
CSTKReportRecordItem* CSTKReportRow::HitTest(POINT point, RECT* cell, CSTKReportColumn** hitColumn) {
    if (hitColumn)
        *hitColumn = nullptr;
    if (!m_pRecord || !m_pControl)
        return nullptr;
    const int indent = m_pControl->GetGroupIndent();
    // The preview is tested before ShowsItems, so a row that hides its items can still be hit on
    // its preview.
    if (IsPreviewVisible()) {
        const RECT band{m_rcRow.left + indent, itemBandBottom(), m_rcRow.right, m_rcRow.bottom};
        if (STKRptContains(band, point)) {
            if (cell)
                *cell = band;
            return m_pRecord->GetItemPreview();
        }
    }
    if (!ShowsItems())
        return nullptr;
    const int frozen = m_pControl->GetFreezeColumnsCount();
    const int offset = m_pControl->GetHorizontalOffset();
    const std::vector<CSTKReportColumn*> visible = rowVisibleColumns(m_pControl);
    // Frozen cells lie over scrolled ones: they are tested first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
            const bool isFrozen = i < frozen;
            // The first pass takes the frozen columns and the second the scrolled ones. With two
            // frozen columns, a point covered by both column 1 and a scrolled column 4 therefore
            // belongs to column 1, the one seen on top.
            if ((pass == 0) != isFrozen)
                continue;
            RECT c = rowCellOf(visible[static_cast<std::size_t>(i)], m_rcRow, offset, isFrozen);
            c.bottom = itemBandBottom();
            // The first visible column gives up the group indentation: with the row and the cell
            // both starting at -30 and an indent of 20, the cell starts at -10.
            if (i == 0)
                c.left = std::max(static_cast<int>(c.left), static_cast<int>(m_rcRow.left) + indent);
            if (!STKRptContains(c, point))
                continue;
            CSTKReportColumn* column = visible[static_cast<std::size_t>(i)];
            // Set before the tree indentation is taken off: OnClick needs the column for a click
            // on the glyph, where no item is answered.
            if (hitColumn)
                *hitColumn = column;
            IndentTreeCell(c, column);
            if (!STKRptContains(c, point))
                return nullptr;
            if (cell)
                *cell = c;
            return m_pRecord->GetItem(column);
        }
    }
    return nullptr;
}

// Works out the same rectangle that HitTest gives for the item, preview included. The two must
// stay in step with each other and with drawCells, or clicks and edits would miss the drawn cell.
// An item in no visible column gives an empty rectangle.
RECT CSTKReportRow::GetItemRect(CSTKReportRecordItem* item) {
    if (!item || !m_pRecord || !m_pControl)
        return RECT{};
    const int indent = m_pControl->GetGroupIndent();
    if (IsPreviewVisible() && item == m_pRecord->GetItemPreview())
        return RECT{m_rcRow.left + indent, itemBandBottom(), m_rcRow.right, m_rcRow.bottom};
    if (!ShowsItems())
        return RECT{};
    const std::vector<CSTKReportColumn*> visible = rowVisibleColumns(m_pControl);
    const int frozen = m_pControl->GetFreezeColumnsCount();
    for (int i = 0; i < static_cast<int>(visible.size()); ++i) {
        CSTKReportColumn* column = visible[static_cast<std::size_t>(i)];
        if (m_pRecord->GetItem(column) != item)
            continue;
        RECT c = rowCellOf(column, m_rcRow, m_pControl->GetHorizontalOffset(), i < frozen);
        c.bottom = itemBandBottom();
        if (i == 0)
            c.left = std::max(static_cast<int>(c.left), static_cast<int>(m_rcRow.left) + indent);
        IndentTreeCell(c, column);
        return c;
    }
    return RECT{};
}

// Draws the cells of a body row (kind 0), a header row (1) or a footer row (2). The caller must
// have set m_rcRow already, since cells are placed from it; rect serves only as the clipping range
// of header and footer rows.
void CSTKReportRow::drawCells(CDC* dc, RECT rect, int offset, int kind) {
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    const std::vector<CSTKReportColumn*> visible = rowVisibleColumns(m_pControl);
    const int count = static_cast<int>(visible.size());
    // The freeze count may exceed the number of visible columns; without this limit the frozen
    // loop below would index past the end of the list.
    const int frozen = std::min(m_pControl->GetFreezeColumnsCount(), count);
    const int indent = m_pControl->GetGroupIndent();
    const RECT clip = kind == 0 ? m_pControl->GetBodyArea() : rect;
    // Items draw themselves and may run the owner's code. The references keep each column in the
    // list valid until the loop is done, and are given back at the end.
    for (CSTKReportColumn* column : visible)
        column->InternalAddRef();
    paint->FillRow(dc, this, m_rcRow);
    if (m_pRecord && ShowsItems()) {
        // Scrolled columns from the last to the first, then the frozen ones
        // from the first on, so that frozen cells cover scrolled ones.
        std::vector<int> order;
        // With five visible columns and two frozen, the order is 4, 3, 2, 0, 1.
        for (int i = count - 1; i >= frozen; --i)
            order.push_back(i);
        for (int i = 0; i < frozen; ++i)
            order.push_back(i);
        for (int i : order) {
            CSTKReportColumn* column = visible[static_cast<std::size_t>(i)];
            const bool isFrozen = i < frozen;
            RECT cell = rowCellOf(column, m_rcRow, offset, isFrozen);
            cell.bottom = itemBandBottom();
            if (i == 0)
                cell.left = std::max(static_cast<int>(cell.left), static_cast<int>(m_rcRow.left) + indent);
            // Cells wholly outside the clipping range, or left with no width, are skipped along
            // with their shading and grid lines.
            if (cell.right <= clip.left || cell.left >= clip.right || cell.right <= cell.left)
                continue;
            // Scrolled cells may already have been painted here, so a frozen cell first wipes its
            // area with the control's background and then repeats the row's fill.
            if (isFrozen) {
                dc->FillSolidRect(&cell, paint->GetControlBackColor(m_pControl));
                paint->FillRow(dc, this, cell);
            }
            if (column->IsSorted())
                paint->FillSortColumnShade(dc, cell);
            // A missing item draws an empty cell.
            if (CSTKReportRecordItem* item = m_pRecord->GetItem(column)) {
                STK_REPORTRECORDITEM_DRAWARGS args;
                args.pDC = dc;
                args.pControl = m_pControl;
                args.pRow = this;
                args.pColumn = column;
                args.pItem = item;
                args.rcItem = cell;
                args.nTextAlign = column->GetAlignment();
                const int width = item->Draw(&args);
                column->NoteItemWidth(width);
            }
            // Body rows ask for the vertical line at every drawn cell; header and footer rows
            // follow the column's own switch for their kind.
            if (kind == 0 || (kind == 1 ? column->m_bDrawHeaderRowsVGrid : column->m_bDrawFooterRowsVGrid))
                paint->DrawGrid(dc, TRUE, RECT{cell.left - 1, cell.top, cell.right, cell.bottom});
            // Body rows are left out here because Draw gives them one horizontal line across the
            // row after the cells.
            if (kind != 0 && !(kind == 2 && i == count - 1 && paint->GetFooterDividerStyle() != 0))
                paint->DrawGrid(dc, FALSE, RECT{cell.left, cell.top - 1, cell.right, cell.top - 1});
            // The last frozen column is also the last in the drawing order, so no later cell
            // paints over the divider.
            if (frozen > 0 && i == frozen - 1)
                paint->DrawFrozenColumnsDivider(dc, cell, m_pControl, this);
        }
    }
    for (CSTKReportColumn* column : visible)
        column->InternalRelease();
}

// HitTest and the click handlers read stored rectangles, so a row moved vertically without being
// redrawn must have them shifted by the same distance. The items and the preview shift their own;
// missing items are skipped.
void CSTKReportRow::OffsetDrawnRects(int dy) {
    STKRptOffset(m_rcRow, 0, dy);
    STKRptOffset(m_rcCollapse, 0, dy);
    if (!m_pRecord)
        return;
    for (int i = 0; i < m_pRecord->GetItemCount(); ++i)
        if (CSTKReportRecordItem* item = m_pRecord->GetItem(i))
            item->OffsetDrawnRects(dy);
    if (CSTKReportRecordItem* preview = m_pRecord->GetItemPreview())
        preview->OffsetDrawnRects(dy);
}

// Draws a body row and records where it lies, which hit testing depends on afterwards. The order
// matters: the indentation is filled after the cells and the preview, and the focus frame and the
// grid line come last so that they stay visible.
void CSTKReportRow::Draw(CDC* dc, RECT rect, int offset) {
    if (!m_pControl)
        return;
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    m_rcRow = rect;
    // The stored rectangle is scrolled even when columns are frozen: a row from 0 to 500 with an
    // offset of 40 is kept as -40 to 460.
    STKRptOffset(m_rcRow, -offset, 0);
    if (m_pControl->GetFreezeColumnsCount() == 0)
        rect = m_rcRow;
    const int indent = m_pControl->GetGroupIndent();
    drawCells(dc, rect, offset, 0);
    if (IsPreviewVisible()) {
        CSTKReportRecordItemPreview* preview = m_pRecord->GetItemPreview();
        STK_REPORTRECORDITEM_DRAWARGS args;
        args.pDC = dc;
        args.pControl = m_pControl;
        args.pRow = this;
        args.pItem = preview;
        args.rcItem = RECT{m_rcRow.left + indent, itemBandBottom(), m_rcRow.right, m_rcRow.bottom};
        if (paint->ShouldDrawPreview(&args))
            preview->Draw(&args);
    }
    if (indent > 0)
        paint->FillTreeIndent(dc, RECT{m_rcRow.left, m_rcRow.top, m_rcRow.left + indent, m_rcRow.bottom});
    // With a horizontal grid, the frame and the line end one pixel higher: a row bottom of 118
    // becomes 117.
    const int gridLess = paint->m_nHorizontalGridStyle != stkReportGridNoLines ? 1 : 0;
    if (IsFocused() && m_pControl->HasFocus() && m_pControl->m_bDrawFocusRect)
        paint->DrawRowFocusFrame(dc,
                                 RECT{m_rcRow.left + indent, m_rcRow.top, m_rcRow.right, m_rcRow.bottom - gridLess});
    int left = m_rcRow.left;
    CSTKReportRows* rows = m_pControl->GetRows();
    // The line starts where the next row's indentation ends, so the indentation strip runs on
    // unbroken between rows of one group. With an indent of 32, a next row of depth 1 and a tree
    // indent of 16, it starts 16 from the row's left. The last row's line starts at the left edge.
    if (indent > 0 && m_nIndex >= 0 && m_nIndex < rows->GetCount() - 1) {
        const CSTKReportRow* next = rows->GetAt(m_nIndex + 1);
        left += next ? std::min(indent, next->GetTreeDepth() * paint->m_nTreeIndent) : 0;
    }
    paint->DrawGrid(dc, FALSE, RECT{left, m_rcRow.top, m_rcRow.right, m_rcRow.bottom - gridLess});
}

// Draws a header or footer record row, which has no preview and no group indentation strip of its
// own. Row type 2 is the footer; other types are drawn as header rows.
void CSTKReportRow::DrawFixedRow(CDC* dc, RECT rect, int offset, const RECT& clip) {
    if (!m_pControl)
        return;
    CSTKReportPaintManager* paint = m_pControl->GetPaintManager();
    m_rcRow = rect;
    STKRptOffset(m_rcRow, -offset, 0);
    // Without frozen columns the whole row moves with the scrolling. With them rect keeps its
    // place, as the frozen cells do, so both the background fill and the clipping in drawCells
    // still cover them.
    if (m_pControl->GetFreezeColumnsCount() == 0)
        rect = m_rcRow;
    // The clip is narrowed for this row only. RestoreDC at the end brings back the earlier one; a
    // return added in between would leave the narrowed clip on the caller's DC.
    const int saved = dc->SaveDC();
    win::IntersectClipRect(*dc, clip.left, clip.top, clip.right, clip.bottom);
    dc->FillSolidRect(&rect, paint->GetControlBackColor(m_pControl));
    drawCells(dc, rect, offset, m_nRowType == 2 ? 2 : 1);
    const int gridLess = paint->m_nHorizontalGridStyle != stkReportGridNoLines ? 1 : 0;
    if (IsFocused() && m_pControl->HasFocus() && m_pControl->m_bDrawFocusRect)
        paint->DrawRowFocusFrame(dc, RECT{m_rcRow.left, m_rcRow.top, m_rcRow.right, m_rcRow.bottom - gridLess});
    // A header row leaves its bottom line out when the paint manager has a header divider style; a
    // footer row asks for the line in either case.
    if (m_nRowType == 2 || paint->GetHeaderDividerStyle() == 0)
        paint->DrawGrid(dc, FALSE, RECT{m_rcRow.left, m_rcRow.top, m_rcRow.right, m_rcRow.bottom - gridLess});
    dc->RestoreDC(saved);
}

// A click either toggles the children or goes to the item, not both. The glyph is checked before
// the item is tested for null, since HitTest answers no item for a point on the tree indentation
// but still reports the column.
void CSTKReportRow::OnClick(POINT point) {
    if (!m_pControl)
        return;
    RECT cell{};
    CSTKReportColumn* column = nullptr;
    CSTKReportRecordItem* item = HitTest(point, &cell, &column);
    // The glyph toggles only in the tree column; elsewhere the click goes
    // to the item.
    if (HasChildren() && STKRptContains(m_rcCollapse, point) && column && column->IsTreeColumn()) {
        SetExpanded(!m_bExpanded);
        return;
    }
    if (!item)
        return;
    STK_REPORTRECORDITEM_CLICKARGS args = rowClickArgs(m_pControl, this, column, item, cell, point);
    item->OnClick(&args);
}

void CSTKReportRow::OnDblClick(POINT point) {
    if (!m_pControl)
        return;
    RECT cell{};
    CSTKReportColumn* column = nullptr;
    CSTKReportRecordItem* item = HitTest(point, &cell, &column);
    // Where there is no item the control is still told, with a null item and whatever column was
    // found, which may be null too. An item that is hit handles the double click itself.
    if (!item) {
        m_pControl->NotifyItem(this, nullptr, column, kSTKReportNotifyDblClick, &point, -1);
        return;
    }
    STK_REPORTRECORDITEM_CLICKARGS args = rowClickArgs(m_pControl, this, column, item, cell, point);
    item->OnDblClick(&args);
}

void CSTKReportRow::OnMouseMove(win::UINT flags, POINT point) {
    // HitTest answers null for a row without a control, so the control passed on here is set.
    if (CSTKReportRecordItem* item = HitTest(point, nullptr, nullptr))
        item->OnMouseMove(flags, point, m_pControl);
}

// Shows the full caption of a cell whose text is cut off. The tip remembers the item and row it
// last looked at, so mouse moves within one cell do not repeat the work.
void CSTKReportRow::ShowToolTip(POINT point, CSTKReportTip* tip) {
    if (!m_pControl || !tip)
        return;
    RECT cell{};
    CSTKReportColumn* column = nullptr;
    CSTKReportRecordItem* item = HitTest(point, &cell, &column);
    // Off the cells, or on the preview, the memory is cleared, so that coming back to the same
    // cell is treated as new.
    if (!item || item->IsPreviewItem() || !column) {
        tip->m_pItem = nullptr;
        tip->m_nRowIndex = -1;
        return;
    }
    if (m_pControl->IsEditing() || (item == tip->m_pItem && m_nIndex == tip->m_nRowIndex))
        return;
    // Noted before it is known whether a tip is needed, so a cell whose text fits is not measured
    // again on each mouse move.
    tip->m_pItem = item;
    tip->m_nRowIndex = m_nIndex;
    // An item with a tooltip of its own shows that one instead; an owner
    // answering one blank asks for no tip at all.
    win::CString own = item->GetTooltip();
    m_pControl->NotifyTipText(this, item, &own);
    // Columns that wrap their text get no tip, as the width on a single line does not tell whether
    // wrapped text is cut off.
    if (!own.IsEmpty() || (column->GetAlignment() & win::DT_WORDBREAK))
        return;
    STK_REPORTRECORDITEM_METRICS metrics;
    // The caption is only the starting text: FillMetrics lets the record, the item and the owner
    // replace it, so that the tip is measured and shown with the resulting text.
    metrics.strText = item->GetCaption(column);
    FillMetrics(column, item, &metrics);
    metrics.strText.TrimRight();
    if (metrics.strText.IsEmpty())
        return;
    STK_REPORTRECORDITEM_ARGS args(m_pControl, this, column);
    args.pItem = item;
    args.rcItem = cell;
    // From here on cell stands for the caption's area rather than the whole cell; the width test
    // and the tip's position both use it.
    item->GetCaptionRect(&args, cell);
    win::CClientDC dc(m_pControl);
    win::HGDIOBJ old = win::SelectObject(
        dc, (metrics.pFont ? metrics.pFont : m_pControl->GetPaintManager()->GetTextFont())->GetSafeHandle());
    const int width = m_pControl->GetPaintManager()->MeasureCaption(&dc, metrics.strText);
    win::SelectObject(dc, old);
    // Four pixels are kept as margin: in a caption area 100 wide, a text of 96 counts as fitting
    // and one of 97 gets a tip.
    if (width <= cell.right - cell.left - 4)
        return;
    POINT topLeft{cell.left - 1, cell.top - 1};
    // The tip is a popup window, which is placed in screen coordinates, while the cell is in the
    // control's client coordinates.
    win::ClientToScreen(m_pControl->GetSafeHwnd(), &topLeft);
    const RECT hover{topLeft.x, topLeft.y, topLeft.x + (cell.right - cell.left), topLeft.y + (cell.bottom - cell.top)};
    // Font, text and rectangle must be set before Activate, which measures the text in that font
    // and places the window from that rectangle. Create does nothing when the window already
    // exists.
    tip->Create(m_pControl);
    tip->SetFont(metrics.pFont ? metrics.pFont : m_pControl->GetPaintManager()->GetTextFont());
    tip->SetTipText(metrics.strText);
    tip->SetHoverRect(hover);
    tip->Activate(TRUE);
    // Asks Windows for WM_MOUSELEAVE when the pointer leaves the control. Such a request ends once
    // the message is sent, so it is made again with each tip.
    win::TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = win::TME_LEAVE;
    track.hwndTrack = m_pControl->GetSafeHwnd();
    win::TrackMouseEvent(&track);
}

// Group rows.

void CSTKReportGroupRow::Draw(CDC* dc, RECT rect, int offset) {
    // A group row is drawn as one piece. It scrolls only while no column is frozen, and its final
    // place is stored with SetRect for the tool hit test. The paint manager fills the metrics
    // first, then the owner may change them, and only then is the row drawn.
    CSTKReportControl* control = GetControl();
    if (!control)
        return;
    dc->SetBkMode(win::TRANSPARENT);
    if (control->GetFreezeColumnsCount() == 0)
        STKRptOffset(rect, -offset, 0);
    SetRect(rect);
    STK_REPORTRECORDITEM_METRICS metrics;
    metrics.strText = GetCaption();
    control->GetPaintManager()->FillGroupRowMetrics(this, &metrics, FALSE);
    STK_REPORTRECORDITEM_DRAWARGS args;
    args.pDC = dc;
    args.pControl = control;
    args.pRow = this;
    args.rcItem = rect;
    control->NotifyItemMetrics(&args, &metrics);
    control->GetPaintManager()->DrawGroupRow(dc, this, rect, &metrics);
}

void CSTKReportGroupRow::OnClick(POINT point) {
    // Only the glyph reacts to a single click; a click elsewhere on the group row does nothing
    // here.
    if (STKRptContains(GetGlyphRect(), point))
        SetExpanded(!IsExpanded());
}

void CSTKReportGroupRow::OnDblClick(POINT point) {
    // A double click on the glyph was a click first, which toggled already.
    if (STKRptContains(GetGlyphRect(), point))
        return;
    // The group is toggled before the base class handles the double click, so an owner notified
    // from there sees the new state.
    SetExpanded(!IsExpanded());
    CSTKReportRow::OnDblClick(point);
}

// The cell tip window.

namespace {

// Create registers the window class under this name and makes the window from it, so both uses
// must share it.
constexpr const char* kRowTipClass = "STKReportTip";

}  // namespace

namespace {

// Fills the tool information with the control, the rectangle, the tool id
// and a copy of the text the tooltip filter frees.
win::INT_PTR rowFillTool(win::TOOLINFO* info, CSTKReportControl* control, const RECT& rect, const void* tool,
                         const win::CString& text) {
    // A null info asks only whether there is a tool here. The answer is the tool's address, so
    // each item or group row has an id of its own and moving to another one changes the tool. The
    // copy includes the closing zero: five characters take 6 bytes. If the allocation fails, the
    // text stays null.
    if (info) {
        info->hwnd = control->GetSafeHwnd();
        info->uId = reinterpret_cast<win::UINT_PTR>(tool);
        info->rect = rect;
        const std::size_t size = static_cast<std::size_t>(text.GetLength()) + 1;
        info->lpszText = static_cast<char*>(std::malloc(size));
        if (info->lpszText)
            std::memcpy(info->lpszText, text.GetString(), size);
    }
    return static_cast<win::INT_PTR>(reinterpret_cast<win::UINT_PTR>(tool));
}

}  // namespace

// Answers -1, the value for no tool, when the point hits no item or the text is empty. The owner
// can change the item's tooltip first, and answering a single space suppresses it.
win::INT_PTR CSTKReportRow::OnToolHitTest(POINT point, win::TOOLINFO* info) {
    if (!m_pControl)
        return -1;
    RECT cell{};
    CSTKReportColumn* column = nullptr;
    CSTKReportRecordItem* item = HitTest(point, &cell, &column);
    if (!item)
        return -1;
    win::CString text = item->GetTooltip();
    m_pControl->NotifyTipText(this, item, &text);
    if (text.IsEmpty() || text == " ")
        return -1;
    return rowFillTool(info, m_pControl, cell, item, text);
}

// The whole group row is one tool, with the row itself as its id.
win::INT_PTR CSTKReportGroupRow::OnToolHitTest(POINT point, win::TOOLINFO* info) {
    if (!GetControl() || !STKRptContains(GetRect(), point) || GetTooltip().IsEmpty())
        return -1;
    return rowFillTool(info, GetControl(), GetRect(), this, GetTooltip());
}

// Makes the window once; later calls keep it, together with the control it was first made for. It
// starts hidden and without size, and Activate gives it both its place and its visibility.
BOOL CSTKReportTip::Create(CSTKReportControl* control) {
    if (GetSafeHwnd())
        return TRUE;
    m_pControl = control;
    STKRegisterWindowClass(nullptr, kRowTipClass, 0);
    return CreateEx(win::WS_EX_TOOLWINDOW, kRowTipClass, "", win::WS_POPUP, 0, 0, 0, 0,
                    control ? control->GetSafeHwnd() : nullptr, nullptr);
}

// The tip makes its own font from the given one's description, so it does not depend on how long
// the caller's font lives. The old font is deleted first; a null or unreadable font leaves the tip
// with none.
void CSTKReportTip::SetFont(win::CFont* font) {
    m_fntToolTip.DeleteObject();
    win::LOGFONT lf{};
    if (font && font->GetSafeHandle() && font->GetObject(sizeof lf, &lf))
        m_fntToolTip.CreateFontIndirect(&lf);
}

// The rectangle is kept even when there is no window yet, as Activate starts from it.
void CSTKReportTip::SetHoverRect(const RECT& rect) {
    m_rcHover = rect;
    if (GetSafeHwnd())
        win::MoveWindow(GetSafeHwnd(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

void CSTKReportTip::Activate(BOOL show) {
    if (!GetSafeHwnd())
        return;
    // Hiding keeps the window, its size and the remembered item and row, so this alone does not
    // make ShowToolTip treat the same cell as new.
    if (!show) {
        win::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE |
                              win::SWP_NOZORDER);
        return;
    }
    win::CClientDC dc(this);
    win::HGDIOBJ old = win::SelectObject(dc, m_fntToolTip.GetSafeHandle());
    win::SIZE size{};
    win::GetTextExtentPoint32(dc, m_strTooltipText, m_strTooltipText.GetLength(), &size);
    win::SelectObject(dc, old);
    RECT r = m_rcHover;
    // The width follows the text, with 3 pixels on either side: a text 120 wide gives a window of
    // 126. The height stays that of the hover rectangle.
    r.right = r.left + size.cx + 6;
    // The window is moved and sized first and shown only by the second call, so it does not appear
    // at its former place. Neither call activates it, which leaves the keyboard focus in the
    // control.
    win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      win::SWP_NOACTIVATE);
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE);
}

BOOL CSTKReportTip::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    // Being transparent to hit tests, the tip lets mouse messages through to the control beneath,
    // so moves and clicks on the covered cell still arrive there.
    if (message == win::WM_NCHITTEST) {
        *result = win::HTTRANSPARENT;
        return TRUE;
    }
    // Erasing is reported as done because painting fills the whole client area; a separate erase
    // would only add flicker.
    if (message == win::WM_ERASEBKGND) {
        *result = TRUE;
        return TRUE;
    }
    if (message == win::WM_PAINT) {
        win::CPaintDC dc(this);
        RECT client{};
        GetClientRect(&client);
        dc.FillSolidRect(&client, win::GetSysColor(win::COLOR_INFOBK));
        win::HBRUSH frame = win::CreateSolidBrush(win::GetSysColor(win::COLOR_INFOTEXT));
        win::FrameRect(dc, &client, frame);
        win::DeleteObject(frame);
        dc.SetTextColor(win::GetSysColor(win::COLOR_INFOTEXT));
        dc.SetBkMode(win::TRANSPARENT);
        win::HGDIOBJ old = win::SelectObject(dc, m_fntToolTip.GetSafeHandle());
        // Starting 2 pixels above the window raises the centred text by one: in a height of 18 the
        // middle is at 8 instead of 9. The left margin of 3 matches the width reckoned in
        // Activate.
        RECT text{client.left + 3, client.top - 2, client.right, client.bottom};
        // DT_NOPREFIX shows an ampersand in the caption as it is instead of underlining the next
        // character.
        dc.DrawText(m_strTooltipText, m_strTooltipText.GetLength(), &text,
                    win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX);
        win::SelectObject(dc, old);
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
