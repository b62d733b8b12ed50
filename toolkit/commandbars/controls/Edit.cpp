#include "toolkit/commandbars/controls/Edit.h"

namespace VNT {

using win::CEdit;
IMPLEMENT_DYNAMIC(CSTKEdit, CEdit)

}  // namespace VNT
