// What assistive programs read of the document tabs: the strip is a page
// tab list whose children are its tabs (child i is tab i - 1), each named
// by its document's caption, selectable, and selected while its document
// is the one shown; a tab's default action activates its document as a
// click on the tab does.
#include "platform/com/ComTypes.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

namespace VNT {

using namespace win;

namespace {

constexpr long kRolePageTab = 37;
constexpr long kRolePageTabList = 60;

}  // namespace

// Adds IAccessible to the interfaces this window answers for; other interface ids are looked up in
// the map of CWnd.
BEGIN_INTERFACE_MAP(CSTKTabClientWnd::CSingleWorkspace, CWnd)
    INTERFACE_PART(CSTKTabClientWnd::CSingleWorkspace, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

CSTKTabManagerItem* CSTKTabClientWnd::CSingleWorkspace::accessibleTab(const VARIANT& child) const {
    // Child ids start at 1 and tab indexes at 0: with three tabs, id 1 gives tab 0, id 3 gives tab
    // 2, and ids 0 and 4 give null. Callers that accept CHILDID_SELF must therefore test for it
    // first.
    const long id = GetChildIndex(&child);
    return id >= 1 && id <= GetItemCount() ? GetItem(static_cast<int>(id - 1)) : nullptr;
}

LRESULT CSTKTabClientWnd::CSingleWorkspace::onGetObject(WPARAM wParam) {
    // The reference is held across the call and then given back, leaving the count balanced;
    // LresultFromObject takes what its answer needs.
    GetAccessibleFace()->AddRef();
    const LRESULT answer = LresultFromObject(IID_IAccessible, wParam, GetAccessibleFace());
    GetAccessibleFace()->Release();
    return answer;
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // The parent is the standard window object of this same window, not that of the parent window.
    // The caller owns the returned reference.
    return AccessibleObjectFromWindow(m_hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = GetItemCount();
    return S_OK;
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // S_FALSE with a null object tells the caller that the child exists but has no interface of
    // its own, so it must go on asking this object with the child id.
    return accessibleTab(child) ? S_FALSE : E_INVALIDARG;  // tabs are simple children
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accName(VARIANT child, BSTR* name) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerText("", name);  // the window's text names the strip
    CSTKTabManagerItem* tab = accessibleTab(child);
    return tab ? AnswerText(tab->GetCaption().GetString(), name) : E_INVALIDARG;
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accRole(VARIANT child, VARIANT* role) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(kRolePageTabList, role);
    return accessibleTab(child) ? AnswerLong(kRolePageTab, role) : E_INVALIDARG;
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accState(VARIANT child, VARIANT* state) {
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLong(0, state);
    CSTKTabManagerItem* tab = accessibleTab(child);
    if (!tab)
        return E_INVALIDARG;
    // The bits add up independently: a visible selected tab answers 0x300002, and an unselected
    // one that is not visible 0x308000.
    long bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (tab == GetSelectedItem())
        bits |= STATE_SYSTEM_SELECTED;
    if (!tab->IsVisible())
        bits |= STATE_SYSTEM_INVISIBLE;
    return AnswerLong(bits, state);
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::get_accDefaultAction(VARIANT child, BSTR* action) {
    return accessibleTab(child) ? AnswerText("Activate", action) : E_INVALIDARG;
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::accDoDefaultAction(VARIANT child) {
    CSTKTabManagerItem* tab = accessibleTab(child);
    if (!tab)
        return E_INVALIDARG;
    // The click is made in two steps because OnBeforeItemClick can refuse it. S_OK then still
    // means that the child id was valid, not that the document was activated.
    if (OnBeforeItemClick(tab))
        OnItemClick(tab);
    return S_OK;
}

// The selection flags play no part: selecting a tab activates its document, and CHILDID_SELF is
// refused since the strip is no tab.
HRESULT CSTKTabClientWnd::CSingleWorkspace::accSelect(long, VARIANT child) { return accDoDefaultAction(child); }

HRESULT CSTKTabClientWnd::CSingleWorkspace::accLocation(long* left, long* top, long* width, long* height,
                                                        VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    // A null rectangle stands for the whole strip, while a tab passes its own rectangle within the
    // window.
    if (GetChildIndex(&child) == CHILDID_SELF)
        return AnswerLocation(m_hWnd, nullptr, left, top, width, height);
    CSTKTabManagerItem* tab = accessibleTab(child);
    if (!tab)
        return E_INVALIDARG;
    // A tab that is not shown has no place on screen, so the caller gets S_FALSE and the four
    // zeros set above.
    if (!tab->IsVisible())
        return S_FALSE;
    const RECT r = tab->GetRect();
    return AnswerLocation(m_hWnd, &r, left, top, width, height);
}

HRESULT CSTKTabClientWnd::CSingleWorkspace::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    // Set before the test, so a point outside the strip leaves an empty answer beside S_FALSE.
    child->vt = VT_EMPTY;
    POINT p{};
    if (!ScreenPointInWindow(m_hWnd, x, y, &p))
        return S_FALSE;
    CSTKTabManagerItem* tab = HitTest(p);
    // HitTest gives a tab and not its index, so the list is searched for it: the tab at index 2
    // answers child 3. A point on the strip but on no tab falls through to the strip itself.
    for (int i = 0; tab && i < GetItemCount(); ++i)
        if (GetItem(i) == tab)
            return AnswerLong(i + 1, child);
    return AnswerLong(CHILDID_SELF, child);
}

}  // namespace VNT
