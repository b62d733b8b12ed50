// What a control tells accessibility clients: its name, role, state and
// place, and the actions they may run on it.
#include "toolkit/commandbars/controls/Control.h"

#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/common/drawing/DrawHelpers.h"

#include <string>

namespace VNT {

using namespace win;

// The map answers IID_IAccessible with the Accessible part, through which clients reach the
// methods below. Texts come from the control's getters through partsOf, while state and place are
// worked out from its flags, rectangle and parent bar at each call. Methods that can run handlers
// or commands hold references on the control, and on the bar where they go on using it.
BEGIN_INTERFACE_MAP(CSTKControl, CCmdTarget)
    INTERFACE_PART(CSTKControl, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

namespace {

// Gate for the methods that answer only for the control itself; their callers turn a false result
// into E_INVALIDARG.
bool isSelf(VARIANT child) { return CSTKAccessible::GetChildIndex(&child) == CHILDID_SELF; }

}  // namespace

namespace {

// A caption's parts: what it names, and the shortcut it shows after a tab.
struct CaptionParts {
    std::string label;
    std::string shortcut;
};

// Takes the caption by value, so stripping mnemonics leaves the control's own text alone. "&Save
// \tCtrl+S" gives the label "Save" and the shortcut "Ctrl+S".
CaptionParts partsOf(CString caption) {
    CSTKDrawHelpers::StripMnemonics(caption);
    const std::string text = caption.GetString();
    const std::size_t tab = text.find('\t');
    // Without a tab, find gives npos and substr(0, npos) keeps the whole text as label; the
    // shortcut then needs its own test, because npos + 1 wraps to 0 and would copy the label.
    CaptionParts parts{text.substr(0, tab), tab == std::string::npos ? std::string() : text.substr(tab + 1)};
    while (!parts.label.empty() && parts.label.back() == ' ')
        parts.label.pop_back();
    return parts;
}

}  // namespace

CString CSTKControl::GetAccessibleCaption() const { return CString(partsOf(GetCaption()).label.c_str()); }

CString CSTKControl::GetAccessibleShortcut() const {
    const CString shortcut = GetShortcutText();
    // The caption is parsed only when GetShortcutText has nothing, so an explicit shortcut wins
    // over one typed after a tab.
    return shortcut.IsEmpty() ? CString(partsOf(GetCaption()).shortcut.c_str()) : shortcut;
}

void CSTKControl::NotifyStateChanged() {
    // The bar's window answers for its controls as children 1 to n.
    const HWND hwnd = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    // Child 0 means the bar itself, hence the shift by one: index 0 is announced as child 1. An
    // index of -1 would become 0 and report the change on the bar, so negative ones are skipped.
    if (hwnd && m_nIndex >= 0)
        AccessibleNotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, m_nIndex + 1);
}

void CSTKControl::UpdateIfClosed() {
    CSTKCommandBar* bar = m_pParent;
    if (!bar || !bar->IsPopupBar() || m_nIndex < 0)
        return;
    const HWND hwnd = bar->GetSafeHwnd();
    // A popup bar that has no window yet counts as closed too and goes on to the update.
    if (hwnd && IsWindowVisible(hwnd))
        return;
    // The update may run handlers that change the bar: both stay held.
    bar->InternalAddRef();
    InternalAddRef();
    bar->UpdateControlCommandUI(m_nIndex);
    // Released in reverse order, the bar last, so the bar outlasts the control's release.
    InternalRelease();
    bar->InternalRelease();
}

HRESULT CSTKControl::get_accParent(IUnknown** parent) {
    if (!parent)
        return E_POINTER;
    *parent = AccessibleFaceOf(m_pParent);
    return *parent ? S_OK : E_FAIL;
}

HRESULT CSTKControl::get_accChildCount(long* count) {
    if (!count)
        return E_POINTER;
    *count = GetCommandBar() ? 1 : 0;
    return S_OK;
}

HRESULT CSTKControl::get_accChild(VARIANT child, IUnknown** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    CSTKCommandBar* popup = GetCommandBar();
    // Only child 1 with a popup present passes; the output is already null for every refusal.
    if (!popup || GetChildIndex(&child) != 1)
        return E_INVALIDARG;
    *object = AccessibleFaceOf(popup);
    return S_OK;
}

HRESULT CSTKControl::get_accName(VARIANT child, BSTR* name) {
    if (!isSelf(child))
        return E_INVALIDARG;
    CString text = GetAccessibleCaption();
    if (text.IsEmpty())
        text = GetTooltip();
    return AnswerText(text.GetString(), name);
}

HRESULT CSTKControl::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (!isSelf(child))
        return E_INVALIDARG;
    return AnswerText(GetAccessibleShortcut().GetString(), shortcut);
}

HRESULT CSTKControl::get_accDescription(VARIANT child, BSTR* description) {
    if (!isSelf(child))
        return E_INVALIDARG;
    return AnswerText(GetDescription().GetString(), description);
}

HRESULT CSTKControl::get_accRole(VARIANT child, VARIANT* role) {
    if (!isSelf(child))
        return E_INVALIDARG;
    const int barType = m_pParent ? m_pParent->GetType() : -1;
    // On these two bar types a control is a button, with or without a menu; on any other, or
    // without a bar, it is reported as a menu item.
    if (barType == stkBarTypeNormal || barType == stkBarTypeRibbon)
        return AnswerLong(GetCommandBar() ? ROLE_SYSTEM_BUTTONMENU : ROLE_SYSTEM_PUSHBUTTON, role);
    return AnswerLong(ROLE_SYSTEM_MENUITEM, role);
}

HRESULT CSTKControl::get_accState(VARIANT child, VARIANT* state) {
    if (!isSelf(child))
        return E_INVALIDARG;
    // Must come before the bits are gathered, since the handler may change the enabled and checked
    // values read below.
    UpdateIfClosed();
    long bits = STATE_SYSTEM_FOCUSABLE;
    if (m_bSelected)
        bits |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED;
    // A control whose own flags show it is still invisible while its bar is hidden.
    if ((m_pParent && !m_pParent->IsVisible()) || !IsVisible())
        bits |= STATE_SYSTEM_INVISIBLE;
    if (!GetEnabled())
        bits |= STATE_SYSTEM_UNAVAILABLE;
    if (GetChecked())
        bits |= STATE_SYSTEM_CHECKED;
    if (m_bPressed)
        bits |= STATE_SYSTEM_PRESSED;
    if (GetCommandBar())
        bits |= STATE_SYSTEM_HASPOPUP;
    return AnswerLong(bits, state);
}

HRESULT CSTKControl::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (!isSelf(child))
        return E_INVALIDARG;
    return AnswerText("Click", action);
}

HRESULT CSTKControl::accSelect(long, VARIANT child) {
    if (!isSelf(child))
        return E_INVALIDARG;
    if (!m_pParent)
        return E_FAIL;
    // Starting the tracking sends messages that may release the bar or
    // this control: both are held until the selection is made.
    CSTKCommandBar* bar = m_pParent;
    bar->InternalAddRef();
    InternalAddRef();
    bar->SetTrackingMode(1, FALSE, TRUE);
    // The messages may have moved the control to another bar or none, where its index would select
    // the wrong item in this one; the index is also read only now.
    if (m_pParent == bar)
        bar->SetSelected(m_nIndex, 1);
    InternalRelease();
    bar->InternalRelease();
    return S_OK;
}

HRESULT CSTKControl::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    // Checked after the outputs are zeroed, so a refused child still leaves an empty rectangle.
    if (!isSelf(child))
        return E_INVALIDARG;
    const HWND hwnd = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    if (!hwnd || !IsVisible())
        return S_FALSE;
    // Only the corner is converted; the size is taken from the client rectangle. With the bar's
    // client origin at screen (100, 200), a rectangle of 10, 5, 33, 27 answers 110, 205, 23, 22.
    POINT corner{m_rcControl.left, m_rcControl.top};
    ClientToScreen(hwnd, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = m_rcControl.right - m_rcControl.left;
    *height = m_rcControl.bottom - m_rcControl.top;
    return S_OK;
}

HRESULT CSTKControl::accHitTest(long x, long y, VARIANT* child) {
    if (!child)
        return E_POINTER;
    child->vt = VT_EMPTY;
    const HWND hwnd = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    if (!hwnd || !IsVisible())
        return S_FALSE;
    POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
    ScreenToClient(hwnd, &point);
    // Right and bottom edges are outside: from left 10 to right 33, x hits at 10 to 32. Neighbours
    // sharing an edge thus never both claim a point.
    if (point.x < m_rcControl.left || point.x >= m_rcControl.right || point.y < m_rcControl.top ||
        point.y >= m_rcControl.bottom)
        return S_FALSE;
    return AnswerLong(CHILDID_SELF, child);
}

HRESULT CSTKControl::accDoDefaultAction(VARIANT child) {
    if (!isSelf(child))
        return E_INVALIDARG;
    // The command may remove the control from its bar.
    InternalAddRef();
    // OnClick is virtual, so a derived control runs its own kind of click here. The reference
    // keeps the object alive until that call has returned.
    OnClick(TRUE);
    InternalRelease();
    return S_OK;
}

}  // namespace VNT
