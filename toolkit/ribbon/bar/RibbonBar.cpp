/*
 * Keeps the tabs of a ribbon bar and places every band, tab, group and button on it. A change of
 * selection, visibility or scroll offset updates the shared state, calls Invalidate and, once a
 * width is known, runs CalcHeight, which returns a cached height or lays the bar out again through
 * placeControls. Placement passes an x position from one helper to the next and leaves its results
 * in the rects that hit testing later reads. Several independent bits in a control's hide field
 * decide whether it shows, so each step sets or clears only its own bit. In the minimized state a
 * tab is selected only while its popup is open.
 */
#include "toolkit/ribbon/bar/RibbonBar.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"

#include <algorithm>

namespace VNT {

namespace {

// Width of the Customize and More buttons for a control height of 22; placeQuickAccess scales it,
// so a control height of 44 gives 26.
constexpr int kRibbonQuickAccessButtonWidth = 13;
// Distance one ScrollGroups call moves the groups, in the same units as the layout rects.
constexpr int kRibbonScrollStep = 40;

// Builds the controls the bar owns itself, as opposed to those added by callers. The constructor
// replaces the flags set here for the tab row.
STKRibbonControlPtr makeSpecial(int id, const std::string& caption, int type) {
    auto control = std::make_shared<CSTKRibbonControl>(id, caption, type);
    control->flags = 24;
    control->temporary = true;
    return control;
}

// Places a control of the given size at x, centred across the band.
void centreIn(CSTKRibbonControl& control, win::SIZE size, int x, const win::RECT& band) {
    // A 22 high control in a band from 30 to 54 gets top 31. A control taller than its band gets a
    // negative offset and sticks out on both sides instead of being clipped.
    const int top = band.top + (RectHeight(band) - size.cy) / 2;
    control.rect = win::RECT{x, top, x + size.cx, top + size.cy};
}

}  // namespace

// These three controls exist for the whole life of the bar, so the layout and AllControls use them
// without a null check, unlike m_systemButton, which may be null.
CSTKRibbonBar::CSTKRibbonBar() {
    m_tabRow = makeSpecial(kRibbonIdTabControl, "Ribbon Tabs", stkRibbonPopup);
    m_tabRow->flags = kRibbonFlagLocked;
    m_customizeButton = makeSpecial(kRibbonIdQuickAccessCustomize, "Customize Quick Access Toolbar", stkRibbonPopup);
    m_moreButton = makeSpecial(kRibbonIdQuickAccessMore, "More controls", stkRibbonPopup);
    // More starts hidden, and placeQuickAccess clears this bit only when a toolbar control did not
    // fit.
    m_moreButton->hide = kRibbonHideGeneric;
}

// Popups, selection and key tips go first because they can refer to controls and tabs; the tabs
// themselves are destroyed last, by RemoveAllTabs.
CSTKRibbonBar::~CSTKRibbonBar() {
    m_groupPopup.reset();
    m_tabPopup = nullptr;
    selectControl(nullptr);
    m_tips.clear();
    m_quickAccess.clear();
    RemoveAllTabs();
}

// Tabs ------------------------------------------------------------------

CSTKRibbonTab* CSTKRibbonBar::AddTab(int id, const std::string& caption) {
    m_tabs.push_back(std::make_unique<CSTKRibbonTab>(id, caption));
    m_tabs.back()->ribbonBar = this;
    // The first tab added to an unminimized bar with no selection becomes the selected one. The
    // index is set directly, so neither onTabChanging nor onTabChanged runs.
    if (m_selected < 0 && !m_minimized)
        m_selected = static_cast<int>(m_tabs.size()) - 1;
    updateGroupHideBits();
    Invalidate();
    return m_tabs.back().get();
}

// Drops the highlighted group, popup tab, tips and context headers before m_tabs is cleared, since
// clearing it destroys the tabs and would leave those pointers dangling.
void CSTKRibbonBar::RemoveAllTabs() {
    m_highlighted = nullptr;
    m_tabPopup = nullptr;
    // The tab row keeps the keyboard; a control of the tabs goes.
    if (!IsTabRowFocused())
        selectControl(nullptr);
    m_tips.clear();
    m_headers.clear();
    m_tabs.clear();
    m_selected = -1;
    Invalidate();
}

// Gives null for an index out of range. That includes -1, the value m_selected holds when no tab
// is selected, which is how GetSelectedTab comes to return null.
CSTKRibbonTab* CSTKRibbonBar::GetTab(int index) const {
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    return m_tabs[index].get();
}

CSTKRibbonTab* CSTKRibbonBar::GetSelectedTab() const { return GetTab(m_selected); }

int CSTKRibbonBar::firstSelectableTab() const {
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[i]->IsSelectable())
            return i;
    return -1;
}

// Turns the pointer into an index; a null pointer or a tab of another bar matches nothing and
// gives false.
bool CSTKRibbonBar::SelectTab(CSTKRibbonTab* tab) {
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[i].get() == tab)
            return SetSelectedTab(i);
    return false;
}

// Returns true when the tab is selected at the end, also when it already was; in that case no
// callback runs. It returns false for a bad index, an unselectable tab or a refusal by
// onTabChanging. The new state and layout are in place before onTabChanged is called.
bool CSTKRibbonBar::SetSelectedTab(int index) {
    CSTKRibbonTab* tab = GetTab(index);
    if (!tab || !tab->IsSelectable())
        return false;
    if (!IsTabRowFocused() && !m_minimized)
        CloseTabPopup();
    if (index == m_selected)
        return true;
    if (m_tipLevel >= 2)
        HideKeyboardTips();
    // A true result from the callback refuses the change. It is asked before m_selected is
    // touched, so a refusal leaves the selection and scroll offset as they were.
    if (onTabChanging && onTabChanging(tab))
        return false;
    m_selected = index;
    // The scroll offset and the highlighted group belong to the tab being left, so neither may
    // carry over to the new one.
    m_requestedOffset = 0;
    m_highlighted = nullptr;
    updateGroupHideBits();
    Invalidate();
    if (m_width > 0)
        CalcHeight(m_width);
    if (onTabChanged)
        onTabChanged(tab);
    // While minimized the groups row has no height, so the chosen tab is shown as a popup;
    // LayoutTabPopup places its groups.
    if (m_minimized)
        m_tabPopup = tab;
    return true;
}

// Hiding the selected tab moves the selection to the first selectable one. Showing a tab again
// does not select it.
void CSTKRibbonBar::SetTabVisible(CSTKRibbonTab* tab, bool visible) {
    if (!tab || tab->visible == visible)
        return;
    tab->visible = visible;
    if (!visible && tab == GetSelectedTab()) {
        // Cleared before the search, so that when no tab is selectable, or onTabChanging refuses
        // the next one, the bar ends with no selection instead of a hidden selected tab.
        m_selected = -1;
        const int next = firstSelectableTab();
        if (next >= 0)
            SetSelectedTab(next);
    }
    updateGroupHideBits();
    Invalidate();
}

// Looks through the groups of all tabs, not just the selected one. With duplicate ids the first in
// tab order wins.
CSTKRibbonGroup* CSTKRibbonBar::FindGroup(int id) const {
    for (const auto& tab : m_tabs)
        for (const auto& group : tab->Groups().Items())
            if (group->id == id)
                return group.get();
    return nullptr;
}

// Sets kRibbonHideOtherTab on everything outside the visible groups of the selected tab. The other
// hide bits are left alone, so a control hidden for another reason stays hidden when its tab is
// selected. While minimized, selected is null and matches no tab, so the controls of all groups
// get the bit.
void CSTKRibbonBar::updateGroupHideBits() {
    const CSTKRibbonTab* selected = m_minimized ? nullptr : GetSelectedTab();
    for (const auto& tab : m_tabs)
        for (const auto& group : tab->Groups().Items()) {
            const bool shown = group->visible && tab.get() == selected;
            for (const auto& control : group->GetControls()) {
                if (shown)
                    control->hide &= ~kRibbonHideOtherTab;
                else
                    control->hide |= kRibbonHideOtherTab;
            }
            for (CSTKRibbonControl* button : {group->popupButton.get(), group->optionButton.get()}) {
                if (shown)
                    button->hide &= ~kRibbonHideOtherTab;
                else
                    button->hide |= kRibbonHideOtherTab;
            }
        }
}

void CSTKRibbonBar::SetMinimized(bool minimized) {
    if (m_minimized == minimized)
        return;
    m_minimized = minimized;
    m_highlighted = nullptr;
    if (minimized) {
        // The earlier selection is not remembered: restoring the bar picks the first selectable
        // tab. Both directions bypass the tab callbacks.
        m_selected = -1;
    } else if (m_selected < 0) {
        m_selected = firstSelectableTab();
    }
    m_tabPopup = nullptr;
    updateGroupHideBits();
    Invalidate();
    if (m_width > 0)
        CalcHeight(m_width);
}

// Closing the popup of a minimized bar also ends the selection. Otherwise choosing the same tab
// again would hit the early return in SetSelectedTab and the popup would not reopen.
void CSTKRibbonBar::CloseTabPopup() {
    if (!m_tabPopup)
        return;
    m_tabPopup = nullptr;
    if (m_minimized)
        m_selected = -1;
}

void CSTKRibbonBar::LayoutTabPopup() {
    if (!m_tabPopup)
        return;
    // In the minimized state updateGroupHideBits has marked these controls as belonging to another
    // tab, so the bit must be cleared before they are placed. Any later call of
    // updateGroupHideBits sets it again, and this method must then run once more.
    for (const auto& group : m_tabPopup->Groups().Items()) {
        for (const auto& control : group->GetControls())
            control->hide &= ~kRibbonHideOtherTab;
        group->popupButton->hide &= ~kRibbonHideOtherTab;
        group->optionButton->hide &= ~kRibbonHideOtherTab;
    }
    const int groupsHeight = GetGroupsHeight();
    // The popup has its own origin, so the groups start at 0,0 and at scroll offset 0, not at
    // groupsRect.
    m_tabPopup->Groups().Reposition(win::RECT{0, 0, std::max(0, m_width), groupsHeight}, 0, metrics, groupsHeight);
}

// Heights ---------------------------------------------------------------

int CSTKRibbonBar::GetTabsHeight() const { return tabsVisible ? metrics.tabHeight : 2; }

int CSTKRibbonBar::GetGroupsHeight() const {
    if (groupsHeightOverride > 0)
        return groupsHeightOverride;
    // Three rows of controls, the group caption and 10 for spacing: a control height of 22 and a
    // caption height of 17 give 93. Only a positive override replaces this.
    return 3 * metrics.controlHeight + metrics.groupCaptionHeight + 10;
}

// A true result guarantees that GetSelectedTab is not null; placeGroups and HitTestGroup
// dereference it on that basis.
bool CSTKRibbonBar::IsGroupsVisible() const { return groupsVisible && GetSelectedTab() && !m_minimized; }

int CSTKRibbonBar::GetVisibleGroupsHeight() const { return IsGroupsVisible() ? GetGroupsHeight() : 0; }

int CSTKRibbonBar::GetCaptionHeight() const {
    if (!IsCaptionShown())
        return 0;
    const int border = frame ? frame->borderWidth : 0;
    const int h1 = border + metrics.frameCaptionHeight;
    if (!quickAccessVisible || m_quickAccessBelow)
        return h1;
    // The caption must also hold the toolbar when that sits in it. With border 4, frame caption
    // 20, toolbar 26 and tabs 24, h1 is 24 and h2 is 4 + max(26, 22) = 30, so the caption is 30
    // high.
    const int h2 = border + std::max(quickAccessHeight, GetTabsHeight() - 2);
    return std::max(h1, h2);
}

// The tallest toolbar control plus 4, and at least 20 for an empty toolbar. Wrap bits are ignored
// because they are left over from the previous placement; counting them would make the height
// depend on which controls fitted last time.
int CSTKRibbonBar::computeQuickAccessHeight() const {
    int height = 16 + 4;
    for (const auto& control : m_quickAccess)
        if (control->IsVisibleIgnoringWrap())
            height = std::max(height, static_cast<int>(control->Measure(metrics, kRibbonSizeSmall).cy) + 4);
    return height;
}

void CSTKRibbonBar::SetQuickAccessBelow(bool below) {
    CloseTabPopup();
    m_quickAccessBelow = below;
    Invalidate();
    if (m_width > 0)
        CalcHeight(m_width);
    // Moving the toolbar can change the caption height as well as the bar's own height, so the
    // frame has to recalculate too.
    if (frame)
        frame->RequestRecalc();
}

int CSTKRibbonBar::CalcHeight(int width, bool place) {
    // The cached height holds only while the width, the frame height and the generation are all
    // unchanged.
    if (width == m_width && frameHeight == m_cachedFrameHeight && m_generation == m_cachedGeneration)
        return m_height;
    ++m_layoutCount;
    // Cleared for each new layout; placeGroups raises it again when a group's collapse state
    // changed.
    m_commandUpdatePending = false;
    // If the frame or the width is below the minimum the ribbon takes no height and nothing is
    // placed. The frame is told only when this state flips, not on each layout.
    const bool visible = frameHeight >= minimumFrameSize && width >= minimumFrameSize;
    if (visible != m_ribbonVisible) {
        m_ribbonVisible = visible;
        if (frame)
            frame->RequestRecalc();
    }
    int height = 0;
    if (visible) {
        // The quick-access row's height first: the caption row depends on
        // it, and the first layout would otherwise size the caption for an
        // empty toolbar.
        quickAccessHeight = computeQuickAccessHeight();
        const int c = GetCaptionHeight();
        const int t = GetTabsHeight();
        const int g = GetVisibleGroupsHeight();
        // A toolbar below the groups adds its height and 1. Otherwise 2 is added when there is no
        // groups row. With tabs 24, caption 30 and groups 93 the total is 147; without the groups
        // it is 24 + 30 + 2 = 56.
        const int e = m_quickAccessBelow ? quickAccessHeight + 1 : (g > 0 ? 0 : 2);
        height = t + c + g + e;
        if (place)
            placeControls(width, height);
    }
    // Other methods lay out again with this width and only when it is above zero, so nothing is
    // placed before a first real width is known.
    m_width = width;
    m_height = height;
    m_cachedFrameHeight = frameHeight;
    m_cachedGeneration = m_generation;
    return height;
}

// Placement -------------------------------------------------------------

int CSTKRibbonBar::placeBands(int width) {
    // Tab row and groups are first computed as if there were no caption, then moved down by its
    // height. With tabs 24, groups 93 and caption 30, the tab row spans 30 to 54 and the groups 54
    // to 147. The returned border is needed by placeSystemButton.
    const int t = GetTabsHeight();
    const int g = GetVisibleGroupsHeight();
    groupsRect = win::RECT{0, t, width, t + g};
    tabRowRect = win::RECT{2, 0, width - 2, t};
    int border = 4;
    const bool caption = IsCaptionShown();
    const int captionHeight = GetCaptionHeight();
    if (caption) {
        border = frame ? frame->borderWidth : 0;
        // The caption band reaches over the frame border on both sides, while the title keeps to
        // the bar's width.
        captionRect = win::RECT{-border, 0, width + border, captionHeight};
        tabRowRect.top += captionHeight;
        tabRowRect.bottom += captionHeight;
        groupsRect.top += captionHeight;
        groupsRect.bottom += captionHeight;
        titleRect = captionFreeRect = win::RECT{0, 0, width, captionHeight};
        if (!frame)
            titleRect = win::RECT{0, 0, 0, 0};
    } else {
        captionRect = titleRect = captionFreeRect = win::RECT{0, 0, 0, 0};
    }
    // Above the groups, the toolbar starts at q + t to clear the large system button, which ends
    // at q + t - 3. This rect is provisional: placeSystemButton can move its left edge, and
    // placeQuickAccess sets its right edge or replaces it for the tab row.
    const int q = quickAccessHeight;
    if (m_quickAccessBelow)
        quickAccessRect = win::RECT{0, groupsRect.bottom, width, groupsRect.bottom + q};
    else
        quickAccessRect = win::RECT{q + t, border - 2, captionRect.right, border - 2 + q - 1};
    return border;
}

// Returns the x where the tab-row controls begin, or 2 if there is no button. It must run after
// placeBands, whose rects it reads and whose toolbar rect it may change.
int CSTKRibbonBar::placeSystemButton(bool caption, int border) {
    if (!m_systemButton)
        return 2;
    const int q = quickAccessHeight;
    const int t = GetTabsHeight();
    CSTKRibbonControl& button = *m_systemButton;
    button.hide &= ~kRibbonHideWrap;
    if (!caption) {
        centreIn(button, win::SIZE{metrics.tabHeight + 8, metrics.controlHeight}, 0, tabRowRect);
        // Without caption and tabs there is no row to hold the button. The wrap bit was cleared
        // above, so the button returns once a row does.
        if (!tabsVisible)
            button.hide |= kRibbonHideWrap;
    } else if (tabsVisible) {
        // The large button spans caption and tab row: a toolbar height of 26 and a tab height of
        // 24 make it 47 wide and 46 high.
        const int top = captionRect.top + border - 1;
        button.rect = win::RECT{0, top, q + t - 3, top + q + t - 4};
    } else {
        const win::SIZE size{metrics.tabHeight + 8, metrics.controlHeight};
        centreIn(button, size, 0, captionRect);
        // With the tabs hidden, the button is small and lies in the caption, so the toolbar
        // follows 15 after it.
        quickAccessRect.left = size.cx + 15;
    }
    button.rowStart = true;
    return button.rect.right;
}

// Places the controls without the right-align flag from left to right in the order they were
// added, and returns the x after the last one. Hidden controls take no room.
int CSTKRibbonBar::placeLeftTabRowControls(int x) {
    for (const auto& control : m_tabRowControls) {
        if (control->flags & kRibbonFlagRightAlign)
            continue;
        if (tabsVisible)
            control->hide &= ~kRibbonHideCustom;
        else
            control->hide |= kRibbonHideCustom;
        if (!control->IsVisible())
            continue;
        const win::SIZE size = control->Measure(metrics, control->EffectiveStyle(kRibbonSizeSmall));
        if (control->beginGroup)
            x += 6;
        centreIn(*control, size, x, tabRowRect);
        x += size.cx;
    }
    return x;
}

// Fills the toolbar from x and returns where it ends. inTabRow reports that it shares the tab row,
// in which case the tabs must start after it.
int CSTKRibbonBar::placeQuickAccess(int x, int width, bool caption, bool* inTabRow) {
    *inTabRow = false;
    if (quickAccessVisible && !m_quickAccessBelow && !caption) {
        quickAccessRect = win::RECT{x + 5, tabRowRect.top, x + 5, tabRowRect.bottom};
        *inTabRow = true;
        x = quickAccessRect.left;
    } else {
        x = quickAccessRect.left + (m_quickAccessBelow ? 2 : 0);
    }
    // Right limit for the toolbar's own controls. Without a caption its height is 0, so the limit
    // is the full width; with an 800 wide bar and a 30 high caption it is 710.
    const int limit = m_quickAccessBelow ? width - 15 : width - 3 * GetCaptionHeight();

    m_moreButton->hide |= kRibbonHideGeneric;
    bool placedAny = false;
    bool overflow = false;
    std::vector<CSTKRibbonControl*> list;
    for (const auto& control : m_quickAccess)
        list.push_back(control.get());
    // Customize and More go last, in this order, because whether each is shown depends on the
    // overflow found among the controls before them.
    list.push_back(m_customizeButton.get());
    list.push_back(m_moreButton.get());
    const int specialWidth = metrics.controlHeight * kRibbonQuickAccessButtonWidth / 22;
    for (CSTKRibbonControl* control : list) {
        const bool more = control == m_moreButton.get();
        const bool customize = control == m_customizeButton.get();
        control->hide &= ~kRibbonHideWrap;
        if (more) {
            if (!overflow)
                continue;
            control->hide &= ~kRibbonHideGeneric;
        }
        // After the first control that does not fit, all later ones are hidden too, even narrower
        // ones, and so is Customize. The toolbar thus shows an unbroken run from its start,
        // followed by More.
        if (!quickAccessVisible || (!caption && !tabsVisible) || (!more && overflow)) {
            control->hide |= kRibbonHideWrap;
            continue;
        }
        if (!control->IsVisible())
            continue;
        const win::SIZE size = (more || customize) ? win::SIZE{specialWidth, metrics.controlHeight}
                                                   : control->Measure(metrics, kRibbonSizeSmall);
        if (customize && placedAny && !*inTabRow && !m_quickAccessBelow)
            x += 12;
        // Customize and More are exempt from the limit, so there is a way to reach the toolbar's
        // options even when it is full.
        if (!more && !customize && x + size.cx > limit) {
            overflow = true;
            control->hide |= kRibbonHideWrap;
            continue;
        }
        win::RECT band = quickAccessRect;
        if (caption && !*inTabRow && !m_quickAccessBelow) {
            band.top += 2;
            band.bottom += 2;
        }
        centreIn(*control, size, x, band);
        control->clientRect = quickAccessRect;
        // Outside the tab row the width of Customize or More is not added, so the toolbar's right
        // edge, set from x below, is where that button begins. In the tab row it is added, as the
        // tabs start at the returned x.
        if ((!more && !customize) || *inTabRow)
            x += size.cx;
        placedAny = placedAny || (!more && !customize);
    }
    if (!m_quickAccessBelow)
        quickAccessRect.right = x;
    return x;
}

// Walks backwards so that the control added last ends at the right edge. With width 800 and
// controls of 30 and then 40, the second gets 760 to 800 and the first 730 to 760; 730 is returned
// as the limit for the tabs.
int CSTKRibbonBar::placeRightTabRowControls(int width) {
    int right = width;
    for (auto it = m_tabRowControls.rbegin(); it != m_tabRowControls.rend(); ++it) {
        CSTKRibbonControl& control = **it;
        if (!(control.flags & kRibbonFlagRightAlign))
            continue;
        if (tabsVisible)
            control.hide &= ~kRibbonHideCustom;
        else
            control.hide |= kRibbonHideCustom;
        if (!control.IsVisible())
            continue;
        const win::SIZE size = control.Measure(metrics, control.EffectiveStyle(kRibbonSizeSmall));
        centreIn(control, size, right - size.cx, tabRowRect);
        control.rowStart = true;
        right -= size.cx;
    }
    return right;
}

void CSTKRibbonBar::placeTabs(int left, int right) {
    tabControlRect = win::RECT{left, tabRowRect.top, right, tabRowRect.bottom};
    if (RectWidth(tabControlRect) < 6 || !tabsVisible)
        tabControlRect = win::RECT{0, 0, 0, 0};
    std::vector<CSTKRibbonTab*> shown;
    int wanted = 0;
    for (const auto& tab : m_tabs) {
        // Emptied for hidden tabs as well, so that none keeps a rect from an earlier layout.
        tab->rect = win::RECT{0, 0, 0, 0};
        if (tab->visible) {
            shown.push_back(tab.get());
            wanted += std::max(21, metrics.TextWidth(tab->caption) + 16);
        }
    }
    const int room = std::max(0, RectWidth(tabControlRect) - 4);
    int tx = tabControlRect.left + 4;
    for (CSTKRibbonTab* tab : shown) {
        int w = std::max(21, metrics.TextWidth(tab->caption) + 16);
        // Tabs too wide for the room shrink in proportion and may fall below the 21 minimum, but
        // not below 1. Widths 100, 60 and 21 want 181; in a room of 90 they become 49, 29 and 10.
        // Rounding down keeps the sum within the room here.
        if (wanted > room && wanted > 0)
            w = std::max(1, w * room / wanted);
        tab->rect = win::RECT{tx, tabRowRect.top + 1, tx + w, tabRowRect.bottom};
        tx += w;
    }
}

void CSTKRibbonBar::placeGroups() {
    // Reset first, so that a bar whose groups row is hidden keeps no scroll buttons from an
    // earlier layout.
    m_scrollLeft = m_scrollRight = false;
    if (IsGroupsVisible()) {
        CSTKRibbonGroups::Result result =
            GetSelectedTab()->Groups().Reposition(groupsRect, m_requestedOffset, metrics, GetGroupsHeight());
        m_scrollLeft = result.scrollLeft;
        m_scrollRight = result.scrollRight;
        m_commandUpdatePending = m_commandUpdatePending || result.collapseChanged;
    }
    // The scroll buttons lie over the ends of the groups row, covering 12 of it at each side, and
    // have empty rects when there is nothing to scroll to.
    scrollLeftRect = m_scrollLeft
                         ? win::RECT{groupsRect.left - 1, groupsRect.top, groupsRect.left + 12, groupsRect.bottom}
                         : win::RECT{0, 0, 0, 0};
    scrollRightRect = m_scrollRight
                          ? win::RECT{groupsRect.right - 12, groupsRect.top, groupsRect.right + 1, groupsRect.bottom}
                          : win::RECT{0, 0, 0, 0};
}

// The bands first (caption, tab row, groups, quick-access toolbar), then
// the tab row from both ends, the tabs in what is left between, the groups
// and the caption's parts.
void CSTKRibbonBar::placeControls(int width, int height) {
    (void)height;
    // Run before anything is measured, because groups and controls may have been added since the
    // bits were last set.
    updateGroupHideBits();
    const int border = placeBands(width);
    const bool caption = IsCaptionShown();
    const int tabsLeft = placeLeftTabRowControls(placeSystemButton(caption, border));
    bool inTabRow = false;
    const int quickAccessEnd = placeQuickAccess(tabsLeft, width, caption, &inTabRow);
    const int right = placeRightTabRowControls(width);
    // The tabs start after the tab-row controls on the left (after the
    // quick-access toolbar when it shares the tab row).
    placeTabs(inTabRow ? quickAccessEnd : tabsLeft, right);
    placeGroups();
    layoutCaption(width);
    if (caption)
        layoutContextHeaders();
    else
        m_headers.clear();
}

// Scrolling and hit testing ---------------------------------------------

int CSTKRibbonBar::GetGroupsOffset() const {
    // This is the offset the groups hold, as opposed to m_requestedOffset, which is what the next
    // layout will ask for.
    const CSTKRibbonTab* tab = GetSelectedTab();
    return tab ? tab->Groups().scrollOffset : 0;
}

void CSTKRibbonBar::ScrollGroups(bool towardStart) {
    if (!GetSelectedTab())
        return;
    CloseTabPopup();
    HideKeyboardTips();
    const int current = GetGroupsOffset();
    const int offset = towardStart ? std::max(0, current - kRibbonScrollStep) : current + kRibbonScrollStep;
    // Compared with the last request, not the current offset. If the groups stayed at 40 after a
    // request for 80, the next step asks for 80 again and no new layout is run.
    if (offset == m_requestedOffset)
        return;
    m_requestedOffset = offset;
    Invalidate();
    if (m_width > 0)
        CalcHeight(m_width);
}

// Selects the control's tab if needed, then scrolls just far enough to bring the control out from
// under a scroll button. Controls outside a group are ignored.
void CSTKRibbonBar::EnsureVisible(CSTKRibbonControl* control) {
    if (!control || !control->group)
        return;
    CSTKRibbonTab* tab = control->group->tab;
    // Must come before the rects are read: selecting the tab lays it out and updates the control's
    // rect and the scroll flags.
    if (tab && tab != GetSelectedTab())
        SelectTab(tab);
    if (!GetSelectedTab() || (!m_scrollLeft && !m_scrollRight))
        return;
    int offset = GetGroupsOffset();
    // 12 is the part of the row a scroll button covers. At offset 40, a control with its left edge
    // at 2 asks for offset 30, which moves that edge to 12. On the right, a control ending at 830
    // in a row from 0 to 800 adds 42 and so ends at 788, where the right button begins.
    if (control->rect.left < 12 && m_scrollLeft)
        offset = std::max(0, offset - (12 - static_cast<int>(control->rect.left)));
    else if (control->rect.right > groupsRect.right && m_scrollRight)
        offset += control->rect.right - groupsRect.right + 12 + groupsRect.left;
    if (offset != GetGroupsOffset()) {
        m_requestedOffset = offset;
        Invalidate();
        if (m_width > 0)
            CalcHeight(m_width);
    }
}

CSTKRibbonGroup* CSTKRibbonBar::HitTestGroup(int x, int y) const {
    if (!IsGroupsVisible() || !RectContains(groupsRect, x, y))
        return nullptr;
    // Points on a scroll button do not count as the group beneath it.
    if ((m_scrollLeft && RectContains(scrollLeftRect, x, y)) || (m_scrollRight && RectContains(scrollRightRect, x, y)))
        return nullptr;
    return GetSelectedTab()->Groups().HitTest(x, y);
}

// Returns true only when the highlight really changed.
bool CSTKRibbonBar::SetHighlightedGroup(CSTKRibbonGroup* group) {
    if (group == m_highlighted)
        return false;
    m_highlighted = group;
    return true;
}

bool CSTKRibbonBar::OnMouseMove(int x, int y, bool windowActive, bool hotGroups) {
    CSTKRibbonGroup* group = nullptr;
    // If any condition fails the group stays null, so an open popup, tracking, an inactive window
    // or a selected control also removes an existing highlight.
    if (!m_tabPopup && !m_tracking && windowActive && hotGroups && !GetSelectedControl())
        group = HitTestGroup(x, y);
    return SetHighlightedGroup(group);
}

bool CSTKRibbonBar::OnMouseWheel(int delta) {
    if (m_tabPopup || !m_tips.empty() || GetTabCount() == 0)
        return false;
    // A positive delta goes to the previous tab, any other to the next. Unselectable tabs are
    // skipped, and the search stops at either end without wrapping round.
    const int step = delta <= 0 ? 1 : -1;
    for (int i = m_selected + step; i >= 0 && i < GetTabCount(); i += step)
        if (m_tabs[i]->IsSelectable())
            return SetSelectedTab(i);
    return false;
}

// Lists controls whether visible or not, so callers must filter. Of the groups, only those of the
// selected tab are included. The order matters: HitTestControl returns the first match.
std::vector<CSTKRibbonControl*> CSTKRibbonBar::AllControls() const {
    std::vector<CSTKRibbonControl*> all;
    if (m_systemButton)
        all.push_back(m_systemButton.get());
    for (const auto& control : m_quickAccess)
        all.push_back(control.get());
    all.push_back(m_customizeButton.get());
    all.push_back(m_moreButton.get());
    for (const auto& control : m_tabRowControls)
        all.push_back(control.get());
    for (const auto& control : m_captionButtons)
        all.push_back(control.get());
    if (const CSTKRibbonTab* tab = GetSelectedTab())
        for (const auto& group : tab->Groups().Items()) {
            for (const auto& control : group->GetControls())
                all.push_back(control.get());
            all.push_back(group->popupButton.get());
            all.push_back(group->optionButton.get());
        }
    return all;
}

bool CSTKRibbonBar::ToolHitTest(int x, int y, win::RECT* rect, std::string* text, int* id, bool underRibbon) const {
    // Strips the mnemonic marks from a caption: a doubled ampersand becomes one and a single one
    // at the end is dropped, so "Cut && &Paste" gives "Cut & Paste".
    const auto plain = [](const std::string& caption) {
        std::string out;
        for (std::size_t i = 0; i < caption.size(); ++i) {
            if (caption[i] == '&' && i + 1 < caption.size())
                ++i;
            else if (caption[i] == '&')
                continue;
            out += caption[i];
        }
        return out;
    };
    std::string tip;
    win::RECT place{0, 0, 0, 0};
    int tool = 0;
    if (const CSTKRibbonControl* control = HitTestControl(x, y)) {
        tip = control->tooltip.empty() ? plain(control->caption) : control->tooltip;
        // Tips shown under the ribbon take the whole groups row for a
        // group's control, so that they open below it.
        place = underRibbon && control->group ? groupsRect : control->rect;
        tool = control->id;
    }
    // A control with id 0, such as the system button, gets no tip. On false the output arguments
    // are left untouched; each of them may be null.
    if (tool == 0 || tip.empty())
        return false;
    if (rect)
        *rect = place;
    if (text)
        *text = tip;
    if (id)
        *id = tool;
    return true;
}

CSTKRibbonControl* CSTKRibbonBar::HitTestControl(int x, int y) const {
    for (CSTKRibbonControl* control : AllControls())
        if (control->IsVisible() && RectContains(control->rect, x, y))
            return control;
    return nullptr;
}

// A second call replaces the button held by the bar, so pointers returned earlier should not be
// kept across it.
CSTKRibbonControl* CSTKRibbonBar::AddSystemButton(const std::string& caption) {
    m_systemButton = std::make_shared<CSTKRibbonControl>(0, caption, stkRibbonPopup);
    m_systemButton->flags = 24;
    Invalidate();
    return m_systemButton.get();
}

// The order of calls fixes the positions: left controls follow one another, while the
// right-aligned control added last is the outermost.
CSTKRibbonControl* CSTKRibbonBar::AddTabRowControl(int id, const std::string& caption, bool rightAligned) {
    auto control = std::make_shared<CSTKRibbonControl>(id, caption);
    if (rightAligned)
        control->flags |= kRibbonFlagRightAlign;
    m_tabRowControls.push_back(control);
    Invalidate();
    return control.get();
}

}  // namespace VNT
