/*
 * Hosts an MDI client as the frame's pane and speaks to it by WM_MDI messages. MDIGetActive is the
 * central query: command routing, accelerators, the active frame and the enabling of window
 * commands depend on it. Input is offered to the active child before the frame's own handling. The
 * client must exist before the arranging methods are of use, which is why creation makes it early
 * and LoadFrame completes its window menu later.
 */
#include "platform/mfc/window/CMDIFrameWnd.h"

#include "platform/comctl/mdi/MdiClient.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/TextBoxKeys.h"
#include "platform/window/Messaging.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"

namespace win {

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
    ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTileHorz)
    ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTileVert)
    ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateWindowCommand)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateWindowCommand)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext*) {
    // The stored default menu is preferred; before it is set, the menu already on the window is
    // searched instead.
    return CreateClient(cs, GetWindowMenuPopup(m_hMenuDefault ? m_hMenuDefault : ::win::GetMenu(m_hWnd)));
}

// A null frame menu in WM_MDISETMENU leaves the menu bar as it is, so this hands over only the
// window popup. Menus without window commands, and frames without a client, skip the step and
// still succeed.
BOOL CMDIFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    if (!CFrameWnd::LoadFrame(idResource, style, parent, context))
        return FALSE;
    // The menu came after the client: its window popup takes the list now.
    if (HMENU popup = GetWindowMenuPopup(m_hMenuDefault); popup && m_hWndMDIClient)
        ::win::SendMessage(m_hWndMDIClient, WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(popup));
    return TRUE;
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, HMENU windowMenu) {
    // The class has to be registered before CreateWindowEx can find it by name. The client starts
    // with zero size, as the frame's layout gives it its place later.
    RegisterMdiClientClass();
    CLIENTCREATESTRUCT ccs;
    ccs.hWindowMenu = windowMenu;
    ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
    CWinApp* app = AfxGetApp();
    m_hWndMDIClient =
        CreateWindowEx(WS_EX_CLIENTEDGE, MDICLIENT_CLASS, nullptr,
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
                       m_hWnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_PANE_FIRST)),
                       app ? app->m_hInstance : nullptr, &ccs);
    return m_hWndMDIClient != nullptr;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
    if (!menuBar || !IsMenu(menuBar))
        return nullptr;
    // Searches from the right, as the window menu usually stands near the end of the bar, and the
    // rightmost match wins. A popup qualifies when one of its direct items has an id from
    // ID_WINDOW_NEW to ID_WINDOW_SPLIT, both included. Nested popups are not entered:
    // GetMenuItemID answers -1 for them, which as an unsigned number lies above the range.
    for (int i = GetMenuItemCount(menuBar) - 1; i >= 0; --i) {
        HMENU popup = GetSubMenu(menuBar, i);
        if (!popup)
            continue;
        for (int k = 0; k < GetMenuItemCount(popup); ++k) {
            const UINT id = GetMenuItemID(popup, k);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT)
                return popup;
        }
    }
    return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    // Cleared first so that the caller has a defined value even when there is no client to fill it
    // in.
    if (maximized)
        *maximized = FALSE;
    if (!m_hWndMDIClient || !IsWindow(m_hWndMDIClient))
        return nullptr;
    HWND active = reinterpret_cast<HWND>(
        ::win::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    // Null when there is no active child, and also when the active window is not wrapped by a
    // CMDIChildWnd, so callers must check.
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    if (child && m_hWndMDIClient)
        ::win::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext() { ::win::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
// The same message as MDINext; the nonzero last parameter turns the direction round, and the null
// child means starting from the active one.
void CMDIFrameWnd::MDIPrev() { ::win::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }

void CMDIFrameWnd::MDIMaximize(CWnd* child) {
    if (child)
        ::win::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDIRestore(CWnd* child) {
    if (child)
        ::win::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
}

void CMDIFrameWnd::MDICascade(int how) {
    ::win::SendMessage(m_hWndMDIClient, WM_MDICASCADE, static_cast<WPARAM>(how), 0);
}

void CMDIFrameWnd::MDITile(int how) { ::win::SendMessage(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(how), 0); }
void CMDIFrameWnd::MDIIconArrange() { ::win::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

HMENU CMDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu) {
    return reinterpret_cast<HMENU>(::win::SendMessage(
        m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu), reinterpret_cast<LPARAM>(windowMenu)));
}

void CMDIFrameWnd::OnWindowTileHorz() { MDITile(static_cast<int>(MDITILE_HORIZONTAL)); }
void CMDIFrameWnd::OnWindowTileVert() { MDITile(static_cast<int>(MDITILE_VERTICAL)); }

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    // The frame itself stands in when no child is active, so the answer is not null.
    return child ? static_cast<CFrameWnd*>(child) : this;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    // Keys meant for a text box leave before the accelerator steps, so typing or editing there
    // does not trigger a command. FALSE lets the message go on to normal dispatch.
    if (AfxIsTextBoxKey(msg))
        return FALSE;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hWndMDIClient) {
        // The MDI system keys are tried first, so a child's table cannot take them over. The
        // child's accelerators are translated against the frame's window: the command arrives here
        // and OnCmdMsg then routes it back to the active child.
        if (TranslateMDISysAccel(m_hWndMDIClient, msg))
            return TRUE;
        // The active child's accelerators come before the frame's.
        if (CMDIChildWnd* child = MDIGetActive();
            child && child->m_hAccelTable && TranslateAccelerator(m_hWnd, child->m_hAccelTable, msg))
            return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    // The frame gets the command only when the child answers FALSE. Update queries come the same
    // way, so a child can both handle a command and set the state of its menu item.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The frame lays the client out with its bars (RecalcLayout).
    if (message == WM_SIZE)
        return CFrameWnd::DefWindowProc(message, wParam, lParam);
    // DefFrameProc would answer WM_SIZE by stretching the client over the whole client area,
    // covering the bars; that is why the size message was turned aside above.
    return DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

}  // namespace win
