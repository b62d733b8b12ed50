/*
 * Ties window handles to CWnd objects and routes window messages to their handlers. Per-thread
 * maps hold permanent objects, attached to a window, and temporary ones made on demand by
 * FromHandle. CreateEx sets a hook that subclasses the new window, after which its messages pass
 * from AfxWndProc through AfxCallWndProc, WindowProc and OnWndMsg to a message map entry, or else
 * to the original procedure. AfxCallWndProc records the current message in the thread state, and
 * Default and ReflectLastMsg depend on that record. Handlers may destroy the window or its object,
 * so code that runs after them looks the handle up again.
 */
#include "platform/mfc/window/CWnd.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/mfc/controls/CScrollBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/TempHandleMap.h"
#include "platform/res/Resources.h"
#include "platform/window/DropFiles.h"
#include "platform/window/Messaging.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>

namespace win {

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

struct HandleMaps {
    std::unordered_map<HWND, CWnd*> permanent;
    // The callback takes the handle away from a temporary object, and a CWnd without a handle
    // leaves the window alone when it is destroyed.
    TempHandleMap<HWND, CWnd> temporary{[](CWnd* wnd) { wnd->m_hWnd = nullptr; }};
};

HandleMaps& maps() {
    thread_local HandleMaps m;
    return m;
}

LRESULT cbtFilter(int code, WPARAM wParam, LPARAM lParam) {
    AFX_THREAD_STATE* state = AfxGetThreadState();
    if (code == HCBT_CREATEWND && state->m_pWndInit) {
        CWnd* wnd = state->m_pWndInit;
        // Cleared before subclassing, so that a window created while this one is still being
        // created is not taken for the same object.
        state->m_pWndInit = nullptr;
        // The hook runs before the window gets WM_NCCREATE and WM_CREATE, so the object already
        // receives those two.
        wnd->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(state->m_hHookOldCbtFilter, code, wParam, lParam);
}

// The control an owner-draw message speaks of, or null for other messages.
bool isColorRequest(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

HWND ownerDrawControl(HWND parent, UINT message, LPARAM lParam) {
    if (!lParam)
        return nullptr;
    switch (message) {
    case WM_DRAWITEM: return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    case WM_MEASUREITEM:
        // MEASUREITEMSTRUCT carries a control id but no window handle, so the control is looked up
        // among the parent's children.
        return ::win::GetDlgItem(parent, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
    case WM_DELETEITEM: return reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
    case WM_COMPAREITEM: return reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    default: return nullptr;
    }
}

}  // namespace

AFX_THREAD_STATE* AfxGetThreadState() {
    thread_local AFX_THREAD_STATE state;
    return &state;
}

// Builds the class name from the four arguments, so equal arguments share one class. The returned
// pointer belongs to the thread's set, whose nodes do not move, and stays valid until the thread
// ends.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    thread_local std::set<std::string> names;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    auto it = names.find(name);
    if (it != names.end())
        return it->c_str();
    WNDCLASS wc;
    wc.style = classStyle;
    // The class itself gets the plain default procedure; AfxWndProc is put in per window by
    // SubclassWindow, which then keeps this one as m_pfnSuper.
    wc.lpfnWndProc = ::win::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    WNDCLASS existing;
    // The set of names is per thread, so another thread may have registered the same class
    // already; a failed registration is accepted when the class exists.
    if (!RegisterClass(&wc) && !GetClassInfo(nullptr, name, &existing))
        return nullptr;
    return names.insert(name).first->c_str();
}

LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    AFX_THREAD_STATE* state = AfxGetThreadState();
    // Handlers can send further messages that come through here too. If a WM_SIZE handler causes a
    // WM_SETTEXT, the record must read WM_SIZE again afterwards, or a later Default() would pass
    // on the wrong message.
    const MSG saved = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = hwnd;
    state->m_lastSentMsg.message = message;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    // The window (and its object) may be gone now: only the thread state
    // is touched from here on.
    state->m_lastSentMsg = saved;
    return result;
}

// Finds the object at each message instead of storing it with the window, so a window whose object
// has been detached falls back to default handling.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return ::win::DefWindowProc(hwnd, message, wParam, lParam);
    return AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::~CWnd() {
    // A temporary object merely borrows its handle, so deleting it must not destroy the window.
    if (m_bTemporary || !m_hWnd)
        return;
    // An object deleted before its window: the window goes on with its
    // original procedure, then is destroyed, so that no message reaches
    // the freed object.
    HWND hwnd = m_hWnd;
    if (m_pfnSuper)
        UnsubclassWindow();
    else
        Detach();
    if (IsWindow(hwnd))
        ::win::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto& m = maps().permanent;
    auto it = m.find(hwnd);
    return it == m.end() ? nullptr : it->second;
}

// Prefers the permanent object and otherwise makes or reuses a temporary one. A temporary object
// lasts until DeleteTempMap, which the idle pass calls, so its pointer must not be kept beyond the
// current message. A null or dead handle gives null.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    return maps().temporary.get(hwnd, [hwnd] {
        // A SCROLLBAR control's temporary object is a CScrollBar, as the
        // parent's OnHScroll/OnVScroll receive it.
        char cls[16] = {};
        // "SCROLLBAR" has 9 characters and fits; a name too long for the buffer is cut to 15
        // characters and so cannot compare equal.
        GetClassName(hwnd, cls, sizeof cls);
        CWnd* wnd = std::string(cls) == "SCROLLBAR" ? new CScrollBar : new CWnd;
        wnd->m_hWnd = hwnd;
        wnd->m_bTemporary = TRUE;
        return wnd;
    });
}

void CWnd::DeleteTempMap() { maps().temporary.clear(); }

// Keeps the pairing one to one: it fails when this object already has a window, when the handle is
// null or dead, or when another permanent object holds it. The window procedure is left as it is.
BOOL CWnd::Attach(HWND hwnd) {
    if (m_hWnd || !hwnd || !IsWindow(hwnd) || FromHandlePermanent(hwnd))
        return FALSE;
    // The temporary object for this handle is deleted here, so a pointer obtained earlier from
    // FromHandle dangles once Attach succeeds.
    if (CWnd* temp = maps().temporary.take(hwnd)) {
        temp->m_hWnd = nullptr;
        delete temp;
    }
    m_hWnd = hwnd;
    maps().permanent.emplace(hwnd, this);
    return TRUE;
}

// Breaks the link without destroying the window or restoring its procedure, and returns the former
// handle, or null when there was none.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        auto& m = maps().permanent;
        auto it = m.find(hwnd);
        // The entry is erased only if it names this object, so the link of another object to the
        // same handle survives.
        if (it != m.end() && it->second == this)
            m.erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // Attaching comes first: once AfxWndProc is installed, a message must already find the object
    // in the map.
    if (!Attach(hwnd))
        return FALSE;
    const auto old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window that already runs AfxWndProc must not have it stored as the original: DefWindowProc
    // would call it, it would call WindowProc, and the two would recurse without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

// Puts the original procedure back before detaching, so messages stop coming through AfxWndProc.
// It returns the handle of the window, which lives on, or null if nothing was attached.
HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Last chance to change the creation parameters: CreateEx passes cs on as this leaves it, and
// FALSE cancels the creation. A null class name is replaced by a default class here.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
    // Edges become a position and a size: {10, 20, 110, 70} gives x 10, y 20, width 100, height
    // 50. For a child window the menu argument carries the control id.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, void* param) {
    // An object holds one window at a time; it must be detached or its window destroyed before it
    // can create another.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs) || !cs.lpszClass)
        return FALSE;
    // The hook stays in place until this method returns. cbtFilter sets m_hWnd during
    // CreateWindowEx, so WM_CREATE handlers can already use it, and nothing needs attaching
    // afterwards.
    AfxWindowCreateHook hook(this);
    HWND hwnd = CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                               cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    return hwnd != nullptr;
}

AfxWindowCreateHook::AfxWindowCreateHook(CWnd* wnd) {
    AFX_THREAD_STATE* state = AfxGetThreadState();
    // Both old values are kept so that nested creations unwind in order, like a stack.
    outerInit_ = state->m_pWndInit;
    outerHook_ = state->m_hHookOldCbtFilter;
    state->m_pWndInit = wnd;
    // One hook serves nested creations (a frame making its view while it
    // is being created): a second one would call the first as its next.
    if (!outerHook_)
        state->m_hHookOldCbtFilter = SetWindowsHookEx(WH_CBT, &cbtFilter, nullptr, 0);
}

AfxWindowCreateHook::~AfxWindowCreateHook() {
    AFX_THREAD_STATE* state = AfxGetThreadState();
    // No outer hook means this object installed the current one, so it alone removes it; a nested
    // creation leaves the hook to the outer.
    if (!outerHook_) {
        UnhookWindowsHookEx(state->m_hHookOldCbtFilter);
        state->m_hHookOldCbtFilter = nullptr;
    }
    // If creation failed before the hook ran, m_pWndInit still points at the failed object;
    // restoring it keeps a later window from being attached to that object.
    state->m_pWndInit = outerInit_;
}

// The object is not detached here but in OnNcDestroy, while the window goes down. FALSE when there
// is no window.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::win::DestroyWindow(m_hWnd);
}

// The last message of a window. Default comes first because it needs m_hWnd and m_pfnSuper, which
// are cleared next. PostNcDestroy comes last, and nothing on the way back through WindowProc and
// AfxCallWndProc uses the object's members.
void CWnd::OnNcDestroy() {
    Default();
    Detach();
    m_pfnSuper = nullptr;
    PostNcDestroy();
}

// Passes the message to the procedure that SubclassWindow replaced, so a subclassed system control
// keeps its built-in behaviour; without one the system default is used.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::win::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the recorded message with its original parameters, so changes a handler made to its own
// arguments have no effect here. It is meaningful only while a message is being handled.
LRESULT CWnd::Default() {
    const MSG& m = AfxGetThreadState()->m_lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() { return &AfxGetThreadState()->m_lastSentMsg; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle is copied because a handler may delete this object. The lookup below compares
    // pointers without reading members, and default handling is skipped when the pair no longer
    // holds.
    HWND hwnd = m_hWnd;
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result) && FromHandlePermanent(hwnd) == this)
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Searches the most derived map first and then its bases, so a derived class's entry hides a base
// entry for the same message. Each table must end with an AfxSig_end entry, which stops the inner
// loop.
const AFX_MSGMAP_ENTRY* CWnd::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == AFX_REGISTERED_ENTRY) {
                // A registered message gets its number at run time, so the entry holds the address
                // of the variable instead, split in two: for 0x00007FF612345678, nCode holds
                // 0x12345678 and nID holds 0x00007FF6.
                const std::uintptr_t address = static_cast<std::uintptr_t>(e->nCode) |
                                               static_cast<std::uintptr_t>(static_cast<std::uint64_t>(e->nID) << 32);
                if (code == 0 && id == 0 && *reinterpret_cast<const UINT*>(address) == message)
                    return e;
                continue;
            }
            // Notification codes are negative numbers travelling in 16 bits
            // through OnCmdMsg: they match on their low word.
            const bool codeMatches = message == WM_NOTIFY ? LOWORD(e->nCode) == LOWORD(code) : e->nCode == code;
            // The id range includes both ends. Plain window messages are looked up with code 0 and
            // id 0, so their entries must cover id 0.
            if (e->nMessage == message && codeMatches && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

// The signature decides how wParam and lParam are unpacked. It must agree with the handler's true
// type, because the stored pointer is cast to the type the case names. Handlers without a return
// value answer 0, and a signature not listed here gives FALSE, so default handling follows.
BOOL CWnd::DispatchMapEntry(const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    static_cast<void>(message);
    *result = 0;
    switch (e->nSig) {
    case AfxSig_l_w_l:
        *result = (this->*AfxHandlerCast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
        return TRUE;
    // The handler's int becomes the message result; for WM_CREATE an answer of -1 makes the window
    // creation fail.
    case AfxSig_i_p:
        *result =
            (this->*AfxHandlerCast<int (CWnd::*)(LPCREATESTRUCT)>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        return TRUE;
    case AfxSig_v_v: (this->*AfxHandlerCast<void (CWnd::*)()>(e->pfn))(); return TRUE;
    // The words are widened through a signed 16-bit type, so a low word of 0xFFF6 arrives as -10
    // and not as 65526.
    case AfxSig_v_u_ii:
        (this->*AfxHandlerCast<void (CWnd::*)(UINT, int, int)>(e->pfn))(
            static_cast<UINT>(wParam), static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        return TRUE;
    case AfxSig_v_uuu:
        (this->*AfxHandlerCast<void (CWnd::*)(UINT, UINT, UINT)>(e->pfn))(static_cast<UINT>(wParam),
                                                                          LOWORD(static_cast<std::uintptr_t>(lParam)),
                                                                          HIWORD(static_cast<std::uintptr_t>(lParam)));
        return TRUE;
    case AfxSig_v_u_pt:
        (this->*AfxHandlerCast<void (CWnd::*)(UINT, CPoint)>(e->pfn))(
            static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return TRUE;
    case AfxSig_v_W:
        (this->*AfxHandlerCast<void (CWnd::*)(CWnd*)>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case AfxSig_v_up:
        (this->*AfxHandlerCast<void (CWnd::*)(UINT_PTR)>(e->pfn))(static_cast<UINT_PTR>(wParam));
        return TRUE;
    // A window's own scroll bar sends lParam 0, which reaches the handler as a null pointer. For a
    // control FromHandle supplies the object, and the cast gives null if that is not a CScrollBar.
    case AfxSig_v_uu_W:
        (this->*AfxHandlerCast<void (CWnd::*)(UINT, UINT, CScrollBar*)>(e->pfn))(
            LOWORD(wParam), HIWORD(wParam), dynamic_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        return TRUE;
    // The difference is the control type: WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLORSTATIC, six
    // higher, gives 6.
    case AfxSig_hbr_D_W_u:
        *result = reinterpret_cast<LRESULT>((this->*AfxHandlerCast<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)),
            message - WM_CTLCOLORMSGBOX));
        return TRUE;
    default: return FALSE;
    }
}

// Answers TRUE when the message was handled; on FALSE, WindowProc goes on to default handling.
// Commands and notifications have routes of their own and skip the lookup for plain messages.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    if (!result)
        result = &local;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        *result = 0;
        return OnNotify(wParam, lParam, result);
    }
    // A control's own scroll and colour handling comes first (reflected);
    // the parent's map hears what the control leaves.
    if (isColorRequest(message) || ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam)) {
        HWND control = reinterpret_cast<HWND>(lParam);
        if (ReflectLastMsg(control, result))
            return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, 0, 0);
    // An entry for the exact colour message wins; failing that, one WM_CTLCOLOR entry serves the
    // whole family.
    if (!e && isColorRequest(message))
        e = FindEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0);
    if (!e) {
        // Owner-draw requests the window does not handle itself go back to
        // the control that sent them.
        HWND control = ownerDrawControl(m_hWnd, message, lParam);
        return control && ReflectLastMsg(control, result);
    }
    return DispatchMapEntry(e, message, wParam, lParam, result);
}

// The control gets its notification first, then the command route. With lParam 0 the command comes
// from a menu or an accelerator: wParam 0x00018003 has code 1 and id 0x8003, and is routed as
// CN_COMMAND, so one handler serves both.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (control) {
        if (ReflectLastMsg(control))
            return TRUE;  // the control handled its own notification
    } else if (code == 1) {
        code = CN_COMMAND;  // an accelerator's command
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, result))
        return TRUE;
    AFX_NOTIFY notify{result, header};
    // The high word marks the code as a notification for OnCmdMsg, which serves commands too.
    // NM_CLICK, which is -2, becomes 0x004EFFFE, with WM_NOTIFY (0x004E) above the low 16 bits of
    // the code.
    const int code = static_cast<int>(MAKELPARAM(static_cast<int>(header->code), static_cast<int>(WM_NOTIFY)));
    return OnCmdMsg(static_cast<UINT>(header->idFrom), code, &notify, nullptr);
}

// Offers the message being handled to the child that caused it. It reads the thread's record, so
// it works only inside AfxCallWndProc, and a child without a permanent object answers FALSE, which
// leaves the message to the parent.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd)
        return FALSE;
    const MSG m = *GetCurrentMessage();
    return wnd->OnChildNotify(m.message, m.wParam, m.lParam, result);
}

// Runs on the child's object. Reflected messages are looked up with WM_REFLECT_BASE added, so they
// do not mix with messages sent to the child itself. FALSE lets the parent go on.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    if (!result)
        result = &local;
    UINT code = 0;
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header)
            return FALSE;
        code = header->code;
    } else if (message == WM_COMMAND) {
        code = HIWORD(wParam);
    } else if (message == WM_HSCROLL || message == WM_VSCROLL) {
        // A reflected scroll handler gets the scroll code and the position, but no control
        // pointer, since the object is itself the control; hence the separate signature.
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_REFLECT_BASE + message, 0, 0);
        if (!e || e->nSig != AfxSig_v_uu)
            return FALSE;
        (this->*AfxHandlerCast<void (CWnd::*)(UINT, UINT)>(e->pfn))(LOWORD(wParam), HIWORD(wParam));
        *result = 0;
        return TRUE;
    } else if (isColorRequest(message)) {
        // A null brush leaves the request to the parent's default.
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        if (!e || e->nSig != AfxSig_hbr_D_u)
            return FALSE;
        HBRUSH brush = (this->*AfxHandlerCast<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
        if (!brush)
            return FALSE;
        *result = reinterpret_cast<LRESULT>(brush);
        return TRUE;
    } else {
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_REFLECT_BASE + message, code, 0);
    if (!e)
        return FALSE;
    // Meaningful for WM_NOTIFY only: with WM_COMMAND, lParam is the control's window handle.
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    switch (e->nSig) {
    // A void handler counts as having handled the notification, so the parent does not see it. The
    // BOOL forms below can answer FALSE to let the parent have it as well.
    case AfxSigNotify_v: (this->*AfxHandlerCast<void (CWnd::*)(NMHDR*, LRESULT*)>(e->pfn))(header, result); return TRUE;
    case AfxSigNotify_b: return (this->*AfxHandlerCast<BOOL (CWnd::*)(NMHDR*, LRESULT*)>(e->pfn))(header, result);
    case AfxSig_v_v: (this->*AfxHandlerCast<void (CWnd::*)()>(e->pfn))(); return TRUE;
    case AfxSigCmd_b: return (this->*AfxHandlerCast<BOOL (CWnd::*)()>(e->pfn))();
    default: return FALSE;
    }
}

// Takes notifications, marked by WM_NOTIFY in the high word, and leaves other codes to CCmdTarget.
// For a notification, extra must point to an AFX_NOTIFY.
BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    const UINT wide = static_cast<UINT>(code);
    if (HIWORD(wide) != WM_NOTIFY)
        return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_NOTIFY, LOWORD(wide), id);
    if (!e)
        return FALSE;
    // With handlerInfo the caller only asks who would handle the notification; the target is
    // reported and no handler runs.
    if (handlerInfo) {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = e->pfn;
        return TRUE;
    }
    AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(extra);
    if (!notify)
        return FALSE;
    switch (e->nSig) {
    case AfxSigNotify_v:
        (this->*AfxHandlerCast<void (CWnd::*)(NMHDR*, LRESULT*)>(e->pfn))(notify->pNMHDR, notify->pResult);
        return TRUE;
    // One handler serves a range of ids here, so it is told which id sent the notification.
    case AfxSigNotify_RANGE:
        (this->*AfxHandlerCast<void (CWnd::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, notify->pNMHDR, notify->pResult);
        return TRUE;
    case AfxSigNotify_EX:
        // The handler's own answer is returned, so FALSE reports the notification as not handled
        // although the handler ran.
        return (this->*AfxHandlerCast<BOOL (CWnd::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, notify->pNMHDR,
                                                                                       notify->pResult);
    default: return FALSE;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a message to the window it is meant for, then to each parent up to and including stop,
// until one answers TRUE; a null stop walks to the top. Windows without a permanent object are
// passed over. A message without a window gives FALSE at once.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    bool tipsFiltered = false;
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::win::GetParent(hwnd)) {
        CWnd* wnd = FromHandlePermanent(hwnd);
        if (wnd && wnd->m_bToolTipsEnabled && !tipsFiltered) {
            // Just the nearest window with tooltips enabled drives the tip; a parent doing so as
            // well would replace the tool the child had set.
            tipsFiltered = true;
            wnd->FilterToolTipMessage(msg);
            // Filtering sends messages and may destroy windows, so the object is looked up afresh
            // before it is used.
            wnd = FromHandlePermanent(hwnd);
        }
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

namespace {

// The thread's tooltip window for EnableToolTips and the tool it holds.
struct ThreadToolTip {
    HWND tip = nullptr;
    // While this is set, toolWindow and toolId name the tool added to the tip; otherwise those two
    // may be out of date.
    bool holding = false;
    HWND toolWindow = nullptr;
    UINT_PTR toolId = 0;
};
thread_local ThreadToolTip threadTip;

bool isTipDismissal(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
           m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK || (m >= WM_KEYFIRST && m <= WM_KEYLAST);
}

// Window and id together identify the tool to the tip, so they must be the pair stored when it was
// added. Does nothing when no tool is held.
void releaseTool(ThreadToolTip& tt) {
    if (!tt.holding)
        return;
    TOOLINFO old;
    old.cbSize = TTTOOLINFO_V1_SIZE;
    old.hwnd = tt.toolWindow;
    old.uId = tt.toolId;
    ::win::SendMessage(tt.tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&old));
    tt.holding = false;
}

}  // namespace

// Takes a point in client coordinates and returns the control id of the visible child there, or -1
// for none. An override may describe tools that are not windows.
INT_PTR CWnd::OnToolHitTest(CPoint point, void* toolInfo) const {
    if (!m_hWnd)
        return -1;
    HWND child = ::win::ChildWindowFromPoint(m_hWnd, POINT{point.x, point.y});
    if (!child || child == m_hWnd || !::win::IsWindowVisible(child))
        return -1;
    auto* ti = static_cast<TOOLINFO*>(toolInfo);
    // The caller must set cbSize first; the fields are filled only if the structure is large
    // enough. The child's handle serves as the tool id, and the text is requested when the tip
    // needs it.
    if (ti && ti->cbSize >= TTTOOLINFO_V1_SIZE) {
        ti->hwnd = m_hWnd;
        ti->uId = reinterpret_cast<UINT_PTR>(child);
        ti->uFlags |= TTF_IDISHWND;
        ti->lpszText = LPSTR_TEXTCALLBACK;
    }
    return ::win::GetDlgCtrlID(child);
}

BOOL CWnd::EnableToolTips(BOOL enable) {
    const BOOL old = m_bToolTipsEnabled;
    m_bToolTipsEnabled = enable;
    // The tip is shared by the thread, so a tool is removed only if it belongs to this window or
    // one of its descendants.
    if (!enable && threadTip.holding && ::win::IsWindow(threadTip.tip) &&
        (threadTip.toolWindow == m_hWnd || ::win::IsChild(m_hWnd, threadTip.toolWindow)))
        releaseTool(threadTip);
    return old;
}

HWND CWnd::threadToolTip() { return ::win::IsWindow(threadTip.tip) ? threadTip.tip : nullptr; }

void CWnd::FilterToolTipMessage(MSG* msg) {
    if (!msg || !m_hWnd || !m_bToolTipsEnabled)
        return;
    const UINT m = msg->message;
    const bool move = m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE;
    if (!move && !isTipDismissal(m))
        return;
    ThreadToolTip& tt = threadTip;
    HWND root = ::win::GetAncestor(m_hWnd, GA_ROOT);
    // The tip is owned by one top-level window. When the pointer moves under another root, or the
    // tip has died, a new tip is needed, and the record is reset because the old tools went with
    // the old tip.
    if (tt.tip && (!::win::IsWindow(tt.tip) || ::win::GetWindow(tt.tip, GW_OWNER) != root)) {
        if (::win::IsWindow(tt.tip))
            ::win::DestroyWindow(tt.tip);
        tt = ThreadToolTip{};
    }
    if (!tt.tip) {
        RegisterControlClasses();
        tt.tip = ::win::CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP,
                                       0, 0, 0, 0, root, nullptr, nullptr, nullptr);
        if (!tt.tip)
            return;
    }
    // A click or a key needs no hit test and goes to the tip unchanged.
    if (!move) {
        ::win::SendMessage(tt.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
        return;
    }
    POINT client = msg->pt;
    ::win::ScreenToClient(m_hWnd, &client);
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V3_SIZE;
    const INT_PTR hit = OnToolHitTest(CPoint(client.x, client.y), &ti);
    // While the pointer stays on the held tool nothing is replaced, so the tip is not restarted by
    // each move. A miss or a different tool releases the old one first.
    if (!(tt.holding && hit != -1 && ti.hwnd == tt.toolWindow && ti.uId == tt.toolId)) {
        releaseTool(tt);
        if (hit != -1) {
            // Mouse messages are relayed by hand below; if the tip subclassed the tool's window as
            // well, it would see them twice.
            ti.uFlags &= ~TTF_SUBCLASS;
            // A refused tool is not counted as held, so the next move tries to add it again.
            tt.holding = ::win::SendMessage(tt.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
            tt.toolWindow = ti.hwnd;
            tt.toolId = ti.uId;
        }
    }
    // Text set by an OnToolHitTest override passes to this method and must come from malloc. It is
    // freed after TTM_ADDTOOL has read it, and also when the tool was unchanged; the callback
    // marker and resource ids are not heap pointers and are left alone.
    if (hit != -1 && ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti.lpszText))
        std::free(ti.lpszText);
    // The tip reads the pointer as a move over the tool's window.
    MSG relay = *msg;
    relay.message = WM_MOUSEMOVE;
    relay.hwnd = hit == -1 ? m_hWnd : ((ti.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti.uId) : ti.hwnd);
    POINT p = msg->pt;
    ::win::ScreenToClient(relay.hwnd, &p);
    // The point is given relative to the window named in relay: screen (110, 70) over a client
    // origin of (100, 50) becomes (10, 20). This also turns the screen coordinates of a
    // WM_NCMOUSEMOVE into those WM_MOUSEMOVE expects.
    relay.lParam = MAKELPARAM(p.x, p.y);
    ::win::SendMessage(tt.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

// Visits children in window order, each before its own descendants when deep is set. With
// onlyPermanent, windows without a permanent object get no message, but their children are still
// searched.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child;) {
        // The next sibling is read before sending, since the handler may destroy the child and its
        // place in the order with it.
        HWND next = GetWindow(child, GW_HWNDNEXT);
        if (!onlyPermanent) {
            ::win::SendMessage(child, message, wParam, lParam);
        } else if (CWnd* wnd = FromHandlePermanent(child)) {
            AfxCallWndProc(wnd, child, message, wParam, lParam);
        }
        if (deep && IsWindow(child)) {
            CWnd probe;
            probe.m_hWnd = child;
            // The probe lends its handle to the recursion without entering a map. Marked
            // temporary, it does not destroy the child's window when it goes out of scope.
            probe.m_bTemporary = TRUE;
            probe.SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
            probe.m_hWnd = nullptr;
        }
        child = next;
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::win::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::win::PostMessage(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetParent() const { return FromHandle(::win::GetParent(m_hWnd)); }

// An owner set explicitly wins over the parent. Either may come back as a temporary object, under
// the same lifetime rule as FromHandle.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }

// Starts at the parent, so a frame does not find itself; null when no window above is a frame.
CFrameWnd* CWnd::GetParentFrame() const {
    for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent())
        if (wnd->IsFrameWnd())
            return static_cast<CFrameWnd*>(wnd);
    return nullptr;
}

// Starts with the window itself if it is a frame, then climbs from frame to frame until none lies
// above. Null when neither the window nor its ancestors are frames.
CFrameWnd* CWnd::GetTopLevelFrame() const {
    CFrameWnd* frame = IsFrameWnd() ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this)) : GetParentFrame();
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up)
            break;
        frame = up;
    }
    return frame;
}

UINT CWnd::GetDlgCtrlID() const { return static_cast<UINT>(::win::GetDlgCtrlID(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::win::GetDlgItem(m_hWnd, id)); }
BOOL CWnd::ShowWindow(int command) { return ::win::ShowWindow(m_hWnd, command); }
void CWnd::DragAcceptFiles(BOOL accept) { ::win::DragAcceptFiles(m_hWnd, accept); }
BOOL CWnd::IsWindowVisible() const { return ::win::IsWindowVisible(m_hWnd); }
void CWnd::GetClientRect(RECT* rect) const { ::win::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(RECT* rect) const { ::win::GetWindowRect(m_hWnd, rect); }
BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return ::win::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
BOOL CWnd::MoveWindow(const RECT& r, BOOL repaint) {
    // Right and bottom are edges, not sizes: {5, 5, 25, 15} gives a window 20 wide and 10 high.
    return MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
void CWnd::SetWindowText(const char* text) { ::win::SetWindowText(m_hWnd, text); }

// TRUE means only that info was given; the scroll position returned by the system call is not
// passed on.
BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw) {
    if (!info)
        return FALSE;
    ::win::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
    if (!info)
        return FALSE;
    // The mask argument replaces whatever the caller had in fMask; the other fields, cbSize among
    // them, go on as the caller left them.
    info->fMask = mask;
    return ::win::GetScrollInfo(m_hWnd, bar, info);
}
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::win::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::win::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
    ::win::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const {
    ::win::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}
int CWnd::GetScrollLimit(int bar) const { return scrollLimit(m_hWnd, bar); }
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::win::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
BOOL CWnd::EnableScrollBar(int bar, UINT arrows) {
    return ::win::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows);
}
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

}  // namespace win
