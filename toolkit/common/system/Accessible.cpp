#include "toolkit/common/system/Accessible.h"

namespace VNT {

using namespace win;

CSTKAccessible::CSTKAccessible() : m_hUser32("user32.dll")
{
    m_hUser32.GetProcAddress(&m_pNotifyWinEvent, "NotifyWinEvent");
}

CSTKAccessible::~CSTKAccessible() = default;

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
CCmdTarget* CSTKAccessible::GetAccessibleOwner() { return nullptr; }

void CSTKAccessible::AccessibleNotifyWinEvent(DWORD event, HWND hwnd, long objectId, long childId)
{
    if (m_pNotifyWinEvent)
        m_pNotifyWinEvent(event, hwnd, static_cast<LONG>(objectId), static_cast<LONG>(childId));
}

bool CSTKAccessible::loadOleacc()
{
    if (!m_hOleAcc.GetHandle())
        m_hOleAcc.InitByLoading("oleacc.dll");
    return m_hOleAcc.GetHandle() != nullptr;
}

HRESULT CSTKAccessible::AccessibleObjectFromWindow(HWND hwnd, DWORD objectId, const IID& iid, void** object)
{
    if (!m_pAccessibleObjectFromWindow && loadOleacc())
        m_hOleAcc.GetProcAddress(&m_pAccessibleObjectFromWindow, "AccessibleObjectFromWindow");
    return m_pAccessibleObjectFromWindow ? m_pAccessibleObjectFromWindow(hwnd, objectId, iid, object) : E_FAIL;
}

LRESULT CSTKAccessible::LresultFromObject(const IID& iid, WPARAM wParam, IUnknown* object)
{
    if (!m_pLresultFromObject && loadOleacc())
        m_hOleAcc.GetProcAddress(&m_pLresultFromObject, "LresultFromObject");
    return m_pLresultFromObject ? m_pLresultFromObject(iid, wParam, object) : E_FAIL;
}

long CSTKAccessible::GetChildIndex(const VARIANT* child)
{
    // A chain of by-reference variants is followed; a cycle of them would
    // never end, so the walk stops after a fixed number of steps.
    for (int step = 0; child && step < 64; ++step) {
        switch (child->vt) {
        case VT_EMPTY: return 0;
        case VT_I2: return child->iVal;
        case VT_I4: return child->lVal;
        case VT_I2 | VT_BYREF: return child->piVal ? *child->piVal : -1;
        case VT_I4 | VT_BYREF: return child->plVal ? *child->plVal : -1;
        case VT_VARIANT | VT_BYREF: child = child->pvarVal; continue;
        default: return -1;
        }
    }
    return -1;
}

}  // namespace VNT
