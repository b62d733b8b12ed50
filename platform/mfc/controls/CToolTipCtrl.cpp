/*
 * Drives a tooltip window through TTM_ messages. Calls about one tool start from toolOf, which
 * fills the window and id that identify a tool, then add the field their message needs. Create
 * registers the class and makes the popup; tools are added after that, and the tip sees the mouse
 * either by watching the tool's window itself or through RelayEvent.
 */
#include "platform/mfc/controls/CToolTipCtrl.h"

#include "platform/comctl/ControlClasses.h"

namespace win {

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

TOOLINFO CToolTipCtrl::toolOf(CWnd* window, UINT_PTR id) {
    // The size names the V2 layout of the structure, which tells the control how many fields it
    // may read or write. A null window gives a null hwnd.
    TOOLINFO ti;
    ti.cbSize = TTTOOLINFO_V2_SIZE;
    ti.hwnd = window ? window->GetSafeHwnd() : nullptr;
    ti.uId = id;
    return ti;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    RegisterControlClasses();
    // The parent may be a child control, but a popup is owned by a top-level window, hence the
    // climb to the root. Without a parent the tip has no owner.
    HWND owner = parent ? GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr;
    // Created with no size or position: a tooltip control works out both when it shows a tip.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0, owner,
                    nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR id, UINT flags) {
    if (!window)
        return FALSE;
    TOOLINFO ti = toolOf(window, id);
    ti.uFlags = flags;
    if (rect) {
        ti.rect = *rect;
    } else {
        // With TTF_IDISHWND the id field is the window handle itself, so the caller's `id` is not
        // used in this case. The hwnd field names the parent, the window that gets the
        // notifications; a window without a parent stands in for it.
        ti.uFlags |= TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(window->GetSafeHwnd());
        HWND parent = ::win::GetParent(window->GetSafeHwnd());
        ti.hwnd = parent ? parent : window->GetSafeHwnd();
    }
    ti.lpszText = const_cast<char*>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* window, UINT textId, const RECT* rect, UINT_PTR id, UINT flags) {
    // Packs a string resource id into the pointer, as MAKEINTRESOURCE does: 0x1234 becomes the
    // pointer value 0x1234. The mask keeps the upper bits clear, which is how an id is told from a
    // real text address.
    return AddTool(window, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(textId & 0xFFFF)), rect, id,
                   flags);
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
    TOOLINFO ti = toolOf(window, id);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR id, const RECT& rect) {
    TOOLINFO ti = toolOf(window, id);
    ti.rect = rect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR id) {
    TOOLINFO ti = toolOf(window, id);
    ti.lpszText = const_cast<char*>(text);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

// `info` is overwritten with the lookup key before the message goes out, so its former contents
// are lost even when the answer is FALSE.
BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& info, CWnd* window, UINT_PTR id) const {
    info = toolOf(window, id);
    return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&info)));
}

// `point` is in the client coordinates of `window`. On a miss `info` is left as it was; pass null
// to ask only whether a tool is there.
BOOL CToolTipCtrl::HitTest(CWnd* window, CPoint point, TOOLINFO* info) const {
    TTHITTESTINFO hi;
    hi.hwnd = window ? window->GetSafeHwnd() : nullptr;
    hi.pt = POINT{point.x, point.y};
    hi.ti.cbSize = TTTOOLINFO_V2_SIZE;
    const BOOL hit = static_cast<BOOL>(SendMessage(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    if (hit && info)
        *info = hi.ti;
    return hit;
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
// Needed for tools added without TTF_SUBCLASS: the program hands over the mouse messages of the
// tool's window.
void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
void CToolTipCtrl::Update() { SendMessage(TTM_UPDATE); }
// 500 gives an initial delay of 500 ms, autopop 5000 and reshow 100. Only 16 bits travel in the
// low word, so 70000 would arrive as 4464.
void CToolTipCtrl::SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delay, 0)); }
void CToolTipCtrl::SetDelayTime(DWORD kind, int delay) { SendMessage(TTM_SETDELAYTIME, kind, MAKELPARAM(delay, 0)); }
int CToolTipCtrl::GetDelayTime(DWORD kind) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, kind)); }
// Answers the former width. A width other than -1 also lets the tip break its text into several
// lines.
int CToolTipCtrl::SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
void CToolTipCtrl::SetTipBkColor(COLORREF color) { SendMessage(TTM_SETTIPBKCOLOR, color); }
void CToolTipCtrl::SetTipTextColor(COLORREF color) { SendMessage(TTM_SETTIPTEXTCOLOR, color); }
COLORREF CToolTipCtrl::GetTipBkColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPBKCOLOR)); }
COLORREF CToolTipCtrl::GetTipTextColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPTEXTCOLOR)); }
void CToolTipCtrl::SetMargin(const RECT& margin) { SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin)); }

BOOL CToolTipCtrl::SetTitle(UINT icon, const char* title) {
    return static_cast<BOOL>(SendMessage(TTM_SETTITLE, icon, reinterpret_cast<LPARAM>(title)));
}

}  // namespace win
