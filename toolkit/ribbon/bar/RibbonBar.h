// The ribbon bar: from top to bottom an optional caption row (system
// button, quick-access toolbar, context headers, title, caption buttons),
// the tab row, and the groups of the selected tab; the quick-access
// toolbar may take a row of its own under the groups. The bar computes its
// height for an offered width (0 while the frame is smaller than 250 px),
// places every control, selects tabs (a handler may veto), scrolls the
// groups row, keeps the quick-access toolbar, lays out and hit-tests the
// frame caption and answers the keyboard (Alt, F10, tips). Layouts are
// cached per width until something changes.
#pragma once

#include "toolkit/ribbon/bar/RibbonTab.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VNT {

class CSTKRibbonGroupPopup;

// The frame side of caption integration: the frame's styles and border,
// and the requests the ribbon makes of it. Desktop composition is absent
// on this platform, so the composited paths are never taken.
class CSTKFrameIntegration {
public:
    virtual ~CSTKFrameIntegration() = default;

    bool maximised = false;
    bool minimised = false;
    bool childWindow = false;
    bool systemMenu = true;
    bool toolWindow = false;
    bool minimizeBox = true;
    bool maximizeBox = true;
    bool sizingBorder = true;
    // The system menu's close, size and maximise items are enabled.
    bool closeEnabled = true;
    bool sizeEnabled = true;
    bool maximizeEnabled = true;
    bool active = true;
    int borderWidth = 4;
    std::string title;
    bool recalcPending = false;

    // Posts the recalculation request to the frame (it then calls the
    // ribbon's layout again).
    virtual void RequestRecalc() { recalcPending = true; }
    virtual void PostSysCommand(int command, win::POINT screen) { (void)command, (void)screen; }
};

// One keyboard tip: its text, anchor, alignment code and target.
struct STKRibbonKeyboardTip {
    std::string text;
    win::POINT point{0, 0};
    int align = 1;
    bool enabled = true;
    bool visible = true;
    CSTKRibbonControl* control = nullptr;
    CSTKRibbonTab* tab = nullptr;
};

// Where a control dragged in customise mode lands: in a group of the
// selected tab (in front of or behind the control under the point, else at
// the group's end) or in the quick-access toolbar, at `index`; the
// indicator is the I-beam the bar draws there.
struct STKRibbonDropPlace {
    CSTKRibbonGroup* group = nullptr;
    bool quickAccess = false;
    int index = -1;
    win::RECT indicator{0, 0, 0, 0};
};

// One item of the quick-access menu.
struct STKRibbonMenuItem {
    int id = 0;
    std::string caption;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool beginGroup = false;
    bool bold = false;
    unsigned flags = 0;
    CSTKRibbonControl* tag = nullptr;
};

class CSTKRibbonBar {
public:
    CSTKRibbonBar();
    ~CSTKRibbonBar();
    CSTKRibbonBar(const CSTKRibbonBar&) = delete;
    CSTKRibbonBar& operator=(const CSTKRibbonBar&) = delete;

    STKRibbonMetrics metrics;

    // Options.
    bool groupsVisible = true;
    bool tabsVisible = true;
    bool quickAccessVisible = true;
    bool allowQuickAccessDuplicates = false;
    bool allowQuickAccessCustomization = true;
    bool allowMinimize = true;
    bool customizable = false;
    // The command bars are in customise mode: the caption hit test answers
    // nothing and the command update enables every control.
    bool customizeMode = false;
    bool ownCaption = true;
    int minimumFrameSize = 250;
    int groupsHeightOverride = 0;
    // The frame window's height, read by the height computation.
    int frameHeight = 600;

    // Tabs.
    CSTKRibbonTab* AddTab(int id, const std::string& caption);
    void RemoveAllTabs();
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    CSTKRibbonTab* GetTab(int index) const;
    CSTKRibbonTab* GetSelectedTab() const;
    int GetSelectedIndex() const { return m_selected; }
    // Selects through the veto; false when vetoed or out of range.
    bool SetSelectedTab(int index);
    bool SelectTab(CSTKRibbonTab* tab);
    void SetTabVisible(CSTKRibbonTab* tab, bool visible);
    CSTKRibbonGroup* FindGroup(int id) const;
    // Asked before a change; true vetoes it.
    std::function<bool(CSTKRibbonTab*)> onTabChanging;
    std::function<void(CSTKRibbonTab*)> onTabChanged;

    // Minimised: only the tab row; a tab opens its groups in a popup.
    void SetMinimized(bool minimized);
    bool IsMinimized() const { return m_minimized; }
    // The tab whose popup is open while minimised (none when closed).
    CSTKRibbonTab* GetTabPopup() const { return m_tabPopup; }
    void CloseTabPopup();
    // Lays the open tab popup's groups out in its own client area (the
    // tab's width by the groups height) and shows their controls, which
    // the bar's own layout keeps hidden while minimised.
    void LayoutTabPopup();

    // Heights.
    int GetTabsHeight() const;
    int GetGroupsHeight() const;
    int GetVisibleGroupsHeight() const;
    bool IsGroupsVisible() const;
    int GetCaptionHeight() const;
    bool IsCaptionShown() const { return frame != nullptr || ownCaption; }
    bool IsRibbonVisible() const { return m_ribbonVisible; }
    bool IsQuickAccessBelow() const { return m_quickAccessBelow; }
    void SetQuickAccessBelow(bool below);

    // The docking height for width `width` (placing the controls too when
    // `place` is set); cached until the width, the frame height or the
    // bar's state changes.
    int CalcHeight(int width, bool place = true);
    // Marks the cached layout stale.
    void Invalidate() { ++m_generation; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Number of layouts actually computed (cache misses).
    int LayoutCount() const { return m_layoutCount; }

    // Rectangles of the last layout.
    win::RECT tabRowRect{0, 0, 0, 0};
    win::RECT groupsRect{0, 0, 0, 0};
    win::RECT captionRect{0, 0, 0, 0};
    win::RECT titleRect{0, 0, 0, 0};
    win::RECT captionFreeRect{0, 0, 0, 0};
    win::RECT quickAccessRect{0, 0, 0, 0};
    win::RECT tabControlRect{0, 0, 0, 0};
    int quickAccessHeight = 0;

    // The system button (none until added) and the tab-row controls.
    CSTKRibbonControl* AddSystemButton(const std::string& caption);
    CSTKRibbonControl* GetSystemButton() const { return m_systemButton.get(); }
    const STKRibbonControlPtr& GetSystemButtonRef() const { return m_systemButton; }
    CSTKRibbonControl* AddTabRowControl(int id, const std::string& caption, bool rightAligned);

    // Quick access.
    bool CanAddToQuickAccess(const CSTKRibbonControl* control) const;
    // A copy of `control` inserted at `index` (appended when out of
    // range); none when refused.
    CSTKRibbonControl* AddToQuickAccess(const CSTKRibbonControl& control, int index = -1);
    bool RemoveFromQuickAccess(const CSTKRibbonControl* control);
    CSTKRibbonControl* FindQuickAccessControl(const CSTKRibbonControl& control) const;
    const std::vector<STKRibbonControlPtr>& GetQuickAccessControls() const { return m_quickAccess; }
    // The host's default set, offered as candidates in the customise menu.
    std::vector<STKRibbonControlPtr> defaultQuickAccessControls;
    CSTKRibbonControl* GetQuickAccessCustomizeButton() const { return m_customizeButton.get(); }
    CSTKRibbonControl* GetQuickAccessMoreButton() const { return m_moreButton.get(); }
    const STKRibbonControlPtr& GetQuickAccessCustomizeButtonRef() const { return m_customizeButton; }
    const STKRibbonControlPtr& GetQuickAccessMoreButtonRef() const { return m_moreButton; }
    // What the overflow popup shows: the controls that did not fit, in
    // order, then the customise button.
    std::vector<STKRibbonControlPtr> CreateQuickAccessMorePopup() const;
    // The quick-access menu for a control (the customise button gives the
    // customise menu); empty while the toolbar is hidden.
    std::vector<STKRibbonMenuItem> CreateQuickAccessMenu(const CSTKRibbonControl* control) const;
    // Runs a menu command (9605 remove, 9606 add, 9608/9610 below/above,
    // 9612 minimise) with the control the item remembers.
    void OnQuickAccessCommand(int id, const CSTKRibbonControl* control);

    // Group scrolling.
    void ScrollGroups(bool towardStart);
    int GetRequestedOffset() const { return m_requestedOffset; }
    int GetGroupsOffset() const;
    bool IsScrollLeftShown() const { return m_scrollLeft; }
    bool IsScrollRightShown() const { return m_scrollRight; }
    win::RECT scrollLeftRect{0, 0, 0, 0};
    win::RECT scrollRightRect{0, 0, 0, 0};
    void EnsureVisible(CSTKRibbonControl* control);
    CSTKRibbonGroup* HitTestGroup(int x, int y) const;
    // The group under the mouse drawn highlighted (none: no highlight);
    // true when it changed. Entering or leaving tracking clears it.
    bool SetHighlightedGroup(CSTKRibbonGroup* group);
    CSTKRibbonGroup* GetHighlightedGroup() const { return m_highlighted; }
    // Moves the highlight to the group under (x, y) when nothing else holds
    // the mouse (no popup, no tracking, the window active, the theme's
    // option on); true when it changed.
    bool OnMouseMove(int x, int y, bool windowActive, bool hotGroups = true);

    // The wheel over the tab row switches tabs (right for delta <= 0).
    bool OnMouseWheel(int delta);

    // Context headers of the last caption layout.
    const std::vector<CSTKRibbonTabContextHeader>& GetContextHeaders() const { return m_headers; }

    // Frame integration (none: the ribbon draws an own caption, without
    // caption buttons or caption hit testing).
    void SetFrameIntegration(CSTKFrameIntegration* integration);
    CSTKFrameIntegration* frame = nullptr;
    const std::vector<STKRibbonControlPtr>& GetCaptionButtons() const { return m_captionButtons; }
    // 0 nothing (also in customise mode), 2 caption, 12 top sizing edge.
    int CaptionHitTest(int x, int y) const;
    void OnLButtonDown(int x, int y, win::POINT screen);
    void OnLButtonDblClk(int x, int y, win::POINT screen);
    // A press on tab `index` of the tab row (-1: on the row beside the
    // tabs): closes a minimised ribbon's tab popup, then selects the tab;
    // false when no tab was pressed.
    bool ClickTab(int index);
    void OnCaptionButton(const CSTKRibbonControl& button, win::POINT screen);

    // Keyboard.
    bool OnAltKey(int key, bool ctrl = false);
    void CreateKeyboardTips(int level);
    // Appends the tab row's first-level tips (the window's tab control
    // gives them from its tabs); none: the bar makes them from its tabs.
    std::function<void(std::vector<STKRibbonKeyboardTip>&)> tabRowTips;
    std::vector<STKRibbonKeyboardTip> CreateGroupKeyboardTips(CSTKRibbonTab* tab) const;
    // The second-level tips of the minimised ribbon's open tab popup, in
    // the popup's own coordinates (its groups laid out over the ribbon's
    // width and the groups height); empty while no tab popup is open.
    std::vector<STKRibbonKeyboardTip> CreateTabPopupKeyboardTips() const;
    // The tips of one group's controls, visible when inside `groupsRect`.
    static void AppendGroupKeyboardTips(const CSTKRibbonGroup& group, const win::RECT& groupsRect, int captionHeight,
                                        std::vector<STKRibbonKeyboardTip>& tips);
    void OnKeyboardTip(const STKRibbonKeyboardTip& tip);
    // A key typed while tips show: collects the typed text and runs the
    // tip it names; true when the key was taken (also while a longer tip
    // may still follow).
    bool OnTipKey(int key);
    const std::vector<STKRibbonKeyboardTip>& GetKeyboardTips() const { return m_tips; }
    int GetTipLevel() const { return m_tipLevel; }
    void HideKeyboardTips();
    bool IsTracking() const { return m_tracking; }
    // The keyboard's selection is one place: the tab row (the tab
    // control stands for it), a control, or nothing. The tab row has the
    // keyboard while it is the selection.
    bool IsTabRowFocused() const { return m_selectedControl && m_selectedControl == m_tabRow.get(); }
    // The ribbon control the tab row's command-bar control stands for
    // (id 9604, locked and temporary).
    const CSTKRibbonControl* GetTabRowControl() const { return m_tabRow.get(); }
    bool keyboardCues = false;
    // The command bars show the tips in tip windows of their own; the
    // ribbon then draws none itself.
    bool keyboardTipWindows = false;
    // The selected control of the groups, the quick access or the
    // caption (none while the tab row or nothing is selected).
    CSTKRibbonControl* GetSelectedControl() const { return IsTabRowFocused() ? nullptr : m_selectedControl; }
    // How the keyboard reached the selection, as the command bars record
    // it: 3 for the control Up from the tab row chose at the bar's start,
    // 2 for every other keyboard move, 0 with nothing selected.
    int GetSelectionKind() const { return m_selectedControl ? m_selectionKind : 0; }
    // Runs a control pressed by the mouse (nothing when disabled).
    void RunControl(CSTKRibbonControl* control) { activate(control); }
    void EndTracking();
    // The tab row's arrow keys while it has the focus; true when used.
    bool OnTabRowKey(int key);
    // A key while tracking: arrows and Tab (`shift` going back) move the
    // selection through the tab row, the selected tab's groups or an open
    // group popup; Enter and Space run the selected control (a collapsed
    // group's button opens its popup); Escape closes the popup back to its
    // button, then goes back to the tab row, then ends tracking. True when
    // the key was used.
    bool OnTrackingKey(int key, bool shift = false);
    // The selectable controls of the selected tab's groups (of the open
    // tab popup while minimised) in keyboard order (a collapsed group gives
    // its popup button).
    std::vector<CSTKRibbonControl*> GroupControlsInOrder() const;

    // The open group popup (none when closed). Opening one from the
    // keyboard selects its first control.
    CSTKRibbonGroupPopup* GetGroupPopup() const { return m_groupPopup.get(); }
    std::shared_ptr<CSTKRibbonGroupPopup> GetGroupPopupRef() const { return m_groupPopup; }
    std::shared_ptr<CSTKRibbonGroupPopup> OpenGroupPopup(CSTKRibbonGroup* group, bool keyboard);
    void CloseGroupPopup();

    // The tool tip of the visible control under (x, y) (its tooltip, else
    // its caption, mnemonics taken out); false over nothing that has a
    // text (the tabs' tips are the tab control's). `id` is the control's,
    // telling tools apart. With
    // `underRibbon` a group's control answers the groups row as its
    // rectangle, so that its tip shows under the ribbon.
    bool ToolHitTest(int x, int y, win::RECT* rect, std::string* text, int* id, bool underRibbon = false) const;

    // Customise drag and drop: the place a control dragged to (x, y) would
    // take (false: nowhere on the ribbon takes it), and the drop itself,
    // which inserts a copy there and answers it (none when the quick-access
    // toolbar refuses it). A control dropped in front of one that begins a
    // group takes the group start over.
    bool FindCustomizeDropPlace(int x, int y, STKRibbonDropPlace* place) const;
    CSTKRibbonControl* CustomizeDrop(const CSTKRibbonControl& dragged, const STKRibbonDropPlace& place);

    // Every control of the bar for drawing and hit testing.
    std::vector<CSTKRibbonControl*> AllControls() const;
    CSTKRibbonControl* HitTestControl(int x, int y) const;

private:
    void placeControls(int width, int height);
    // The steps of placeControls. The bands: the caption, tab row, groups
    // and quick-access rectangles; returns the frame border the caption
    // allows for.
    int placeBands(int width);
    // Each step that places along the tab row returns the x it reached.
    int placeSystemButton(bool caption, int border);
    int placeLeftTabRowControls(int x);
    int placeQuickAccess(int x, int width, bool caption, bool* inTabRow);
    // Returns where the right-aligned controls start.
    int placeRightTabRowControls(int width);
    void placeTabs(int left, int right);
    void placeGroups();
    void layoutCaption(int width);
    void layoutContextHeaders();
    void updateGroupHideBits();
    int computeQuickAccessHeight() const;
    int firstSelectableTab() const;
    std::vector<CSTKRibbonControl*> tipQuickAccessOrder(bool ignoreWrap) const;
    void activate(CSTKRibbonControl* control);
    // Lays the open tab popup out and shows its second-level tips.
    void showTabPopupTips();

    std::vector<std::unique_ptr<CSTKRibbonTab>> m_tabs;
    int m_selected = -1;
    bool m_minimized = false;
    bool m_ribbonVisible = true;
    bool m_quickAccessBelow = false;
    CSTKRibbonTab* m_tabPopup = nullptr;

    STKRibbonControlPtr m_systemButton;
    std::vector<STKRibbonControlPtr> m_tabRowControls;
    std::vector<STKRibbonControlPtr> m_quickAccess;
    STKRibbonControlPtr m_customizeButton;
    STKRibbonControlPtr m_moreButton;
    std::vector<STKRibbonControlPtr> m_captionButtons;
    std::vector<CSTKRibbonTabContextHeader> m_headers;

    int m_requestedOffset = 0;
    bool m_scrollLeft = false;
    bool m_scrollRight = false;

    std::vector<STKRibbonKeyboardTip> m_tips;
    int m_tipLevel = 0;
    std::string m_typed;
    bool m_tracking = false;
    // The tab row's stand-in as a selection.
    STKRibbonControlPtr m_tabRow;
    CSTKRibbonControl* m_selectedControl = nullptr;
    int m_selectionKind = 0;
    void selectControl(CSTKRibbonControl* control, int kind = 2) {
        m_selectedControl = control;
        m_selectionKind = control ? kind : 0;
    }
    std::shared_ptr<CSTKRibbonGroupPopup> m_groupPopup;

    // Layout cache.
    int m_width = -1;
    int m_height = 0;
    int m_cachedFrameHeight = -1;
    unsigned m_generation = 1;
    unsigned m_cachedGeneration = 0;
    int m_layoutCount = 0;
    bool m_commandUpdatePending = false;
    bool m_clickedSelectedTab = false;
    CSTKRibbonGroup* m_highlighted = nullptr;
};

}  // namespace VNT
