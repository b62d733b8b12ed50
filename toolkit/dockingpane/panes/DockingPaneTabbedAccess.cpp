// What a tab group tells tooltips and accessibility clients. The group is a
// page tab list: child 1 stands for the selected pane's window, child n
// (n >= 2) for the pane of tab n - 2. Panes carry no accessible object of
// their own here, so they answer as simple children of the group (their
// names, places and states come from the group).
#include "platform/window/Windows.h"
#include "toolkit/common/resources/ResourceManager.h"
#include "toolkit/common/tips/ToolInfo.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"

namespace VNT {

// Answers tooltip hit tests and IAccessible queries for a tab group out of its live state: the
// caption buttons, the tab items and m_pSelectedPane. Nothing is cached, so a child number is only
// good until the tabs change. The accessibility methods turn the caller's VARIANT into a child
// number with GetChildIndex, and accHitTest goes the other way, from a screen point to a child
// number. The numbering must stay the same in all of them, because a client feeds the number from
// one call into the next.
BEGIN_INTERFACE_MAP(CSTKDockingPaneTabbedContainer, CWnd)
    INTERFACE_PART(CSTKDockingPaneTabbedContainer, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

constexpr long kAccessSelectedChild = 1;
// Subtracted from a child number to get the tab index and added back in accHitTest: child 4 is tab
// 2.
constexpr long kAccessFirstTabChild = 2;
constexpr long kAccessRolePageTabList = 60;

}  // namespace

// Asks the base class first, then the caption buttons, then the tabs, and the first match wins.
// The point is in client coordinates, and -1 means there is no tool here.
win::INT_PTR CSTKDockingPaneTabbedContainer::OnToolHitTest(win::CPoint point, void* toolInfo) const {
    const win::INT_PTR found = CWnd::OnToolHitTest(point, toolInfo);
    if (found != -1)
        return found;
    auto* info = static_cast<STKToolInfo*>(toolInfo);
    if (!info || !m_hWnd)
        return -1;
    const win::POINT pt{point.x, point.y};
    for (CSTKDockingPaneCaptionButton* button : m_captionButtons) {
        if (!button->IsVisible() || !button->PtInRect(pt))
            continue;
        const win::CString text = CSTKResourceManager::Instance().LoadString(button->GetID());
        // A button without text ends the search, so no tab tip shows through from behind it.
        if (text.IsEmpty())
            return -1;
        CSTKToolTipContext::FillInToolInfo(info, m_hWnd, button->GetRect(), button->GetID(), text.GetString());
        return static_cast<win::INT_PTR>(button->GetID());
    }
    // PerformToolHitTest is called on a non-const self because this override has to be const.
    auto* self = const_cast<CSTKDockingPaneTabbedContainer*>(this);
    return self->PerformToolHitTest(m_hWnd, pt, info);
}

win::HRESULT CSTKDockingPaneTabbedContainer::get_accParent(win::IUnknown** parent) {
    if (!parent)
        return win::E_POINTER;
    *parent = nullptr;
    // OBJID_WINDOW asks for the object of the group's own window, which is the parent of the tab
    // list inside it. The caller owns the reference it receives.
    return AccessibleObjectFromWindow(m_hWnd, static_cast<win::DWORD>(OBJID_WINDOW), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

// One more than the tabs, for the selected pane's window: three tabs give 4, numbered 1 to 4.
win::HRESULT CSTKDockingPaneTabbedContainer::get_accChildCount(long* count) {
    if (!count)
        return win::E_POINTER;
    *count = GetItemCount() + 1;
    return win::S_OK;
}

win::HRESULT CSTKDockingPaneTabbedContainer::get_accChild(win::VARIANT child, win::IUnknown** object) {
    if (!object)
        return win::E_POINTER;
    *object = nullptr;
    // With three tabs, children 2 to 4 are simple and 5 is invalid. CHILDID_SELF also ends in
    // E_INVALIDARG, since it names no child.
    const long index = GetChildIndex(&child);
    if (index == kAccessSelectedChild) {
        const win::HWND hwnd = m_pSelectedPane ? m_pSelectedPane->GetHwnd() : nullptr;
        if (!hwnd)
            return win::S_FALSE;
        return AccessibleObjectFromWindow(hwnd, static_cast<win::DWORD>(OBJID_WINDOW), IID_IAccessible,
                                          reinterpret_cast<void**>(object));
    }
    if (index >= kAccessFirstTabChild && index - kAccessFirstTabChild < GetItemCount())
        return win::S_FALSE;  // a simple child: the group answers for it
    return win::E_INVALIDARG;
}

win::HRESULT CSTKDockingPaneTabbedContainer::get_accName(win::VARIANT child, win::BSTR* name) {
    const long index = GetChildIndex(&child);
    // The group is named for what it shows: its selected pane.
    if (index == CHILDID_SELF)
        return AnswerText(m_pSelectedPane ? m_pSelectedPane->GetTitle().GetString() : "Panes", name);
    // The selected pane can be reached twice, as child 1 and through its tab, and has the same
    // name both times.
    const CSTKDockingPane* pane = index == kAccessSelectedChild ? m_pSelectedPane
                                  : index >= kAccessFirstTabChild
                                      ? GetItemPane(static_cast<int>(index - kAccessFirstTabChild))
                                      : nullptr;
    if (!pane)
        return win::E_INVALIDARG;
    return AnswerText(pane->GetTitle().GetString(), name);
}

win::HRESULT CSTKDockingPaneTabbedContainer::get_accRole(win::VARIANT child, win::VARIANT* role) {
    const long index = GetChildIndex(&child);
    if (index == CHILDID_SELF)
        return AnswerLong(kAccessRolePageTabList, role);
    if (index == kAccessSelectedChild)
        return AnswerLong(10, role);  // a client area
    if (index >= kAccessFirstTabChild && GetItemPane(static_cast<int>(index - kAccessFirstTabChild)))
        return AnswerLong(37, role);  // a page tab
    return win::E_INVALIDARG;
}

// Selection is reported on the tabs alone; the group and child 1 carry no state bits.
win::HRESULT CSTKDockingPaneTabbedContainer::get_accState(win::VARIANT child, win::VARIANT* state) {
    const long index = GetChildIndex(&child);
    if (index == CHILDID_SELF || index == kAccessSelectedChild)
        return AnswerLong(0, state);
    const CSTKDockingPane* pane =
        index >= kAccessFirstTabChild ? GetItemPane(static_cast<int>(index - kAccessFirstTabChild)) : nullptr;
    if (!pane)
        return win::E_INVALIDARG;
    return AnswerLong(STATE_SYSTEM_SELECTABLE | (pane == m_pSelectedPane ? STATE_SYSTEM_SELECTED : 0), state);
}

// The outputs are zeroed before the child is looked up, so a failed call leaves an empty
// rectangle. Results are in screen coordinates, as width and height rather than right and bottom.
win::HRESULT CSTKDockingPaneTabbedContainer::accLocation(long* left, long* top, long* width, long* height,
                                                         win::VARIANT child) {
    if (!left || !top || !width || !height)
        return win::E_POINTER;
    *left = *top = *width = *height = 0;
    const long index = GetChildIndex(&child);
    win::RECT rc{0, 0, 0, 0};
    if (index == CHILDID_SELF) {
        if (!m_hWnd || !win::GetWindowRect(m_hWnd, &rc))
            return win::S_FALSE;
    } else if (index == kAccessSelectedChild) {
        const win::HWND hwnd = m_pSelectedPane ? m_pSelectedPane->GetHwnd() : nullptr;
        if (!hwnd || !win::GetWindowRect(hwnd, &rc))
            return win::S_FALSE;
    } else {
        CSTKTabManagerItem* item =
            index >= kAccessFirstTabChild ? GetItem(static_cast<int>(index - kAccessFirstTabChild)) : nullptr;
        if (!item)
            return win::E_INVALIDARG;
        rc = item->GetRect();
        if (!m_hWnd)
            return win::S_FALSE;
        // Tab rectangles are in client coordinates, while GetWindowRect already gave screen ones
        // to the other branches. The 2 maps both corners of the RECT: a tab from 10 to 70 in a
        // client area starting at screen x 100 gives left 110, width 60.
        win::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<win::POINT*>(&rc), 2);
    }
    *left = rc.left;
    *top = rc.top;
    *width = rc.right - rc.left;
    *height = rc.bottom - rc.top;
    return win::S_OK;
}

win::HRESULT CSTKDockingPaneTabbedContainer::accHitTest(long x, long y, win::VARIANT* child) {
    if (!child)
        return win::E_POINTER;
    child->vt = win::VT_EMPTY;
    win::RECT window{0, 0, 0, 0};
    // The right and bottom edges lie outside the window. A point outside gets S_FALSE with the
    // VARIANT left empty.
    if (!m_hWnd || !win::GetWindowRect(m_hWnd, &window) || x < window.left || x >= window.right || y < window.top ||
        y >= window.bottom)
        return win::S_FALSE;
    win::POINT pt{static_cast<win::LONG>(x), static_cast<win::LONG>(y)};
    win::ScreenToClient(m_hWnd, &pt);
    const int hit = HitTestGroup(pt);
    // -2 stands for the group itself and must be tested before the next step, which treats other
    // negative values as the selected pane.
    if (hit == -2)
        return AnswerLong(CHILDID_SELF, child);
    // While the tabs are hidden a tab index is ignored and the point goes to child 1. With tabs
    // shown, hit 0 becomes child 2.
    const int tab = IsTabsVisible() ? hit : -1;
    return AnswerLong(tab >= 0 ? tab + kAccessFirstTabChild : kAccessSelectedChild, child);
}

}  // namespace VNT
