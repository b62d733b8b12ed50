/*
 * Extends the framework's splitter with hidden rows and columns, exchangeable views, themed
 * drawing and live resizing. Panes are found by window id, so hiding, showing and swapping come
 * down to renumbering the child windows and then calling RecalcLayout. At most one row and one
 * column are hidden at a time, each parked in the slot just past the visible ones. m_bFullDrag
 * decides whether a drag draws an inverted tracker or resizes the panes through applyLive.
 * OnWndMsg ties this together, acting on some messages before the base class and on others after
 * it.
 */
#include "toolkit/controls/splitter/SplitterWnd.h"

#include "toolkit/controls/splitter/SplitterWndTheme.h"
#include "toolkit/controls/theme/AuxData.h"

#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/color/ColorManager.h"

#include <algorithm>

namespace VNT {

using win::CSplitterWnd;
IMPLEMENT_DYNAMIC(CSTSplitterWnd, CSplitterWnd)

namespace {

constexpr win::UINT kPrintClientMessage = 0x0318;

// If the query fails, the value stays FALSE and dragging uses the tracker.
bool systemFullDrag() {
    win::BOOL full = win::FALSE;
    win::SystemParametersInfo(win::SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    return full != win::FALSE;
}

// Ignores a missing pane, so callers can pass the result of GetPane unchecked.
void setId(win::CWnd* pane, int id) {
    if (pane && pane->GetSafeHwnd())
        win::SetWindowLongPtr(pane->GetSafeHwnd(), win::GWLP_ID, id);
}

}  // namespace

CSTSplitterWnd::CSTSplitterWnd() : CSTThemeManagerStyleHost(RUNTIME_CLASS(CSTSplitterWndThemeFactory)) {
    // The default style is stored without its effect: the system's setting
    // rules until the style is set again.
    m_bFullDrag = systemFullDrag();
    m_cxSplitterGap = m_cySplitterGap = 6;
}

// The cast relies on the style coming from the theme factory given to the constructor. Callers
// must allow for a null result.
CSTSplitterWndTheme* CSTSplitterWnd::GetTheme() {
    return static_cast<CSTSplitterWndTheme*>(CSTThemeManagerStyleHost::GetStyle());
}

win::BOOL CSTSplitterWnd::HideColumn(int column) { return hideAlong(false, column); }
win::BOOL CSTSplitterWnd::ShowColumn() { return showAlong(false); }
win::BOOL CSTSplitterWnd::HideRow(int row) { return hideAlong(true, row); }
win::BOOL CSTSplitterWnd::ShowRow() { return showAlong(true); }

// Takes the pane at index out of the numbering, closes the gap by moving each later pane down one
// slot, and parks the hidden one in the freed last slot. Hiding what is already hidden succeeds
// without doing anything.
win::BOOL CSTSplitterWnd::hideAlong(bool rows, int index) {
    int& hidden = rows ? m_nHiddenRow : m_nHiddenCol;
    if (!GetSafeHwnd() || index < 0)
        return win::FALSE;
    if (hidden == index)
        return win::TRUE;
    // Indexes count every column (row), the hidden one included.
    if (index < 0 || index >= (rows ? m_nRows : m_nCols) + (hidden != -1 ? 1 : 0))
        return win::FALSE;
    // Restoring the hidden one first brings back the full numbering that index refers to. With
    // three columns and column 2 hidden, HideColumn(1) shows column 2 again and then hides column
    // 1. The count is read afterwards because showAlong changes it.
    if (hidden != -1)
        showAlong(rows);
    const int count = rows ? m_nRows : m_nCols;
    // The last visible column or row stays.
    if (count <= 1)
        return win::FALSE;
    hidden = index;
    // Turns a position along the hiding direction and one across it into row and column: at(2, 0)
    // is row 2, column 0 for rows, and row 0, column 2 for columns.
    const auto at = [rows](int k, int o) { return rows ? std::pair<int, int>{k, o} : std::pair<int, int>{o, k}; };

    int activeRow = -1, activeCol = -1;
    // Activation has to leave the pane before it is hidden and renumbered. The next one takes
    // over, wrapping at the end: index 2 of 3 gives 3 % 3 = 0.
    if (GetActivePane(&activeRow, &activeCol) && (rows ? activeRow : activeCol) == index) {
        const auto next = at((index + 1) % count, rows ? activeCol : activeRow);
        SetActivePane(next.first, next.second);
    }
    const int others = rows ? m_nCols : m_nRows;
    for (int o = 0; o < others; ++o) {
        const auto cell = at(index, o);
        win::CWnd* pane = GetPane(cell.first, cell.second);
        if (pane) {
            pane->ShowWindow(win::SW_HIDE);
            // Id 0 takes the pane out of the numbering, so that no two panes share an id while the
            // others move.
            setId(pane, 0);
        }
        // Must run upwards, because each pane moves into the slot just vacated. Hiding column 0 of
        // A, B, C gives B column 0 and C column 1, and A is then parked at column 2.
        for (int k = index + 1; k < count; ++k) {
            const auto from = at(k, o);
            const auto to = at(k - 1, o);
            setId(GetPane(from.first, from.second), IdFromRowCol(to.first, to.second));
        }
        // Parked just past the visible ones.
        const auto parked = at(count - 1, o);
        setId(pane, IdFromRowCol(parked.first, parked.second));
    }
    auto& info = rows ? m_pRowInfo : m_pColInfo;
    // The size records follow the same order as the ids: widths 100, 200, 300 with index 0 hidden
    // become 200, 300, 100. The hidden size waits in the last slot for showAlong.
    std::rotate(info.begin() + index, info.begin() + index + 1, info.begin() + count);
    (rows ? m_nRows : m_nCols) = count - 1;
    RecalcLayout();
    return win::TRUE;
}

// Undoes hideAlong: the parked pane leaves its slot, the panes from the hidden position onwards
// move up one, and it returns to its old place. Fails if nothing is hidden or no slot is left for
// one more.
win::BOOL CSTSplitterWnd::showAlong(bool rows) {
    int& hidden = rows ? m_nHiddenRow : m_nHiddenCol;
    const int count = rows ? m_nRows : m_nCols;
    if (hidden == -1 || count >= (rows ? m_nMaxRows : m_nMaxCols))
        return win::FALSE;
    const auto at = [rows](int k, int o) { return rows ? std::pair<int, int>{k, o} : std::pair<int, int>{o, k}; };
    const int others = rows ? m_nCols : m_nRows;
    for (int o = 0; o < others; ++o) {
        const auto parkedAt = at(count, o);
        win::CWnd* parked = GetPane(parkedAt.first, parkedAt.second);
        setId(parked, 0);
        // Runs downwards for the same reason that hiding runs upwards. With B, C visible and A
        // parked from column 0, C goes to column 2, B to column 1 and A to column 0.
        for (int k = count - 1; k >= hidden; --k) {
            const auto from = at(k, o);
            const auto to = at(k + 1, o);
            setId(GetPane(from.first, from.second), IdFromRowCol(to.first, to.second));
        }
        const auto home = at(hidden, o);
        setId(parked, IdFromRowCol(home.first, home.second));
        if (parked)
            parked->ShowWindow(win::SW_SHOWNA);
    }
    auto& info = rows ? m_pRowInfo : m_pColInfo;
    // Brings the parked record back to the front of the moved range: 200, 300, 100 becomes 100,
    // 200, 300.
    std::rotate(info.begin() + hidden, info.begin() + count, info.begin() + count + 1);
    (rows ? m_nRows : m_nCols) = count + 1;
    // Cleared only now, since this refers to the member itself and the steps above still read the
    // position from it.
    hidden = -1;
    RecalcLayout();
    return win::TRUE;
}

// Exchanges the ids of the two windows, so view may be another pane of this splitter or a window
// outside the grid. Both are hidden during the exchange.
win::BOOL CSTSplitterWnd::SwitchView(int row, int column, win::CWnd* view) {
    win::CWnd* current = GetPane(row, column);
    if (!current || !view || !view->GetSafeHwnd() || current == view)
        return win::FALSE;
    current->ShowWindow(win::SW_HIDE);
    view->ShowWindow(win::SW_HIDE);
    // Read before the next line overwrites it; the current pane inherits this id.
    const auto otherId = static_cast<int>(win::GetWindowLongPtr(view->GetSafeHwnd(), win::GWLP_ID));
    setId(view, IdFromRowCol(row, column));
    setId(current, otherId);
    view->ShowWindow(win::SW_SHOWNA);
    // The other view is shown only where its new id is a pane of ours.
    int r = 0, c = 0;
    if (IsChildPane(current, &r, &c))
        current->ShowWindow(win::SW_SHOWNA);
    RecalcLayout();
    return win::TRUE;
}

// Puts view in the pane and returns the former window, hidden and with id 0 but not destroyed, so
// the caller decides what becomes of it. Null means nothing was changed. Neither window's parent
// is altered.
win::CWnd* CSTSplitterWnd::ReplaceView(int row, int column, win::CWnd* view) {
    win::CWnd* current = GetPane(row, column);
    if (!current || !view || !view->GetSafeHwnd() || current == view)
        return nullptr;
    setId(current, 0);
    setId(view, IdFromRowCol(row, column));
    current->ShowWindow(win::SW_HIDE);
    view->ShowWindow(win::SW_SHOWNA);
    RecalcLayout();
    return current;
}

// The style bit overrides the system setting: full drag needs the bit clear and the setting on.
void CSTSplitterWnd::readFullDrag() { m_bFullDrag = !(m_dwSplitterStyle & kNoFullDrag) && systemFullDrag(); }

void CSTSplitterWnd::SetSplitterStyle(win::DWORD style) {
    m_dwSplitterStyle = style;
    readFullDrag();
}

void CSTSplitterWnd::EnableFlatLook(win::BOOL flat) {
    m_bFlatSplit = flat;
    m_cxSplitterGap = m_cySplitterGap = flat ? 6 : 7;
    if (GetSafeHwnd())
        RecalcLayout();
}

void CSTSplitterWnd::DrawTracker(const win::RECT& rect) {
    if (!m_bFullDrag)
        CSplitterWnd::OnInvertTracker(rect);
}

void CSTSplitterWnd::OnInvertTracker(const win::RECT& rect) {
    // In a full drag the panes themselves move, so there is no tracker to invert.
    if (m_bFullDrag)
        return;
    if (m_dwSplitterStyle & kDottedTracker) {
        DrawTracker(rect);
        return;
    }
    // A 4-pixel bar across the middle of the tracker.
    win::RECT bar = rect;
    // Narrower than tall means a bar between columns. A tracker 7 wide starting at 100 moves in by
    // (7 - 4) / 2 = 1 and gives a bar from 101 to 105.
    if (bar.right - bar.left < bar.bottom - bar.top) {
        bar.left += (bar.right - bar.left - 4) / 2;
        bar.right = bar.left + 4;
    } else {
        bar.top += (bar.bottom - bar.top - 4) / 2;
        bar.bottom = bar.top + 4;
    }
    DrawTracker(bar);
}

namespace {

void fill(win::HDC dc, const win::RECT& rect, win::COLORREF colour) {
    const win::HBRUSH brush = win::CreateSolidBrush(colour);
    win::FillRect(dc, &rect, brush);
    win::DeleteObject(brush);
}

// A one-pixel frame: top and left in one colour, bottom and right in the
// other; the rectangle shrinks by that pixel.
void frame3d(win::HDC dc, win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight) {
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to the second colour.
    fill(dc, win::RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    fill(dc, win::RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    fill(dc, win::RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    fill(dc, win::RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    // The shrunken rectangle goes back to the caller, so consecutive calls draw nested frames.
    r = win::RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

}  // namespace

void CSTSplitterWnd::OnDrawSplitter(win::HDC dc, ESplitType kind, const win::RECT& rect) {
    // Without a context nothing can be drawn now, so the area is invalidated and drawn at the next
    // paint.
    if (!dc) {
        win::RedrawWindow(GetSafeHwnd(), &rect, nullptr, win::RDW_NOCHILDREN | win::RDW_INVALIDATE);
        return;
    }
    CSTSplitterWndTheme* theme = GetTheme();
    if (!theme) {
        CSplitterWnd::OnDrawSplitter(dc, kind, rect);
        return;
    }
    const win::COLORREF face = theme->m_clrSplitterFace;
    const win::COLORREF shadow = theme->m_clrSplitterShadow;
    const CSTKColorManager& colours = CSTKColorManager::Instance();
    const win::COLORREF light = colours.GetColor(20);  // COLOR_3DHILIGHT
    const win::COLORREF window = colours.GetColor(6);  // COLOR_WINDOWFRAME
    win::RECT r = rect;
    switch (kind) {
    case splitBox:
        // In the flat look the outer frame has the face colour on all sides and blends into the
        // box.
        frame3d(dc, r, face, m_bFlatSplit ? face : window);
        frame3d(dc, r, light, shadow);
        fill(dc, r, face);
        break;
    case splitBar:
    case splitIntersection: fill(dc, r, face); break;
    case splitBorder:
        // A border is two nested frames and no fill, because the inside belongs to the pane.
        if (!m_bFlatSplit) {
            frame3d(dc, r, shadow, light);
            frame3d(dc, r, window, face);
        } else if (m_dwSplitterStyle & kFlatBorder) {
            frame3d(dc, r, face, face);
            frame3d(dc, r, face, face);
        } else {
            frame3d(dc, r, face, face);
            frame3d(dc, r, face, light);
        }
        break;
    }
}

win::BOOL CSTSplitterWnd::SetSplitCursor(win::WPARAM wParam, win::LPARAM lParam) {
    // wParam is the window under the cursor and the low word of lParam the hit-test code, so child
    // panes and non-client areas are left to the base class.
    if (reinterpret_cast<win::HWND>(wParam) != GetSafeHwnd() || (lParam & 0xFFFF) != win::HTCLIENT)
        return win::FALSE;
    win::POINT p{};
    win::GetCursorPos(&p);
    win::ScreenToClient(GetSafeHwnd(), &p);
    const int hit = HitTest(win::CPoint(p.x, p.y));
    const CSTAuxData& aux = CSTAuxData::Instance();
    win::HCURSOR cursor = nullptr;
    // The v codes stand for the dividers between rows, as applyLive also treats them, hence the
    // pairing with the cursor of the other letter.
    if (hit == vSplitterBox || (hit >= vSplitterBar1 && hit <= vSplitterBar15))
        cursor = aux.m_hcurHSplitBar;
    else if (hit == hSplitterBox || (hit >= hSplitterBar1 && hit <= hSplitterBar15))
        cursor = aux.m_hcurVSplitBar;
    // Other codes (intersections) keep the framework's cursors.
    if (!cursor)
        return win::FALSE;
    win::SetCursor(cursor);
    return win::TRUE;
}

// Resizes the row or column in front of the dragged bar to end where the tracker now begins.
// Intersection codes match neither range, so dragging one changes nothing here.
void CSTSplitterWnd::applyLive() {
    bool changed = false;
    int cur = 0, min = 0;
    if (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) {
        const int row = m_htTrack - vSplitterBar1;
        GetRowInfo(row, cur, min);
        // With the row's top at 50 and the tracker at 170 the height becomes 120; a tracker
        // dragged above the row's top gives 0, not a negative size.
        const int height = std::max(0, m_rectTracker.top - RowTop(row));
        if (height != cur) {
            SetRowInfo(row, height, min);
            changed = true;
        }
    } else if (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15) {
        const int col = m_htTrack - hSplitterBar1;
        GetColumnInfo(col, cur, min);
        const int width = std::max(0, m_rectTracker2.left - ColumnLeft(col));  // the column tracker
        if (width != cur) {
            SetColumnInfo(col, width, min);
            changed = true;
        }
    }
    // Mouse moves that leave the size as it was cost no layout or repaint. RDW_UPDATENOW paints at
    // once, so the panes keep up with the drag.
    if (changed) {
        RecalcLayout();
        win::RedrawWindow(GetSafeHwnd(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    }
}

win::BOOL CSTSplitterWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    switch (message) {
    case win::WM_NCHITTEST:
        // Reported as border, the window gets no client mouse messages for that point.
        if (m_dwSplitterStyle & kNoMouse) {
            *result = win::HTBORDER;
            return win::TRUE;
        }
        break;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
    // A drag already under way is let through, so it can still finish if the style is set in the
    // middle of it.
    case win::WM_MOUSEMOVE:
        // Style 0x8: the bars do not react to the mouse at all.
        if ((m_dwSplitterStyle & kNoMouse) && !IsTracking()) {
            *result = 0;
            return win::TRUE;
        }
        break;
    case win::WM_SETCURSOR:
        if (m_dwSplitterStyle & kNoMouse) {
            *result = 0;
            return win::TRUE;
        }
        if (SetSplitCursor(wParam, lParam)) {
            *result = win::TRUE;
            return win::TRUE;
        }
        break;
    case kPrintClientMessage:
        // The bars and the boxes that can still split, into the given DC.
        if (wParam)
            DrawSplitters(reinterpret_cast<win::HDC>(wParam));
        *result = 1;
        return win::TRUE;
    case win::WM_SYSCOLORCHANGE:
    case win::WM_SETTINGCHANGE:
        // The theme's colours are renewed before the repaint is requested, and the message still
        // goes on to the base class.
        if (CSTSplitterWndTheme* theme = GetTheme())
            theme->RefreshMetrics();
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::FALSE);
        break;
    default: break;
    }
    // The steps below need the base class to run first: applyLive reads the tracker rectangle that
    // the base updates on a mouse move.
    const win::BOOL handled = CSplitterWnd::OnWndMsg(message, wParam, lParam, result);
    if (message == win::WM_SETTINGCHANGE)
        readFullDrag();
    else if (message == win::WM_MOUSEMOVE && m_bFullDrag && IsTracking())
        applyLive();
    else if (message == win::WM_LBUTTONUP)
        win::InvalidateRect(GetSafeHwnd(), nullptr, win::TRUE);
    return handled;
}

}  // namespace VNT
