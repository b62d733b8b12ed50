/*
 * Keeps the quick-access toolbar's list of controls and builds the menus that change it. The
 * toolbar holds clones, so a ribbon control and its toolbar copy are matched by id and type, while
 * removal works on the copy's own address. CreateQuickAccessMenu decides which rows show and which
 * are ticked; the chosen id then comes back through OnQuickAccessCommand, which adds, removes,
 * moves or minimises and recalculates the height. Changes to the list invalidate the layout.
 */
#include "toolkit/ribbon/bar/RibbonBar.h"

namespace VNT {

namespace {

// The two menus of the quick-access toolbar: the customise button's and a
// ribbon control's context menu. The customise menu's items 9616-9618
// take the ids 9607, 9608 and 9610.
struct QuickAccessMenuRow {
    int id;
    const char* caption;
    bool separatorBefore;
};
const QuickAccessMenuRow kQuickAccessCustomizeMenu[] = {
    {9614, "Customize Quick Access Toolbar", false},
    {9613, "Commands", false},
    {9607, "&More Commands...", false},
    {9608, "&Show Below the Ribbon", false},
    {9610, "&Show Above the Ribbon", false},
    {9612, "Mi&nimize the Ribbon", true},
};
const QuickAccessMenuRow kQuickAccessControlMenu[] = {
    {9605, "&Remove from Quick Access Toolbar", false},
    {9606, "&Add to Quick Access Toolbar", false},
    {9607, "&Customize Quick Access Toolbar...", false},
    {9608, "&Show Quick Access Toolbar Below the Ribbon", false},
    {9610, "&Show Quick Access Toolbar Above the Ribbon", false},
    {9612, "Mi&nimize the Ribbon", true},
};

}  // namespace

// A group's popup button is judged only by having a positive id; the locked flag is tested for the
// other controls. The duplicate test comes first and applies to both kinds.
bool CSTKRibbonBar::CanAddToQuickAccess(const CSTKRibbonControl* control) const {
    if (!control)
        return false;
    if (!allowQuickAccessDuplicates && FindQuickAccessControl(*control))
        return false;
    if (control->group && control == control->group->popupButton.get())
        return control->id > 0;
    return !(control->flags & kRibbonFlagLocked);
}

// A copy for which IsVisibleIgnoringWrap is false does not count as present, so the same control
// can then be added again.
CSTKRibbonControl* CSTKRibbonBar::FindQuickAccessControl(const CSTKRibbonControl& control) const {
    for (const auto& candidate : m_quickAccess)
        if (candidate->id == control.id && candidate->type == control.type && candidate->IsVisibleIgnoringWrap())
            return candidate.get();
    return nullptr;
}

// Returns the new copy, which the toolbar owns, or null when CanAddToQuickAccess refuses. The
// source control is left untouched.
CSTKRibbonControl* CSTKRibbonBar::AddToQuickAccess(const CSTKRibbonControl& control, int index) {
    if (!CanAddToQuickAccess(&control))
        return nullptr;
    STKRibbonControlPtr copy = control.Clone();
    // The clone brings along its state from the group. Separator, hide flags and size are reset so
    // that a control hidden or enlarged there starts out shown in the toolbar's own size.
    copy->beginGroup = false;
    copy->hide = 0;
    copy->style = (copy->type == stkRibbonGallery || copy->type == stkRibbonButton) ? kRibbonSizeSmall : 0;
    copy->sizeState = 0;
    // With three controls, index 1 inserts before the second; -1, 3 or anything larger appends.
    if (index >= 0 && index < static_cast<int>(m_quickAccess.size()))
        m_quickAccess.insert(m_quickAccess.begin() + index, copy);
    else
        m_quickAccess.push_back(copy);
    Invalidate();
    return copy.get();
}

// Compares addresses, so passing the ribbon's own control finds nothing and returns false; pass
// the toolbar's copy, as FindQuickAccessControl returns it.
bool CSTKRibbonBar::RemoveFromQuickAccess(const CSTKRibbonControl* control) {
    for (auto it = m_quickAccess.begin(); it != m_quickAccess.end(); ++it)
        if (it->get() == control) {
            // Selection and tips can point at the control, so both are cleared before the erase
            // drops the toolbar's reference to it.
            if (m_selectedControl == control)
                selectControl(nullptr);
            m_tips.clear();
            m_quickAccess.erase(it);
            Invalidate();
            return true;
        }
    return false;
}

std::vector<STKRibbonControlPtr> CSTKRibbonBar::CreateQuickAccessMorePopup() const {
    std::vector<STKRibbonControlPtr> items;
    for (const auto& control : m_quickAccess)
        if (control->hide & kRibbonHideWrap) {
            // The toolbar's control keeps its wrap flag; only the popup's clone has it cleared, so
            // that it shows there. The customise button is treated alike and always comes last.
            auto copy = control->Clone();
            copy->hide &= ~kRibbonHideWrap;
            items.push_back(copy);
        }
    auto customize = m_customizeButton->Clone();
    customize->hide &= ~kRibbonHideWrap;
    items.push_back(customize);
    return items;
}

std::vector<STKRibbonMenuItem> CSTKRibbonBar::CreateQuickAccessMenu(const CSTKRibbonControl* control) const {
    std::vector<STKRibbonMenuItem> items;
    if (!quickAccessVisible || !control)
        return items;
    const bool customizeMenu = control->id == kRibbonIdQuickAccessCustomize;
    // A control that belongs to a group is taken as outside the toolbar without a search, even if
    // the toolbar holds a copy of it.
    const bool inToolbar =
        control == m_customizeButton.get() || control == m_moreButton.get() || (!control->group && [&] {
            for (const auto& c : m_quickAccess)
                if (c.get() == control)
                    return true;
            return false;
        }());
    const bool canAdd = CanAddToQuickAccess(control);
    const bool locked = (control->flags & kRibbonFlagLocked) || control->temporary;
    const bool allow = allowQuickAccessCustomization;
    const bool defaults = !defaultQuickAccessControls.empty();
    bool separator = false;
    const auto rows = customizeMenu ? std::vector<QuickAccessMenuRow>(std::begin(kQuickAccessCustomizeMenu),
                                                                      std::end(kQuickAccessCustomizeMenu))
                                    : std::vector<QuickAccessMenuRow>(std::begin(kQuickAccessControlMenu),
                                                                      std::end(kQuickAccessControlMenu));
    for (const QuickAccessMenuRow& row : rows) {
        STKRibbonMenuItem item;
        item.id = row.id;
        item.caption = row.caption;
        item.beginGroup = row.separatorBefore || separator;
        item.flags = kRibbonFlagNoUpdate;
        separator = false;
        switch (row.id) {
        case 9605:
            item.visible = inToolbar && !locked && allow;
            // The tag carries the control the menu was opened for; the cast only removes const,
            // and nothing is changed through it here.
            item.tag = const_cast<CSTKRibbonControl*>(control);
            break;
        case 9606:
            item.visible = !inToolbar && !locked && allow;
            item.enabled = canAdd;
            item.tag = const_cast<CSTKRibbonControl*>(control);
            break;
        case 9607:
            if (!allow)
                item.caption = "Customize";
            break;
        // This row and the next exclude each other: only the position the toolbar does not have
        // now is offered.
        case 9608: item.visible = quickAccessVisible && !m_quickAccessBelow; break;
        case 9610: item.visible = quickAccessVisible && m_quickAccessBelow; break;
        case 9612:
            item.visible = allowMinimize;
            item.checked = m_minimized;
            break;
        case 9613:
            // The candidates are pushed before this row, so they land right under the 9614
            // heading. The row itself marks the place and is then added hidden.
            if (allow && defaults)
                for (const auto& candidate : defaultQuickAccessControls) {
                    STKRibbonMenuItem command;
                    command.id = candidate->id;
                    command.caption = candidate->caption;
                    command.checked = FindQuickAccessControl(*candidate) != nullptr;
                    command.tag = candidate.get();
                    items.push_back(command);
                }
            item.visible = false;
            break;
        case 9614:
            // The heading shows only when there are candidates to list below it.
            item.visible = allow && defaults;
            item.bold = true;
            break;
        default: break;
        }
        items.push_back(item);
    }
    return items;
}

void CSTKRibbonBar::OnQuickAccessCommand(int id, const CSTKRibbonControl* control) {
    switch (id) {
    case 9605:
        if (control)
            RemoveFromQuickAccess(control);
        break;
    case 9606:
        CloseTabPopup();
        if (control)
            AddToQuickAccess(*control);
        break;
    case kRibbonIdShowBelow:
    case kRibbonIdShowAbove: SetQuickAccessBelow(id == kRibbonIdShowBelow); break;
    case kRibbonIdMinimize: SetMinimized(!m_minimized); break;
    default:
        // A candidate command of the customise menu toggles its control.
        for (const auto& candidate : defaultQuickAccessControls)
            if (candidate->id == id) {
                // `present` is the toolbar's own copy, which is what the removal needs; the
                // candidate's address would not be found.
                if (CSTKRibbonControl* present = FindQuickAccessControl(*candidate))
                    RemoveFromQuickAccess(present);
                else
                    AddToQuickAccess(*candidate);
                break;
            }
        break;
    }
    // Any command may have changed the rows the ribbon needs, so the height is worked out again; a
    // width of 0 leaves nothing to lay out.
    if (m_width > 0)
        CalcHeight(m_width);
}

}  // namespace VNT
