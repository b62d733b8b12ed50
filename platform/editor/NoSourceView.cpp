// Built where the source view library is missing: every editor window
// paints itself.
#include "platform/editor/CodeEditSurface.h"

namespace win {

std::unique_ptr<CodeEditSurface> createCodeEditSurface(HWND, editor::CodeDocument&, CodeEditSurfaceHost&) {
    return nullptr;
}

}  // namespace win
