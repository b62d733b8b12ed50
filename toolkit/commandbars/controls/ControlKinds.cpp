#include "toolkit/commandbars/controls/ControlKinds.h"

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Controls.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlButton, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlLabel, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlCheckBox, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlRadioButton, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlPopup, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlEdit, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlComboBox, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlCustom, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlGallery, CSTKControl)

CSTKControlPopup::~CSTKControlPopup() { SetCommandBar(nullptr); }

void CSTKControlPopup::SetCommandBar(CSTKCommandBar* bar)
{
    if (bar == m_pCommandBar)
        return;
    if (m_pCommandBar) {
        if (m_pCommandBar->GetControlPopup() == this)
            m_pCommandBar->SetControlPopup(nullptr);
        m_pCommandBar->InternalRelease();
    }
    m_pCommandBar = bar;
    // A bar shared by a copy keeps its first opener.
    if (bar && !bar->GetControlPopup())
        bar->SetControlPopup(this);
}

void CSTKControlPopup::Copy(const CSTKControl* source, win::BOOL recursive)
{
    CSTKControl::Copy(source, recursive);
    const auto* popup = dynamic_cast<const CSTKControlPopup*>(source);
    if (!popup || !popup->m_pCommandBar)
        return;
    if (recursive) {
        // A popup bar of the same class holding copies of the controls.
        win::CObject* object = popup->m_pCommandBar->GetRuntimeClass()->CreateObject();
        auto* bar = dynamic_cast<CSTKCommandBar*>(object);
        if (!bar) {
            delete object;
            return;
        }
        bar->SetCommandBars(popup->m_pCommandBar->GetCommandBars());
        bar->SetTitle(popup->m_pCommandBar->GetTitle());
        bar->GetControls()->Copy(popup->m_pCommandBar->GetControls(), win::TRUE);
        SetCommandBar(bar);
    } else {
        popup->m_pCommandBar->InternalAddRef();
        SetCommandBar(popup->m_pCommandBar);
    }
}

void CSTKControlEdit::SetRect(const win::RECT& rect)
{
    const win::RECT& old = m_rcControl;
    const bool same = old.left == rect.left && old.top == rect.top && old.right == rect.right &&
                      old.bottom == rect.bottom;
    if (same && !m_bReposition && m_nPlacements > 0)
        return;
    m_rcControl = rect;
    placeEditWindow();
    m_bReposition = win::FALSE;
}

void CSTKControlEdit::SetLabelWidth(int width)
{
    if (width == m_nLabelWidth)
        return;
    m_nLabelWidth = width;
    DelayLayoutParent();
}

void CSTKControlComboBox::SetLabelWidth(int width)
{
    if (width == m_nLabelWidth)
        return;
    m_nLabelWidth = width;
    DelayLayoutParent();
}

void CSTKControlComboBox::SetThumbWidth(int width)
{
    if (width == m_nThumbWidth)
        return;
    m_nThumbWidth = width;
    DelayLayoutParent();
}

}  // namespace VNT
