// The command bars object of a frame: the customise mode, the actions and
// their switch, the paint-manager selection, the site window, the record of
// used and hidden commands, the options bars read, the keyboard-tip level,
// the customise selection, the tool bars made through the tool-bar class
// pointer, the four dock bars they dock in, and the shortcut manager.
// CYCLE-SKELETON: the menu bar, Alt and mnemonic routing, accelerator
// routing of the frame's messages, keyboard-tip windows, context menus,
// idle updates, the rarely-used commands, the expand-popup fillers and the
// full TrackPopupMenu come with the rest of the command bars object.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"

#include <set>
#include <vector>

namespace win {
class CWnd;
}

namespace VNT {

class CSTKCommandBar;
class CSTKControl;
class CSTKDockBar;
class CSTKToolBar;
class CSTKPopupBar;
class CSTKControlActions;
class CSTKPaintManager;
class CSTKShortcutManager;

// The site's message before a bar is made (lParam the creation record).
constexpr win::UINT kSiteCreateBar = 10337;

class CSTKCommandBars : public win::CCmdTarget {
public:
    CSTKCommandBars();
    ~CSTKCommandBars() override;
    CSTKCommandBars(const CSTKCommandBars&) = delete;
    CSTKCommandBars& operator=(const CSTKCommandBars&) = delete;

    win::BOOL IsCustomizeMode() const { return m_bCustomize; }
    void SetCustomizeMode(win::BOOL customize) { m_bCustomize = customize; }

    CSTKControlActions* GetActions() const { return m_pActions; }
    CSTKShortcutManager* GetShortcutManager() const { return m_pShortcutManager; }
    void EnableActions(win::BOOL enable = win::TRUE) { m_bEnableActions = enable; }
    win::BOOL IsActionsEnabled() const { return m_bEnableActions; }

    // Its own paint manager, else the global one.
    CSTKPaintManager* GetPaintManager() const;
    // Takes over a reference of the paint manager (null: follow the
    // global one) and refreshes its metrics.
    void SetPaintManager(CSTKPaintManager* paintManager);

    win::CWnd* GetSite() const { return m_pSite; }
    void SetSite(win::CWnd* site) { m_pSite = site; }

    void SetCommandUsed(int id) { m_options.usedCommands.insert(id); }
    win::BOOL IsCommandUsed(int id) const { return m_options.usedCommands.count(id) != 0; }
    // Commands a personalised menu hides until it is expanded (a used one
    // shows again).
    void HideCommand(int id) { m_options.hiddenCommands.insert(id); }
    // Whether the user may customise the bars (saved with the layout).
    win::BOOL IsCustomizable() const { return m_bCustomizable; }
    void SetCustomizable(win::BOOL customizable) { m_bCustomizable = customizable; }
    win::BOOL IsControlHidden(const CSTKControl* control) const;

    // The options bars and popups read.
    struct Options {
        // Personalised menus: show every command, expand after a delay.
        win::BOOL bAlwaysShowFullMenus = win::TRUE;
        win::BOOL bShowFullAfterDelay = win::TRUE;
        // Popup animation: 0 system default, 1 random, 2 unfold, 3 slide,
        // 4 fade, 5 none.
        int animation = 0;
        // Tall popups wrap into columns instead of scrolling.
        win::BOOL bAllowColumns = win::FALSE;
        win::BOOL bShowStatusText = win::TRUE;
        win::BOOL bDisableIfNoHandler = win::TRUE;
        // Docked tool bars always keep room for their expand button.
        win::BOOL bShowExpandButtonAlways = win::TRUE;
        // Further options saved with the layout.
        win::BOOL bToolBarScreenTips = win::TRUE;
        win::BOOL bToolBarAccelTips = win::FALSE;
        win::BOOL bLargeIcons = win::FALSE;
        win::BOOL bSyncFloatingBars = win::TRUE;
        win::BOOL bDblClickFloat = win::FALSE;
        win::BOOL bShowTextBelowIcons = win::FALSE;
        win::BOOL bAltDragCustomization = win::TRUE;
        win::BOOL bAutoHideUnusedPopups = win::TRUE;
        win::SIZE szIcons{0, 0};
        win::SIZE szLargeIcons{0, 0};
        win::SIZE szPopupIcons{0, 0};
        int keyboardCuesUse = 1;
        int keyboardCuesShow = 0;
        // Set by changes of the used and hidden commands; cleared after
        // each exchange of the layout.
        win::BOOL bDirtyState = win::FALSE;
        // Commands hidden in personalised menus, and those of them used.
        std::set<int> hiddenCommands;
        std::set<int> usedCommands;
    };
    Options& GetOptions() { return m_options; }
    const Options& GetOptions() const { return m_options; }

    // Keyboard tips: the level shown (0 none).
    int GetKeyboardTipsLevel() const { return m_nKeyboardTipsLevel; }
    void ShowKeyboardTips(int level) { m_nKeyboardTipsLevel = level < 0 ? 0 : level; }
    void HideKeyboardTips() { m_nKeyboardTipsLevel = 0; }

    // The control selected for customisation.
    CSTKControl* GetDragControl() const { return m_pDragControl; }
    void SetDragControl(CSTKControl* control) { m_pDragControl = control; }

    // The current help id (the selected control's, for F1).
    int GetHelpId() const { return m_nHelpId; }
    void SetHelpId(int id) { m_nHelpId = id; }

    // Opens the popup at the screen point for the owner and runs a modal
    // loop until it closes. Flags: TPM_RIGHTBUTTON (the right button
    // chooses), TPM_NONOTIFY (no command-UI update), TPM_RETURNCMD (the
    // chosen id is answered instead of sent). Without TPM_RETURNCMD the
    // answer is TRUE when the popup opened. The release of the click that
    // opened it is swallowed.
    static int TrackPopupMenu(CSTKPopupBar* popup, win::UINT flags, int x, int y, win::CWnd* owner,
                              const win::RECT* exclude = nullptr);

    // Mnemonic comparison: the same character ignoring case.
    static win::BOOL CompareMnemonic(char mnemonic, win::UINT key);

    // A new tool bar of the tool-bar class pointer's class, kept (and
    // destroyed) by these command bars.
    CSTKCommandBar* AddToolBar();
    int GetCount() const { return static_cast<int>(m_arrBars.size()); }
    CSTKCommandBar* GetAt(int index) const { return m_arrBars[static_cast<std::size_t>(index)]; }
    // A tool bar titled title with the bar id, docked at the top (floating
    // when tearOff); null when its window cannot be made.
    CSTKToolBar* AddToolBar(const win::CString& title, int id, win::BOOL tearOff = win::FALSE);
    // The first bar with the id; id 0 gives null.
    CSTKCommandBar* GetToolBar(int id) const;
    // The next visible bar from index in the direction (+1 or -1), wrapping
    // once; index itself when no other is visible; -1 without bars.
    int GetNextVisibleBar(int index, int direction) const;

    // The four dock bars, children of the site: top, bottom, left, right.
    void EnableDocking();
    // The dock bar of the side 0 to 3 (null otherwise or before docking).
    CSTKDockBar* GetDockBar(int side) const;
    // Docks the bar in the dock bar at the screen rectangle (null: a new
    // last row); FALSE without a dock bar.
    win::BOOL DockCommandBar(CSTKToolBar* bar, const win::RECT* screenRect, CSTKDockBar* dockBar);
    win::BOOL DockCommandBar(CSTKToolBar* bar, int side);
    // The dock bar a dragged bar at the screen point would dock in: the
    // current one first, then top, bottom, left, right; each takes points
    // strictly less than 20 pixels outside its window.
    CSTKDockBar* CanDock(win::POINT screen, CSTKDockBar* current = nullptr) const;
    // Lays the site out again, at once or at the next idle time.
    void RecalcFrameLayout(win::BOOL delay = win::FALSE);
    void LockRecalcLayout(win::BOOL lock) { m_bRecalcLock = lock; }
    win::BOOL IsQuickCustomizeMode() const { return m_bQuickCustomize; }
    void SetQuickCustomizeMode(win::BOOL quick) { m_bQuickCustomize = quick; }

private:
    win::BOOL m_bCustomize = win::FALSE;
    CSTKControlActions* m_pActions;
    win::BOOL m_bEnableActions = win::FALSE;
    CSTKPaintManager* m_pPaintManager = nullptr;
    win::CWnd* m_pSite = nullptr;
    Options m_options;
    int m_nKeyboardTipsLevel = 0;
    CSTKControl* m_pDragControl = nullptr;
    int m_nHelpId = 0;
    std::vector<CSTKCommandBar*> m_arrBars;
    CSTKShortcutManager* m_pShortcutManager;
    CSTKDockBar* m_pDocks[4] = {nullptr, nullptr, nullptr, nullptr};
    win::BOOL m_bRecalcLock = win::FALSE;
    win::BOOL m_bQuickCustomize = win::FALSE;
    win::BOOL m_bCustomizable = win::FALSE;
};

}  // namespace VNT
