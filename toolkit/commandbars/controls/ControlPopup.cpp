/*
 * Gives a control a command bar of its own, held by one counted reference, and opens or closes
 * that bar in answer to clicks, hovering, selection, keys and customisation drags. The input
 * handlers mostly ask the parent bar to pop up this control's index, while OnSetPopup does the
 * opening and closing itself and keeps m_bPopup in step. Split buttons add a second path: the
 * command part executes, the rest opens, and the enabled values 3 and 4 switch off one part each.
 * Opening a bar or running a command can change or remove the control, so the code holds
 * references and tests its members again afterwards.
 */
#include "toolkit/commandbars/controls/ControlPopup.h"

#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlPopup, CSTKControl)

CSTKControlPopup::~CSTKControlPopup() { SetCommandBar(nullptr); }

// The caller hands over one reference, which is released when another bar is set or the control is
// destroyed. Setting the bar already held changes nothing.
void CSTKControlPopup::SetCommandBar(CSTKCommandBar* bar) {
    if (bar == m_pCommandBar)
        return;
    if (m_pCommandBar) {
        // An open popup of this control closes before the control lets it go.
        if (auto* popup = dynamic_cast<CSTKPopupBar*>(m_pCommandBar))
            popup->OnOpenerRemoved(this);
        // A shared bar may name another control as its opener, so only a link to this control is
        // cleared. The release comes last, since it may end the bar's life.
        if (m_pCommandBar->GetControlPopup() == this)
            m_pCommandBar->SetControlPopup(nullptr);
        m_pCommandBar->InternalRelease();
    }
    m_pCommandBar = bar;
    // A bar shared by a copy keeps its first opener.
    if (bar && !bar->GetControlPopup())
        bar->SetControlPopup(this);
}

void CSTKControlPopup::AdjustExcludeRect(win::RECT& rect, win::BOOL vertical) {
    if (m_pParent && m_pParent->GetPaintManager())
        m_pParent->GetPaintManager()->AdjustExcludeRect(rect, this, vertical);
}

void CSTKControlPopup::Copy(const CSTKControl* source, win::BOOL recursive) {
    CSTKControl::Copy(source, recursive);
    const auto* popup = dynamic_cast<const CSTKControlPopup*>(source);
    if (!popup || !popup->m_pCommandBar)
        return;
    // A deep copy gets its own bar, so later edits of one menu do not show in the other. A shallow
    // copy shares the bar.
    if (recursive) {
        // A popup bar of the same class holding copies of the controls.
        win::CObject* object = popup->m_pCommandBar->GetRuntimeClass()->CreateObject();
        auto* bar = dynamic_cast<CSTKCommandBar*>(object);
        if (!bar) {
            delete object;
            return;
        }
        // The command bars are set before the controls are copied, because a collection with a
        // parent bar finds them through that bar.
        bar->SetCommandBars(popup->m_pCommandBar->GetCommandBars());
        bar->SetTitle(popup->m_pCommandBar->GetTitle());
        bar->GetControls()->Copy(popup->m_pCommandBar->GetControls(), win::TRUE);
        SetCommandBar(bar);
    } else {
        // SetCommandBar takes over a reference and the source keeps its own, so the shared bar
        // needs one more.
        popup->m_pCommandBar->InternalAddRef();
        SetCommandBar(popup->m_pCommandBar);
    }
}

bool CSTKControlPopup::parentIsPopupType() const { return m_pParent && m_pParent->GetType() == stkBarTypePopup; }

win::BOOL CSTKControlPopup::OnSetPopup(win::BOOL popup) {
    if (!m_pCommandBar || (m_controlType == stkControlSplitButtonPopup && m_bEnabled == kSplitDropDownDisabled) ||
        !m_pParent || !m_pParent->GetSafeHwnd())
        return win::FALSE;
    m_bPopup = popup;
    if (!popup) {
        m_pCommandBar->SetTrackingMode(0, win::TRUE, win::FALSE);
        RedrawParent(win::TRUE);
        return win::TRUE;
    }
    RedrawParent(win::FALSE);
    // A bar that is already tracking counts as opened; it is not popped up a second time.
    if (m_pCommandBar->GetTrackingMode() != 0)
        return win::TRUE;
    // The bar's opening may run commands and close the parent: both are
    // held across it.
    CSTKCommandBar* bar = m_pCommandBar;
    bar->InternalAddRef();
    InternalAddRef();
    const win::BOOL opened = bar->Popup(this, m_bSelected == 2 || m_bSelected == 3);
    // The flag is taken back only while the control still has the bar that failed to open; the
    // call may have given it another one. The local pointer also makes sure that the bar released
    // below is the one that was held.
    if (!opened && m_pCommandBar == bar)
        m_bPopup = win::FALSE;
    // The control may end with this release, so only locals are used from here on.
    InternalRelease();
    bar->InternalRelease();
    return opened;
}

void CSTKControlPopup::OnClick(win::BOOL keyboard, win::POINT point) {
    if (!GetEnabled() || !m_pParent)
        return;
    CSTKCommandBars* bars = GetCommandBars();
    // The bar's own mode: a bar serving the customising works as a menu.
    const bool customize = bars && m_pParent->IsCustomizeMode();
    if (customize)
        bars->SetDragControl(this);
    // Opening and the customisation drag run message loops: the control
    // holds itself.
    InternalAddRef();
    openOnClick(keyboard, point, customize);
    // The parent is tested again because the opening may have taken the control out of its bar.
    if (customize && !keyboard && m_pParent)
        OnCustomizeMouseDown(point);
    InternalRelease();
}

// Tries the cases in order: a click on an open title closes it, a split button's command part
// executes, and what remains opens the bar through the parent.
void CSTKControlPopup::openOnClick(win::BOOL keyboard, win::POINT point, bool customize) {
    if (m_bPopup && !parentIsPopupType() && m_pParent->GetPosition() != stkBarPopup) {
        m_pParent->SetTrackingMode(0, win::TRUE, win::FALSE);
        return;
    }
    if (!customize && m_controlType == stkControlSplitButtonPopup) {
        if (keyboard) {
            // With the command part disabled, a key press falls through and opens the bar instead.
            if (m_bEnabled != kSplitCommandDisabled) {
                OnExecute();
                return;
            }
        } else {
            CSTKPaintManager* pm = m_pParent->GetPaintManager();
            const win::RECT command = pm->GetSplitButtonCommandRect(this);
            // The right and bottom edges are outside: with a command part from 10 to 40, x = 39 is
            // on the command and x = 40 on the drop-down part.
            const bool onCommand = point.x >= command.left && point.x < command.right && point.y >= command.top &&
                                   point.y < command.bottom;
            if (onCommand) {
                // Inside a popup the press does not execute; OnLButtonUp runs the command when the
                // button is released.
                if (parentIsPopupType()) {
                    if (m_pParent->GetSafeHwnd())
                        win::KillTimer(m_pParent->GetSafeHwnd(), kHoverTimer);
                    return;
                }
                if (m_bEnabled != kSplitCommandDisabled)
                    TrackPress(command);
                return;
            }
            if (m_bEnabled == kSplitDropDownDisabled)
                return;
        }
    }
    if (customize && !m_pParent->IsCustomizable())
        return;
    m_pParent->SetPopuped(m_nIndex, keyboard);
}

win::BOOL CSTKControlPopup::OnLButtonUp(win::POINT point) {
    if (!m_pCommandBar)
        return win::FALSE;
    // The parentIsPopupType test also proves that m_pParent is set, which the paint manager call
    // below relies on.
    if (m_controlType == stkControlSplitButtonPopup && GetEnabled() && parentIsPopupType() &&
        m_bEnabled != kSplitCommandDisabled) {
        CSTKPaintManager* pm = m_pParent->GetPaintManager();
        const win::RECT command = pm->GetSplitButtonCommandRect(this);
        if (point.x < command.right) {
            OnExecute();
            return win::TRUE;
        }
    }
    return win::FALSE;
}

win::BOOL CSTKControlPopup::OnLButtonDblClk(win::POINT point) {
    auto* popupBar = dynamic_cast<CSTKPopupBar*>(m_pCommandBar);
    if ((m_controlType != stkControlPopup && m_controlType != stkControlButtonPopup) || !popupBar || !m_pParent)
        return win::FALSE;
    if (!m_bPopup)
        OnClick(win::FALSE, point);
    // The click may have failed to open the bar or replaced it, so the pointer taken earlier is
    // compared before it is used.
    if (!m_bPopup || m_pCommandBar != popupBar)
        return win::FALSE;
    const int index = popupBar->GetDefaultItem(win::TRUE);
    if (CSTKControl* item = popupBar->GetControl(index)) {
        // The command may remove its own item, so the item is held while it runs.
        item->InternalAddRef();
        item->OnExecute();
        item->InternalRelease();
        return win::TRUE;
    }
    if (popupBar->HasHiddenCommands()) {
        popupBar->ExpandBar();
        return win::TRUE;
    }
    return win::FALSE;
}

void CSTKControlPopup::OnMouseMove(win::POINT point) {
    if (m_controlType != stkControlSplitButtonPopup || !m_pCommandBar || !m_pParent || parentIsPopupType() ||
        !GetEnabled() || !m_bSelected)
        return;
    const win::RECT command = m_pParent->GetPaintManager()->GetSplitButtonCommandRect(this);
    // A selected split button is in state 3 over the command part and 4 elsewhere: with a command
    // part from 0 to 30, x = 29 gives 3 and x = 30 gives 4. Redrawing only on a change avoids a
    // repaint for each mouse move.
    const int state = point.x >= command.left && point.x < command.right ? 3 : 4;
    if (state != m_bSelected) {
        m_bSelected = state;
        RedrawParent(win::FALSE);
    }
}

void CSTKControlPopup::OnMouseHover() {
    if (GetEnabled() && m_pCommandBar && m_pParent &&
        (m_pParent->GetTrackingMode() == 2 || m_pParent->GetPosition() == stkBarPopup)) {
        m_pParent->SetPopuped(m_nIndex);
        return;
    }
    CSTKControl::OnMouseHover();
}

win::BOOL CSTKControlPopup::OnSetSelected(int selected) {
    const win::BOOL changed = CSTKControl::OnSetSelected(selected);
    if (!m_pCommandBar || !m_pParent)
        return changed;
    // Menu titles follow the selection while the parent is in tracking mode 2: selecting one opens
    // it and deselecting closes it. In a parent positioned as a popup neither happens here, and
    // OnMouseHover does the opening. Buttons on other bars open only for the selection values 2
    // and 3.
    if (m_controlType == stkControlPopup || parentIsPopupType()) {
        if (selected && GetEnabled() && m_pParent->GetTrackingMode() == 2 && m_pParent->GetPosition() != stkBarPopup &&
            !m_bPopup)
            m_pParent->SetPopuped(m_nIndex);
        else if (!selected && m_bPopup && m_pParent->GetPosition() != stkBarPopup)
            m_pParent->SetPopuped(-1);
    } else if ((selected == 2 || selected == 3) && GetEnabled() && m_pParent->GetTrackingMode() == 2 && !m_bPopup) {
        m_pParent->SetPopuped(m_nIndex, win::TRUE);
    }
    return changed;
}

void CSTKControlPopup::OnUnderlineActivate() {
    if (m_pCommandBar && m_pParent) {
        m_pParent->SetPopuped(m_nIndex, win::TRUE);
        return;
    }
    CSTKControl::OnUnderlineActivate();
}

namespace {

// Whether the bar is `to` or holds, through its popup controls at any
// depth, a control opening `to`. The depth bound keeps shared bars that
// form a cycle from looping.
bool leadsTo(const CSTKCommandBar* from, const CSTKCommandBar* to, int depth = 0) {
    if (!from || !to || depth > 32)
        return false;
    if (from == to)
        return true;
    CSTKControls* controls = from->GetControls();
    // A control without a bar passes null, which the first test answers with false.
    for (int i = 0; i < controls->GetCount(); ++i)
        if (leadsTo(controls->GetAt(i)->GetCommandBar(), to, depth + 1))
            return true;
    return false;
}

}  // namespace

void CSTKControlPopup::OnCustomizeDragOver(CSTKControl* dragged, win::POINT) {
    if (!m_pParent || !m_pParent->IsCustomizable() || !m_pCommandBar)
        return;
    CSTKCommandBar* draggedBar = dragged ? dragged->GetCommandBar() : nullptr;
    // Both directions are tested, and a bar shared by the two controls counts as well. A dragged
    // control without a bar cannot form a loop and skips the test.
    if (draggedBar && (leadsTo(draggedBar, m_pCommandBar) || leadsTo(m_pCommandBar, draggedBar))) {
        m_pParent->SetPopuped(-1);
        m_pParent->SetSelected(-1);
        return;
    }
    // Drag-over calls repeat while the mouse moves, so a popup that is already open is left alone.
    if (m_pParent->GetPopuped() != m_nIndex)
        m_pParent->SetPopuped(m_nIndex);
}

void CSTKControlPopup::ExpandCommandBar() {
    if (auto* popupBar = dynamic_cast<CSTKPopupBar*>(m_pCommandBar);
        popupBar && m_bPopup && m_controlType == stkControlPopup)
        popupBar->ExpandBar();
}

}  // namespace VNT
