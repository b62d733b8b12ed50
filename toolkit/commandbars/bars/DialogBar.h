// The dialog bar: a dockable bar that hosts one child window (a form, a list,
// any window) below a caption instead of a row of controls. It docks and
// floats like a tool bar, is resized by dragging its edges (the dock context
// stretches it instead of wrapping rows), keeps separate client sizes for
// the docked and the floating state, and shows in its caption a title that
// may open a popup menu and a button that hides the bar.
#pragma once

#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"

namespace VNT {

// Ids of the dialog bar's caption controls.
constexpr int kIdDialogBarCaption = 9147;
constexpr int kIdDialogBarHide = 9149;

class CSTKDialogBar : public CSTKToolBar {
    DECLARE_DYNCREATE(CSTKDialogBar)
public:
    // The title of the caption: opens the caption popup bar when that bar
    // has controls (and shows a drop-down triangle then).
    class CControlCaptionPopup : public CSTKControlPopup {
    public:
        CControlCaptionPopup();
        win::BOOL HasDropDown() const { return m_bHasDropDown; }
        void SetHasDropDown(win::BOOL dropDown) { m_bHasDropDown = dropDown; }
        void Draw(win::CDC* dc) override;
        // Without a drop-down nothing opens (and success is reported).
        win::BOOL OnSetPopup(win::BOOL popup) override;

    private:
        win::BOOL m_bHasDropDown = win::FALSE;
    };
    // The menu of the caption: opens below the caption's left end.
    class CCaptionPopupBar : public CSTKPopupBar {
    public:
        CCaptionPopupBar();
        win::BOOL Popup(CSTKControl* opener, win::BOOL selectFirst) override;
    };
    // The caption's hide button.
    class CControlButtonHide : public CSTKToolBar::CControlButtonHide {
    public:
        CControlButtonHide();
        void Draw(win::CDC* dc) override;
    };

    CSTKDialogBar();
    ~CSTKDialogBar() override;
    CSTKDialogBar(const CSTKDialogBar&) = delete;
    CSTKDialogBar& operator=(const CSTKDialogBar&) = delete;

    win::BOOL IsDialogBar() const override { return win::TRUE; }

    // Hosts the window: it becomes a child of the bar placed in the client
    // area. A window that does not exist (or was destroyed) leaves the
    // client empty; null removes the hosted window (which is not destroyed).
    void SetChild(win::HWND child);
    // Null when none is hosted or the hosted window was destroyed.
    win::HWND GetChild() const { return m_hwndChild && win::IsWindow(m_hwndChild) ? m_hwndChild : nullptr; }
    // Moves the hosted window into the client area.
    void PlaceChild();

    const win::CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const win::CString& caption) { m_strCaption = caption; }
    win::BOOL IsResizable() const { return m_bResizable; }
    void SetResizable(win::BOOL resizable) { m_bResizable = resizable; }
    win::BOOL IsCaptionVisible() const { return m_bShowCaption; }
    void SetCaptionVisible(win::BOOL show) { m_bShowCaption = show; }
    win::BOOL IsCaptionPopup() const { return m_bCaptionPopup; }
    void SetCaptionPopup(win::BOOL popup) { m_bCaptionPopup = popup; }
    CCaptionPopupBar* GetCaptionPopupBar() const { return m_pCaptionPopupBar; }
    win::SIZE GetMinSize() const { return m_szMin; }
    void SetMinSize(win::SIZE size) { m_szMin = size; }
    win::SIZE GetDockedClientSize() const { return m_szDockedClient; }
    void SetDockedClientSize(win::SIZE size) { m_szDockedClient = size; }
    win::SIZE GetFloatingClientSize() const { return m_szFloatingClient; }
    void SetFloatingClientSize(win::SIZE size) { m_szFloatingClient = size; }
    // The focus is inside the bar (themes draw an active caption); updated
    // at idle time.
    win::BOOL IsActive() const { return m_bActive; }
    // The caption strip's height (top border and caption) of the last
    // layout.
    int GetCaptionHeight() const { return m_nCaptionHeight; }

    // The floating size: the floating client size and the borders.
    win::SIZE CalcDynamicLayout(int length, win::DWORD mode) override;
    // The docked size for a row of the length.
    win::SIZE CalcDockingLayout(int length, win::DWORD mode, int width = 0) override;
    // The room between the window edge and the hosted window.
    win::RECT GetClientBorders();
    // The size the user dragged an edge to (hit-test code of the edge);
    // ignored below the minimum size.
    void MoveWithinLimits(int left, int top, int right, int bottom, int hitTest);
    // 1 in the caption strip, -2 elsewhere: the hosted window never counts
    // as the bar for tracked popups.
    int IsPointInBar(win::POINT screen) const override;
    void OnIdleUpdateCmdUI() override;
    // The face, the caption strip, then the caption's controls over it.
    void DrawCommandBar(win::CDC* dc, const win::RECT& clip) override;
    // The sizing edge under the screen point for the bar's position.
    win::LRESULT HitTestEdges(win::POINT screen);

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    // The size for the client size with the borders and caption; lays the
    // caption controls out.
    win::SIZE calcSize(int length, win::DWORD mode, win::SIZE clientSize);
    int measureCaption(win::SIZE* gripper);

    win::RECT m_rcBorders{3, 3, 3, 3};
    win::BOOL m_bResizable = win::TRUE;
    win::SIZE m_szMin{50, 50};
    win::BOOL m_bShowCaption = win::TRUE;
    win::BOOL m_bCaptionPopup = win::TRUE;
    int m_nCaptionHeight = 0;
    win::SIZE m_szDockedClient{200, 200};
    win::SIZE m_szFloatingClient{200, 200};
    win::HWND m_hwndChild = nullptr;
    win::CString m_strCaption;
    CCaptionPopupBar* m_pCaptionPopupBar;
    win::BOOL m_bActive = win::FALSE;
};

}  // namespace VNT
