// The tool bar's "Add or Remove Buttons" list: one check item per control
// of the bar at the place the bar's resource gave it, and the reset entry.

#include "toolkit/commandbars/bars/ToolBar.h"

#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"

#include <string>
#include <utility>
#include <vector>

namespace VNT {

namespace {

// Entries keep their own enabled and checked states: the idle update of
// the list must not take them from the commands they stand for.
constexpr win::DWORD kEntryFlags = stkFlagManualUpdate;

bool isSpecial(const CSTKControl* control) {
    return control->GetID() == kIdExpandButton || control->GetID() == kIdCloseButton;
}

}  // namespace

CSTKToolBar::CControlButtonCustomize::CControlButtonCustomize(CSTKControl* control, CSTKToolBar* resetBar)
    : m_pControl(control), m_pResetBar(resetBar) {
    // The control is held; the bar is not: its own expand popup holds this
    // entry, and a reference back would keep both alive.
    if (m_pControl)
        m_pControl->InternalAddRef();
    m_dwFlags = kEntryFlags;
    // The list stays open while buttons are switched.
    SetCloseSubMenuOnClick(win::FALSE);
}

CSTKToolBar::CControlButtonCustomize::~CControlButtonCustomize() {
    if (m_pControl)
        m_pControl->InternalRelease();
}

void CSTKToolBar::CControlButtonCustomize::OnExecute() {
    if (CSTKCommandBars* bars = GetCommandBars())
        bars->GetOptions().bDirtyState = win::TRUE;
    if (m_pResetBar) {
        // Only a bar the command bars still hold is reset.
        CSTKCommandBars* bars = GetCommandBars();
        bool held = false;
        for (int i = 0; bars && i < bars->GetCount() && !held; ++i)
            held = bars->GetAt(i) == m_pResetBar;
        CSTKToolBar* bar = held ? m_pResetBar : nullptr;
        CSTKMouseManager::Instance().SendTrackLostAll();
        if (bar)
            bar->ResetToolBar(win::TRUE);
        return;
    }
    if (!m_pControl)
        return;
    const bool hide = (m_pControl->GetHideFlags() & stkHideCustomize) == 0;
    m_pControl->SetHideFlag(stkHideCustomize, hide ? win::TRUE : win::FALSE);
    SetChecked(hide ? 0 : 1);
    if (CSTKCommandBar* bar = m_pControl->GetParent())
        bar->OnRecalcLayout();
    if (CSTKCommandBar* list = GetParent())
        list->RedrawAll();
}

int CSTKToolBar::FindSimilarControl(const CSTKControls* controls, const CSTKControl* control, int start) {
    if (!controls || !control)
        return -1;
    for (int i = start < 0 ? 0 : start; i < controls->GetCount(); ++i) {
        const CSTKControl* other = controls->GetAt(i);
        if (other->GetID() == control->GetID() && other->GetType() == control->GetType())
            return i;
    }
    return -1;
}

void CSTKToolBar::BuildCustomizePopup(CSTKPopupBar* popup) {
    CSTKCommandBars* bars = GetCommandBars();
    if (!bars || !popup)
        return;
    CSTKControls* original = m_pControls->GetOriginalControls();
    CSTKControls* copy = original ? original->Duplicate() : new CSTKControls;

    // Controls the user removed leave the bar and come back below at their
    // resource places. The user's own control goes back (its caption and
    // other settings stay); a resource control the bar no longer has at all
    // comes back as a copy. A bar without a resource list keeps them where
    // they are: nothing would bring them back.
    CSTKControl* selected = m_nSelected >= 0 ? m_pControls->GetAt(m_nSelected) : nullptr;
    CSTKControl* popuped = m_nPopuped >= 0 ? m_pControls->GetAt(m_nPopuped) : nullptr;
    // Each with the action it was bound to: leaving the collection unbinds it.
    std::vector<std::pair<CSTKControl*, CSTKControlAction*>> removed;
    for (int i = original ? m_pControls->GetCount() - 1 : -1; i >= 0; --i) {
        CSTKControl* control = m_pControls->GetAt(i);
        if (control->GetHideFlags() & stkHideCustomize) {
            if (control == selected)
                selected = nullptr;
            if (control == popuped)
                popuped = nullptr;
            control->InternalAddRef();
            CSTKControlAction* action = control->GetAction();
            m_pControls->Remove(control);
            removed.insert(removed.begin(), {control, action});
        }
    }
    const auto putBack = [&](CSTKControl* control, CSTKControlAction* action, int before) {
        m_pControls->InsertAt(control, before);
        if (action)
            control->SetAction(action);
        return control;
    };
    // The user's removed control like the resource one, put back before the
    // index (null when there is none).
    const auto putBackLike = [&](const CSTKControl* like, int before) -> CSTKControl* {
        for (auto it = removed.begin(); it != removed.end(); ++it)
            if (it->first->GetID() == like->GetID() && it->first->GetType() == like->GetType()) {
                const auto [control, action] = *it;
                removed.erase(it);
                return putBack(control, action, before);
            }
        return nullptr;
    };

    // Walks the bar and the resource's controls together: a resource control
    // missing from the bar is put back hidden at its place; a bar control
    // found further on in the resource list drops the resource controls it
    // passed.
    std::vector<CSTKControl*> listed;
    int i = 0, j = 0;
    while (i < copy->GetCount() || j < m_pControls->GetCount()) {
        CSTKControl* wanted = i < copy->GetCount() ? copy->GetAt(i) : nullptr;
        CSTKControl* present = j < m_pControls->GetCount() ? m_pControls->GetAt(j) : nullptr;
        const int inBar = wanted ? FindSimilarControl(m_pControls, wanted, j) : -1;
        if (wanted && inBar == -1) {
            // The reference taken at the removal becomes the collection's.
            CSTKControl* back = putBackLike(wanted, j);
            if (!back)
                back = m_pControls->AddClone(wanted, j);
            if (back) {
                back->SetHideFlag(stkHideCustomize, win::TRUE);
                listed.push_back(back);
            }
            ++i;
            ++j;
            continue;
        }
        if (!present) {
            ++i;
            continue;
        }
        listed.push_back(present);
        if (wanted && inBar == j) {
            ++i;
        } else if (const int inCopy = FindSimilarControl(copy, present, i); inCopy != -1) {
            copy->Remove(copy->GetAt(inCopy));
        }
        ++j;
    }
    // Hidden controls the resource never had stay on the bar, at its end.
    for (const auto& [control, action] : removed)
        listed.push_back(putBack(control, action, -1));
    m_nSelected = selected ? selected->GetIndex() : -1;
    m_nPopuped = popuped ? popuped->GetIndex() : -1;
    copy->InternalRelease();

    for (CSTKControl* control : listed) {
        if (isSpecial(control))
            continue;
        if (control->GetAction() && !control->GetAction()->IsVisible())
            continue;
        if (control->GetHideFlags() & (stkHideGeneric | stkHideDocTemplate | stkHideRibbonTab))
            continue;
        if (!control->IsCustomizeMovable())
            continue;
        auto* entry = new CControlButtonCustomize(control, nullptr);
        popup->GetControls()->Add(entry);
        entry->SetID(control->GetID());
        entry->SetCaption(control->GetCaption());
        if (control->GetType() >= stkControlButton && control->GetType() <= stkControlSplitButtonPopup)
            entry->SetIconId(control->GetIconId());
        win::CString shortcut = control->GetShortcutText();
        if (shortcut.IsEmpty() && bars->GetShortcutManager())
            bars->GetShortcutManager()->FindDefaultAccelerator(control->GetID(), shortcut);
        entry->SetShortcutText(shortcut);
        entry->SetChecked((control->GetHideFlags() & stkHideCustomize) ? 0 : 1);
        entry->SetEnabled(original && FindSimilarControl(original, control, 0) != -1 ? 1 : 0);
    }
    if (original && !m_bTearOff && m_bBuiltIn) {
        auto* reset = new CControlButtonCustomize(nullptr, this);
        popup->GetControls()->Add(reset);
        reset->SetID(kIdResetToolBar);
        reset->SetBeginGroup(win::TRUE);
    }
}

void CSTKToolBar::addCustomizeEntry(CSTKPopupBar* popup) {
    CSTKCommandBars* bars = GetCommandBars();
    auto* entry = static_cast<CSTKControlPopup*>(popup->GetControls()->Add(stkControlPopup, kIdAddRemoveButtons));
    if (!entry)
        return;
    entry->SetFlags(stkFlagManualUpdate);
    entry->SetBeginGroup(popup->GetControlCount() > 2 ? win::TRUE : win::FALSE);
    CSTKPopupBar* lists = CSTKPopupBar::CreatePopupBar(bars);
    entry->SetCommandBar(lists);
    if (bars)
        bars->AddExpandCustomizeButtons(this, lists);
}

}  // namespace VNT
