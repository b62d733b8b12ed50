// CMDIChildWnd: a frame that lives in the client of an MDI frame (the
// application's main window unless another is named).
//
// Create asks the client for the child through WM_MDICREATE, the context
// travelling in the MDICREATESTRUCT's lParam. What the frame does not
// handle goes to DefMDIChildProc. WM_MDIACTIVATE tells the active view
// (OnActivateView) and updates the MDI frame's title, and gives the MDI
// client this child's shared menu (or the frame's default one when no child
// is left). DestroyWindow goes through the client
// (WM_MDIDESTROY), so that the next child becomes active first.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

namespace win {

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;

    virtual BOOL Create(const char* className, const char* title,
                        DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL LoadFrame(UINT idResource, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    BOOL IsMaximized() const { return (GetStyle() & WS_MAXIMIZE) != 0; }

    BOOL DestroyWindow() override;
    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    HMENU m_hMenuShared = nullptr;  // the template's, not owned

protected:
    int OnCreate(LPCREATESTRUCT cs);
    virtual void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Gives the MDI frame the menu of the active child (or its default
    // menu when no child is left).
    void OnUpdateFrameMenu(BOOL activate, BOOL noneLeft);

    DECLARE_MESSAGE_MAP()

private:
    // Sends the client a message naming this child.
    void sendToClient(UINT message);

    HWND m_hWndClient = nullptr;
};

}  // namespace win
