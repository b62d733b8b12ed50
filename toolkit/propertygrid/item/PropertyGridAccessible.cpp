// What accessibility clients read of a property grid: the view as a table
// of rows, each item as one row with its caption, value and help text.
#include "platform/com/ComTypes.h"
#include "platform/window/Windows.h"
#include "toolkit/propertygrid/item/PropertyGridItem.h"
#include "toolkit/propertygrid/view/PropertyGridView.h"

namespace VNT {

using namespace win;

namespace {
constexpr long kAccessRoleRow = 28;
constexpr long kAccessRoleTable = 24;
constexpr long kAccessStateReadOnly = 0x40;

// Every question about a name, value, role, state or place goes through this test. Items and view
// answer for themselves alone, so any child id other than CHILDID_SELF is refused with
// E_INVALIDARG by the callers.
bool accessSelf(VARIANT child) { return CSTKAccessible::GetChildIndex(&child) == CHILDID_SELF; }

// Stores the pointer as it comes and adds no reference here, so the object must arrive with the
// reference that the client will later release.
HRESULT accessAnswerObject(IUnknown* object, VARIANT* out) {
    out->vt = VT_UNKNOWN;
    out->punkVal = object;
    return S_OK;
}

HRESULT accessRectangle(HWND hwnd, RECT r, long* left, long* top, long* width, long* height) {
    // A RECT is passed as two points, so both corners move together. The rectangle is a copy, and
    // the caller's own is left alone. Edges 10 and 110 give a width of 100.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}
}  // namespace

BEGIN_INTERFACE_MAP(CSTKPropertyGridItem, CCmdTarget)
    INTERFACE_PART(CSTKPropertyGridItem, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

HRESULT CSTKPropertyGridItem::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = AccessibleFaceOf(m_pGrid);
    // When no accessible face comes back for the grid, the null pointer is reported as a failure
    // rather than as success with nothing in it.
    return *parent ? S_OK : E_FAIL;
}

HRESULT CSTKPropertyGridItem::get_accName(VARIANT child, BSTR* name) {
    return accessSelf(child) ? AnswerText(m_strCaption, name) : E_INVALIDARG;
}

HRESULT CSTKPropertyGridItem::get_accValue(VARIANT child, BSTR* value) {
    return accessSelf(child) ? AnswerText(m_strValue, value) : E_INVALIDARG;
}

HRESULT CSTKPropertyGridItem::get_accDescription(VARIANT child, BSTR* description) {
    return accessSelf(child) ? AnswerText(m_strDescription, description) : E_INVALIDARG;
}

HRESULT CSTKPropertyGridItem::get_accRole(VARIANT child, VARIANT* role) {
    return accessSelf(child) ? AnswerLong(kAccessRoleRow, role) : E_INVALIDARG;
}

// The focused bit follows the grid's selection, not the keyboard focus, which may be in the
// in-place edit or in another window.
HRESULT CSTKPropertyGridItem::get_accState(VARIANT child, VARIANT* state) {
    if (!accessSelf(child))
        return E_INVALIDARG;
    long bits = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (IsSelected())
        bits |= STATE_SYSTEM_FOCUSED;
    if (!m_bVisible)
        bits |= STATE_SYSTEM_INVISIBLE;
    if (GetReadOnly())
        bits |= kAccessStateReadOnly;
    return AnswerLong(bits, state);
}

HRESULT CSTKPropertyGridItem::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    // All four outputs are needed and are zeroed before the later tests, so a refused or empty
    // answer never leaves old numbers in them.
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!accessSelf(child))
        return E_INVALIDARG;
    // An item without a visible row has no place on the screen. The client gets S_FALSE and an
    // empty rectangle.
    if (!m_pGrid || !m_bVisible)
        return S_FALSE;
    // GetItemRect answers in the view's client coordinates, while accessibility clients expect
    // screen coordinates.
    return accessRectangle(m_pGrid->GetSafeHwnd(), GetItemRect(), left, top, width, height);
}

HRESULT CSTKPropertyGridItem::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    // VT_EMPTY together with S_FALSE means that nothing was hit, so it is set before the tests
    // that may leave early.
    child->vt = VT_EMPTY;
    if (!m_pGrid || !m_bVisible)
        return S_FALSE;
    POINT p{static_cast<int>(x), static_cast<int>(y)};
    ScreenToClient(m_pGrid->GetSafeHwnd(), &p);
    const RECT r = GetItemRect();
    // The right and bottom edges lie outside: a row from 0 to 20 is hit at 19 but not at 20, where
    // the next row begins.
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
        return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
}

HRESULT CSTKPropertyGridItem::accDoDefaultAction(VARIANT child) {
    if (!accessSelf(child))
        return E_INVALIDARG;
    // Selecting is the only action of a row. Select does nothing for an item that has no visible
    // row.
    Select();
    return S_OK;
}

HRESULT CSTKPropertyGridItem::accSelect(long, VARIANT child) { return accDoDefaultAction(child); }

// The view.

BEGIN_INTERFACE_MAP(CSTKPropertyGridView, CListBox)
    INTERFACE_PART(CSTKPropertyGridView, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

HRESULT CSTKPropertyGridView::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // OBJID_WINDOW names the object of the window itself, which is the parent of the client object
    // answered here.
    return AccessibleObjectFromWindow(GetSafeHwnd(), static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

HRESULT CSTKPropertyGridView::get_accChildCount(long* count) {
    // Counts list box rows, so children of collapsed items are left out. Without a window there is
    // no list to ask, and the count is 0.
    if (!count)
        return E_POINTER;
    *count = GetSafeHwnd() ? GetCount() : 0;
    return S_OK;
}

HRESULT CSTKPropertyGridView::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Child ids start at 1 and rows at 0: id 3 asks for row 2. Id 0 is the view itself and is
    // refused here, as is an id without an item.
    const long index = GetChildIndex(&child);
    CSTKPropertyGridItem* item = index >= 1 ? GetItem(static_cast<int>(index - 1)) : nullptr;
    if (!item)
        return E_INVALIDARG;
    *object = AccessibleFaceOf(item);
    return S_OK;
}

HRESULT CSTKPropertyGridView::get_accName(VARIANT child, BSTR* name) {
    return accessSelf(child) ? AnswerText("Properties Window", name) : E_INVALIDARG;
}

HRESULT CSTKPropertyGridView::get_accRole(VARIANT child, VARIANT* role) {
    return accessSelf(child) ? AnswerLong(kAccessRoleTable, role) : E_INVALIDARG;
}

HRESULT CSTKPropertyGridView::get_accState(VARIANT child, VARIANT* state) {
    return accessSelf(child) ? AnswerLong(STATE_SYSTEM_FOCUSABLE, state) : E_INVALIDARG;
}

HRESULT CSTKPropertyGridView::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!accessSelf(child))
        return E_INVALIDARG;
    RECT r{};
    GetWindowRect(&r);
    // GetWindowRect already gives screen coordinates. The null window makes the mapping run from
    // screen to screen, which changes nothing.
    return accessRectangle(nullptr, r, left, top, width, height);
}

HRESULT CSTKPropertyGridView::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    POINT p{static_cast<int>(x), static_cast<int>(y)};
    ScreenToClient(GetSafeHwnd(), &p);
    // A point over a row answers that item's own object, not a child id. A point over no row
    // answers the view itself.
    if (CSTKPropertyGridItem* item = ItemFromPoint(p))
        return accessAnswerObject(AccessibleFaceOf(item), child);
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
}

}  // namespace VNT
