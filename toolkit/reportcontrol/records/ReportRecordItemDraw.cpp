// A record item's drawing into its cell and its answers to the user: check
// box clicks and the space key, hyperlink clicks, and the permission
// checks before editing. The preview item's band is drawn here too.
#include "toolkit/reportcontrol/records/ReportRecordItem.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportHyperlink.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemDetails.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>

namespace VNT {

using win::BOOL;
using win::CDC;
using win::CString;
using win::FALSE;
using win::POINT;
using win::RECT;
using win::SIZE;
using win::TRUE;

namespace {

// Holds one reference on each object for a scope, so that an owner that
// deletes the record inside a notification does not pull the item, row or
// column away from the code still running.
class ItemDrawHold {
public:
    // Null arguments keep their slot in m_objects as null, and both loops step over them, so a
    // caller without a row or column can still use the hold.
    ItemDrawHold(CSTKReportControl* control, CSTKReportRow* row, CSTKReportColumn* column, CSTKReportRecordItem* item)
        : m_objects{control, row, column, item} {
        for (win::CCmdTarget* o : m_objects)
            if (o)
                o->InternalAddRef();
        // The record is fetched once and kept in m_record, so the destructor releases the same
        // record that was referenced here, even if the item has been detached from it in between.
        if (item && item->GetRecord()) {
            m_record = item->GetRecord();
            m_record->InternalAddRef();
        }
    }
    // Releases run in the reverse order of the array: record, item, column, row, and the control
    // last, so the control outlives the objects that may still refer to it while they go.
    ~ItemDrawHold() {
        if (m_record)
            m_record->InternalRelease();
        for (int i = 3; i >= 0; --i)
            if (m_objects[i])
                m_objects[i]->InternalRelease();
    }
    ItemDrawHold(const ItemDrawHold&) = delete;
    ItemDrawHold& operator=(const ItemDrawHold&) = delete;

private:
    win::CCmdTarget* m_objects[4];
    win::CCmdTarget* m_record = nullptr;
};

// The section of the item's record: 1 header records, 2 footer records,
// else 0.
int itemSectionOf(CSTKReportControl* control, CSTKReportRecordItem* item, CSTKReportRow* row) {
    // A row already knows its section. Without one the record is searched for by address in the
    // header records, then in the footer records. The body is not searched, so 0 also stands for a
    // record found in neither and for an item without a record.
    if (row)
        return row->GetSection();
    CSTKReportRecord* record = item->GetRecord();
    for (int section = 1; record && section <= 2; ++section) {
        CSTKReportRecords* records = section == 1 ? control->GetHeaderRecords() : control->GetFooterRecords();
        for (int i = 0; i < records->GetCount(); ++i)
            if (records->GetAt(i) == record)
                return section;
    }
    return 0;
}

}  // namespace

// Draws background, tree glyph, check box, icon and caption in that order, each taking its space
// from what the one before left. Returns the width the content needs, which can exceed the cell,
// or 0 without a control or DC.
int CSTKReportRecordItem::Draw(STK_REPORTRECORDITEM_DRAWARGS* args) {
    if (!args || !args->pControl || !args->pDC)
        return 0;
    CSTKReportControl* control = args->pControl;
    CSTKReportPaintManager* paint = control->GetPaintManager();
    CDC* dc = args->pDC;
    // RestoreDC at the end undoes the clipping and both colour changes, so nothing set here
    // reaches the next cell. There must be no return between the two calls.
    const int saved = dc->SaveDC();
    win::IntersectClipRect(*dc, args->rcItem.left, args->rcItem.top - 1, args->rcItem.right, args->rcItem.bottom);
    STK_REPORTRECORDITEM_METRICS metricsBlock;
    STK_REPORTRECORDITEM_METRICS* metrics = &metricsBlock;
    // The caption goes in before the row's GetItemMetrics runs, so the row sees it and can replace
    // it; from here on the text is read from metrics, not from the item.
    metrics->strText = GetCaption(args->pColumn);
    metrics->nColumnAlignment = args->nTextAlign;
    if (args->pRow)
        args->pRow->GetItemMetrics(args, metrics);
    if (metrics->clrBackground != kNoColor)
        dc->FillSolidRect(&args->rcItem, metrics->clrBackground);
    // A reference, not a copy: each step below that moves an edge changes args->rcItem itself, and
    // that is how OnDrawCaption learns where the caption may start. The background is filled first
    // because it needs the whole cell.
    RECT& rect = args->rcItem;
    const int left = rect.left;
    if (args->pColumn && args->pColumn->IsTreeColumn() && args->pRow) {
        CSTKReportRow* row = args->pRow;
        // Group levels are taken off since only the depth inside the group indents here. A root
        // row stays at 0, while deeper rows get one step more: depth 1 asks for the indent of 2,
        // depth 2 for that of 3.
        int depth = row->GetTreeDepth() - row->GetGroupLevel();
        if (depth > 0)
            ++depth;
        rect.left += control->GetIndent(depth);
        RECT glyph = rect;
        // The call with a null DC is made for the size alone; the one with the real DC below does
        // the painting.
        const SIZE size = paint->DrawExpandGlyph(nullptr, glyph, row->IsExpanded());
        paint->DrawTreeConnectors(args, metrics, rect, size);
        const int align = args->nTextAlign;
        if (align & 0x400000)
            glyph.left = rect.right - size.cx - 2;
        else
            glyph.right = glyph.left + size.cx + 2;
        if (align & 0x4000000)
            glyph.top = rect.bottom - size.cy - 2;
        else if (align & 0x1000000)
            glyph.bottom = rect.top + size.cy + 2;
        // Only a row with children paints a glyph and stores its rectangle, but the space is taken
        // from the cell in either case, so captions of leaf and parent rows at one depth line up.
        if (row->HasChildren()) {
            RECT drawn = glyph;
            paint->DrawExpandGlyph(dc, drawn, row->IsExpanded());
            row->SetGlyphRect(glyph);
        }
        rect.left += size.cx + 2;
    }
    dc->SetTextColor(metrics->clrForeground);
    win::HGDIOBJ oldFont =
        win::SelectObject(*dc, (metrics->pFont ? metrics->pFont : paint->GetTextFont())->GetSafeHandle());
    dc->SetBkColor(metrics->clrBackground != kNoColor ? metrics->clrBackground : paint->GetControlBackColor(control));
    if (GetHasCheckbox())
        DrawCheckBox(args, rect);
    const int icon = metrics->nItemIcon != -1 ? metrics->nItemIcon : GetIconIndex();
    if (icon != -1)
        paint->DrawItemIcon(args, rect, icon);
    // The distance the left edge has travelled so far is taken before the virtual OnDrawCaption,
    // which could change the rectangle. With 20 pixels moved and a caption 50 wide, the result is
    // 50 + 20 + 4 = 74.
    const int moved = rect.left - left;
    OnDrawCaption(args, metrics);
    // The caption is measured while the item's own font is still selected, so this must stay ahead
    // of putting the old font back.
    const int width = paint->MeasureCaption(dc, metrics->strText);
    win::SelectObject(*dc, oldFont);
    dc->RestoreDC(saved);
    return width + moved + 4;
}

void CSTKReportRecordItem::OnDrawCaption(STK_REPORTRECORDITEM_DRAWARGS* args, STK_REPORTRECORDITEM_METRICS* metrics) {
    args->pControl->GetPaintManager()->DrawItemCaption(args, metrics);
}

// Paints the box and takes its space out of rect, which belongs to the caller.
void CSTKReportRecordItem::DrawCheckBox(STK_REPORTRECORDITEM_DRAWARGS* args, RECT& rect) {
    CSTKReportPaintManager* paint = args->pControl->GetPaintManager();
    const BOOL enabled = IsEditable() && (!args->pColumn || args->pColumn->IsEditable());
    // The glyphs are laid out as unchecked, checked, disabled unchecked, disabled checked: a
    // checked box in a read-only column is stkGlyphCheck + 1 + 2.
    const int glyph = stkGlyphCheck + (IsChecked() ? 1 : 0) + (enabled ? 0 : 2);
    // This is the rectangle OnClick tests the click against, stored before the box's space is cut
    // off.
    SetGlyphRect(rect);
    const SIZE size = paint->DrawGlyph(nullptr, rect, glyph);
    RECT box = rect;
    const int align = args->nTextAlign & 0xFF00000;
    if (align & 0x200000) {
        // A centred box leaves rect as it is. For a cell from 0 to 100 and a box 14 wide, it
        // starts at 50 - 7 - 1 = 42.
        box.left = (rect.left + rect.right) / 2 - size.cx / 2 - 1;
    } else if (align & 0x400000) {
        box.left = rect.right - size.cx - 2;
        rect.right = box.left;
    } else {
        // The box is inset by 2 and the caption starts where the box ends. The top and bottom bits
        // are looked at in this branch only.
        box.left = rect.left + 2;
        rect.left = rect.left + size.cx + 2;
        if (align & 0x1000000)
            box.bottom = box.top + size.cy + 2;
        else if (align & 0x4000000)
            box.top = box.bottom - size.cy - 2;
    }
    box.right = box.left + size.cx;
    paint->DrawGlyph(args->pDC, box, glyph);
}

void CSTKReportRecordItem::GetCaptionRect(STK_REPORTRECORDITEM_ARGS* args, RECT& rect) {
    if (!args || !args->pControl)
        return;
    CSTKReportPaintManager* paint = args->pControl->GetPaintManager();
    if (GetHasCheckbox()) {
        const SIZE size = paint->DrawGlyph(nullptr, rect, stkGlyphCheck);
        rect.left += size.cx + 2;
    }
    // The icon call is made for its effect on rect, so draw.pDC is left unset.
    if (GetIconIndex() != -1) {
        STK_REPORTRECORDITEM_DRAWARGS draw;
        draw.pControl = args->pControl;
        draw.pRow = args->pRow;
        draw.pColumn = args->pColumn;
        draw.pItem = this;
        draw.nTextAlign = args->pColumn ? args->pColumn->GetAlignment() : 0;
        paint->DrawItemIcon(&draw, rect, GetIconIndex());
    }
}

// Asks the owner for permission. The block starts zeroed, so an owner that does not answer allows
// the edit; setting bCancel refuses it.
BOOL CSTKReportRecordItem::OnRequestEdit(STK_REPORTRECORDITEM_ARGS* args) {
    if (!args || !args->pControl)
        return FALSE;
    STK_NM_REPORTREQUESTEDIT block{};
    block.item.pRow = args->pRow;
    block.item.pItem = this;
    block.item.pColumn = args->pColumn;
    args->pControl->NotifyOwner(kSTKReportNotifyRequestEdit, &block.item.hdr);
    return !block.bCancel;
}

// The section's flag and the item's own flag must both allow editing. After that a column has the
// last word, and only without a column do the item's edit options decide; an item with no such
// options is then read-only.
BOOL CSTKReportRecordItem::IsAllowEdit(STK_REPORTRECORDITEM_ARGS* args) {
    if (!args || !args->pControl)
        return FALSE;
    CSTKReportControl* control = args->pControl;
    const int section = itemSectionOf(control, this, args->pRow);
    const BOOL sectionEditable = section == 1   ? control->m_bHeaderRecordsEditable
                                 : section == 2 ? control->m_bFooterRecordsEditable
                                                : control->m_bBodyEditable;
    if (!sectionEditable || !IsEditable())
        return FALSE;
    if (args->pColumn)
        return args->pColumn->IsEditable();
    return m_pDetails && m_pDetails->pEditOptions ? m_pDetails->pEditOptions->m_bAllowEdit : FALSE;
}

void CSTKReportRecordItem::OnClick(STK_REPORTRECORDITEM_CLICKARGS* args) {
    if (!args || !args->pControl)
        return;
    CSTKReportControl* control = args->pControl;
    ItemDrawHold hold(control, args->pRow, args->pColumn, this);
    // The owner is asked last, once all the local conditions hold. It is asked before the hit
    // test, so a click beside the box also sends the request.
    if (IsEditable() && GetHasCheckbox() && (!args->pColumn || args->pColumn->IsEditable()) && OnRequestEdit(args)) {
        RECT glyph = GetGlyphRect();
        // One virtual record's items serve every row: the clicked row's
        // height counts, with the horizontal extent of the last draw.
        if (control->IsVirtualMode()) {
            glyph.top = args->rcItem.top;
            glyph.bottom = args->rcItem.bottom;
        }
        if (STKRptContains(glyph, args->ptClient)) {
            // With toggling off the state stays, but the check notification still goes out, so the
            // owner can set the state itself. The return below keeps a box click from also editing
            // or sending the click notification.
            if (control->m_bToggleCheckOnClick)
                SetChecked(!IsChecked());
            control->RequestRedraw();
            control->NotifyItem(args->pRow, this, args->pColumn, kSTKReportNotifyCheck, &args->ptClient, -1);
            return;
        }
    }
    if (IsAllowEdit(args) && control->m_bEditOnSingleClick)
        control->EditItem(args);
    control->NotifyItem(args->pRow, this, args->pColumn, kSTKReportNotifyClick, &args->ptClient, -1);
    // A click on a link therefore sends two notifications: the plain click with -1, then the
    // hyperlink one with the link's index.
    const int link = HitTestHyperlink(args->ptClient);
    if (link >= 0)
        control->NotifyItem(args->pRow, this, args->pColumn, kSTKReportNotifyHyperlink, &args->ptClient, link);
}

void CSTKReportRecordItem::OnDblClick(STK_REPORTRECORDITEM_CLICKARGS* args) {
    if (!args || !args->pControl)
        return;
    CSTKReportControl* control = args->pControl;
    ItemDrawHold hold(control, args->pRow, args->pColumn, this);
    // The opposite test to the one in OnClick, so only one of the two gestures opens the editor.
    if (IsAllowEdit(args) && !control->m_bEditOnSingleClick)
        control->EditItem(args);
    control->NotifyItem(args->pRow, this, args->pColumn, kSTKReportNotifyDblClick, &args->ptClient, -1);
}

BOOL CSTKReportRecordItem::OnMouseMove(win::UINT, POINT point, CSTKReportControl*) {
    if (HitTestHyperlink(point) < 0)
        return FALSE;
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_HAND));
    return TRUE;
}

// The space key follows the same conditions as a click on the box, but without a hit test and with
// a null point. A space that does not toggle falls through to editing like other characters.
BOOL CSTKReportRecordItem::OnChar(STK_REPORTRECORDITEM_ARGS* args, win::UINT ch) {
    if (!args || !args->pControl)
        return FALSE;
    CSTKReportControl* control = args->pControl;
    ItemDrawHold hold(control, args->pRow, args->pColumn, this);
    if (ch == ' ' && IsEditable() && GetHasCheckbox() && (!args->pColumn || args->pColumn->IsEditable()) &&
        OnRequestEdit(args)) {
        if (control->m_bToggleCheckOnClick)
            SetChecked(!IsChecked());
        control->RequestRedraw();
        control->NotifyItem(args->pRow, this, args->pColumn, kSTKReportNotifyCheck, nullptr, -1);
        return TRUE;
    }
    if (IsAllowEdit(args))
        return control->EditItem(args);
    return FALSE;
}

// Returns the index of the first link whose spot contains the point, so the earlier one wins where
// spots overlap, or -1 for none.
int CSTKReportRecordItem::HitTestHyperlink(POINT point) {
    for (int i = 0; i < GetHyperlinksCount(); ++i) {
        const CSTKReportHyperlink* link = GetHyperlinkAt(i);
        if (link && STKRptContains(link->m_rcHyperSpot, point))
            return i;
    }
    return -1;
}

// The preview item.

void CSTKReportRecordItemPreview::GetItemMetrics(STK_REPORTRECORDITEM_ARGS* args,
                                                 STK_REPORTRECORDITEM_METRICS* metrics) {
    // The base fills the metrics first, and the preview colour and font then replace its choices;
    // the other way round they could be lost.
    CSTKReportRecordItem::GetItemMetrics(args, metrics);
    if (!args || !args->pControl)
        return;
    CSTKReportPaintManager* paint = args->pControl->GetPaintManager();
    metrics->clrForeground = paint->m_clrPreviewText;
    metrics->pFont = paint->GetPreviewFont();
}

void CSTKReportRecordItemPreview::GetCaptionRect(STK_REPORTRECORDITEM_ARGS* args, RECT& rect) {
    if (!args || !args->pControl)
        return;
    const RECT& indent = args->pControl->GetPaintManager()->m_rcPreviewIndent;
    // With indents of 20 left, 5 right and 3 bottom, {10, 50, 200, 90} becomes {28, 49, 195, 93}.
    rect = RECT{rect.left + indent.left - 2, rect.top - 1, rect.right - indent.right, rect.bottom + indent.bottom};
}

void CSTKReportRecordItemPreview::OnDrawCaption(STK_REPORTRECORDITEM_DRAWARGS* args,
                                                STK_REPORTRECORDITEM_METRICS* metrics) {
    // Font and text colour are those Draw has already selected into the DC from the metrics.
    CSTKReportPaintManager* paint = args->pControl->GetPaintManager();
    if (!paint->m_bPreviewMode || metrics->strText.IsEmpty())
        return;
    const RECT& indent = paint->m_rcPreviewIndent;
    RECT r{args->rcItem.left + indent.left, args->rcItem.top + indent.top, args->rcItem.right - indent.right,
           args->rcItem.bottom - indent.bottom};
    args->pDC->DrawText(metrics->strText, metrics->strText.GetLength(), &r, win::DT_WORDBREAK | win::DT_NOPREFIX);
}

int CSTKReportRecordItemPreview::GetPreviewHeight(CDC* dc, CSTKReportRow* row, int width) {
    if (!dc || !row || !row->GetControl())
        return 0;
    CSTKReportControl* control = row->GetControl();
    STK_REPORTRECORDITEM_METRICS metrics;
    metrics.strText = GetCaption(nullptr);
    row->FillMetrics(nullptr, this, &metrics);
    // Tested after FillMetrics, which receives the text and may change it.
    if (metrics.strText.IsEmpty())
        return 0;
    CSTKReportPaintManager* paint = control->GetPaintManager();
    const RECT& indent = paint->m_rcPreviewIndent;
    win::HGDIOBJ old =
        win::SelectObject(*dc, (metrics.pFont ? metrics.pFont : paint->GetPreviewFont())->GetSafeHandle());
    // The width left for wrapping: 300 wide with indents of 15 and 10 and a group indent of 20
    // leaves 255. Top and bottom are 0 as only the width matters here.
    const RECT band{0, 0, width - indent.right - (control->GetGroupIndent() + indent.left), 0};
    const int lines = paint->CountPreviewLines(dc, band, metrics.strText);
    // One blank gives the line height of the selected font, so three lines of 16 with indents of 2
    // and 4 make 54.
    SIZE blank{};
    win::GetTextExtentPoint32(*dc, " ", 1, &blank);
    win::SelectObject(*dc, old);
    return lines * blank.cy + indent.top + indent.bottom;
}

}  // namespace VNT
