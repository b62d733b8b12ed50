/*
 * Lays out a row or column of docked panes in a rectangle, with draggable bar windows between
 * visible neighbours. The m_szDocking of the children serves as a set of weights: DistributeSizes
 * turns it into m_nLength, and splitterPlace turns that into rectangles, both for the real layout
 * in OnSizeParent and for the docking previews. A drag runs the other way: the bar's position is
 * written back into the m_szDocking of its two neighbours and the manager is asked for a new
 * layout. Changes to the child list rebuild the bars, so a bar can lose its container in the
 * middle of its own drag.
 */
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/drawing/RectTracker.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"
#include "toolkit/dockingpane/panes/DockingPaneRects.h"

#include <algorithm>
#include <cstdint>

namespace VNT {

namespace {

// Falls back to 4, the painter's own default for m_nSplitterSize, when there is no manager or
// painter, so that measuring still works.
int splitterBarSize(CSTKDockingPaneManager* manager) {
    CSTKDockingPanePaintManager* painter = manager ? manager->GetPaintManager() : nullptr;
    return painter ? painter->m_nSplitterSize : 4;
}

int splitterAlong(win::POINT pt, win::BOOL horizontal) { return horizontal ? pt.x : pt.y; }

// Whether the layout is the manager's live one (stored layouts make no
// windows).
bool splitterIsLive(const CSTKDockingPaneBase* node) {
    CSTKDockingPaneManager* manager = node->GetDockingPaneManager();
    return manager && manager->GetCurrentLayout() == node->GetLayout() && manager->m_hWnd;
}

}  // namespace

CSTKDockingPaneSplitterContainer::CSTKDockingPaneSplitterContainer(CSTKDockingPaneLayout* layout)
    : CSTKDockingPaneBaseContainer(stkDockingPaneTypeSplitterContainer, layout) {}

// Only the bars are given up here; the children are not touched.
CSTKDockingPaneSplitterContainer::~CSTKDockingPaneSplitterContainer() { dropSplitters(); }

CSTKDockingPaneSplitterWnd* CSTKDockingPaneSplitterContainer::OnCreateSplitter() {
    return new CSTKDockingPaneSplitterWnd;
}

// The site has to be set before InsertPane, which hands m_pDockingSite on to the node. The
// container then takes over the node's docking size, so it asks for the same space the node did.
// With a NULL node nothing is set at all.
void CSTKDockingPaneSplitterContainer::Init(CSTKDockingPaneBase* node, win::BOOL horizontal, win::CWnd* site) {
    if (!node)
        return;
    m_pDockingSite = site;
    m_bHorizontal = horizontal;
    InsertPane(node, nullptr, win::TRUE);
    m_szDocking = node->m_szDocking;
}

void CSTKDockingPaneSplitterContainer::InsertPane(CSTKDockingPaneBase* node, CSTKDockingPaneBase* neighbour,
                                                  win::BOOL after) {
    if (!node)
        return;
    // A neighbour that is not a child leaves the node at the end, or at the start when after is
    // false. With children A and B, inserting N after A gives index 1 and the order A, N, B.
    const int at = IndexOf(neighbour);
    size_t index = after ? m_children.size() : 0;
    if (at >= 0)
        index = static_cast<size_t>(at) + (after ? 1 : 0);
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), node);
    // Parent and site are set before the layout is requested and before the node is told of its
    // new parent at the end, so both see a node that is already linked.
    node->SetParentContainer(this);
    node->SetDockingSite(m_pDockingSite);
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::TRUE);
    UpdateSplitters();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    node->OnParentContainerChanged(this);
}

// The new node takes the old one's slot, so the order of the children is kept. Unlike RemovePane,
// this neither clears the old node's parent nor requests a layout.
void CSTKDockingPaneSplitterContainer::ReplacePane(CSTKDockingPaneBase* oldNode, CSTKDockingPaneBase* newNode) {
    const int at = IndexOf(oldNode);
    if (at < 0 || !newNode)
        return;
    m_children[static_cast<size_t>(at)] = newNode;
    newNode->SetParentContainer(this);
    UpdateSplitters();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

// Looks at direct children only and appends to the list without clearing it.
void CSTKDockingPaneSplitterContainer::GetChildren(int type, CSTKDockingPaneList* list) const {
    for (CSTKDockingPaneBase* child : m_children)
        if (child->GetType() == type && !child->IsHidden())
            list->push_back(child);
}

void CSTKDockingPaneSplitterContainer::visibleChildren(CSTKDockingPaneList* list) const {
    for (CSTKDockingPaneBase* child : m_children)
        if (!child->IsHidden())
            list->push_back(child);
}

void CSTKDockingPaneSplitterContainer::dropSplitters() {
    // A bar being dragged loses its container first, so that its drag
    // loop ends; the bar object lives until its message returns.
    for (CSTKDockingPaneSplitterWnd* bar : m_lstSpliters) {
        bar->Orphan();
        if (bar->m_hWnd)
            bar->DestroyWindow();
        // Gives up the reference that came with creating the bar. A bar that is handling a message
        // is kept alive by the extra reference WindowProc holds.
        bar->InternalRelease();
    }
    m_lstSpliters.clear();
}

// Bars are not reused: the whole set is dropped and made again, one for each gap between visible
// children, in child order. OnSizeParent relies on that order to match bars with gaps. Nothing
// happens while m_bRecalcLayout is set, because OnSizeParent is then walking the bar list.
void CSTKDockingPaneSplitterContainer::UpdateSplitters() {
    if (m_bRecalcLayout || !splitterIsLive(this))
        return;
    dropSplitters();
    if (m_children.size() < 2 || !m_pDockingSite || !m_pDockingSite->m_hWnd)
        return;
    CSTKDockingPaneList visible;
    visibleChildren(&visible);
    for (size_t i = 1; i < visible.size(); ++i) {
        CSTKDockingPaneSplitterWnd* bar = OnCreateSplitter();
        // Bars need a pair of visible neighbours, so hidden children are left out of the pairing:
        // with A, hidden B and C there is one bar, between A and C.
        if (!bar->Create(this, visible[i - 1], visible[i])) {
            bar->InternalRelease();
            continue;
        }
        m_lstSpliters.push_back(bar);
    }
}

// Fills m_nLength of each child. A positive value is a weight, to be scaled by available / total;
// a negative one is a final size in pixels, fixed at a minimum or maximum. The two outputs cover
// only the children that are not fixed: the sum of their weights and the room left for them. With
// apply the client child's m_szDocking is rewritten too; m_nLength changes either way.
void CSTKDockingPaneSplitterContainer::DistributeSizes(CSTKDockingPaneManager* manager,
                                                       const CSTKDockingPaneList& children, win::RECT rect,
                                                       win::BOOL horizontal, win::BOOL apply, int* totalOut,
                                                       int* availableOut) {
    int total = 0;
    const int s = splitterBarSize(manager);
    const CSTKDockingPaneBase* client = manager ? manager->GetClientPane() : nullptr;
    const win::BOOL hideClient = manager ? manager->m_bHideClient : win::FALSE;
    CSTKDockingPaneBase* clientChild = nullptr;
    for (CSTKDockingPaneBase* child : children) {
        int length = horizontal ? child->m_szDocking.cx : child->m_szDocking.cy;
        win::MINMAXINFO info{};
        child->GetMinMaxInfo(&info);
        const int lo = splitterAlong(info.ptMinTrackSize, horizontal);
        const int hi = splitterAlong(info.ptMaxTrackSize, horizontal);
        // The minimum is applied last, so it wins should it exceed the maximum.
        length = std::max(lo, std::min(hi, length));
        // The first child holding the client pane gives up its own size and takes what the others
        // leave. While the client is hidden this happens only if that child's docking size is zero
        // in both directions.
        if (!clientChild && client && child->ContainsPane(client) &&
            (!hideClient || (child->m_szDocking.cx == 0 && child->m_szDocking.cy == 0))) {
            clientChild = child;
            length = 0;
            if (apply)
                child->m_szDocking = win::SIZE{0, 0};
        }
        child->m_nLength = length;
        total += length;
    }
    const int count = static_cast<int>(children.size());
    // The bars come off first: three children in 1000 pixels with bars of 4 leave 992.
    int available = (horizontal ? rect.right - rect.left : rect.bottom - rect.top) - (count - 1) * s;
    // With 996 available and the others asking for 200, the client child gets 796 and total equals
    // available, so the others keep their lengths unscaled. If the others already ask for too
    // much, its weight stays 0 and the loop below raises it to its minimum.
    if (clientChild && total < available) {
        clientChild->m_nLength = available - total;
        if (apply)
            (horizontal ? clientChild->m_szDocking.cx : clientChild->m_szDocking.cy) = available - total;
        total = available;
    }
    *totalOut = total;
    *availableOut = available;
    // Without room the weights stay as they are; splitterPlace then gives each weighted child a
    // size of 0.
    if (available <= 0)
        return;
    // Children whose proportional share breaks their bounds are fixed at
    // the bound, one at a time; the rest share what is left.
    for (bool again = true; again;) {
        // Example: weights 100 and 300 with 296 available give shares 74 and 222. If the first
        // child's minimum is 100, it is fixed at 100, which leaves 196 available for a total of
        // 300, and the second child's share drops to 196.
        again = false;
        for (CSTKDockingPaneBase* child : children) {
            // Guards the division below, once the children that are left carry no weight.
            if (total == 0)
                break;
            // A negative length marks a child that an earlier pass has fixed.
            const int length = child->m_nLength;
            if (length < 0)
                continue;
            // The product is taken in 64 bits because two pixel lengths multiplied can exceed an
            // int.
            const int share = static_cast<int>(static_cast<std::int64_t>(available) * length / total);
            win::MINMAXINFO info{};
            child->GetMinMaxInfo(&info);
            const int lo = splitterAlong(info.ptMinTrackSize, horizontal);
            const int hi = splitterAlong(info.ptMaxTrackSize, horizontal);
            int bound;
            if (share < lo)
                bound = lo;
            else if (share > hi)
                bound = hi;
            else
                continue;
            // The bound leaves the room but the old weight leaves the total, so the remaining
            // children keep their proportions to each other.
            child->m_nLength = -bound;
            available -= bound;
            total -= length;
            if (available < 0) {
                // The bound did not fit, so the child gets only what was left: with 50 available
                // and a bound of 80, available becomes -30 and the child is fixed at 50. The
                // children still weighted then share 0.
                child->m_nLength = -(bound + available);
                available = 0;
                *totalOut = total;
                *availableOut = available;
                return;
            }
            // Fixing one child changes the shares of all the others, including those this pass had
            // accepted, so the check starts over.
            again = true;
            break;
        }
    }
    *totalOut = total;
    *availableOut = available;
}

namespace {

// Walks the children's rectangles as the layout places them, calling
// visit(child, rc) for each and bar(rc) for every gap.
template <class Visit, class Bar>
void splitterPlace(const CSTKDockingPaneList& children, win::RECT rect, win::BOOL horizontal, int s, int total,
                   int available, Visit visit, Bar bar) {
    // Each weighted child takes its share of what is still left, so rounding does not pile up:
    // three equal weights in 100 pixels give 33, 33 and 34.
    int remainingTotal = total;
    // No room (available below zero) gives everyone nothing.
    int remainingAvailable = std::max(0, available);
    int pos = horizontal ? rect.left : rect.top;
    for (size_t i = 0; i < children.size(); ++i) {
        CSTKDockingPaneBase* child = children[i];
        const int length = child->m_nLength;
        int size;
        if (length > 0) {
            size = remainingTotal
                       ? static_cast<int>(static_cast<std::int64_t>(length) * remainingAvailable / remainingTotal)
                       : 0;
            remainingTotal -= length;
            remainingAvailable = std::max(0, remainingAvailable - size);
        } else {
            size = -length;
        }
        const bool last = i + 1 == children.size();
        // The last child runs to the far edge whatever its computed size, which closes any gap
        // left by rounding or by children fixed at their maximum. When earlier children already
        // reach past the edge it gets an empty rectangle instead of a negative one.
        const int end = last ? std::max(pos, static_cast<int>(horizontal ? rect.right : rect.bottom)) : pos + size;
        const win::RECT rc =
            horizontal ? win::RECT{pos, rect.top, end, rect.bottom} : win::RECT{rect.left, pos, rect.right, end};
        if (!visit(child, rc))
            return;
        if (!last) {
            bar(horizontal ? win::RECT{end, rect.top, end + s, rect.bottom}
                           : win::RECT{rect.left, end, rect.right, end + s});
            pos = end + s;
        }
    }
}

}  // namespace

// Runs the same arithmetic as the real layout without moving a window and returns the rectangle
// for one child, or an empty one if the child is not in the list. No docking size changes, but
// m_nLength of every child listed is overwritten; that is harmless to the next layout, which
// computes it anew.
win::RECT CSTKDockingPaneSplitterContainer::CalcChildRect(CSTKDockingPaneManager* manager, win::BOOL horizontal,
                                                          const CSTKDockingPaneList& children, win::RECT rect,
                                                          const CSTKDockingPaneBase* child) {
    int total = 0;
    int available = 0;
    DistributeSizes(manager, children, rect, horizontal, win::FALSE, &total, &available);
    win::RECT result{};
    splitterPlace(
        children, rect, horizontal, splitterBarSize(manager), total, available,
        [&](CSTKDockingPaneBase* node, const win::RECT& rc) {
            if (node != child)
                return true;
            result = rc;
            // Returning false ends the walk, as later rectangles are not needed.
            return false;
        },
        [](const win::RECT&) {});
    return result;
}

// Places the visible children in rect, given in the site's client coordinates, and moves the
// existing bars into the gaps. It creates no bars; that is left to UpdateSplitters. A single
// visible child gets the whole rectangle.
void CSTKDockingPaneSplitterContainer::OnSizeParent(win::CWnd* site, win::RECT rect,
                                                    win::AFX_SIZEPARENTPARAMS* params) {
    m_rcWindow = rect;
    m_pDockingSite = site;
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    CSTKDockingPaneList visible;
    visibleChildren(&visible);
    // While the client is hidden, the client pane itself is handed an empty rectangle, whichever
    // child holds it.
    if (manager && manager->m_bHideClient)
        for (CSTKDockingPaneBase* child : m_children)
            if (child->ContainsPane(manager->GetClientPane())) {
                manager->GetClientPane()->OnSizeParent(site, win::RECT{}, params);
                break;
            }
    if (visible.empty())
        return;
    if (visible.size() == 1) {
        visible.front()->OnSizeParent(site, rect, params);
        return;
    }
    // Placing a child can lead back here. The flag stops a nested run from overwriting the
    // m_nLength values being walked, and keeps UpdateSplitters from replacing the bars meanwhile.
    if (m_bRecalcLayout)
        return;
    m_bRecalcLayout = win::TRUE;
    int total = 0;
    int available = 0;
    DistributeSizes(manager, visible, rect, m_bHorizontal, win::TRUE, &total, &available);
    size_t barIndex = 0;
    splitterPlace(
        visible, rect, m_bHorizontal, splitterBarSize(manager), total, available,
        [&](CSTKDockingPaneBase* child, const win::RECT& rc) {
            child->OnSizeParent(site, rc, params);
            return true;
        },
        [&](const win::RECT& rcBar) {
            // There can be fewer bars than gaps, for instance when creating a bar failed.
            if (barIndex >= m_lstSpliters.size())
                return;
            CSTKDockingPaneSplitterWnd* bar = m_lstSpliters[barIndex++];
            // In a rectangle that is too small the gaps can lie past its edge; such a bar is cut,
            // or becomes empty at 0,0.
            const win::RECT rc = STKIntersectRect(rcBar, rect);
            if (!bar->m_hWnd)
                return;
            // A bar that stays put is neither moved nor repainted.
            win::RECT current{};
            win::GetWindowRect(bar->m_hWnd, &current);
            // The window rectangle is in screen coordinates, while rc is relative to the site, so
            // it is mapped before the two are compared.
            win::MapWindowPoints(nullptr, site->m_hWnd, reinterpret_cast<win::POINT*>(&current), 2);
            if (STKRectEqual(current, rc))
                return;
            win::SetWindowPos(bar->m_hWnd, win::HWND_BOTTOM, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                              win::SWP_NOACTIVATE);
            win::InvalidateRect(bar->m_hWnd, nullptr, win::FALSE);
        });
    m_bRecalcLayout = win::FALSE;
}

// Combines the limits of the visible children: along the row they add up, across it the largest
// minimum and the smallest maximum count. Minimum widths of 50 and 80 with a bar of 4 give 134.
// The base limits remain only when no child is visible.
void CSTKDockingPaneSplitterContainer::GetMinMaxInfo(win::MINMAXINFO* info) const {
    CSTKDockingPaneBase::GetMinMaxInfo(info);
    CSTKDockingPaneList visible;
    visibleChildren(&visible);
    for (size_t i = 0; i < visible.size(); ++i) {
        win::MINMAXINFO child{};
        visible[i]->GetMinMaxInfo(&child);
        if (i == 0) {
            *info = child;
            continue;
        }
        if (m_bHorizontal) {
            info->ptMinTrackSize.x += child.ptMinTrackSize.x;
            info->ptMaxTrackSize.x += child.ptMaxTrackSize.x;
            info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, child.ptMinTrackSize.y);
            info->ptMaxTrackSize.y = std::min(info->ptMaxTrackSize.y, child.ptMaxTrackSize.y);
        } else {
            info->ptMinTrackSize.y += child.ptMinTrackSize.y;
            info->ptMaxTrackSize.y += child.ptMaxTrackSize.y;
            info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, child.ptMinTrackSize.x);
            info->ptMaxTrackSize.x = std::min(info->ptMaxTrackSize.x, child.ptMaxTrackSize.x);
        }
    }
    if (visible.size() > 1) {
        const int gaps = static_cast<int>(visible.size() - 1) * splitterBarSize(GetDockingPaneManager());
        (m_bHorizontal ? info->ptMinTrackSize.x : info->ptMinTrackSize.y) += gaps;
        (m_bHorizontal ? info->ptMaxTrackSize.x : info->ptMaxTrackSize.y) += gaps;
    }
}

// The parent is told first, then the bars are rebuilt, and the layout is requested last so that it
// finds the new bars.
void CSTKDockingPaneSplitterContainer::OnChildContainerChanged(CSTKDockingPaneBase*) {
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    UpdateSplitters();
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::TRUE);
}

void CSTKDockingPaneSplitterContainer::OnParentContainerChanged(CSTKDockingPaneBase* container) {
    m_pDockingSite = container->GetDockingSite();
    UpdateSplitters();
    // Works on a copy, because a child's handler may change m_children during the loop.
    const CSTKDockingPaneList children = m_children;
    for (CSTKDockingPaneBase* child : children)
        child->OnParentContainerChanged(container);
}

// Copies the subtree into another layout and returns NULL if that layout has no manager or no pane
// is created. With a map, hidden children are cloned too and the pair of original and copy is
// recorded; without one they are left out.
CSTKDockingPaneBase* CSTKDockingPaneSplitterContainer::Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map,
                                                             win::DWORD) {
    CSTKDockingPaneManager* manager = layout ? layout->GetManager() : nullptr;
    auto* copy = manager ? static_cast<CSTKDockingPaneSplitterContainer*>(
                               manager->OnCreatePane(stkDockingPaneTypeSplitterContainer, layout))
                         : nullptr;
    if (!copy)
        return nullptr;
    if (map)
        map->emplace_back(this, copy);
    copy->m_bHorizontal = m_bHorizontal;
    copy->m_pDockingSite = manager->GetSite();
    for (CSTKDockingPaneBase* child : m_children) {
        if (child->IsHidden() && !map)
            continue;
        if (CSTKDockingPaneBase* clone = child->Clone(layout, map, 0))
            copy->InsertPane(clone, nullptr, win::TRUE);
    }
    // Sizes are copied last, after the children have been inserted.
    copy->m_szDocking = m_szDocking;
    copy->m_rcWindow = m_rcWindow;
    return copy;
}

// Takes the node out without destroying it. A container left empty removes itself from its parent,
// which can repeat up the tree. A node that is not a child is ignored.
void CSTKDockingPaneSplitterContainer::RemovePane(CSTKDockingPaneBase* node) {
    const int at = IndexOf(node);
    if (at < 0)
        return;
    m_children.erase(m_children.begin() + at);
    UpdateSplitters();
    if (CSTKDockingPaneManager* manager = GetDockingPaneManager())
        manager->RecalcFrameLayout(this, win::TRUE);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    if (m_children.empty() && m_pParentContainer)
        m_pParentContainer->RemovePane(this);
    node->SetParentContainer(nullptr);
}

// Replaces the weights by the sizes on screen, along the container's direction only. Children with
// weights 100 and 300 that were laid out at 74 and 222 end up with 74 and 222. A drag needs this
// first, because ApplyTrackRect redistributes m_szDocking as if it were pixels.
void CSTKDockingPaneSplitterContainer::NormalizeDockingSize() {
    const win::RECT& rc = m_rcWindow;
    if (m_bHorizontal)
        m_szDocking.cx = rc.right - rc.left;
    else
        m_szDocking.cy = rc.bottom - rc.top;
    for (CSTKDockingPaneBase* child : m_children) {
        if (child->IsHidden())
            continue;
        const win::RECT& c = child->GetPaneWindowRect();
        if (m_bHorizontal)
            child->m_szDocking.cx = c.right - c.left;
        else
            child->m_szDocking.cy = c.bottom - c.top;
    }
}

// Computes the part of node's window rectangle that other would get if docked at the given side.
// For left and top, other comes first in the pair, otherwise second.
win::RECT CSTKDockingPaneSplitterContainer::CalcPaneRect(CSTKDockingPaneBase* node, CSTKDockingPaneBase* other,
                                                         int kind) {
    if (!node || !other)
        return win::RECT{};
    const bool first = kind == stkDockLeft || kind == stkDockTop;
    const CSTKDockingPaneList list = first ? CSTKDockingPaneList{other, node} : CSTKDockingPaneList{node, other};
    return CalcChildRect(node->GetDockingPaneManager(), kind == stkDockLeft || kind == stkDockRight, list,
                         node->GetWindowRect(), other);
}

// Computes the screen rectangle node would get if docked in this container. A trial list is built
// without hidden children and without node's present position, and node is put next to the
// neighbour: with A and B, docking left of B gives A, node, B.
win::RECT CSTKDockingPaneSplitterContainer::CalcDockingRect(CSTKDockingPaneBase* node, int direction,
                                                            CSTKDockingPaneBase* neighbour) {
    CSTKDockingPaneManager* manager = GetDockingPaneManager();
    if (manager)
        direction = manager->GetRTLDirection(direction);
    const bool after = direction == stkDockRight || direction == stkDockBottom;
    CSTKDockingPaneList list;
    for (CSTKDockingPaneBase* child : m_children) {
        if (child == node || child->IsHidden())
            continue;
        if (child == neighbour && !after)
            list.push_back(node);
        list.push_back(child);
        if (child == neighbour && after)
            list.push_back(node);
    }
    // The neighbour was NULL, hidden, not a child, or node itself, so node goes to the end or the
    // start, depending on the direction.
    if (std::find(list.begin(), list.end(), node) == list.end()) {
        if (after)
            list.push_back(node);
        else
            list.insert(list.begin(), node);
    }
    win::RECT rc = CalcChildRect(manager, m_bHorizontal, list, m_rcWindow, node);
    if (m_pDockingSite && m_pDockingSite->m_hWnd)
        win::MapWindowPoints(m_pDockingSite->m_hWnd, nullptr, reinterpret_cast<win::POINT*>(&rc), 2);
    return rc;
}

// The bar window.

CSTKDockingPaneSplitterWnd::~CSTKDockingPaneSplitterWnd() {
    if (m_hWnd)
        DestroyWindow();
}

// The window starts out empty at 0,0; OnSizeParent gives it its place. Without a parent window
// creation fails.
win::BOOL CSTKDockingPaneSplitterWnd::createWindow(win::HWND parent) {
    if (!parent)
        return win::FALSE;
    return CreateEx(0, "STKDockingPaneSplitter", "Splitter",
                    win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                    nullptr);
}

win::BOOL CSTKDockingPaneSplitterWnd::Create(CSTKDockingPaneSplitterContainer* container, CSTKDockingPaneBase* before,
                                             CSTKDockingPaneBase* after) {
    m_pContainer = container;
    m_pFirst = before;
    m_pSecond = after;
    m_pManager = container->GetDockingPaneManager();
    // The flag describes the bar, not the container: children side by side are separated by a
    // vertical bar, which is dragged left and right.
    m_bHorizontal = !container->IsHorizontal();
    m_hCursor = win::LoadCursor(nullptr, container->IsHorizontal() ? win::IDC_SIZEWE : win::IDC_SIZENS);
    win::CWnd* site = container->GetDockingSite();
    return createWindow(site ? site->m_hWnd : nullptr);
}

// A bar made this way has no container and no neighbours, so GetTrackRect fails and onLButtonDown
// does nothing for it.
win::BOOL CSTKDockingPaneSplitterWnd::Create(CSTKDockingPaneManager* manager, win::BOOL horizontalBar) {
    m_pManager = manager;
    m_bHorizontal = horizontalBar;
    win::CWnd* site = manager ? manager->GetSite() : nullptr;
    return createWindow(site ? site->m_hWnd : nullptr);
}

// The cleared pointers are what GetTrackRect, ApplyTrackRect and the drag loop test. m_pManager
// stays, so a late paint message still finds the painter.
void CSTKDockingPaneSplitterWnd::Orphan() {
    m_pContainer = nullptr;
    m_pFirst = nullptr;
    m_pSecond = nullptr;
    if (m_hWnd)
        win::ShowWindow(m_hWnd, win::SW_HIDE);
}

// Gives the range for the bar's near edge (left or top) within the union of both neighbours; false
// means there is no room to move. With a union from 0 to 500, a gap of 22, a bar of 4 and minimum
// widths of 100 and 60, the range is 100 to 436: at 436 the bar ends at 440 and leaves 60.
win::BOOL CSTKDockingPaneSplitterWnd::GetTrackRect(win::RECT* track, win::RECT* unionRect) const {
    if (!m_pContainer || !m_pFirst || !m_pSecond)
        return win::FALSE;
    const win::RECT before = m_pFirst->GetWindowRect();
    const win::RECT after = m_pSecond->GetWindowRect();
    *unionRect = STKUnionRect(before, after);
    win::MINMAXINFO infoBefore{};
    win::MINMAXINFO infoAfter{};
    m_pFirst->GetMinMaxInfo(&infoBefore);
    m_pSecond->GetMinMaxInfo(&infoAfter);
    const int gap = m_pManager ? m_pManager->m_nSplitterGap : 22;
    const int s = splitterBarSize(m_pManager);
    const win::RECT& u = *unionRect;
    *track = u;
    if (m_pContainer->IsHorizontal()) {
        const int width = u.right - u.left;
        track->left = u.left + std::max(gap, static_cast<int>(infoBefore.ptMinTrackSize.x));
        track->right = u.right - std::max(gap, s + static_cast<int>(infoAfter.ptMinTrackSize.x));
        // A maximum matters only if it is smaller than the union. If the second child may be at
        // most 300 wide in the example, the left limit rises to 500 - 300 - 4 = 196.
        if (infoBefore.ptMaxTrackSize.x < width)
            track->right = std::min(track->right, static_cast<int>(u.left + infoBefore.ptMaxTrackSize.x));
        if (infoAfter.ptMaxTrackSize.x < width)
            track->left = std::max(track->left, static_cast<int>(u.right - infoAfter.ptMaxTrackSize.x - s));
        return track->left < track->right;
    }
    const int height = u.bottom - u.top;
    track->top = u.top + std::max(gap, static_cast<int>(infoBefore.ptMinTrackSize.y));
    track->bottom = u.bottom - std::max(gap, s + static_cast<int>(infoAfter.ptMinTrackSize.y));
    if (infoBefore.ptMaxTrackSize.y < height)
        track->bottom = std::min(track->bottom, static_cast<int>(u.top + infoBefore.ptMaxTrackSize.y));
    if (infoAfter.ptMaxTrackSize.y < height)
        track->top = std::max(track->top, static_cast<int>(u.bottom - infoAfter.ptMaxTrackSize.y - s));
    return track->top < track->bottom;
}

// Turns the bar's position within u into new docking sizes for its two neighbours. Sizes of 196
// and 300 with a bar of 4 total 500; a bar at 250 in a union 500 wide gives 250 and 246. Both
// sizes plus the bar keep the same total, so the other children's weights are not disturbed.
void CSTKDockingPaneSplitterWnd::ApplyTrackRect(const win::RECT& rcBar, const win::RECT& u) {
    if (!m_pContainer || !m_pFirst || !m_pSecond)
        return;
    const int s = splitterBarSize(m_pManager);
    if (m_pContainer->IsHorizontal()) {
        const int total = m_pFirst->m_szDocking.cx + m_pSecond->m_szDocking.cx + s;
        // At least 1, so that an empty union does not divide by zero.
        const int width = std::max(1, static_cast<int>(u.right - u.left));
        const double fraction = static_cast<double>(rcBar.left - u.left) / width;
        const int part = static_cast<int>(total * fraction);
        // In a mirrored (right-to-left) site the first child lies on the
        // right; the screen tells, so the bar follows the pointer whether
        // or not the window system mirrors the site.
        const bool rtl = m_pFirst->GetWindowRect().left > m_pSecond->GetWindowRect().left;
        // Mirrored, the part before the bar belongs to the second child: in the example the first
        // gets 500 - 250 - 4 = 246 and the second 250.
        m_pFirst->m_szDocking.cx = rtl ? total - part - s : part;
        m_pSecond->m_szDocking.cx = total - m_pFirst->m_szDocking.cx - s;
        return;
    }
    const int total = m_pFirst->m_szDocking.cy + m_pSecond->m_szDocking.cy + s;
    const int height = std::max(1, static_cast<int>(u.bottom - u.top));
    const double fraction = static_cast<double>(rcBar.top - u.top) / height;
    m_pFirst->m_szDocking.cy = static_cast<int>(total * fraction);
    m_pSecond->m_szDocking.cy = total - m_pFirst->m_szDocking.cy - s;
}

// Runs the whole drag before returning. Either a tracker shows the movement and the sizes are
// applied once at the end, or a message loop here applies them at each move. The track range and
// the union are taken once, at the start.
void CSTKDockingPaneSplitterWnd::onLButtonDown(win::POINT point) {
    if (!m_pContainer || !m_pManager || m_pManager->m_bLockSplitters)
        return;
    win::RECT track{};
    win::RECT u{};
    if (!GetTrackRect(&track, &u))
        return;
    m_pContainer->NormalizeDockingSize();
    const win::BOOL along = m_pContainer->IsHorizontal();
    win::RECT rcBar{};
    GetWindowRect(&rcBar);
    win::POINT start = point;
    win::MapWindowPoints(m_hWnd, nullptr, &start, 1);
    m_bTracking = win::TRUE;
    if (m_pManager->m_bShowSizeCursorWhileDragging) {
        STKRectTracker tracker;
        win::RECT rc = rcBar;
        // The tracker keeps the pointer inside its bounds: the bar's near
        // edge stays in the track range.
        const int offset = along ? start.x - rcBar.left : start.y - rcBar.top;
        win::RECT bounds = track;
        if (along) {
            bounds.left += offset;
            bounds.right += offset;
        } else {
            bounds.top += offset;
            bounds.bottom += offset;
        }
        const win::BOOL applied = tracker.Track(m_hWnd, bounds, rc, start, along);
        // The tracker runs while other code can drop the bars, so the container is tested again.
        if (applied && m_pContainer) {
            ApplyTrackRect(rc, u);
            m_pManager->RecalcFrameLayout(m_pContainer, win::TRUE);
        }
    } else {
        // Keeps the bar under the spot that was grabbed: with the bar at 196 and the press at 198,
        // a pointer at 252 puts the edge at 250.
        const int offset = along ? start.x - rcBar.left : start.y - rcBar.top;
        // A copy of the handle, since the bar's window can be destroyed by a message dispatched in
        // the loop.
        const win::HWND self = m_hWnd;
        win::SetCapture(self);
        while (m_pContainer && win::GetCapture() == self) {
            win::MSG msg{};
            // Windows delivers paint messages only when nothing else is waiting, so a steady
            // stream of mouse moves would keep the panes from being redrawn. They are therefore
            // handled first.
            while (win::PeekMessage(&msg, nullptr, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE))
                win::DispatchMessage(&msg);
            if (!m_pContainer)
                break;
            if (!win::GetMessage(&msg, nullptr, 0, 0)) {
                // WM_QUIT was taken out of the queue here, so it is posted again for the outer
                // message loop.
                win::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Both ways end the drag where it stands; sizes applied by earlier moves are kept.
            if (msg.message == win::WM_LBUTTONUP || (msg.message == win::WM_KEYDOWN && msg.wParam == win::VK_ESCAPE))
                break;
            if (msg.message != win::WM_MOUSEMOVE) {
                win::TranslateMessage(&msg);
                win::DispatchMessage(&msg);
                continue;
            }
            // The coordinates are signed: with the mouse captured, the pointer can be left of or
            // above the window.
            win::POINT pt{static_cast<short>(msg.lParam & 0xFFFF), static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
            win::MapWindowPoints(msg.hwnd, nullptr, &pt, 1);
            const int lo = along ? track.left : track.top;
            const int hi = along ? track.right : track.bottom;
            const int edge = std::max(lo, std::min(hi, static_cast<int>((along ? pt.x : pt.y) - offset)));
            const int current = along ? rcBar.left : rcBar.top;
            // Moves that leave the edge in place, such as those beyond the limits, cost no layout.
            if (edge == current)
                continue;
            if (along)
                STKOffsetRect(&rcBar, edge - current, 0);
            else
                STKOffsetRect(&rcBar, 0, edge - current);
            ApplyTrackRect(rcBar, u);
            m_pManager->RecalcFrameLayout(m_pContainer, win::FALSE);
        }
        if (win::GetCapture() == self)
            win::ReleaseCapture();
    }
    m_bTracking = win::FALSE;
}

win::LRESULT CSTKDockingPaneSplitterWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // A handler may rebuild the bars and so release the reference the container held. This one
    // keeps the object until the message is done; onLButtonDown still uses its members after its
    // loop.
    InternalAddRef();
    const win::LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    InternalRelease();
    return result;
}

win::BOOL CSTKDockingPaneSplitterWnd::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                                               win::LRESULT* result) {
    switch (message) {
    case win::WM_PAINT: {
        // Constructed even without a painter, because this is what validates the window; otherwise
        // Windows would keep sending WM_PAINT.
        win::CPaintDC dc(this);
        if (m_pManager && m_pManager->GetPaintManager())
            m_pManager->GetPaintManager()->DrawSplitter(&dc, this);
        *result = 0;
        return win::TRUE;
    }
    case STK_WM_PRINTCLIENT: {
        win::CDC* dc = win::CDC::FromHandle(reinterpret_cast<win::HDC>(wParam));
        if (dc && m_pManager && m_pManager->GetPaintManager())
            m_pManager->GetPaintManager()->DrawSplitter(dc, this);
        *result = 1;
        return win::TRUE;
    }
    // Claims the background is erased, as DrawSplitter paints the bar; this avoids flicker.
    case win::WM_ERASEBKGND: *result = 1; return win::TRUE;
    case win::WM_SETCURSOR: {
        win::RECT track{};
        win::RECT u{};
        // The sizing cursor appears only where a drag could start, under the same conditions
        // onLButtonDown checks. Otherwise the default handling picks the cursor.
        if (m_pContainer && m_pManager && !m_pManager->m_bLockSplitters && GetTrackRect(&track, &u)) {
            win::SetCursor(m_hCursor);
            *result = 1;
            return win::TRUE;
        }
        break;
    }
    case win::WM_LBUTTONDOWN:
        onLButtonDown(win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)});
        *result = 0;
        return win::TRUE;
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
