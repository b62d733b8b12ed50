/*
 * Turns key presses into ribbon commands, tab changes and selection moves. OnAltKey starts
 * tracking and builds the list of tips; OnTipKey matches typed characters against that list and
 * hands the chosen tip to OnKeyboardTip, which selects a tab, opens a group popup or runs a
 * control. Once tracking is on, OnTrackingKey moves the selection between the tab row, the groups
 * and an open group popup, until EndTracking clears that state. The handlers share the tip list,
 * its level, the typed prefix, the selected control and the popup pointer, and answer true when
 * they have consumed the key.
 */
#include "toolkit/ribbon/bar/RibbonBar.h"
#include "toolkit/ribbon/bar/RibbonNavigation.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace VNT {

namespace {

// Quick-access tips run "1".."9", then "01".."09"; none past the 18th.
constexpr int kRibbonMaxQuickAccessTips = 18;

// The character after the caption's single ampersand (0: none).
char mnemonicOf(const std::string& caption) {
    // Stopping one short of the end means a trailing ampersand yields no mnemonic. A doubled
    // ampersand is a literal one and is skipped as a pair, so "A && &B" gives 'B'.
    for (std::size_t p = 0; p + 1 < caption.size(); ++p) {
        if (caption[p] != '&')
            continue;
        if (caption[p + 1] == '&') {
            ++p;
            continue;
        }
        return caption[p + 1];
    }
    return 0;
}

// Expects virtual key codes, not characters: 0x63 becomes '3' and matches a mnemonic '3', but a
// lower-case 'c' has the same value and would also be read as that digit.
bool keyMatches(char mnemonic, int key) {
    if (!mnemonic)
        return false;
    // Keypad digits (0x60..0x69) match digits.
    if (key >= 0x60 && key <= 0x69)
        key = '0' + (key - 0x60);
    return std::toupper(static_cast<unsigned char>(mnemonic)) == std::toupper(key);
}

}  // namespace

// With ignoreWrap, controls hidden by wrapping still count, which lets a digit key in OnAltKey
// reach them; the tips drawn by CreateKeyboardTips number just the visible ones. The pointers are
// borrowed from m_quickAccess.
std::vector<CSTKRibbonControl*> CSTKRibbonBar::tipQuickAccessOrder(bool ignoreWrap) const {
    std::vector<CSTKRibbonControl*> order;
    for (const auto& control : m_quickAccess)
        if (ignoreWrap ? control->IsVisibleIgnoringWrap() : control->IsVisible())
            order.push_back(control.get());
    return order;
}

// A null or disabled control leaves the selection untouched. Otherwise the control is selected
// first, and raising its counter records the run.
void CSTKRibbonBar::activate(CSTKRibbonControl* control) {
    if (!control || !control->enabled)
        return;
    selectControl(control);
    ++control->executed;
}

// Drops the half-typed prefix together with the list it was matched against, and sets level 0 so
// that OnAltKey stops routing letters to tips. Tracking and selection stay as they are.
void CSTKRibbonBar::HideKeyboardTips() {
    m_typed.clear();
    m_tips.clear();
    m_tipLevel = 0;
}

// Releases the bar's hold on the group popup, so a caller still using that popup must keep its own
// shared pointer, as OnTrackingKey does.
void CSTKRibbonBar::EndTracking() {
    m_highlighted = nullptr;
    m_groupPopup.reset();
    CloseTabPopup();
    HideKeyboardTips();
    m_tracking = false;
    selectControl(nullptr);
}

// The order of the tests decides what a key means: activation key, then the rest of a half-typed
// tip, quick-access digit, group tip, and last a tab's mnemonic. False leaves the key to the
// caller.
bool CSTKRibbonBar::OnAltKey(int key, bool ctrl) {
    if (ctrl)
        return false;
    if (key == kRibbonKeyAlt || key == kRibbonKeyF10) {
        if (m_tabs.empty())
            return false;
        CloseTabPopup();
        keyboardCues = true;
        m_tracking = true;
        m_highlighted = nullptr;
        // A minimised ribbon starts on its first visible control. Otherwise the tab row takes the
        // focus, and a tab is chosen if none is selected, so that the arrow keys have a starting
        // point.
        if (m_minimized) {
            selectControl(nullptr);
            for (CSTKRibbonControl* control : AllControls())
                if (control->IsVisible()) {
                    selectControl(control);
                    break;
                }
        } else {
            selectControl(m_tabRow.get());
            if (m_selected < 0)
                m_selected = firstSelectableTab();
        }
        CreateKeyboardTips(1);
        return true;
    }
    // A tip of two characters being typed takes the second one.
    if (!m_typed.empty() && OnTipKey(key))
        return true;
    // Digits address the quick-access controls by position, '3' being index 2. A digit past the
    // end or on a disabled control is refused at once and never tried as a tip or tab mnemonic.
    if (key >= '1' && key <= '9') {
        const std::vector<CSTKRibbonControl*> order = tipQuickAccessOrder(true);
        const std::size_t index = static_cast<std::size_t>(key - '1');
        if (index >= order.size() || !order[index]->enabled)
            return false;
        CloseTabPopup();
        keyboardCues = true;
        m_tracking = true;
        CreateKeyboardTips(2);
        activate(order[index]);
        return true;
    }
    // While group tips are showing they win over tab mnemonics, so a letter used by both runs the
    // group's tip instead of switching tabs.
    if (m_tipLevel >= 2 && OnTipKey(key))
        return true;
    // '0' opens the two-character tips "01" to "09". OnTipKey stores it as the typed prefix, and
    // the test on m_typed above catches the digit that follows before it can be taken for a
    // quick-access position.
    if (key == '0' && m_tipLevel == 1 && OnTipKey(key))
        return true;
    // The first selectable tab with a matching mnemonic wins. A caption without an ampersand has
    // no mnemonic and cannot be reached here.
    for (const auto& tab : m_tabs) {
        if (tab->caption.empty() || !tab->IsSelectable() || !keyMatches(mnemonicOf(tab->caption), key))
            continue;
        if (!m_tracking)
            CloseTabPopup();
        keyboardCues = true;
        m_tracking = true;
        SelectTab(tab.get());
        selectControl(m_tabRow.get());
        // A minimised ribbon has its groups in the tab popup, so the tips are taken from there,
        // and only if selecting the tab left one open.
        if (!m_minimized)
            CreateKeyboardTips(2);
        else if (m_tabPopup)
            showTabPopupTips();
        return true;
    }
    return false;
}

// Level 1 covers the quick-access controls, the tabs and the system button; other levels cover the
// selected tab's groups. Without a selected tab the level is still set but the list stays empty.
void CSTKRibbonBar::CreateKeyboardTips(int level) {
    m_tips.clear();
    m_tipLevel = level;
    if (level == 1) {
        int number = 0;
        for (CSTKRibbonControl* control : tipQuickAccessOrder(false)) {
            // The tenth control gets "01" and the eighteenth "09"; later ones get no tip.
            if (++number > kRibbonMaxQuickAccessTips)
                break;
            char text[8];
            if (number <= 9)
                std::snprintf(text, sizeof text, "%i", number);
            else
                std::snprintf(text, sizeof text, "0%i", number - 9);
            STKRibbonKeyboardTip tip;
            tip.text = text;
            tip.point = win::POINT{(control->rect.left + control->rect.right) / 2, control->rect.bottom - 11};
            tip.align = 1;
            tip.enabled = control->enabled;
            tip.control = control;
            m_tips.push_back(tip);
        }
        // The hook, when set, takes over the tabs' tips. It receives the list with the
        // quick-access tips already in it, and the system button's tip is added afterwards either
        // way.
        if (tabRowTips) {
            tabRowTips(m_tips);
        } else {
            for (const auto& tab : m_tabs) {
                if (tab->caption.empty() || !tab->IsSelectable())
                    continue;
                STKRibbonKeyboardTip tip;
                tip.text = tab->caption;
                tip.point = win::POINT{(tab->rect.left + tab->rect.right) / 2, tab->rect.bottom - 9};
                tip.tab = tab.get();
                m_tips.push_back(tip);
            }
        }
        if (m_systemButton) {
            STKRibbonKeyboardTip tip;
            tip.text = m_systemButton->caption;
            tip.point = win::POINT{(m_systemButton->rect.left + m_systemButton->rect.right) / 2,
                                   (m_systemButton->rect.top + m_systemButton->rect.bottom) / 2};
            tip.align = 5;
            tip.enabled = m_systemButton->enabled;
            tip.control = m_systemButton.get();
            m_tips.push_back(tip);
        }
    } else if (CSTKRibbonTab* tab = GetSelectedTab()) {
        m_tips = CreateGroupKeyboardTips(tab);
    }
}

// The popup's area starts at 0,0 here, so the group rectangles are compared in the popup's own
// coordinates, not the bar's. Without an open tab popup the list is empty.
std::vector<STKRibbonKeyboardTip> CSTKRibbonBar::CreateTabPopupKeyboardTips() const {
    std::vector<STKRibbonKeyboardTip> tips;
    if (!m_tabPopup)
        return tips;
    const win::RECT popup{0, 0, std::max(0, m_width), GetGroupsHeight()};
    for (const auto& group : m_tabPopup->Groups().Items())
        AppendGroupKeyboardTips(*group, popup, metrics.groupCaptionHeight, tips);
    return tips;
}

// The layout must come first, because tip positions and visibility are computed from the control
// rectangles. Level 2 makes OnAltKey offer the next keys to these tips.
void CSTKRibbonBar::showTabPopupTips() {
    LayoutTabPopup();
    m_typed.clear();
    m_tips = CreateTabPopupKeyboardTips();
    m_tipLevel = 2;
}

// Controls scrolled out of the groups row still get a tip, but AppendGroupKeyboardTips marks it
// invisible.
std::vector<STKRibbonKeyboardTip> CSTKRibbonBar::CreateGroupKeyboardTips(CSTKRibbonTab* tab) const {
    std::vector<STKRibbonKeyboardTip> tips;
    if (!tab)
        return tips;
    for (const auto& group : tab->Groups().Items())
        AppendGroupKeyboardTips(*group, groupsRect, metrics.groupCaptionHeight, tips);
    return tips;
}

// Appends to the list without clearing it, so callers can gather several groups. The position
// follows from where the control sits in its group, and the text from its own keyboard tip or its
// caption.
void CSTKRibbonBar::AppendGroupKeyboardTips(const CSTKRibbonGroup& groupRef, const win::RECT& groupsRect,
                                            int captionHeight, std::vector<STKRibbonKeyboardTip>& tips) {
    const CSTKRibbonGroup* group = &groupRef;
    const win::RECT& g = group->rect;
    const int contentBottom = g.bottom - captionHeight;
    // With a group from 0 to 93 and a caption of 17, contentBottom is 76 and contentHeight 78.
    // Controls centred above 26 get their tip at y 2, those above 52 at y 38, and the rest at y
    // 76, which lines the tips up in three rows.
    const int contentHeight = contentBottom - g.top + 2;
    std::vector<std::pair<CSTKRibbonControl*, std::string>> targets;
    for (const auto& control : group->GetControls())
        targets.emplace_back(control.get(), "");
    if (!(group->optionButton->hide & kRibbonHideGeneric))
        targets.emplace_back(group->optionButton.get(), "");
    // The "Z" sets group buttons apart from the controls: a group captioned "Font" gets "ZF". A
    // keyboard tip set on the button replaces the whole text, prefix included.
    targets.emplace_back(group->popupButton.get(), "Z");
    for (const auto& [control, prefix] : targets) {
        if ((control->flags & kRibbonFlagNoTip) || (control->caption.empty() && control->keyboardTip.empty()) ||
            !control->group)
            continue;
        STKRibbonKeyboardTip tip;
        const win::RECT& r = control->rect;
        const int centreX = (r.left + r.right) / 2;
        const int centreY = (r.top + r.bottom) / 2;
        // A control lying in the caption strip, below the content, has its tip aligned to the
        // bottom of the whole groups area rather than to a content row.
        if (r.top >= g.bottom - captionHeight + 2) {
            tip.point = win::POINT{centreX, groupsRect.bottom - 6};
            tip.align = 1;
        } else if (control->EffectiveStyle() == kRibbonSizeLarge && RectHeight(r) > contentHeight / 2) {
            tip.point = win::POINT{centreX, contentBottom};
            tip.align = 5;
        } else if (control->IsGallery()) {
            tip.point = win::POINT{r.right, contentBottom};
            tip.align = 5;
        } else {
            int y = contentBottom;
            if (centreY < g.top + contentHeight / 3)
                y = g.top + 2;
            else if (centreY < g.top + 2 * contentHeight / 3)
                y = (g.top + contentBottom + 2) / 2 - 1;
            int x = r.left + 11;
            tip.align = 4;
            if (control->type == stkRibbonCheckBox || control->type == stkRibbonRadioButton)
                x = r.left + 6;
            if ((control->type == stkRibbonComboBox || control->type == stkRibbonEdit) &&
                control->EffectiveStyle() == 0) {
                x = centreX;
                tip.align |= 1;
            }
            tip.point = win::POINT{x, y};
        }
        if (!control->keyboardTip.empty()) {
            tip.text = control->keyboardTip;
        } else {
            // The caption's mnemonic (else its first letter) after the
            // prefix; the command bars make equal texts unique.
            const char m = mnemonicOf(control->caption);
            const char base = m ? m : (control->caption.empty() ? 0 : control->caption[0]);
            tip.text = prefix;
            if (base)
                tip.text += static_cast<char>(std::toupper(static_cast<unsigned char>(base)));
        }
        tip.enabled = control->enabled;
        // The control must lie entirely inside the groups area; one cut off at an edge counts as
        // hidden. Such tips stay in the list, but OnTipKey passes over them.
        tip.visible = group->visible && control->IsVisible() && r.left >= groupsRect.left &&
                      r.right <= groupsRect.right && r.top >= groupsRect.top && r.bottom <= groupsRect.bottom;
        tip.control = control;
        tips.push_back(tip);
    }
}

// Adds the key to the typed prefix and compares without regard to case. With "ZF" and "ZC" on
// offer, 'Z' is stored and consumed, and 'F' then picks the first. An exact match waits while a
// longer text still starts the same way, and among equal texts the first wins. A key that fits
// nothing discards the prefix and is not retried as a new first character.
bool CSTKRibbonBar::OnTipKey(int key) {
    if (m_tips.empty() || key <= 0 || key > 0x7F) {
        m_typed.clear();
        return false;
    }
    const std::string typed = m_typed + static_cast<char>(std::toupper(key));
    const STKRibbonKeyboardTip* exact = nullptr;
    bool longer = false;
    for (const STKRibbonKeyboardTip& tip : m_tips) {
        if (!tip.visible || !tip.enabled)
            continue;
        std::string text;
        for (char c : tip.text)
            text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (text == typed && !exact)
            exact = &tip;
        else if (text.size() > typed.size() && text.compare(0, typed.size(), typed) == 0)
            longer = true;
    }
    if (exact && !longer) {
        const STKRibbonKeyboardTip chosen = *exact;
        m_typed.clear();
        OnKeyboardTip(chosen);
        return true;
    }
    if (longer) {
        m_typed = typed;
        return true;
    }
    m_typed.clear();
    return false;
}

// The cases run from special to general, and their order matters: popup contents are tested before
// the collapsed-group cases, and plain activation comes last, for a control that is visible on the
// bar.
void CSTKRibbonBar::OnKeyboardTip(const STKRibbonKeyboardTip& chosen) {
    // The tip may be one of the bar's own, and the list is replaced below.
    const STKRibbonKeyboardTip tip = chosen;
    if (tip.tab) {
        SelectTab(tip.tab);
        m_tracking = true;
        selectControl(m_tabRow.get());
        if (!m_minimized)
            CreateKeyboardTips(2);
        else if (m_tabPopup)
            showTabPopupTips();
        return;
    }
    CSTKRibbonControl* control = tip.control;
    if (!control)
        return;
    // Being hidden for belonging to another tab is tolerated here, since the popup shows that tab;
    // another hide reason sends the control on to the later cases. The group's popup button is
    // left out because it must open its popup, not run.
    if (m_tabPopup && control->group && control->group->tab == m_tabPopup &&
        control != control->group->popupButton.get() && (control->hide & ~kRibbonHideOtherTab) == 0) {
        // A control of the minimised ribbon's tab popup runs, and the
        // popup closes as after a click.
        activate(control);
        EndTracking();
        return;
    }
    if (m_groupPopup && control->group == &m_groupPopup->Group()) {
        // A tip inside the open group popup.
        m_groupPopup->selected = control;
        m_groupPopup->Run(control);
        return;
    }
    // The equality test demands that wrapping be the sole hide reason. OnTipKey skips invisible
    // tips, so this case serves callers that hand over a tip directly.
    if (control->hide == kRibbonHideWrap && !tip.visible && control->group) {
        // Hidden only because its group collapsed: bring the group's
        // button into view, open its popup from the keyboard with the
        // popup's tips, and run the same control there.
        CSTKRibbonGroup* group = control->group;
        EnsureVisible(group->popupButton.get());
        selectControl(group->popupButton.get());
        if (!OpenGroupPopup(group, true))
            return;
        m_tips = m_groupPopup->CreateKeyboardTips(metrics.groupCaptionHeight);
        m_tipLevel = 1;
        // The popup works with its own copies of the controls, so the original is mapped to its
        // counterpart before it runs. If there is none, the popup simply stays open.
        if (CSTKRibbonControl* copy = m_groupPopup->CopyOf(control)) {
            m_groupPopup->selected = copy;
            m_groupPopup->Run(copy);
        }
        return;
    }
    if (control->group && control == control->group->popupButton.get() && control->IsVisible()) {
        // A collapsed group's button opens its popup with the popup's tips.
        selectControl(control);
        if (OpenGroupPopup(control->group, true)) {
            m_tips = m_groupPopup->CreateKeyboardTips(metrics.groupCaptionHeight);
            m_tipLevel = 1;
        }
        return;
    }
    if (control->IsVisible())
        activate(control);
}

// Closes a popup that is already open, even when the new one cannot be opened. Returns null if the
// group belongs to none of the bar's tabs.
std::shared_ptr<CSTKRibbonGroupPopup> CSTKRibbonBar::OpenGroupPopup(CSTKRibbonGroup* group, bool keyboard) {
    m_groupPopup.reset();
    STKRibbonGroupPtr shared;
    // The raw pointer is looked up among the tabs to obtain the shared owner that the popup is
    // constructed with.
    for (const auto& tab : m_tabs)
        for (const auto& candidate : tab->Groups().Items())
            if (candidate.get() == group)
                shared = candidate;
    if (!shared)
        return nullptr;
    m_groupPopup = std::make_shared<CSTKRibbonGroupPopup>(shared, metrics, GetGroupsHeight());
    m_groupPopup->keyboard = keyboard;
    // Opened by keyboard, the popup starts with a control selected: navigating by Tab from no
    // current control picks the starting one.
    if (keyboard) {
        m_tracking = true;
        if (IsTabRowFocused())
            selectControl(nullptr);
        m_groupPopup->selected = RibbonNavigate(m_groupPopup->Controls(), nullptr, kRibbonKeyTab, false);
    }
    return m_groupPopup;
}

// The tips are hidden only if they belong to this popup, judged by the first tip's group. This has
// to happen before the reset, because the test needs the popup's group and its tips point at the
// popup's controls.
void CSTKRibbonBar::CloseGroupPopup() {
    if (m_groupPopup && m_tips.size() && m_tipLevel == 1 && !m_tips.front().tab && m_tips.front().control &&
        m_tips.front().control->group == &m_groupPopup->Group())
        HideKeyboardTips();
    m_groupPopup.reset();
}

// Gives the sequence that arrow and Tab navigation works on. An open tab popup takes precedence
// over the bar's own groups, and a collapsed group contributes just its popup button. Unselectable
// controls are filtered out at the end.
std::vector<CSTKRibbonControl*> CSTKRibbonBar::GroupControlsInOrder() const {
    std::vector<CSTKRibbonControl*> order;
    const CSTKRibbonTab* tab = m_tabPopup ? m_tabPopup : IsGroupsVisible() ? GetSelectedTab() : nullptr;
    if (!tab)
        return order;
    for (const auto& group : tab->Groups().Items()) {
        if (!group->visible)
            continue;
        if (group->collapsed) {
            order.push_back(group->popupButton.get());
            continue;
        }
        for (const auto& control : group->GetControls())
            order.push_back(control.get());
        order.push_back(group->optionButton.get());
    }
    std::vector<CSTKRibbonControl*> selectable;
    for (CSTKRibbonControl* control : order)
        if (RibbonSelectable(control))
            selectable.push_back(control);
    return selectable;
}

// Serves the innermost focus first: the group popup, then the tab row, then a selected control.
// Does nothing unless tracking is on or a group popup is open.
bool CSTKRibbonBar::OnTrackingKey(int key, bool shift) {
    if (!m_tracking && !m_groupPopup)
        return false;
    // A minimised ribbon's tab popup shows its tab's controls.
    LayoutTabPopup();
    const bool run = key == kRibbonKeyReturn || key == kRibbonKeySpace;
    if (m_groupPopup) {
        CSTKRibbonGroupPopup& popup = *m_groupPopup;
        if (key == kRibbonKeyEscape) {
            // Back to the button that opened it.
            CloseGroupPopup();
            HideKeyboardTips();
            return true;
        }
        if (run) {
            if (!popup.selected)
                return true;
            // The popup is held while its command runs.
            const std::shared_ptr<CSTKRibbonGroupPopup> keep = m_groupPopup;
            keep->Run(keep->selected);
            EndTracking();
            return true;
        }
        if (CSTKRibbonControl* next = RibbonNavigate(popup.Controls(), popup.selected, key, shift)) {
            HideKeyboardTips();
            popup.selected = next;
            return true;
        }
        // An arrow with nothing further that way keeps the selection.
        return key >= kRibbonKeyLeft && key <= kRibbonKeyDown;
    }
    if (IsTabRowFocused()) {
        if (key == kRibbonKeyEscape) {
            EndTracking();
            return true;
        }
        // Tab, Return and Space act as Down on the tab row and lead into the groups. With a
        // minimised ribbon and no tab popup there is nothing to enter, so OnTabRowKey handles the
        // key instead.
        if (key == kRibbonKeyTab || run)
            key = kRibbonKeyDown;
        if (key == kRibbonKeyDown && (!m_minimized || m_tabPopup)) {
            HideKeyboardTips();
            const std::vector<CSTKRibbonControl*> order = GroupControlsInOrder();
            if (order.empty())
                return true;
            selectControl(order.front());
            return true;
        }
        return OnTabRowKey(key);
    }
    if (!m_selectedControl)
        return false;
    if (key == kRibbonKeyEscape) {
        // Back to the tab row (a minimised ribbon keeps its tab's popup
        // open); a control outside the groups ends tracking.
        HideKeyboardTips();
        // Read before the selection is cleared, since selectControl(nullptr) takes away the
        // control this depends on.
        const bool inGroups = m_selectedControl->group != nullptr;
        selectControl(nullptr);
        if (inGroups && (!m_minimized || m_tabPopup))
            selectControl(m_tabRow.get());
        else
            EndTracking();
        return true;
    }
    if (run) {
        CSTKRibbonControl* control = m_selectedControl;
        if (control->group && control == control->group->popupButton.get()) {
            OpenGroupPopup(control->group, true);
            return true;
        }
        // A control outside the groups, such as a quick-access one, is not run from here; the key
        // goes back to the caller.
        if (!control->group)
            return false;
        activate(control);
        EndTracking();
        return true;
    }
    const std::vector<CSTKRibbonControl*> order = GroupControlsInOrder();
    // The selection may be outside the groups or no longer selectable, and then there is no
    // position to navigate from.
    if (std::find(order.begin(), order.end(), m_selectedControl) == order.end())
        return false;
    CSTKRibbonControl* next = RibbonNavigate(order, m_selectedControl, key, shift);
    if (!next && key == kRibbonKeyUp) {
        // Above the groups' top row lies the tab row.
        selectControl(m_tabRow.get());
        return true;
    }
    if (next) {
        HideKeyboardTips();
        selectControl(next);
        if (!m_tabPopup)
            EnsureVisible(next);
    }
    // Arrows are consumed even when the selection cannot move, while Tab with no further control
    // is returned to the caller.
    return next != nullptr || (key >= kRibbonKeyLeft && key <= kRibbonKeyDown);
}

// Left and Right skip unselectable tabs and do not wrap: from tab 0, Left gives index -1, the loop
// ends and the answer is false. The tips are gone by then in either case.
bool CSTKRibbonBar::OnTabRowKey(int key) {
    if (!IsTabRowFocused())
        return false;
    HideKeyboardTips();
    if (key == kRibbonKeyLeft || key == kRibbonKeyRight) {
        const int step = key == kRibbonKeyRight ? 1 : -1;
        for (int i = m_selected + step; i >= 0 && i < GetTabCount(); i += step)
            if (m_tabs[i]->IsSelectable())
                return SetSelectedTab(i);
        return false;
    }
    if (key == kRibbonKeyUp || key == kRibbonKeyDown) {
        selectControl(nullptr);
        // Up takes the first visible control of the whole bar, Down the first that belongs to a
        // group. The key is consumed even if none is found, which leaves nothing selected.
        for (CSTKRibbonControl* control : AllControls())
            if (control->IsVisible() && (key == kRibbonKeyUp || control->group)) {
                selectControl(control, key == kRibbonKeyUp ? 3 : 2);
                break;
            }
        return true;
    }
    return false;
}

}  // namespace VNT
