// The drop-down and context menus of the command bars: a top-level window
// that places itself against its opener inside the monitor's work area,
// flips to the other side when it does not fit, scrolls when it is too
// tall, hides rarely used commands behind an expand button, can be torn
// off into a floating tool bar and resized by its grip. The popup tool
// bar is the same window laid out as a small tool bar.
#pragma once

#include "toolkit/commandbars/bars/CommandBar.h"

namespace VNT {

class CSTKToolBar;

// Direction flags: opens to the left of its anchor; drops down (or up)
// from it instead of opening beside it.
constexpr win::DWORD kPopupLeft = 0x1;
constexpr win::DWORD kPopupDown = 0x2;
// Centred across or down on its anchor point (a context menu asked for
// from the keyboard); taken once, when the popup is first placed.
constexpr win::DWORD kPopupCentre = 0x4;
constexpr win::DWORD kPopupVCentre = 0x8;
// Messages to the site: a popup is about to show, closed, was torn off.
constexpr win::UINT STKWM_POPUPSHOWING = 10331;
constexpr win::UINT STKWM_POPUPCLOSED = 10333;
constexpr win::UINT STKWM_TEAROFF = 10343;
// The expand button's id.
constexpr int kExpandButtonId = 9150;
// Popup timers: scrolling down and up, the gripper's hot state, the
// delayed expansion; their intervals.
constexpr win::UINT_PTR kScrollDownTimer = 5001;
constexpr win::UINT_PTR kScrollUpTimer = 5002;
constexpr win::UINT_PTR kGripperTimer = 5003;
constexpr win::UINT_PTR kExpandTimer = 5004;
constexpr win::UINT kScrollInterval = 80;
constexpr win::UINT kExpandDelay = 900;
constexpr int kScrollButtonHeight = 16;
// No popup reaches this far above the work area's bottom.
constexpr int kWorkAreaBottomMargin = 5;
// A tear-off happens this far outside the gripper.
constexpr int kTearOffDistance = 10;

// What plays the popup sound instead of the menu sound player (tests
// register here to hear it).
using STKMenuSoundHandler = void (*)();
void STKSetMenuSoundHandler(STKMenuSoundHandler handler);

class CSTKPopupBar : public CSTKCommandBar {
    DECLARE_DYNCREATE(CSTKPopupBar)
public:
    CSTKPopupBar();
    ~CSTKPopupBar() override;

    static CSTKPopupBar* CreatePopupBar(CSTKCommandBars* commandBars);

    win::BOOL IsPopupBar() const override { return win::TRUE; }
    CSTKCommandBar* GetParentCommandBar() const override;
    win::BOOL IsVisible() const override;
    win::BOOL Popup(CSTKControl* opener, win::BOOL selectFirst) override;
    // Opens at the point without an opener, keeping out of the rectangle.
    win::BOOL PopupAt(int x, int y, const win::RECT* exclude = nullptr);
    win::BOOL SetTrackingMode(int mode, win::BOOL selectFirst = win::TRUE, win::BOOL keyboard = win::FALSE) override;
    win::BOOL SetSelected(int index, int how = 0) override;
    void OnControlsChanged() override;
    void OnRecalcLayout() override;
    void DelayLayout() override { Redraw(); }
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;
    void EnsureVisible(CSTKControl* control) override;
    void OnMouseMove(win::POINT point) override;
    void DrawCommandBar(win::CDC* dc, const win::RECT& clip) override;
    int GetResizeMode() const override { return m_nResizeMode; }

    // The popup's size (length 0: a fresh layout).
    virtual win::SIZE CalcDynamicLayout(int length, win::DWORD mode);
    // The popup's screen rectangle for the size.
    win::RECT CalculatePopupRect(win::SIZE size);
    // Direction, exclusion and anchor from the opener.
    void UpdateFlags();
    win::DWORD GetPopupFlags() const { return m_popupFlags; }
    void SetPopupFlags(win::DWORD flags) { m_popupFlags = flags; }
    const win::RECT& GetExcludeRect() const { return m_rcExclude; }

    // Scrolling: the controls shown from the first visible index to the
    // end index; anchorEnd lays out from the end.
    void AdjustScrolling(const win::SIZE* size, win::BOOL anchorEnd, win::BOOL redraw);
    win::BOOL IsScrolling() const { return m_bScrolling; }
    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetEndIndex() const { return m_nEndIndex; }
    // The scroll buttons (empty when not shown): down at the bottom, up at the top.
    const win::RECT& GetScrollDownRect() const { return m_rcScrollDown; }
    const win::RECT& GetScrollUpRect() const { return m_rcScrollUp; }
    // Moves by one control (positive: down).
    void Scroll(int direction);

    // Personalised menus.
    void ExpandBar();
    void UpdateExpandingState();
    win::BOOL HasHiddenCommands() const { return m_bHasHidden; }
    win::BOOL IsExpanded() const { return m_bExpanded; }
    // The first visible default item: its index (by position) or id; -1.
    int GetDefaultItem(win::BOOL byPosition) const;

    // Tear-off: an empty id switches it off.
    void SetTearOffPopup(const win::CString& caption, int id, int width = 400);
    win::BOOL IsTearOffPopup() const { return m_bTearOffPopup; }
    const win::RECT& GetTearOffGripperRect() const { return m_rcTearOffGripper; }
    CSTKToolBar* GetTornOffBar() const { return m_pTearOffBar; }
    const win::RECT& GetResizeRect() const { return m_rcResize; }

    // 0 system default, 1 random, 2 unfold, 3 slide, 4 fade, 5 none: the
    // type the next first showing uses.
    int GetAnimationType() const;
    win::BOOL IsShadowEnabled() const { return m_bShowShadow; }
    void SetShadowEnabled(win::BOOL enabled) { m_bShowShadow = enabled; }
    win::BOOL IsContextMenu() const { return m_bContextMenu; }
    void SetContextMenu(win::BOOL contextMenu) { m_bContextMenu = contextMenu; }
    void Copy(const CSTKPopupBar* source, win::BOOL recursive);
    // The opener goes away: an open popup of it closes and forgets it.
    void OnOpenerRemoved(CSTKControl* opener);
    // Re-places the open popup after its resizable control changed size.
    void UpdateLocation();

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnTimer(win::UINT_PTR id) override;
    win::RECT GetBorders() const;
    win::BOOL createPopupWindow();
    void destroyPopupWindow();
    void placeWindow(const win::RECT& rect);
    // New shadows for the window where it now stands (none when the bar's
    // shadow is off).
    void placeShadows();
    void animatePopup();
    // Shows the popup at its new rectangle by unfolding its rarely used
    // commands over the screen it covers (an expanded menu).
    void reshowAnimated(const win::RECT& rect);
    void trackTearOff();
    void trackResize(win::POINT start);
    void showTearOffBar(win::POINT cursor);
    void hideTearOffBar();
    CSTKControl* findResizable() const;

    CSTKControl* m_pOpener = nullptr;
    win::POINT m_ptAnchor{0, 0};
    win::RECT m_rcExclude{0, 0, 0, 0};
    win::DWORD m_popupFlags = 0;
    win::BOOL m_bLayoutGuard = win::FALSE;
    win::BOOL m_bHasHidden = win::FALSE;
    win::BOOL m_bExpanded = win::FALSE;
    win::BOOL m_bFirstShow = win::FALSE;
    win::BOOL m_bTearOffPopup = win::FALSE;
    win::RECT m_rcTearOffGripper{0, 0, 0, 0};
    win::RECT m_rcResize{0, 0, 0, 0};
    int m_nResizeMode = 0;
    win::BOOL m_bGripperHot = win::FALSE;
    win::BOOL m_bTearing = win::FALSE;
    CSTKToolBar* m_pTearOffBar = nullptr;
    win::CString m_strTearOffCaption;
    int m_nTearOffId = 0;
    int m_nTearOffWidth = 400;
    win::BOOL m_bShowShadow = win::TRUE;
    win::RECT m_rcToolBarBorders{2, 4, 2, 4};
    win::BOOL m_bContextMenu = win::FALSE;
    win::BOOL m_bScrolling = win::FALSE;
    int m_nFirstVisible = 0;
    int m_nEndIndex = 0;
    win::RECT m_rcScrollDown{0, 0, 0, 0};
    win::RECT m_rcScrollUp{0, 0, 0, 0};
    win::SIZE m_szLast{0, 0};
    win::RECT m_rcLast{0, 0, 0, 0};
};

class CSTKPopupToolBar : public CSTKPopupBar {
    DECLARE_DYNCREATE(CSTKPopupToolBar)
public:
    CSTKPopupToolBar() { m_barType = stkBarTypeNormal; }
    static CSTKPopupToolBar* CreatePopupToolBar(CSTKCommandBars* commandBars);
    // Always the tool-bar form over the bar's MRU width.
    win::SIZE CalcDynamicLayout(int length, win::DWORD mode) override;
};

}  // namespace VNT
