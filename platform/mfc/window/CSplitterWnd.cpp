// CSplitterWnd: creation, panes, sizes and layout.
#include "platform/mfc/window/CSplitterWnd.h"

#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CCreateContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CView.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"

#include <algorithm>

namespace win {

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// IsChildPane reads a pane's id as row * 16 + column, so a larger column would run into the next
// row. 16 lines also need just the 15 bar codes there are.
constexpr int kMaxPanes = 16;

// Sizes along one direction: each but the last as its ideal (0 when the
// ideal is below the minimum), within what is left; the last takes the rest.

template <class Info>
void layoutAlong(std::vector<Info>& info, int total, int gap) {
    int left = total;
    const int count = static_cast<int>(info.size());
    // With a total of 200 and a gap of 7, an ideal of 50 leaves 143 for the last of two lines; an
    // ideal of 300 is cut to 193 and leaves 0. A line of size 0 still uses up its gap, so what is
    // left can fall below zero, hence the std::max calls.
    for (int i = 0; i < count; ++i) {
        Info& k = info[static_cast<std::size_t>(i)];
        int size;
        if (i == count - 1)
            size = std::max(left, 0);
        else if (k.nIdealSize < k.nMinSize)
            size = 0;
        else
            size = std::min(k.nIdealSize, std::max(left - gap, 0));
        k.nCurSize = size;
        left -= size + gap;
    }
}

}  // namespace

// The common part of Create and CreateStatic, which set the row and column counts first. It
// refuses a parent without a window and a splitter that already has one, and fills the parent's
// client area.
BOOL CSplitterWnd::CreateCommon(CWnd* parent, SIZE sizeMin, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd || m_hWnd)
        return FALSE;
    // Filled before the window is made: a WM_SIZE during creation leads to RecalcLayout, which
    // uses these arrays by the row and column counts.
    m_pRowInfo.assign(static_cast<std::size_t>(m_nRows), CRowColInfo{});
    m_pColInfo.assign(static_cast<std::size_t>(m_nCols), CRowColInfo{});
    for (CRowColInfo& r : m_pRowInfo)
        r.nMinSize = sizeMin.cy;
    for (CRowColInfo& c : m_pColInfo)
        c.nMinSize = sizeMin.cx;
    RECT area;
    parent->GetClientRect(&area);
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    // SPLS_DYNAMIC_SPLIT is the splitter's own flag and is kept out of the window style.
    // WS_CLIPCHILDREN keeps the splitter's painting off the panes, on which DrawBorders relies.
    return CreateEx(0, cls, nullptr, (style | WS_CHILD | WS_CLIPCHILDREN) & ~SPLS_DYNAMIC_SPLIT, area.left, area.top,
                    area.right - area.left, area.bottom - area.top, parent->m_hWnd,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)));
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
    if (rows < 1 || cols < 1 || rows > kMaxPanes || cols > kMaxPanes)
        return FALSE;
    // With the maximum equal to the count, splitAlong refuses any further split. The panes are not
    // made here; CreateView adds them cell by cell.
    m_nRows = m_nMaxRows = rows;
    m_nCols = m_nMaxCols = cols;
    return CreateCommon(parent, SIZE{0, 0}, style, id);
}

// Starts with one pane of the context's view class and room to split up to the given maximum. Each
// direction with a maximum of 2 gets a split box.
BOOL CSplitterWnd::Create(CWnd* parent, int maxRows, int maxCols, SIZE sizeMin, CCreateContext* context, DWORD style,
                          UINT id) {
    // Dynamic splitters split in two at most each way.
    if (maxRows < 1 || maxCols < 1 || maxRows > 2 || maxCols > 2 || !context || !context->m_pNewViewClass)
        return FALSE;
    m_nRows = m_nCols = 1;
    m_nMaxRows = maxRows;
    m_nMaxCols = maxCols;
    m_pDynamicViewClass = context->m_pNewViewClass;
    m_bHasVBox = maxRows > 1;
    m_bHasHBox = maxCols > 1;
    if (!CreateCommon(parent, sizeMin, style, id))
        return FALSE;
    // A dynamic splitter is not left without its first pane: when that fails, the window goes too.
    if (!createPane(0, 0, m_pDynamicViewClass, context, false)) {
        DestroyWindow();
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

// Makes the pane of one cell from its runtime class, and refuses a cell that is already taken. The
// pane starts with no size, so the caller has to run RecalcLayout.
BOOL CSplitterWnd::createPane(int row, int col, CRuntimeClass* viewClass, CCreateContext* context, bool initialUpdate) {
    if (!viewClass || GetPane(row, col))
        return FALSE;
    CObject* object = viewClass->CreateObject();
    auto* pane = dynamic_cast<CWnd*>(object);
    if (!pane) {
        delete object;
        return FALSE;
    }
    const int id = IdFromRowCol(row, col);
    // After a failed creation nothing here uses pane again; only an object that is no CWnd is
    // deleted directly.
    const bool ok = AfxCreateOwnedWindow(pane, [&] {
        return pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, static_cast<UINT>(id),
                            context) != FALSE;
    });
    if (!ok)
        return FALSE;
    // Create and CreateView leave the first update to the frame, as is usual in MFC; a pane added
    // by a split comes later and gets the message here.
    if (initialUpdate)
        ::win::SendMessage(pane->m_hWnd, WM_INITIALUPDATE, 0, 0);
    return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize, CCreateContext* context) {
    if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return FALSE;
    // A size belongs to the whole row or column, not to the cell: of several calls for one row,
    // the last height counts.
    m_pColInfo[static_cast<std::size_t>(col)].nIdealSize = initialSize.cx;
    m_pRowInfo[static_cast<std::size_t>(row)].nIdealSize = initialSize.cy;
    if (!createPane(row, col, viewClass, context, false))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows)
        return;
    cyCur = m_pRowInfo[static_cast<std::size_t>(row)].nCurSize;
    cyMin = m_pRowInfo[static_cast<std::size_t>(row)].nMinSize;
}

// Only stores the sizes; they show after the next RecalcLayout. An ideal below the minimum then
// gives the row no height.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= m_nRows)
        return;
    m_pRowInfo[static_cast<std::size_t>(row)].nIdealSize = cyIdeal;
    m_pRowInfo[static_cast<std::size_t>(row)].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nCols)
        return;
    cxCur = m_pColInfo[static_cast<std::size_t>(col)].nCurSize;
    cxMin = m_pColInfo[static_cast<std::size_t>(col)].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= m_nCols)
        return;
    m_pColInfo[static_cast<std::size_t>(col)].nIdealSize = cxIdeal;
    m_pColInfo[static_cast<std::size_t>(col)].nMinSize = cxMin;
}

// Panes are found by their control id, not in a list, so a pane's id is its place in the grid. The
// check is against the id range and not the current counts.
CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (!m_hWnd || row < 0 || col < 0 || row >= kMaxPanes || col >= kMaxPanes)
        return nullptr;
    HWND pane = ::win::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return pane ? FromHandle(pane) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col) const {
    if (!wnd || !wnd->m_hWnd || ::win::GetParent(wnd->m_hWnd) != m_hWnd)
        return FALSE;
    // An offset of 18 from the first pane id is row 1, column 2. Only direct children count, and
    // row and col are written only on success.
    const int id = ::win::GetDlgCtrlID(wnd->m_hWnd) - static_cast<int>(AFX_IDW_PANE_FIRST);
    if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols)
        return FALSE;
    if (row)
        *row = id / 16;
    if (col)
        *col = id % 16;
    return TRUE;
}

// The frame's active view comes first, since it stays known while the focus is elsewhere, as
// during a tracking. The focus window serves for panes that are not views.
CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
    if (CFrameWnd* frame = GetParentFrame())
        if (CView* view = frame->GetActiveView(); view && IsChildPane(view, row, col))
            return view;
    CWnd* focus = FromHandle(GetFocus());
    return IsChildPane(focus, row, col) ? focus : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd) {
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    if (!pane)
        return;
    if (auto* view = dynamic_cast<CView*>(pane))
        if (CFrameWnd* frame = GetParentFrame()) {
            // A view is activated through the frame, so that GetActivePane finds it there
            // afterwards; other panes just get the focus.
            frame->SetActiveView(view);
            return;
        }
    ::win::SetFocus(pane->m_hWnd);
}

// The client area without the strips of the split boxes. A strip goes once its direction is fully
// split, and the panes then gain that space.
RECT CSplitterWnd::boxedRect() const {
    RECT r{0, 0, 0, 0};
    if (!m_hWnd)
        return r;
    ::win::GetClientRect(m_hWnd, &r);
    if (m_bHasVBox && m_nRows < m_nMaxRows)
        r.top = std::min(r.bottom, r.top + m_cySplitterGap);
    if (m_bHasHBox && m_nCols < m_nMaxCols)
        r.left = std::min(r.right, r.left + m_cxSplitterGap);
    return r;
}

RECT CSplitterWnd::GetInsideRect() const {
    RECT r = boxedRect();
    // A splitter smaller than its borders keeps an empty inside, never an
    // inverted one.
    r.left = std::min(r.right, r.left + m_cxBorder);
    // With a width of 3 and a border of 2, left becomes 2, and right would be 1 but is held at 2.
    r.right = std::max(r.left, r.right - m_cxBorder);
    r.top = std::min(r.bottom, r.top + m_cyBorder);
    r.bottom = std::max(r.top, r.bottom - m_cyBorder);
    return r;
}

// Adds up the current sizes, so it is right only after layoutAlong has run. With the inside
// starting at 2, a first row of 50 and a gap of 7, row 1 starts at 59.
int CSplitterWnd::RowTop(int row) const {
    int y = GetInsideRect().top;
    for (int i = 0; i < row && i < m_nRows; ++i)
        y += m_pRowInfo[static_cast<std::size_t>(i)].nCurSize + m_cySplitterGap;
    return y;
}

int CSplitterWnd::ColumnLeft(int col) const {
    int x = GetInsideRect().left;
    for (int i = 0; i < col && i < m_nCols; ++i)
        x += m_pColInfo[static_cast<std::size_t>(i)].nCurSize + m_cxSplitterGap;
    return x;
}

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd || m_nRows < 1 || m_nCols < 1)
        return;
    const RECT inside = GetInsideRect();
    // All sizes are set before any pane moves, because ColumnLeft and RowTop add them up. A line
    // of size 0 keeps its panes, moved to an empty rectangle.
    layoutAlong(m_pRowInfo, inside.bottom - inside.top, m_cySplitterGap);
    layoutAlong(m_pColInfo, inside.right - inside.left, m_cxSplitterGap);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (CWnd* pane = GetPane(r, c))
                pane->MoveWindow(ColumnLeft(c), RowTop(r), m_pColInfo[static_cast<std::size_t>(c)].nCurSize,
                                 m_pRowInfo[static_cast<std::size_t>(r)].nCurSize);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Makes a pane that continues its neighbour: the context carries the neighbour's document and
// view, so a new view can show the same document. A neighbour that is no CView leaves both unset.
BOOL CSplitterWnd::addPaneLike(int row, int col, int likeRow, int likeCol) {
    CWnd* like = GetPane(likeRow, likeCol);
    CCreateContext context;
    context.m_pNewViewClass = m_pDynamicViewClass ? m_pDynamicViewClass : (like ? like->GetRuntimeClass() : nullptr);
    if (auto* view = dynamic_cast<CView*>(like)) {
        context.m_pCurrentDoc = view->GetDocument();
        context.m_pLastView = view;
    }
    context.m_pCurrentFrame = GetParentFrame();
    return createPane(row, col, context.m_pNewViewClass, &context, true);
}

// Adds a row or column after the last one, with a pane for each line of the other direction. With
// one row and two columns, a row split makes panes (1,0) and (1,1) from (0,0) and (0,1). Either
// all panes are made or the grid goes back to what it was.
BOOL CSplitterWnd::splitAlong(bool rows, int before) {
    std::vector<CRowColInfo>& info = rows ? m_pRowInfo : m_pColInfo;
    int& count = rows ? m_nRows : m_nCols;
    const int others = rows ? m_nCols : m_nRows;
    if (!m_hWnd || count >= (rows ? m_nMaxRows : m_nMaxCols) || before < 0)
        return FALSE;
    const int added = count;
    auto pane = [&](int k) { return rows ? GetPane(added, k) : GetPane(k, added); };
    CRowColInfo fresh;
    fresh.nMinSize = info.back().nMinSize;
    // The array and the count grow together and before the panes are made, so that a layout or an
    // IsChildPane call during their creation sees a matching grid.
    info.push_back(fresh);
    ++count;
    for (int k = 0; k < others; ++k) {
        const bool ok = rows ? addPaneLike(added, k, added - 1, k) : addPaneLike(k, added, k, added - 1);
        if (!ok) {
            // Pane k failed, so only the panes before it in the new line are destroyed.
            for (int j = 0; j < k; ++j)
                if (CWnd* made = pane(j))
                    made->DestroyWindow();
            --count;
            info.pop_back();
            RecalcLayout();
            return FALSE;
        }
    }
    // Only the line before the new bar gets an ideal size; the new line is the last and takes the
    // rest.
    info[static_cast<std::size_t>(added - 1)].nIdealSize = before;
    RecalcLayout();
    return TRUE;
}

// Removes a row or column with its panes and closes the gap in the ids. The only line left is
// never deleted.
void CSplitterWnd::deleteAlong(bool rows, int index) {
    int& count = rows ? m_nRows : m_nCols;
    if (!m_hWnd || count <= 1 || index < 0 || index >= count)
        return;
    int activeRow = -1, activeCol = -1;
    if (GetActivePane(&activeRow, &activeCol) && (rows ? activeRow : activeCol) == index) {
        const int neighbour = index == 0 ? 1 : index - 1;
        SetActivePane(rows ? neighbour : activeRow, rows ? activeCol : neighbour);
    }
    const int others = rows ? m_nCols : m_nRows;
    for (int k = 0; k < others; ++k)
        if (CWnd* pane = rows ? GetPane(index, k) : GetPane(k, index))
            pane->DestroyWindow();
    // The panes after the deleted line move one place back.
    for (int n = index + 1; n < count; ++n)
        for (int k = 0; k < others; ++k)
            if (CWnd* pane = rows ? GetPane(n, k) : GetPane(k, n))
                SetWindowLongPtr(pane->m_hWnd, GWLP_ID, rows ? IdFromRowCol(n - 1, k) : IdFromRowCol(k, n - 1));
    std::vector<CRowColInfo>& info = rows ? m_pRowInfo : m_pColInfo;
    info.erase(info.begin() + index);
    --count;
    RecalcLayout();
}

// cyBefore becomes the ideal height of the row above the new bar. finishAlong checks it against
// the minimum first; a direct caller passing less gets that row laid out with no height.
BOOL CSplitterWnd::SplitRow(int cyBefore) { return splitAlong(true, cyBefore); }
BOOL CSplitterWnd::SplitColumn(int cxBefore) { return splitAlong(false, cxBefore); }
void CSplitterWnd::DeleteRow(int row) { deleteAlong(true, row); }
void CSplitterWnd::DeleteColumn(int col) { deleteAlong(false, col); }

void CSplitterWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CSplitterWnd::OnDrawSplitter(HDC dc, ESplitType kind, const RECT& rect) {
    // DrawEdge takes a rectangle it may change, so it works on a copy.
    RECT r = rect;
    if (kind == splitBorder) {
        // Only the band: the pane covers what lies inside it.
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

void CSplitterWnd::DrawSplitters(HDC dc) {
    // A bar runs on to the window's edges: the border bands end at their
    // panes, so the ends of a bar would otherwise stay unpainted.
    RECT client{};
    ::win::GetClientRect(m_hWnd, &client);
    for (int r = 0; r + 1 < m_nRows; ++r) {
        RECT bar = GetHitRect(vSplitterBar1 + r);
        bar.left = client.left;
        bar.right = client.right;
        OnDrawSplitter(dc, splitBar, bar);
    }
    // Drawn after the row bars, so a column bar lies on top where two cross.
    for (int c = 0; c + 1 < m_nCols; ++c) {
        RECT bar = GetHitRect(hSplitterBar1 + c);
        bar.top = client.top;
        bar.bottom = client.bottom;
        OnDrawSplitter(dc, splitBar, bar);
    }
    // A box that is not there has an empty rectangle and is skipped.
    for (int box : {vSplitterBox, hSplitterBox})
        if (RECT b = GetHitRect(box); b.right > b.left && b.bottom > b.top)
            OnDrawSplitter(dc, splitBox, b);
}

void CSplitterWnd::DrawBorders(HDC dc) {
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            const int width = m_pColInfo[static_cast<std::size_t>(c)].nCurSize;
            const int height = m_pRowInfo[static_cast<std::size_t>(r)].nCurSize;
            // A collapsed pane would otherwise leave its bare frame on the bar beside it.
            if (width <= 0 || height <= 0)
                continue;
            const int left = ColumnLeft(c), top = RowTop(r);
            // The band lies outside the pane by the border's width. GetInsideRect keeps that much
            // free at the window's edges; between panes the band lies on the bar.
            OnDrawSplitter(
                dc, splitBorder,
                RECT{left - m_cxBorder, top - m_cyBorder, left + width + m_cxBorder, top + height + m_cyBorder});
        }
}

void CSplitterWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    // The bars come first: they fill the whole gap between panes and would cover the border bands
    // that reach into it.
    DrawSplitters(dc);
    DrawBorders(dc);
    EndPaint(m_hWnd, &ps);
}

}  // namespace win
