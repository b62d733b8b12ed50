// The ribbon's tab row as a control of the ribbon window's command-bar
// controls (id 9604, a temporary control the customisation leaves alone):
// a popup control, whose popup is the minimised ribbon's tab popup, and a
// tab strip whose items are the ribbon's tabs. It takes its place and its
// items' places from the ribbon's layout, draws the tabs through the
// ribbon theme, hit-tests and selects them (the ribbon's veto applies),
// moves the selection with the arrow keys while it has the keyboard (the
// ribbon window's selected command-bar control, chosen by a key), gives
// its tabs' tool tips and answers accessibility clients with one child per
// tab.
#pragma once

#include "toolkit/commandbars/controls/ControlPopup.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <functional>
#include <vector>

namespace VNT {

class CSTKRibbonTabAccessible;
class CSTKTabPaintManager;

namespace STKPaintThemes {
class CSTKRibbonTheme;
}

class CSTKRibbonControlTab : public CSTKControlPopup, public CSTKTabManager {
public:
    // The control's flag that keeps it out of the quick-access menu's add
    // and remove items.
    static constexpr win::DWORD kFlags = stkFlagNoMovable;

    CSTKRibbonControlTab(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme,
                         CSTKRibbonTabAccessible& accessible);
    ~CSTKRibbonControlTab() override;

    // Brings the items in line with the ribbon's tabs (caption, tooltip,
    // visibility, enabled state, place, selection) and the control with the
    // ribbon's tab row: its place and hidden (bit 1) while tabs are hidden.
    void SyncTabs();
    // The ribbon tab an item stands for (none for a bad item).
    CSTKRibbonTab* TabOf(const CSTKTabManagerItem* item) const;

    // A press at `point` (the ribbon window's client coordinates) on the
    // tab row: the tab under it is selected (a press on the selected tab
    // may begin the double click that minimises the ribbon); true when a
    // tab was pressed.
    bool OnPress(win::POINT point);
    // A key while the tab row has the keyboard (in `hwnd`, whose right-to-
    // left layout swaps Left and Right): Left and Right move to the next
    // selectable tab that way, Up and Down leave the row for the ribbon's
    // controls; true when the key was used. Other keys are not the row's.
    bool OnKey(win::HWND hwnd, int key);
    // The wheel over the ribbon switches tabs as Right (delta 0 or below)
    // or Left would in the tab row; not while a minimised ribbon's tab
    // popup is open or keyboard tips show. True when the tab changed.
    bool OnWheel(win::HWND hwnd, int delta);

    // The first-level keyboard tips of the tabs that have a caption and
    // are visible and enabled: the caption (its mnemonic gives the tip)
    // centred over the tab, 9 px above its bottom.
    void AppendKeyboardTips(std::vector<STKRibbonKeyboardTip>& tips) const;

    // The ribbon's window goes while something may still hold the control
    // (an accessibility client): it no longer opens popups or answers for
    // the tabs.
    void Disconnect();

    // The control as the ribbon's quick-access menu sees it: locked and
    // temporary, so the menu for it offers only the options (customise,
    // below or above, minimise).
    const CSTKRibbonControl* MenuForm() const { return m_bar.GetTabRowControl(); }

    void SetFocused(bool focused);
    win::BOOL IsFocused() const override { return m_focused ? win::TRUE : win::FALSE; }
    // Selected by its bar: a keyboard selection (2 or 3) gives the row the
    // keyboard, a mouse one (1) leaves that as it is, none (0) takes the
    // keyboard and the hot tab away. The popup control's opening on
    // selection is not the row's (its popup opens through the ribbon).
    win::BOOL OnSetSelected(int selected) override;
    // The tool tip of the visible tab under `point` (its tooltip, else its
    // caption without mnemonics) over the tab's place, with the tab control's id
    // plus 1 and the tab's index as the tool; -1 elsewhere and over a tab
    // without a text.
    win::INT_PTR OnToolHitTest(win::POINT point, void* toolInfo) const override;

    // Opens (the ribbon minimised and a tab selected) or closes the tab's
    // popup through `openPopup`/`closePopup`.
    win::BOOL OnSetPopup(win::BOOL popup) override;
    std::function<bool()> openPopup;
    std::function<void()> closePopup;

    // The tabs, through the ribbon theme (nothing while hidden).
    void Draw(win::CDC* dc) override;

    // The strip: selecting an item selects its tab through the ribbon.
    void SetSelectedItem(CSTKTabManagerItem* item) override;
    void Reposition() override;
    win::CString GetItemTooltip(const CSTKTabManagerItem* item) const override;
    CSTKTabPaintManager* GetPaintManager() const override { return m_painter; }
    void RedrawControl(const win::RECT* rect, win::BOOL leaving) override;
    win::BOOL DrawIcon(win::CDC* dc, win::POINT pt, CSTKTabManagerItem* item, win::BOOL draw, win::SIZE& size) override;
    win::BOOL HasFocus() const override { return IsFocused(); }

    // Accessibility: a page-tab list with one child per tab.
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT get_accFocus(win::VARIANT* child) override;
    win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;

private:
    // Selects the next selectable tab in `direction` (1 right, -1 left);
    // true when the selection changed.
    bool step(int direction);

    CSTKRibbonBar& m_bar;
    STKPaintThemes::CSTKRibbonTheme& m_theme;
    CSTKRibbonTabAccessible* m_accessible;
    CSTKTabPaintManager* m_painter = nullptr;
    std::vector<CSTKRibbonTab*> m_tabs;
    bool m_focused = false;
    bool m_syncing = false;
};

}  // namespace VNT
