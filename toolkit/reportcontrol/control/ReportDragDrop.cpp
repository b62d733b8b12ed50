// Dragging records out of a report and dropping them into one: the drag
// started from a press on a selected row, the drop target with its
// insertion line, and scrolling while the pointer rests near the body's
// top or bottom edge.
#include "toolkit/reportcontrol/control/ReportControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/ole/COleDataObject.h"
#include "platform/mfc/ole/COleDataSource.h"
#include "platform/mfc/ole/COleDropTarget.h"
#include "platform/mfc/window/CDC.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "toolkit/reportcontrol/columns/ReportColumns.h"
#include "toolkit/reportcontrol/paint/ReportGeometry.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecords.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"
#include "toolkit/reportcontrol/rows/ReportSelectedRows.h"

#include <cstdlib>
#include <vector>

namespace VNT {

using win::BOOL;
using win::DWORD;
using win::FALSE;
using win::TRUE;

// Forwards the drag events to the report whose window it serves.
class CSTKReportControl::CReportDropTarget : public win::COleDropTarget {
public:
    // Entering counts as a first move over the report, so the effect and the insertion line are
    // settled with the very first event.
    win::DROPEFFECT OnDragEnter(win::CWnd* wnd, win::COleDataObject* data, DWORD keyState, win::CPoint point) override {
        return OnDragOver(wnd, data, keyState, point);
    }
    win::DROPEFFECT OnDragOver(win::CWnd* wnd, win::COleDataObject* data, DWORD keyState, win::CPoint point) override {
        // The window arrives as a plain CWnd; one that is not a report refuses the drag here and
        // the drop in OnDrop.
        auto* report = dynamic_cast<CSTKReportControl*>(wnd);
        return report ? report->OnDragOver(data, keyState, win::POINT{point.x, point.y}) : win::DROPEFFECT_NONE;
    }
    void OnDragLeave(win::CWnd* wnd) override {
        // A null data object offers no format, so OnDragOver settles on no effect, which clears
        // the insertion line and stops the scrolling. The point is not read on that path.
        if (auto* report = dynamic_cast<CSTKReportControl*>(wnd))
            report->OnDragOver(nullptr, 0, win::POINT{-1, -1});
    }
    BOOL OnDrop(win::CWnd* wnd, win::COleDataObject* data, win::DROPEFFECT effect, win::CPoint point) override {
        auto* report = dynamic_cast<CSTKReportControl*>(wnd);
        return report ? report->OnDrop(data, effect, win::POINT{point.x, point.y}) : FALSE;
    }
};

namespace {

// Rows within this many pixels of the body's top or bottom edge scroll.
constexpr int kDragScrollBand = 20;
// An internal drag scrolls only after moving this far towards the edge.
constexpr int kDragScrollStart = 3;
// Milliseconds, as SetTimer takes them.
constexpr win::UINT kDragScrollPeriod = 200;

// Answers false for a missing data object and for format 0, so callers need not test either one
// first.
bool dragOffers(win::COleDataObject* data, win::UINT format) {
    return data && format && data->IsDataAvailable(static_cast<win::CLIPFORMAT>(format));
}

}  // namespace

// A null or empty name leaves the format at 0, and that clears the flags too: dragging out and
// dropping in are then both off. It may be called again to change the settings, since the drop
// target object is created once and kept.
void CSTKReportControl::EnableDragDrop(const char* formatName, DWORD flags) {
    m_cfDrag = formatName && *formatName ? win::RegisterClipboardFormat(formatName) : 0;
    m_dwDragFlags = m_cfDrag ? flags : 0;
    if (!m_pDropTarget)
        m_pDropTarget = new CReportDropTarget;
    // The window takes drops only while they are accepted.
    m_pDropTarget->Revoke();
    // Revoking comes first because OLE refuses a second registration of a window that already has
    // a drop target. Without a window the format and flags are kept but nothing is registered.
    if (m_hWnd && (m_dwDragFlags & kSTKReportDropAccepted))
        m_pDropTarget->Register(this);
}

void CSTKReportControl::releaseDropTarget() {
    if (!m_pDropTarget)
        return;
    // OLE holds on to a registered target, so it is revoked before the object is deleted. The null
    // pointer then lets EnableDragDrop build a new one.
    m_pDropTarget->Revoke();
    delete m_pDropTarget;
    m_pDropTarget = nullptr;
}

// Dragging out.

void CSTKReportControl::OnBeginDrag(win::POINT point) {
    // The owner hears of the drag even when no format is registered, because the notification is
    // evaluated first. A nonzero answer ends the matter here.
    if (NotifyItem(nullptr, nullptr, nullptr, kSTKReportNotifyBeginDragItem, &point, -1) || !m_cfDrag)
        return;
    if (m_pSelectedRows->GetCount() == 0 || (m_dwDragFlags & (kSTKReportDragCopy | kSTKReportDragMove)) == 0)
        return;
    // A selected group carries its records: it opens and its rows join.
    for (int i = m_pSelectedRows->GetCount() - 1; i >= 0; --i) {
        // The index runs down from the count at the start, so the loop stays bounded although Add
        // enlarges the selection on the way.
        CSTKReportRow* row = m_pSelectedRows->GetAt(i);
        if (!row || !row->IsGroupRow())
            continue;
        if (!row->IsExpanded())
            row->SetExpanded(TRUE);
        if (CSTKReportRows* children = row->GetChildRows())
            for (int c = 0; c < children->GetCount(); ++c)
                if (CSTKReportRow* child = children->GetAt(c))
                    m_pSelectedRows->Add(child);
    }
    // Written after the groups have opened, so that the rows that joined are part of the block.
    // Without a block there is nothing to drag.
    void* block = writeSelectedRecords();
    if (!block) {
        StopAutoScroll();
        return;
    }
    auto* records = new CSTKReportRecords(TRUE);
    GetSelectedRecords(records);
    STK_NM_REPORTDRAG drag{};
    drag.pRecords = records;
    // Stays set while DoDragDrop runs its modal loop, during which this control's own OnDragOver
    // and OnDrop may be called. They use it to tell a drag from here from one that came from
    // elsewhere.
    m_bDragFromHere = TRUE;
    if (NotifyOwner(kSTKReportNotifyBeginDrag, &drag.hdr) == -1) {
        // An answer of -1 refuses the drag. No data source has taken the block yet, so it is freed
        // by hand.
        win::GlobalFree(block);
    } else {
        // Shifts the two drag flag bits down onto the OLE effects copy (1) and move (2). With both
        // bits set, for example, 6 >> 1 gives 3, copy or move.
        const DWORD effects = (m_dwDragFlags >> 1) & 3;
        win::DROPEFFECT result = win::DROPEFFECT_NONE;
        {
            win::COleDataSource source;
            // The data source owns the block from here on and frees it, so this branch has no
            // GlobalFree. The inner scope ends the source before the owner is told the result.
            source.CacheGlobalData(static_cast<win::CLIPFORMAT>(m_cfDrag), block);
            result = source.DoDragDrop(effects);
        }
        m_bDragFromHere = FALSE;
        drag.dropEffect = result;
        NotifyOwner(kSTKReportNotifyDragDone, &drag.hdr);
        // A finished move takes the records out of here (a refused or
        // cancelled one leaves them).
        if (result == win::DROPEFFECT_MOVE && (m_dwDragFlags & kSTKReportDragMove))
            Cut();
    }
    records->InternalRelease();
    m_bDragFromHere = FALSE;
    StopAutoScroll();
}

// Dragging over.

DWORD CSTKReportControl::OnDragOver(win::COleDataObject* data, DWORD keyState, win::POINT point) {
    // Moving is the default and Ctrl turns it into a copy. The checks that follow can still
    // withdraw the effect.
    DWORD effect = (keyState & win::MK_CONTROL) ? win::DROPEFFECT_COPY : win::DROPEFFECT_MOVE;
    if (!m_cfDrag || !(m_dwDragFlags & kSTKReportDropAccepted) || !dragOffers(data, m_cfDrag))
        effect = win::DROPEFFECT_NONE;
    // The old position is kept for comparison, so the report is redrawn just when the line
    // appears, moves or goes, and not at every mouse move.
    const int before = m_nDropLineY;
    m_nDropLineY = -1;
    if (effect != win::DROPEFFECT_NONE) {
        DoAutoScroll(m_ptButtonDown, point);
        // A sort or group order decides where records go, so no line is shown then. OnDrop relies
        // on this: without a line it refuses to rearrange the control's own records.
        const bool ordered = m_pColumns->GetSortOrder()->GetCount() > 0 || m_pColumns->GetGroupsOrder()->GetCount() > 0;
        if (!ordered) {
            CSTKReportRow* row = HitTest(point);
            if (row && row->GetRecord()) {
                // Neighbouring rows share one line. With rows at 40 to 60 and 60 to 80, the lower
                // half of the first gives 60 - 1 = 59 and the upper half of the second gives 60 -
                // 1 = 59 as well.
                const win::RECT rc = row->GetRect();
                m_nDropLineY = point.y > (rc.top + rc.bottom) / 2 ? rc.bottom - 1 : rc.top - 1;
            }
        }
    } else {
        StopAutoScroll();
    }
    if (before != m_nDropLineY)
        RequestRedraw();
    return effect;
}

void CSTKReportControl::DrawDropLine(win::CDC* dc) {
    if (m_nDropLineY < 0 || !dc)
        return;
    const win::COLORREF color = m_pPaintManager->m_clrHighlight;
    const int y = m_nDropLineY, l = m_rcBodyArea.left, r = m_rcBodyArea.right;
    const win::RECT line{l, y, r, y + 1};
    dc->FillSolidRect(&line, color);
    // A short shaft with an arrow head, pointing inwards from each end of the line. The right one
    // mirrors the left from r - 1, the last pixel inside the body: with l = 0 and r = 100 the tips
    // lie at 7 and 92.
    const win::POINT left[7] = {{l, y - 2},     {l + 2, y - 2}, {l + 2, y - 5}, {l + 7, y},
                                {l + 2, y + 5}, {l + 2, y + 2}, {l, y + 2}};
    const win::POINT right[7] = {{r - 1, y - 2}, {r - 3, y - 2}, {r - 3, y - 5}, {r - 8, y},
                                 {r - 3, y + 5}, {r - 3, y + 2}, {r - 1, y + 2}};
    win::HBRUSH brush = win::CreateSolidBrush(color);
    // Polygon outlines with the selected pen, so the pen has the fill's colour.
    win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, color);
    win::HGDIOBJ oldBrush = win::SelectObject(*dc, brush), oldPen = win::SelectObject(*dc, pen);
    win::Polygon(*dc, left, 7);
    win::Polygon(*dc, right, 7);
    // The old objects go back first, since a brush or pen must not be deleted while it is selected
    // into a device context.
    win::SelectObject(*dc, oldBrush);
    win::SelectObject(*dc, oldPen);
    win::DeleteObject(brush);
    win::DeleteObject(pen);
}

// Scrolling while dragging.

void CSTKReportControl::DoAutoScroll(win::POINT start, win::POINT point) {
    const int drawn = m_drawnRows.GetCount();
    // Each call scrolls by one row at most and keeps the timer running while there is more to
    // scroll. In a body lower than 40 pixels both bands can hold the pointer; up then wins unless
    // the first row is already on top.
    const bool up = point.y >= m_rcBodyArea.top && point.y < m_rcBodyArea.top + kDragScrollBand;
    const bool down = point.y < m_rcBodyArea.bottom && point.y >= m_rcBodyArea.bottom - kDragScrollBand;
    if (drawn == 0 || (!up && !down)) {
        StopAutoScroll();
        return;
    }
    // A drag from here scrolls only once it heads for the edge.
    if (m_bDragFromHere &&
        ((up && start.y - point.y < kDragScrollStart) || (down && point.y - start.y < kDragScrollStart))) {
        // With a press at y 115 and the pointer in the upper band, y 113 has moved 2 pixels and
        // does not scroll, while y 112 has moved 3 and does. Drags from elsewhere skip this test,
        // as their press was not in this control.
        StopAutoScroll();
        return;
    }
    if (up && m_nTopRow > 0) {
        SetTopRow(m_nTopRow - 1);
        StartAutoScroll();
        return;
    }
    if (down) {
        // There is more below if the last drawn row is not the last visible one, or if it is but
        // its bottom is cut off by the body's edge.
        CSTKReportRow* last = m_drawnRows.GetAt(drawn - 1);
        const bool more =
            last && (last->GetIndex() < m_pVisibleRows->GetCount() - 1 || last->GetRect().bottom > m_rcBodyArea.bottom);
        if (more) {
            SetTopRow(m_nTopRow + 1);
            StartAutoScroll();
            return;
        }
    }
    StopAutoScroll();
}

void CSTKReportControl::StartAutoScroll() {
    // A running timer is left alone; setting it again would restart its period at each mouse move.
    if (m_uAutoScrollTimer || !m_hWnd)
        return;
    m_uAutoScrollTimer = win::SetTimer(m_hWnd, kSTKReportAutoScrollTimer, kDragScrollPeriod, nullptr);
}

void CSTKReportControl::StopAutoScroll() {
    if (m_uAutoScrollTimer && m_hWnd)
        win::KillTimer(m_hWnd, m_uAutoScrollTimer);
    m_uAutoScrollTimer = 0;
}

// Dropping.

BOOL CSTKReportControl::showDropped(CSTKReportRecords* records, STK_NM_REPORTDRAG* drag) {
    // The dropped records in their new rows, selected; the owner hears.
    Populate();
    // Needs the rows that Populate has just built.
    SelectRecords(records);
    RequestRedraw();
    NotifyOwner(kSTKReportNotifyDrop, &drag->hdr);
    return TRUE;
}

BOOL CSTKReportControl::OnDrop(win::COleDataObject* data, DWORD dropEffect, win::POINT point) {
    // A drop ends the drag without a leave event, so the timer and the line are cleared here.
    StopAutoScroll();
    BeginUpdate();
    // Read before the line is cleared, because the rearranging branch depends on it.
    const bool lineShown = m_nDropLineY >= 0;
    m_nDropLineY = -1;
    const bool handled = (dropEffect == win::DROPEFFECT_COPY || dropEffect == win::DROPEFFECT_MOVE) &&
                         !IsVirtualMode() && dragOffers(data, m_cfDrag) && (m_dwDragFlags & kSTKReportDropAccepted);
    if (!handled) {
        // Each way out has to balance the BeginUpdate above.
        EndUpdate();
        return FALSE;
    }
    // The end of the list is the default, used when the drop hits no row with a record or a record
    // that belongs to another list.
    int position = m_pRecords->GetCount();
    STK_NM_REPORTDRAG drag{};
    drag.dropEffect = dropEffect;
    CSTKReportRow* row = HitTest(point);
    if (row && row->GetRecord() && row->GetRecord()->GetRecords() == m_pRecords) {
        const win::RECT rc = row->GetRect();
        drag.pTargetRecord = row->GetRecord();
        // Splits the row at its middle, as OnDragOver does for the line. For a row at 40 to 60
        // whose record has index 3, y 50 gives position 3 and y 51 gives position 4.
        drag.bAbove = point.y <= (rc.top + rc.bottom) / 2;
        position = row->GetRecord()->GetIndex() + (drag.bAbove ? 0 : 1);
    }
    BOOL done = FALSE;
    if (m_bDragFromHere && dropEffect == win::DROPEFFECT_MOVE) {
        // Rearranging within this control, only where the line showed (no
        // sorting or grouping decides the order).
        if (lineShown) {
            auto* moved = new CSTKReportRecords(TRUE);
            GetSelectedRecords(moved);
            drag.pRecords = moved;
            drag.dropEffect = win::DROPEFFECT_MOVE;
            // The owner can refuse with -1, and the records then stay where they are.
            if (NotifyOwner(kSTKReportNotifyBeforeDrop, &drag.hdr) != -1) {
                std::vector<CSTKReportRecord*> list;
                for (int i = 0; i < moved->GetCount(); ++i)
                    list.push_back(moved->GetAt(i));
                // The position was counted with the moved records still in the list.
                m_pRecords->Move(position, list);
                done = showDropped(moved, &drag);
            }
            moved->InternalRelease();
        }
    } else {
        // Copies, including those within this control, and drags from elsewhere build new records
        // from the dragged block.
        auto* loaded = new CSTKReportRecords;
        if (win::HGLOBAL block = data->GetGlobalData(static_cast<win::CLIPFORMAT>(m_cfDrag))) {
            readRecords(block, loaded);
            // GetGlobalData hands over a block that the caller has to free.
            win::GlobalFree(block);
        }
        drag.pRecords = loaded;
        if (NotifyOwner(kSTKReportNotifyBeforeDrop, &drag.hdr) != -1) {
            for (int i = 0; i < loaded->GetCount(); ++i) {
                CSTKReportRecord* record = loaded->GetAt(i);
                // The record is still in loaded, which is released below, so it gets a further
                // reference before it joins this report's list.
                record->InternalAddRef();
                // Adding i keeps the dragged order: two records dropped at position 3 land at 3
                // and 4.
                m_pRecords->InsertAt(position + i, record);
            }
            done = showDropped(loaded, &drag);
        }
        loaded->InternalRelease();
    }
    EndUpdate();
    return done;
}

}  // namespace VNT
