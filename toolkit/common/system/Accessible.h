// The accessibility mix-in of controls, bars, panes and grid items. Owners
// override the operations they answer (the others keep their defaults) and
// hand out the mix-in's COM face, which counts on the owner. This system
// has no accessibility library: notifications go to USER32's
// NotifyWinEvent when it is there, and oleacc is looked for only when a
// caller asks for one of its calls (it is absent, so those answer E_FAIL).
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/system/ModuleHandle.h"

namespace win {
class CCmdTarget;
}

namespace VNT {

// The identifier of the accessibility interface.
constexpr win::IID IID_IAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Object ids of accessibility requests and events; child id 0 names the
// object itself.
constexpr long OBJID_WINDOW = 0;
constexpr long OBJID_MENU = -3;
constexpr long OBJID_CLIENT = -4;
constexpr long CHILDID_SELF = 0;

// Events.
constexpr win::DWORD EVENT_SYSTEM_MENUPOPUPSTART = 0x0006;
constexpr win::DWORD EVENT_SYSTEM_MENUPOPUPEND = 0x0007;
constexpr win::DWORD EVENT_OBJECT_FOCUS = 0x8005;

// Roles.
constexpr long ROLE_SYSTEM_MENUBAR = 2;
constexpr long ROLE_SYSTEM_MENUPOPUP = 11;
constexpr long ROLE_SYSTEM_MENUITEM = 12;
constexpr long ROLE_SYSTEM_TOOLBAR = 22;
constexpr long ROLE_SYSTEM_PUSHBUTTON = 43;
constexpr long ROLE_SYSTEM_BUTTONMENU = 57;

// State bits.
constexpr long STATE_SYSTEM_UNAVAILABLE = 0x1;
constexpr long STATE_SYSTEM_SELECTED = 0x2;
constexpr long STATE_SYSTEM_FOCUSED = 0x4;
constexpr long STATE_SYSTEM_PRESSED = 0x8;
constexpr long STATE_SYSTEM_CHECKED = 0x10;
constexpr long STATE_SYSTEM_HOTTRACKED = 0x80;
constexpr long STATE_SYSTEM_INVISIBLE = 0x8000;
constexpr long STATE_SYSTEM_FOCUSABLE = 0x100000;
constexpr long STATE_SYSTEM_SELECTABLE = 0x200000;
constexpr long STATE_SYSTEM_HASPOPUP = 0x40000000;

// The accessibility interface that clients hold. This system has no
// automation dispatch, so the interface starts right after IUnknown.
struct IAccessible : win::IUnknown {
    virtual win::HRESULT get_accParent(win::IUnknown** parent) = 0;
    virtual win::HRESULT get_accChildCount(long* count) = 0;
    virtual win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) = 0;
    virtual win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) = 0;
    virtual win::HRESULT get_accValue(win::VARIANT child, win::BSTR* value) = 0;
    virtual win::HRESULT get_accDescription(win::VARIANT child, win::BSTR* description) = 0;
    virtual win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) = 0;
    virtual win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) = 0;
    virtual win::HRESULT get_accHelp(win::VARIANT child, win::BSTR* help) = 0;
    virtual win::HRESULT get_accHelpTopic(win::BSTR* helpFile, win::VARIANT child, long* topic) = 0;
    virtual win::HRESULT get_accKeyboardShortcut(win::VARIANT child, win::BSTR* shortcut) = 0;
    virtual win::HRESULT get_accFocus(win::VARIANT* child) = 0;
    virtual win::HRESULT get_accSelection(win::VARIANT* children) = 0;
    virtual win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) = 0;
    virtual win::HRESULT accSelect(long flags, win::VARIANT child) = 0;
    virtual win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) = 0;
    virtual win::HRESULT accNavigate(long direction, win::VARIANT start, win::VARIANT* end) = 0;
    virtual win::HRESULT accHitTest(long x, long y, win::VARIANT* child) = 0;
    virtual win::HRESULT accDoDefaultAction(win::VARIANT child) = 0;
    virtual win::HRESULT put_accName(win::VARIANT child, win::BSTR name) = 0;
    virtual win::HRESULT put_accValue(win::VARIANT child, win::BSTR value) = 0;

protected:
    ~IAccessible() = default;
};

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
