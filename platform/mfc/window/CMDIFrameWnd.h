// CMDIFrameWnd: a frame whose pane is an MDI client holding child frames.
//
// The client is made when the frame is created (OnCreateClient ->
// CreateClient), with the pane id, numbering children from
// AFX_IDM_FIRST_MDICHILD, and with the popup of the frame's menu that holds
// the window commands as its window menu. Everything the frame does not
// handle goes to DefFrameProc, except WM_SIZE: the frame lays its bars and
// the client out itself. Commands go to the active child frame first (its
// view, document, itself, the application), then to this frame. Keys go to
// TranslateMDISysAccel (Ctrl+F4, Ctrl+F6) before the accelerators. The
// title shows the active child's document.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

namespace win {

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    virtual BOOL CreateClient(LPCREATESTRUCT cs, HMENU windowMenu);
    // The popup of the menu bar that holds the window commands (null when
    // there is none).
    virtual HMENU GetWindowMenuPopup(HMENU menuBar);

    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDINext();
    void MDIPrev();
    void MDIMaximize(CWnd* child);
    void MDIRestore(CWnd* child);
    void MDICascade(int how = 0);
    void MDITile(int how);
    void MDIIconArrange();
    // Answers the frame's previous menu.
    HMENU MDISetMenu(HMENU frameMenu, HMENU windowMenu);

    CFrameWnd* GetActiveFrame() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND m_hWndMDIClient = nullptr;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void OnWindowCascade() { MDICascade(); }
    void OnWindowTileHorz();
    void OnWindowTileVert();
    void OnWindowArrange() { MDIIconArrange(); }
    void OnUpdateWindowCommand(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()
};

}  // namespace win
