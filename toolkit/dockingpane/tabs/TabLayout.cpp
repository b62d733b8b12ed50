// How the painter lays a strip out: the header and client rectangles, the
// six layouts, multi-row line breaking, size to fit, the scroll clamp and
// the scrolling that keeps a tab in view.
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <vector>

namespace VNT {

namespace {

using namespace win;

// A rectangle with reversed edges counts as empty too.
bool tablayoutEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// Lengths along and the start of a rectangle along the strip.
int tablayoutLength(const RECT& rc, bool horizontal) { return horizontal ? rc.right - rc.left : rc.bottom - rc.top; }

// Places an item: `along` from `start` over `length`, across from `across`
// over `thick`.
RECT tablayoutRect(bool horizontal, int start, int length, int across, int thick) {
    // Lets the layout code think in lengths along the strip. Start 10, length 50, across 2 and
    // thickness 20 give {10, 2, 60, 22} on a horizontal strip and {2, 10, 22, 60} on a vertical
    // one.
    return horizontal ? RECT{start, across, start + length, across + thick}
                      : RECT{across, start, across + thick, start + length};
}

// Measures every item into both lengths; hidden items take no room.
void tablayoutMeasure(CSTKTabPaintManager::CAppearanceSet* set, CSTKTabManager* strip, CDC* dc, int extra) {
    for (int i = 0; i < strip->GetItemCount(); ++i) {
        CSTKTabManagerItem* item = strip->GetItem(i);
        const int length = item->IsVisible() ? set->GetButtonLength(dc, item) : 0;
        // Both lengths start equal, but only m_nLength takes the extra and is later shrunk or
        // stretched; m_nContentLength keeps what was measured. A hidden item stays at zero in
        // both, without the extra.
        item->m_nLength = length;
        item->m_nContentLength = length;
        if (item->IsVisible())
            item->m_nLength += extra;
    }
}

}  // namespace

int CSTKTabPaintManager::ClampButtonLength(int length) const {
    // The margins are added first, so the limits apply to the whole button: 40 with margins of 5
    // and 5 is 50, and a minimum of 60 raises it to 60. A limit of zero is off, and the maximum is
    // applied last, so it wins over a larger minimum.
    length += m_rcButtonMargin.left + m_rcButtonMargin.right;
    if (m_nMinTabWidth > 0 && length < m_nMinTabWidth)
        length = m_nMinTabWidth;
    if (m_nMaxTabWidth > 0 && length > m_nMaxTabWidth)
        length = m_nMaxTabWidth;
    return length;
}

void CSTKTabPaintManager::RepositionTabControl(CSTKTabManager* strip, CDC* dc, RECT rc) {
    // Everything from the previous layout is reset before the appearance set runs. One row is
    // assumed until the multi-row layout finds more, and the client rectangle is adjusted last,
    // once the layout is done.
    strip->m_rcHeaderRect = RECT{};
    strip->m_rcControl = rc;
    strip->m_rcClient = rc;
    strip->GetRowIndexer()->SetRowCount(1);
    for (int i = 0; i < strip->GetItemCount(); ++i)
        strip->GetItem(i)->m_nItemRow = 0;
    m_pAppearanceSet->RepositionTabControl(strip, dc, rc);
    AdjustClientRect(strip, strip->m_rcClient);
}

// Besides returning the header area, this repositions the navigate buttons. The layouts therefore
// call it again whenever the row count or the scroll offset has changed.
RECT CSTKTabPaintManager::GetHeaderClipRect(CSTKTabManager* strip, RECT rc) {
    RECT header = m_pAppearanceSet->GetHeaderRect(rc, strip);
    if (strip->IsHorizontalPosition())
        header.right -= 1;
    else
        header.bottom -= 1;
    for (int i = strip->GetNavigateButtonCount() - 1; i >= 0; --i)
        strip->GetNavigateButton(i)->Reposition(header);
    return header;
}

void CSTKTabPaintManager::RepositionTabControlEx(CSTKTabManager* strip, CDC* dc, RECT rc) {
    const int position = strip->GetPosition();
    const bool horizontal = strip->IsHorizontalPosition();
    if (strip->IsDrawStaticFrame())
        DeflateRectByPosition(rc, 2, 1, 2, 2, position);
    DeflateRectByPosition(rc, m_rcControlMargin.left, m_rcControlMargin.top, m_rcControlMargin.right,
                          m_rcControlMargin.bottom, position);
    // Layout 4 branches off before the measuring below, because arrangeRows measures the items
    // itself and without the extra length.
    if (m_tabLayout == 4) {
        repositionMultiRow(strip, dc, rc);
        return;
    }
    tablayoutMeasure(m_pAppearanceSet, strip, dc, m_nButtonExtraLength);
    strip->m_rcHeaderRect = m_pAppearanceSet->GetHeaderRect(rc, strip);
    // With no tabs there is nothing to lay out, but the navigate buttons still need their places.
    if (strip->GetItemCount() == 0) {
        strip->m_rcHeaderRect = GetHeaderClipRect(strip, rc);
        return;
    }
    const RECT m = m_pAppearanceSet->GetHeaderMargin();
    const int h = m_pAppearanceSet->GetButtonHeight(strip);
    int across = 0;
    // Gives the side of the tabs nearest the top or left. Bottom and right strips count back from
    // the far edge: with rc.bottom 100, a margin of 2 and height 20, the tabs start at 78.
    switch (position) {
    case 1: across = rc.left + m.top; break;
    case 2: across = rc.bottom - m.top - h; break;
    case 3: across = rc.right - m.top - h; break;
    default: across = rc.top + m.top; break;
    }
    // The navigate buttons adjust the available length first, so the tabs are fitted to what
    // remains.
    if (m_tabLayout == 1) {
        int avail = tablayoutLength(rc, horizontal) - m.left - m.right;
        for (int i = strip->GetNavigateButtonCount() - 1; i >= 0; --i)
            strip->GetNavigateButton(i)->AdjustWidth(avail);
        SizeToFit(strip, avail);
    }
    strip->m_rcHeaderRect = GetHeaderClipRect(strip, rc);
    const int itemsLength = strip->GetItemsLength();
    const int usable = tablayoutLength(strip->m_rcHeaderRect, horizontal) - m.left - m.right;
    // The offset is zero or negative, and this stops a gap from opening after the last tab. With
    // 500 of tabs, 300 of room and an offset of -250, only 250 would be filled, so the offset
    // rises to -200. If all tabs fit, it returns to zero.
    if (strip->m_nScrollOffset < 0 && itemsLength + strip->m_nScrollOffset < usable) {
        const int raised = usable - itemsLength;
        strip->m_nScrollOffset = raised < 1 ? raised : 0;
        strip->m_rcHeaderRect = GetHeaderClipRect(strip, rc);
    }
    const RECT& header = strip->m_rcHeaderRect;
    // The offset is part of the start, so scrolled tabs get rectangles that begin before the
    // header.
    int start = (horizontal ? header.left : header.top) + strip->m_nScrollOffset + m.left;
    for (int i = 0; i < strip->GetItemCount(); ++i) {
        CSTKTabManagerItem* item = strip->GetItem(i);
        // In layout 5 the tabs stand crosswise: each takes the button height along the strip and
        // its own length across it, aligned to the client side of the header. That is why start
        // advances by h and not by the length.
        if (m_tabLayout == 5) {
            const int length = item->m_nLength;
            RECT r{};
            switch (position) {
            case 1: r = RECT{header.right - m.bottom - length, start, header.right - m.bottom, start + h}; break;
            case 2: r = RECT{start, header.top + m.bottom, start + h, header.top + m.bottom + length}; break;
            case 3: r = RECT{header.left + m.bottom, start, header.left + m.bottom + length, start + h}; break;
            default: r = RECT{start, header.bottom - m.bottom - length, start + h, header.bottom - m.bottom}; break;
            }
            item->SetRect(r);
            start += h;
        } else {
            item->SetRect(tablayoutRect(horizontal, start, item->m_nLength, across, h));
            start += item->m_nLength;
        }
    }
}

// Shrinks the longest tabs first and leaves short ones whole. Lengths 20, 50 and 90 in 120: 20 is
// kept, leaving 100 for two tabs, and these get 50 each. Tabs that already fit are never
// stretched.
void CSTKTabPaintManager::SizeToFit(CSTKTabManager* strip, int avail) {
    const int count = strip->GetItemCount();
    if (count == 0 || strip->GetItemsLength() <= avail)
        return;
    if (count == 1) {
        strip->GetItem(0)->m_nLength = avail;
        return;
    }
    // Pointers are sorted, not the strip's items, so the tab order on screen does not change.
    std::vector<CSTKTabManagerItem*> sorted;
    sorted.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted.push_back(strip->GetItem(i));
    std::stable_sort(sorted.begin(), sorted.end(), [](const CSTKTabManagerItem* a, const CSTKTabManagerItem* b) {
        return a->m_nLength < b->m_nLength;
    });
    for (size_t i = 0; i < sorted.size(); ++i) {
        int d = static_cast<int>(sorted.size() - i);
        // Asks whether the remaining tabs would overflow if each were as long as this one; if so,
        // they share the rest equally. The product is widened so that it cannot overflow an int.
        if (static_cast<long long>(d) * sorted[i]->m_nLength >= avail) {
            for (size_t j = i; j < sorted.size(); ++j) {
                // Dividing again after each tab spreads the rounding: 100 over three tabs gives
                // 33, 33 and 34, with nothing lost.
                const int share = avail / d;
                sorted[j]->m_nLength = share;
                avail -= share;
                --d;
            }
            return;
        }
        avail -= sorted[i]->m_nLength;
    }
}

void CSTKTabPaintManager::repositionMultiRow(CSTKTabManager* strip, CDC* dc, RECT rc) {
    const int position = strip->GetPosition();
    const bool horizontal = strip->IsHorizontalPosition();
    // The header is needed before the rows are known, because its length decides where they break.
    // Multi-row strips do not scroll, so the offset is cleared.
    strip->m_rcHeaderRect = GetHeaderClipRect(strip, rc);
    strip->m_nScrollOffset = 0;
    if (strip->GetItemCount() == 0)
        return;
    const RECT m = m_pAppearanceSet->GetHeaderMargin();
    const int h = m_pAppearanceSet->GetButtonHeight(strip);
    const int avail = tablayoutLength(strip->m_rcHeaderRect, horizontal) - m.left - m.right;
    arrangeRows(strip, dc, avail);
    // The header's depth depends on the row count just found.
    strip->m_rcHeaderRect = GetHeaderClipRect(strip, rc);
    CSTKTabManager::CRowIndexer* rows = strip->GetRowIndexer();
    const int n = rows->GetRowCount();
    const int s = m_pAppearanceSet->m_nRowMargin;
    int row0 = 0;
    int step = h + s;
    // Row 0 always lies next to the client area and later rows move outwards. With three rows,
    // height 20, gap 2 and no margin, a top strip at 0 puts them at 44, 22 and 0; a bottom strip
    // ending at 100 puts them at 36, 58 and 80.
    switch (position) {
    case 1:
        row0 = rc.left + m.top + (n - 1) * (h + s);
        step = -(h + s);
        break;
    case 2: row0 = rc.bottom - m.top - n * h - (n - 1) * s; break;
    case 3: row0 = rc.right - m.top - n * h - (n - 1) * s; break;
    default:
        row0 = rc.top + m.top + (n - 1) * (h + s);
        step = -(h + s);
        break;
    }
    const int start0 = (horizontal ? strip->m_rcHeaderRect.left : strip->m_rcHeaderRect.top) + m.left;
    for (int r = 0; r < n; ++r) {
        CSTKTabManager::CRowIndexer::ROW* row = rows->GetRow(r);
        // Stretches each row to the full length, but only if there are several. Lengths 60, 80 and
        // 100 in 300 become 80, 100 and 120. The spare room is divided anew for each tab, so
        // rounding leaves no gap at the end.
        if (n >= 2 && m_bMultiRowJustified) {
            int sum = 0;
            for (int i = row->nFirstItem; i <= row->nLastItem; ++i)
                sum += strip->GetItem(i)->m_nLength;
            int remaining = avail;
            int k = row->nLastItem - row->nFirstItem + 1;
            for (int i = row->nFirstItem; i <= row->nLastItem && k > 0; ++i, --k) {
                CSTKTabManagerItem* item = strip->GetItem(i);
                const int old = item->m_nLength;
                item->m_nLength = old + (remaining - sum) / k;
                remaining -= item->m_nLength;
                sum -= old;
            }
        }
        const int across = row0 + r * step;
        int start = start0;
        for (int i = row->nFirstItem; i <= row->nLastItem; ++i) {
            CSTKTabManagerItem* item = strip->GetItem(i);
            item->SetRect(tablayoutRect(horizontal, start, item->m_nLength, across, h));
            item->m_nItemRow = r;
            start += item->m_nLength;
        }
    }
    strip->m_rcHeaderRect = GetHeaderClipRect(strip, rc);
}

// Finds the smallest row count by filling greedily, then lets fillRows spread the tabs over that
// many rows, and finally brings the selected tab's row to the front. Returns the row count.
int CSTKTabPaintManager::arrangeRows(CSTKTabManager* strip, CDC* dc, int avail) {
    tablayoutMeasure(m_pAppearanceSet, strip, dc, 0);
    const int count = strip->GetItemCount();
    int rowCount = 1;
    int used = 0;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const int length = strip->GetItem(i)->m_nLength;
        total += length;
        // The test on used lets a tab longer than the whole row stand alone instead of opening an
        // empty row before it.
        if (used > 0 && used + length > avail) {
            ++rowCount;
            used = 0;
        }
        used += length;
    }
    CSTKTabManager::CRowIndexer* rows = strip->GetRowIndexer();
    rows->SetRowCount(rowCount);
    if (rowCount == 1)
        return 1;
    if (!fillRows(strip, avail, 0, total)) {
        // Balancing cannot fail on row 0 with a greedy count, but keep the
        // rows consistent if it ever does: the greedy breaks.
        int row = 0;
        used = 0;
        rows->GetRow(0)->nFirstItem = 0;
        for (int i = 0; i < count; ++i) {
            const int length = strip->GetItem(i)->m_nLength;
            if (used > 0 && used + length > avail && row + 1 < rowCount) {
                rows->GetRow(row)->nLastItem = i - 1;
                rows->GetRow(++row)->nFirstItem = i;
                used = 0;
            }
            used += length;
            strip->GetItem(i)->m_nItemRow = row;
        }
        rows->GetRow(row)->nLastItem = count - 1;
    }
    CSTKTabManagerItem* selected = strip->GetSelectedItem();
    // Swaps the selected tab's row with row 0, the one next to the client area, unless the
    // selection is to stay put. The row records and the row numbers of the items must change
    // together, or the two would disagree.
    if (!m_bMultiRowFixedSelection && selected && selected->m_nItemRow > 0) {
        const int selRow = selected->m_nItemRow;
        std::swap(*rows->GetRow(0), *rows->GetRow(selRow));
        for (int i = 0; i < count; ++i) {
            CSTKTabManagerItem* item = strip->GetItem(i);
            if (item->m_nItemRow == selRow)
                item->m_nItemRow = 0;
            else if (item->m_nItemRow == 0)
                item->m_nItemRow = selRow;
        }
    }
    return rowCount;
}

// Fills one row up to a target and calls itself for the next. If the later rows cannot hold the
// rest, it takes one more tab into this row and tries again, as long as that tab fits within
// avail.
BOOL CSTKTabPaintManager::fillRows(CSTKTabManager* strip, int avail, int row, int remaining) {
    CSTKTabManager::CRowIndexer* rows = strip->GetRowIndexer();
    const int rowCount = rows->GetRowCount();
    int target = avail;
    // When justified, a row aims for the average of what is left. Lengths 60, 50, 40 and 30 in
    // rows of 100 need three rows; the targets are 60, 60 and 70, giving 60, 50 and 40 + 30.
    if (m_bMultiRowJustified)
        target = std::min(avail, remaining / (rowCount - row));
    CSTKTabManager::CRowIndexer::ROW* current = rows->GetRow(row);
    const int count = strip->GetItemCount();
    int sum = 0;
    bool empty = true;
    for (int i = current->nFirstItem; i < count; ++i) {
        CSTKTabManagerItem* item = strip->GetItem(i);
        const int length = item->m_nLength;
        // A row always accepts its first tab, however long, and items of zero length never cause a
        // break.
        if (length > 0 && !empty && sum + length > target) {
            if (row == rowCount - 1)
                return FALSE;
            rows->GetRow(row + 1)->nFirstItem = i;
            if (fillRows(strip, avail, row + 1, remaining - sum))
                return TRUE;
            if (sum + length > avail)
                return FALSE;
        }
        sum += length;
        empty = false;
        current->nLastItem = i;
        item->m_nItemRow = row;
    }
    return TRUE;
}

void CSTKTabPaintManager::EnsureVisible(CSTKTabManager* strip, CSTKTabManagerItem* item) {
    const RECT& header = strip->m_rcHeaderRect;
    const RECT& rc = item->GetRect();
    // Needs rectangles from a finished layout. Layout 1 is left out because it shrinks the tabs to
    // fit instead of scrolling.
    if (tablayoutEmpty(header) || tablayoutEmpty(rc) || m_tabLayout == 1)
        return;
    const int margin = m_pAppearanceSet->GetHeaderMargin().left;
    const int offset = strip->m_nScrollOffset;
    if (strip->IsHorizontalPosition()) {
        // The near edge is tested first. With header.left 10, margin 2, offset -50 and a tab at
        // -20, the new offset is -18, which moves the tab to 12, just inside the margin. A tab
        // past the far edge is moved back until its end meets the header's.
        if (rc.left < header.left)
            strip->SetScrollOffset(margin + offset + header.left - rc.left);
        else if (rc.right > header.right)
            strip->SetScrollOffset(offset + header.right - rc.right);
    } else {
        if (rc.top < header.top)
            strip->SetScrollOffset(margin + offset + header.top - rc.top);
        else if (rc.bottom > header.bottom)
            strip->SetScrollOffset(offset + header.bottom - rc.bottom);
    }
}

}  // namespace VNT
