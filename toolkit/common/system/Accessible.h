// The accessibility mix-in of controls, bars, panes and grid items. Owners
// override the operations they answer (the others keep their defaults) and
// hand out the mix-in's COM face, which counts on the owner. Notifications
// go to USER32's NotifyWinEvent when it is there, and oleacc is looked for
// only when a caller asks for one of its calls: it is there once the
// accessibility bridge (platform/access) has found an accessibility bus,
// and absent otherwise, when those calls answer E_FAIL.
#pragma once

#include "platform/com/Accessibility.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/system/ModuleHandle.h"

namespace win {
class CCmdTarget;
}

namespace VNT {

// The interface and its numbers belong to the platform; the toolkit's
// sources name them as their own.
using win::IAccessible;
using win::IID_IAccessible;
using win::OBJID_WINDOW;
using win::OBJID_MENU;
using win::OBJID_CLIENT;
using win::CHILDID_SELF;
using win::EVENT_SYSTEM_MENUPOPUPSTART;
using win::EVENT_SYSTEM_MENUPOPUPEND;
using win::EVENT_OBJECT_FOCUS;
using win::EVENT_OBJECT_STATECHANGE;
using win::ROLE_SYSTEM_MENUBAR;
using win::ROLE_SYSTEM_MENUPOPUP;
using win::ROLE_SYSTEM_MENUITEM;
using win::ROLE_SYSTEM_TOOLBAR;
using win::ROLE_SYSTEM_PUSHBUTTON;
using win::ROLE_SYSTEM_BUTTONMENU;
using win::STATE_SYSTEM_UNAVAILABLE;
using win::STATE_SYSTEM_SELECTED;
using win::STATE_SYSTEM_FOCUSED;
using win::STATE_SYSTEM_PRESSED;
using win::STATE_SYSTEM_CHECKED;
using win::STATE_SYSTEM_HOTTRACKED;
using win::STATE_SYSTEM_INVISIBLE;
using win::STATE_SYSTEM_FOCUSABLE;
using win::STATE_SYSTEM_SELECTABLE;
using win::STATE_SYSTEM_HASPOPUP;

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

    // The COM face of the object: its reference counting and interface
    // look-up are those of the owner (GetAccessibleOwner), its operations
    // the virtual operations above. Owners list it in their interface map
    // under IID_IAccessible.
    class XAccessible final : public IAccessible {
    public:
        explicit XAccessible(CSTKAccessible* outer) : m_pOuter(outer) {}
        win::HRESULT QueryInterface(win::REFIID iid, void** object) override;
        win::ULONG AddRef() override;
        win::ULONG Release() override;
        win::HRESULT get_accParent(win::IUnknown** parent) override;
        win::HRESULT get_accChildCount(long* count) override;
        win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
        win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
        win::HRESULT get_accValue(win::VARIANT child, win::BSTR* value) override;
        win::HRESULT get_accDescription(win::VARIANT child, win::BSTR* description) override;
        win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
        win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
        win::HRESULT get_accHelp(win::VARIANT child, win::BSTR* help) override;
        win::HRESULT get_accHelpTopic(win::BSTR* helpFile, win::VARIANT child, long* topic) override;
        win::HRESULT get_accKeyboardShortcut(win::VARIANT child, win::BSTR* shortcut) override;
        win::HRESULT get_accFocus(win::VARIANT* child) override;
        win::HRESULT get_accSelection(win::VARIANT* children) override;
        win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
        win::HRESULT accSelect(long flags, win::VARIANT child) override;
        win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
        win::HRESULT accNavigate(long direction, win::VARIANT start, win::VARIANT* end) override;
        win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
        win::HRESULT accDoDefaultAction(win::VARIANT child) override;
        win::HRESULT put_accName(win::VARIANT child, win::BSTR name) override;
        win::HRESULT put_accValue(win::VARIANT child, win::BSTR value) override;

    private:
        CSTKAccessible* m_pOuter;
    };
    IAccessible* GetAccessibleFace() { return &m_xAccessible; }

    // The face of an owner, counted once more for the caller (null for none).
    static win::IUnknown* AccessibleFaceOf(CSTKAccessible* object);

protected:
    // Answers of the operations: a new BSTR of the UTF-8 text, a VT_I4
    // value (E_POINTER for a null destination).
    static win::HRESULT AnswerText(const char* text, win::BSTR* out);
    static win::HRESULT AnswerLong(long value, win::VARIANT* out);
    // Answers accLocation's screen rectangle: the window's own for the
    // object itself (`clientRect` null), or an item's given in the window's
    // client coordinates. S_FALSE, with the outputs left as they are, when
    // there is no window. The outputs must not be null.
    static win::HRESULT AnswerLocation(win::HWND hwnd, const win::RECT* clientRect, long* left, long* top, long* width,
                                       long* height);
    // accHitTest's first step: whether the screen point lies in the window,
    // and where in its client area (*client).
    static bool ScreenPointInWindow(win::HWND hwnd, long x, long y, win::POINT* client);

    XAccessible m_xAccessible{this};

private:
    bool loadOleacc();

    void (*m_pNotifyWinEvent)(win::DWORD, win::HWND, win::LONG, win::LONG) = nullptr;
    win::LRESULT (*m_pLresultFromObject)(const win::IID&, win::WPARAM, win::IUnknown*) = nullptr;
    win::HRESULT (*m_pAccessibleObjectFromWindow)(win::HWND, win::DWORD, const win::IID&, void**) = nullptr;
    CSTKModuleHandle m_hUser32;
    CSTKModuleHandle m_hOleAcc;
};

}  // namespace VNT
