/*
 * Keeps a command-bar control list in step with the ribbon by mirroring ribbon controls as
 * CSTKControls. Sync works out the wanted order, drops mirrors no longer wanted, makes missing
 * ones, moves the rest into place and copies the ribbon's state onto them. m_records ties each
 * mirror to its ribbon control by a weak reference, and the ribbon control's barControl points
 * back; removal has to undo both links. State flows from ribbon to command bar, except that
 * changes made to the current drag selection are first read back.
 */
#include "toolkit/ribbon/window/RibbonBarControls.h"

#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/ribbon/bar/RibbonPopups.h"
#include "toolkit/ribbon/window/RibbonGroupButtons.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace VNT {

int RibbonBarControlType(int type) {
    // The ribbon's control types carry the command bars' numbers (its popup
    // is a button popup); anything else shows as a button.
    if (type < stkControlButton || type > stkControlRadioButton || type == stkControlCustom)
        return stkControlButton;
    return type;
}

void RibbonApplyToBarControl(const CSTKRibbonControl& control, CSTKControl& barControl) {
    const win::CString caption(control.caption.c_str());
    if (barControl.GetCaption() != caption)
        barControl.SetCaption(caption);
    barControl.SetTooltip(win::CString(control.tooltip.c_str()));
    barControl.SetKeyboardTip(win::CString(control.keyboardTip.c_str()));
    barControl.SetBeginGroup(control.beginGroup ? win::TRUE : win::FALSE);
    // The ribbon's size states are the command bars' button styles: large
    // (icon above the caption), middle (icon and caption), small (icon).
    barControl.SetStyle(control.EffectiveStyle());
    barControl.SetHideFlags(control.hide);
    barControl.SetEnabled(control.enabled ? 1 : 0);
    barControl.SetChecked(control.checked);
    barControl.SetTemporary(control.temporary ? win::TRUE : win::FALSE);
    // Only combo boxes and edits pass on a width of their own; the other types get their extent
    // from the rectangle set below.
    if (control.type == stkRibbonComboBox || control.type == stkRibbonEdit)
        barControl.SetWidth(control.width);
    barControl.SetRect(control.rect);
    barControl.SetRowRect(control.clientRect);
    barControl.SetRibbonGroup(control.group);
}

// The result points into m_records, so it must not be kept across anything that adds or erases a
// record.
const CSTKRibbonBarControls::Record* CSTKRibbonBarControls::find(const CSTKControl* control) const {
    const auto it =
        std::find_if(m_records.begin(), m_records.end(), [control](const Record& r) { return r.control == control; });
    return it == m_records.end() ? nullptr : &*it;
}

CSTKRibbonBarControls::Record* CSTKRibbonBarControls::find(const CSTKControl* control) {
    return const_cast<Record*>(std::as_const(*this).find(control));
}

// Answers only when both links agree: the control is in this list and has a record, and the ribbon
// control still exists and points back to it. Otherwise, and for a null control, the result is
// null.
STKRibbonControlPtr CSTKRibbonBarControls::RibbonControlOf(const CSTKControl* control) const {
    const Record* record = control ? find(control) : nullptr;
    if (!record || control->GetControls() != this)
        return nullptr;
    STKRibbonControlPtr ribbonControl = record->ribbonControl.lock();
    return ribbonControl && ribbonControl->barControl == control ? ribbonControl : nullptr;
}

void CSTKRibbonBarControls::OnControlRemoved(CSTKControl* control) {
    const auto it =
        std::find_if(m_records.begin(), m_records.end(), [control](const Record& r) { return r.control == control; });
    if (it != m_records.end()) {
        // The back pointer is cleared only if it still names this control, so a ribbon control
        // already tied to another mirror keeps that tie.
        if (const STKRibbonControlPtr ribbonControl = it->ribbonControl.lock())
            if (ribbonControl->barControl == control)
                ribbonControl->barControl = nullptr;
        m_records.erase(it);
    }
    control->SetRibbonGroup(nullptr);
    CSTKControls::OnControlRemoved(control);
}

void CSTKRibbonBarControls::Remove(CSTKControl* control) {
    // Looked up before the base call, since OnControlRemoved erases the record that the lookup
    // needs. The strong pointer also keeps the ribbon control alive while its group lets go of it.
    STKRibbonControlPtr ribbonControl = RibbonControlOf(control);
    CSTKControls::Remove(control);
    // A barControl that is still set means the mirror was not taken out, so the ribbon's group is
    // left alone too.
    if (!ribbonControl || ribbonControl->barControl)
        return;
    if (ribbonControl->group && ribbonControl->group->Remove(ribbonControl.get()) && onRemoved)
        onRemoved();
}

namespace {

// One place of the list: a ribbon control's command-bar control, or one of
// the window's own.
struct RibbonWanted {
    STKRibbonControlPtr ribbonControl;
    // Set only for the window's own controls, whose ribbonControl is null. Such entries are put in
    // their place and get nothing copied onto them.
    CSTKControl* fixed = nullptr;
    // The ribbon's own buttons: left to the ribbon, never customised.
    bool special = false;
};

// Compares addresses, not ids, so an ordinary control sharing an id with a group's button is not
// mistaken for it.
bool isGroupButton(const CSTKRibbonControl& control) {
    return control.group &&
           (&control == control.group->optionButton.get() || &control == control.group->popupButton.get());
}

}  // namespace

// A group's option and popup buttons need their own classes, so they are created here and handed
// to SetupControl; the rest go through Add by type. The caption is left empty because Sync applies
// it right afterwards.
CSTKControl* CSTKRibbonBarControls::make(const CSTKRibbonControl& control, int at) {
    CSTKControl* made = nullptr;
    if (control.group && &control == control.group->optionButton.get())
        made = new CSTKRibbonGroupOption;
    else if (control.group && &control == control.group->popupButton.get())
        made = new CSTKRibbonGroupControlPopup;
    if (!made)
        return Add(RibbonBarControlType(control.type), control.id, win::CString(), at);
    SetupControl(made, control.id, win::CString(), at, win::TRUE);
    if (onMade)
        onMade(made);
    return made;
}

// Returns true only when a change to the selection was read back into the ribbon, not when mirrors
// were made, moved or removed.
bool CSTKRibbonBarControls::Sync(const CSTKRibbonBar& bar, const STKRibbonBarFixedControls& fixed) {
    bool changed = false;
    // The order of the pushes below is the final order of the list: an entry's index here is the
    // position its mirror is given.
    std::vector<RibbonWanted> wanted;
    if (bar.GetSystemButtonRef())
        wanted.push_back({bar.GetSystemButtonRef()});
    for (const auto& control : bar.GetQuickAccessControls())
        wanted.push_back({control});
    if (fixed.tabControl)
        wanted.push_back({nullptr, fixed.tabControl});
    for (const STKRibbonControlPtr& button :
         {bar.GetQuickAccessCustomizeButtonRef(), bar.GetQuickAccessMoreButtonRef()})
        if (button)
            wanted.push_back({button, nullptr, true});
    for (CSTKControl* scroll : {fixed.scrollLeft, fixed.scrollRight})
        if (scroll)
            wanted.push_back({nullptr, scroll});
    for (int t = 0; t < bar.GetTabCount(); ++t)
        for (const auto& group : bar.GetTab(t)->Groups().Items()) {
            for (const auto& control : group->GetControls())
                wanted.push_back({control});
            // Both group buttons are listed without a null test, so every group must have them;
            // the pass below dereferences them.
            wanted.push_back({group->optionButton, nullptr, true});
            wanted.push_back({group->popupButton, nullptr, true});
        }
    const CSTKCommandBars* bars = GetCommandBars();
    const CSTKControl* selection = bars ? bars->GetDragControl() : nullptr;
    std::unordered_set<const CSTKRibbonControl*> wantedSet;
    for (const auto& entry : wanted)
        if (entry.ribbonControl)
            wantedSet.insert(entry.ribbonControl.get());

    // Controls whose ribbon control left the groups (or whose command-bar
    // control left this list another way) go.
    for (std::size_t i = m_records.size(); i-- > 0;) {
        // Copied, because the record is erased before its last use. Going from the back means an
        // erase shifts only records already visited.
        const Record record = m_records[i];
        const STKRibbonControlPtr ribbonControl = record.ribbonControl.lock();
        const bool inList = record.control->GetControls() == this;
        if (ribbonControl && inList && ribbonControl->barControl == record.control &&
            wantedSet.count(ribbonControl.get()))
            continue;
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
        if (ribbonControl && ribbonControl->barControl == record.control)
            ribbonControl->barControl = nullptr;
        // The base Remove is called on purpose: this class's own would also take the control out
        // of its ribbon group and call onRemoved. A mirror that has already left the list is not
        // removed again.
        if (inList)
            CSTKControls::Remove(record.control);
    }

    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int at = static_cast<int>(i);
        CSTKControl* barControl = wanted[i].fixed;
        if (!barControl) {
            CSTKRibbonControl& control = *wanted[i].ribbonControl;
            // A back pointer with no record here does not belong to this list's mirrors, so it is
            // dropped and a new one is made.
            if (control.barControl && !find(control.barControl))
                control.barControl = nullptr;
            if (!control.barControl) {
                CSTKControl* made = make(control, at);
                if (!made)
                    continue;
                control.barControl = made;
                m_records.push_back(Record{made, wanted[i].ribbonControl});
            } else if (Record* record = find(control.barControl); record && control.barControl == selection) {
                // The customisation's changes to its selection since the
                // last pass (a control's group start that the command bars
                // hand on when another control leaves is the ribbon's to
                // decide).
                if ((control.barControl->GetBeginGroup() != 0) != record->beginGroup) {
                    // Compared with what the last pass recorded, not with the ribbon's current
                    // value, so a change made on the ribbon side is not mistaken for one made to
                    // the mirror.
                    control.beginGroup = control.barControl->GetBeginGroup() != 0;
                    changed = true;
                }
                if (control.barControl->GetCustomStyle() != record->customStyle) {
                    control.customStyle = control.barControl->GetCustomStyle();
                    changed = true;
                }
            }
            barControl = control.barControl;
        }
        if (GetAt(at) != barControl) {
            // Moved within the ribbon: the list follows the ribbon's order.
            const auto from = std::find(m_arrControls.begin(), m_arrControls.end(), barControl);
            if (from != m_arrControls.end()) {
                m_arrControls.erase(from);
                // Erasing has shortened the list, so the target is capped at its end. With A B C D
                // and D wanted at 1, the list becomes A B C and then A D B C.
                const std::ptrdiff_t to =
                    std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(m_arrControls.size()));
                m_arrControls.insert(m_arrControls.begin() + to, barControl);
                RefreshIndexes();
            }
        }
        if (wanted[i].fixed)
            continue;
        const CSTKRibbonControl& control = *wanted[i].ribbonControl;
        RibbonApplyToBarControl(control, *barControl);
        if (wanted[i].special) {
            // Must follow RibbonApplyToBarControl, which has just set the temporary state from the
            // ribbon control.
            barControl->SetTemporary(win::TRUE);
            if (isGroupButton(control) && control.group->popupButton.get() == &control) {
                barControl->SetFlags(CSTKRibbonGroupControlPopup::kFlags);
                const CSTKRibbonGroupPopup* open = bar.GetGroupPopup();
                if (auto* popup = dynamic_cast<CSTKRibbonGroupControlPopup*>(barControl))
                    popup->SetPopuped(open && open->Source().get() == control.group ? win::TRUE : win::FALSE);
            } else if (!isGroupButton(control)) {
                // The quick-access customise and overflow buttons.
                barControl->SetFlags(stkFlagManualUpdate | stkFlagNoMovable);
            }
        }
        // Stores the values the next pass compares with to notice changes. Doing this after the
        // state is applied keeps the ribbon's own updates from counting as customisation.
        if (Record* record = find(barControl)) {
            record->beginGroup = control.beginGroup;
            record->customStyle = barControl->GetCustomStyle();
        }
    }
    return changed;
}

}  // namespace VNT
