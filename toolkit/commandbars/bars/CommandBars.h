// The command bars object of a frame: the customise mode, the actions and
// their switch, the paint-manager selection, the site window, the record of
// hidden and used commands, the options bars read, the tool bars made
// through the tool-bar class pointer, the menu bar among them, the four
// dock bars they dock in, the context menus, and the shortcut manager. The
// site hands it the messages it pre-translates and receives: Alt shows the
// keyboard cues and opens controls by mnemonic, accelerators go through the
// shortcut manager, and keyboard tips show over the bar being driven.
// Routing of the frame's messages and the mnemonic search are in
// CommandBarsKeys.cpp, keyboard tips in CommandBarsTips.cpp, popups, hidden
// commands and the expand popups in CommandBarsPopups.cpp.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"
#include "platform/window/WinTypes.h"

#include <set>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKCommandBarKeyboardTip;
class CSTKControl;
class CSTKDockBar;
class CSTKToolBar;
class CSTKPopupBar;
class CSTKControlActions;
class CSTKPaintManager;
class CSTKShortcutManager;

// The site's message before a bar is made (lParam the creation record).
constexpr win::UINT kSiteCreateBar = 10337;
// The message that tells the customise window (else the site) which control
// is selected for customisation (wParam the control or 0).
constexpr win::UINT kSiteCustomizeSelection = 10327;
// The timer a popup bar gets posted so that it shows its own keyboard tips.
constexpr win::UINT_PTR kKeyboardTipsTimer = 52426;
// The command that opens the customise dialog.
constexpr int kIdCustomize = 35001;
// The site's message before the tool-bars context menu opens (wParam as
// the caller gave it, lParam the popup, which the site may change).
constexpr win::UINT kSiteToolBarsContextMenu = 10332;

// Flags of the keyboard-cues-use option.
constexpr int kCuesSearchAllBars = 0x1;
constexpr int kCuesNeverOpen = 0x2;
constexpr int kCuesExplicitOnly = 0x4;

// The popup bars a site shows as context menus.
class CSTKCommandBarsContextMenus {
public:
    CSTKCommandBarsContextMenus() = default;
    ~CSTKCommandBarsContextMenus() { RemoveAll(); }
    CSTKCommandBarsContextMenus(const CSTKCommandBarsContextMenus&) = delete;
    CSTKCommandBarsContextMenus& operator=(const CSTKCommandBarsContextMenus&) = delete;

    // Takes over the caller's reference and flags the popup as a context menu.
    void Add(CSTKPopupBar* popup);
    int GetCount() const { return static_cast<int>(m_arrPopups.size()); }
    // Null outside 0..count-1.
    CSTKPopupBar* GetAt(int index) const;
    // The first popup with the bar id; null when none has it.
    CSTKPopupBar* FindCommandBar(int id) const;
    void RemoveAll();

private:
    std::vector<CSTKPopupBar*> m_arrPopups;
};

class CSTKCommandBars : public win::CCmdTarget {
public:
    CSTKCommandBars();
    ~CSTKCommandBars() override;
    CSTKCommandBars(const CSTKCommandBars&) = delete;
    CSTKCommandBars& operator=(const CSTKCommandBars&) = delete;

    // Remembers the site; a site with a window makes these command bars
    // customizable when it handles the customise command, and lays them out
    // right to left when it does.
    void SetSite(win::CWnd* site);
    win::CWnd* GetSite() const { return m_pSite; }
    // TRUE when the site now lays out right to left, else what SetSite saw.
    win::BOOL IsLayoutRTL() const;
    // The resource id of the active MDI child's document template (the
    // child's own id without a document, the frame's without a child); 0
    // when the site is not an MDI frame.
    win::UINT GetActiveDocTemplate() const;
    win::BOOL IsRightToLeft() const { return IsLayoutRTL(); }
    win::BOOL IsCustomizable() const { return m_bCustomizable; }
    void SetCustomizable(win::BOOL customizable) { m_bCustomizable = customizable; }

    win::BOOL IsCustomizeMode() const { return m_bCustomize; }
    // Enters or leaves customise mode: the selection for customisation is
    // cleared, every bar lays itself out again and the cues follow the mode.
    void SetCustomizeMode(win::BOOL customize);
    void SwitchCustomizeMode(win::BOOL customize) { SetCustomizeMode(customize); }
    win::BOOL IsQuickCustomizeMode() const { return m_bQuickCustomize; }
    // The same without touching the bars; the quick flag follows too.
    void SetQuickCustomizeMode(win::BOOL quick);

    CSTKControlActions* GetActions() const { return m_pActions; }
    CSTKShortcutManager* GetShortcutManager() const { return m_pShortcutManager; }
    void EnableActions(win::BOOL enable = win::TRUE) { m_bEnableActions = enable; }
    win::BOOL IsActionsEnabled() const { return m_bEnableActions; }
    CSTKCommandBarsContextMenus* GetContextMenus() { return &m_contextMenus; }

    // Its own paint manager, else the global one.
    CSTKPaintManager* GetPaintManager() const;
    // Takes over a reference of the paint manager (null: follow the
    // global one), refreshes its metrics and redraws the bars.
    void SetPaintManager(CSTKPaintManager* paintManager);
    // Selects a paint manager by its theme number.
    void SetTheme(int theme);

    // Hidden commands show in personalised menus only once used or when
    // the menu is expanded.
    void HideCommand(int id);
    void HideCommands(const int* ids, int count);
    void SetRarelyUsedCommands(const int* ids, int count) { HideCommands(ids, count); }
    // Records the use of a hidden command.
    void SetCommandUsed(int id);
    win::BOOL IsCommandUsed(int id) const;
    win::BOOL IsCommandHidden(int id) const;
    // Forgets every used command.
    void ResetUsageData();
    void ForgetUsedCommands() { ResetUsageData(); }
    // A control is hidden with its command; a popup control (with the
    // auto-hide option) when every control of its sub-bar is hidden, never
    // when the sub-bar is absent or empty.
    win::BOOL IsControlHidden(const CSTKControl* control) const;

    // The options bars and popups read.
    struct Options {
        // Personalised menus: show every command, expand after a delay.
        win::BOOL bAlwaysShowFullMenus = win::TRUE;
        win::BOOL bShowFullAfterDelay = win::TRUE;
        win::BOOL bToolBarScreenTips = win::TRUE;
        win::BOOL bToolBarAccelTips = win::FALSE;
        win::BOOL bLargeIcons = win::FALSE;
        win::BOOL bSyncFloatingBars = win::TRUE;
        // Docked tool bars always keep room for their expand button.
        win::BOOL bShowExpandButtonAlways = win::TRUE;
        win::BOOL bDblClickFloat = win::FALSE;
        win::BOOL bShowTextBelowIcons = win::FALSE;
        win::BOOL bAltDragCustomization = win::TRUE;
        // A popup control whose controls are all hidden is hidden.
        win::BOOL bAutoHideUnusedPopups = win::TRUE;
        // Set by changes of the hidden or used commands, the modes and bar
        // visibility; cleared after the bars are saved or loaded.
        win::BOOL bDirtyState = win::FALSE;
        win::BOOL bShowPopupBarToolTips = win::FALSE;
        // Popup animation: 0 system default, 1 random, 2 unfold, 3 slide,
        // 4 fade, 5 none.
        int animation = 0;
        // Popups fill their controls' shortcut texts from the shortcut manager.
        win::BOOL bAutoUpdateShortcuts = win::TRUE;
        // kCuesSearchAllBars, kCuesNeverOpen (the value 2 alone),
        // kCuesExplicitOnly.
        int keyboardCuesUse = kCuesSearchAllBars;
        win::BOOL bShowStatusText = win::TRUE;
        win::SIZE szIcons{0, 0};
        win::SIZE szLargeIcons{0, 0};
        win::SIZE szPopupIcons{0, 0};
        // Alt with a number-pad digit may open a control.
        win::BOOL bUseNumPadMnemonics = win::FALSE;
        win::BOOL bPopupsSaveBits = win::TRUE;
        win::BOOL bDisableIfNoHandler = win::TRUE;
        // Tall popups wrap into columns instead of scrolling.
        win::BOOL bAllowColumns = win::FALSE;
        std::set<int> hiddenCommands;
        std::set<int> usedCommands;
        // Keyboard tips replace the underlined cues.
        win::BOOL bShowKeyboardTips = win::FALSE;
        // 0 cues always shown, 1 never, 2 as the system says.
        int keyboardCuesShow = 0;
        CSTKCommandBars* pOwner = nullptr;

        // Stores the mode and sets the owner's cue state from it.
        void ShowKeyboardCues(int mode);
    };
    Options& GetOptions() { return m_options; }
    const Options& GetOptions() const { return m_options; }

    // The control selected for customisation (referenced); the old one and
    // the new one are redrawn, and the customise window (else the site) is
    // told.
    CSTKControl* GetDragControl() const { return m_pDragControl; }
    void SetDragControl(CSTKControl* control);
    void SelectCustomizeControl(CSTKControl* control) { SetDragControl(control); }
    // The window of the open customise dialog (null when none is open):
    // the site stays open while it is.
    win::CWnd* GetCustomizeDialog() const { return m_pCustomizeDialog; }
    void SetCustomizeDialog(win::CWnd* dialog) { m_pCustomizeDialog = dialog; }

    // The current help id (the selected control's, for F1).
    int GetHelpId() const { return m_nHelpId; }
    void SetHelpId(int id) { m_nHelpId = id; }

    // Opens the popup at the screen point for the owner (else the window the
    // popup belongs to) and runs a modal loop until it closes. Flags:
    // TPM_RIGHTBUTTON (the right button chooses), TPM_NONOTIFY (no
    // command-UI update), TPM_RETURNCMD (the chosen id is answered instead
    // of sent), TPM_RECURSE 0x0001 (popups already open stay), TPM_RIGHTALIGN.
    // Without TPM_RETURNCMD the answer is TRUE when the popup opened. The
    // release of the click that opened it is swallowed.
    static int TrackPopupMenu(CSTKPopupBar* popup, win::UINT flags, int x, int y, win::CWnd* owner = nullptr,
                              const win::RECT* exclude = nullptr);
    // Tracks a popup made from the menu's items the same way (for the
    // command bars given, or none) and releases it; FALSE when the menu
    // gives no popup.
    static int TrackMenuAsPopup(win::HMENU menu, win::UINT flags, int x, int y, win::CWnd* owner = nullptr,
                                const win::RECT* exclude = nullptr, CSTKCommandBars* commandBars = nullptr);
    // Closes every tracked popup of the thread.
    static void ClosePopups();

    // A new popup (the caller's reference) holding the tool-bars list
    // placeholder: one check item per listed tool bar when it opens.
    virtual CSTKPopupBar* GetToolBarsPopup();
    // The tool-bars context menu at the screen point (right-aligned in a
    // right-to-left layout), after the site saw it (kSiteToolBarsContextMenu);
    // tracked until it closes. Nothing in customise mode or when the site
    // left the popup empty.
    virtual void ShowToolBarsContextMenu(win::WPARAM wParam, int x, int y);

    // Mnemonic comparison: the same character ignoring case.
    static win::BOOL CompareMnemonic(char mnemonic, win::UINT key);

    // A new tool bar of the tool-bar class pointer's class, kept (and
    // destroyed) by these command bars.
    CSTKCommandBar* AddToolBar();
    int GetCount() const { return static_cast<int>(m_arrBars.size()); }
    // Null outside 0..count-1.
    CSTKCommandBar* GetAt(int index) const;
    int FindIndex(const CSTKCommandBar* bar) const;
    // A tool bar titled title with the bar id, docked at the top (floating
    // when tearOff); null when its window cannot be made.
    virtual CSTKToolBar* AddToolBar(const win::CString& title, int id, win::BOOL tearOff = win::FALSE);
    // The same for a bar made by the caller (a tool bar of a derived class),
    // whose reference is taken over; null (the bar released) when its window
    // cannot be made.
    CSTKToolBar* AttachToolBar(CSTKToolBar* bar, const win::CString& title, int id, win::BOOL tearOff = win::FALSE);
    // The first bar with the id; id 0 gives null.
    CSTKCommandBar* GetToolBar(int id) const;
    // The next visible bar from index in the direction (+1 or -1), wrapping
    // once; index itself when no other is visible; -1 without bars.
    int GetNextVisibleBar(int index, int direction) const;
    // Hides the bar, takes it out of its dock bar and the array and
    // releases it; nothing for a bar that is not here.
    void RemoveToolBar(CSTKCommandBar* bar);
    void RemoveBar(CSTKCommandBar* bar) { RemoveToolBar(bar); }
    // Removes every bar.
    void RemoveAll();
    // Shows a hidden bar, hides a visible one.
    void ToggleVisible(int index);

    // The menu bar: the bar that menu mnemonics and Alt go to. A bar not
    // yet here is appended (its reference taken over); null clears.
    void SetMenuBar(CSTKCommandBar* bar);
    CSTKCommandBar* GetMenuBar() const { return m_pMenuBar; }

    // The four dock bars, children of the site: top, bottom, left, right.
    void EnableDocking();
    // The dock bar of the side 0 to 3 (null otherwise or before docking).
    CSTKDockBar* GetDockBar(int side) const;
    // Docks the bar in the dock bar at the screen rectangle (null: a new
    // last row); FALSE without a dock bar.
    win::BOOL DockCommandBar(CSTKToolBar* bar, const win::RECT* screenRect, CSTKDockBar* dockBar);
    win::BOOL DockCommandBar(CSTKToolBar* bar, int side);
    // Makes the bar a floating window out of its dock bar; FALSE when its
    // window cannot be made.
    win::BOOL FloatCommandBar(CSTKToolBar* bar);
    // The dock bar a dragged bar at the screen point would dock in: the
    // current one first, then top, bottom, left, right; each takes points
    // strictly less than 20 pixels outside its window.
    CSTKDockBar* CanDock(win::POINT screen, CSTKDockBar* current = nullptr) const;
    // Lays the site out again, at once or at the next idle time.
    void RecalcFrameLayout(win::BOOL delay = win::FALSE);
    void LockRecalcLayout(win::BOOL lock) { m_bRecalcLock = lock; }
    // Every control hears of the theme, every visible bar lays out again,
    // the site's status bar is redrawn and the frame laid out.
    void RedrawCommandBars();
    void RecalcForIconSize() { RedrawCommandBars(); }
    // Every visible bar redraws itself.
    void RedrawVisibleBars();
    // Print preview: shortcuts are off and tool bars hidden while it
    // shows; leaving it shows the bars that were visible again.
    void OnSetPreviewMode(win::BOOL preview);

    // The site's hooks. PreTranslateFrameMessage gets every message the
    // site pre-translates, OnFrameWndMsg every message it receives; TRUE
    // consumes the message (result then holds the answer).
    win::BOOL PreTranslateFrameMessage(win::MSG* msg);
    win::BOOL OnFrameWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    // Alt with a key: the control of the searched bar whose mnemonic the key
    // types is selected, and run unless another matches as well.
    virtual win::BOOL OnFrameAccel(win::UINT virtualKey);
    // The control the key's mnemonic names in the bar (or, with
    // kCuesSearchAllBars, the bars after it); ambiguous when a second one
    // matches.
    CSTKControl* FindAccelControl(CSTKCommandBar* bar, win::UINT virtualKey, win::BOOL& ambiguous) const;
    win::BOOL IsIgnoreShiftMenuKey() const { return m_bIgnoreShiftMenuKey; }
    void SetIgnoreShiftMenuKey(win::BOOL ignore) { m_bIgnoreShiftMenuKey = ignore; }

    // Keyboard cues: underlined mnemonics. With the toggle on they show only
    // while the keyboard is used.
    win::BOOL IsKeyboardCuesVisible() const { return m_bKeyboardCuesVisible; }
    win::BOOL IsKeyboardCuesToggle() const { return m_bKeyboardCuesToggle; }
    void ShowKeyboardCues(win::BOOL show);
    // Starts keyboard use of the bar (direction 0) or the next visible one
    // in the direction: popups close, cues show, its first control is
    // selected. FALSE when no bar qualifies.
    win::BOOL ActivateBar(CSTKCommandBar* bar, int direction = 0);
    win::BOOL StartKeyboardNavigation(CSTKCommandBar* bar, int direction = 0) { return ActivateBar(bar, direction); }
    // Told by bars when they enter (mode non-zero) or leave tracking.
    void OnTrackingModeChanged(CSTKCommandBar* bar, int mode);

    // Keyboard tips: small windows naming the characters that reach each
    // control of the bar and each other visible bar; shown only while the
    // keyboard-tips option is on.
    void ShowKeyboardTips(CSTKCommandBar* bar, int level);
    // The same for the bar showing tips now.
    void ShowKeyboardTips(int level) { ShowKeyboardTips(m_pKeyboardTipsBar, level); }
    void HideKeyboardTips();
    int GetKeyboardTipsLevel() const { return m_nKeyboardTipsLevel; }
    // The level when the bar shows the tips, else 0.
    int GetKeyboardTipsLevel(const CSTKCommandBar* bar) const;
    CSTKCommandBar* GetKeyboardTipsBar() const { return m_pKeyboardTipsBar; }
    int GetKeyboardTipCount() const { return static_cast<int>(m_arrKeyboardTips.size()); }
    CSTKCommandBarKeyboardTip* GetKeyboardTip(int index) const;
    // A typed key while tips show: a tip it completes is chosen, tips it
    // does not continue go; TRUE when some tip took the key.
    win::BOOL OnKeyboardTipChar(win::UINT virtualKey);
    // A tip was chosen: a control's runs its mnemonic action, a bar's
    // activates the bar.
    void OnKeyboardTip(CSTKCommandBarKeyboardTip* tip);
    // The keyboard-tips timer of a bar: the last tracked popup shows its
    // tips when it has none yet.
    void OnKeyboardTipsTimer(CSTKCommandBar* bar);

    // Expand popups of tool bars: the controls of the bar's dock row that did
    // not fit, and one add-or-remove popup per bar of the row.
    virtual void AddExpandHiddenControls(CSTKToolBar* toolBar, CSTKPopupBar* popup);
    virtual void AddExpandCustomizeButtons(CSTKToolBar* toolBar, CSTKPopupBar* popup);

private:
    void createKeyboardTips(CSTKCommandBar* bar);
    void placeKeyboardTips(CSTKCommandBar* bar);
    // The bars of the toolbar's dock row, or the bar alone.
    std::vector<CSTKToolBar*> rowBars(CSTKToolBar* toolBar) const;

    win::BOOL m_bIgnoreShiftMenuKey = win::FALSE;
    std::vector<CSTKCommandBarKeyboardTip*> m_arrKeyboardTips;
    CSTKCommandBar* m_pKeyboardTipsBar = nullptr;
    int m_nKeyboardTipsLevel = 0;
    int m_nKeyboardTipsTyped = 0;
    CSTKPaintManager* m_pPaintManager = nullptr;
    CSTKControl* m_pDragControl = nullptr;
    win::BOOL m_bCustomize = win::FALSE;
    win::BOOL m_bCustomizable = win::FALSE;
    win::BOOL m_bEnableActions = win::FALSE;
    win::BOOL m_bQuickCustomize = win::FALSE;
    Options m_options;
    CSTKCommandBarsContextMenus m_contextMenus;
    std::vector<CSTKCommandBar*> m_arrBars;
    CSTKCommandBar* m_pMenuBar = nullptr;
    CSTKDockBar* m_pDocks[4] = {nullptr, nullptr, nullptr, nullptr};
    win::CWnd* m_pSite = nullptr;
    win::CWnd* m_pCustomizeDialog = nullptr;
    win::BOOL m_bKeyboardCuesVisible = win::TRUE;
    CSTKShortcutManager* m_pShortcutManager;
    CSTKControlActions* m_pActions;
    win::BOOL m_bRecalcLock = win::FALSE;
    win::BOOL m_bKeyboardCuesToggle = win::FALSE;
    win::BOOL m_bRightToLeft = win::FALSE;
    win::BOOL m_bPreviewMode = win::FALSE;
    int m_nHelpId = 0;
};

}  // namespace VNT
