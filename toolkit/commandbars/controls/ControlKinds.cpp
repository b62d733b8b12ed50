#include "toolkit/commandbars/controls/ControlKinds.h"

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Controls.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlLabel, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlCheckBox, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlRadioButton, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlEdit, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlComboBox, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlGallery, CSTKControl)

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
