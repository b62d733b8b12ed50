// A popup of the ribbon (a collapsed group at full size, a minimised
// ribbon's tab, the system popup, the quick-access overflow and menus): a
// popup bar of the command bars, so it opens, tracks the mouse and closes
// like their menus. The controls it shows are command-bar controls of its
// own (copies of the ribbon's), each taking the place and look of a ribbon
// control, and drawn through the command bars' control drawing. It draws
// through a callback and hands clicks to another; keys it hears while it tracks go on to the ribbon. The ribbon's
// own window stays trusted by the mouse tracking while a popup is open, so
// its clicks reach the ribbon, which closes the popup itself. The popup
// holds what it shows by shared reference, so whatever the opener does
// while messages are dispatched leaves it sound.
#pragma once

#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace VNT {

class CSTKRibbonPopupWnd : public CSTKPopupBar {
public:
    using DrawHandler = std::function<void(win::CDC* dc, win::SIZE size, CSTKRibbonPopupWnd& popup)>;
    // A click at client (x, y); true closes the popup.
    using ClickHandler = std::function<bool(int x, int y, CSTKRibbonPopupWnd& popup)>;

    // A key while the popup is open: 0 not used, 1 used, 2 used and the
    // popup closes.
    using KeyHandler = std::function<int(int key, bool shift)>;

    CSTKRibbonPopupWnd(DrawHandler draw, ClickHandler click);
    ~CSTKRibbonPopupWnd() override;

    // Opens at `screen` (top-left) with `size` for the ribbon window
    // `owner` (its site), through the popup bar's placement and tracking.
    win::BOOL Open(win::CWnd* owner, win::POINT screen, win::SIZE size);
    // Leaves the tracking and takes the window down (nothing when closed).
    void Close();
    // Keeps alive whatever the popup shows.
    std::shared_ptr<void> keep;
    // The popup's own keys (none: the opener's handling only).
    KeyHandler keys;
    // Set once a click asked it to close; the owner then releases it.
    bool closeRequested = false;

    // Shows its controls as a tool bar does (the popups of groups and of a
    // minimised ribbon's tab), not as menu items.
    void SetToolBarLook() { m_barType = stkBarTypeNormal; }
    // A copy of the command-bar control `source` (a new control of the
    // ribbon control's type when there is none) among the popup's controls,
    // standing for `ribbonControl` there.
    CSTKControl* AddCopy(const CSTKControl* source, const STKRibbonControlPtr& ribbonControl);
    // The copies take their ribbon controls' places, styles and states.
    void SyncCopies();
    // Draws the visible copies through the command bars' control drawing,
    // by `paintManager` (none: the popup's own).
    void DrawCopies(win::CDC* dc, CSTKPaintManager* paintManager = nullptr);
    // The ribbon control whose copy lies under client (x, y), none there.
    STKRibbonControlPtr RibbonControlAt(int x, int y) const;
    // The ribbon control a copy stands for.
    STKRibbonControlPtr RibbonControlOf(const CSTKControl* copy) const;

    win::SIZE CalcDynamicLayout(int length, win::DWORD mode) override;
    void DrawCommandBar(win::CDC* dc, const win::RECT& clip) override;
    // Keys of the tracking go to the ribbon window.
    int OnHookKeyDown(win::UINT key, win::LPARAM keyData) override;

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    win::LRESULT handleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

    DrawHandler m_draw;
    ClickHandler m_click;
    win::SIZE m_size{0, 0};
    win::HWND m_owner = nullptr;
    std::vector<std::pair<CSTKControl*, STKRibbonControlPtr>> m_copies;
};

// Closes a popup and lets go of the ribbon's reference (the mouse tracking
// may still hold one while it unwinds).
struct STKRibbonPopupRelease {
    void operator()(CSTKRibbonPopupWnd* popup) const;
};
using STKRibbonPopupPtr = std::unique_ptr<CSTKRibbonPopupWnd, STKRibbonPopupRelease>;

}  // namespace VNT
