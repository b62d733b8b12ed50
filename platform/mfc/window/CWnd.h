// CWnd: a window object joined to an HWND, answering messages through its
// message map.
//
// Handle maps. A CWnd made by Create, Attach or SubclassWindow is in its
// thread's permanent map until it is detached or its window gets
// WM_NCDESTROY (then PostNcDestroy runs, which may delete it).
// FromHandle of a window with no permanent object makes a temporary CWnd
// kept in the temporary map; DeleteTempMap (run by the application at idle)
// deletes all of them, so a caller must never keep one across idle (the
// layer itself never does); a kept one is freed memory, which the address
// sanitizer of the debug builds reports at its first use.
//
// OnWndMsg dispatches in this order: WM_COMMAND (reflection to the sending
// control, then OnCmdMsg), WM_NOTIFY (reflection to the sending control,
// then OnCmdMsg), then the message map (WM_DRAWITEM, WM_MEASUREITEM,
// WM_DELETEITEM and WM_COMPAREITEM it has no entry for are reflected to the
// control's OnChildNotify), then Default. A window destroyed by
// its own handler is not touched after the handler returns.
//
// Handler signatures (the map macros below):
//   ON_WM_CREATE        int OnCreate(LPCREATESTRUCT)
//   ON_WM_DESTROY, ON_WM_NCDESTROY, ON_WM_PAINT, ON_WM_CLOSE   void OnX()
//   ON_WM_SIZE          void OnSize(UINT type, int cx, int cy)
//   ON_WM_KEYDOWN/KEYUP/CHAR  void OnX(UINT ch, UINT repeat, UINT flags)
//   ON_WM_LBUTTONDOWN/UP/MOUSEMOVE  void OnX(UINT flags, CPoint point)
//   ON_WM_SETFOCUS/KILLFOCUS  void OnX(CWnd* other)
//   ON_WM_TIMER         void OnTimer(UINT_PTR id)
//   ON_MESSAGE(msg, f), ON_REGISTERED_MESSAGE(var, f)  LRESULT f(WPARAM, LPARAM)
//   ON_CONTROL(code, id, f), ON_BN_CLICKED(id, f)      void f()
//   ON_NOTIFY(code, id, f)             void f(NMHDR*, LRESULT*)
//   ON_NOTIFY_RANGE(code, a, b, f)     void f(UINT id, NMHDR*, LRESULT*)
//   ON_NOTIFY_EX(code, id, f)          BOOL f(UINT id, NMHDR*, LRESULT*)
//   ON_NOTIFY_REFLECT(code, f)         void f(NMHDR*, LRESULT*)
//   ON_NOTIFY_REFLECT_EX(code, f)      BOOL f(NMHDR*, LRESULT*)  FALSE: the parent sees it too
//   ON_CONTROL_REFLECT(code, f)        void f()
//   ON_CONTROL_REFLECT_EX(code, f)     BOOL f()
//   ON_WM_HSCROLL/VSCROLL               void OnXScroll(UINT code, UINT pos, CScrollBar* bar)  bar null: the frame's
//   ON_WM_CTLCOLOR                     HBRUSH OnCtlColor(CDC*, CWnd* control, UINT nCtlColor)
//   ON_WM_HSCROLL_REFLECT/VSCROLL_REFLECT  void HScroll/VScroll(UINT code, UINT pos)
//   ON_WM_CTLCOLOR_REFLECT             HBRUSH CtlColor(CDC*, UINT nCtlColor)  null: the parent's default
// WM_HSCROLL and WM_VSCROLL from a control, and colour requests, go to the
// control first (reflected); the parent's map hears those the control
// leaves (a reflected colour handler answering null leaves it).
#pragma once

#include "platform/comctl/dialog/Dialogs.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/Windows.h"

namespace win {

class CDC;
class CFrameWnd;
class CScrollBar;
class CWnd;

struct CPoint : POINT {
    CPoint() = default;
    CPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }
};

struct CSize : SIZE {
    CSize() = default;
    CSize(int cx0, int cy0) {
        cx = cx0;
        cy = cy0;
    }
};

using LPCREATESTRUCT = CREATESTRUCT*;

// RunModalLoop flags.
constexpr DWORD MLF_NOIDLEMSG = 0x0001;
constexpr DWORD MLF_NOKICKIDLE = 0x0002;

// Window message handler signatures (beside the command ones of CCmdTarget).
enum AfxWndSig : UINT {
    AfxSig_l_w_l = 100,  // LRESULT (WPARAM, LPARAM)
    AfxSig_i_p,          // int (LPCREATESTRUCT)
    AfxSig_v_v,          // void ()
    AfxSig_v_u_ii,       // void (UINT, int, int)
    AfxSig_v_uuu,        // void (UINT, UINT, UINT)
    AfxSig_v_u_pt,       // void (UINT, CPoint)
    AfxSig_v_W,          // void (CWnd*)
    AfxSig_v_up,         // void (UINT_PTR)
    AfxSigNotify_v,      // void (NMHDR*, LRESULT*)
    AfxSigNotify_RANGE,  // void (UINT, NMHDR*, LRESULT*)
    AfxSigNotify_EX,     // BOOL (UINT, NMHDR*, LRESULT*)
    AfxSigNotify_b,      // BOOL (NMHDR*, LRESULT*)
    AfxSigCmd_b,         // BOOL ()
    AfxSig_v_uu_W,       // void (UINT code, UINT pos, CScrollBar*)   WM_HSCROLL, WM_VSCROLL
    AfxSig_v_uu,         // void (UINT code, UINT pos)                reflected scrolls
    AfxSig_hbr_D_W_u,    // HBRUSH (CDC*, CWnd*, UINT nCtlColor)      WM_CTLCOLOR*
    AfxSig_hbr_D_u,      // HBRUSH (CDC*, UINT nCtlColor)             reflected colour requests
};

// One map entry (ON_WM_CTLCOLOR, ON_WM_CTLCOLOR_REFLECT) serves every
// WM_CTLCOLOR* request; the handler's nCtlColor says which
// (CTLCOLOR_BTN: WM_CTLCOLORBTN, ...).
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// Where a WM_NOTIFY travels through OnCmdMsg (code is MAKELONG(code, WM_NOTIFY)).
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The calling thread's window state.
struct AFX_THREAD_STATE {
    MSG m_lastSentMsg;           // the message being handled by a CWnd
    CWnd* m_pWndInit = nullptr;  // the CWnd whose window is being created
    HHOOK m_hHookOldCbtFilter = nullptr;
};
AFX_THREAD_STATE* AfxGetThreadState();

// Registers (once) a class using the framework's window procedure and
// answers its name; the name is made from the values.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// The window procedure every framework window is subclassed with.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The permanent object of the window, else a temporary one (null for
    // a null or stale handle).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Deletes every temporary CWnd of the calling thread.
    static void DeleteTempMap();

    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();

    // Joins an existing window without subclassing it / detaches it.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Joins an existing window and routes its messages through this
    // object's map; the original procedure becomes Default's.
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers the message to PreTranslateMessage of the target's window and
    // its parents up to (and including) stop.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A control's handling of what it sent its parent (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);

    // Tool tips. OnToolHitTest names the tool under a point of the client
    // area (-1: none) and fills the TOOLINFO (platform/comctl/tooltip) it
    // is given; by default the tool is the visible child under the point,
    // as a whole window (TTF_IDISHWND) whose text is asked by
    // TTN_GETDISPINFO, and the answer is its id. A text an override puts
    // in lpszText must come from malloc: the filter frees it.
    // EnableToolTips makes the walk before PreTranslateMessage hand this
    // window's mouse and key messages to FilterToolTipMessage, which keeps
    // the thread's one tooltip window (owned by this window's top-level)
    // holding the tool under the pointer and relays the message to it.
    virtual INT_PTR OnToolHitTest(CPoint point, void* toolInfo) const;
    BOOL EnableToolTips(BOOL enable = TRUE);
    void FilterToolTipMessage(MSG* msg);
    // The thread's tooltip window of FilterToolTipMessage (null until made).
    static HWND threadToolTip();
    BOOL m_bToolTipsEnabled = FALSE;

    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                  BOOL onlyPermanent = FALSE);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    virtual BOOL IsFrameWnd() const { return FALSE; }
    UINT GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    BOOL ShowWindow(int command);
    // WM_DROPFILES for files dropped from other programs.
    void DragAcceptFiles(BOOL accept = TRUE);
    BOOL IsWindowVisible() const;
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    DWORD GetStyle() const;
    void SetWindowText(const char* text);

    // The frame's scroll bars (SB_HORZ, SB_VERT); see ScrollBars.h.
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    // The greatest position the bar takes (its maximum less the page).
    int GetScrollLimit(int bar) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_DISABLE_BOTH);
    // A sibling SCROLLBAR control standing in for the frame's bar: none.
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;

    // Lays the children out in the client area: each child whose id is in
    // [first, last] gets WM_SIZEPARENT and takes its part; the child with
    // id leftOver gets what remains (or, with reposQuery, the remaining
    // rectangle goes to rectParam and nothing moves).
    enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2 };
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault, RECT* rectParam = nullptr,
                        const RECT* rectClient = nullptr, BOOL stretch = TRUE);
    // The left-over window of RepositionBars is asked here first, with the
    // rectangle it is about to get; it may change it (and place windows of
    // its own around it). The default leaves the rectangle as it is.
    enum AdjustType { adjustBorder = 0, adjustOutside = 1 };
    virtual void CalcWindowRect(RECT* rect, UINT adjustType = adjustBorder);

    // Pumps messages until EndModalLoop; while the queue is empty the
    // window's parent (its owner) gets WM_KICKIDLE(MSGF_DIALOGBOX, count)
    // until it answers 0. Answers EndModalLoop's result, or -1 when
    // WM_QUIT came or the window was destroyed.
    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal() { return m_bContinueModal; }
    virtual void EndModalLoop(int result);

    // The message being handled (the thread's last sent message).
    static const MSG* GetCurrentMessage();

protected:
    // Handlers the base map does not name but the framework relies on.
    virtual void OnNcDestroy();
    // Runs after WM_NCDESTROY, once the object is out of the map; windows
    // that delete themselves do it here.
    virtual void PostNcDestroy() {}

    WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }
    WNDPROC m_pfnSuper = nullptr;
    HWND m_hWndOwner = nullptr;
    BOOL m_bContinueModal = FALSE;
    int m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct CWndAccess;
    BOOL DispatchMapEntry(const AFX_MSGMAP_ENTRY* entry, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
    BOOL m_bTemporary = FALSE;
};

// While it lives, the next window the thread creates (by any call) is
// joined to the object and subclassed before its first message, as
// CreateEx does; nests.
class AfxWindowCreateHook {
public:
    explicit AfxWindowCreateHook(CWnd* wnd);
    ~AfxWindowCreateHook();
    AfxWindowCreateHook(const AfxWindowCreateHook&) = delete;
    AfxWindowCreateHook& operator=(const AfxWindowCreateHook&) = delete;

private:
    CWnd* outerInit_;
    HHOOK outerHook_;
};

// A handler of that function type in a window class.
template <class F>
using AfxMemberOf = F CWnd::*;

// Calls a window's procedure as the framework does: keeps the message as
// the thread's last sent message for the call.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace win

// The entry macros are pieces of the map's initialiser: laid out by hand.
// clang-format off
#define AFX_WND_ENTRY(message, sig, type, fn) \
    {message, 0, 0, 0, sig,                   \
     ::win::AfxHandlerCast<::win::AFX_PMSG>(static_cast<::win::AfxMemberOf<type>>(&ThisClass::fn))},

#define ON_WM_CREATE() AFX_WND_ENTRY(::win::WM_CREATE, ::win::AfxSig_i_p, int(::win::LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() AFX_WND_ENTRY(::win::WM_DESTROY, ::win::AfxSig_v_v, void(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_WND_ENTRY(::win::WM_NCDESTROY, ::win::AfxSig_v_v, void(), OnNcDestroy)
#define ON_WM_PAINT() AFX_WND_ENTRY(::win::WM_PAINT, ::win::AfxSig_v_v, void(), OnPaint)
#define ON_WM_CLOSE() AFX_WND_ENTRY(::win::WM_CLOSE, ::win::AfxSig_v_v, void(), OnClose)
#define ON_WM_SIZE() AFX_WND_ENTRY(::win::WM_SIZE, ::win::AfxSig_v_u_ii, void(UINT, int, int), OnSize)
#define ON_WM_KEYDOWN() AFX_WND_ENTRY(::win::WM_KEYDOWN, ::win::AfxSig_v_uuu, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WND_ENTRY(::win::WM_KEYUP, ::win::AfxSig_v_uuu, void(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_WND_ENTRY(::win::WM_CHAR, ::win::AfxSig_v_uuu, void(UINT, UINT, UINT), OnChar)
#define ON_WM_LBUTTONDOWN() \
    AFX_WND_ENTRY(::win::WM_LBUTTONDOWN, ::win::AfxSig_v_u_pt, void(UINT, ::win::CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() \
    AFX_WND_ENTRY(::win::WM_LBUTTONUP, ::win::AfxSig_v_u_pt, void(UINT, ::win::CPoint), OnLButtonUp)
#define ON_WM_MOUSEMOVE() \
    AFX_WND_ENTRY(::win::WM_MOUSEMOVE, ::win::AfxSig_v_u_pt, void(UINT, ::win::CPoint), OnMouseMove)
#define ON_WM_SETFOCUS() AFX_WND_ENTRY(::win::WM_SETFOCUS, ::win::AfxSig_v_W, void(::win::CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WND_ENTRY(::win::WM_KILLFOCUS, ::win::AfxSig_v_W, void(::win::CWnd*), OnKillFocus)
#define ON_WM_TIMER() AFX_WND_ENTRY(::win::WM_TIMER, ::win::AfxSig_v_up, void(::win::UINT_PTR), OnTimer)

#define ON_WM_HSCROLL()                                                                            \
    AFX_WND_ENTRY(::win::WM_HSCROLL, ::win::AfxSig_v_uu_W, void(UINT, UINT, ::win::CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL()                                                                            \
    AFX_WND_ENTRY(::win::WM_VSCROLL, ::win::AfxSig_v_uu_W, void(UINT, UINT, ::win::CScrollBar*), OnVScroll)
#define ON_WM_CTLCOLOR()                                                                           \
    AFX_WND_ENTRY(::win::WM_CTLCOLOR, ::win::AfxSig_hbr_D_W_u,                                     \
                  ::win::HBRUSH(::win::CDC*, ::win::CWnd*, UINT), OnCtlColor)
// A control's handling of its own requests, reflected by the parent.
#define ON_WM_HSCROLL_REFLECT() \
    AFX_WND_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_HSCROLL, ::win::AfxSig_v_uu, void(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT() \
    AFX_WND_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_VSCROLL, ::win::AfxSig_v_uu, void(UINT, UINT), VScroll)
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    AFX_WND_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_CTLCOLOR, ::win::AfxSig_hbr_D_u,             \
                  ::win::HBRUSH(::win::CDC*, UINT), CtlColor)

#define ON_MESSAGE(message, memberFxn) \
    AFX_WND_ENTRY(message, ::win::AfxSig_l_w_l, ::win::LRESULT(::win::WPARAM, ::win::LPARAM), memberFxn)
// The message number is read from the variable when the entry is looked up.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                             \
    {::win::AFX_REGISTERED_ENTRY,                                                                     \
     static_cast<UINT>(reinterpret_cast<std::uintptr_t>(&(nMessageVariable))),                         \
     static_cast<UINT>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&(nMessageVariable))) >> 32), \
     0, ::win::AfxSig_l_w_l, ::win::AfxHandlerCast<::win::AFX_PMSG>(                                   \
         static_cast<::win::LRESULT (::win::CWnd::*)(::win::WPARAM, ::win::LPARAM)>(&ThisClass::memberFxn))},

#define ON_CONTROL(code, id, memberFxn)                                                    \
    {::win::WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), \
     ::win::AfxSigCmd_v, static_cast<::win::AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)

#define AFX_NOTIFY_ENTRY(message, code, id, idLast, sig, type, fn)                                     \
    {message, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), sig,         \
     ::win::AfxHandlerCast<::win::AFX_PMSG>(static_cast<::win::AfxMemberOf<type>>(&ThisClass::fn))},

#define ON_NOTIFY(code, id, memberFxn)                                                        \
    AFX_NOTIFY_ENTRY(::win::WM_NOTIFY, code, id, id, ::win::AfxSigNotify_v,                   \
                     void(::win::NMHDR*, ::win::LRESULT*), memberFxn)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                          \
    AFX_NOTIFY_ENTRY(::win::WM_NOTIFY, code, id, idLast, ::win::AfxSigNotify_RANGE,           \
                     void(UINT, ::win::NMHDR*, ::win::LRESULT*), memberFxn)
#define ON_NOTIFY_EX(code, id, memberFxn)                                                     \
    AFX_NOTIFY_ENTRY(::win::WM_NOTIFY, code, id, id, ::win::AfxSigNotify_EX,                  \
                     BOOL(UINT, ::win::NMHDR*, ::win::LRESULT*), memberFxn)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                    \
    AFX_NOTIFY_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_NOTIFY, code, 0, 0, ::win::AfxSigNotify_v, \
                     void(::win::NMHDR*, ::win::LRESULT*), memberFxn)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                 \
    AFX_NOTIFY_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_NOTIFY, code, 0, 0, ::win::AfxSigNotify_b, \
                     BOOL(::win::NMHDR*, ::win::LRESULT*), memberFxn)
#define ON_CONTROL_REFLECT(code, memberFxn) \
    AFX_NOTIFY_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_COMMAND, code, 0, 0, ::win::AfxSig_v_v, void(), memberFxn)
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    AFX_NOTIFY_ENTRY(::win::WM_REFLECT_BASE + ::win::WM_COMMAND, code, 0, 0, ::win::AfxSigCmd_b, BOOL(), memberFxn)
// clang-format on
