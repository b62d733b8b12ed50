// The toolkit's edit window: the class of the edit fields inside command
// bars. A frame that hosts command bars lets keys typed into one reach it
// instead of translating them as accelerators.
#pragma once

#include "platform/mfc/controls/CEdit.h"

namespace VNT {

// CYCLE-SKELETON: the toolkit edit's behaviour comes with the edit and combo controls
class CSTKEdit : public win::CEdit {
    DECLARE_DYNAMIC(CSTKEdit)
public:
    CSTKEdit() = default;
};

}  // namespace VNT
