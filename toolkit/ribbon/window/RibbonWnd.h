// The ribbon's window: a command bar of the ribbon type (a menu bar of the
// command bars) that the command bars dock along the top of the frame like
// any other bar, so it is listed with the tool bars and takes controls
// dropped on it while the command bars are customised. It can also stand
// alone as a child along the top of a plain frame. It lays the ribbon out
// for the width its dock row offers (or the frame's size), draws it through
// the ribbon theme and turns mouse, wheel and keys into the ribbon's
// operations. A held group-scroll button repeats on a timer; caption clicks
// reach the frame as system commands.
#pragma once

#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/keys/KeyboardTip.h"
#include "toolkit/common/tips/ToolTipContext.h"
#include "toolkit/ribbon/paint/RibbonTheme.h"
#include "toolkit/ribbon/window/RibbonBarControls.h"
#include "toolkit/ribbon/window/RibbonControlTab.h"
#include "toolkit/ribbon/window/RibbonGroupButtons.h"
#include "toolkit/ribbon/window/RibbonPopupWnd.h"
#include "toolkit/ribbon/window/RibbonTabAccessible.h"

#include <memory>
#include <vector>

namespace VNT {

class CSTKCommandBars;

// The frame side for a real frame window: recalculation requests and
// system commands are posted to it.
class CSTKRibbonFrameIntegration : public CSTKFrameIntegration {
public:
    explicit CSTKRibbonFrameIntegration(win::HWND frameWindow) : m_frame(frameWindow) {}
    // Message posted to the frame to recalculate its layout.
    static constexpr win::UINT kRecalcMessage = 0x363;
    void RequestRecalc() override;
    void PostSysCommand(int command, win::POINT screen) override;

private:
    win::HWND m_frame;
};

class CSTKRibbonWnd : public CSTKMenuBar {
public:
    // The timer of a held group-scroll button.
    static constexpr win::UINT_PTR kScrollTimer = 17821;
    // The command-bar flags of the ribbon: it keeps its controls when the
    // frame's menu changes and stretches over its own row.
    static constexpr win::DWORD kRibbonBarFlags = 0x440;

    CSTKRibbonWnd(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme);
    ~CSTKRibbonWnd() override;

    // The bar's controls: a command-bar control for every control of the
    // ribbon's groups (see CSTKRibbonBarControls), brought in line with the
    // ribbon at each layout.
    CSTKRibbonBarControls* GetRibbonControls() const { return m_barControls; }
    // The tab row (id 9604) and the group-scroll buttons among them.
    CSTKRibbonControlTab* GetTabControl() const { return m_tabControl; }
    CSTKRibbonControlGroupsScroll* GetScrollButton(bool towardStart) const {
        return towardStart ? m_scrollLeft : m_scrollRight;
    }

    // A stand-alone child along the top of `frame` (no command bars dock it).
    win::BOOL CreateRibbon(win::HWND frame);
    // Docks the ribbon at the top through the command bars, which take over
    // the caller's reference (the ribbon must be made with new) and list it
    // with the tool bars under `title` as a built-in bar, and hooks the
    // frame for its menu mode; FALSE (the ribbon released) when its window
    // cannot be made. The bar and the theme must outlive the command bars.
    win::BOOL DockInCommandBars(CSTKCommandBars* commandBars, const win::CString& title, int id);
    // Lays the ribbon out for the frame's client size and moves the window
    // over its top; answers the ribbon's height (0 in a small frame). A
    // docked ribbon asks its command bars to lay the frame out instead.
    int RecalcLayout(int frameWidth, int frameHeight);
    // The dock row's measure: the whole offered length by the ribbon's
    // height for it (0 while the frame is under the ribbon's minimum size).
    win::SIZE CalcDockingLayout(int length, win::DWORD mode, int width = 0) override;
    void SetVisible(win::BOOL visible) override;
    // The ribbon's tabs and groups are the host's, not a tool bar's
    // controls: a reset from the customise sheet changes nothing.
    win::BOOL ResetToolBar(win::BOOL ask = win::TRUE) override;
    void DrawCommandBar(win::CDC* dc, const win::RECT& clip) override;
    // Customise mode: a control dragged over the ribbon lands in a group of
    // the selected tab or in the quick-access toolbar (a copy of it); the
    // drop place shows as an I-beam. A group's own control dropped back on
    // its place stays, taking or losing its group start; dropped elsewhere
    // on the ribbon it moves (or, with Ctrl, is copied) there.
    int OnCustomizeDragEnter(CSTKControl* dragged, win::POINT point, int effect) override;
    void OnCustomizeDragLeave() override;
    int OnCustomizeDragOver(CSTKControl* dragged, win::POINT point, int effect) override;
    int OnCustomizeDrop(CSTKControl* dragged, int effect, win::POINT point, win::POINT start) override;
    // The hooked frame's menu mode: Alt or F10 (a key-menu command without
    // a character) and Alt with a letter reach the ribbon's keyboard; the
    // ribbon takes the focus while it tracks.
    int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                      win::LRESULT& result) override;

    // The system button's popup (none: the button opens nothing).
    void SetSystemPopup(CSTKRibbonSystemPopup* popup) { m_systemPopup = popup; }
    // The open popup (a collapsed group, a minimised ribbon's tab, the
    // system popup, the quick-access overflow or a menu), none when closed.
    CSTKRibbonPopupWnd* GetPopup() const {
        return m_popup && !m_popup->closeRequested && m_popup->GetSafeHwnd() ? m_popup.get() : nullptr;
    }
    void ClosePopup();
    // The command bars whose options and customise mode the idle command
    // update follows (none: the defaults).
    // With their keyboard-tip option on, the command bars' tip windows show
    // the ribbon's keyboard tips.
    void SetCommandBars(CSTKCommandBars* commandBars) {
        m_commandBars = commandBars;
        CSTKCommandBar::SetCommandBars(commandBars);
    }
    int GetTipWindowCount() const { return static_cast<int>(m_tipWindows.size()); }
    CSTKCommandBarKeyboardTip* GetTipWindow(int index) const {
        return m_tipWindows.at(static_cast<std::size_t>(index)).get();
    }
    // The idle command update against the frame's command route.
    void UpdateCommandUI();
    // The tab row's accessible object (answered for the tab control's id).
    CSTKRibbonTabAccessible& TabAccessible() { return m_tabAccessible; }

    // The tool tips of tabs and controls, shown through the toolkit's
    // shared tip window.
    CSTKToolTipContext& ToolTips() { return m_toolTips; }
    // The tab row's tips are the tab control's (the control under the point
    // answers, as in the command bars' tool hit test); the other controls'
    // come from the ribbon's layout.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;
    // Another bar turning hot takes the mouse's selection away, not the
    // keyboard's while the ribbon tracks.
    void OnHotLost() override;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    win::LRESULT handleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // The window messages handleMessage answers, one a message; those
    // that return bool say whether they used the message.
    void onPaint();
    void onLButtonDown(int x, int y);
    // The steps of a left press, each true when it used the press.
    bool customizePress(int x, int y);
    bool closePopupOnPress(int x, int y);
    bool pressBarControl(int x, int y);
    bool onTimer(win::WPARAM id);
    void stopScrolling(bool releaseCapture);
    void onRButtonUp(int x, int y);
    void onLButtonDblClk(int x, int y);
    void onMouseMove(int x, int y);
    void onMouseLeave();
    void onMouseWheel(win::WPARAM wParam);
    bool onKeyDown(win::WPARAM key, bool systemKey);
    bool onSetCursor(win::LPARAM lParam);
    bool onPopupClosed(win::LPARAM popup);
    void onRButtonDown();
    // The messages the ribbon leaves to the command bar (accessibility,
    // activation, destruction), the rest to the window.
    win::LRESULT defaultMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // The frame: the command bars' site while docked, else the parent.
    win::HWND frameWindow() const;
    // The frame's client height.
    int siteClientHeight() const;
    // Gives the focus back to the window that had it before the frame's
    // menu mode, once the ribbon no longer tracks.
    void restoreFocus();
    void redraw();
    void openPopup(const win::RECT& below, win::SIZE size, CSTKRibbonPopupWnd::DrawHandler draw,
                   CSTKRibbonPopupWnd::ClickHandler click, std::shared_ptr<void> keep);
    void openGroupPopup(const CSTKRibbonControl& button);
    // Shows, refreshes or closes the popup window to match the ribbon's
    // open group popup or minimised ribbon's tab popup.
    void syncGroupPopup();
    // Shows the ribbon's keyboard tips in the command bars' tip windows
    // (when they are asked for), or takes the windows down.
    void syncTipWindows();
    // A key for the ribbon; true when used.
    bool onKey(int key, bool systemKey);
    void openTabPopup();
    // A press on a group-scroll button: scrolls once and repeats on a
    // timer while the button is held.
    void pressScroll(bool towardStart);
    // Gives a group's option or popup button made for the list its handlers.
    void bindGroupButton(CSTKControl* control);
    void openSystemPopup(const CSTKRibbonControl& button);
    void openMenu(const win::RECT& below, std::vector<STKRibbonMenuItem> items);
    bool openFor(CSTKRibbonControl* control);
    // Brings the command-bar controls in line with the ribbon's layout.
    void syncBarControls();
    // Records the ribbon's keyboard selection as the bar's selected control
    // (chosen by a key): the tab control while the tab row has the
    // keyboard, else the command-bar control of the selected control, else
    // none.
    void syncSelection();
    // The ribbon's command-bar control for a control of its groups (none
    // while it has not made one).
    const CSTKControl* ownBarControl(const CSTKRibbonControl& control) const;
    // The ribbon form of a control dragged onto the ribbon (none for a
    // control that has none).
    std::shared_ptr<CSTKRibbonControl> droppedControl(const CSTKControl* dragged) const;
    STKRibbonPopupPtr m_popup;
    CSTKRibbonBarControls* m_barControls = nullptr;
    CSTKRibbonControlTab* m_tabControl = nullptr;
    CSTKRibbonControlGroupsScroll* m_scrollLeft = nullptr;
    CSTKRibbonControlGroupsScroll* m_scrollRight = nullptr;
    // The group popup the open popup window shows (none: another kind).
    const CSTKRibbonGroupPopup* m_groupPopupShown = nullptr;
    // The tab the open popup window shows (none: another kind).
    const CSTKRibbonTab* m_tabPopupShown = nullptr;
    CSTKRibbonSystemPopup* m_systemPopup = nullptr;
    CSTKCommandBars* m_commandBars = nullptr;
    std::vector<std::unique_ptr<CSTKCommandBarKeyboardTip>> m_tipWindows;
    std::vector<STKRibbonKeyboardTip> m_tipWindowsShown;
    CSTKRibbonBar& m_bar;
    STKPaintThemes::CSTKRibbonTheme& m_theme;
    CSTKRibbonTabAccessible m_tabAccessible{m_bar};
    CSTKToolTipContext m_toolTips;
    win::HWND m_focusBefore = nullptr;
    int m_scrolling = 0;  // 1 toward the start, 2 toward the end
    bool m_repeating = false;
};

}  // namespace VNT
