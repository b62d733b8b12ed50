/*
 * Supplies the run-time class data through which label, check box, radio button and edit controls
 * can be created dynamically.
 */
#include "toolkit/commandbars/controls/ControlKinds.h"

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Controls.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlLabel, CSTKControl)
IMPLEMENT_DYNCREATE(CSTKControlCheckBox, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlRadioButton, CSTKControlButton)
IMPLEMENT_DYNCREATE(CSTKControlEdit, CSTKControl)

}  // namespace VNT
