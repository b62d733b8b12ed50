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
