// The dockable tool bar: a command bar that lives in a dock bar on one side
// of the frame, floats in a window of its own, or stands alone. It keeps
// where it was last docked (its MRU dock rectangle, in the dock bar's client
// coordinates, and the side) and where it last floated, and measures itself
// for a row of a dock bar through CalcDockingLayout.
#pragma once

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <memory>
#include <vector>

namespace win {
struct AFX_SIZEPARENTPARAMS;
}

namespace VNT {

class CSTKDockBar;
class CSTKDockContext;
class CSTKPopupBar;

// Ids of the tool bar's own controls and texts.
constexpr int kIdExpandButton = 9148;
constexpr int kIdCloseButton = 9149;
constexpr int kIdResetQuestion = 9173;
// The expand popup's "Add or Remove Buttons" entry and the list's reset entry.
constexpr int kIdAddRemoveButtons = 9122;
constexpr int kIdResetToolBar = 9123;
// The extra room the expand button takes at the end of a docked bar.
constexpr int kExpandButtonLength = 11;
// The site's message after a bar was reset (lParam the bar).
constexpr win::UINT STKWM_TOOLBARRESET = 10340;
// The site's message after a bar was shown or hidden (wParam the bar,
// lParam the visibility).
constexpr win::UINT STKWM_TOOLBARVISIBLE = 10325;

// Bar flags of tool bars: the sides it may dock at, floating, and the two
// layout bits (0x20 may hide controls that do not fit, 0x40 stretches over
// its own row); 0x100000 widens the bar over the free room of its row.
constexpr win::DWORD kBarFlagDockTop = 0x01;
constexpr win::DWORD kBarFlagDockBottom = 0x02;
constexpr win::DWORD kBarFlagDockLeft = 0x04;
constexpr win::DWORD kBarFlagDockRight = 0x08;
constexpr win::DWORD kBarFlagFloat = 0x10;
constexpr win::DWORD kBarFlagHideWrap = 0x20;
constexpr win::DWORD kBarFlagStretched = 0x40;
constexpr win::DWORD kBarFlagStretchedShared = 0x100000;
// The bar style bit of a gripper at the start of a docked bar (part of a
// new bar's style).
constexpr win::DWORD kBarStyleGripper = 0x00400000;
// Layout mode bits beyond the stretch and horizontal ones: the MRU width,
// docked in a horizontal or vertical row, the length is a height, and the
// layout is final (controls keep its rectangles).
constexpr win::DWORD LM_MRUWIDTH = 0x04;
constexpr win::DWORD LM_HORZDOCK = 0x08;
constexpr win::DWORD LM_VERTDOCK = 0x10;
constexpr win::DWORD LM_LENGTHY = 0x20;
constexpr win::DWORD LM_COMMIT = 0x40;
// Layout mode bit: controls that do not fit are hidden.
constexpr win::DWORD kLayoutHideWrap = 0x80;

class CSTKToolBar : public CSTKCommandBar, public ISTKToolBarResourceTarget {
    DECLARE_DYNCREATE(CSTKToolBar)
public:
    // The button at the end of a docked bar (or in a floating caption)
    // whose popup lists the controls that did not fit.
    class CControlButtonExpand : public CSTKControlPopup {
    public:
        CControlButtonExpand();
        // TRUE while a control of the bar is hidden for lack of room.
        win::BOOL HasHiddenControls() const { return m_bHiddenExists; }
        void SetRect(const win::RECT& rect) override;
        win::BOOL OnSetPopup(win::BOOL popup) override;
        void Draw(win::CDC* dc) override;

    private:
        win::BOOL m_bHiddenExists = win::FALSE;
    };
    // The close button of a floating caption: hides its bar.
    class CControlButtonHide : public CSTKControlButton {
    public:
        CControlButtonHide();
        void OnExecute() override;
        void Draw(win::CDC* dc) override;
    };

    // An entry of the "Add or Remove Buttons" list: a check item standing
    // for a control of the bar (its execution hides or shows the control),
    // or the reset entry of the bar.
    class CControlButtonCustomize : public CSTKControlButton {
    public:
        CControlButtonCustomize(CSTKControl* control, CSTKToolBar* resetBar);
        ~CControlButtonCustomize() override;
        CControlButtonCustomize(const CControlButtonCustomize&) = delete;
        CControlButtonCustomize& operator=(const CControlButtonCustomize&) = delete;
        CSTKControl* GetCustomizeControl() const { return m_pControl; }
        CSTKToolBar* GetResetBar() const { return m_pResetBar; }
        void OnExecute() override;

    private:
        CSTKControl* m_pControl;
        CSTKToolBar* m_pResetBar;
    };

    CSTKToolBar();
    ~CSTKToolBar() override;
    CSTKToolBar(const CSTKToolBar&) = delete;
    CSTKToolBar& operator=(const CSTKToolBar&) = delete;

    // The object that drags, resizes and toggles the bar; null for a
    // stand-alone bar, which cannot be dragged.
    CSTKDockContext* GetDockContext() const { return m_pDockContext.get(); }

    // The dock bar holding the bar while docked (null otherwise).
    CSTKDockBar* GetDockBar() const { return m_pDockBar; }
    void SetDockBar(CSTKDockBar* dockBar) { m_pDockBar = dockBar; }

    const win::RECT& GetMRUDockRect() const { return m_rcMRUDock; }
    void SetMRUDockRect(const win::RECT& rect) { m_rcMRUDock = rect; }
    int GetMRUDockPosition() const { return m_nMRUDockPosition; }
    void SetMRUDockPosition(int position) { m_nMRUDockPosition = position; }
    win::POINT GetMRUFloatPosition() const { return m_ptMRUFloat; }
    void SetMRUFloatPosition(win::POINT point) { m_ptMRUFloat = point; }

    win::BOOL IsBuiltIn() const { return m_bBuiltIn; }
    void SetBuiltIn(win::BOOL builtIn) { m_bBuiltIn = builtIn; }
    win::BOOL IsTearOff() const { return m_bTearOff; }
    void SetTearOff(win::BOOL tearOff) { m_bTearOff = tearOff; }
    // The bar is listed in the tool-bars context menu.
    win::BOOL IsContextMenuPresent() const { return m_bContextMenuPresent; }
    void SetContextMenuPresent(win::BOOL present) { m_bContextMenuPresent = present; }
    // The bar is listed in the customise dialog.
    win::BOOL IsCustomizeDialogPresent() const { return m_bCustomizeDialogPresent; }
    void SetCustomizeDialogPresent(win::BOOL present) { m_bCustomizeDialogPresent = present; }
    // The bar is left out when the command bars' layout is saved.
    win::BOOL IsLeftOutOfSaving() const { return m_bLeftOutOfSaving; }
    void SetLeftOutOfSaving(win::BOOL leftOut) { m_bLeftOutOfSaving = leftOut; }

    // The size of the docked bar for a row of the length in the layout
    // mode (LM_* bits and kLayoutHideWrap); width is the least thickness.
    // With LM_COMMIT the controls keep the rectangles of the layout.
    virtual win::SIZE CalcDockingLayout(int length, win::DWORD mode, int width = 0);

    // The size of the floating bar: a caption of the paint manager's height
    // with the close and expand buttons at its right end.
    virtual win::SIZE CalcDynamicLayout(int length, win::DWORD mode);
    // The borders around the controls.
    win::RECT GetBorders();
    win::BOOL IsCloseable() const { return m_bCloseable; }
    void SetCloseable(win::BOOL closeable) { m_bCloseable = closeable; }
    win::BOOL GetShowExpandButton() const { return m_bShowExpandButton; }
    void SetShowExpandButton(win::BOOL show) { m_bShowExpandButton = show; }
    // The controls hidden because they did not fit, in bar order.
    std::vector<CSTKControl*> GetHiddenControls() const;
    // Fills the popup with copies of the controls that did not fit.
    void FillExpandPopup(CSTKPopupBar* popup) const;

    // Replaces the controls with buttons for the ids (0 starts a group).
    void SetButtons(const win::UINT* ids, int count);
    // Loads the tool bar resource of the id (RT_TOOLBAR) through the
    // resource manager and, when asked, its icons; a bitmap of other than
    // 16 pixels sets the icon size.
    virtual win::BOOL LoadToolBar(win::UINT id, win::BOOL loadIcons = win::TRUE);
    // The same from the module (then the application's).
    win::BOOL LoadToolBar(win::HINSTANCE module, win::UINT id, win::BOOL loadIcons);
    win::BOOL LoadToolBarFrom(win::HINSTANCE module, win::UINT id, win::BOOL loadIcons) override {
        return LoadToolBar(module, id, loadIcons);
    }
    // Restores the controls of a built-in customisable bar, asking first
    // when ask is set (Cancel keeps them); FALSE when nothing was reset.
    virtual win::BOOL ResetToolBar(win::BOOL ask = win::TRUE);
    // Back to the controls the bar was made with (its original controls,
    // else its tool bar resource), without asking; FALSE when the bar has
    // neither, leaving its controls alone.
    win::BOOL ResetControls();
    // Fills the popup with one check item per control of the bar, at the
    // places of the bar's resource (a control the user removed is listed
    // unchecked there, one added later disabled), and the reset entry.
    void BuildCustomizePopup(CSTKPopupBar* popup);
    // The index of the first control at or after start with the id and the
    // type of control; -1 when none.
    static int FindSimilarControl(const CSTKControls* controls, const CSTKControl* control, int start);
    // Lays the bar out again: a docked bar through the frame's layout, a
    // floating one by resizing its window.
    void OnRecalcLayout() override;
    // The question a reset asks: the reset string with the bar's title.
    win::CString GetResetQuestion() const;
    void SetVisible(win::BOOL visible) override;
    // Docks the bar at side 0 to 3 or floats it (4) through its command
    // bars. A bar whose window is not made yet records the position it will
    // be made at; so does a bar without command bars, which answers FALSE as
    // it cannot move. Other positions answer FALSE and change nothing.
    win::BOOL SetPosition(int position) override;
    // Print preview hides the bar and leaving it shows the bar again when it
    // was visible; entering twice keeps the visibility of the first time.
    void SetPreviewMode(win::BOOL preview);
    win::BOOL IsPreviewMode() const { return m_bPreviewMode; }

    // A stand-alone bar, a child of the parent (a dialog or plain window):
    // it cannot be dragged or docked and passes Tab on like a dialog
    // control. The low 16 bits of style are the bar's style word.
    win::BOOL Create(win::DWORD style, win::CWnd* parent, win::UINT id);
    win::BOOL IsStandAlone() const { return m_bStandAlone; }
    // Tab on a stand-alone bar moves the focus to the parent's next (with
    // Shift: previous) tab stop and ends the tracking.
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;

    // Makes (or converts) the bar's window: a child of the parent while
    // docked, a pop-up owned by it while floating.
    win::BOOL CreateBarWindow(win::CWnd* parent, win::BOOL floating);

    // The bar style word (kBarStyleGripper and the low 16 bits).
    win::DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(win::DWORD style) { m_dwBarStyle = style; }
    void DrawCommandBar(win::CDC* dc, const win::RECT& clip) override;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    CSTKDockBar* m_pDockBar = nullptr;
    win::RECT m_rcMRUDock{0, 0, 0, 0};
    int m_nMRUDockPosition = 0;
    win::POINT m_ptMRUFloat{0, 0};
    win::BOOL m_bBuiltIn = win::TRUE;
    win::BOOL m_bTearOff = win::FALSE;
    win::BOOL m_bVisibleBeforePreview = win::FALSE;
    win::BOOL m_bPreviewMode = win::FALSE;
    win::BOOL m_bCloseable = win::TRUE;
    win::BOOL m_bShowExpandButton = win::TRUE;
    win::BOOL m_bContextMenuPresent = win::TRUE;
    win::BOOL m_bCustomizeDialogPresent = win::TRUE;
    win::BOOL m_bLeftOutOfSaving = win::FALSE;
    win::BOOL m_bInRecalcLayout = win::FALSE;
    win::BOOL m_bStandAlone = win::FALSE;
    win::DWORD m_dwBarStyle = kBarStyleGripper;

    std::unique_ptr<CSTKDockContext> m_pDockContext;

    win::SIZE calcDockingLayout(int length, win::DWORD mode, int width);
    // The window messages of dragging, resizing and the floating frame.
    win::BOOL onLButtonDown(win::POINT point);
    win::BOOL onLButtonDblClk(win::POINT point);
    // Outside customise mode the right button opens the tool-bars context
    // menu.
    win::BOOL onRButtonDown(win::POINT point);
    win::LRESULT onNcHitTest(win::LPARAM lParam);
    win::BOOL onNcLButtonDown(win::WPARAM hitTest, win::LPARAM lParam);
    win::BOOL onSetCursor();
    // The floating window follows its frame's activation, and the frame's
    // show, hide, enable and disable requests.
    win::LRESULT onFloatStatus(win::WPARAM flags);
    win::BOOL isOverGripper(win::POINT client);
    // The layout of a stand-alone bar in a frame or dialog that places its
    // bars through WM_SIZEPARENT.
    void onSizeParent(win::AFX_SIZEPARENTPARAMS* params);
    // Keeps the special button after the bar's own controls, so that the
    // keyboard meets it last, as it is drawn.
    void keepAfterControls(CSTKControl* special);
    // Adds the "Add or Remove Buttons" entry to the expand popup: a list per
    // bar of the row and the customise command.
    void addCustomizeEntry(CSTKPopupBar* popup);
    // The bar's expand (or close) button, made as a temporary control when
    // it has none.
    CSTKControl* specialControl(int id);
};

}  // namespace VNT
