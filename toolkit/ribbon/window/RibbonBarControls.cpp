#include "toolkit/ribbon/window/RibbonBarControls.h"

#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Control.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace VNT {

int RibbonBarControlType(int type)
{
    // The ribbon's control types carry the command bars' numbers (its popup
    // is a button popup); anything else shows as a button.
    if (type < stkControlButton || type > stkControlRadioButton || type == stkControlCustom)
        return stkControlButton;
    return type;
}

void RibbonApplyToBarControl(const CSTKRibbonControl& control, CSTKControl& barControl)
{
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
    if (control.type == stkRibbonComboBox || control.type == stkRibbonEdit)
        barControl.SetWidth(control.width);
    barControl.SetRect(control.rect);
    barControl.SetRowRect(control.clientRect);
    barControl.SetRibbonGroup(control.group);
}

const CSTKRibbonBarControls::Record* CSTKRibbonBarControls::find(const CSTKControl* control) const
{
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [control](const Record& r) { return r.control == control; });
    return it == m_records.end() ? nullptr : &*it;
}

CSTKRibbonBarControls::Record* CSTKRibbonBarControls::find(const CSTKControl* control)
{
    return const_cast<Record*>(std::as_const(*this).find(control));
}

STKRibbonControlPtr CSTKRibbonBarControls::RibbonControlOf(const CSTKControl* control) const
{
    const Record* record = control ? find(control) : nullptr;
    if (!record || control->GetControls() != this)
        return nullptr;
    STKRibbonControlPtr ribbonControl = record->ribbonControl.lock();
    return ribbonControl && ribbonControl->barControl == control ? ribbonControl : nullptr;
}

void CSTKRibbonBarControls::OnControlRemoved(CSTKControl* control)
{
    const auto it = std::find_if(m_records.begin(), m_records.end(),
                                 [control](const Record& r) { return r.control == control; });
    if (it != m_records.end()) {
        if (const STKRibbonControlPtr ribbonControl = it->ribbonControl.lock())
            if (ribbonControl->barControl == control)
                ribbonControl->barControl = nullptr;
        m_records.erase(it);
    }
    control->SetRibbonGroup(nullptr);
    CSTKControls::OnControlRemoved(control);
}

void CSTKRibbonBarControls::Remove(CSTKControl* control)
{
    STKRibbonControlPtr ribbonControl = RibbonControlOf(control);
    CSTKControls::Remove(control);
    if (!ribbonControl || ribbonControl->barControl)
        return;
    if (ribbonControl->group && ribbonControl->group->Remove(ribbonControl.get()) && onRemoved)
        onRemoved();
}

bool CSTKRibbonBarControls::Sync(const CSTKRibbonBar& bar)
{
    bool changed = false;
    // The system button first, the quick-access controls, then the groups'
    // controls.
    std::vector<STKRibbonControlPtr> wanted;
    if (bar.GetSystemButtonRef())
        wanted.push_back(bar.GetSystemButtonRef());
    wanted.insert(wanted.end(), bar.GetQuickAccessControls().begin(), bar.GetQuickAccessControls().end());
    for (int t = 0; t < bar.GetTabCount(); ++t)
        for (const auto& group : bar.GetTab(t)->Groups().Items())
            for (const auto& control : group->GetControls())
                wanted.push_back(control);
    const CSTKCommandBars* bars = GetCommandBars();
    const CSTKControl* selection = bars ? bars->GetDragControl() : nullptr;
    std::unordered_set<const CSTKRibbonControl*> wantedSet;
    for (const auto& control : wanted)
        wantedSet.insert(control.get());

    // Controls whose ribbon control left the groups (or whose command-bar
    // control left this list another way) go.
    for (std::size_t i = m_records.size(); i-- > 0;) {
        const Record record = m_records[i];
        const STKRibbonControlPtr ribbonControl = record.ribbonControl.lock();
        const bool inList = record.control->GetControls() == this;
        if (ribbonControl && inList && ribbonControl->barControl == record.control &&
            wantedSet.count(ribbonControl.get()))
            continue;
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
        if (ribbonControl && ribbonControl->barControl == record.control)
            ribbonControl->barControl = nullptr;
        if (inList)
            CSTKControls::Remove(record.control);
    }

    for (std::size_t i = 0; i < wanted.size(); ++i) {
        CSTKRibbonControl& control = *wanted[i];
        const int at = static_cast<int>(i);
        if (control.barControl && !find(control.barControl))
            control.barControl = nullptr;
        if (!control.barControl) {
            CSTKControl* made = Add(RibbonBarControlType(control.type), control.id, win::CString(), at);
            if (!made)
                continue;
            control.barControl = made;
            m_records.push_back(Record{made, wanted[i]});
        } else if (Record* record = find(control.barControl); record && control.barControl == selection) {
            // The customisation's changes to its selection since the last
            // pass (a control's group start that the command bars hand on
            // when another control leaves is the ribbon's to decide).
            if ((control.barControl->GetBeginGroup() != 0) != record->beginGroup) {
                control.beginGroup = control.barControl->GetBeginGroup() != 0;
                changed = true;
            }
            if (control.barControl->GetCustomStyle() != record->customStyle) {
                control.customStyle = control.barControl->GetCustomStyle();
                changed = true;
            }
        }
        if (GetAt(at) != control.barControl) {
            // Moved within the ribbon: the list follows the groups' order.
            const auto from = std::find(m_arrControls.begin(), m_arrControls.end(), control.barControl);
            if (from != m_arrControls.end()) {
                m_arrControls.erase(from);
                const std::ptrdiff_t to = std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(m_arrControls.size()));
                m_arrControls.insert(m_arrControls.begin() + to, control.barControl);
                RefreshIndexes();
            }
        }
        RibbonApplyToBarControl(control, *control.barControl);
        if (Record* record = find(control.barControl)) {
            record->beginGroup = control.beginGroup;
            record->customStyle = control.barControl->GetCustomStyle();
        }
    }
    return changed;
}

}  // namespace VNT
