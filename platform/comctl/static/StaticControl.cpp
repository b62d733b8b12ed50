#include "platform/comctl/static/Static.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Windows.h"

namespace win {

LRESULT staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

char controlMnemonic(HWND) { return 0; }

void registerStaticClass() { registerControlClass("STATIC", &staticWindowProc, LoadCursor(nullptr, IDC_ARROW)); }

}  // namespace win
