/*
 * Gives controls a default accessibility object whose operations decline until an owner overrides
 * them. A COM client talks to the nested face, which passes each operation to the outer object's
 * virtual method and each reference-counting or interface call to the command target from
 * GetAccessibleOwner. An override can build its results with the Answer helpers, and GetChildIndex
 * turns the child VARIANT into a plain number first. Event notification uses an entry point
 * fetched at construction, while the two oleacc calls are fetched when first needed and then kept
 * in the object.
 */
#include "toolkit/common/system/Accessible.h"

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/window/Windows.h"

namespace VNT {

using namespace win;

// The USER32 handle stays a member because the fetched pointer is usable only while the library
// remains loaded. If the entry point is missing the pointer stays null, and notifications then do
// nothing.
CSTKAccessible::CSTKAccessible() : m_hUser32("user32.dll") {
    m_hUser32.GetProcAddress(&m_pNotifyWinEvent, "NotifyWinEvent");
}

CSTKAccessible::~CSTKAccessible() = default;

// These defaults return without writing to their output arguments, so a caller must check the
// result before reading any of them.
HRESULT CSTKAccessible::get_accParent(IUnknown**) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accChildCount(long*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accChild(VARIANT, IUnknown**) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accName(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accValue(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accDescription(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accRole(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accState(VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accHelp(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accHelpTopic(BSTR*, VARIANT, long*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::get_accKeyboardShortcut(VARIANT, BSTR*) { return E_NOTIMPL; }
// Focus and selection answer S_FALSE, a success code, instead of E_NOTIMPL: the question is
// understood but there is nothing to report. The VARIANT is left as the caller passed it, so
// testing only for failure is not enough.
HRESULT CSTKAccessible::get_accFocus(VARIANT*) { return S_FALSE; }
HRESULT CSTKAccessible::get_accSelection(VARIANT*) { return S_FALSE; }
HRESULT CSTKAccessible::get_accDefaultAction(VARIANT, BSTR*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::accSelect(long, VARIANT) { return E_NOTIMPL; }
HRESULT CSTKAccessible::accLocation(long*, long*, long*, long*, VARIANT) { return E_NOTIMPL; }
HRESULT CSTKAccessible::accNavigate(long, VARIANT, VARIANT*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::accHitTest(long, long, VARIANT*) { return E_NOTIMPL; }
HRESULT CSTKAccessible::accDoDefaultAction(VARIANT) { return E_NOTIMPL; }
HRESULT CSTKAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT CSTKAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }
// An owner that hands out the face must override this. With null, the face supports no interface
// and its reference count keeps nothing alive.
CCmdTarget* CSTKAccessible::GetAccessibleOwner() { return nullptr; }

void CSTKAccessible::AccessibleNotifyWinEvent(DWORD event, HWND hwnd, long objectId, long childId) {
    if (m_pNotifyWinEvent)
        m_pNotifyWinEvent(event, hwnd, static_cast<LONG>(objectId), static_cast<LONG>(childId));
}

bool CSTKAccessible::loadOleacc() {
    // A failed load leaves the handle null, so the next request tries again; a successful one is
    // kept until this object is destroyed.
    if (!m_hOleAcc.GetHandle())
        m_hOleAcc.InitByLoading("oleacc.dll");
    return m_hOleAcc.GetHandle() != nullptr;
}

HRESULT CSTKAccessible::AccessibleObjectFromWindow(HWND hwnd, DWORD objectId, const IID& iid, void** object) {
    // The library is touched only while the pointer is still null. Failure is not remembered, so a
    // call made after oleacc becomes available can succeed on the same object.
    if (!m_pAccessibleObjectFromWindow && loadOleacc())
        m_hOleAcc.GetProcAddress(&m_pAccessibleObjectFromWindow, "AccessibleObjectFromWindow");
    return m_pAccessibleObjectFromWindow ? m_pAccessibleObjectFromWindow(hwnd, objectId, iid, object) : E_FAIL;
}

LRESULT CSTKAccessible::LresultFromObject(const IID& iid, WPARAM wParam, IUnknown* object) {
    if (!m_pLresultFromObject && loadOleacc())
        m_hOleAcc.GetProcAddress(&m_pLresultFromObject, "LresultFromObject");
    return m_pLresultFromObject ? m_pLresultFromObject(iid, wParam, object) : E_FAIL;
}

IUnknown* CSTKAccessible::AccessibleFaceOf(CSTKAccessible* object) {
    if (!object)
        return nullptr;
    // The reference is taken before the pointer leaves, so the caller owes one Release. The count
    // belongs to the owner, which must therefore outlive the face it embeds.
    object->m_xAccessible.AddRef();
    return &object->m_xAccessible;
}

HRESULT CSTKAccessible::AnswerText(const char* text, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = SysAllocStringUtf8(text ? text : "");
    // Null text has already become an empty string, so a null BSTR here can only mean that the
    // allocation failed. On success the caller owns the string and frees it.
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSTKAccessible::AnswerLong(long value, VARIANT* out) {
    if (!out)
        return E_POINTER;
    // The type and value are overwritten without clearing the VARIANT, so it must not arrive
    // holding a string or object that needs freeing.
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(value);
    return S_OK;
}

HRESULT CSTKAccessible::AnswerLocation(HWND hwnd, const RECT* clientRect, long* left, long* top, long* width,
                                       long* height) {
    if (!hwnd)
        return S_FALSE;
    RECT r{};
    if (clientRect) {
        r = *clientRect;
        // A null destination window means screen coordinates, and the rectangle is mapped as two
        // points, its top left and bottom right corners. With the client origin at screen (100,
        // 200), the item (10, 5, 60, 25) becomes (110, 205, 160, 225), reported as left 110, top
        // 205, width 50 and height 20. Mapping a copy keeps the caller's rectangle unchanged.
        win::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else if (!win::GetWindowRect(hwnd, &r)) {
        return S_FALSE;
    }
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

bool CSTKAccessible::ScreenPointInWindow(HWND hwnd, long x, long y, POINT* client) {
    RECT window{};
    // The right and bottom edges are outside: a window spanning x from 100 to 300 accepts 299 but
    // not 300. On a miss the client point is not written.
    if (!hwnd || !win::GetWindowRect(hwnd, &window) || x < window.left || x >= window.right || y < window.top ||
        y >= window.bottom)
        return false;
    *client = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    // The test above used the whole window, frame included, so a point on the caption or left
    // border passes and can give negative client coordinates.
    win::ScreenToClient(hwnd, client);
    return true;
}

// The face has no count of its own: without an owner it answers 1 and
// never frees anything.
HRESULT CSTKAccessible::XAccessible::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The output is cleared before the owner is asked, so a refusal for want of an owner still
    // leaves the caller a null pointer.
    CCmdTarget* owner = m_pOuter->GetAccessibleOwner();
    return owner ? owner->ExternalQueryInterface(&iid, object) : E_NOINTERFACE;
}

ULONG CSTKAccessible::XAccessible::AddRef() {
    // The owner is looked up on every call, so GetAccessibleOwner must give the same object
    // throughout; otherwise AddRef and Release would count on different targets.
    CCmdTarget* owner = m_pOuter->GetAccessibleOwner();
    return owner ? owner->ExternalAddRef() : 1;
}

ULONG CSTKAccessible::XAccessible::Release() {
    CCmdTarget* owner = m_pOuter->GetAccessibleOwner();
    return owner ? owner->ExternalRelease() : 1;
}

// The forwarders below go through virtual methods, so an owner's override is reached without the
// face knowing its type. Results and output arguments pass through unchanged.
HRESULT CSTKAccessible::XAccessible::get_accParent(IUnknown** parent) { return m_pOuter->get_accParent(parent); }
HRESULT CSTKAccessible::XAccessible::get_accChildCount(long* count) { return m_pOuter->get_accChildCount(count); }
HRESULT CSTKAccessible::XAccessible::get_accChild(VARIANT child, IUnknown** object) {
    return m_pOuter->get_accChild(child, object);
}
HRESULT CSTKAccessible::XAccessible::get_accName(VARIANT child, BSTR* name) {
    return m_pOuter->get_accName(child, name);
}
HRESULT CSTKAccessible::XAccessible::get_accValue(VARIANT child, BSTR* value) {
    return m_pOuter->get_accValue(child, value);
}
HRESULT CSTKAccessible::XAccessible::get_accDescription(VARIANT child, BSTR* description) {
    return m_pOuter->get_accDescription(child, description);
}
HRESULT CSTKAccessible::XAccessible::get_accRole(VARIANT child, VARIANT* role) {
    return m_pOuter->get_accRole(child, role);
}
HRESULT CSTKAccessible::XAccessible::get_accState(VARIANT child, VARIANT* state) {
    return m_pOuter->get_accState(child, state);
}
HRESULT CSTKAccessible::XAccessible::get_accHelp(VARIANT child, BSTR* help) {
    return m_pOuter->get_accHelp(child, help);
}
HRESULT CSTKAccessible::XAccessible::get_accHelpTopic(BSTR* helpFile, VARIANT child, long* topic) {
    return m_pOuter->get_accHelpTopic(helpFile, child, topic);
}
HRESULT CSTKAccessible::XAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    return m_pOuter->get_accKeyboardShortcut(child, shortcut);
}
HRESULT CSTKAccessible::XAccessible::get_accFocus(VARIANT* child) { return m_pOuter->get_accFocus(child); }
HRESULT CSTKAccessible::XAccessible::get_accSelection(VARIANT* children) {
    return m_pOuter->get_accSelection(children);
}
HRESULT CSTKAccessible::XAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    return m_pOuter->get_accDefaultAction(child, action);
}
HRESULT CSTKAccessible::XAccessible::accSelect(long flags, VARIANT child) { return m_pOuter->accSelect(flags, child); }
HRESULT CSTKAccessible::XAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    return m_pOuter->accLocation(left, top, width, height, child);
}
HRESULT CSTKAccessible::XAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    return m_pOuter->accNavigate(direction, start, end);
}
HRESULT CSTKAccessible::XAccessible::accHitTest(long x, long y, VARIANT* child) {
    return m_pOuter->accHitTest(x, y, child);
}
HRESULT CSTKAccessible::XAccessible::accDoDefaultAction(VARIANT child) { return m_pOuter->accDoDefaultAction(child); }
HRESULT CSTKAccessible::XAccessible::put_accName(VARIANT child, BSTR name) {
    return m_pOuter->put_accName(child, name);
}
HRESULT CSTKAccessible::XAccessible::put_accValue(VARIANT child, BSTR value) {
    return m_pOuter->put_accValue(child, value);
}

// A null pointer skips the loop and gives -1. A by-reference VARIANT pointing to a VT_I4 of 7
// takes two steps: the first follows the reference, the second returns 7.
long CSTKAccessible::GetChildIndex(const VARIANT* child) {
    // A chain of by-reference variants is followed; a cycle of them would
    // never end, so the walk stops after a fixed number of steps.
    for (int step = 0; child && step < 64; ++step) {
        switch (child->vt) {
        case VT_EMPTY: return 0;
        case VT_I2: return child->iVal;
        case VT_I4: return child->lVal;
        case VT_I2 | VT_BYREF: return child->piVal ? *child->piVal : -1;
        case VT_I4 | VT_BYREF: return child->plVal ? *child->plVal : -1;
        // The continue belongs to the for loop, so it uses up a step and checks the new pointer
        // for null before reading it.
        case VT_VARIANT | VT_BYREF: child = child->pvarVal; continue;
        default: return -1;
        }
    }
    return -1;
}

}  // namespace VNT
