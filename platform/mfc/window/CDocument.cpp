#include "platform/mfc/window/CDocument.h"

namespace win {

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

}  // namespace win
