#include "toolkit/commandbars/controls/ControlButton.h"

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlButton, CSTKControl)

namespace {

bool onPopupBar(const CSTKCommandBar* bar)
{
    return bar && (bar->GetType() == stkBarTypePopup || bar->GetPosition() == stkBarPopup);
}

}  // namespace

CSTKControlButton::CSTKControlButton() { m_controlType = stkControlButton; }

void CSTKControlButton::OnClick(win::BOOL keyboard, win::POINT point)
{
    if (!GetEnabled() || !m_pParent)
        return;
    if (m_pParent->IsCustomizeMode()) {
        StartCustomizeMove(point);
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

win::BOOL CSTKControlButton::OnLButtonUp(win::POINT)
{
    if (!GetEnabled() || !onPopupBar(m_pParent))
        return win::FALSE;
    OnExecute();
    return win::TRUE;
}

void CSTKControlButton::StartCustomizeMove(win::POINT)
{
    CSTKCommandBar* bar = m_pParent;
    CSTKCommandBars* bars = GetCommandBars();
    if (!bar || !bars)
        return;
    bar->SetPopuped(-1);
    bar->SetSelected(-1);
    bars->SetDragControl(this);
}

}  // namespace VNT
