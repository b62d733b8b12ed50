/*
 * Keeps docked bars as a flat list with null row breaks and turns that list into window positions.
 * Docking a bar inserts an entry, drops the bar's old entry and asks for a frame layout. The frame
 * then sends WM_SIZEPARENT, and CalcDockBarLayout walks the rows, calling calcRowLayout for each
 * until its bars fit. The row code computes in one dimension only: rectangles of vertical rows
 * have their axes swapped before the work and swapped back before windows move. The list must
 * start and end with a break, because the index arithmetic of the insert, remove and layout code
 * relies on it.
 */
#include "toolkit/commandbars/bars/DockBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <algorithm>
#include <stdexcept>

namespace VNT {

using win::CWnd;
IMPLEMENT_DYNCREATE(CSTKDockBar, CWnd)

namespace {

// Indexed by GetPosition(), so the order must stay top, bottom, left, right.
const char* const kSideCaptions[] = {"stkBarTop", "stkBarBottom", "stkBarLeft", "stkBarRight"};

// The length along a row and the thickness across it.
bool sameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The extent of a size in the row's direction: the width in a horizontal dock bar, the height in a
// vertical one.
int along(win::SIZE size, win::BOOL horizontal) { return horizontal ? size.cx : size.cy; }

// Moves a rectangle along the row and keeps its length. Vertical rows can use it too, because
// their rectangles are inverted by then.
win::RECT offsetTo(const win::RECT& r, int left) { return win::RECT{left, r.top, left + (r.right - r.left), r.bottom}; }

}  // namespace

void CSTKDockBar::CDockInfoArray::Sort() {
    std::sort(begin(), end(), [](const DOCK_INFO& a, const DOCK_INFO& b) { return a.rcBar.left < b.rcBar.left; });
}

// The swap is its own inverse, so calling it a second time restores the real axes. Both rectangles
// must be swapped together, since the shrinking step compares their left edges.
void CSTKDockBar::CDockInfoArray::InvertRects() {
    for (DOCK_INFO& info : *this) {
        info.rcBar = win::RECT{info.rcBar.top, info.rcBar.left, info.rcBar.bottom, info.rcBar.right};
        info.rcMRUPos = win::RECT{info.rcMRUPos.top, info.rcMRUPos.left, info.rcMRUPos.bottom, info.rcMRUPos.right};
    }
}

// The leading break exists from the start, so every bar has an entry before it and index 0 never
// holds a bar.
CSTKDockBar::CSTKDockBar() { m_arrBars.push_back(nullptr); }

win::BOOL CSTKDockBar::PreCreateWindow(win::CREATESTRUCT& cs) {
    // Keeps painting out of the areas that overlapping sibling windows cover.
    cs.style |= win::WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

win::BOOL CSTKDockBar::Create(win::CWnd* parent, win::DWORD style, win::UINT id) {
    // The style must be stored first: the window caption below is picked by GetPosition(), which
    // reads it. The alignment and border bits are then stripped from the style given to the
    // window.
    SetDockStyle(style);
    const char* cls = win::AfxRegisterWndClass(0, win::LoadCursor(nullptr, win::IDC_ARROW));
    return CWnd::Create(cls, kSideCaptions[GetPosition()], style & ~0x40FFFFu, win::RECT{0, 0, 0, 0}, parent, id);
}

int CSTKDockBar::GetPosition() const {
    // The border bit names the edge facing the client area, so a top dock bar is known by its
    // bottom border as well. The first match wins, and a style with none of the tested bits counts
    // as right.
    if (m_dwDockStyle & (win::CBRS_ALIGN_TOP | win::CBRS_BORDER_BOTTOM))
        return 0;
    if (m_dwDockStyle & (win::CBRS_ALIGN_BOTTOM | win::CBRS_BORDER_TOP))
        return 1;
    if (m_dwDockStyle & (win::CBRS_ALIGN_LEFT | win::CBRS_BORDER_RIGHT))
        return 2;
    return 3;
}

CSTKToolBar* CSTKDockBar::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("dock bar entry out of range");
    return m_arrBars[static_cast<std::size_t>(index)];
}

// A null bar would match the leading row break at index 0, which is why RemoveCommandBar refuses
// that index.
int CSTKDockBar::FindBar(const CSTKToolBar* bar, int skipIndex) const {
    for (int i = 0; i < GetCount(); ++i)
        if (i != skipIndex && m_arrBars[static_cast<std::size_t>(i)] == bar)
            return i;
    return -1;
}

int CSTKDockBar::GetRowCount() const {
    // Each row is closed by one break and the list opens with an extra one, so [null, A, null, B,
    // null] has three breaks and two rows.
    return static_cast<int>(std::count(m_arrBars.begin(), m_arrBars.end(), nullptr)) - 1;
}

win::DWORD CSTKDockBar::GetBarMode(const CSTKToolBar* bar) const {
    win::DWORD mode = IsHorizontal() ? (win::LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    const win::DWORD flags = bar->GetFlags();
    if (flags & kBarFlagStretched)
        mode |= win::LM_STRETCH;
    const CSTKCommandBars* bars = m_pCommandBars;
    // While the user customizes the bars, controls are not hidden to save room, so such a bar
    // keeps its full length and may wrap instead. Quick customizing leaves hiding on.
    if ((flags & kBarFlagHideWrap) && !(bars && bars->IsCustomizeMode() && !bars->IsQuickCustomizeMode()))
        mode |= kLayoutHideWrap;
    return mode;
}

// A bar without a window answers an empty rectangle at the origin.
win::RECT CSTKDockBar::barRectInClient(const CSTKToolBar* bar) const {
    win::RECT r{0, 0, 0, 0};
    if (!bar->GetSafeHwnd())
        return r;
    win::GetWindowRect(bar->GetSafeHwnd(), &r);
    return screenToClient(r);
}

win::RECT CSTKDockBar::screenToClient(const win::RECT& screen) const {
    if (!m_hWnd)
        return screen;
    win::POINT a{screen.left, screen.top};
    win::POINT b{screen.right, screen.bottom};
    win::ScreenToClient(m_hWnd, &a);
    win::ScreenToClient(m_hWnd, &b);
    return win::RECT{a.x, a.y, b.x, b.y};
}

void CSTKDockBar::recalcFrame() {
    if (m_pCommandBars)
        m_pCommandBars->RecalcFrameLayout(win::TRUE);
}

void CSTKDockBar::DockCommandBar(CSTKToolBar* bar, const win::RECT* screenRect) {
    if (!bar)
        return;
    const int existing = FindBar(bar);
    // Without a rectangle there is no new place to go to, so a bar that is already listed stays
    // where it is.
    if (existing != -1 && !screenRect)
        return;
    if (screenRect && bar->GetSafeHwnd()) {
        win::RECT current;
        win::GetWindowRect(bar->GetSafeHwnd(), &current);
        // The bar already lies exactly there, so the list and the frame layout are left alone.
        if (sameRect(current, *screenRect))
            return;
    }
    int index;
    if (screenRect) {
        const win::RECT r = screenToClient(*screenRect);
        // The new entry goes in before the old one is removed, so a bar moved within this dock bar
        // is listed twice for a moment. The index tells the removal which of the two to keep.
        index = InsertBar(bar, r, win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        bar->SetMRUDockRect(r);
    } else {
        m_arrBars.push_back(bar);
        m_arrBars.push_back(nullptr);
        index = GetCount() - 2;
        // An empty rectangle marks a bar that was docked without a place;
        // CSTKDockContext::ToggleDocking tests for it. The layout reads it as position 0 along the
        // row.
        bar->SetMRUDockRect(win::RECT{0, 0, 0, 0});
    }
    if (bar->GetSafeHwnd() && m_hWnd && win::GetParent(bar->GetSafeHwnd()) != m_hWnd)
        win::SetParent(bar->GetSafeHwnd(), m_hWnd);
    // Moving B into A's row turns [null, A, null, B, null] into [null, B, A, null, B, null] with
    // index 1. The removal skips 1, erases the entry at 4 and then one of the two breaks left side
    // by side, giving [null, B, A, null].
    if (bar->GetDockBar() == this)
        RemoveCommandBar(bar, index);
    else if (bar->GetDockBar())
        bar->GetDockBar()->RemoveCommandBar(bar);
    // Must follow the removal, which clears the bar's dock bar pointer when it still names the
    // dock bar being left.
    bar->SetDockBar(this);
    bar->SetBarPosition(GetPosition());
    bar->SetMRUDockPosition(GetPosition());

    // A stretched bar sits in a row of its own.
    for (std::size_t i = 1; i < m_arrBars.size(); ++i) {
        CSTKToolBar* entry = m_arrBars[i];
        if (!entry || !(entry->GetFlags() & kBarFlagStretched))
            continue;
        // The insertion shifts the stretched bar one place on, and the index follows it so that
        // the check behind the bar looks at the right entry.
        if (m_arrBars[i - 1]) {
            m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(i), nullptr);
            ++i;
        }
        if (i + 1 < m_arrBars.size() && m_arrBars[i + 1])
            m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(i + 1), nullptr);
    }
    recalcFrame();
}

// Walks the rows from the dock bar's outer start and compares the centre's cross coordinate with
// the far edge reached so far. With rows at 0..26 and 26..52, a centre at 30 joins the second row,
// exactly 26 opens a new row between the two, and 60 falls through to a new last row. The place
// within the row comes from the MRU rectangle, not from here.
int CSTKDockBar::InsertBar(CSTKToolBar* bar, const win::RECT& rect, win::POINT center) {
    static_cast<void>(rect);
    const win::BOOL horizontal = IsHorizontal();
    const int cross = horizontal ? center.y : center.x;
    int rowStart = 0;     // the opening break of the current row
    int farEdge = 0;      // the far edge of the row being walked
    int previousFar = 0;  // the far edge of the row before it
    for (int i = 0; i < GetCount(); ++i) {
        CSTKToolBar* entry = m_arrBars[static_cast<std::size_t>(i)];
        if (entry) {
            // Hidden bars take no room, so they do not move the far edge.
            if (entry->IsVisible()) {
                const win::RECT r = barRectInClient(entry);
                farEdge = std::max(farEdge, static_cast<int>(horizontal ? r.bottom : r.right));
            }
            continue;
        }
        // A row break: the row from rowStart ends here (or, at 0, the
        // coordinate lies before the first row).
        if (cross < farEdge) {
            // At index 0 the far edge is still 0, so only a negative coordinate gets here, and the
            // new row becomes the first one.
            if (i == 0 || cross == previousFar) {
                const int at = i == 0 ? 0 : rowStart;
                m_arrBars.insert(m_arrBars.begin() + at + 1, nullptr);
                m_arrBars.insert(m_arrBars.begin() + at + 1, bar);
                return at + 1;
            }
            // The bar goes right behind the opening break, ahead of its neighbours. calcRowLayout
            // lets earlier entries hold their place, so a bar just dropped pushes the others
            // aside.
            m_arrBars.insert(m_arrBars.begin() + rowStart + 1, bar);
            return rowStart + 1;
        }
        rowStart = i;
        previousFar = farEdge;
    }
    m_arrBars.push_back(bar);
    m_arrBars.push_back(nullptr);
    return GetCount() - 2;
}

void CSTKDockBar::RemoveCommandBar(CSTKToolBar* bar, int skipIndex) {
    const int index = FindBar(bar, skipIndex);
    // Covers both an absent bar (-1) and the leading break (0), which must not be erased.
    if (index <= 0)
        return;
    m_arrBars.erase(m_arrBars.begin() + index);
    const auto at = static_cast<std::size_t>(index);
    // Two breaks side by side mean that the bar was alone in its row, so one of them goes and the
    // row with it.
    if (!m_arrBars[at - 1] && at < m_arrBars.size() && !m_arrBars[at])
        m_arrBars.erase(m_arrBars.begin() + index);
    // A bar that has already been handed to another dock bar keeps its new pointer.
    if (bar->GetDockBar() == this)
        bar->SetDockBar(nullptr);
    recalcFrame();
}

void CSTKDockBar::GetRowBars(int index, std::vector<CSTKToolBar*>& bars) const {
    if (index < 0 || index >= GetCount())
        return;
    // Goes back to the break that opens the row. An index that is itself a break selects the row
    // after it.
    int start = index;
    while (start > 0 && m_arrBars[static_cast<std::size_t>(start)])
        --start;
    std::vector<CSTKToolBar*> row;
    for (int i = start + 1; i < GetCount() && m_arrBars[static_cast<std::size_t>(i)]; ++i)
        if (m_arrBars[static_cast<std::size_t>(i)]->IsVisible())
            row.push_back(m_arrBars[static_cast<std::size_t>(i)]);
    const win::BOOL horizontal = IsHorizontal();
    // Sorts by where the windows are now, since the entry order says nothing about the order on
    // screen. The stable sort leaves bars with equal positions, such as those without windows, in
    // entry order.
    std::stable_sort(row.begin(), row.end(), [&](const CSTKToolBar* a, const CSTKToolBar* b) {
        const win::RECT ra = barRectInClient(a);
        const win::RECT rb = barRectInClient(b);
        return horizontal ? ra.left < rb.left : ra.top < rb.top;
    });
    bars.insert(bars.end(), row.begin(), row.end());
}

// Works in stages: take each bar's natural size at its MRU position, resolve overlaps, shrink the
// bars if the row is still too long, measure the thickness, then place the windows. When shrinking
// cannot work it names the last bar along the row and returns before any window is moved, so the
// caller can retry with fewer bars. Without params it only measures.
int CSTKDockBar::calcRowLayout(std::vector<CSTKToolBar*>& row, int offset, int length, win::BOOL horizontal,
                               win::AFX_SIZEPARENTPARAMS* params, CSTKToolBar** move) {
    *move = nullptr;
    CDockInfoArray infos;
    for (std::size_t i = 0; i < row.size(); ++i) {
        CSTKToolBar* bar = row[i];
        const win::SIZE size = bar->CalcDockingLayout(length, GetBarMode(bar));
        const win::RECT& mru = bar->GetMRUDockRect();
        DOCK_INFO info;
        info.pBar = bar;
        info.nIndex = static_cast<int>(i);
        if (horizontal)
            info.rcBar = win::RECT{mru.left, offset, mru.left + size.cx, offset + size.cy};
        else
            info.rcBar = win::RECT{offset, mru.top, offset + size.cx, mru.top + size.cy};
        info.rcMRUPos = info.rcBar;
        infos.push_back(info);
    }
    if (!horizontal)
        infos.InvertRects();
    infos.Sort();
    const int n = static_cast<int>(infos.size());
    std::vector<bool> pushed(infos.size(), false);
    auto at = [&](int i) -> DOCK_INFO& { return infos[static_cast<std::size_t>(i)]; };
    // A bar keeps its place against a neighbour that came later in the row
    // and was not moved itself.
    auto yields = [&](int bar, int neighbour) {
        // Example: A is listed first at 100..200 and B second at 60..160. A stays in the forward
        // pass because B came later and was not moved. The backward pass then sends B to 0..100.
        return !(at(neighbour).nIndex > at(bar).nIndex && !pushed[static_cast<std::size_t>(neighbour)]);
    };
    // The forward pass moves overlapping bars towards the end of the row.
    for (int i = 1; i < n; ++i) {
        if (at(i).rcBar.left < at(i - 1).rcBar.right && yields(i, i - 1)) {
            at(i).rcBar = offsetTo(at(i).rcBar, at(i - 1).rcBar.right);
            pushed[static_cast<std::size_t>(i)] = true;
        }
    }
    int limit = length;
    // The backward pass keeps bars inside the row's length and off the bar behind them. The last
    // bar has no such neighbour and always gives way to the row's end.
    for (int i = n - 1; i >= 0; --i) {
        if (at(i).rcBar.right > limit && (i == n - 1 || yields(i, i + 1))) {
            at(i).rcBar = offsetTo(at(i).rcBar, limit - (at(i).rcBar.right - at(i).rcBar.left));
            pushed[static_cast<std::size_t>(i)] = true;
        }
        limit = at(i).rcBar.left;
    }
    // Pushing back from the end can leave the first bar before the row's
    // start: it comes back to the start and the others follow it, so that
    // no bar lies outside the dock bar and an overlong row shrinks or wraps
    // below instead.
    if (n > 0 && at(0).rcBar.left < 0)
        at(0).rcBar = offsetTo(at(0).rcBar, 0);
    for (int i = 1; i < n; ++i)
        if (at(i).rcBar.left < at(i - 1).rcBar.right)
            at(i).rcBar = offsetTo(at(i).rcBar, at(i - 1).rcBar.right);

    // The bars are packed from the start here and still too long, so they have to give up length
    // or one of them has to wrap.
    if (n > 0 && at(n - 1).rcBar.right > length) {
        int total = 0;
        for (int i = 0; i < n; ++i) {
            const win::DWORD mode = GetBarMode(at(i).pBar);
            // The length a bar needs at least. A bar that may not hide controls claims the whole
            // row, so it never shares an overlong row and forces a wrap.
            at(i).nMinWidth =
                (mode & kLayoutHideWrap) ? along(at(i).pBar->CalcDockingLayout(1, mode), horizontal) : length;
            at(i).nTotalMinWidth = total;
            total += at(i).nMinWidth;
        }
        limit = length;
        for (int i = n - 1; i >= 0; --i) {
            DOCK_INFO& info = at(i);
            // The minimum lengths of this bar and of those before it no longer fit in front of the
            // limit. A bar alone in its row never wraps and is squeezed instead, which also ends
            // the caller's retries.
            if (info.nTotalMinWidth + info.nMinWidth > limit && n > 1) {
                *move = at(n - 1).pBar;
                return 0;
            }
            // Example: length 150, minimum 40 each, A at 0..100 and B pushed to 100..180 from its
            // MRU position 80. B gets left = min(100, 80) = 80, which passes the other bounds, and
            // becomes 80..150. A then ends at 80 and becomes 0..80.
            int left = std::min(info.rcBar.left, info.rcMRUPos.left);
            left = std::max(left, limit - static_cast<int>(info.rcBar.right - info.rcBar.left));
            // Leaves at least the minimum lengths of the bars in front of this one.
            left = std::max(left, info.nTotalMinWidth);
            left = std::min(left, limit - info.nMinWidth);
            info.rcBar.left = left;
            info.rcBar.right = limit;
            limit = std::max(left, 0);
        }
    }
    if (!horizontal)
        infos.InvertRects();

    int thickness = 0;
    for (const DOCK_INFO& info : infos) {
        const int len = horizontal ? info.rcBar.right - info.rcBar.left : info.rcBar.bottom - info.rcBar.top;
        // A shortened bar can need a different thickness, so it is measured again at its final
        // length, still without committing.
        const win::SIZE size = info.pBar->CalcDockingLayout(len, GetBarMode(info.pBar));
        thickness = std::max(thickness, static_cast<int>(horizontal ? size.cy : size.cx));
    }
    if (!params)
        return thickness;

    for (int i = 0; i < n; ++i) {
        DOCK_INFO& info = at(i);
        win::DWORD mode = GetBarMode(info.pBar);
        win::RECT r = info.rcBar;
        // Such a bar fills the gap between its neighbours, or reaches to the row's ends where it
        // has none.
        if (info.pBar->GetFlags() & kBarFlagStretchedShared) {
            if (horizontal) {
                r.right = i + 1 < n ? at(i + 1).rcBar.left : length;
                r.left = i > 0 ? at(i - 1).rcBar.right : 0;
            } else {
                r.bottom = i + 1 < n ? at(i + 1).rcBar.top : length;
                r.top = i > 0 ? at(i - 1).rcBar.bottom : 0;
            }
            mode |= win::LM_STRETCH;
        }
        // Only this last call commits the layout; the earlier ones merely measured and may have
        // been for a row that was then split.
        mode |= LM_COMMIT;
        const int len = horizontal ? r.right - r.left : r.bottom - r.top;
        const win::SIZE size = info.pBar->CalcDockingLayout(len, mode, thickness);
        const win::RECT placed{r.left, r.top, r.left + size.cx, r.top + size.cy};
        info.pBar->SetMRUDockPosition(GetPosition());
        // An unchanged bar is neither moved nor repainted, which avoids flicker on each frame
        // layout.
        if (info.pBar->GetSafeHwnd() && !sameRect(placed, barRectInClient(info.pBar))) {
            info.pBar->MoveWindow(placed);
            info.pBar->Redraw();
        }
    }
    return thickness;
}

win::SIZE CSTKDockBar::CalcDockBarLayout(int length, win::DWORD mode, win::AFX_SIZEPARENTPARAMS* params) {
    win::SIZE size{0, 0};
    if ((mode & win::LM_STRETCH) && (mode & win::LM_HORZ))
        size = win::SIZE{32767, 0};
    else if (mode & win::LM_STRETCH)
        size = win::SIZE{0, 32767};
    const win::BOOL horizontal = IsHorizontal();
    int offset = 0;
    std::vector<CSTKToolBar*> row;
    // Takes the row by value, because wrapping must not change the caller's list. It retries
    // without the bar that did not fit, and once the rest fits, the removed bars form the next
    // row, one thickness further on.
    auto layRow = [&](std::vector<CSTKToolBar*> pending) {
        std::vector<CSTKToolBar*> overflow;
        while (!pending.empty()) {
            CSTKToolBar* move = nullptr;
            const int thickness = calcRowLayout(pending, offset, length, horizontal, params, &move);
            if (move) {
                pending.erase(std::find(pending.begin(), pending.end(), move));
                // Bars are removed from the far end first, so inserting at the front restores
                // their order along the row.
                overflow.insert(overflow.begin(), move);
                continue;
            }
            offset += thickness;
            pending.swap(overflow);
            overflow.clear();
        }
    };
    for (std::size_t i = 1; i < m_arrBars.size(); ++i) {
        CSTKToolBar* entry = m_arrBars[i];
        if (entry) {
            // A row with hidden bars only stays empty and takes no thickness.
            if (entry->IsVisible())
                row.push_back(entry);
            continue;
        }
        if (!row.empty())
            layRow(row);
        row.clear();
    }
    if (horizontal)
        size.cy = std::max(static_cast<int>(size.cy), offset);
    else
        size.cx = std::max(static_cast<int>(size.cx), offset);
    return size;
}

win::LRESULT CSTKDockBar::onSizeParent(win::AFX_SIZEPARENTPARAMS* params) {
    // A hidden dock bar claims nothing, so the free rectangle passes on unchanged.
    if (!params || !(GetStyle() & win::WS_VISIBLE))
        return 0;
    win::RECT& free = params->rect;
    const win::BOOL horizontal = IsHorizontal();
    win::DWORD mode = horizontal ? (win::LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    if (params->bStretch)
        mode |= win::LM_STRETCH;
    const int length = horizontal ? free.right - free.left : free.bottom - free.top;
    win::SIZE size = CalcDockBarLayout(length, mode, params);
    // A dock bar cannot claim more than is left, however many rows it has.
    size.cx = std::min(size.cx, free.right - free.left);
    size.cy = std::min(size.cy, free.bottom - free.top);
    win::RECT r = free;
    // Cuts this bar's strip off its side of the free rectangle, so the windows asked later share
    // the rest. With the free top at 0 and a thickness of 52, a top dock bar gets 0..52 and the
    // free top becomes 52.
    switch (GetPosition()) {
    case 0:
        r.bottom = r.top + size.cy;
        free.top += size.cy;
        break;
    case 1:
        r.top = r.bottom - size.cy;
        free.bottom -= size.cy;
        break;
    case 2:
        r.right = r.left + size.cx;
        free.left += size.cx;
        break;
    default:
        r.left = r.right - size.cx;
        free.right -= size.cx;
        break;
    }
    if (horizontal) {
        r.right = r.left + size.cx;
        params->sizeTotal.cy += size.cy;
        params->sizeTotal.cx = std::max(params->sizeTotal.cx, size.cx);
    } else {
        r.bottom = r.top + size.cy;
        params->sizeTotal.cx += size.cx;
        params->sizeTotal.cy = std::max(params->sizeTotal.cy, size.cy);
    }
    // The frame applies the collected moves together; once the fixed array is full, the window is
    // moved at once.
    if (params->moveCount < static_cast<int>(sizeof params->moves / sizeof params->moves[0]))
        params->moves[params->moveCount++] = {m_hWnd, r};
    else
        MoveWindow(r);
    win::InvalidateRect(m_hWnd, nullptr, win::TRUE);
    return 0;
}

win::LRESULT CSTKDockBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_SIZEPARENT: return onSizeParent(reinterpret_cast<win::AFX_SIZEPARENTPARAMS*>(lParam));
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        CSTKPaintManager* pm = m_pCommandBars ? m_pCommandBars->GetPaintManager() : CSTKPaintManager::Instance();
        pm->FillDockBar(&dc, this);
        return 0;
    }
    // Reports the background as erased, because WM_PAINT fills the dock bar itself and erasing
    // first would flicker.
    case win::WM_ERASEBKGND: return win::TRUE;
    case win::WM_RBUTTONDOWN:
        if (m_pCommandBars) {
            // The coordinates are signed 16-bit halves of lParam: 0xFFF0 means -16, not 65520.
            // They are client coordinates, while the menu is given screen ones.
            win::POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
            win::ClientToScreen(m_hWnd, &point);
            m_pCommandBars->ShowToolBarsContextMenu(0, point.x, point.y);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

}  // namespace VNT
