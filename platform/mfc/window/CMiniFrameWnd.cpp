/*
 * Gives small tool frames a caption that can stay lit together with their owner's. Two flags hold
 * the frame's own and its owner's activation; when either changes the picture, syncCaption sends
 * WM_NCACTIVATE, and the handler in OnWndMsg draws the combined state. The MFS style bits also
 * change hit testing and system menu commands.
 */
#include "platform/mfc/window/CMiniFrameWnd.h"

#include "platform/window/Input.h"
#include "platform/window/Messaging.h"

namespace win {

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BOOL CMiniFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id) {
    return CreateEx(0, className, title, style, rect, parent, id);
}

BOOL CMiniFrameWnd::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id) {
    if (style & (MFS_THICKFRAME | MFS_4THICKFRAME))
        style |= WS_THICKFRAME;
    m_strTitle = title;
    HWND owner = parent ? parent->m_hWnd : nullptr;
    // A child mini frame carries its id; a floating one has no menu.
    HMENU idOrMenu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)) : nullptr;
    // A floating frame takes its first owner state from the active window, since no WM_FLOATSTATUS
    // has reached it yet. OnCreateClient then shows that state.
    if (owner && !(style & WS_CHILD)) {
        HWND root = GetAncestor(owner, GA_ROOT);
        m_bOwnerActive = root && GetActiveWindow() == root;
    }
    return CWnd::CreateEx(exStyle | WS_EX_TOOLWINDOW, className, title, style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, owner, idOrMenu);
}

BOOL CMiniFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
    if (!CFrameWnd::OnCreateClient(cs, context))
        return FALSE;
    syncCaption();
    return TRUE;
}

void CMiniFrameWnd::syncCaption() {
    // The owner's state counts only with MFS_SYNCACTIVE; without it the frame's own activation
    // decides alone.
    const BOOL active = m_bActive || ((GetStyle() & MFS_SYNCACTIVE) && m_bOwnerActive);
    ::win::SendMessage(m_hWnd, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
}

BOOL CMiniFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const DWORD style = GetStyle();
    switch (message) {
    case WM_FLOATSTATUS:
        // The owner frame's activation changed.
        if ((style & MFS_SYNCACTIVE) && (wParam & (FS_ACTIVATE | FS_DEACTIVATE))) {
            // If both bits are present, FS_ACTIVATE wins.
            m_bOwnerActive = (wParam & FS_ACTIVATE) != 0;
            syncCaption();
        }
        *result = (style & MFS_SYNCACTIVE) && (wParam & FS_SYNCACTIVE) ? TRUE : FALSE;
        return TRUE;
    case WM_NCACTIVATE: {
        // The look follows the frame's own activation or, in step, its
        // owner's.
        const BOOL active = wParam || ((style & MFS_SYNCACTIVE) && m_bOwnerActive);
        // The combined state is recorded and also passed on in place of wParam, so a deactivated
        // frame keeps a lit caption while its owner is active.
        m_bCaptionActive = active;
        *result = CFrameWnd::DefWindowProc(WM_NCACTIVATE, active, lParam);
        return TRUE;
    }
    case WM_ACTIVATE: {
        m_bActive = LOWORD(wParam) != WA_INACTIVE;
        HWND other = reinterpret_cast<HWND>(lParam);
        if (!m_bActive) {
            // Activation going anywhere but the owner leaves the owner
            // inactive too.
            HWND owner = ::win::GetWindow(m_hWnd, GW_OWNER);
            // Roots are compared, so activation moving to the owner or anything inside its
            // top-level window counts as the owner being active. A null other window gives FALSE.
            m_bOwnerActive = owner && other && GetAncestor(other, GA_ROOT) == GetAncestor(owner, GA_ROOT);
            syncCaption();
        }
        break;
    }
    case WM_NCHITTEST: {
        LRESULT hit = CFrameWnd::DefWindowProc(message, wParam, lParam);
        // The order matters: corners become plain top or bottom edges first, and these still lie
        // between HTLEFT (10) and HTBOTTOMRIGHT (17). With both styles set, HTTOPLEFT (13) becomes
        // HTTOP (12) and then HTCAPTION, so dragging the border moves the frame.
        if (style & MFS_4THICKFRAME) {
            if (hit == HTTOPLEFT || hit == HTTOPRIGHT)
                hit = HTTOP;
            else if (hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                hit = HTBOTTOM;
        }
        if ((style & MFS_MOVEFRAME) && hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            hit = HTCAPTION;
        if ((style & MFS_BLOCKSYSMENU) && hit == HTSYSMENU)
            hit = HTCAPTION;
        *result = hit;
        return TRUE;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off: 0xF102
        // compares as 0xF100, SC_KEYMENU.
        if ((style & MFS_BLOCKSYSMENU) && ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MOUSEMENU)) {
            *result = 0;
            return TRUE;
        }
        break;
    default: break;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace win
