// The menu bar: the command bar that takes the place of a frame's menu. It
// turns the frame's menu resource into controls and takes the menu away
// from the frame. In an MDI frame it hooks the frame, the MDI client and
// the active child: it keeps one control set per document menu (by menu
// id), switching sets when the client is told to show another menu, and
// while the active child is maximised it shows the child's minimise,
// restore and close buttons at its right end (and, with flag 0x2000, the
// child's icon opening its system menu at its left end). Changes of the
// children post timer 12223 to the bar, whose handler brings the buttons
// up to date. A plain Alt or F10 puts the bar into keyboard navigation.
#pragma once

#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlButton.h"
#include "toolkit/commandbars/controls/ControlPopup.h"

#include <map>

namespace VNT {

class CSTKMenuBar;

// Ids of the controls the bar adds for a maximised MDI child.
constexpr int kIdMDISysMenu = 9154;
constexpr int kIdMDIMinimize = 9153;
constexpr int kIdMDIRestore = 9152;
constexpr int kIdMDIClose = 9151;
// The timer message the bar posts itself to follow the active child.
constexpr win::UINT_PTR kMenuBarSyncTimer = 12223;
// Asked of an MDI child (wParam 0, lParam 0): its icon, 0 for none.
constexpr win::UINT STKWM_MDICHILDICON = 10336;
// The toolkit bitmap with the icons of restore, minimise, maximise, close.
constexpr win::UINT kIdSysCommandIcons = 9102;
// The string of the first system-command prompt (SC_SIZE); the others
// follow one per 16 command values.
constexpr win::UINT kIdSysCommandPrompts = 0xEF00;

// Bar flags the menu bar reads.
constexpr win::DWORD kMenuBarNoMinimize = 0x100;
constexpr win::DWORD kMenuBarNoRestore = 0x200;
constexpr win::DWORD kMenuBarKeepOnSetMenu = 0x400;
constexpr win::DWORD kMenuBarNoClose = 0x1000;
constexpr win::DWORD kMenuBarShowSysMenu = 0x2000;
// The flags the bar starts with: docks on every side, floats, fills its row.
constexpr win::DWORD kMenuBarDefaultFlags = 0x5F;

// The control set of one document menu; reference counted.
class CSTKMenuBarMDIMenuInfo : public win::CCmdTarget {
public:
    CSTKMenuBarMDIMenuInfo(CSTKCommandBars* commandBars, win::UINT id);
    ~CSTKMenuBarMDIMenuInfo() override;

    CSTKControls* GetControls() const { return m_pControls; }
    // Takes over a reference of the controls, releasing the old ones.
    void SetControls(CSTKControls* controls);
    win::UINT GetId() const { return m_nId; }
    // Set when the controls differ from their original copy: only changed
    // sets are saved.
    win::BOOL IsChanged() const { return m_bChanged; }
    void SetChanged(win::BOOL changed) { m_bChanged = changed; }

private:
    CSTKControls* m_pControls;
    win::UINT m_nId;
    win::BOOL m_bChanged = win::FALSE;
};

// The document menus of a menu bar by menu id; holds one reference on each.
class CSTKMenuBarMDIMenus : public win::CCmdTarget {
public:
    explicit CSTKMenuBarMDIMenus(CSTKMenuBar* menuBar) : m_pMenuBar(menuBar) {}
    ~CSTKMenuBarMDIMenus() override { RemoveAll(); }

    CSTKMenuBarMDIMenuInfo* Lookup(win::UINT id) const;
    // Stores the pointer under the id, taking over the caller's reference
    // (a different info stored before is released).
    void SetAt(win::UINT id, CSTKMenuBarMDIMenuInfo* info);
    void Remove(win::UINT id);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_map.size()); }
    // In ascending id order.
    const std::map<win::UINT, CSTKMenuBarMDIMenuInfo*>& GetMap() const { return m_map; }
    CSTKMenuBar* GetMenuBar() const { return m_pMenuBar; }

private:
    std::map<win::UINT, CSTKMenuBarMDIMenuInfo*> m_map;
    CSTKMenuBar* m_pMenuBar;
};

class CSTKMenuBar : public CSTKToolBar {
    DECLARE_DYNCREATE(CSTKMenuBar)
public:
    // Minimise, restore and close of the maximised child: 16 by 16, right
    // aligned, drawn as a glyph of the symbol font; executing posts the
    // system command to the active child.
    class CControlMDIButton : public CSTKControlButton {
    public:
        CControlMDIButton();
        void OnExecute() override;
        win::SIZE GetSize(win::CDC* dc) override;
        void Draw(win::CDC* dc) override;
    };

    // The maximised child's icon, opening a popup that mirrors the child's
    // system menu.
    class CControlMDISysMenuPopup : public CSTKControlPopup {
    public:
        CControlMDISysMenuPopup(win::HWND child, win::HMENU sysMenu);
        ~CControlMDISysMenuPopup() override;
        // Takes the child's icon and fills the popup from the system menu.
        void SetMDISysMenu(win::HWND child, win::HMENU sysMenu);
        win::HMENU GetSysMenu() const { return m_hSysMenu; }
        win::HICON GetIcon() const { return m_hIcon; }
        win::SIZE GetSize(win::CDC* dc) override;
        void Draw(win::CDC* dc) override;

    private:
        win::HMENU m_hSysMenu = nullptr;
        win::HICON m_hIcon = nullptr;
    };

    CSTKMenuBar();
    ~CSTKMenuBar() override;

    // Fills the bar from the menu resource (id 0 keeps the controls),
    // hooks the frame, registers the system-command icons and takes the
    // menu away from the frame (kept until the bar goes). FALSE, with
    // nothing changed, when the resource cannot be loaded.
    virtual win::BOOL LoadMenuBar(win::UINT id);
    // Hooks the site window and, for an MDI frame, its MDI client.
    void HookFrame();
    // Follows the active MDI child (hooking it) and, while the bar shows,
    // brings the MDI controls up to date.
    void RefreshMenu();
    void HookActiveMdiChild();
    // Adds, updates or removes the MDI controls for the active child.
    virtual void RefreshMDIControls();
    // The active MDI child (null unless the site is an MDI frame).
    win::HWND GetActiveMdiChildWnd(win::BOOL* maximized = nullptr) const;
    // Shows the control set of the menu id (loading it from the menu when
    // the id has none yet).
    void SwitchMDIMenu(win::UINT id, win::HMENU menu);
    // The reaction to a new frame menu: the set of the active document
    // template (the default set for the frame's own menu).
    void SwitchMDIMenuByHandle(win::HMENU menu);
    // Built-in controls come back: from their original copy when they keep
    // one, else from the current menu resource after asking when ask is
    // set (Cancel keeps them) and telling the site (10340).
    win::BOOL ResetToolBar(win::BOOL ask = win::TRUE) override;
    // Whether the layout writes the bar: customisable, and changed (a
    // document set or the bar's own controls).
    win::BOOL ShouldSerializeBar();
    // Switches to the default set for saving and marks the changed
    // document sets; TRUE when one changed.
    win::BOOL CheckMDIMenusChanged();
    // After saving: the frame gives the active document's menu again.
    void RestoreMDIMenu();

    int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                      win::LRESULT& result) override;

    win::BOOL IsMdiFrame() const { return m_bMdiFrame; }
    win::HWND GetHookedMdiChild() const { return m_hwndHookedChild; }
    win::HMENU GetFrameMenu() const { return m_hMenuFrame; }
    win::UINT GetResourceId() const { return m_nIdDefault; }
    void SetResourceId(win::UINT id) { m_nIdDefault = id; }
    win::UINT GetCurrentMenuId() const { return m_nIdCurrent; }
    CSTKMenuBarMDIMenus* GetMDIMenus() const { return m_pMDIMenus; }
    // Set while the default set is shown only so that it could be saved.
    win::BOOL IsSwitchedForSave() const { return m_bSwitchedForSave; }
    void SetSwitchedForSave(win::BOOL switched) { m_bSwitchedForSave = switched; }

protected:
    void OnTimer(win::UINT_PTR id) override;

private:
    win::BOOL isShown() const;
    win::HWND siteWindow() const;
    void postSync();
    void insertTemporaryControl(CSTKControl* control, int id, const win::CString& parameter, int index);
    void removeControl(int id);
    // The bar shows the controls (one more reference) as its own.
    void takeControls(CSTKControls* controls);
    // The bar lets go of its controls (they lose their parent bar).
    void dropControls();
    void recalcLayout();
    void startKeyboardNavigation();

    win::BOOL m_bMdiFrame = win::FALSE;
    win::HWND m_hwndHookedChild = nullptr;
    win::HWND m_hwndClient = nullptr;
    win::HMENU m_hMenuFrame = nullptr;
    win::UINT m_nIdDefault = 0;
    win::UINT m_nIdCurrent = 0;
    CSTKMenuBarMDIMenus* m_pMDIMenus;
    win::BOOL m_bSwitchedForSave = win::FALSE;
};

}  // namespace VNT
