// The tab client's group mode: the layout of several strips in the MDI
// client window, the splitters between them, the drag of a tab to another
// group or a new one, the drop menu and the group commands.
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

#include "platform/gdi/Gdi.h"
#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/gdi/drawing/Blits.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/drawing/RectTracker.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

namespace {

using namespace win;

// A dragged tab within this many pixels of a group's far edge opens a new
// group there.
constexpr int kMdiGroupEdgeZone = 30;
// Equals WS_EX_LAYOUTRTL, the extended style of a window whose client x axis is mirrored.
// SplitWeights tests for it.
constexpr DWORD kMdiGroupExLayoutRtl = 0x00400000;
// More tabs than this in one saved group are not read.
constexpr int kMdiGroupMaxSavedTabs = 4096;

// Right and bottom edges are outside, so a strip and the splitter that starts at its edge do not
// both claim a point. An empty rectangle is not hit at all.
bool mdiGroupHit(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool mdiGroupRectEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

bool mdiGroupSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The coordinates are signed: with the mouse captured they go negative left of or above the client
// area.
POINT mdiGroupPoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// XORs a frame of the given thickness around rc with the halftone brush.
void mdiGroupXorFrame(HDC dc, const RECT& rc, SIZE edge) {
    // An empty rectangle or a zero edge draws nothing. DrawDragFeedback relies on this for its
    // first call and for a plain erase.
    if (mdiGroupRectEmpty(rc) || (edge.cx <= 0 && edge.cy <= 0))
        return;
    const HGDIOBJ old = SelectObject(dc, GetHalftoneBrush());
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    // Kept within the rectangle, so a frame around a thin one does not spill outside it.
    const int ex = std::min(edge.cx, w);
    const int ey = std::min(edge.cy, h);
    PatBlt(dc, rc.left, rc.top, w, ey, PATINVERT);
    PatBlt(dc, rc.left, rc.bottom - ey, w, ey, PATINVERT);
    // The sides run between the top and bottom bars only. A corner inverted twice would come out
    // unchanged: with h = 20 and ey = 4 the sides start 4 pixels down and are 12 high.
    if (h > 2 * ey) {
        PatBlt(dc, rc.left, rc.top + ey, ex, h - 2 * ey, PATINVERT);
        PatBlt(dc, rc.right - ex, rc.top + ey, ex, h - 2 * ey, PATINVERT);
    }
    SelectObject(dc, old);
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout and painting.

void CSTKTabClientWnd::layoutGroups(RECT* rect) {
    // Insets of the groups, right and bottom negative. Part 1 without a device context hands the
    // appearance set a rectangle to adjust, the same call WM_NCCALCSIZE makes for the window's
    // border. With the default 2 pixels, a rect 800 wide leaves a width of 796.
    RECT margin{2, 2, -2, -2};
    if (CSTKTabPaintManager::CAppearanceSet* set = m_pPaintManager->GetAppearanceSet())
        set->DrawWorkspacePart(nullptr, &margin, 1);
    const int width = rect->right - rect->left - margin.left + margin.right;
    const int height = rect->bottom - rect->top - margin.top + margin.bottom;
    const int count = GetWorkspaceCount();
    double total = 0.0;
    for (CWorkspace* group : m_arrWorkspace)
        total += group->m_dWeight;
    // Guards the division below when the weights add up to less than 1. With all weights 0, every
    // group but the last gets no extent and the last takes the rest.
    if (static_cast<long long>(total) == 0)
        total = 1.0;
    // Horizontal groups lie one below another, so the height is shared out; otherwise the width
    // is. The splitters' share comes off first.
    const int available = (m_bHorizontalGroups ? height : width) - m_nSplitterWidth * (count - 1);
    double sum = 0.0;
    int start = 0;
    CClientDC dc(this);
    for (int i = 0; i < count; ++i) {
        CWorkspace* group = m_arrWorkspace[static_cast<size_t>(i)];
        RECT rc{};
        if (i < count - 1) {
            sum += group->m_dWeight;
            // Taken from the running sum of weights, so rounding errors do not pile up. Weights
            // 100, 100 and 200 in a width of 808 with splitters of 4 leave 800: the first splitter
            // is at 200, the second at 400 + 4 = 404, and the last group runs from 408 to 808.
            const int offset = static_cast<int>(sum * available / total) + m_nSplitterWidth * i;
            if (m_bHorizontalGroups) {
                rc = RECT{0, start, width, offset};
                group->m_rcSplitter = RECT{0, offset, width, offset + m_nSplitterWidth};
            } else {
                rc = RECT{start, 0, offset, height};
                group->m_rcSplitter = RECT{offset, 0, offset + m_nSplitterWidth, height};
            }
            start = offset + m_nSplitterWidth;
        } else {
            // The last group reaches to the edge and takes up what rounding left over. Its empty
            // splitter is neither hit nor drawn.
            rc = m_bHorizontalGroups ? RECT{0, start, width, height} : RECT{start, 0, width, height};
            group->m_rcSplitter = RECT{};
        }
        // Has to come before the children are moved: they are placed by the group's client
        // rectangle, read right after it.
        m_pPaintManager->RepositionTabControl(group, &dc, rc);
        const RECT& client = group->GetClientRect();
        // The windows of all tabs in the group get the same rectangle, not just the selected one,
        // so a tab brought to the front later already has its size. Tabs whose window is gone are
        // skipped.
        for (int t = 0; t < group->GetItemCount(); ++t)
            if (HWND child = group->GetItem(t)->m_hWnd; child && IsWindow(child))
                ::win::MoveWindow(child, client.left, client.top,
                                  std::max(0, static_cast<int>(client.right - client.left)),
                                  std::max(0, static_cast<int>(client.bottom - client.top)), TRUE);
    }
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Also draws into the off-screen bitmap of beginTabImage, so it must depend on nothing but the
// device context and rectangle it is given.
void CSTKTabClientWnd::drawGroups(CDC* dc, const RECT& rc) {
    FillBackground(dc, rc);
    RECT clip{};
    if (GetClipBox(dc->m_hDC, &clip) == 0 /* no region */)
        clip = rc;
    CSTKTabPaintManager::CAppearanceSet* set = m_pPaintManager->GetAppearanceSet();
    for (int i = GetWorkspaceCount() - 1; i >= 0; --i) {
        CWorkspace* group = m_arrWorkspace[static_cast<size_t>(i)];
        const RECT& control = group->GetControlRect();
        // Strips that do not overlap the clip box are left out; the splitters are drawn
        // regardless.
        if (control.left < clip.right && clip.left < control.right && control.top < clip.bottom &&
            clip.top < control.bottom)
            m_pPaintManager->DrawTabControl(group, dc, control);
        RECT splitter = group->m_rcSplitter;
        if (set && !mdiGroupRectEmpty(splitter))
            set->DrawWorkspacePart(dc, &splitter, m_bHorizontalGroups ? 3 : 2);
    }
}

// ---------------------------------------------------------------------------
// Mouse in the client window; -1 leaves the message to the usual handling.

void CSTKTabClientWnd::groupMouseMove(POINT pt) {
    // A group may go while another one handles the move.
    const std::vector<CWorkspace*> groups = m_arrWorkspace;
    // Walks a copy and looks each pointer up in the current array before using it, so a group
    // removed by an earlier call is passed over.
    for (CWorkspace* group : groups)
        if (FindWorkspaceIndex(group) >= 0)
            group->PerformMouseMove(m_hWnd, pt);
}

// WM_SETCURSOR carries no pointer position, so it is asked for and mapped to the client area. TRUE
// tells the caller the cursor is set and keeps the default handling from replacing it.
BOOL CSTKTabClientWnd::groupSetCursor() {
    POINT pt{};
    GetCursorPos(&pt);
    ::win::ScreenToClient(m_hWnd, &pt);
    for (CWorkspace* group : m_arrWorkspace)
        if (mdiGroupHit(group->m_rcSplitter, pt)) {
            SetCursor(m_bHorizontalGroups ? m_hCursorHSplit : m_hCursorVSplit);
            return TRUE;
        }
    return FALSE;
}

LRESULT CSTKTabClientWnd::groupMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        m_bClickPending = TRUE;
        m_bSyncSuspended = TRUE;
        const POINT pt = mdiGroupPoint(lParam);
        const int count = GetWorkspaceCount();
        for (int i = 0; i < count; ++i) {
            CWorkspace* group = m_arrWorkspace[static_cast<size_t>(i)];
            // The last group has no splitter after it. TrackSplitter runs its own message loop and
            // returns when the drag is over.
            if (i < count - 1 && mdiGroupHit(group->m_rcSplitter, pt)) {
                TrackSplitter(i, pt);
                return 0;
            }
            if (mdiGroupHit(group->GetControlRect(), pt)) {
                // A click in an inactive group activates it through its selected tab first. That
                // can change the groups, hence the lookup before the click itself is passed on.
                if (!group->IsActive())
                    group->OnItemClick(group->GetSelectedItem());
                if (FindWorkspaceIndex(group) >= 0)
                    group->PerformClick(m_hWnd, pt, FALSE);
                return 0;
            }
        }
        return 0;
    }
    // The groups see the move, and -1 still passes it on to the usual handling.
    case WM_MOUSEMOVE: groupMouseMove(mdiGroupPoint(lParam)); return -1;
    // A point left of and above the client area lies in no strip, so the groups treat the pointer
    // as gone.
    case WM_MOUSELEAVE: groupMouseMove(POINT{-1, -1}); return 0;
    case WM_SETCURSOR:
        // Outside the client area the default handling chooses the cursor.
        if (LOWORD(lParam) == HTCLIENT && groupSetCursor())
            return TRUE;
        return -1;
    // lParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with its array of rectangles,
    // so one cast serves both. The rectangle is adjusted before DefWindowProc works on it.
    case WM_NCCALCSIZE: {
        // The first rectangle of either form of the parameters.
        if (auto* first = reinterpret_cast<RECT*>(lParam))
            if (CSTKTabPaintManager::CAppearanceSet* set = m_pPaintManager->GetAppearanceSet())
                set->DrawWorkspacePart(nullptr, first, 1);
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_NCPAINT: {
        RECT window{};
        ::win::GetWindowRect(m_hWnd, &window);
        // A window DC has its origin at the window's top left corner, so the rectangle starts at
        // 0, 0 and not at the screen position.
        RECT rc{0, 0, window.right - window.left, window.bottom - window.top};
        if (const HDC hdc = GetWindowDC(m_hWnd)) {
            CDC dc;
            dc.Attach(hdc);
            if (CSTKTabPaintManager::CAppearanceSet* set = m_pPaintManager->GetAppearanceSet())
                set->DrawWorkspacePart(&dc, &rc, 0);
            // Detached before the CDC goes out of scope: its destructor would delete a handle that
            // has to be given back with ReleaseDC.
            dc.Detach();
            ReleaseDC(m_hWnd, hdc);
        }
        return 0;
    }
    // TRUE lets the change of activation go ahead; the default handling, which would repaint the
    // non-client area, is not called.
    case WM_NCACTIVATE: return TRUE;
    default: return -1;
    }
}

// A result of -1 means no tool at the point. Without group mode the base class answers; in group
// mode the strip under the point does.
INT_PTR CSTKTabClientWnd::OnToolHitTest(CPoint point, void* toolInfo) const {
    if (!m_bGroupsEnabled)
        return CWnd::OnToolHitTest(point, toolInfo);
    if (!m_bWorkspaceShown)
        return -1;
    for (CWorkspace* group : m_arrWorkspace)
        if (mdiGroupHit(group->GetControlRect(), point))
            return group->PerformToolHitTest(m_hWnd, point, static_cast<STKToolInfo*>(toolInfo));
    return -1;
}

// ---------------------------------------------------------------------------
// Splitters and weights.

void CSTKTabClientWnd::UpdateWeights() {
    // Turns the weights into the strips' present extents in pixels along the split direction. Code
    // that mixes weights with m_nSplitterWidth, as SplitWeights and MoveItem do, needs this first.
    // The proportions stay those on the screen.
    for (CWorkspace* group : m_arrWorkspace) {
        const RECT& rc = group->GetControlRect();
        group->m_dWeight = m_bHorizontalGroups ? rc.bottom - rc.top : rc.right - rc.left;
    }
}

// Shares the weight of two neighbours out by the splitter's place between them; the other groups
// keep theirs. Both rectangles must be in the same coordinates, and bounds must span both strips
// and the splitter.
void CSTKTabClientWnd::SplitWeights(const RECT& splitter, const RECT& bounds, CWorkspace* first, CWorkspace* second) {
    if (!first || !second)
        return;
    // The splitter counts in the sum because bounds includes it. With weights 300 and 496 and a
    // splitter of 4 the sum is 800; a splitter dragged to 200 of 800 gives 200 and 800 - 200 - 4 =
    // 596. The two weights still add up to 796, so repeated calls do not drift.
    const double sum = first->m_dWeight + second->m_dWeight + m_nSplitterWidth;
    if (m_bHorizontalGroups) {
        const int extent = bounds.bottom - bounds.top;
        if (extent <= 0)
            return;
        first->m_dWeight = sum * (splitter.top - bounds.top) / extent;
    } else {
        const int extent = bounds.right - bounds.left;
        if (extent <= 0)
            return;
        first->m_dWeight = static_cast<double>(splitter.left - bounds.left) / extent * sum;
        // In a mirrored window the first group is on the right of the screen, so the distance from
        // the left belongs to the second. In the same example the first gets 800 - 200 - 4 = 596
        // and the second 200.
        if (m_hWnd && (GetWindowLongPtr(m_hWnd, GWL_EXSTYLE) & kMdiGroupExLayoutRtl))
            first->m_dWeight = sum - first->m_dWeight - m_nSplitterWidth;
    }
    second->m_dWeight = sum - first->m_dWeight - m_nSplitterWidth;
}

// Runs the drag of the splitter after group index, from the button press at pt in client
// coordinates. It works either with a rubber band and one layout at the end, or with a new layout
// at each step.
void CSTKTabClientWnd::TrackSplitter(int index, POINT pt) {
    CWorkspace* first = GetWorkspace(index);
    CWorkspace* second = GetWorkspace(index + 1);
    if (!first || !second || !m_hWnd || !m_pFrame)
        return;
    // SplitWeights adds the splitter's pixels to the weights, so the weights must be pixels too.
    UpdateWeights();
    const RECT& a = first->GetControlRect();
    const RECT& b = second->GetControlRect();
    RECT bounds{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    RECT splitter = first->m_rcSplitter;
    // From here on everything is in screen coordinates. With two points MapWindowPoints treats
    // them as a rectangle and keeps left and right in order in a mirrored window.
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&splitter), 2);
    ::win::ClientToScreen(m_hWnd, &pt);
    const BOOL alongX = m_bHorizontalGroups ? FALSE : TRUE;
    if (m_bRubberBandSplitter) {
        STKRectTracker tracker;
        // The weights change only if the tracker reports a completed drag; otherwise the layout is
        // left alone.
        if (tracker.Track(m_hWnd, bounds, splitter, pt, alongX)) {
            SplitWeights(splitter, bounds, first, second);
            m_pFrame->RecalcLayout();
        }
        return;
    }
    // The groups follow the mouse.
    const int offset = alongX ? splitter.left - pt.x : splitter.top - pt.y;
    const int thickness = alongX ? splitter.right - splitter.left : splitter.bottom - splitter.top;
    SetCapture(m_hWnd);
    while (GetCapture() == m_hWnd) {
        MSG msg{};
        // Painting has the lowest priority in the queue, so it is done first here; a quick run of
        // mouse moves would otherwise hold it back.
        while (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessage(&msg);
        // WM_QUIT is posted again so that the outer message loop ends as well.
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The capture may go to another window while GetMessage waits. The message already taken
        // from the queue is still delivered.
        if (GetCapture() != m_hWnd) {
            DispatchMessage(&msg);
            break;
        }
        if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message != WM_MOUSEMOVE) {
            DispatchMessage(&msg);
            continue;
        }
        POINT at = mdiGroupPoint(msg.lParam);
        ::win::ClientToScreen(msg.hwnd, &at);
        const int low = alongX ? bounds.left : bounds.top;
        const int high = (alongX ? bounds.right : bounds.bottom) - thickness;
        // Holds the splitter inside the two strips, so neither weight turns negative. With bounds
        // from 0 to 800 and a thickness of 4, the position stays between 0 and 796.
        const int position = std::max(low, std::min(high, (alongX ? at.x : at.y) + offset));
        const int current = alongX ? splitter.left : splitter.top;
        // No change in position, as in a move along the splitter, needs no new layout.
        if (position == current)
            continue;
        if (alongX)
            splitter = RECT{position, splitter.top, position + thickness, splitter.bottom};
        else
            splitter = RECT{splitter.left, position, splitter.right, position + thickness};
        SplitWeights(splitter, bounds, first, second);
        m_pFrame->RecalcLayout();
        // The new layout can change the groups. Once the two pointers are no longer at their
        // places they must not be used again.
        if (GetWorkspace(index) != first || GetWorkspace(index + 1) != second)
            break;
    }
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
}

// ---------------------------------------------------------------------------
// Dragging a tab between groups.

void CSTKTabClientWnd::TrackDrop(POINT pt, CSTKTabManagerItem* item) {
    // Works out afresh for each move what a drop at pt, in client coordinates, would do. ReOrder
    // reads the kind and the group after the button is released; m_rcDrop holds the outline shown
    // until then.
    m_pDropWorkspace = nullptr;
    m_nDropKind = stkMdiDropNone;
    RECT candidate{};
    RECT client{};
    if (m_hWnd)
        ::win::GetClientRect(m_hWnd, &client);
    if (!mdiGroupHit(client, pt)) {
        SetCursor(m_hCursorNoDrop);
    } else {
        // Anywhere in the client area the drop menu is the default, without an outline. A header
        // or an edge zone found below overrides it.
        m_nDropKind = stkMdiDropMenu;
        SetCursor(m_hCursorDrop);
        const int count = GetWorkspaceCount();
        for (CWorkspace* group : m_arrWorkspace) {
            // The only tab of a group cannot be split off from that same group, which would leave
            // it empty.
            const bool splittable = !(item && item->GetTabManager() == group && group->GetItemCount() == 1);
            const RECT& control = group->GetControlRect();
            if (mdiGroupHit(group->GetHeaderRect(), pt)) {
                candidate = group->GetClientRect();
                m_pDropWorkspace = group;
                m_nDropKind = stkMdiDropGroup;
                break;
            }
            const int below = control.bottom - pt.y;
            // All groups share one direction, so a split the other way is open only while there is
            // a single group. With the bottom at 600, a pointer at y = 580 is 20 away and inside
            // the zone. Near the bottom right corner of a single group this test comes first and
            // wins.
            if ((count == 1 || m_bHorizontalGroups) && splittable && below > 0 && below < kMdiGroupEdgeZone) {
                candidate = control;
                // The lower half is outlined because MoveItem halves the group for the new one.
                candidate.top = (control.top + control.bottom) / 2;
                m_pDropWorkspace = group;
                m_nDropKind = stkMdiDropBelow;
                break;
            }
            const int right = control.right - pt.x;
            if ((count == 1 || !m_bHorizontalGroups) && splittable && right > 0 && right < kMdiGroupEdgeZone) {
                candidate = control;
                candidate.left = (control.left + control.right) / 2;
                m_pDropWorkspace = group;
                m_nDropKind = stkMdiDropRight;
                break;
            }
        }
    }
    // Drawn only on a change; repeating the same outline at each move would make it flicker.
    if (!mdiGroupSameRect(candidate, m_rcDrop)) {
        m_rcDrop = candidate;
        DrawDragFeedback(FALSE);
    }
}

void CSTKTabClientWnd::BeginDragFeedback() {
    MSG msg{};
    // Pending paints are done before any outline is drawn. A later one would paint over part of
    // it, and inverting it again would then leave traces.
    while (PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&msg);
    // With an empty last rectangle, the first call of DrawDragFeedback has nothing to take off.
    m_rcLastDrag = RECT{};
    m_szLastDrag = SIZE{};
    m_rcDrop = RECT{};
    m_pDropWorkspace = nullptr;
    if (m_pDragDC)
        return;
    const HWND desktop = GetDesktopWindow();
    // The lock keeps other windows from painting over the outline. Only one window can be locked
    // at a time, so the call may fail; the result decides the DC flag here and whether
    // EndDragFeedback unlocks.
    m_bDragLocked = LockWindowUpdate(desktop) ? TRUE : FALSE;
    if (const HDC hdc =
            GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_bDragLocked ? DCX_LOCKWINDOWUPDATE : 0))) {
        m_pDragDC = new CDC;
        m_pDragDC->Attach(hdc);
    }
}

// Inverting the same frame twice restores the screen, so each call first repeats the last outline
// to remove it. With erase set the new edge is 0, nothing is drawn in its place, and the stored 0
// makes a further erase harmless.
void CSTKTabClientWnd::DrawDragFeedback(BOOL erase) {
    if (!m_pDragDC || !m_hWnd)
        return;
    RECT rc = m_rcDrop;
    // m_rcDrop is in client coordinates, while the DC covers the desktop.
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    const SIZE edge = erase ? SIZE{0, 0} : SIZE{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    // Off with the old outline, on with the new one.
    mdiGroupXorFrame(m_pDragDC->m_hDC, m_rcLastDrag, m_szLastDrag);
    mdiGroupXorFrame(m_pDragDC->m_hDC, rc, edge);
    m_rcLastDrag = rc;
    m_szLastDrag = edge;
}

// The outline comes off first, while the lock and the DC it was drawn through are still there.
void CSTKTabClientWnd::EndDragFeedback() {
    DrawDragFeedback(TRUE);
    if (m_bDragLocked)
        LockWindowUpdate(nullptr);
    m_bDragLocked = FALSE;
    if (m_pDragDC) {
        // Taken out of the CDC before the delete, as its destructor would delete the handle
        // instead of releasing it.
        const HDC hdc = m_pDragDC->Detach();
        ReleaseDC(GetDesktopWindow(), hdc);
        delete m_pDragDC;
        m_pDragDC = nullptr;
    }
}

// Makes the drag picture for a tab; pt is in client coordinates. A picture still shown is ended
// first. Without a tab or with an empty size no picture is made, and moveTabImage and endTabImage
// then do nothing.
void CSTKTabClientWnd::beginTabImage(CSTKTabManagerItem* item, POINT pt) {
    endTabImage();
    if (!item || !m_hWnd)
        return;
    const RECT tab = item->GetRect();
    const int width = tab.right - tab.left;
    const int height = tab.bottom - tab.top;
    RECT client{};
    ::win::GetClientRect(m_hWnd, &client);
    if (width <= 0 || height <= 0 || client.right <= 0 || client.bottom <= 0)
        return;
    // The groups drawn off screen; the tab's part becomes the picture that
    // follows the pointer.
    const HDC screenDC = GetDC(nullptr);
    const HDC whole = CreateCompatibleDC(screenDC);
    const HDC part = CreateCompatibleDC(screenDC);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would have no colours.
    const HBITMAP wholeBitmap = CreateCompatibleBitmap(screenDC, client.right, client.bottom);
    const HBITMAP partBitmap = CreateCompatibleBitmap(screenDC, width, height);
    const HGDIOBJ oldWhole = SelectObject(whole, wholeBitmap);
    const HGDIOBJ oldPart = SelectObject(part, partBitmap);
    {
        CDC dc;
        dc.Attach(whole);
        drawGroups(&dc, client);
        dc.Detach();
    }
    BitBlt(part, 0, 0, width, height, whole, tab.left, tab.top, SRCCOPY);
    // Both bitmaps leave their DCs here, since a bitmap selected into a DC can be neither added to
    // an image list nor deleted.
    SelectObject(part, oldPart);
    SelectObject(whole, oldWhole);
    if (HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24, 1, 0)) {
        ImageList_Add(list, partBitmap, nullptr);
        // The hot spot is the pointer's offset from the tab's corner, so the picture first appears
        // right over the tab. ReOrder calls this with the pointer already outside the header, so
        // the offset may exceed the tab: top 2 and pointer at 40 give 38.
        if (ImageList_BeginDrag(list, 0, pt.x - tab.left, pt.y - tab.top)) {
            POINT screen = pt;
            ::win::ClientToScreen(m_hWnd, &screen);
            // Without a window the coordinates are those of the screen.
            ImageList_DragEnter(nullptr, screen.x, screen.y);
            m_bTabImage = TRUE;
        }
        // ImageList_BeginDrag keeps its own copy for the drag, so the list can go at once.
        ImageList_Destroy(list);
    }
    DeleteObject(partBitmap);
    DeleteObject(wholeBitmap);
    DeleteDC(part);
    DeleteDC(whole);
    ReleaseDC(nullptr, screenDC);
}

void CSTKTabClientWnd::moveTabImage(POINT pt) {
    if (!m_bTabImage || !m_hWnd)
        return;
    ::win::ClientToScreen(m_hWnd, &pt);
    ImageList_DragMove(pt.x, pt.y);
}

void CSTKTabClientWnd::endTabImage() {
    if (!m_bTabImage)
        return;
    // Cleared first, so a second call does nothing. The picture is then hidden before the drag is
    // ended.
    m_bTabImage = FALSE;
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
}

// Offers the group commands and a cancel entry where a tab was dropped away from headers and
// edges; pt is in client coordinates.
void CSTKTabClientWnd::ShowDropMenu(POINT pt) {
    CSTKCommandBars* bars = GetCommandBars();
    if (!bars || !m_hWnd)
        return;
    CSTKPopupBar* popup = CSTKPopupBar::CreatePopupBar(bars);
    if (!popup)
        return;
    CSTKControls* controls = popup->GetControls();
    controls->SetupControl(new CSTKControlWorkspaceActions, kIdWorkspaceActions, CString(), -1, FALSE);
    if (CSTKControl* cancel = controls->Add(stkControlButton, static_cast<int>(STK_ID_TABGROUP_CANCEL))) {
        cancel->SetBeginGroup(TRUE);
        cancel->SetFlags(stkFlagManualUpdate);
        const std::string text = CSTKResourceManager::Instance().LoadString(STK_ID_TABGROUP_CANCEL).GetString();
        // The caption is the part after the line feed, or the whole string if there is none:
        // "Close the menu\nCancel" would give "Cancel".
        const size_t feed = text.find('\n');
        cancel->SetCaption(CString((feed == std::string::npos ? text : text.substr(feed + 1)).c_str()));
    }
    ::win::ClientToScreen(m_hWnd, &pt);
    CSTKCommandBars::TrackPopupMenu(popup, 0, pt.x, pt.y, m_pFrame);
    // Gives up the reference held since the popup was created, once tracking is over.
    popup->InternalRelease();
}

// Runs a tab drag in its own message loop. Inside the strip's header the tab changes places with
// others; outside it the drag picture and drop outline are shown. The drop itself is carried out
// after the loop, when capture and feedback are gone. Without group mode the base class does the
// reordering.
void CSTKTabClientWnd::CWorkspace::ReOrder(HWND hwnd, POINT pt, CSTKTabManagerItem* item) {
    CSTKTabClientWnd* client = m_pTabClientWnd;
    if (!client || !client->m_bGroupsEnabled || !item) {
        CSTKTabManager::ReOrder(hwnd, pt, item);
        return;
    }
    // A single tab in a single group has nowhere to go, so the drag is just a click.
    if (client->GetWorkspaceCount() == 1 && GetItemCount() == 1) {
        OnItemClick(item);
        return;
    }
    // The tab is held across every message the loop dispatches: a child
    // closed meanwhile takes its tab out of the strip, not out of memory.
    item->InternalAddRef();
    m_pSelected = item;
    if (client->m_bUpdating)
        client->SetFocusedWorkspace(this);
    if (CSTKTabPaintManager* painter = GetPaintManager(); painter && painter->m_bHotTracking)
        m_pHighlighted = item;
    SetCapture(hwnd);
    Reposition();
    // The places are recorded once and stay fixed for the whole drag. If the tabs' current places
    // were used, a wide tab swapped in under the pointer would be swapped back at the next move.
    std::vector<RECT> rects;
    for (int i = 0; i < GetItemCount(); ++i)
        rects.push_back(GetItem(i)->GetRect());
    bool feedback = false;
    bool drop = false;
    POINT last = pt;
    while (GetCapture() == hwnd) {
        MSG msg{};
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (GetCapture() != hwnd) {
            DispatchMessage(&msg);
            break;
        }
        // Leaves the loop with drop still false, so the tab is not moved to another group.
        if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN)
            break;
        // Keys other than Escape are swallowed, so no keyboard command runs during the drag.
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE)
                break;
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            last = mdiGroupPoint(msg.lParam);
            drop = true;
            break;
        }
        if (msg.message != WM_MOUSEMOVE) {
            DispatchMessage(&msg);
            continue;
        }
        last = mdiGroupPoint(msg.lParam);
        // A message dispatched by this loop may have taken the tab out of the strip.
        if (item->GetTabManager() != this)
            break;
        const RECT& header = GetHeaderRect();
        // An empty header counts as inside, so the drag feedback does not start then.
        if (!mdiGroupRectEmpty(header) && !mdiGroupHit(header, last)) {
            if (!feedback) {
                client->BeginDragFeedback();
                client->beginTabImage(item, last);
                feedback = true;
            }
            client->moveTabImage(last);
            client->TrackDrop(last, item);
            continue;
        }
        // Back over the header, the feedback ends and the drag goes on as reordering. It can start
        // again when the pointer leaves.
        if (feedback) {
            client->endTabImage();
            client->EndDragFeedback();
            feedback = false;
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        }
        const int current = item->GetIndex();
        // Tabs may have gone since the places were recorded, so the index must fit both lists.
        const size_t n = std::min(rects.size(), static_cast<size_t>(GetItemCount()));
        for (size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) == current || !mdiGroupHit(rects[i], last))
                continue;
            // The two tabs trade places and those between stay: dragging a from the first place
            // straight to the third turns a, b, c into c, b, a.
            std::swap(m_arrItems[i], m_arrItems[static_cast<size_t>(current)]);
            OnItemsChanged();
            break;
        }
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    PerformMouseMove(hwnd, last);
    // A tab that was removed during the loop gets no click.
    if (item->GetTabManager() == this)
        OnItemClick(item);
    if (feedback) {
        // Has to end before the drop is carried out: while the desktop is locked, the changed
        // groups could not be painted.
        client->endTabImage();
        client->EndDragFeedback();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        if (drop) {
            const int kind = client->m_nDropKind;
            CWorkspace* target = client->m_pDropWorkspace;
            // The target is looked up again, as the loop may have seen its group go. The range
            // test counts on the kind for below lying between those for group and right.
            if (kind == stkMdiDropMenu)
                client->ShowDropMenu(last);
            else if (kind >= stkMdiDropGroup && kind <= stkMdiDropRight && client->FindWorkspaceIndex(target) >= 0)
                client->MoveItem(item, target, kind);
        }
    }
    // The tab may be in another group by now, or in none if its child was closed, so its present
    // manager is asked.
    if (CSTKTabManager* now = item->GetTabManager())
        now->EnsureVisible(item);
    item->InternalRelease();
}

// ---------------------------------------------------------------------------
// The group commands.

BOOL CSTKTabClientWnd::IsWorkspaceCommandEnabled(UINT id, CSTKTabManagerItem** item) const {
    // Decides for the active child's tab. If item is given it receives that tab even when the
    // result is FALSE; without group mode or an active tab it is left untouched.
    if (!m_bGroupsEnabled || m_arrWorkspace.empty())
        return FALSE;
    CWnd* active = MDIGetActive();
    CSTKTabManagerItem* tab = active ? FindItem(active->GetSafeHwnd()) : nullptr;
    if (!tab)
        return FALSE;
    if (item)
        *item = tab;
    const auto* group = static_cast<const CWorkspace*>(tab->GetTabManager());
    const int index = FindWorkspaceIndex(group);
    const int count = GetWorkspaceCount();
    switch (id) {
    // With three groups and the tab in the last one, index is 2: previous is enabled, next is not.
    case STK_ID_TABGROUP_PREVIOUS: return index > 0;
    case STK_ID_TABGROUP_NEXT: return index >= 0 && index < count - 1;
    // A new group needs a second tab to leave behind in the old one. It must follow the present
    // direction unless there is just one group.
    case STK_ID_TABGROUP_NEWHORIZONTAL: return (count == 1 || m_bHorizontalGroups) && group->GetItemCount() > 1;
    case STK_ID_TABGROUP_NEWVERTICAL: return (count == 1 || !m_bHorizontalGroups) && group->GetItemCount() > 1;
    default: return TRUE;
    }
}

void CSTKTabClientWnd::OnUpdateWorkspaceCommand(CCmdUI* cmdUI) const {
    if (cmdUI)
        cmdUI->Enable(IsWorkspaceCommandEnabled(cmdUI->m_nID));
}

void CSTKTabClientWnd::OnWorkspaceCommand(UINT id) {
    CSTKTabManagerItem* item = nullptr;
    // Checked again here, since the state may have changed since the menu was updated. It also
    // makes index - 1 and index + 1 below valid.
    if (!IsWorkspaceCommandEnabled(id, &item) || !item)
        return;
    auto* group = static_cast<CWorkspace*>(item->GetTabManager());
    const int index = FindWorkspaceIndex(group);
    switch (id) {
    case STK_ID_TABGROUP_PREVIOUS: MoveItem(item, GetWorkspace(index - 1), stkMdiDropGroup); break;
    case STK_ID_TABGROUP_NEXT: MoveItem(item, GetWorkspace(index + 1), stkMdiDropGroup); break;
    // A new horizontal group goes below the present one, a vertical one to its right, the same as
    // a drop in the edge zones.
    case STK_ID_TABGROUP_NEWHORIZONTAL: MoveItem(item, group, stkMdiDropBelow); break;
    case STK_ID_TABGROUP_NEWVERTICAL: MoveItem(item, group, stkMdiDropRight); break;
    default: break;
    }
}

BOOL CSTKTabClientWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (id >= STK_ID_TABGROUP_PREVIOUS && id <= STK_ID_TABGROUP_NEWVERTICAL && m_pFrame) {
        if (code == CN_UPDATE_COMMAND_UI) {
            OnUpdateWorkspaceCommand(static_cast<CCmdUI*>(extra));
            return TRUE;
        }
        if (code == CN_COMMAND) {
            // With handlerInfo set, the framework only asks whether there is a handler. The answer
            // is TRUE, but the command must not run.
            if (!handlerInfo)
                OnWorkspaceCommand(id);
            return TRUE;
        }
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// Carries out a drop or group command: into an existing group, or into a new one after workspace.
// A tab dropped on its own group is just selected. Both flags stay set while tabs move and are
// cleared before UpdateContents, so the layout is brought up to date once at the end.
void CSTKTabClientWnd::MoveItem(CSTKTabManagerItem* item, CWorkspace* workspace, int kind) {
    m_bUpdating = TRUE;
    m_bSyncSuspended = TRUE;
    auto* own = item ? static_cast<CWorkspace*>(item->GetTabManager()) : nullptr;
    // Both groups must still be in the window's list.
    if (!workspace || !own || FindWorkspaceIndex(workspace) < 0 || FindWorkspaceIndex(own) < 0) {
        m_bUpdating = FALSE;
        m_bSyncSuspended = FALSE;
        return;
    }
    CWorkspace* source = nullptr;
    // Inserting gives a tab a new automatic colour: it keeps its own.
    auto moveTo = [item](CWorkspace* target) {
        const COLORREF color = item->m_clrItem;
        // Keeps the tab alive while it belongs to no strip. No release follows here; the reference
        // stays with the tab in its new group.
        item->InternalAddRef();
        item->Remove();
        target->InsertItem(-1, item);
        item->m_clrItem = color;
        target->SetSelectedItem(item);
    };
    if (kind == stkMdiDropGroup) {
        if (workspace != own) {
            moveTo(workspace);
            source = own;
        } else {
            workspace->SetSelectedItem(item);
        }
    } else if (kind == stkMdiDropBelow || kind == stkMdiDropRight) {
        // The new weights are worked out in pixels, splitter included, so the old ones are
        // converted first.
        UpdateWeights();
        if (CWorkspace* created = AddWorkspace(FindWorkspaceIndex(workspace) + 1); created && created != workspace) {
            moveTo(created);
            source = own;
            // The new splitter takes its width out of the divided group. A group of 804 with a
            // splitter of 4 gives 400 to the new one and keeps 804 - 400 - 4 = 400.
            const double half = (workspace->m_dWeight - m_nSplitterWidth) * 0.5;
            created->m_dWeight = half;
            workspace->m_dWeight = workspace->m_dWeight - half - m_nSplitterWidth;
            // Set only after the new group exists, so a failed split does not turn the present
            // layout.
            m_bHorizontalGroups = kind == stkMdiDropBelow ? TRUE : FALSE;
        }
    }
    // Child windows are walked from the top of the z-order down, so the first one found in the
    // group is the one used last.
    if (source && source->GetItemCount() > 1 && m_hWnd) {
        // The most recently active document of the group stays in front.
        for (HWND child = ::win::GetWindow(m_hWnd, GW_CHILD); child; child = ::win::GetWindow(child, GW_HWNDNEXT))
            if (CSTKTabManagerItem* tab = source->FindItem(child)) {
                source->SetSelectedItem(tab);
                break;
            }
    }
    m_bUpdating = FALSE;
    m_bSyncSuspended = FALSE;
    m_bRepositionPending = TRUE;
    UpdateContents();
}

// ---------------------------------------------------------------------------
// Saving and restoring the groups.

BOOL CSTKTabClientWnd::DoPropExchange(CSTKPropExchange* px) {
    if (!px)
        return FALSE;
    // A local copy, so loading does not turn the present groups before the saved ones are in
    // place.
    BOOL horizontal = m_bHorizontalGroups;
    PX_Bool(px, "Horizontal", horizontal, TRUE);
    std::unique_ptr<CSTKPropExchangeEnumerator> groups(px->GetEnumerator("Group"));
    if (!groups)
        return FALSE;
    if (!px->IsLoading()) {
        // Saving gives the enumerator the number of entries in advance; a position of 0 ends the
        // walk.
        std::uintptr_t position = groups->GetPosition(static_cast<DWORD>(GetWorkspaceCount()));
        for (CWorkspace* group : m_arrWorkspace) {
            if (!position)
                break;
            CSTKPropExchangeSection section(groups->GetNext(position));
            if (!section.get())
                break;
            // The exchange functions work through a reference, so they get a copy and not the
            // group's own value.
            double weight = group->m_dWeight;
            PX_Double(section.get(), "Weight", weight);
            std::unique_ptr<CSTKPropExchangeEnumerator> tabs(section->GetEnumerator("Tab"));
            std::uintptr_t at = tabs->GetPosition(static_cast<DWORD>(group->GetItemCount()));
            for (int i = 0; i < group->GetItemCount() && at; ++i) {
                CSTKPropExchangeSection tab(tabs->GetNext(at));
                if (!tab.get())
                    break;
                CString caption = group->GetItem(i)->GetCaption();
                PX_String(tab.get(), "Caption", caption, "");
            }
        }
        return TRUE;
    }

    struct SavedGroup {
        double weight = 100.0;
        // Tabs are known by caption alone, as window handles mean nothing in a later session.
        std::vector<CString> captions;
    };
    std::vector<SavedGroup> saved;
    std::uintptr_t position = groups->GetPosition();
    bool weightsValid = true;
    while (position) {
        if (saved.size() >= static_cast<size_t>(kSTKMdiTabMaxSavedGroups))
            return FALSE;  // too many groups: the current ones stay
        CSTKPropExchangeSection section(groups->GetNext(position));
        if (!section.get())
            break;
        SavedGroup group;
        PX_Double(section.get(), "Weight", group.weight);
        // One unusable weight discards them all, as weights count only in relation to each other.
        // If one of three is not a number, each group gets 100 and so an equal share.
        if (!std::isfinite(group.weight) || group.weight < 0.0 || group.weight > kSTKMdiTabMaxSavedWeight)
            weightsValid = false;
        std::unique_ptr<CSTKPropExchangeEnumerator> tabs(section->GetEnumerator("Tab"));
        std::uintptr_t at = tabs ? tabs->GetPosition() : 0;
        // Entries past the limit are ignored; their open tabs join the last group like others not
        // named.
        while (at && group.captions.size() < static_cast<size_t>(kMdiGroupMaxSavedTabs)) {
            CSTKPropExchangeSection tab(tabs->GetNext(at));
            if (!tab.get())
                break;
            CString caption;
            PX_String(tab.get(), "Caption", caption, "");
            group.captions.push_back(caption);
        }
        saved.push_back(std::move(group));
    }
    // Everything up to here was only read, so a refusal leaves the groups as they are.
    if (!m_bGroupsEnabled || !m_pFrame || m_pControlWorkspace || m_arrWorkspace.empty())
        return FALSE;

    // Which open tab goes to which saved group; names no open child has
    // are skipped, and groups left without tabs are dropped.
    std::vector<CSTKTabManagerItem*> open;
    for (CWorkspace* group : m_arrWorkspace)
        for (int i = 0; i < group->GetItemCount(); ++i)
            open.push_back(group->GetItem(i));
    std::vector<std::vector<CSTKTabManagerItem*>> layout;
    std::vector<double> weights;
    for (const SavedGroup& group : saved) {
        std::vector<CSTKTabManagerItem*> members;
        for (const CString& caption : group.captions)
            for (CSTKTabManagerItem*& item : open)
                if (item && item->GetCaption() == caption) {
                    members.push_back(item);
                    // Each open tab is used once. If two tabs have the same caption and it is
                    // saved in two groups, the first goes to the first group and the second to the
                    // other.
                    item = nullptr;
                    break;
                }
        if (members.empty())
            continue;
        layout.push_back(std::move(members));
        weights.push_back(weightsValid ? group.weight : 100.0);
    }
    // None of the saved tabs is open: that counts as success, and the groups and their direction
    // stay.
    if (layout.empty())
        return TRUE;
    // Tabs no saved group names join the last group.
    for (CSTKTabManagerItem* item : open)
        if (item)
            layout.back().push_back(item);

    m_bUpdating = TRUE;
    m_bSyncSuspended = TRUE;
    // The new groups are added while the old ones still exist, and tabs move straight from one to
    // the other. The copy tells afterwards which groups were there before.
    const std::vector<CWorkspace*> old = m_arrWorkspace;
    for (size_t g = 0; g < layout.size(); ++g) {
        CWorkspace* group = AddWorkspace(-1);
        // The tabs not yet moved stay in their old groups, which the loop below then keeps.
        if (!group)
            break;
        group->m_dWeight = weights[g];
        for (CSTKTabManagerItem* item : layout[g]) {
            const COLORREF color = item->m_clrItem;
            // Read before Remove, while the tab still belongs to its old strip.
            const BOOL selected = item->IsSelected();
            item->InternalAddRef();
            item->Remove();
            group->InsertItem(-1, item);
            item->m_clrItem = color;
            // The first tab is selected so that the group has one; a tab that was selected before
            // takes over when its turn comes.
            if (selected || !group->GetSelectedItem())
                group->SetSelectedItem(item);
        }
    }
    // The former groups are empty now unless a new group could not be made.
    for (CWorkspace* group : old) {
        // Looked up each time, because erasing a group shifts those after it.
        const int index = FindWorkspaceIndex(group);
        if (index < 0 || group->GetItemCount() > 0)
            continue;
        // The focus pointer, the list entry and the group's link to the window are all cleared
        // before the delete, so nothing here still refers to the group.
        if (group == m_pFocusedWorkspace)
            m_pFocusedWorkspace = nullptr;
        m_arrWorkspace.erase(m_arrWorkspace.begin() + index);
        group->m_pTabClientWnd = nullptr;
        delete group;
    }
    // The direction changes together with the groups it was saved with.
    m_bHorizontalGroups = horizontal ? TRUE : FALSE;
    m_bUpdating = FALSE;
    m_bSyncSuspended = FALSE;
    m_bRepositionPending = TRUE;
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateContents();
    return TRUE;
}

}  // namespace VNT
