// What a bar tells accessibility clients: the bar itself is child 0 and
// its controls are children 1 to n; and which object WM_GETOBJECT answers.
#include "toolkit/commandbars/bars/CommandBar.h"

#include "platform/window/Windows.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"

namespace VNT {

using namespace win;

// MFC routes a query for IID_IAccessible on the bar to its Accessible part; ids not listed here go
// on to the CWnd base.
BEGIN_INTERFACE_MAP(CSTKCommandBar, CWnd)
    INTERFACE_PART(CSTKCommandBar, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

// Control ids that WM_GETOBJECT takes as a control's object id.
constexpr long kFirstControlObjectId = 1;
constexpr long kLastControlObjectId = 0xFFFFFE;

}  // namespace

// A popup opened by a control names that control as its parent, so a client can walk from a
// submenu back to the item that opened it. A bar without such an opener answers with the standard
// object of its own window frame.
HRESULT CSTKCommandBar::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (CSTKControl* opener = IsPopupBar() ? GetControlPopup() : nullptr) {
        *parent = AccessibleFaceOf(opener);
        return S_OK;
    }
    return AccessibleObjectFromWindow(m_hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                      reinterpret_cast<void**>(parent));
}

HRESULT CSTKCommandBar::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = GetControlCount();
    return S_OK;
}

// Child numbers start at 1 and control indexes at 0, so child 3 is GetControl(2). Child 0, the bar
// itself, is refused here with E_INVALIDARG, and the out pointer is already null by then.
HRESULT CSTKCommandBar::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const long index = GetChildIndex(&child);
    CSTKControl* control = index >= 1 ? GetControl(static_cast<int>(index - 1)) : nullptr;
    if (!control)
        return E_INVALIDARG;
    *object = AccessibleFaceOf(control);
    return S_OK;
}

HRESULT CSTKCommandBar::get_accName(VARIANT child, BSTR* name) {
    const long index = GetChildIndex(&child);
    if (index == CHILDID_SELF)
        return AnswerText(m_strTitle.GetString(), name);
    const CSTKControl* control = index >= 1 ? GetControl(static_cast<int>(index - 1)) : nullptr;
    if (!control)
        return E_INVALIDARG;
    return AnswerText(control->GetAccessibleCaption().GetString(), name);
}

HRESULT CSTKCommandBar::get_accRole(VARIANT child, VARIANT* role) {
    const long index = GetChildIndex(&child);
    if (index == CHILDID_SELF) {
        // The bar's own role follows its type; anything that is neither menu bar nor popup counts
        // as a toolbar.
        const long own = m_barType == stkBarTypeMenuBar ? ROLE_SYSTEM_MENUBAR
                         : m_barType == stkBarTypePopup ? ROLE_SYSTEM_MENUPOPUP
                                                        : ROLE_SYSTEM_TOOLBAR;
        return AnswerLong(own, role);
    }
    if (index < 1 || !GetControl(static_cast<int>(index - 1)))
        return E_INVALIDARG;
    // Controls answer as menu items whatever their kind, on toolbars too.
    return AnswerLong(ROLE_SYSTEM_MENUITEM, role);
}

HRESULT CSTKCommandBar::get_accState(VARIANT child, VARIANT* state) {
    const long index = GetChildIndex(&child);
    if (index == CHILDID_SELF)
        return AnswerLong(IsVisible() ? 0 : STATE_SYSTEM_INVISIBLE, state);
    if (index < 1 || !GetControl(static_cast<int>(index - 1)))
        return E_INVALIDARG;
    long bits = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    // m_nSelected is a 0-based control index, so with m_nSelected at 2 it is child 3 that gets the
    // extra bits.
    if (index - 1 == m_nSelected)
        bits |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED;
    return AnswerLong(bits, state);
}

// Answers in screen coordinates, as a corner plus a size. The outputs are zeroed first, so the
// later failure returns leave an empty rectangle.
HRESULT CSTKCommandBar::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    const long index = GetChildIndex(&child);
    const CSTKControl* control = index >= 1 ? GetControl(static_cast<int>(index - 1)) : nullptr;
    if (index != CHILDID_SELF && !control)
        return E_INVALIDARG;
    RECT window{0, 0, 0, 0};
    if (!m_hWnd || !win::GetWindowRect(m_hWnd, &window))
        return S_FALSE;
    RECT rect = window;
    if (control) {
        const RECT& own = control->GetRect();
        // Control rectangles are relative to the window's top left corner. With the window at
        // (200, 100), a control at (10, 4, 34, 28) becomes (210, 104, 234, 128), reported as left
        // 210, top 104, width 24, height 24.
        rect = RECT{own.left + window.left, own.top + window.top, own.right + window.left, own.bottom + window.top};
    }
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
}

// The reverse of accLocation: the screen point is moved into the bar's coordinates before the
// controls are tested. A hit on the control with index 2 answers child 3, and a point on no
// control answers the bar itself.
HRESULT CSTKCommandBar::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    child->vt = VT_EMPTY;
    RECT window{0, 0, 0, 0};
    if (!m_hWnd || !win::GetWindowRect(m_hWnd, &window))
        return S_FALSE;
    const POINT point{static_cast<LONG>(x - window.left), static_cast<LONG>(y - window.top)};
    const CSTKControl* control = m_pControls->HitTest(point);
    return AnswerLong(control ? control->GetIndex() + 1 : CHILDID_SELF, child);
}

// Positive object ids in the range are looked up as control ids, not as child positions. The OBJID
// constants are negative as a long, so they fall outside that range. An id that matches neither
// case gives null.
CSTKAccessible* CSTKCommandBar::GetAccessibleObject(long objectId) {
    if (objectId >= kFirstControlObjectId && objectId <= kLastControlObjectId)
        return m_pControls->FindControl(static_cast<int>(objectId));
    if (objectId == OBJID_CLIENT || objectId == OBJID_MENU)
        return this;
    return nullptr;
}

}  // namespace VNT
