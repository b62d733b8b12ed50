/*
 * Answers accessibility queries about the tab row from the bar's current state, keeping no tab
 * data of its own. A child id of `CHILDID_SELF` (0) means the row, and 1 to n mean the tabs in bar
 * order, hidden ones included, so hiding a tab does not renumber the others. Tab rectangles are in
 * the window's client coordinates: locations add the client area's screen origin, and hit tests
 * subtract it. The ribbon window sets `window` on creation and clears it on `WM_NCDESTROY`, after
 * which `get_accParent` fails.
 */
#include "toolkit/ribbon/window/RibbonTabAccessible.h"

#include "platform/window/Windows.h"
#include "toolkit/common/drawing/DrawHelpers.h"

namespace VNT {

using namespace win;

BEGIN_INTERFACE_MAP(CSTKRibbonTabAccessible, CCmdTarget)
    INTERFACE_PART(CSTKRibbonTabAccessible, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

CSTKRibbonTab* CSTKRibbonTabAccessible::tabOf(VARIANT child) const {
    const long index = GetChildIndex(&child);
    // With three tabs, ids 1 to 3 give indexes 0 to 2, while 0 (the row itself) and 4 give null.
    if (index < 1 || index > m_bar.GetTabCount())
        return nullptr;
    return m_bar.GetTab(static_cast<int>(index - 1));
}

POINT CSTKRibbonTabAccessible::origin() const {
    POINT at{0, 0};
    if (window)
        ClientToScreen(window, &at);
    return at;
}

void CSTKRibbonTabAccessible::NotifyFocus() {
    // The event carries the tab control's object id, for which the ribbon window's `WM_GETOBJECT`
    // hands out this object; the child id is the tab's index plus one.
    if (m_bar.GetSelectedIndex() >= 0)
        AccessibleNotifyWinEvent(EVENT_OBJECT_FOCUS, window, kRibbonIdTabControl, m_bar.GetSelectedIndex() + 1);
}

HRESULT CSTKRibbonTabAccessible::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (!window)
        return E_FAIL;
    return AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

HRESULT CSTKRibbonTabAccessible::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = m_bar.GetTabCount();
    return S_OK;
}

HRESULT CSTKRibbonTabAccessible::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The tabs are simple children: clients ask this object about them.
    return tabOf(child) ? S_FALSE : E_INVALIDARG;
}

HRESULT CSTKRibbonTabAccessible::get_accName(VARIANT child, BSTR* name) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerText("Ribbon Tabs", name);
    const CSTKRibbonTab* tab = tabOf(child);
    if (!tab)
        return E_INVALIDARG;
    CString caption(tab->caption.c_str());
    // Works on a copy of the caption, so "&Home" is read out as "Home" while the tab keeps its
    // mnemonic.
    CSTKDrawHelpers::StripMnemonics(caption);
    return AnswerText(caption.GetString(), name);
}

HRESULT CSTKRibbonTabAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(kRibbonRolePageTabList, role);
    if (!tabOf(child))
        return E_INVALIDARG;
    return AnswerLong(kRibbonRolePageTab, role);
}

HRESULT CSTKRibbonTabAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (GetChildIndex(&child) == CHILDID_SELF) {
        // Having no window does not count as hidden; the bar's own flags then decide alone.
        const bool shown = m_bar.IsRibbonVisible() && m_bar.tabsVisible && (!window || IsWindowVisible(window));
        return AnswerLong(STATE_SYSTEM_FOCUSABLE | (shown ? 0 : STATE_SYSTEM_INVISIBLE), state);
    }
    const CSTKRibbonTab* tab = tabOf(child);
    if (!tab)
        return E_INVALIDARG;
    long bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    // Selected and focused go together here, in line with `get_accFocus` and `NotifyFocus`, which
    // also take the selected tab for the focus.
    if (tab == m_bar.GetSelectedTab())
        bits |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
    if (!tab->visible)
        bits |= STATE_SYSTEM_INVISIBLE;
    return AnswerLong(bits, state);
}

HRESULT CSTKRibbonTabAccessible::get_accFocus(VARIANT* child) {
    const int selected = m_bar.GetSelectedIndex();
    return AnswerLong(selected >= 0 ? selected + 1 : CHILDID_SELF, child);
}

HRESULT CSTKRibbonTabAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    // The row itself has no default action: `tabOf` gives null for it, so it is refused like a bad
    // id.
    if (!tabOf(child))
        return E_INVALIDARG;
    return AnswerText("Switch", action);
}

HRESULT CSTKRibbonTabAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    const bool self = GetChildIndex(&child) == CHILDID_SELF;
    const CSTKRibbonTab* tab = self ? nullptr : tabOf(child);
    // The four outputs are already zero here, so a bad id leaves an empty rectangle behind.
    if (!self && !tab)
        return E_INVALIDARG;
    const RECT& rect = tab ? tab->rect : m_bar.tabRowRect;
    // A tab from 10 to 60 across, in a client area starting at screen x 100, is reported at left
    // 110 with width 50.
    const POINT at = origin();
    *left = rect.left + at.x;
    *top = rect.top + at.y;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
}

HRESULT CSTKRibbonTabAccessible::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    const POINT at = origin();
    const int cx = static_cast<int>(x - at.x);
    const int cy = static_cast<int>(y - at.y);
    // Tabs are tried before the row, whose rectangle would otherwise answer for the points they
    // share.
    for (int i = 0; i < m_bar.GetTabCount(); ++i) {
        const CSTKRibbonTab* tab = m_bar.GetTab(i);
        if (tab->visible && RectContains(tab->rect, cx, cy))
            return AnswerLong(i + 1, child);
    }
    if (RectContains(m_bar.tabRowRect, cx, cy))
        return AnswerLong(CHILDID_SELF, child);
    child->vt = VT_EMPTY;
    return S_FALSE;
}

HRESULT CSTKRibbonTabAccessible::accDoDefaultAction(VARIANT child) {
    CSTKRibbonTab* tab = tabOf(child);
    if (!tab)
        return E_INVALIDARG;
    // A tab that cannot be selected is an error, whereas a selection the bar turns down gives
    // `S_FALSE`.
    if (!tab->IsSelectable())
        return E_FAIL;
    return m_bar.SelectTab(tab) ? S_OK : S_FALSE;
}

}  // namespace VNT
