// CSplitterWnd: hit codes of bars and boxes, and tracking them with the
// inverted tracker.
#include "platform/mfc/window/CSplitterWnd.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"

#include <algorithm>

namespace win {

namespace {

// The right and bottom edges do not count as inside, so of two rectangles that touch, a point on
// their common edge hits just one.
bool inside(const RECT& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

// Turns a hit code into its rectangle in client coordinates, or an empty one when the current grid
// has no such part. The v codes stand for bars between rows, which move up and down, the h codes
// for bars between columns. HitTest, the tracking and the painting all take their places from
// here, so they agree on where a bar is.
RECT CSplitterWnd::GetHitRect(int hit) const {
    RECT none{0, 0, 0, 0};
    if (!m_hWnd)
        return none;
    RECT client;
    ::win::GetClientRect(m_hWnd, &client);
    const RECT in = GetInsideRect();
    const RECT boxed = boxedRect();
    // A box is there only while its direction can still be split; boxedRect makes room for it
    // under the same condition.
    const bool vBox = m_bHasVBox && m_nRows < m_nMaxRows;
    const bool hBox = m_bHasHBox && m_nCols < m_nMaxCols;
    switch (hit) {
    case vSplitterBox: return vBox ? RECT{boxed.left, client.top, client.right, boxed.top} : none;
    case hSplitterBox: return hBox ? RECT{client.left, boxed.top, boxed.left, client.bottom} : none;
    case bothSplitterBox: return vBox && hBox ? RECT{client.left, client.top, boxed.left, boxed.top} : none;
    default: break;
    }
    // Bar n lies after row n and needs a row n + 1: with two rows, only the first bar code gives a
    // rectangle.
    if (hit >= vSplitterBar1 && hit <= vSplitterBar15 && hit - vSplitterBar1 + 1 < m_nRows) {
        const int row = hit - vSplitterBar1;
        const int top = RowTop(row) + m_pRowInfo[static_cast<std::size_t>(row)].nCurSize;
        return RECT{in.left, top, in.right, top + m_cySplitterGap};
    }
    if (hit >= hSplitterBar1 && hit <= hSplitterBar15 && hit - hSplitterBar1 + 1 < m_nCols) {
        const int col = hit - hSplitterBar1;
        const int left = ColumnLeft(col) + m_pColInfo[static_cast<std::size_t>(col)].nCurSize;
        return RECT{left, in.top, left + m_cxSplitterGap, in.bottom};
    }
    // The crossings are numbered row by row, 15 to a row: an offset of 17 is row bar 1 and column
    // bar 2. The result is where the two bars overlap.
    if (hit >= splitterIntersection1 && hit <= splitterIntersection225) {
        const int row = (hit - splitterIntersection1) / 15, col = (hit - splitterIntersection1) % 15;
        const RECT across = GetHitRect(vSplitterBar1 + row), down = GetHitRect(hSplitterBar1 + col);
        if (empty(across) || empty(down))
            return none;
        return RECT{down.left, across.top, down.right, across.bottom};
    }
    return none;
}

// Looks at the boxes first, then at the row and column bars separately, since a point on both is a
// crossing and has a code of its own. The loops stop at 15 because each direction has 15 bar
// codes.
int CSplitterWnd::HitTest(CPoint point) const {
    for (int box : {bothSplitterBox, vSplitterBox, hSplitterBox})
        if (inside(GetHitRect(box), point))
            return box;
    int row = -1, col = -1;
    for (int r = 0; r + 1 < m_nRows && r < 15; ++r)
        if (inside(GetHitRect(vSplitterBar1 + r), point))
            row = r;
    for (int c = 0; c + 1 < m_nCols && c < 15; ++c)
        if (inside(GetHitRect(hSplitterBar1 + c), point))
            col = c;
    if (row >= 0 && col >= 0)
        return splitterIntersection1 + row * 15 + col;
    if (row >= 0)
        return vSplitterBar1 + row;
    if (col >= 0)
        return hSplitterBar1 + col;
    return noHit;
}

// Inverts the pixels under a rectangle given in client coordinates. Calls must come in pairs with
// the same rectangle: the first shows the tracker, the second restores the screen.
void CSplitterWnd::OnInvertTracker(const RECT& rect) {
    if (empty(rect))
        return;
    // On the desktop's context, so that the tracker shows over the panes
    // whatever they draw; a second inversion takes it away.
    POINT origin{rect.left, rect.top};
    ClientToScreen(m_hWnd, &origin);
    HDC dc = m_hTrackDC ? m_hTrackDC : GetDCEx(nullptr, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, GetHalftoneBrush());
    PatBlt(dc, origin.x, origin.y, rect.right - rect.left, rect.bottom - rect.top, PATINVERT);
    SelectObject(dc, old);
    // Only a context fetched for this one call is released here; the one held for the tracking is
    // released by StopTracking.
    if (dc != m_hTrackDC)
        ReleaseDC(nullptr, dc);
}

// Sets up the trackers and their limits for a hit code from HitTest, then takes the capture and
// shows the trackers. m_rectTracker is the bar moving up and down, m_rectTracker2 the one moving
// sideways; a crossing or the corner box uses both. An index of -1 in trackRow_ or trackCol_ means
// that the drag began at a split box, and finishAlong then splits instead of resizing.
void CSplitterWnd::StartTracking(int hit) {
    if (hit == noHit || m_bTracking)
        return;
    const RECT in = GetInsideRect();
    trackRows_ = trackCols_ = false;
    trackRow_ = trackCol_ = -1;
    if (hit == vSplitterBox || hit == bothSplitterBox) {
        trackRows_ = true;
        m_rectTracker = RECT{in.left, in.top, in.right, in.top + m_cySplitterGap};
        m_rectLimit.top = in.top;
        // The limits hold for the tracker's top edge, so its thickness is taken off: an inside
        // from 0 to 100 and a gap of 7 let the top go from 0 to 93.
        m_rectLimit.bottom = std::max(in.top, static_cast<int>(in.bottom) - m_cySplitterGap);
    }
    if (hit == hSplitterBox || hit == bothSplitterBox) {
        trackCols_ = true;
        m_rectTracker2 = RECT{in.left, in.top, in.left + m_cxSplitterGap, in.bottom};
        m_rectLimit.left = in.left;
        m_rectLimit.right = std::max(in.left, static_cast<int>(in.right) - m_cxSplitterGap);
    }
    auto rowBar = [&](int row) {
        trackRows_ = true;
        trackRow_ = row;
        m_rectTracker = GetHitRect(vSplitterBar1 + row);
        // Within the two rows the bar lies between.
        m_rectLimit.top = RowTop(row);
        // For example, rows of 40 and 50 from 0 with a gap of 7 put the bar at 40 and the second
        // row from 47 to 97; the bar's top may then go from 0 to 90, where the second row has no
        // height left.
        m_rectLimit.bottom = RowTop(row + 1) + m_pRowInfo[static_cast<std::size_t>(row + 1)].nCurSize - m_cySplitterGap;
    };
    auto colBar = [&](int col) {
        trackCols_ = true;
        trackCol_ = col;
        m_rectTracker2 = GetHitRect(hSplitterBar1 + col);
        m_rectLimit.left = ColumnLeft(col);
        m_rectLimit.right =
            ColumnLeft(col + 1) + m_pColInfo[static_cast<std::size_t>(col + 1)].nCurSize - m_cxSplitterGap;
    };
    if (hit >= vSplitterBar1 && hit <= vSplitterBar15)
        rowBar(hit - vSplitterBar1);
    else if (hit >= hSplitterBar1 && hit <= hSplitterBar15)
        colBar(hit - hSplitterBar1);
    else if (hit >= splitterIntersection1 && hit <= splitterIntersection225) {
        // A crossing moves both bars at once; each lambda fills in its own direction and leaves
        // the other's fields alone.
        rowBar((hit - splitterIntersection1) / 15);
        colBar((hit - splitterIntersection1) % 15);
    }
    if (!trackRows_ && !trackCols_)
        return;
    m_htTrack = hit;
    m_bTracker2 = trackCols_ ? TRUE : FALSE;
    m_bTracking = TRUE;
    // One desktop context for the whole tracking: the screen shows the
    // tracker until it is taken away.
    m_hTrackDC = GetDCEx(nullptr, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    SetCapture(m_hWnd);
    ::win::SetFocus(m_hWnd);  // Escape reaches the splitter
    if (trackRows_)
        OnInvertTracker(m_rectTracker);
    if (trackCols_)
        OnInvertTracker(m_rectTracker2);
}

// Ends the tracking in either way: with accept the trackers' last places are applied to the
// layout, without it they are dropped. Does nothing when no tracking is on.
void CSplitterWnd::StopTracking(BOOL accept) {
    if (!m_bTracking)
        return;
    // Cleared before anything else, because ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // its handler would otherwise stop the tracking a second time as cancelled.
    m_bTracking = FALSE;
    // The trackers are taken off while the tracking context is still held and before the layout
    // changes, so that the second inversion meets the pixels of the first.
    if (trackRows_)
        OnInvertTracker(m_rectTracker);
    if (trackCols_)
        OnInvertTracker(m_rectTracker2);
    if (m_hTrackDC) {
        ReleaseDC(nullptr, m_hTrackDC);
        m_hTrackDC = nullptr;
    }
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (accept)
        finishTracking();
    // The focus goes back to the active pane.
    if (m_hWnd)
        if (CWnd* pane = GetActivePane(); pane && pane->m_hWnd)
            ::win::SetFocus(pane->m_hWnd);
}

// Applies one tracker, along the rows or the columns. A drag from a box may split; a drag of a bar
// sets the size of the line before it or, in a splitter with boxes, deletes a line that became
// smaller than its minimum.
void CSplitterWnd::finishAlong(bool rows) {
    const RECT in = GetInsideRect();
    const RECT& tracker = rows ? m_rectTracker : m_rectTracker2;
    const int start = rows ? tracker.top : tracker.left, end = rows ? tracker.bottom : tracker.right;
    const int index = rows ? trackRow_ : trackCol_;
    const std::vector<CRowColInfo>& info = rows ? m_pRowInfo : m_pColInfo;
    const bool dynamic = m_bHasVBox || m_bHasHBox;
    if (index < 0) {
        // From a split box: a split too close to an edge would leave a pane
        // below its minimum, so there is none.
        const int before = start - (rows ? in.top : in.left);
        const int after = (rows ? in.bottom : in.right) - end;
        // With an inside from 2 to 202, a minimum of 20 and a tracker from 100 to 107, before is
        // 98 and after is 95, so the split is made. A box pressed and released without a move
        // gives 0 and no split.
        if (before > 0 && before >= info[0].nMinSize && after >= info[0].nMinSize)
            splitAlong(rows, before);
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const int lineStart = rows ? RowTop(index) : ColumnLeft(index);
    const int nextEnd = (rows ? RowTop(index + 1) : ColumnLeft(index + 1)) + info[i + 1].nCurSize;
    // The sizes the two lines beside the bar would get. With a minimum of 20, a bar dropped 15
    // below the start of its first line deletes that line in a dynamic splitter; in a static one
    // 15 becomes the ideal size, and layoutAlong shows the line with size 0.
    const int first = start - lineStart, second = nextEnd - end;
    if (dynamic && first < info[i].nMinSize)
        deleteAlong(rows, index);
    else if (dynamic && second < info[i + 1].nMinSize)
        deleteAlong(rows, index + 1);
    else
        (rows ? m_pRowInfo : m_pColInfo)[i].nIdealSize = first;
}

void CSplitterWnd::finishTracking() {
    // Rows can go first because a change to them moves the inside rectangle only up or down, so
    // the column tracker's left and right still hold.
    if (trackRows_)
        finishAlong(true);
    if (trackCols_)
        finishAlong(false);
    // Needed for a moved bar, where finishAlong only stores the new ideal size; a split or a
    // deletion has done its own layout.
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
    if (m_bTracking)
        return;
    const int hit = HitTest(point);
    if (hit == noHit)
        return;
    StartTracking(hit);
    if (m_bTracking) {
        // Keeps the tracker at the same distance from the mouse. From a split box the offset can
        // be negative: a press at y 3 with the tracker at 9 gives -6, and the tracker stays at 9
        // until the mouse moves. The offset of a direction that is not tracked is never used.
        m_ptTrackOffset = CPoint(point.x - m_rectTracker2.left, point.y - m_rectTracker.top);
    }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
    if (!m_bTracking)
        return;
    if (trackRows_) {
        // The upper limit is raised to the lower one where needed, since std::clamp requires them
        // in order.
        const int top = std::clamp(static_cast<int>(point.y - m_ptTrackOffset.y), static_cast<int>(m_rectLimit.top),
                                   std::max(static_cast<int>(m_rectLimit.top), static_cast<int>(m_rectLimit.bottom)));
        if (top != m_rectTracker.top) {
            // Taken off at the old place, moved and shown at the new one. The far edge moves
            // first, while the old top still gives the distance, so the thickness stays the same.
            // An unchanged place draws nothing, which avoids flicker.
            OnInvertTracker(m_rectTracker);
            m_rectTracker.bottom += top - m_rectTracker.top;
            m_rectTracker.top = top;
            OnInvertTracker(m_rectTracker);
        }
    }
    if (trackCols_) {
        const int left = std::clamp(static_cast<int>(point.x - m_ptTrackOffset.x), static_cast<int>(m_rectLimit.left),
                                    std::max(static_cast<int>(m_rectLimit.left), static_cast<int>(m_rectLimit.right)));
        if (left != m_rectTracker2.left) {
            OnInvertTracker(m_rectTracker2);
            m_rectTracker2.right += left - m_rectTracker2.left;
            m_rectTracker2.left = left;
            OnInvertTracker(m_rectTracker2);
        }
    }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

void CSplitterWnd::OnKeyDown(UINT key, UINT, UINT) {
    if (m_bTracking && key == static_cast<UINT>(VK_ESCAPE))
        StopTracking(FALSE);
}

BOOL CSplitterWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    // Takes the trackers off the screen and gives back the capture and the context while the
    // window still exists.
    case WM_DESTROY: StopTracking(FALSE); break;
    case WM_CAPTURECHANGED:
        // A capture taken away cancels the tracking.
        if (m_bTracking && reinterpret_cast<HWND>(lParam) != m_hWnd)
            StopTracking(FALSE);
        break;
    case WM_SETCURSOR: {
        // A child passes WM_SETCURSOR on to its parent, so the window is compared to leave the
        // cursor over a pane to the pane.
        if (reinterpret_cast<HWND>(wParam) != m_hWnd || LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT)
            break;
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(m_hWnd, &p);
        const int hit = HitTest(CPoint(p.x, p.y));
        HCURSOR cursor = nullptr;
        if (hit == vSplitterBox || (hit >= vSplitterBar1 && hit <= vSplitterBar15))
            cursor = IDC_SIZENS;
        else if (hit == hSplitterBox || (hit >= hSplitterBar1 && hit <= hSplitterBar15))
            cursor = IDC_SIZEWE;
        else if (hit != noHit)
            cursor = IDC_SIZEALL;
        // Over no bar or box the message goes on to the base class, which sets the usual cursor.
        if (!cursor)
            break;
        SetCursor(cursor);
        *result = TRUE;
        return TRUE;
    }
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace win
