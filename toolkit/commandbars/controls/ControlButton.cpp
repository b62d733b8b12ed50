#include "toolkit/commandbars/controls/ControlButton.h"

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlButton, CSTKControl)

namespace {

bool onPopupBar(const CSTKCommandBar* bar) {
    return bar && (bar->GetType() == stkBarTypePopup || bar->GetPosition() == stkBarPopup);
}

}  // namespace

CSTKControlButton::CSTKControlButton() { m_controlType = stkControlButton; }

void CSTKControlButton::OnClick(win::BOOL keyboard, win::POINT point) {
    if (!GetEnabled() || !m_pParent)
        return;
    // In customise mode a click starts moving the button instead.
    if (m_pParent->IsCustomizeMode()) {
        m_pParent->SetPopuped(-1);
        m_pParent->SetSelected(-1);
        OnCustomizeMouseDown(point);
        return;
    }
    if (keyboard) {
        OnExecute();
        return;
    }
    // A menu item runs when the button comes up over it (OnLButtonUp).
    if (onPopupBar(m_pParent))
        return;
    TrackPress();
}

win::BOOL CSTKControlButton::OnLButtonUp(win::POINT) {
    if (!GetEnabled() || !onPopupBar(m_pParent))
        return win::FALSE;
    OnExecute();
    return win::TRUE;
}

}  // namespace VNT
