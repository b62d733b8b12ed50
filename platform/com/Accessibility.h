// The accessibility interface that windows hand out for WM_GETOBJECT, and
// the numbers it speaks in: object ids, events, roles and state bits. The
// toolkit's objects implement it; the accessibility bridge (platform/access)
// asks it on behalf of assistive programs.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"

namespace win {

// The published id of the standard IAccessible interface. Objects and callers recognise the
// interface by these exact values, so they cannot be changed on one side only.
constexpr IID IID_IAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Object ids of accessibility requests and events; child id 0 names the
// object itself.
constexpr long OBJID_WINDOW = 0;
// The negative ids need care where they pass through an unsigned DWORD: -3 becomes 0xFFFFFFFD, and
// where long has 64 bits that widens to 4294967293, not -3, unless it is first turned back into a
// signed 32-bit number.
constexpr long OBJID_MENU = -3;
constexpr long OBJID_CLIENT = -4;
// Has the same value as OBJID_WINDOW but belongs to another parameter: the object id chooses the
// object, the child id a part of it.
constexpr long CHILDID_SELF = 0;

// Events.
constexpr DWORD EVENT_SYSTEM_MENUPOPUPSTART = 0x0006;
constexpr DWORD EVENT_SYSTEM_MENUPOPUPEND = 0x0007;
// The object events are not listed in numeric order, so compare them by name and not by their
// place here.
constexpr DWORD EVENT_OBJECT_STATECHANGE = 0x800A;
constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr DWORD EVENT_OBJECT_SELECTION = 0x8006;
constexpr DWORD EVENT_OBJECT_NAMECHANGE = 0x800C;

// Roles.
constexpr long ROLE_SYSTEM_MENUBAR = 2;
// Roles are plain numbers, not bits: an object has one, and it is compared for equality. Masking
// would mix them up, since 3 shares bits with 2.
constexpr long ROLE_SYSTEM_SCROLLBAR = 3;
constexpr long ROLE_SYSTEM_WINDOW = 9;
constexpr long ROLE_SYSTEM_CLIENT = 10;
constexpr long ROLE_SYSTEM_MENUPOPUP = 11;
constexpr long ROLE_SYSTEM_MENUITEM = 12;
constexpr long ROLE_SYSTEM_TOOLTIP = 13;
constexpr long ROLE_SYSTEM_DOCUMENT = 15;
constexpr long ROLE_SYSTEM_PANE = 16;
constexpr long ROLE_SYSTEM_DIALOG = 18;
constexpr long ROLE_SYSTEM_GROUPING = 20;
constexpr long ROLE_SYSTEM_SEPARATOR = 21;
constexpr long ROLE_SYSTEM_TOOLBAR = 22;
constexpr long ROLE_SYSTEM_STATUSBAR = 23;
constexpr long ROLE_SYSTEM_TABLE = 24;
constexpr long ROLE_SYSTEM_ROW = 28;
constexpr long ROLE_SYSTEM_CELL = 29;
constexpr long ROLE_SYSTEM_LIST = 33;
constexpr long ROLE_SYSTEM_LISTITEM = 34;
constexpr long ROLE_SYSTEM_OUTLINE = 35;
constexpr long ROLE_SYSTEM_OUTLINEITEM = 36;
constexpr long ROLE_SYSTEM_PAGETAB = 37;
constexpr long ROLE_SYSTEM_STATICTEXT = 41;
constexpr long ROLE_SYSTEM_TEXT = 42;
constexpr long ROLE_SYSTEM_PUSHBUTTON = 43;
constexpr long ROLE_SYSTEM_CHECKBUTTON = 44;
constexpr long ROLE_SYSTEM_RADIOBUTTON = 45;
constexpr long ROLE_SYSTEM_COMBOBOX = 46;
constexpr long ROLE_SYSTEM_PROGRESSBAR = 48;
constexpr long ROLE_SYSTEM_SLIDER = 51;
constexpr long ROLE_SYSTEM_SPINBUTTON = 52;
constexpr long ROLE_SYSTEM_BUTTONDROPDOWN = 56;
constexpr long ROLE_SYSTEM_BUTTONMENU = 57;
constexpr long ROLE_SYSTEM_PAGETABLIST = 60;
constexpr long ROLE_SYSTEM_SPLITBUTTON = 62;

// State bits.
constexpr long STATE_SYSTEM_UNAVAILABLE = 0x1;
// Each state is a single bit, so they are joined with | and tested with &: selected, focused and
// focusable together are 0x2 | 0x4 | 0x100000 = 0x100006.
constexpr long STATE_SYSTEM_SELECTED = 0x2;
constexpr long STATE_SYSTEM_FOCUSED = 0x4;
constexpr long STATE_SYSTEM_PRESSED = 0x8;
constexpr long STATE_SYSTEM_CHECKED = 0x10;
constexpr long STATE_SYSTEM_MIXED = 0x20;
constexpr long STATE_SYSTEM_READONLY = 0x40;
constexpr long STATE_SYSTEM_HOTTRACKED = 0x80;
constexpr long STATE_SYSTEM_DEFAULT = 0x100;
constexpr long STATE_SYSTEM_EXPANDED = 0x200;
constexpr long STATE_SYSTEM_COLLAPSED = 0x400;
constexpr long STATE_SYSTEM_BUSY = 0x800;
constexpr long STATE_SYSTEM_INVISIBLE = 0x8000;
constexpr long STATE_SYSTEM_OFFSCREEN = 0x10000;
constexpr long STATE_SYSTEM_FOCUSABLE = 0x100000;
constexpr long STATE_SYSTEM_SELECTABLE = 0x200000;
constexpr long STATE_SYSTEM_MULTISELECTABLE = 0x1000000;
constexpr long STATE_SYSTEM_PROTECTED = 0x20000000;
// The highest bit that leaves a signed 32-bit value positive; the next one would be the sign.
constexpr long STATE_SYSTEM_HASPOPUP = 0x40000000;

// The accessibility interface that clients hold. This system has no
// automation dispatch, so the interface starts right after IUnknown.
struct IAccessible : IUnknown {
    // The order of these methods is the layout of the virtual table, so implementations and
    // callers must be compiled against the same order. The parent comes out as a bare IUnknown,
    // which a caller queries for IID_IAccessible before using the methods below.
    virtual HRESULT get_accParent(IUnknown** parent) = 0;
    virtual HRESULT get_accChildCount(long* count) = 0;
    virtual HRESULT get_accChild(VARIANT child, IUnknown** object) = 0;
    // By COM's rule a string handed out through a BSTR pointer belongs to the caller, who frees
    // it.
    virtual HRESULT get_accName(VARIANT child, BSTR* name) = 0;
    virtual HRESULT get_accValue(VARIANT child, BSTR* value) = 0;
    virtual HRESULT get_accDescription(VARIANT child, BSTR* description) = 0;
    virtual HRESULT get_accRole(VARIANT child, VARIANT* role) = 0;
    virtual HRESULT get_accState(VARIANT child, VARIANT* state) = 0;
    virtual HRESULT get_accHelp(VARIANT child, BSTR* help) = 0;
    virtual HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT child, long* topic) = 0;
    virtual HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) = 0;
    virtual HRESULT get_accFocus(VARIANT* child) = 0;
    virtual HRESULT get_accSelection(VARIANT* children) = 0;
    virtual HRESULT get_accDefaultAction(VARIANT child, BSTR* action) = 0;
    virtual HRESULT accSelect(long flags, VARIANT child) = 0;
    // Gives an origin and a size, not two corners as a RECT holds: left 110 and width 60 mean a
    // right edge of 170.
    virtual HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT child) = 0;
    virtual HRESULT accNavigate(long direction, VARIANT start, VARIANT* end) = 0;
    virtual HRESULT accHitTest(long x, long y, VARIANT* child) = 0;
    virtual HRESULT accDoDefaultAction(VARIANT child) = 0;
    virtual HRESULT put_accName(VARIANT child, BSTR name) = 0;
    virtual HRESULT put_accValue(VARIANT child, BSTR value) = 0;

protected:
    // Protected and not virtual, so an object cannot be deleted through this interface; a holder
    // gives it up with Release.
    ~IAccessible() = default;
};

}  // namespace win
