// The accessibility mix-in of controls, bars, panes and grid items. This
// system has no accessibility library: the operations answer their
// defaults, notifications go to USER32's NotifyWinEvent when it is there,
// and oleacc is looked for only when a caller asks for one of its calls
// (it is absent, so those answer E_FAIL).
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/system/ModuleHandle.h"

namespace win {
class CCmdTarget;
}

namespace VNT {

class CSTKAccessible {
public:
    CSTKAccessible();
    virtual ~CSTKAccessible();
    CSTKAccessible(const CSTKAccessible&) = delete;
    CSTKAccessible& operator=(const CSTKAccessible&) = delete;

    // The accessibility operations, each for a child given as a VARIANT
    // (see GetChildIndex). Objects are handed out as IUnknown pointers.
    virtual win::HRESULT get_accParent(win::IUnknown** parent);
    virtual win::HRESULT get_accChildCount(long* count);
    virtual win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object);
    virtual win::HRESULT get_accName(win::VARIANT child, win::BSTR* name);
    virtual win::HRESULT get_accValue(win::VARIANT child, win::BSTR* value);
    virtual win::HRESULT get_accDescription(win::VARIANT child, win::BSTR* description);
    virtual win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role);
    virtual win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state);
    virtual win::HRESULT get_accHelp(win::VARIANT child, win::BSTR* help);
    virtual win::HRESULT get_accHelpTopic(win::BSTR* helpFile, win::VARIANT child, long* topic);
    virtual win::HRESULT get_accKeyboardShortcut(win::VARIANT child, win::BSTR* shortcut);
    virtual win::HRESULT get_accFocus(win::VARIANT* child);
    virtual win::HRESULT get_accSelection(win::VARIANT* children);
    virtual win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action);
    virtual win::HRESULT accSelect(long flags, win::VARIANT child);
    virtual win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child);
    virtual win::HRESULT accNavigate(long direction, win::VARIANT start, win::VARIANT* end);
    virtual win::HRESULT accHitTest(long x, long y, win::VARIANT* child);
    virtual win::HRESULT accDoDefaultAction(win::VARIANT child);
    virtual win::HRESULT put_accName(win::VARIANT child, win::BSTR name);
    virtual win::HRESULT put_accValue(win::VARIANT child, win::BSTR value);
    // The command target that carries the object's reference count; null
    // here, owners answer themselves.
    virtual win::CCmdTarget* GetAccessibleOwner();

    void AccessibleNotifyWinEvent(win::DWORD event, win::HWND hwnd, long objectId, long childId);
    // oleacc's calls, loaded on first use; E_FAIL when unavailable.
    win::HRESULT AccessibleObjectFromWindow(win::HWND hwnd, win::DWORD objectId, const win::IID& iid, void** object);
    win::LRESULT LresultFromObject(const win::IID& iid, win::WPARAM wParam, win::IUnknown* object);

    // The child id a VARIANT names: VT_EMPTY 0; VT_I2 and VT_I4 their value;
    // their by-reference forms the referenced value (-1 for a null
    // reference); VT_VARIANT by reference is followed; anything else -1.
    static long GetChildIndex(const win::VARIANT* child);

private:
    bool loadOleacc();

    void (*m_pNotifyWinEvent)(win::DWORD, win::HWND, win::LONG, win::LONG) = nullptr;
    win::LRESULT (*m_pLresultFromObject)(const win::IID&, win::WPARAM, win::IUnknown*) = nullptr;
    win::HRESULT (*m_pAccessibleObjectFromWindow)(win::HWND, win::DWORD, const win::IID&, void**) = nullptr;
    CSTKModuleHandle m_hUser32;
    CSTKModuleHandle m_hOleAcc;
};

}  // namespace VNT
